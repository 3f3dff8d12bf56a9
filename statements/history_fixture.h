// For tests: a client with a history of its own making, so that statements
// reading other months' ledgers (last year's columns, the twelve-month
// income statement, charts, exports) have months to read.
//
// Client HX, "Harbor Supply", fiscal year ending in December: a ledger for
// every month from January 1985 to December 1986 (CHX0185.GL1 ...
// CHX1286.GL1), each carried on from the one before as the month start
// would (balance-sheet accounts run on, income-statement accounts start
// the fiscal year at 0 and their year's total goes into retained earnings
// at the year-end), each chart in balance; a report file (CHX.GL5: a
// balance sheet on page 1, an income statement on page 2) and the field
// file it prints through (FIELDING.GL5).
//
// The chart differs between the months: Service Revenue (4100) is opened
// in February 1986, Telephone (6100) is used in 1985 only and is gone from
// the 1986 ledgers.  Every amount is a whole number of dollars from a
// simple rule (Activity), so a test works out what a line must show from
// the months it covers rather than from a stored answer.
#pragma once

#include <string>
#include <vector>

#include "formats/field_file.h"
#include "formats/ledger_file.h"
#include "formats/report_file.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/file_util.h"
#include "records/record_file.h"

namespace qm::history {

inline constexpr const char* kDesignation = "HX";
inline constexpr const char* kCompany = "Harbor Supply";
inline constexpr int kMonths = 24;  // month index 0 = January 1985 ... 23 = December 1986

struct HistoryAccount {
  const char* number;
  const char* name;
  int fsLine;
  double opening;  // the balance before January 1985 (balance-sheet accounts)
};

inline const std::vector<HistoryAccount>& Chart() {
  static const std::vector<HistoryAccount> chart = {
      {"1000", "Cash", 1, 20000},         {"1100", "Receivables", 3, 5000},         {"2000", "Payables", 20, -3000},
      {"3000", "Capital", 40, -15000},    {"3100", "Retained Earnings", 41, -7000}, {"4000", "Sales", 50, 0},
      {"4100", "Service Revenue", 51, 0}, {"5000", "Cost of Sales", 60, 0},         {"6000", "Rent", 70, 0},
      {"6100", "Telephone", 71, 0},
  };
  return chart;
}

// MMYY of month index k.
inline std::string Period(int k) {
  const int month = k % 12 + 1;
  const int year = 85 + k / 12;
  return std::string{static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
                     static_cast<char>('0' + year / 10), static_cast<char>('0' + year % 10)};
}

inline std::string LedgerName(int k, const std::string& designation = kDesignation) {
  return "C" + designation + Period(k) + ".GL1";
}

inline bool IncomeStatementAccount(const HistoryAccount& a) { return a.fsLine >= 50; }

// Whether the account is in month k's chart.
inline bool InChart(const std::string& number, int k) {
  if (number == "4100") return k >= 13;
  if (number == "6100") return k <= 11;
  return true;
}

// The period activity of an account other than cash in month k.
inline double OwnActivity(const std::string& n, int k) {
  if (!InChart(n, k)) return 0;
  if (n == "1100") return 40.0 * (k % 3) - 30;
  if (n == "2000") return -(25.0 + 5 * (k % 4));
  if (n == "4000") return -(1000.0 + 25 * k);
  if (n == "4100") return -(200.0 + 10 * (k - 13));
  if (n == "5000") return 600.0 + 15 * k;
  if (n == "6000") return k < 12 ? 400.0 : 450.0;
  if (n == "6100") return 80.0 + k;
  return 0;  // capital and retained earnings: no postings
}

// The period activity of any account in month k: cash takes the other
// side of every posting, so each month's activities sum to 0.
inline double Activity(const std::string& number, int k) {
  if (number != "1000") return OwnActivity(number, k);
  double others = 0;
  for (const HistoryAccount& a : Chart()) others += OwnActivity(a.number, k);
  return -others;
}

// The balance at the end of month k.
inline double Balance(const HistoryAccount& a, int k) {
  const int yearStart = k / 12 * 12;
  double sum = IncomeStatementAccount(a) ? 0 : a.opening;
  if (IncomeStatementAccount(a)) {
    for (int j = yearStart; j <= k; ++j) sum += Activity(a.number, j);
  } else if (std::string(a.number) == "3100") {
    // The years closed before this one.
    for (int j = 0; j < yearStart; ++j)
      for (const HistoryAccount& i : Chart())
        if (IncomeStatementAccount(i)) sum += Activity(i.number, j);
  } else {
    for (int j = 0; j <= k; ++j) sum += Activity(a.number, j);
  }
  return sum;
}

// The accounts of month k on F/S lines `from` to `to` together: their
// period activities, or their balances (signed as the ledger keeps them).
inline double FsLinesTotal(int from, int to, int k, bool balances) {
  double sum = 0;
  for (const HistoryAccount& a : Chart())
    if (InChart(a.number, k) && a.fsLine >= from && a.fsLine <= to)
      sum += balances ? Balance(a, k) : Activity(a.number, k);
  return sum;
}

struct HistoryOptions {
  std::string designation = kDesignation;
  // The fiscal year-end month the 1985 ledgers' headers give (the amounts
  // stay those of a December year-end).
  int lastYearFiscalYearEnd = 12;
};

inline std::vector<uint8_t> LedgerBytes(int k, const HistoryOptions& options = {}) {
  LedgerHeader header;
  header.bytes.fill(' ');
  header.SetCompanyName(std::string(kCompany) + "*");
  header.SetMainCashAccount("1000");
  header.SetNewMonthMethod(1);
  header.SetFiscalYearEndMonth(k < 12 ? options.lastYearFiscalYearEnd : 12);
  header.SetFirstIncomeStatementLine("50");
  std::vector<AccountRecord> accounts;
  for (const HistoryAccount& a : Chart()) {
    if (!InChart(a.number, k)) continue;
    AccountRecord r;
    r.bytes.fill(' ');
    r.SetStatus(1);
    r.SetAccountNumber(a.number);
    r.SetAccountName(a.name);
    r.SetFsLineText(a.fsLine < 10 ? " " + std::to_string(a.fsLine) : std::to_string(a.fsLine));
    r.SetPeriodActivity(Activity(a.number, k));
    r.SetBalance(Balance(a, k));
    r.SetUnclosedBalance(Balance(a, k));
    r.SetExtraAmount1(0);
    r.SetExtraAmount2(0);
    accounts.push_back(r);
  }
  header.SetLastRecordInUse(static_cast<int>(accounts.size()) + 1);
  std::vector<uint8_t> out(header.bytes.begin(), header.bytes.end());
  for (const AccountRecord& r : accounts) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  for (int e = 0; e < 3; ++e) {
    const AccountRecord slot = AccountRecord::EmptySlot();
    out.insert(out.end(), slot.bytes.begin(), slot.bytes.end());
  }
  return out;
}

struct HistoryLine {
  int page, line, level;
  const char* description;
  const char* data;
  int field;
  char sign;
  int percent;
};

// A balance sheet (field 1: current at 40, second pair at 58) and an income
// statement with percentages of the revenue (field 2: current at 30, its %
// at 44, second pair at 52, its % at 66); the Text lines caption the
// columns with "Year to Date" over the second pair.
inline const std::vector<HistoryLine>& ReportLines() {
  static const std::vector<HistoryLine> lines = {
      {1, 0, kLineHeading, "BALANCE SHEET*", "As of ^", 80, 'Y', 0},
      {1, 1, kLineText, "", "Current      Year to Date*", 46, ' ', 0},
      {1, 2, kLineFsRange, "Cash and Receivables", "1-19", 1, '+', 0},
      {1, 3, kLineSubtotal, "Total Assets", "", 1, '+', 0},
      {1, 4, kLineFsRange, "Payables", "20-39", 1, '-', 0},
      {1, 5, kLineFsRange, "Capital and Retained Earnings", "40-49", 1, '-', 0},
      {1, 6, kLineFsRange, "Net Income", "50-99", 1, '-', 0},
      {1, 7, kLineSubtotal, "Total Liabilities and Equity", "", 1, '-', 0},
      {2, 0, kLineHeading, "STATEMENT OF INCOME*", "For the Period Ended ^", 80, 'Y', 0},
      {2, 1, kLinePointer, "", "50-59", 0, '-', 1},
      {2, 2, kLineText, "", "Current      %   Year to Date      %*", 35, ' ', 0},
      {2, 3, kLineFsRange, "Sales", "50", 2, '-', 1},
      {2, 4, kLineFsRange, "Service Revenue", "51", 2, '-', 1},
      {2, 5, kLineSubtotal, "Total Revenue", "", 2, '-', 1},
      {2, 6, kLineFsRange, "Cost of Sales", "60", 2, '+', 1},
      {2, 7, kLineFsRange, "Operating Expenses", "70-79", 2, '+', 1},
      {2, 8, kLineSubtotal, "Total Expenses", "", 2, '+', 1},
      {2, 9, kLineTotalLine, "", "", 2, 'S', 0},
      {2, 10, kLineTotal, "Net Income", "", 2, '-', 1},
  };
  return lines;
}

inline std::vector<uint8_t> ReportFileBytes() {
  std::vector<uint8_t> out;
  for (const HistoryLine& l : ReportLines()) {
    ReportLineRecord r = ReportLineRecord::Blank(l.page, l.line, l.level);
    r.SetText(report_fields::kDescription, l.description);
    r.SetText(report_fields::kData, l.data);
    r.SetByte(report_fields::kFieldNo, l.field);
    r.SetText(report_fields::kSign, std::string(1, l.sign));
    r.SetByte(report_fields::kPercent, l.percent);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

inline std::vector<uint8_t> FieldFileBytes() {
  struct Layout {
    int desc;
    int tabs[5];
    const char* pictures[5];
  };
  const Layout layouts[] = {
      {1, {0, 40, 0, 58, 0}, {"", "##,###,###.##", "", "##,###,###.##", ""}},
      {1, {0, 30, 44, 52, 66}, {"", "#,###,###.##", "###.#", "#,###,###.##", "###.#"}},
  };
  std::vector<uint8_t> out;
  for (const Layout& l : layouts) {
    FieldRecord f = FieldRecord::Blank();
    f.SetDescTab(l.desc);
    for (int c = 1; c <= kValueColumns; ++c) {
      f.SetTab(c, l.tabs[c]);
      f.SetFormat(c, l.pictures[c]);
    }
    out.insert(out.end(), f.bytes.begin(), f.bytes.end());
  }
  std::vector<uint8_t> marker(kFieldRecordLength, 0);
  marker[0] = marker[1] = kEndMarkerByte;
  out.insert(out.end(), marker.begin(), marker.end());
  return out;
}

// Writes every month's ledger, the report file and the field file into the
// host directory `dataDir` (the data path), made when missing.
inline void WriteHistoryClient(FileEnv& env, const std::string& dataDir, const HistoryOptions& options = {}) {
  env.MakeDirectories(dataDir);
  for (int k = 0; k < kMonths; ++k)
    WriteFileAtomically(env, dataDir + "/" + LedgerName(k, options.designation), LedgerBytes(k, options));
  WriteFileAtomically(env, dataDir + "/" + ReportFileName("C", options.designation), ReportFileBytes());
  WriteFileAtomically(env, dataDir + "/" + kFieldFileName, FieldFileBytes());
}

}  // namespace qm::history
