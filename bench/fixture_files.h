// What the benchmarks use to lay out the installations they time: files
// written whole, records appended to a file's bytes, client designations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A record's bytes (any record type with a `bytes` array) after `out`'s.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& record) {
  out.insert(out.end(), record.bytes.begin(), record.bytes.end());
}

// Designations A0, A1, ... A9, B0, ...: client k of a bench installation.
inline std::string Designation(int k) {
  return std::string(1, static_cast<char>('A' + k / 10)) + std::to_string(k % 10);
}

}  // namespace bench
