// The installation the posting benchmarks post on: clients with a chart of
// `accounts` accounts and a batch of `lines` lines each (journal entries,
// some check and payroll lines, every entry balanced), their payroll and
// payables files, the client register and the configuration.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/fixture_files.h"
#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/config_file.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"

namespace bench {

// Builds on disk the installation that the posting run is timed on. BuildPostingInstallation lays
// out the directories, writes the configuration and the client register, then gives each client a
// ledger, payroll files and a batch. The parts fit together because account numbers all come from
// AccountNumber over one account count, and the check and payroll lines name the vendor and
// employee written beside them. The account count must be at least 1, since the batch writer takes
// remainders by it.
struct PostingFixture {
  int accounts = 2000;
  // Counts batch lines, two to an entry, so 100,000 lines are 50,000 entries.
  int lines = 100000;
  std::vector<std::string> clients = {"BN"};
};

// Account k's number: six digits for every chart up to 300,000 accounts, so
// the numbers ascend in the ledger's byte order as k does.
inline std::string AccountNumber(int k) {
  char buf[16];
  // The step of 3 leaves gaps: k = 0, 1, 2 give 100000, 100003, 100006, and the last of 2,000
  // accounts is 105997.
  std::snprintf(buf, sizeof buf, "%06d", 100000 + k * 3);
  return buf;
}

inline void WriteBenchLedger(const std::filesystem::path& file, int accounts) {
  qm::LedgerHeader header;
  header.bytes.fill(' ');
  header.SetCompanyName("Bench Corporation");
  header.SetFiscalYearEndMonth(12);
  header.SetFirstIncomeStatementLine("50");
  std::vector<uint8_t> ledger;
  Append(ledger, header);
  for (int k = 0; k < accounts; ++k) {
    qm::AccountRecord a;
    a.bytes.fill(' ');
    a.SetStatus(1);
    a.SetAccountNumber(AccountNumber(k));
    a.SetAccountName("Account " + AccountNumber(k));
    a.SetFsLineText(k < accounts / 2 ? " 1" : "60");
    // The blank fill leaves space bytes in the amount fields, so each is set to a real zero.
    for (auto set :
         {&qm::AccountRecord::SetPeriodActivity, &qm::AccountRecord::SetBalance, &qm::AccountRecord::SetUnclosedBalance,
          &qm::AccountRecord::SetExtraAmount1, &qm::AccountRecord::SetExtraAmount2})
      (a.*set)(0);
    Append(ledger, a);
  }
  Write(file, ledger);
}

// The register: the placeholder record, then each client.
inline void WriteBenchControl(const std::filesystem::path& file, const std::vector<std::string>& clients) {
  std::vector<uint8_t> control;
  for (size_t k = 0; k < clients.size(); ++k) {
    qm::ClientRecord client = qm::ClientRecord::Blank();
    client.SetDesignation(clients[k]);
    client.Set(qm::client_fields::kClientName, "Bench Corporation");
    // The placeholder is the first client's record with a blank designation, so two clients make
    // three records and an empty list makes an empty file.
    if (k == 0) {
      qm::ClientRecord placeholder = client;
      placeholder.SetDesignation("  ");
      Append(control, placeholder);
    }
    Append(control, client);
  }
  Write(file, control);
}

// Client `c`'s payables vendor 12, employee 7 and the payroll code whose
// account is the chart's last.
inline void WriteBenchPayroll(const std::filesystem::path& data, const std::string& c, int accounts) {
  std::vector<uint8_t> vendors(qm::kVendorRecordLength, ' ');
  qm::PutInt16(vendors.data(), 12);
  qm::PutField(vendors.data(), qm::payroll_fields::kVendorName, "Paper Supply");
  qm::PutMbfField(vendors.data(), qm::payroll_fields::kVendorPaid, 0);
  // Two bytes left blank would read as 8224 (hex 2020) instead of zero.
  qm::PutInt16(vendors.data() + qm::payroll_fields::kVendorPostings.offset, 0);
  Write(data / ("C" + c + "87.AP1"), vendors);
  std::vector<uint8_t> employees(qm::kEmployeeRecordLength, ' ');
  qm::PutInt16(employees.data(), 7);
  qm::PutField(employees.data(), qm::payroll_fields::kEmployeeName, "Jane Roe");
  Write(data / ("C" + c + "87.PR1"), employees);
  Write(data / ("C" + c + "87.PR2"), std::vector<uint8_t>(qm::kEarningsRecordLength, 0));
  Write(data / ("C" + c + "87.PR5"), std::vector<uint8_t>(qm::kDeductionRecordLength, 0));
  std::vector<uint8_t> codes(2 * qm::kPayrollCodeRecordLength, ' ');
  codes[0] = 1;
  // Only the first of the two codes gets an account; the second keeps blanks there.
  qm::PutField(codes.data(), qm::payroll_fields::kEDAccount, AccountNumber(accounts - 1));
  codes[qm::kPayrollCodeRecordLength] = 1;
  Write(data / ("C" + c + ".PR0"), codes);
}

// Client `c`'s batch; returns the same entries as a ledger-cli journal.
inline std::string WriteBenchBatch(const std::filesystem::path& file, int accounts, int lines) {
  std::vector<uint8_t> batch;
  std::string journal;
  journal.reserve(static_cast<size_t>(lines) * 40);
  // The seed is fixed and local, so equal sizes give the same batch for each client and on each
  // run.
  unsigned seed = 12345;
  // Unsigned arithmetic wraps by definition; callers shift out the low 8 bits because those repeat
  // with short periods in such a generator.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  // Each pass writes two lines, so an odd count is rounded up: 5 gives 6.
  for (int k = 0; k < lines; k += 2) {
    const int debit = static_cast<int>((next() >> 8) % static_cast<unsigned>(accounts));
    const int credit = static_cast<int>((next() >> 8) % static_cast<unsigned>(accounts));
    // Ranges from 0.01 to 1000.00, so an entry never has a zero amount.
    const double amount = static_cast<double>((next() >> 8) % 100000) / 100 + 0.01;
    int source = qm::kSourceJournal;
    std::string description = "Entry " + std::to_string(k / 2);
    // Of every 25 entries one is a check (k = 0, 50, 100) and one a payroll line pair (k = 10, 60,
    // 110).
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
      line.SetLineAccount(AccountNumber(account));
      line.SetAmount(signedAmount);
      Append(batch, line);
    }
    char text[160];
    std::snprintf(text, sizeof text, "1987/03/15 %s\n    A%s  %.2f\n    A%s  %.2f\n\n", description.c_str(),
                  AccountNumber(debit).c_str(), amount, AccountNumber(credit).c_str(), -amount);
    journal += text;
  }
  // The end record is two marker bytes and zeros up to a full record length, which keeps the file
  // a whole number of records.
  batch.push_back(qm::kEndMarkerByte);
  batch.push_back(qm::kEndMarkerByte);
  batch.resize(batch.size() + qm::kBatchRecordLength - 2, 0);
  Write(file, batch);
  return journal;
}

// The installation in `home`; returns the first client's ledger-cli journal.
inline std::string BuildPostingInstallation(const std::filesystem::path& home, const PostingFixture& fixture) {
  const std::filesystem::path data = home / "C" / "QM" / "DATA";
  std::filesystem::create_directories(data);
  qm::ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\")
      .WriteAtomically(qm::PosixEnv(), (home / "QM.SYS").string());
  WriteBenchControl(home / "C" / "QM" / "CONTROL.GL0", fixture.clients);
  std::string journal;
  for (const std::string& c : fixture.clients) {
    WriteBenchLedger(data / ("C" + c + "0387.GL1"), fixture.accounts);
    WriteBenchPayroll(data, c, fixture.accounts);
    const std::string entries = WriteBenchBatch(data / ("C" + c + ".GL6"), fixture.accounts, fixture.lines);
    // Clients share the same entries, so the first journal stands for them all.
    if (journal.empty()) journal = entries;
  }
  return journal;
}

}  // namespace bench
