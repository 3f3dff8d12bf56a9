// Reading the reference vectors in frame/testdata for table-driven tests.
//
// Each file is tab-separated; lines beginning with "# " are headers and
// comments.  Fields are kept exactly as they stand (pictures end in blanks).
// The directory is $QM_VECTORS, or testdata/ beside this file when unset.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

inline std::string VectorDir() {
  if (const char* env = std::getenv("QM_VECTORS"); env != nullptr && *env != '\0') return env;
  std::string here = __FILE__;
  const size_t slash = here.find_last_of('/');
  here = slash == std::string::npos ? std::string(".") : here.substr(0, slash);
  return here + "/testdata";
}

struct VectorRow {
  int line = 0;  // 1-based line number in the file, for failure messages
  std::vector<std::string> cols;
};

// The data rows of `file`, each with exactly `columns` fields.  A missing
// file, an empty table or a row of the wrong shape fails the calling test.
inline std::vector<VectorRow> ReadVectors(const std::string& file, size_t columns) {
  std::vector<VectorRow> rows;
  const std::string path = VectorDir() + "/" + file;
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "cannot open " << path;
    return rows;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("# ", 0) == 0) continue;
    VectorRow row;
    row.line = number;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      row.cols.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (row.cols.size() != columns) {
      ADD_FAILURE() << path << ":" << number << ": " << row.cols.size() << " fields, expected " << columns;
      continue;
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) ADD_FAILURE() << path << " has no data rows";
  return rows;
}

// The text between the first "[" and the last "]" of a field.
inline std::string Bracketed(const std::string& field) {
  const size_t open = field.find('[');
  const size_t close = field.rfind(']');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    ADD_FAILURE() << "no [brackets] in " << field;
    return {};
  }
  return field.substr(open + 1, close - open - 1);
}

// Decimal byte values separated by blanks: "0 0 122 140".
inline std::vector<uint8_t> ParseBytes(const std::string& field) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  while (i < field.size()) {
    while (i < field.size() && field[i] == ' ') ++i;
    if (i == field.size()) break;
    int value = 0;
    const size_t start = i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
    if (i == start || value > 255) {
      ADD_FAILURE() << "bad byte list: " << field;
      return {};
    }
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

// A value column read exactly (shortest round-trip decimal of the double).
inline double ParseDouble(const std::string& field) {
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  if (end == field.c_str() || *end != '\0') ADD_FAILURE() << "bad number: " << field;
  return v;
}

}  // namespace qm::testing
