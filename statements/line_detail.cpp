#include "statements/line_detail.h"

#include <algorithm>

#include "chartmaint/account_inquiry.h"
#include "frame/client_selection.h"
#include "records/picture.h"
#include "statements/file_slots.h"

namespace qm {
namespace {

std::string Money(double v) { return FormatPicture(Frame::MoneyFormat, v); }

// A caption right-aligned over an amount column, with at least one blank
// before it however long it is.
std::string OverAmount(std::string_view caption) {
  const size_t width = static_cast<size_t>(PictureWidth(Frame::MoneyFormat));
  return std::string(caption.size() + 1 < width ? width - caption.size() : 1, ' ') + std::string(caption);
}

// An amount column's text, blank for a column that prints blank (last
// year's, its ledger unread).
std::string MoneyOrBlank(std::optional<double> v) {
  return v ? Money(*v) : std::string(static_cast<size_t>(PictureWidth(Frame::MoneyFormat)), ' ');
}

// The accounts of `line` scrolled under their column heads, with the
// line's printed amounts below them; last year's accounts of numbers this
// year's chart does not put on the line follow with last year's amounts
// alone.
void ListLineAccounts(Frame& f, const ComputedLine& line, const StatementSources& s) {
  const double sign = s.lines[static_cast<size_t>(line.index)].Sign() == '-' ? -1 : 1;
  const std::string lastYearPeriod = s.lastYear ? s.lastYear->period : "";
  const bool secondShown = line.column[3].has_value();
  f.ClearScreen();
  f.ChoiceQuestion = "Page " + std::to_string(line.page) + " Line " + std::to_string(line.line) + ": " +
                     (line.description.empty() ? std::string(ReportLineTypeName(line.level)) : line.description);
  f.ShowTitle();
  f.LocateAt(2, 0);
  const size_t room = static_cast<size_t>(PictureWidth(Frame::MoneyFormat)) - 1;
  f.Print(" Account    Account Name                  " + OverAmount("Current") +
          OverAmount(SecondPairCaption(line.second, lastYearPeriod, room)));
  f.ScrollTop = 3;
  f.SetScrollTop();
  f.LocateAt(3, 0);
  for (const LineAccount& a : line.accounts) {
    const AccountRecord& account = s.accounts[static_cast<size_t>(a.account)];
    f.ShowLine(
        account.AccountNumber() + " " + account.AccountName() + Money(sign * a.amounts.current) +
        MoneyOrBlank(secondShown ? std::optional(sign * SecondPairAmount(a.amounts, line.second)) : std::nullopt));
  }
  for (const LineAccount& a : line.lastYearOnly) {
    const AccountRecord& account = s.lastYear->accounts[static_cast<size_t>(a.account)];
    f.ShowLine(account.AccountNumber() + " " + account.AccountName() + MoneyOrBlank(std::nullopt) +
               Money(sign * SecondPairAmount(a.amounts, line.second)));
  }
  f.ShowLine(std::string(41, ' ') + Money(*line.column[1]) + MoneyOrBlank(line.column[3]));
  f.EndShown("", 2);
}

// The accounts behind one line, with their amounts as the line prints them;
// an account chosen there shows its journal pairs of the period.
void ShowLineAccounts(Frame& f, const ComputedLine& line, const StatementSources& s) {
  for (;;) {
    ListLineAccounts(f, line, s);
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
      f.NoticeWindow("Not on This Line", "Account " + TrimTrailingBlanks(number) + " is not on this line.");
      continue;
    }
    ShowAccountInquiry(f, number);
  }
}

}  // namespace

LineChoice ChooseStatementLine(const Statement& st, std::string_view typed) {
  const std::optional<std::pair<int, int>> at = ParsePageAndLine(typed);
  if (!at) return {nullptr, "Type the page and the line, such as 2-5."};
  const std::string name = std::to_string(at->first) + "-" + std::to_string(at->second);
  const ComputedLine* printed = nullptr;
  for (const ComputedLine& c : st.lines) {
    if (c.page != at->first || c.line != at->second || !c.printed) continue;
    if (!c.accounts.empty() && c.column[1]) return {&c, ""};
    printed = &c;
  }
  if (printed == nullptr) return {nullptr, "There is no line " + name + " on the statement."};
  if (printed->totalLine) return {nullptr, "Line " + name + " is a total: it holds no accounts of its own."};
  return {nullptr, "Line " + name + " holds no accounts."};
}

namespace {

// The statement's lines that hold accounts, by their page and line, for a
// statement whose lines the user never numbered (the standard ones).
void ListLinesWithAccounts(Frame& f, const Statement& st) {
  f.ClearScreen();
  f.ChoiceQuestion = "Statement Lines";
  f.ShowTitle();
  f.ScrollTop = 3;
  f.SetScrollTop();
  f.LocateAt(3, 0);
  for (const ComputedLine& c : st.lines)
    if (c.printed && !c.accounts.empty() && c.column[1])
      f.ShowLine(PadText(std::to_string(c.page) + "-" + std::to_string(c.line), 7) + c.description);
  f.EndShown("", 2);
  f.ScrollTop = 0;
  f.SetScrollTop();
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

void ShowStatementLineDetail(Frame& f, const Statement& st, const StatementSources& s) {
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
    f.LocateAt(7, 0);
    f.Print("L lists the lines that hold accounts.");
    f.LocateAt(5, 0);
    f.Print("Page and line, such as 2-5 (ENTER to return to the menu) : ");
    const Reply reply = f.InputLine();
    if (reply.empty()) break;
    if (reply == "L" || reply == "l") {
      ListLinesWithAccounts(f, st);
      continue;
    }
    const LineChoice chosen = ChooseStatementLine(st, reply.text);
    if (chosen.line == nullptr) {
      f.NoticeWindow("Statement Line Detail", chosen.why);
      continue;
    }
    ShowLineAccounts(f, *chosen.line, s);
  }
  f.files.CloseDataFile(kStatementFile);
}

}  // namespace qm
