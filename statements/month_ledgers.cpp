/*
 * Works out which periods belong to a comparison and reads the ledger of one such month. A ledger
 * passes through existence, damage and size checks before its header and accounts are parsed. The
 * first check that fails sets the problem text and returns early, so callers test the present flag
 * before using the figures.
 */
#include "statements/month_ledgers.h"

#include <span>

#include "formats/file_check.h"
#include "qmlib/os/file_util.h"

namespace qm {
namespace {

// Holds for 0 to 99 only: 7 gives "07".
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

std::string SamePeriodLastYear(std::string_view period) {
  const int year = std::stoi(std::string(period.substr(2, 2)));
  // Adding 99 modulo 100 steps back a year without going negative: 86 gives 85, and 0 gives 99.
  return std::string(period.substr(0, 2)) + TwoDigits((year + 99) % 100);
}

MonthLedger ReadMonthLedger(RecordFiles& files, const StatementPlace& place, std::string_view period) {
  MonthLedger m;
  m.period = std::string(period);
  m.fileName = place.prefix + place.designation + m.period + ".GL1";
  if (!files.FileExists(place.dataPath, m.fileName)) {
    m.problem = "no ledger";
    return m;
  }
  const std::vector<uint8_t> bytes = ReadWholeFile(files.env(), files.ResolvePath(place.dataPath, m.fileName));
  const std::vector<FileProblem> problems =
      CheckDataFile(CheckedFile::kLedger, m.fileName, std::span<const uint8_t>(bytes), 2, /*gaps=*/false);
  if (!problems.empty()) {
    m.problem = DamageSummary(problems);
    return m;
  }
  const size_t records = bytes.size() / kLedgerRecordLength;
  if (records < 1) {
    m.problem = "an empty ledger";
    return m;
  }
  m.header = LedgerHeader::From(bytes.data());
  // Record 0 is the header. The accounts end at the first record that starts with a zero byte, or
  // at the end of the file; the bound is tested first so that no byte past it is read.
  for (size_t r = 1; r < records && bytes[r * kLedgerRecordLength] != 0; ++r)
    m.accounts.push_back(AccountRecord::From(bytes.data() + r * kLedgerRecordLength));
  m.present = true;
  return m;
}

std::vector<std::string> FiscalYearPeriods(std::string_view period, int fiscalYearEndMonth) {
  const int month = std::stoi(std::string(period.substr(0, 2)));
  int year = std::stoi(std::string(period.substr(2, 2)));
  const int fiscalMonth = FiscalMonthOf(month, fiscalYearEndMonth);
  std::vector<std::string> periods;
  // Back from the period to the fiscal year's first month.
  int m = month;
  // "0287" with a year ending in June is fiscal month 8: eight steps back from 0287 end at 0786,
  // each put in front to keep the order.
  for (int k = 0; k < fiscalMonth; ++k) {
    periods.insert(periods.begin(), TwoDigits(m) + TwoDigits(year));
    if (--m == 0) {
      m = 12;
      year = (year + 99) % 100;
    }
  }
  return periods;
}

}  // namespace qm
