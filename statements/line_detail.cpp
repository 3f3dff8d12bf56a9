#include "statements/line_detail.h"

#include <algorithm>

#include "chartmaint/account_inquiry.h"
#include "frame/client_selection.h"
#include "records/picture.h"
#include "statements/file_slots.h"

namespace qm {
namespace {

std::string Money(double v) { return FormatPicture(Frame::MoneyFormat, v); }

double SecondOf(const LineAmounts& a, SecondPair pair) {
  switch (pair) {
    case SecondPair::kPriorMonth:
      return a.priorMonth;
    case SecondPair::kBudget:
      return a.budget;
    case SecondPair::kVariance:
      return a.yearToDate - a.budget;
    case SecondPair::kYearToDate:
      break;
  }
  return a.yearToDate;
}

// The accounts of `line` scrolled under their column heads, with the
// line's printed amounts below them.
void ListLineAccounts(Frame& f, const ComputedLine& line, const StatementSources& s, SecondPair pair) {
  const double sign = s.lines[static_cast<size_t>(line.index)].Sign() == '-' ? -1 : 1;
  f.ClearScreen();
  f.ChoiceQuestion = "Page " + std::to_string(line.page) + " Line " + std::to_string(line.line) + ": " +
                     (line.description.empty() ? std::string(ReportLineTypeName(line.level)) : line.description);
  f.ShowTitle();
  f.LocateAt(2, 0);
  std::string second = SecondPairName(pair);
  second = std::string(static_cast<size_t>(std::max(0, 16 - static_cast<int>(second.size()))), ' ') + second;
  f.Print(" Account    Account Name                         Current" + second);
  f.ScrollTop = 3;
  f.SetScrollTop();
  f.LocateAt(3, 0);
  for (const LineAccount& a : line.accounts) {
    const AccountRecord& account = s.accounts[static_cast<size_t>(a.account)];
    f.ShowLine(account.AccountNumber() + " " + account.AccountName() + Money(sign * a.amounts.current) +
               Money(sign * SecondOf(a.amounts, pair)));
  }
  f.ShowLine(std::string(41, ' ') + Money(*line.column[1]) + Money(*line.column[3]));
  f.EndShown("", 2);
}

// The accounts behind one line, with their amounts as the line prints them;
// an account chosen there shows its journal pairs of the period.
void ShowLineAccounts(Frame& f, const ComputedLine& line, const StatementSources& s, SecondPair pair) {
  for (;;) {
    ListLineAccounts(f, line, s, pair);
    f.Print("Account to look into (ENTER = back) : ");
    const Reply reply = f.InputLine();
    f.ScrollTop = 0;
    f.SetScrollTop();
    if (reply.empty()) return;
    std::string number = reply.text;
    number.resize(kAccountNumberLength, ' ');
    const auto found = std::find_if(line.accounts.begin(), line.accounts.end(), [&](const LineAccount& a) {
      return s.accounts[static_cast<size_t>(a.account)].AccountNumber() == number;
    });
    if (found == line.accounts.end()) {
      f.InvalidEntry();
      continue;
    }
    ShowAccountInquiry(f, number);
  }
}

// The line printed at `page`-`line` that holds accounts; nullptr when
// there is none.
const ComputedLine* LineWithAccounts(const Statement& st, int page, int line) {
  for (const ComputedLine& c : st.lines)
    if (c.page == page && c.line == line && !c.accounts.empty() && c.column[1]) return &c;
  return nullptr;
}

}  // namespace

std::optional<std::pair<int, int>> ParsePageAndLine(std::string_view text) {
  const std::string reply(text);
  const size_t dash = reply.find('-');
  // The line number starts with a digit: "2--" would otherwise read the
  // bare "-" as a number, which no line has.
  if (dash == std::string::npos || dash == 0 || dash + 1 >= reply.size() || dash > 2 || reply.size() - dash > 4 ||
      reply.find_first_not_of("0123456789-") != std::string::npos || reply[dash + 1] == '-')
    return std::nullopt;
  return std::make_pair(std::stoi(reply.substr(0, dash)), std::stoi(reply.substr(dash + 1)));
}

void ShowStatementLineDetail(Frame& f, const Statement& st, const StatementSources& s, SecondPair pair) {
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  f.files.OpenDataFile(kStatementFile, kLedgerRecordLength, f.DataPath[static_cast<size_t>(ledger.slot)], ledger.name,
                       LockMode::kShared, OpenMode::kReadOnly);
  for (;;) {
    f.ClearScreen();
    f.ChoiceQuestion = "Statement Line Detail";
    f.ShowTitle();
    f.LocateAt(3, 0);
    f.Print("Which line do you want to look into ?");
    f.LocateAt(5, 0);
    f.Print("Page and line, such as 2-5 (ENTER to return to the menu) : ");
    const Reply reply = f.InputLine();
    if (reply.empty()) break;
    const std::optional<std::pair<int, int>> at = ParsePageAndLine(reply.text);
    const ComputedLine* chosen = at ? LineWithAccounts(st, at->first, at->second) : nullptr;
    if (chosen == nullptr) {
      f.InvalidEntry();
      continue;
    }
    ShowLineAccounts(f, *chosen, s, pair);
  }
  f.files.CloseDataFile(kStatementFile);
}

}  // namespace qm
