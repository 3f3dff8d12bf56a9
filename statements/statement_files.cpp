/*
 * Gathers what a client's statements are computed from into one LoadedSources, and turns finished
 * pages into printed text. LoadStatementSources reads the ledger first, because without one there
 * is nothing to return, and then fills in report lines, field records, budgets and F/S line names.
 * The readers share file number f, so each closes its file before the next opens another. An
 * optional file that is missing leaves its part empty, while a damaged budget file stops the load
 * with an error. LoadLastYear is a step of its own that adds to sources already held by the
 * caller.
 */
#include "statements/statement_files.h"

#include <algorithm>

#include "formats/fs_line_file.h"
#include "qmlib/os/run_time_error.h"
#include "statements/month_ledgers.h"

namespace qm {
namespace {

bool Exists(RecordFiles& files, const std::string& path, const std::string& name) {
  return files.FileExists(path, name);
}

// The ledger's header and accounts (records 2 to L); false when the period
// has no ledger or an empty one.
bool ReadLedger(RecordFiles& files, int f, const StatementPlace& place, StatementSources& s) {
  // Prefix "C", designation "OK" and period "0326" give "COK0326.GL1".
  const std::string ledgerName = place.prefix + place.designation + place.period + ".GL1";
  if (!Exists(files, place.dataPath, ledgerName)) return false;
  files.OpenDataFile(f, kLedgerRecordLength, place.dataPath, ledgerName, LockMode::kShared, OpenMode::kReadOnly);
  {
    LedgerFile ledger(files, f);
    if (files.RecordCount(f) < 1) {
      files.CloseDataFile(f);
      return false;
    }
    s.header = ledger.ReadHeader();
    // The header's last account record is held to the records the file has, so a header that
    // counts too far cannot lead to reads past the end.
    const int last = std::min(ledger.LastAccountRecord(), files.RecordCount(f));
    // Record 1 is the header, so a last record of 7 means 6 accounts. Without the max, a last
    // record of 0 would give -1, which turns into a huge size when cast.
    s.accounts.reserve(static_cast<size_t>(std::max(0, last - 1)));
    for (int r = 2; r <= last; ++r) s.accounts.push_back(ledger.ReadAccount(r));
  }
  files.CloseDataFile(f);
  return true;
}

// The report file's lines in use up to its active end, with their record
// numbers.
void ReadReportLines(RecordFiles& files, int f, const StatementPlace& place, LoadedSources& loaded) {
  StatementSources& s = loaded.sources;
  const std::string reportName = ReportFileName(place.prefix, place.designation);
  if (!Exists(files, place.dataPath, reportName)) return;
  files.OpenDataFile(f, kReportLineRecordLength, place.dataPath, reportName, LockMode::kShared, OpenMode::kReadOnly);
  const int n = files.RecordCount(f);
  std::vector<ReportLineRecord> all;
  all.reserve(static_cast<size_t>(n));
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    all.push_back(ReportLineRecord::From(files.Buffer(f)));
  }
  files.CloseDataFile(f);
  // Up to the active end: the last line in use.
  size_t end = all.size();
  while (end > 0 && !all[end - 1].InUse()) --end;
  // Unused lines between used ones are skipped, so a line's place in s.lines is not its record
  // number; lineRecords keeps that, counted from 1. With records 1 and 3 in use and 2 and 4 blank,
  // end is 3 and lineRecords becomes 1, 3. Both vectors must grow together.
  for (size_t k = 0; k < end; ++k)
    if (all[k].InUse()) {
      s.lines.push_back(all[k]);
      loaded.lineRecords.push_back(static_cast<int>(k) + 1);
    }
  // A report file whose lines are all unused counts as no report file.
  loaded.hasReportFile = !s.lines.empty();
}

// The installation's field records (column layouts), in file order.
void ReadFieldRecords(RecordFiles& files, int f, const StatementPlace& place, StatementSources& s) {
  if (!Exists(files, place.dataPath, kFieldFileName)) return;
  files.OpenDataFile(f, kFieldRecordLength, place.dataPath, kFieldFileName, LockMode::kShared, OpenMode::kReadOnly);
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    s.fields.push_back(FieldRecord::From(files.Buffer(f)));
  }
  files.CloseDataFile(f);
}

// The client's budgets by account, without deletion markers; none when
// the client has no budget file.
void ReadBudgets(RecordFiles& files, int f, const StatementPlace& place, StatementSources& s) {
  const std::string budgetName = BudgetFileName(place.prefix, place.designation);
  if (!Exists(files, place.dataPath, budgetName)) return;
  files.OpenDataFile(f, kBudgetRecordLength, place.dataPath, budgetName, LockMode::kShared, OpenMode::kReadOnly);
  // A damaged file would print budgets of nothing: the error dialog names
  // it (error 203) and the statements are not printed.
  const std::string damage = BudgetFileDamage(files, f, files.FileSize(f));
  if (!damage.empty()) {
    // The name is taken while f is still open, and the file is closed before the throw so that f
    // is free for whatever the caller reads next.
    const std::string name = files.FileName(f);
    files.CloseDataFile(f);
    throw RunTimeError(kErrFileDamaged, name, "the budget file is damaged: " + damage);
  }
  // Collected here and moved into s only once sorted. The sort is stable, so records with the same
  // account keep their file order.
  std::vector<BudgetRecord> budgets;
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    BudgetRecord b = BudgetRecord::From(files.Buffer(f));
    if (!b.IsDeletionMarker()) budgets.push_back(b);
  }
  files.CloseDataFile(f);
  // Searched by account: a file out of order is read in order.
  std::stable_sort(budgets.begin(), budgets.end(),
                   [](const BudgetRecord& a, const BudgetRecord& b) { return a.BudgetAccount() < b.BudgetAccount(); });
  s.budgets = std::move(budgets);
}

// The F/S line names, the client's or the common ones; a line neither
// names stays "".
void ReadFsLineNames(RecordFiles& files, int f, const StatementPlace& place, StatementSources& s) {
  const FsLineFiles where{place.dataPath, ClientFsLineFileName(place.prefix, place.designation), place.systemPath,
                          CommonFsLineFileName(place.prefix)};
  const FsLineTexts names = LoadFsLineTexts(files, f, where);
  // F/S lines run from 1 to 99 and index their slot directly; slot 0 is not filled here.
  for (int n = 1; n < 100; ++n) {
    const std::string& text = names.TextFor(n);
    // A line without a name comes back as a placeholder text. Only its beginning is compared,
    // since the rest may differ by line; if the placeholder's wording changed, it would be taken
    // for a real name and printed.
    if (text.rfind("(No F/S Line ", 0) != 0) s.fsLineNames[static_cast<size_t>(n)] = text;
  }
}

}  // namespace

std::optional<LoadedSources> LoadStatementSources(RecordFiles& files, int f, const StatementPlace& place) {
  LoadedSources loaded;
  StatementSources& s = loaded.sources;
  // Leaves before the other files are opened, so a client without a ledger costs one lookup.
  if (!ReadLedger(files, f, place, s)) return std::nullopt;
  ReadReportLines(files, f, place, loaded);
  ReadFieldRecords(files, f, place, s);
  ReadBudgets(files, f, place, s);
  ReadFsLineNames(files, f, place, s);
  return loaded;
}

void LoadLastYear(RecordFiles& files, const StatementPlace& place, StatementSources& sources) {
  sources.lastYear = ReadMonthLedger(files, place, SamePeriodLastYear(place.period));
}

// A period that is not four characters long, or whose month is not 1 to 12, is returned as it
// came, so a heading shows the odd value instead of a wrong date.
std::string PeriodEndText(std::string_view period) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  if (period.size() != 4) return std::string(period);
  const int month = (period[0] - '0') * 10 + (period[1] - '0');
  const int yy = (period[2] - '0') * 10 + (period[3] - '0');
  if (month < 1 || month > 12 || yy < 0 || yy > 99) return std::string(period);
  // Two-digit years below 80 belong to the 2000s, the others to the 1900s: 79 gives 2079 and 80
  // gives 1980.
  const int year = yy < 80 ? 2000 + yy : 1900 + yy;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = kDays[month - 1];
  // "0228" is February 2028, a leap year, and gives "February 29, 2028"; "0226" keeps the 28 days
  // of the table.
  if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) day = 29;
  return std::string(kMonths[month - 1]) + " " + std::to_string(day) + ", " + std::to_string(year);
}

std::string StatementText(const Statement& statement) { return PrintedText(statement.pages, statement.checkRows); }

// The page of checks is closed with its own form feed even when checkRows is empty, so two pages
// without checks still give three form feeds.
std::string PrintedText(const std::vector<StatementPage>& pages, const std::vector<std::string>& checkRows) {
  std::string text;
  for (const StatementPage& page : pages) {
    for (const std::string& row : page.rows) text += row + "\n";
    text += "\f";
  }
  for (const std::string& row : checkRows) text += row + "\n";
  text += "\f";
  return text;
}

}  // namespace qm
