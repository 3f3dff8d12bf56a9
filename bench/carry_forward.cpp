// Carry-forward speed: the old month's ending balances carried into a
// current ledger of 20,000 accounts (19,000 of them in both months, 1,000
// new this month) as QLG421's "Update Balances from Old Month" does it:
// both ledgers opened through the frame (the current one held alone, any
// interrupted change completed first), CarryBalancesForward into one record
// transaction on the ledger's log, committed and finished.  Three variants:
// every old account in the chart; 600 old accounts missing from it, their
// total booked on the error adjustment account appended for it; and the
// same with the error account already in the chart, followed by empty
// slots.
//
// Against each, a minimal one-pass reference doing the same work in this
// process on a second copy of the files: both ledgers read in one read
// each, the old balances matched to the current accounts in one merge of
// the two sorted charts, the current records rebuilt in memory, the
// changed ones written through a posting log of their after-images (the
// log synced, the ledger written in one write and synced, the log removed).
// The files the two leave must be the same, byte for byte (exit 1 when
// not).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fixture_files.h"
#include "bench/one_pass.h"
#include "formats/ledger_file.h"
#include "frame/client_selection.h"
#include "frame/in_process_frame.h"
#include "monthend/carry_forward.h"
#include "monthend/file_slots.h"
#include "monthend/month_period.h"
#include "monthend/monthend_log.h"
#include "qmlib/os/test_dir.h"
#include "records/record_transaction.h"

namespace fs = std::filesystem;
namespace lf = qm::ledger_fields;

namespace {

using bench::Append;
using bench::Write;

constexpr int kAccounts = 20000;
constexpr int kNewThisMonth = 1000;  // current accounts 0..999 have no old balance
constexpr size_t kLength = qm::kLedgerRecordLength;

struct Variant {
  const char* name;
  int missing;        // old accounts the current chart lacks
  bool errorInChart;  // the current chart ends with "zzzzzzzzzz" ...
  int emptySlots;     // ... and these empty slots
};

constexpr Variant kVariants[] = {
    {"every old account in the chart", 0, false, 0},
    {"600 old accounts not in the chart, error account appended", 600, false, 0},
    {"600 old accounts not in the chart, error account in the chart", 600, true, 8},
};

// Account k's number; the old month's accounts that are missing now have
// the odd numbers between.
std::string Number(int k, bool missing = false) { return std::to_string(1000000 + 2 * k + (missing ? 1 : 0)); }

double Cents(double v) { return std::round(v * 100) / 100; }

std::vector<uint8_t> Header() {
  qm::LedgerHeader header;
  header.bytes.fill(' ');
  header.SetCompanyName("Carry Forward Bench");
  header.SetNewMonthMethod(3);
  header.SetFirstIncomeStatementLine("50");
  return std::vector<uint8_t>(header.bytes.begin(), header.bytes.end());
}

qm::AccountRecord Account(const std::string& number, int k, double activity, double balance, double unclosed) {
  qm::AccountRecord a;
  a.bytes.fill(' ');
  a.SetStatus(1);
  a.SetAccountNumber(number);
  a.SetAccountName("Account " + number);
  a.SetFsLineText(k % 3 == 0 ? "60" : " 5");
  a.SetPeriodActivity(activity);
  a.SetBalance(balance);
  a.SetUnclosedBalance(unclosed);
  a.SetExtraAmount1(k);
  a.SetExtraAmount2(0);
  return a;
}

std::vector<uint8_t> OldLedger(const Variant& v) {
  std::vector<uint8_t> out = Header();
  int missing = 0;
  for (int k = kNewThisMonth; k < kAccounts; ++k) {
    const double balance = Cents(k * 2.11 - 12000.5);
    Append(out, Account(Number(k), k, Cents(k * 0.07), balance, balance + 1));
    // Every 30th account is followed by one the current chart lacks.
    if (k % 30 == 0 && missing < v.missing) {
      Append(out, Account(Number(k, true), k, 0, Cents(k * 0.13 - 1000.25), 0));
      ++missing;
    }
  }
  if (v.missing > 0)
    for (int s = 0; s < 5; ++s) Append(out, qm::AccountRecord::EmptySlot());
  return out;
}

std::vector<uint8_t> CurrentLedger(const Variant& v) {
  std::vector<uint8_t> out = Header();
  for (int k = 0; k < kAccounts; ++k) {
    // Some new accounts without activity: the carry-forward leaves them
    // as they are.
    if (k < kNewThisMonth && k % 5 == 0) {
      Append(out, Account(Number(k), k, 0, 0, 0));
      continue;
    }
    const double activity = Cents((k % 97) * 1.13 - 40);
    const double balance = Cents(k * 0.37 + activity);
    Append(out, Account(Number(k), k, activity, balance, balance + Cents((k % 13) * 2.5)));
  }
  if (v.errorInChart) {
    qm::AccountRecord error = Account(qm::kErrorAccountNumber, 0, 10, 123.45, 99);
    error.SetAccountName(qm::kErrorAccountName);
    Append(out, error);
  }
  for (int s = 0; s < v.emptySlots; ++s) Append(out, qm::AccountRecord::EmptySlot());
  return out;
}

// OpenLedgerWithAccounts of the program: the ledger open when it has at
// least one account.
bool OpenLedger(qm::Frame& f, int fileNo, const std::string& path, const std::string& name, qm::LockMode mode) {
  f.CurrentFile = name;
  if (!f.files.FileExists(path, name)) return false;
  f.files.OpenDataFile(fileNo, qm::kLedgerRecordLength, path, name, mode);
  if (f.files.RecordCount(fileNo) >= 2) return true;
  f.files.CloseDataFile(fileNo);
  return false;
}

// The carry-forward as QLG421 runs it, from opening the ledgers to closing
// them.
qm::CarryForwardResult CarryForward(qm::Frame& f) {
  using namespace qm::monthend;
  const std::string oldName = f.FilePrefix + f.Designation + qm::PreviousPeriod(f.CurrentPeriod) + ".GL1";
  const std::string currentName = qm::DataFileName(f, qm::DataFile::kLedger).name;
  if (!OpenLedger(f, kPriorFile, f.DataPath[4], oldName, qm::LockMode::kShared) ||
      !OpenLedger(f, kCurrentFile, f.DataPath[1], currentName, qm::LockMode::kAlone))
    one_pass::Fail("the ledgers are not there");
  qm::RecoverMonthEndChanges(f);
  qm::RecordTransaction tx(f.files, f.DataPath[1], qm::MonthEndLogName(f.FilePrefix, f.Designation));
  const qm::CarryForwardResult result = qm::CarryBalancesForward(f.files, kPriorFile, kCurrentFile, tx, false);
  if (tx.Changes() > 0) {
    tx.Commit();
    tx.Finish();
  }
  f.files.CloseDataFile(kPriorFile);
  f.LastAccountRecord = qm::LedgerFile(f.files, kCurrentFile).LastAccountRecord();
  f.files.CloseDataFile(kCurrentFile);
  return result;
}

// --- the one-pass reference ---------------------------------------------------

int CompareNumbers(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a + lf::kAccountNumber.offset, b + lf::kAccountNumber.offset, qm::kAccountNumberLength);
}

void ReferenceCarryForward(const std::string& dir, const std::string& oldName, const std::string& currentName,
                           const std::string& logName) {
  const std::vector<uint8_t> old = one_pass::ReadAll(dir + "/" + oldName);
  std::vector<uint8_t> current = one_pass::ReadAll(dir + "/" + currentName);
  const size_t oldCount = old.size() / kLength, count = current.size() / kLength;
  const auto record = [&](size_t r) { return current.data() + (r - 1) * kLength; };
  size_t last = 1;
  while (last < count && record(last + 1)[lf::kStatus.offset] != 0) ++last;

  // The old balances, matched to the current accounts by merging the two
  // sorted charts.
  std::vector<double> carried(count + 2, 0.0);
  double unmatched = 0;
  size_t at = 2;
  const uint8_t* previous = nullptr;
  for (size_t j = 2; j <= oldCount; ++j) {
    const uint8_t* a = old.data() + (j - 1) * kLength;
    if (a[lf::kStatus.offset] == 0) continue;
    if (previous != nullptr && CompareNumbers(previous, a) > 0) one_pass::Fail("the old chart is out of order");
    previous = a;
    int order = 1;
    for (; at <= count; ++at) {
      if (at > 2 && CompareNumbers(record(at - 1), record(at)) > 0) one_pass::Fail("the chart is out of order");
      order = CompareNumbers(record(at), a);
      if (order >= 0) break;
    }
    if (at <= count && order == 0)
      carried[at] += qm::GetMbfField(a, lf::kBalance);
    else
      unmatched += qm::GetMbfField(a, lf::kBalance);
  }

  std::vector<uint32_t> changed;
  uint8_t rebuilt[kLength];
  for (size_t i = 2; i <= last; ++i) {
    uint8_t* r = record(i);
    std::memcpy(rebuilt, r, kLength);
    const double activity = qm::GetMbfField(r, lf::kPeriodActivity);
    const double balance = qm::GetMbfField(r, lf::kBalance);
    qm::PutMbfField(rebuilt, lf::kUnclosedBalance,
                    qm::GetMbfField(r, lf::kUnclosedBalance) - balance + carried[i] + activity);
    qm::PutMbfField(rebuilt, lf::kBalance, carried[i] + activity);
    if (std::memcmp(rebuilt, r, kLength) == 0) continue;
    std::memcpy(r, rebuilt, kLength);
    changed.push_back(static_cast<uint32_t>(i));
  }

  if (std::fabs(unmatched) > qm::kUnmatchedTolerance) {
    uint8_t key[kLength];
    qm::PutField(key, lf::kAccountNumber, qm::kErrorAccountNumber);
    size_t low = 2, high = count + 1;  // the first record not below the key
    while (low < high) {
      const size_t mid = (low + high) / 2;
      if (CompareNumbers(record(mid), key) < 0)
        low = mid + 1;
      else
        high = mid;
    }
    size_t r = low;
    if (r > count || CompareNumbers(record(r), key) != 0) {
      r = last + 1;
      if (r > count) current.resize(r * kLength);
      uint8_t* e = record(r);
      std::memset(e, 0, kLength);
      e[lf::kStatus.offset] = 1;
      qm::PutField(e, lf::kAccountNumber, qm::kErrorAccountNumber);
      qm::PutField(e, lf::kAccountName, qm::kErrorAccountName);
    }
    qm::PutMbfField(record(r), lf::kBalance, unmatched);
    const auto place = std::lower_bound(changed.begin(), changed.end(), static_cast<uint32_t>(r));
    if (place == changed.end() || *place != r) changed.insert(place, static_cast<uint32_t>(r));
  }
  one_pass::WriteThroughLog(dir + "/" + logName, dir + "/" + currentName, current, kLength, changed);
}

// One variant; false when the two runs left different files.
bool Run(const Variant& v) {
  qm::TestDir dir;
  const fs::path data = fs::path(dir.path()) / "C" / "QM" / "DATA";
  const fs::path reference = fs::path(dir.path()) / "REFERENCE";
  fs::create_directories(data);
  fs::create_directories(reference);
  const std::vector<uint8_t> old = OldLedger(v), current = CurrentLedger(v);
  for (const fs::path& to : {data, reference}) {
    Write(to / "CCF0387.GL1", old);
    Write(to / "CCF0487.GL1", current);
  }

  qm::FrameRig rig(qm::PosixEnv(), qm::PosixEnv(), dir.path(), dir / "SESSION");
  qm::Frame& f = rig.Start("");
  for (std::string& path : f.DataPath) path = "C:\\QM\\DATA\\";
  f.SystemDate = "04/30/87";
  f.CurrentPeriod = "0487";
  f.Designation = "CF";
  const auto start = std::chrono::steady_clock::now();
  const qm::CarryForwardResult result = CarryForward(f);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const auto referenceStart = std::chrono::steady_clock::now();
  ReferenceCarryForward(reference.string(), "CCF0387.GL1", "CCF0487.GL1", "CCF.GLM");
  const double onePass = std::chrono::duration<double>(std::chrono::steady_clock::now() - referenceStart).count();

  std::printf(
      "carry_forward, %s: %d accounts, unmatched %.2f%s: %.3f s\n", v.name, result.accounts, result.unmatched,
      result.errorCreated ? " (error account appended)" : (result.errorBooked ? " (booked on the error account)" : ""),
      seconds);
  std::printf("  one-pass reference, the same work in process: %.3f s (ratio %.1f)\n", onePass, seconds / onePass);
  // The variants are there for their paths: each must take its own.
  const bool expected =
      v.missing == 0 ? !result.errorBooked : result.errorBooked && result.errorCreated != v.errorInChart;
  if (!expected) {
    std::printf("  the carry-forward did not take this variant's path\n");
    return false;
  }
  const std::string differences = one_pass::CompareDirectories(data, reference);
  if (!differences.empty()) {
    std::printf("  the carried ledger differs from the reference's:\n%s", differences.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main() {
  bool same = true;
  for (const Variant& v : kVariants) same = Run(v) && same;
  return same ? 0 : 1;
}
