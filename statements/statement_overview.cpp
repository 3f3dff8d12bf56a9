/*
 * Turns each client's computed statements into a set of figures and a short verdict, and lays them
 * out as a fixed-width report. OverviewOfClients computes the statements client by client and
 * hands them to OverviewOfClient, which picks the name, sums the ledger by section and words the
 * result of the checks. LayOutOverview then makes the rows and the total, and OverviewText joins
 * them into text. The caption rows and the figure cells both walk kColumns with the same picture
 * width and starting offset, which is what keeps captions over their amounts.
 */
#include "statements/statement_overview.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "qmlib/os/cp437.h"
#include "records/picture.h"

namespace qm {
namespace {

constexpr const char* kTitle = "Overview of Clients";
// 14 characters wide, the last one the place of the sign. With the blank before it a column takes
// 15, and rows, captions and rule all get the width from this picture.
constexpr const char* kAmountPicture = "##,###,###.##-";
constexpr size_t kNameWidth = 30;

// The singular is used for 1 alone, so 0 reads "0 clients".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An amount as the overview's columns print it, without the blanks before.
std::string Money(double v) { return TrimBlanks(FormatPicture("#,###,###,###.##", std::fabs(v))); }

// The columns of figures: where each caption ends (its amount's last
// digit, the sign place after it) and the two rows of the caption.
struct FigureColumn {
  const char* above;
  const char* caption;
  // The member of OverviewFigures this column prints. A new figure needs an entry here and also
  // its sum in operator+= and OverviewFiguresOf.
  double OverviewFigures::*figure;
};
constexpr FigureColumn kColumns[] = {
    {"", "Assets", &OverviewFigures::assets},
    {"", "Liabilities", &OverviewFigures::liabilities},
    {"", "Equity", &OverviewFigures::equity},
    {"Month", "Income", &OverviewFigures::monthIncome},
    {"Month", "Net Income", &OverviewFigures::monthNetIncome},
    {"Year to Date", "Income", &OverviewFigures::yearIncome},
    {"Year to Date", "Net Income", &OverviewFigures::yearNetIncome},
};

// " RT  Retail Hardware Company" and the figures (blank without them),
// then the verdict.
std::string Row(std::string_view designation, std::string_view name, const std::optional<OverviewFigures>& figures,
                std::string_view verdict) {
  std::string row = " " + std::string(designation);
  // The designation is padded or cut so that the name starts at offset 5; the name in turn is held
  // to 30 characters, so the figures start at offset 35 in every row.
  row.resize(5, ' ');
  row += std::string(name.substr(0, kNameWidth));
  row.resize(5 + kNameWidth, ' ');
  const int width = PictureWidth(kAmountPicture);
  for (const FigureColumn& c : kColumns) {
    row += ' ';
    if (figures)
      AppendPicture(row, kAmountPicture, (*figures).*(c.figure));
    else
      row.append(static_cast<size_t>(width), ' ');
  }
  // The seven columns end at 35 + 7 x 15 = 140 with or without figures, so the verdicts line up
  // from offset 142.
  row += "  ";
  row += verdict;
  return TrimTrailingBlanks(row);
}

// A caption row: each text ending over the last digit of its column.
std::string CaptionRow(const char* first, const char* FigureColumn::*text) {
  std::string row = " " + std::string(first);
  const size_t width = static_cast<size_t>(PictureWidth(kAmountPicture));
  size_t end = 5 + kNameWidth;
  for (const FigureColumn& c : kColumns) {
    // The end moves on before an empty caption is skipped, so later captions keep their places.
    // The first column ends at 35 + 15 = 50, its digits at 49, and "Assets" therefore starts at
    // 43.
    end += 1 + width;
    const std::string caption = c.*text;
    const size_t digitsEnd = end - 1;  // the sign place follows the digits
    if (caption.empty()) continue;
    // Right-aligns the caption, but with at least one blank after the one before. The new size is
    // always larger than the old, so the resize never cuts text.
    row.resize(std::max(row.size() + 1, digitsEnd - caption.size()), ' ');
    row += caption;
  }
  row.resize(std::max(row.size(), end), ' ');
  // The text pointer tells which of the two rows this is; the lower one alone gets a caption over
  // the verdicts.
  return TrimTrailingBlanks(row + "  " + (text == &FigureColumn::caption ? "Statements" : ""));
}

}  // namespace

OverviewFigures& OverviewFigures::operator+=(const OverviewFigures& o) {
  assets += o.assets;
  liabilities += o.liabilities;
  equity += o.equity;
  monthIncome += o.monthIncome;
  monthNetIncome += o.monthNetIncome;
  yearIncome += o.yearIncome;
  yearNetIncome += o.yearNetIncome;
  return *this;
}

// Unused slots are skipped, and each account goes to one section by its F/S line and the header's
// first income-statement line. In the ledger's signs, sales of -1,000 and costs of 930 sum to -70,
// which is turned into a net income of 70.
OverviewFigures OverviewFiguresOf(const LedgerHeader& header, const std::vector<AccountRecord>& accounts,
                                  const FsSectionRules& rules) {
  // Signed as the ledger keeps them (debits positive), then turned so that
  // each reads positive in its usual direction.
  double assets = 0, liabilities = 0, equity = 0, monthIncome = 0, monthNet = 0, yearIncome = 0, yearNet = 0;
  for (const AccountRecord& a : accounts) {
    if (!a.InUse()) continue;
    switch (rules.SectionOf(a.FsLine(), header.FirstIncomeStatementLine())) {
      case FsSection::kAssets:
        assets += a.Balance();
        break;
      case FsSection::kLiabilities:
        liabilities += a.Balance();
        break;
      case FsSection::kEquity:
        equity += a.Balance();
        break;
      case FsSection::kIncome:
        monthIncome += a.PeriodActivity();
        yearIncome += a.Balance();
        // Income counts in its own sums and in the net ones, so it runs on into the expenses case;
        // a break here would leave net income holding expenses alone.
        [[fallthrough]];
      case FsSection::kExpenses:
        monthNet += a.PeriodActivity();
        yearNet += a.Balance();
        break;
    }
  }
  OverviewFigures f;
  f.assets = assets;
  f.liabilities = -liabilities;
  // The year's net income is added before the sign is turned: capital of -4,000 and a net of
  // -1,500 give 5,500, which with liabilities of 1,500 matches assets of 7,000.
  f.equity = -(equity + yearNet);
  f.monthIncome = -monthIncome;
  f.monthNetIncome = -monthNet;
  f.yearIncome = -yearIncome;
  f.yearNetIncome = -yearNet;
  return f;
}

std::string StatementVerdict(const Statement& statement) {
  std::vector<std::string> found;
  if (!statement.foots()) {
    // An account counts once however many statements leave it out.
    std::set<int> missing, twice;
    for (const StatementCheck& check : statement.checks) {
      missing.insert(check.missing.begin(), check.missing.end());
      // The account number is enough here; the lines it appears on are not reported.
      for (const auto& [account, lines] : check.twice) twice.insert(account);
    }
    std::string text = "does not foot: ";
    if (!missing.empty()) text += Count(missing.size(), "account", "accounts") + " on no line";
    if (!twice.empty())
      text += (missing.empty() ? "" : ", ") + Count(twice.size(), "account", "accounts") + " on two lines or more";
    found.push_back(text);
  }
  // Names the first check that is out of balance and stops. Money drops the sign, so the verdict
  // gives the size of the difference and not its direction.
  for (const StatementCheck& check : statement.checks)
    if (!check.balances()) {
      found.push_back("out of balance by " + Money(check.outOfBalance));
      break;
    }
  if (found.empty()) found.push_back("ok");
  std::string verdict;
  for (const std::string& f : found) verdict += (verdict.empty() ? "" : "; ") + f;
  // Problems are added to whatever the verdict is, so "ok (1 problem in the report file)" is
  // possible.
  if (!statement.problems.empty())
    verdict += " (" + Count(statement.problems.size(), "problem", "problems") + " in the report file)";
  return verdict;
}

ClientOverview OverviewOfClient(std::string_view designation, std::string_view registerName,
                                const ClientStatements& statements, const FsSectionRules& rules) {
  ClientOverview c;
  c.designation = std::string(designation);
  c.name = std::string(registerName);
  // Returns before `loaded` is used. The line keeps the register's name, has no figures and stays
  // not ok.
  if (!statements.made()) {
    c.verdict = statements.problem;
    return c;
  }
  const StatementSources& s = statements.loaded->sources;
  const std::string company = TrimTrailingBlanks(s.header.CompanyName());
  if (!company.empty()) c.name = company;
  c.figures = OverviewFiguresOf(s.header, s.accounts, rules);
  c.verdict = StatementVerdict(statements.statement);
  // Taken from the checks, not from the verdict's text, so problems in the report file do not
  // clear it.
  c.ok = statements.statement.foots() && statements.statement.balances();
  return c;
}

std::vector<ClientOverview> OverviewOfClients(RecordFiles& files, int f, const StatementPlace& base,
                                              const std::vector<RegisteredClient>& clients,
                                              const ClientStatementsOptions& options) {
  std::vector<ClientOverview> overview;
  overview.reserve(clients.size());
  for (const RegisteredClient& client : clients) {
    // A fresh copy of base for each client, so that nothing but the designation differs.
    StatementPlace place = base;
    place.designation = client.designation;
    overview.push_back(OverviewOfClient(client.designation, client.name,
                                        ComputeClientStatements(files, f, place, options), options.sections));
  }
  return overview;
}

OverviewReport LayOutOverview(const std::vector<ClientOverview>& clients, std::string_view period,
                              std::string_view runDate) {
  OverviewReport report;
  report.title = kTitle;
  const std::string mm(period.substr(0, std::min<size_t>(2, period.size())));
  // Tested first because substr throws when it starts past the end; a shorter period leaves the
  // year blank.
  const std::string yy(period.size() >= 4 ? period.substr(2, 2) : "");
  const size_t figuresEnd =
      5 + kNameWidth + std::size(kColumns) * static_cast<size_t>(1 + PictureWidth(kAmountPicture));
  const std::string rule(figuresEnd, '-');
  // Four rows, as many as a printed report's headings hold.
  report.headings = {
      "For the period ended " + PeriodEndText(period) + " (" + mm + "/" + yy + "), run " + std::string(runDate),
      CaptionRow("", &FigureColumn::above), CaptionRow("Client", &FigureColumn::caption), rule};
  OverviewFigures total;
  size_t withFigures = 0, ok = 0;
  for (const ClientOverview& c : clients) {
    report.lines.push_back(Row(c.designation, c.name, c.figures, c.verdict));
    // Clients without figures add nothing to the total but are still counted in the summary.
    if (c.figures) {
      total += *c.figures;
      ++withFigures;
    }
    if (c.ok) ++ok;
  }
  const std::string summary = Count(clients.size(), "client", "clients") + ", " + std::to_string(ok) + " ok";
  report.lines.push_back(rule);
  // If no client has figures the total is left blank, where zeros would look like a result.
  report.lines.push_back(Row("", "Total", withFigures > 0 ? std::optional(total) : std::nullopt, summary));
  for (const std::string& row : report.headings) report.width = std::max(report.width, static_cast<int>(row.size()));
  for (const std::string& row : report.lines) report.width = std::max(report.width, static_cast<int>(row.size()));
  return report;
}

std::string OverviewText(const OverviewReport& report) {
  std::string text = report.title + "\n";
  for (size_t k = 0; k < report.headings.size(); ++k) text += report.headings[k] + (k == 0 ? "\n\n" : "\n");
  for (const std::string& row : report.lines) text += row + "\n";
  // Converted last, because the rows were padded and measured in bytes, and a character may take
  // several bytes in UTF-8.
  return Cp437ToUtf8(text);
}

}  // namespace qm
