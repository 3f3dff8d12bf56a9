// Recovery and shared posting against posting, on real files: a ledger of
// 2,000 accounts, a batch and a journal, changed through record
// transactions the way the posting run changes them (a line: its account,
// its batch line, a journal record every ten lines).
//   - one group of 4,096 lines posted, against the same group recovered
//     from its log after a crash right after the log was made durable
//     (goal: recovery within 2 x posting);
//   - 2,000 lines posted in shared operation as the posting does it (the
//     accounts of each stretch of lines taken at once, a span locked and
//     read in pieces; groups of kSharedLinesPerGroup lines holding their
//     locks), against single-user in one group (goal: within 3 x).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/posting_groups.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/file_env.h"
#include "qmlib/os/run_time_error.h"
#include "records/record_file.h"
#include "records/record_transaction.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAccounts = 2000;
constexpr const char* kPath = "C:\\DATA\\";

void Fresh(const fs::path& home, int lines) {
  fs::remove_all(home);
  fs::create_directories(home / "C" / "DATA");
  qm::FileEnv& env = qm::PosixEnv();
  const auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    auto file = env.Open((home / "C" / "DATA" / name).string(), qm::OpenMode::kReadWriteCreate);
    file->WriteAt(0, bytes.data(), bytes.size());
    file->Sync();
  };
  put("CBN0387.GL1", std::vector<uint8_t>(static_cast<size_t>(kAccounts + 1) * 128, 'a'));
  std::vector<uint8_t> batch(static_cast<size_t>(lines) * 60, 'b');
  batch.push_back(253);
  batch.push_back(253);
  batch.resize(batch.size() + 58, 0);
  put("CBN.GL6", batch);
  put("CBN0387.GL2", {});
}

void Open(qm::RecordFiles& files) {
  files.OpenDataFile(1, 128, kPath, "CBN0387.GL1", qm::LockMode::kPosting);
  files.OpenDataFile(2, 60, kPath, "CBN.GL6", qm::LockMode::kAlone);
  files.OpenDataFile(3, 256, kPath, "CBN0387.GL2", qm::LockMode::kAppend);
}

int AccountOf(int line) { return 2 + (line * 7) % kAccounts; }

// Posts `lines` lines, committing every `perGroup`; shared, the accounts of
// every 256 lines are taken into the group first.
void Post(qm::RecordTransaction& tx, int lines, int perGroup) {
  constexpr int kStretch = 256;
  for (int line = 1; line <= lines; ++line) {
    if ((line - 1) % kStretch == 0) {
      std::vector<int> accounts;
      for (int k = line; k < line + kStretch && k <= lines; ++k) accounts.push_back(AccountOf(k));
      std::sort(accounts.begin(), accounts.end());
      accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
      tx.Prefetch(1, accounts);
    }
    const int account = AccountOf(line);
    tx.Record(1, account)[20] ^= 1;
    tx.Changed(1, account);
    tx.Record(2, line, false)[0] = 'Y';
    tx.Changed(2, line);
    if (line % 10 == 0) {
      const int r = tx.RecordCount(3) + 1;
      std::memset(tx.Record(3, r), 'j', 256);
      tx.Changed(3, r);
    }
    if (line % perGroup == 0) tx.Commit();
  }
  tx.Commit();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double TimePosting(const fs::path& home, int lines, int perGroup, int shareMode) {
  Fresh(home, lines);
  qm::DriveMap drives(qm::PosixEnv(), home.string());
  qm::RecordFiles files(drives, shareMode);
  Open(files);
  qm::RecordTransaction tx(files, kPath, "CBN.GLP");
  const auto start = std::chrono::steady_clock::now();
  Post(tx, lines, perGroup);
  tx.Finish();
  return Seconds(start);
}

}  // namespace

int main() {
  const fs::path home = fs::temp_directory_path() / ("qm-bench-recovery-" + std::to_string(::getpid()));
  constexpr int kGroup = 4096;

  const double posted = TimePosting(home, kGroup, kGroup, 0);
  // The same group, the run killed once its log is durable (the log is
  // written in pieces, then synced, its directory synced): the first crash
  // point from which recovery applies the group; then recovered.
  double recovered = -1;
  for (long at = 2; at <= 400 && recovered < 0; ++at) {
    Fresh(home, kGroup);
    {
      qm::FaultFileEnv faulty(qm::PosixEnv());
      faulty.CrashAt(at);
      qm::DriveMap drives(faulty, home.string());
      qm::RecordFiles files(drives, 0);
      Open(files);
      qm::RecordTransaction tx(files, kPath, "CBN.GLP");
      try {
        Post(tx, kGroup, kGroup);
      } catch (const qm::SimulatedCrash&) {
      }
    }
    qm::DriveMap drives(qm::PosixEnv(), home.string());
    qm::RecordFiles files(drives, 0);
    qm::RecordTransaction tx(files, kPath, "CBN.GLP");
    const auto start = std::chrono::steady_clock::now();
    try {
      // A log cut short is a damaged log: the crash came before it was
      // durable.
      if (tx.Recover(14).groupsApplied == 1) recovered = Seconds(start);
    } catch (const qm::RunTimeError&) {
    }
  }
  if (recovered < 0) {
    std::fprintf(stderr, "bench_recovery: the group was never recovered\n");
    return 1;
  }
  std::printf("posting a group of %d lines:        %8.3f s\n", kGroup, posted);
  std::printf("recovering it from its log:          %8.3f s  (%.2f x posting, goal 2 x)\n", recovered,
              recovered / posted);

  constexpr int kShared = 2000;
  const double single = TimePosting(home, kShared, kShared, 0);
  const double shared = TimePosting(home, kShared, qm::kSharedLinesPerGroup, 1);
  std::printf("posting %d lines single-user:      %8.3f s\n", kShared, single);
  std::printf("posting them shared, as the posting:  %8.3f s  (%.2f x single-user, goal 3 x)\n", shared,
              shared / single);
  fs::remove_all(home);
  return 0;
}
