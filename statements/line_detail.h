// The detail of a statement shown on the screen: a line chosen by its page
// and line number shows the accounts behind it with their amounts, and an
// account chosen there its journal pairs of the period (the account
// inquiry).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "frame/frame.h"
#include "statements/statement.h"

namespace qm {

// A line typed as "page-line" ("2-5"): a page of one or two digits and a
// line of up to three; nullopt for anything else.
std::optional<std::pair<int, int>> ParsePageAndLine(std::string_view text);

// The line typed as "page-line" that holds accounts, or why there is none
// to look into (no such line, a total, a line without accounts).
struct LineChoice {
  const ComputedLine* line = nullptr;
  std::string why;
};
LineChoice ChooseStatementLine(const Statement& st, std::string_view typed);

// Asks for lines to look into until ENTER alone ("L" lists the lines that
// hold accounts); the ledger is open as the statements' file meanwhile.
void ShowStatementLineDetail(Frame& f, const Statement& st, const StatementSources& s);

}  // namespace qm
