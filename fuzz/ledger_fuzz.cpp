// Any bytes as a ledger: the header, the searches, every account, and the
// damage checks the programs make as they open it.
#include <string>
#include <vector>

#include "formats/file_check.h"
#include "formats/ledger_file.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

// Checks the raw bytes in memory first, then reads them again through the record layer,
// single-user and shared. The first result decides how strict the second pass is: damaged input
// need only give answers in range or a run-time error, while input without problems must also have
// its collected accounts found again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<qm::FileProblem> problems =
      qm::CheckDataFile(qm::CheckedFile::kLedger, "F", std::span<const uint8_t>(data, size), 5);
  Check(problems.size() <= 5);
  if (problems.empty()) (void)qm::LedgerBalanceSum(std::span<const uint8_t>(data, size));
  return qm::fuzz::ReadFile(data, size, [&](qm::RecordFiles& files, size_t) {
    files.OpenDataFile(1, qm::kLedgerRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
    qm::LedgerFile ledger(files, 1);
    const int n = files.RecordCount(1);
    // With no records, the range 1 to n required of the last account would be empty.
    if (n == 0) return;
    const qm::LedgerHeader header = ledger.ReadHeader();
    Check(header.FiscalYearEndMonth() >= 1 && header.FiscalYearEndMonth() <= 12);
    (void)header.CompanyName();
    (void)header.NewMonthMethod();
    (void)header.FirstIncomeStatementLine();
    const int last = ledger.LastAccountRecord();
    Check(last >= 1 && last <= n);
    double sum = 0;
    std::vector<std::string> keys;
    ledger.ForEachAccount([&](int, const qm::AccountRecord& a) {
      sum += a.Balance() + a.PeriodActivity() + a.UnclosedBalance() + a.ExtraAmount1() + a.ExtraAmount2();
      (void)a.FsLine();
      // Eight keys bound the searches per input; the sum still decodes the amounts of the later
      // accounts.
      if (keys.size() < 8) keys.push_back(a.AccountNumber());
    });
    keys.push_back("");
    keys.push_back("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff");
    for (const std::string& key : keys) {
      const qm::SearchResult r = ledger.FindAccount(key);
      // Record 1 holds the header, so answers start at 2 and may be one past the end: with n = 4,
      // 2 to 5.
      Check(r.record >= 2 && r.record <= n + 1);
    }
    // A sound ledger keeps its accounts in order: the search finds each.
    if (problems.empty())
      for (const std::string& key : keys)
        if (!key.empty() && key[0] != '\xff') Check(ledger.FindAccount(key).found);
  });
}
