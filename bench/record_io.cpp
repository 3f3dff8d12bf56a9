// Record-layer speed on a ledger of 10,000 accounts: binary searches per
// second and read-modify-write updates (the posting pattern: read, lock,
// change, write, unlock) per second, alone and in shared mode, with the
// heap allocations each operation makes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "formats/ledger_file.h"
#include "qmlib/os/dos_names.h"
#include "records/record_file.h"

namespace {

// Times ledger searches and updates through the record layer and reports the heap allocations per
// operation. The replaced operator new counts into this variable, and Measure takes the difference
// across its timed loop. main writes a scratch ledger, then runs both measurements in single-user
// and in shared mode on that same file, so the updates of the first pass are still there in the
// second.
long allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  // malloc(0) may return null, which would look like exhausted memory, so a zero size asks for one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc above, so both forms of delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kAccounts = 10000;
constexpr double kSeconds = 0.5;

std::string Number(int k) {
  char buf[16];
  // Zero padding makes text order match numeric order, which the binary search needs: k = 0, 1,
  // 9999 give 000000, 000010, 099990.
  std::snprintf(buf, sizeof buf, "%06d", k * 10);
  return buf;
}

void WriteLedger(const std::string& path) {
  std::vector<uint8_t> bytes;
  qm::LedgerHeader header;
  header.bytes.fill(' ');
  header.SetCompanyName("Benchmark Ledger");
  // The header fills record 1, which puts account k in record k + 2.
  bytes.insert(bytes.end(), header.bytes.begin(), header.bytes.end());
  for (int k = 0; k < kAccounts; ++k) {
    qm::AccountRecord a;
    a.bytes.fill(' ');
    a.SetStatus(1);
    a.SetAccountNumber(Number(k));
    a.SetAccountName("Account " + Number(k));
    a.SetPeriodActivity(0);
    a.SetBalance(0);
    a.SetUnclosedBalance(0);
    a.SetExtraAmount1(0);
    a.SetExtraAmount2(0);
    bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::exit(1);
  std::fclose(f);
}

template <typename Op>
void Measure(const char* what, Op op) {
  std::vector<int> order(4096);
  std::mt19937 random(1);
  // The fixed seed gives each measurement the same order, and it is drawn before the allocation
  // count is taken.
  for (int& k : order) k = static_cast<int>(random() % kAccounts);
  long done = 0;
  const long before = allocations;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < kSeconds) {
    // The clock is read once per 256 operations to keep its cost out of the result; the 4,096
    // indexes are reused from the start when they run out.
    for (int i = 0; i < 256; ++i) op(order[static_cast<size_t>(done++) % order.size()]);
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("%-34s %10.0f per second  %.2f allocations each\n", what, static_cast<double>(done) / elapsed,
              static_cast<double>(allocations - before) / static_cast<double>(done));
}

}  // namespace

int main() {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "qm_bench_record_io";
  // Clears what an earlier run left behind if it exited early.
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "C" / "DATA");
  WriteLedger((home / "C" / "DATA" / "CBN0387.GL1").string());
  qm::DriveMap drives(qm::PosixEnv(), home.string());

  std::printf("ledger of %d accounts, %d records of %d bytes\n", kAccounts, kAccounts + 1, qm::kLedgerRecordLength);
  std::vector<std::string> keys;
  // Keys are formatted ahead so that the search timing doesn't include it.
  for (int k = 0; k < kAccounts; ++k) keys.push_back(Number(k));
  for (const int shareMode : {0, 1}) {
    qm::RecordFiles files(drives, shareMode);
    files.OpenDataFile(1, qm::kLedgerRecordLength, "C:\\DATA\\", "CBN0387.GL1", qm::LockMode::kPosting);
    qm::LedgerFile ledger(files, 1);
    const std::string label = shareMode == 0 ? "single user" : "shared (mode 3)";
    Measure((label + ": binary searches").c_str(), [&](int k) {
      // Each key is in the ledger, so a miss means the search failed and the figures would be
      // worthless.
      if (!ledger.FindAccount(keys[static_cast<size_t>(k)]).found) std::exit(2);
    });
    Measure((label + ": read-modify-write").c_str(),
            [&](int k) { ledger.UpdateAccount(k + 2, [](qm::AccountRecord& a) { a.Post(1.25, "03/31/87"); }); });
  }
  std::filesystem::remove_all(home);
  return 0;
}
