#include "statements/print_overview.h"

#include <algorithm>
#include <map>

#include "frame/ask_choice.h"
#include "frame/client_list.h"
#include "frame/client_selection.h"
#include "qmlib/services/items.h"
#include "statements/file_slots.h"
#include "statements/statement_overview.h"

namespace qm {
namespace {

constexpr const char* kTitle = "Print Overview of Clients";

void ShowOverviewTitle(Frame& f) {
  f.ChoiceQuestion = kTitle;
  f.ClearScreen();
  f.ShowTitle();
}

// A designation typed for the overview: a client of the register, or a
// consolidation entity (50-99, no register entry) with a ledger for the
// period.
std::string Refusal(Frame& f, const std::string& designation) {
  const bool entity = designation.size() == 2 && designation >= "50" && designation <= "99";
  if (entity && f.files.FileExists(f.DataPath[1], f.FilePrefix + designation + f.CurrentPeriod + ".GL1")) return "";
  if (InClientRegister(f, designation)) return "";
  return ">> " + designation + " is not a client of the register, nor an entity with a ledger for this period.";
}

// The clients the user types, with their register names; none when the
// user typed none.
std::vector<RegisteredClient> TypeClients(Frame& f, const std::vector<RegisteredClient>& registered) {
  ShowOverviewTitle(f);
  std::map<std::string, std::string> names;
  for (const RegisteredClient& c : registered) names[c.designation] = c.name;
  std::vector<RegisteredClient> chosen;
  for (const std::string& designation : TypeClientList(f, Refusal, ShowOverviewTitle))
    chosen.push_back({designation, names[designation]});
  return chosen;
}

// The report is about many clients: while it prints, no client is its
// origin (the spool file is named by its title) and its company line reads
// "All Clients"; the client chosen before stays chosen.
class AllClientsReport {
 public:
  explicit AllClientsReport(Frame& f)
      : f_(f), designation_(f.Designation), company_(f.CompanyName), companyItem_(f.lib.ItemText(items::kCompanyName)) {
    f.Designation.clear();
    f.CompanyName = "All Clients";
  }
  ~AllClientsReport() {
    f_.Designation = designation_;
    f_.CompanyName = company_;
    f_.lib.StoreItemText(items::kCompanyName, companyItem_);
  }
  AllClientsReport(const AllClientsReport&) = delete;
  AllClientsReport& operator=(const AllClientsReport&) = delete;

 private:
  Frame& f_;
  std::string designation_;
  std::string company_;
  std::string companyItem_;
};

void PrintReport(Frame& f, const OverviewReport& report) {
  const AllClientsReport origin(f);
  f.ReportTitle = report.title;
  f.ReportWidth = report.width;
  for (std::string& h : f.ReportHeading) h.clear();
  for (size_t k = 0; k < report.headings.size() && k + 1 < f.ReportHeading.size(); ++k)
    f.ReportHeading[k + 1] = report.headings[k];
  f.BeginReport();
  for (const std::string& line : report.lines) {
    f.ReportLine(line);
    f.CountListed();
  }
  f.EndReport();
}

}  // namespace

void PrintClientsOverview(Frame& f) {
  // Every file of the overview is read in the statements' slot in turn.
  f.files.CloseDataFile(kStatementFile);
  const std::vector<RegisteredClient> registered = RegisteredClients(f.files, kStatementFile, f.DataPath[0]);
  const int mode = ChooseFrom(f, kTitle, {"All Clients", "Selected Clients"});
  if (mode == 1 && registered.empty()) {
    f.NoticeWindow("No Clients", "The client register holds no clients.");
    return;
  }
  if (mode != 1 && mode != 2) return;
  const std::vector<RegisteredClient> clients = mode == 1 ? registered : TypeClients(f, registered);
  if (clients.empty()) return;
  ClientStatementsOptions options;
  options.sections = ReadFsSectionRules(f.files, f.DataPath[0]);
  const StatementPlace place{f.DataPath[1], f.DataPath[0], f.FilePrefix, "", f.CurrentPeriod};
  const std::vector<ClientOverview> overview = OverviewOfClients(f.files, kStatementFile, place, clients, options);
  PrintReport(f, LayOutOverview(overview, f.CurrentPeriod, f.SystemDate));
}

}  // namespace qm
