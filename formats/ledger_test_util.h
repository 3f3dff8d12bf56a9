// Small ledgers and client registers for tests, built record by record.
#pragma once

#include <string>
#include <vector>

#include "formats/ledger_file.h"
#include "qmlib/os/mem_file_env.h"
#include "records/record_file.h"

namespace qm {

struct TestAccount {
  std::string number;
  std::string name = {};
  double balance = 0;
  std::string fsLine = " 1";
};

inline AccountRecord MakeAccount(const TestAccount& t) {
  AccountRecord a;
  a.bytes.fill(' ');
  a.SetStatus(1);
  a.SetAccountNumber(t.number);
  a.SetAccountName(t.name.empty() ? "Account " + t.number : t.name);
  a.SetFsLineText(t.fsLine);
  a.SetPeriodActivity(0);
  a.SetBalance(t.balance);
  a.SetUnclosedBalance(t.balance);
  a.SetExtraAmount1(0);
  a.SetExtraAmount2(0);
  return a;
}

// The bytes of a ledger: a header, the accounts in the order given, then
// `emptySlots` empty slots.
inline std::vector<uint8_t> LedgerBytes(const LedgerHeader& header, const std::vector<TestAccount>& accounts,
                                        int emptySlots) {
  std::vector<uint8_t> out(header.bytes.begin(), header.bytes.end());
  for (const TestAccount& t : accounts) {
    const AccountRecord a = MakeAccount(t);
    out.insert(out.end(), a.bytes.begin(), a.bytes.end());
  }
  for (int k = 0; k < emptySlots; ++k) {
    const AccountRecord e = AccountRecord::EmptySlot();
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  return out;
}

inline LedgerHeader MakeHeader(const std::string& company) {
  LedgerHeader h;
  h.bytes.fill(' ');
  h.SetCompanyName(company);
  h.SetFiscalYearEndMonth(12);
  h.SetFirstIncomeStatementLine("50");
  h.SetLastRecordInUse(4);
  return h;
}

// The year's net income of a ledger file's bytes: its income-statement
// accounts' balances, negated (income reads positive).
inline double YearNetIncomeOf(const std::string& bytes) {
  const LedgerHeader header = LedgerHeader::From(reinterpret_cast<const uint8_t*>(bytes.data()));
  double sum = 0;
  for (size_t at = kLedgerRecordLength; at + kLedgerRecordLength <= bytes.size(); at += kLedgerRecordLength) {
    const AccountRecord a = AccountRecord::From(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    if (a.InUse() && !a.IsBalanceSheet(header.FirstIncomeStatementLine())) sum += a.Balance();
  }
  return -sum;
}

}  // namespace qm
