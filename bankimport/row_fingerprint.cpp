/*
 * Tells which statement rows were imported or posted before. A row has two keys: a fingerprint of
 * its date, amount, description and reference, looked up in the sidecar's counts, and a shorter
 * key that JournalCashKeys can also build from journal entries. MarkDuplicates weighs these counts
 * against the row's repeats within the statement. A change to FingerprintOf or NormalisedText
 * would leave fingerprints stored earlier without a match.
 */
#include "bankimport/row_fingerprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/journal_file.h"
#include "records/binary_fields.h"
#include "records/mbf.h"

namespace qm {

// Blanks at the start are dropped because `out` is still empty, and at most one is left at the end
// to remove.
std::string NormalisedText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string FingerprintOf(const StatementRow& row) {
  const std::string key = row.date.SortText() + "|" + std::to_string(row.cents) + "|" +
                          NormalisedText(row.description) + "|" + NormalisedText(row.reference);
  // FNV-1a, 64 bits: a stable digest of the key, the same on every machine.
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : key) {
    // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended and
    // give another hash.
    hash ^= static_cast<uint8_t>(c);
    hash *= 1099511628211ULL;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
  return text;
}

std::string BatchDescription(const StatementRow& row) { return row.description.substr(0, 24); }

std::string JournalKey(std::string_view dateMMDDYY, std::string_view description24, int64_t cents) {
  std::string description(description24.substr(0, 24));
  // Padded to the 24 places that the description takes in a journal entry, so both sides compare
  // equal.
  description.resize(24, ' ');
  return std::string(dateMMDDYY) + "|" + description + "|" + std::to_string(cents);
}

std::map<std::string, int> JournalCashKeys(RecordFiles& files, int f, std::string_view cashAccount) {
  std::map<std::string, int> keys;
  std::string cash(cashAccount.substr(0, 10));
  // Padded to the full field, so account 1000 does not match 10001.
  cash.resize(10, ' ');
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    for (const std::string& entry : EntriesOf(files.RecordBytes(f, r))) {
      if (entry.size() < kEntryHeaderLength) continue;
      const int source = static_cast<uint8_t>(entry[1]);
      if (source == 1 || source == 3) continue;  // reference and 20 characters: no imported row
      const std::string_view header(entry);
      // Each pair is a 10-byte account followed by its amount; an incomplete pair at the end is
      // not read.
      for (size_t at = kEntryHeaderLength; at + kEntryPairLength <= entry.size(); at += kEntryPairLength) {
        if (header.substr(at, 10) != cash) continue;
        const double amount = DecodeMbfDouble(reinterpret_cast<const uint8_t*>(entry.data() + at + 10));
        // Tested before rounding, since llround has no defined result for values it cannot hold.
        if (!std::isfinite(amount) || std::fabs(amount) > 1e13) continue;
        const auto cents = static_cast<int64_t>(std::llround(amount * 100));
        ++keys[JournalKey(header.substr(26, 6), header.substr(2, 24), cents)];
      }
    }
  }
  return keys;
}

std::vector<bool> MarkDuplicates(const std::vector<StatementRow>& rows, const std::map<std::string, int>& sidecar,
                                 const std::map<std::string, int>& journal) {
  auto countIn = [](const std::map<std::string, int>& counts, const std::string& key) {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
  };
  std::map<std::string, int> seen;
  std::vector<bool> duplicate;
  for (const StatementRow& row : rows) {
    const std::string fingerprint = FingerprintOf(row);
    const std::string journalKey =
        JournalKey(JournalEntry::CompactDate(row.date.BatchText()), BatchDescription(row), row.cents);
    // The larger count, not the sum: a row that was imported and then posted stands in both.
    const int before = std::max(countIn(sidecar, fingerprint), countIn(journal, journalKey));
    // With one earlier copy and two equal rows, the first is a duplicate (1 <= 1) and the second
    // is new (2 > 1).
    duplicate.push_back(++seen[fingerprint] <= before);
  }
  return duplicate;
}

}  // namespace qm
