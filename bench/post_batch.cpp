// Posting speed: a client with 2,000 accounts and a batch of 100,000 lines
// (journal entries, some check and payroll lines) posted through the real
// posting run of QLG422 (QM, the scripted terminal, the listing printed to
// a file), then the trial balance printed.  The same transactions as a
// ledger-cli journal, balanced with `ledger bal`, for comparison.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAccounts = 2000;
constexpr int kLines = 100000;

std::string Number(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", 10000 + k * 3);
  return buf;
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename T>
void Append(std::vector<uint8_t>& out, const T& record) {
  out.insert(out.end(), record.bytes.begin(), record.bytes.end());
}

// The installation; returns the ledger-cli journal of the same lines.
std::string Build(const fs::path& home) {
  const fs::path data = home / "C" / "QM" / "DATA";
  fs::create_directories(data);
  qm::LedgerHeader header;
  header.bytes.fill(' ');
  header.SetCompanyName("Bench Corporation");
  header.SetFiscalYearEndMonth(12);
  header.SetFirstIncomeStatementLine("50");
  std::vector<uint8_t> ledger;
  Append(ledger, header);
  for (int k = 0; k < kAccounts; ++k) {
    qm::AccountRecord a;
    a.bytes.fill(' ');
    a.SetStatus(1);
    a.SetAccountNumber(Number(k));
    a.SetAccountName("Account " + Number(k));
    a.SetFsLineText(k < kAccounts / 2 ? " 1" : "60");
    for (auto set :
         {&qm::AccountRecord::SetPeriodActivity, &qm::AccountRecord::SetBalance, &qm::AccountRecord::SetUnclosedBalance,
          &qm::AccountRecord::SetExtraAmount1, &qm::AccountRecord::SetExtraAmount2})
      (a.*set)(0);
    Append(ledger, a);
  }
  Write(data / "CBN0387.GL1", ledger);

  qm::ClientRecord client = qm::ClientRecord::Blank();
  client.SetDesignation("BN");
  client.Set(qm::client_fields::kClientName, "Bench Corporation");
  qm::ClientRecord placeholder = client;
  placeholder.SetDesignation("  ");
  std::vector<uint8_t> control;
  Append(control, placeholder);
  Append(control, client);
  Write(home / "C" / "QM" / "CONTROL.GL0", control);

  std::vector<uint8_t> vendors(qm::kVendorRecordLength, ' ');
  qm::PutInt16(vendors.data(), 12);
  qm::PutField(vendors.data(), qm::payroll_fields::kVendorName, "Paper Supply");
  qm::PutMbfField(vendors.data(), qm::payroll_fields::kVendorPaid, 0);
  qm::PutInt16(vendors.data() + qm::payroll_fields::kVendorPostings.offset, 0);
  Write(data / "CBN87.AP1", vendors);
  std::vector<uint8_t> employees(qm::kEmployeeRecordLength, ' ');
  qm::PutInt16(employees.data(), 7);
  qm::PutField(employees.data(), qm::payroll_fields::kEmployeeName, "Jane Roe");
  Write(data / "CBN87.PR1", employees);
  Write(data / "CBN87.PR2", std::vector<uint8_t>(qm::kEarningsRecordLength, 0));
  Write(data / "CBN87.PR5", std::vector<uint8_t>(qm::kDeductionRecordLength, 0));
  std::vector<uint8_t> codes(2 * qm::kPayrollCodeRecordLength, ' ');
  codes[0] = 1;
  qm::PutField(codes.data(), qm::payroll_fields::kEDAccount, Number(kAccounts - 1));
  codes[qm::kPayrollCodeRecordLength] = 1;
  Write(data / "CBN.PR0", codes);

  std::vector<uint8_t> batch;
  std::string journal;
  journal.reserve(static_cast<size_t>(kLines) * 40);
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int k = 0; k < kLines; k += 2) {
    const int debit = static_cast<int>((next() >> 8) % kAccounts);
    const int credit = static_cast<int>((next() >> 8) % kAccounts);
    const double amount = static_cast<double>((next() >> 8) % 100000) / 100 + 0.01;
    int source = qm::kSourceJournal;
    std::string description = "Entry " + std::to_string(k / 2);
    if (k % 50 == 0) {
      source = qm::kSourceCheck;
      description = " 12/Paper Supply";
    } else if (k % 50 == 10) {
      source = qm::kSourcePayroll;
      description = qm::PadText("7/Jane Roe", 21) + "/1";
    }
    for (const auto& [account, signedAmount] : {std::pair{debit, amount}, std::pair{credit, -amount}}) {
      qm::BatchLine line = qm::BatchLine::Blank();
      line.SetSource(source);
      line.SetEntryDate("03/15/87");
      line.SetDescription(description);
      line.SetLineAccount(Number(account));
      line.SetAmount(signedAmount);
      Append(batch, line);
    }
    char text[160];
    std::snprintf(text, sizeof text, "1987/03/15 %s\n    A%s  %.2f\n    A%s  %.2f\n\n", description.c_str(),
                  Number(debit).c_str(), amount, Number(credit).c_str(), -amount);
    journal += text;
  }
  batch.push_back(qm::kEndMarkerByte);
  batch.push_back(qm::kEndMarkerByte);
  batch.resize(batch.size() + qm::kBatchRecordLength - 2, 0);
  Write(data / "CBN.GL6", batch);
  return journal;
}

double Run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
           const std::string& out, int* status) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    unsetenv("QM_SESSION");
    if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  waitpid(pid, status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path home = getenv("QM_BENCH_KEEP") != nullptr ? fs::path(getenv("QM_BENCH_KEEP"))
                                                           : fs::temp_directory_path() / "qm_bench_post_batch";
  fs::remove_all(home);
  fs::create_directories(home);
  const std::string journal = Build(home);
  std::ofstream(home / "journal.ledger") << journal;
  // Option 4 for client BN: printed listing, keep the batch; then the Y-T-D
  // trial balance to the printer; the keys run out at the menu.
  std::ofstream(home / "keys") << "4<ENTER>BN<ENTER>Y<ENTER>P<ENTER>N<ENTER>3<ENTER>4<ENTER>P<ENTER><ESC>";
  int status = 0;
  const double posting = Run({(bin / "QM").string(), "QLG422"},
                             {{"QM_HOME", home.string()},
                              {"QM_KEYS", (home / "keys").string()},
                              {"QM_PRINT", (home / "printed.txt").string()},
                              {"QM_DATE", "03/31/87"}},
                             "/dev/null", &status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 98) {
    std::fprintf(stderr, "QLG422 ended with status %d\n", status);
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const double peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::ifstream printed(home / "printed.txt");
  long lines = 0;
  for (std::string line; std::getline(printed, line);) ++lines;

  std::fflush(stdout);
  std::printf("posting %d lines to %d accounts, listing and trial balance printed (%ld lines): %.2f s, peak %.1f MB\n",
              kLines, kAccounts, lines, posting, peak);
  std::fflush(stdout);
  if (std::system("ledger --version >/dev/null 2>&1") != 0) {
    std::printf("ledger-cli is not installed: no comparison\n");
  } else {
    int ledgerStatus = 0;
    const double ledger = Run({"ledger", "-f", (home / "journal.ledger").string(), "bal"}, {},
                              (home / "ledger.out").string(), &ledgerStatus);
    std::printf("ledger -f FILE bal on the same %d transactions: %.2f s\n", kLines / 2, ledger);
    std::printf("ratio (posting / ledger-cli): %.2f\n", posting / ledger);
  }
  if (getenv("QM_BENCH_KEEP") == nullptr) fs::remove_all(home);
  return 0;
}
