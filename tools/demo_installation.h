// The demo installation: a QM_HOME that a person can start the suite on
// and find clients with real charts, built by `gltool demo DIR` (and by
// `make run` the first time).
//
// What DIR holds afterwards (drive C is DIR/C, the installation's default):
//   QM.SYS                    the installation defaults, with the program
//                             path C:\QM\ and the data path C:\QM\DATA\ (the
//                             system and data directories below)
//   C/QM/CONTROL.GL0          the client register: three clients, record 1
//                             the placeholder copy of the first one
//   C/QM/CONSOL.GL4           the consolidation entities: entity 50, the
//                             retailer at 100 % and the manufacturer at 60 %
//   C/QM/CLN.GL3              the common F/S line file, naming every line the
//                             charts use
//   C/QM/DATA/STARTFIL.GL1    the template ledger: the four records of a
//                             chart started from scratch (header and three
//                             "9999" placeholders)
//   C/QM/DATA/C<des><MMYY>.GL1  each client's ledger for the period of the
//                             system date: 40-80 accounts with balanced
//                             opening balances, then 10 empty slots
//   C/QM/DATA/FIELDING.GL5    the field file: four column layouts
//   C/QM/DATA/CRT.GL5         the retailer's report file: a balance sheet
//                             and an income statement over its F/S lines
//   C/QM/DATA/CRT.PR0, CRT.PR4, CRT<YY>.PR1, .PR2, .PR5, .AP1
//                             the retailer's payroll codes, payroll control,
//                             employees, their empty earnings and deduction
//                             histories, and its vendors
//   C/QM/DATA/CRT.GL6         the retailer's batch of journal lines
//   C/QM/DATA/CRT.GL9         the retailer's budgets: one for every
//                             income-statement account
//   C/QM/DATA/C<des>.GL7      each client's closing entries: 1 a monthly
//                             depreciation, 2 a monthly accrual that
//                             reverses, 3 an annual bonus accrual
//
// Everything is a function of the system date: the same date gives the same
// bytes.  The fiscal year ends in June for a date in January to June and in
// December for one in July to December, so the period is always in the
// second half of its fiscal year and the statements show a year to date.
// The balances are those at the start of the period: balance-sheet
// accounts as they stand, income-statement accounts with the months of the
// fiscal year before the period's month, and retained earnings taking the
// difference.
#pragma once

#include "qmlib/os/system_date.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/client_control.h"
#include "qmlib/os/file_env.h"
#include "tools/chart_csv.h"

namespace qm {

inline constexpr std::string_view kDemoProgramPath = "C:\\QM\\";
inline constexpr std::string_view kDemoDataPath = "C:\\QM\\DATA\\";

class DemoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DemoClient {
  ClientRecord record;  // the entry in the register
  std::string company;  // the ledger header's company name
  std::string mainCashAccount;
  std::vector<ChartAccount> chart;  // in number order, with the opening balances
  bool keepsPayroll = false;        // payroll and payables files go with it
};

// The month (6 or 12) the demo's fiscal year ends in for a system date.
int DemoFiscalYearEndMonth(std::string_view date);

// The three clients for a system date, in the order of the register: a
// small manufacturer (MF), a professional practice (PP) and a retailer (RT).
std::vector<DemoClient> DemoClients(std::string_view date);

// One file of the demo: its DOS name (on drive C) and its bytes.
struct DemoFile {
  std::string dosName;
  std::vector<uint8_t> bytes;
};

// Every data file of the demo for a system date, in the order written
// (QM.SYS, which WriteDemoInstallation writes last, is not among them).
std::vector<DemoFile> DemoDataFiles(std::string_view date);

struct DemoOptions {
  std::string date;    // MM/DD/YY
  bool force = false;  // write over an installation that DIR already holds
};

// Builds the demo in `dir` (created when missing): the data files, each
// replaced atomically, then QM.SYS, so that an interrupted run leaves no
// QM.SYS and is simply run again.  Refuses (DemoError) a bad date, and a
// DIR that holds a QM.SYS unless `force`.  Returns the host paths written.
std::vector<std::string> WriteDemoInstallation(FileEnv& env, const std::string& dir, const DemoOptions& options);

}  // namespace qm
