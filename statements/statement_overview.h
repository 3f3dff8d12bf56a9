// The overview of the clients: one line per client with the figures its
// statements lead to and the verdict of their checks, and a total line;
// what an office looks at before it sends the month's statements out.
//
// The figures come from the client's ledger of the period by F/S section
// (formats/fs_sections.h, the installation's rules), as the standard
// statements show them: total assets (balances as they stand), total
// liabilities and equity (negated, so they read positive; the equity with
// the year's net income, as the balance sheet's Total Equity carries it,
// so that assets equal liabilities and equity), the month's income and
// net income (period activity, negated) and the year's (balances to date).
// The verdict is that of the client's statements as `gltool statements`
// computes them (client_statements.h: the report file's where it has one):
// "ok", "does not foot: 3 accounts on no line", "out of balance by 12.50",
// or why there are none ("no ledger for 0387", the damaged file named),
// in which case the line has no figures: none are made up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fs_sections.h"
#include "statements/client_statements.h"

namespace qm {

struct OverviewFigures {
  double assets = 0;
  double liabilities = 0;
  double equity = 0;  // with the year's net income
  double monthIncome = 0;
  double monthNetIncome = 0;
  double yearIncome = 0;
  double yearNetIncome = 0;
  OverviewFigures& operator+=(const OverviewFigures& o);
};

// The figures of a ledger's accounts by the sections `rules` give their
// F/S lines (with the header's first income-statement line).
OverviewFigures OverviewFiguresOf(const LedgerHeader& header, const std::vector<AccountRecord>& accounts,
                                  const FsSectionRules& rules);

// The verdict of a client's computed statements: "ok", or what the checks
// found, and the problems of the report file when there are any.
std::string StatementVerdict(const Statement& statement);

struct ClientOverview {
  std::string designation;
  std::string name;                        // the ledger's company, else the register's client name
  std::optional<OverviewFigures> figures;  // none when the statements could not be made
  std::string verdict;
  bool ok = false;  // the statements foot and balance
};

// The overview line of one client from its statements.
ClientOverview OverviewOfClient(std::string_view designation, std::string_view registerName,
                                const ClientStatements& statements, const FsSectionRules& rules);

// One client after another: `base` gives the paths, prefix and period (its
// designation is not used), `clients` the designations with their
// register names; files are read as file number f.
std::vector<ClientOverview> OverviewOfClients(RecordFiles& files, int f, const StatementPlace& base,
                                              const std::vector<RegisteredClient>& clients,
                                              const ClientStatementsOptions& options);

// The overview as a printed report: its title, the rows above the lines
// (the period and the run date, then the column captions) and the lines,
// the total line last.
struct OverviewReport {
  std::string title;
  std::vector<std::string> headings;
  std::vector<std::string> lines;
  int width = 0;  // the widest row
};

// `period` MMYY, `runDate` MM/DD/YY.
OverviewReport LayOutOverview(const std::vector<ClientOverview>& clients, std::string_view period,
                              std::string_view runDate);

// The report as one page of text (UTF-8, for the PDF renderer): the title,
// the headings and the lines.
std::string OverviewText(const OverviewReport& report);

}  // namespace qm
