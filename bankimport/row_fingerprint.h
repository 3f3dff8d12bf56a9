// What makes two bank rows the same transaction, and how often each was
// imported before.
//
// A row's fingerprint is its date, its amount, its description in capitals
// with runs of blanks made one, and its reference.  Two genuine purchases of
// the same amount at the same shop on one day have one fingerprint, so a
// fingerprint is counted, never just looked up: a row is a duplicate only
// when the file holds its fingerprint more often than the earlier imports
// leave room for (the k-th occurrence in the file is a duplicate when the
// fingerprint was imported k times or more before).
//
// Earlier imports are what the sidecar recorded and, for a sidecar lost or
// a statement typed in by hand, what this period's journal holds: an entry
// on the cash account with the row's date, batch description and amount.
// The larger of the two counts.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bankimport/statement_rows.h"
#include "records/record_file.h"

namespace qm {

std::string NormalisedText(std::string_view text);
// 16 hex digits.
std::string FingerprintOf(const StatementRow& row);

// The batch description of a row: its first 24 characters.
std::string BatchDescription(const StatementRow& row);

// The key a row's cash pair has in the journal, and how often each key
// occurs there: the journal open as file f, pairs on `cashAccount`.
std::string JournalKey(std::string_view dateMMDDYY, std::string_view description24, int64_t cents);
std::map<std::string, int> JournalCashKeys(RecordFiles& files, int f, std::string_view cashAccount);

// For each row: true when it is a duplicate of an earlier import.
std::vector<bool> MarkDuplicates(const std::vector<StatementRow>& rows, const std::map<std::string, int>& sidecar,
                                 const std::map<std::string, int>& journal);

}  // namespace qm
