// The arithmetic of consolidating an entity: member account records scaled
// by the member's share and merged by account number and F/S line.
//
// The work file "WORKFILE.GL5" holds the merged records in ledger layout:
// record 1 the header, then one account record per distinct key, in the
// order in which the keys first appear.  The key of an account record is
// its AccountNumber followed by its FsLine, 12 bytes compared byte-wise.
// The key table maps each key to its work record and is kept in key order;
// it grows with the keys, so an entity of any size can be consolidated
// (and a key that sorts above twelve "z" is no different from any other).
//
// Amounts are scaled by the member's percentage divided by 100 as a
// single-precision real (33 % is 0.330000013...), the products formed as
// doubles and added to what the work record holds, with no rounding to
// cents; the work records hold them as MBF doubles, exactly as stored.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ledger_file.h"

namespace qm {

constexpr int kConsolidationKeyLength = 12;

// The single-precision factor of a percentage.
float ScaleFactor(int percent);

class Consolidator {
 public:
  using Record = std::array<uint8_t, kLedgerRecordLength>;

  // The work header before any member: blanks with the entity's name (the
  // stored 30 characters) in the CompanyName place.
  explicit Consolidator(std::string_view entityNameField);

  // The header of the first member consolidated becomes the work header,
  // with the entity's name in place of the member's.
  void TakeHeader(const uint8_t* memberHeader);
  // Merges one account record (Status not 0) with factor f: added to the
  // work record of its key, or a new work record (the member's record with
  // its five amounts scaled).  A sum beyond the MBF range is run-time
  // error 6, and then nothing changes.
  void Merge(const uint8_t* account, double factor);

  int KeyCount() const { return static_cast<int>(keys_.size()); }
  // The work file: the header and the work records in the order the keys
  // first appeared.
  std::vector<uint8_t> WorkFile() const;
  // The consolidated ledger: the header, then the work records in key
  // order with Status 1.
  std::vector<uint8_t> ConsolidatedLedger() const;

 private:
  std::string entityName_;
  std::vector<Record> records_;  // records_[0] is the header
  std::map<std::string, int, std::less<>> keys_;
};

}  // namespace qm
