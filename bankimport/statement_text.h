// A statement file's bytes as the records of a CSV: the profile's encoding
// decoded (a byte-order mark skipped), then split as RFC 4180 says, each
// record knowing the line it starts on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bankimport/bank_profile.h"

namespace qm {

struct CsvRecord {
  int line = 0;                     // the file's line the record starts on, from 1
  std::vector<std::string> fields;  // UTF-8
};

struct CsvRead {
  std::vector<CsvRecord> records;  // empty lines left out
  std::string error;               // "line N: ..." when the file is refused
};

// The largest statement read: a month of a busy account is far below it.
inline constexpr size_t kLargestStatementBytes = 8 << 20;

CsvRead ReadStatementCsv(std::string_view bytes, TextEncoding encoding, char separator);

}  // namespace qm
