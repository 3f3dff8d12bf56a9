// Fixture installations for the QLG411 program tests: files written and
// read back byte for byte, records compared field by field.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "formats/client_control.h"
#include "formats/ledger_file.h"
#include "formats/ledger_test_util.h"
#include "frame/program_harness.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/lock_protocol.h"
#include "records/record_format.h"

namespace qm {

inline constexpr const char* kControlPath = "C/QM/CONTROL.GL0";

// A data file of the ledger directory (QM_DATE 03/15/87: period 0387).
inline std::string DataPath(const std::string& name) { return "C/QM/DATA/" + name; }

using Bytes = std::vector<uint8_t>;

inline void WriteFile(const Installation& install, const std::string& relative, const Bytes& bytes) {
  const std::string path = install.Path(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const Installation& install, const std::string& relative) {
  const std::string text = Installation::Slurp(install.Path(relative));
  return Bytes(text.begin(), text.end());
}

inline bool Exists(const Installation& install, const std::string& relative) {
  return std::filesystem::exists(install.Path(relative));
}

// Record r (1-based) of a file of `length`-byte records; empty when the
// file is shorter.
inline Bytes RecordOf(const Bytes& file, int r, int length) {
  const size_t at = static_cast<size_t>(r - 1) * static_cast<size_t>(length);
  if (file.size() < at + static_cast<size_t>(length)) return {};
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
               file.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(length)));
}

inline ClientRecord Client(const std::string& designation, const std::string& name) {
  ClientRecord c = ClientRecord::Blank();
  c.SetDesignation(designation);
  c.Set(client_fields::kClientName, name);
  return c;
}

// A register holding `clients` in the order given, after the placeholder
// copy of the first one.
inline Bytes ControlBytes(const std::vector<ClientRecord>& clients) {
  if (clients.empty()) return {};
  ClientRecord placeholder = clients[0];
  placeholder.SetDesignation("  ");
  Bytes out(placeholder.bytes.begin(), placeholder.bytes.end());
  out.reserve(out.size() * (clients.size() + 1));
  for (const ClientRecord& client : clients)
    std::copy(client.bytes.begin(), client.bytes.end(), std::back_inserter(out));
  return out;
}

// Runs QLG411 through QM with `keys`; every script here ends while the
// program waits for a key, so anything but the end-of-script exit is a crash.
inline ProgramRun RunClientProgram(Installation& install, const std::string& keys) {
  ProgramRun run = install.Run("QM", {"QLG411"}, keys);
  EXPECT_EQ(run.exitCode, 98) << run.output << run.LastScreen();
  return run;
}

// Another workstation's lock on record r of a file of the installation,
// held while the object lives.
class RecordLockHeldElsewhere {
 public:
  RecordLockHeldElsewhere(const Installation& install, const std::string& relative, int r)
      : file_(PosixEnv().Open(install.Path(relative), OpenMode::kReadWriteCreate)), record_(r) {
    EXPECT_EQ(LockRecordRange(*file_, r), 0);
  }
  ~RecordLockHeldElsewhere() { UnlockRecordRange(*file_, record_); }
  RecordLockHeldElsewhere(const RecordLockHeldElsewhere&) = delete;
  RecordLockHeldElsewhere& operator=(const RecordLockHeldElsewhere&) = delete;

 private:
  std::unique_ptr<File> file_;
  int record_;
};

template <size_t N>
inline Bytes BytesOf(const std::array<uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

// Every field of `format` of `actual` equals that of `expected`, reported by
// field name.
inline void ExpectSameFields(const Bytes& actual, const Bytes& expected, const RecordFormat& format,
                             const std::string& what) {
  ASSERT_EQ(actual.size(), static_cast<size_t>(format.length)) << what;
  ASSERT_EQ(expected.size(), static_cast<size_t>(format.length)) << what;
  for (const Field& field : format.fields) {
    const Bytes a(actual.begin() + field.offset, actual.begin() + field.offset + field.width);
    const Bytes e(expected.begin() + field.offset, expected.begin() + field.offset + field.width);
    EXPECT_EQ(a, e) << what << ": field " << field.name << " (" << std::string(a.begin(), a.end()) << " instead of "
                    << std::string(e.begin(), e.end()) << ")";
  }
}

}  // namespace qm
