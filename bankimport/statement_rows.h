// A bank statement read under its profile: one row per transaction, in
// date order, or the reason the file is refused, naming its line.  Nothing
// of a refused file is used: a file either reads whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bankimport/bank_date.h"
#include "bankimport/bank_profile.h"

namespace qm {

struct StatementRow {
  int line = 0;  // the file's line
  BankDate date;
  int64_t cents = 0;        // a deposit positive, a withdrawal negative
  std::string description;  // CP437, the bank's whole text
  std::string reference;    // CP437, blank when the profile has none
};

struct StatementRead {
  std::vector<StatementRow> rows;
  std::string error;  // "line N: ..." or what is wrong with the whole file
  bool ok() const { return error.empty(); }
};

// The longest description kept from a row (the sidecar's room for it).
inline constexpr size_t kLongestBankText = 150;

StatementRead ReadStatement(std::string_view bytes, const BankProfile& profile);

}  // namespace qm
