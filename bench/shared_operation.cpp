// Shared operation through a simulated network share (simulated_share.h):
// workstations are processes with QM_USER=N, each with its own QM_HOME
// (sessions, configuration) and the drive C mapped to the share, running
// the real programs with key scripts.  Per scenario: the time, and the
// requests the share served in all and per batch line.
//
//   - one workstation posting a batch of QM_SHARE_LINES lines and printing
//     the Y-T-D trial balance (20,000 by default);
//   - two workstations posting 2,000-line batches of different clients at
//     the same time;
//   - one workstation posting while another prints the trial balance of the
//     same client;
//   - month start of 75 clients and the consolidation of 20 members (the
//     month-start and consolidation benchmarks run on the share).
// Nothing lost or doubled: every posted client's files must come out byte
// for byte as the same batch posted single-user on the local disk.  No
// deadlock: every run has a time limit.
//
// First, on this machine's disk, the cost of shared operation itself: the
// same 100,000-line posting (with the listing and the Y-T-D trial balance)
// single-user and with QM_USER=1, rounds alternating, medians and their
// ratio, the files of both compared, and the longest the shared run held a
// record lock (timed by a probe loaded into it, bench/lock_probe).
//
// QM_SHARE_ROUND_TRIP_US sets the round trip (200 microseconds);
// QM_SHARE_ONLY=N runs scenario N of the share alone, QM_SHARE_DISK_ONLY the
// disk comparison alone; QM_SHARE_KEEP keeps the installations for a look.  The share
// needs root and /dev/fuse; its scenarios skip themselves without them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/posting_fixture.h"
#include "bench/simulated_share.h"
#include "bench/timed_run.h"
#include "qmlib/os/lock_protocol.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLimitSeconds = 1800;
int gKept = 0;  // QM_SHARE_KEEP: installations kept for a look
const char* const kPostKeys = "4<ENTER>%s<ENTER>Y<ENTER>N<ENTER>3<ENTER>4<ENTER><ESC>";
const char* const kTrialBalanceKeys = "3<ENTER>%s<ENTER>4<ENTER><ESC>";

struct Place {
  fs::path bin;
  fs::path root;   // local: workstations, the single-user reference
  fs::path share;  // the mount
};

int EnvNumber(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) >= 0 ? std::atoi(text) : otherwise;
}

std::string Keys(const char* pattern, const std::string& client) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, client.c_str());
  return text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Workstation n: its own home, drive C on `drive`.
fs::path Workstation(const Place& at, int n, const fs::path& installation, const fs::path& drive) {
  const fs::path home = at.root / ("ws" + std::to_string(n));
  fs::remove_all(home);
  fs::create_directories(home);
  fs::copy_file(installation / "QM.SYS", home / "QM.SYS");
  std::ofstream(home / "DRIVES") << "C=" << (drive / "C").string() << "\n";
  return home;
}

bench::TimedRun StartQm(const Place& at, const fs::path& home, int user, const std::string& keys, const char* program,
                        const bench::Environment& more = {}) {
  std::ofstream(home / "keys") << keys;
  bench::Environment env = {{"QM_HOME", home.string()},
                            {"QM_KEYS", (home / "keys").string()},
                            {"QM_PRINT", (home / "printed.txt").string()},
                            {"QM_DATE", "03/31/87"},
                            {"QM_SCREEN", (home / "screens.txt").string()}};
  if (user > 0) env.push_back({"QM_USER", std::to_string(user)});
  env.insert(env.end(), more.begin(), more.end());
  return bench::StartRun({(at.bin / "QM").string(), program}, env, (home / "out.txt").string());
}

// The files a posting changes, of client c.
std::vector<std::string> PostedFiles(const std::string& c) {
  return {"C" + c + "0387.GL1", "C" + c + "0387.GL2", "C" + c + ".GL6",
          "C" + c + "87.AP1",   "C" + c + "87.PR2",   "C" + c + "87.PR5"};
}

// The installation in `dir` and, beside it, the same posted single-user
// on the local disk (what every shared run must come out as).
void Prepare(const Place& at, const bench::PostingFixture& fixture, const fs::path& dir, const fs::path& reference) {
  fs::remove_all(dir);
  fs::remove_all(reference);
  bench::BuildPostingInstallation(reference, fixture);
  // Each client's payroll control file, one blank record: without it every
  // workstation choosing the client creates the empty file and deletes it
  // again, and of two doing so at once the second finds nothing to delete.
  for (const std::string& c : fixture.clients) {
    std::vector<uint8_t> control(2 * qm::kPayrollControlRecordLength, ' ');
    control[qm::kPayrollControlRecordLength] = qm::kEndMarkerByte;
    control[qm::kPayrollControlRecordLength + 1] = qm::kEndMarkerByte;
    bench::Write(reference / "C" / "QM" / "DATA" / ("C" + c + ".PR4"), control);
  }
  fs::copy(reference, dir, fs::copy_options::recursive);
  for (const std::string& c : fixture.clients) {
    const fs::path home = Workstation(at, 0, reference, reference);
    bench::TimedRun run = StartQm(at, home, 0, Keys(kPostKeys, c), "QLG422");
    bench::FinishRun(run, kLimitSeconds);
  }
}

int Compare(const bench::PostingFixture& fixture, const fs::path& dir, const fs::path& reference) {
  int differing = 0;
  for (const std::string& c : fixture.clients)
    for (const std::string& name : PostedFiles(c)) {
      const fs::path posted = dir / "C" / "QM" / "DATA" / name, expected = reference / "C" / "QM" / "DATA" / name;
      if (ReadAll(posted) == ReadAll(expected)) continue;
      std::printf("  %s differs from the single-user posting\n", name.c_str());
      ++differing;
    }
  return differing;
}

void Report(const char* what, double seconds, const bench::ShareCounts& counts, long lines) {
  std::printf("%-58s %8.2f s  %9llu requests", what, seconds, static_cast<unsigned long long>(counts.Total()));
  if (lines > 0) std::printf("  %6.2f a batch line", static_cast<double>(counts.Total()) / static_cast<double>(lines));
  std::printf("\n    %s\n", counts.Text().c_str());
  std::fflush(stdout);
}

bool Ended(const bench::TimedRun& run, const char* who) {
  if (run.ExitedWith(98)) return true;
  std::printf("  %s %s (status %d)\n", who, run.timedOut ? "ran past its time limit" : "failed", run.status);
  return false;
}

// Each workstation w posts client clients[w]; with `printer`, one more
// prints the trial balance of the first client meanwhile.
int PostScenario(const Place& at, const bench::SimulatedShare& share, const char* what,
                 const bench::PostingFixture& fixture, bool printer) {
  const fs::path dir = at.share / "office", reference = at.root / "reference";
  Prepare(at, fixture, dir, reference);
  std::vector<fs::path> homes;
  for (size_t w = 0; w < fixture.clients.size() + (printer ? 1 : 0); ++w)
    homes.push_back(Workstation(at, static_cast<int>(w) + 1, reference, dir));
  const bench::ShareCounts before = share.Counts();
  share.ResetLongestRecordLock();
  std::vector<bench::TimedRun> runs;
  for (size_t w = 0; w < fixture.clients.size(); ++w)
    runs.push_back(StartQm(at, homes[w], static_cast<int>(w) + 1, Keys(kPostKeys, fixture.clients[w]), "QLG422"));
  if (printer)
    runs.push_back(StartQm(at, homes.back(), static_cast<int>(homes.size()),
                           Keys(kTrialBalanceKeys, fixture.clients[0]), "QLG422"));
  int failed = 0;
  double seconds = 0;
  for (bench::TimedRun& run : runs) {
    bench::FinishRun(run, kLimitSeconds);
    seconds = std::max(seconds, run.seconds);
    failed += Ended(run, "a workstation") ? 0 : 1;
  }
  const long lines = static_cast<long>(fixture.lines) * static_cast<long>(fixture.clients.size());
  Report(what, seconds, share.Counts() - before, lines);
  std::printf("    longest a record lock was held: %.1f ms\n", share.LongestRecordLockMillis());
  failed += Compare(fixture, dir, reference);
  if (std::getenv("QM_SHARE_KEEP") != nullptr) fs::rename(dir, at.share / ("kept" + std::to_string(++gKept)));
  fs::remove_all(dir);
  return failed;
}

// Another benchmark of this folder run with its installation on the share.
int OtherBench(const Place& at, const bench::SimulatedShare& share, const char* what, const char* name) {
  const fs::path dir = at.share / "office";
  fs::remove_all(dir);
  const bench::ShareCounts before = share.Counts();
  bench::TimedRun run =
      bench::RunBounded({(at.bin / name).string()}, {{"QM_BENCH_KEEP", dir.string()}, {"QM_USER", "1"}},
                        (at.root / "other.txt").string(), kLimitSeconds);
  Report(what, run.seconds, share.Counts() - before, 0);
  fs::remove_all(dir);
  if (run.ExitedWith(0)) return 0;
  std::printf("  %s %s:\n%s", name, run.timedOut ? "ran past its time limit" : "failed",
              ReadAll(at.root / "other.txt").c_str());
  return 1;
}

// Single-user against QM_USER=1 on the local disk.
int DiskScenario(const Place& at) {
  const bench::PostingFixture fixture{2000, 100000, {"BN"}};
  const fs::path base = at.root / "disk-base", reference = at.root / "disk-single", shared = at.root / "disk-shared";
  fs::create_directories(at.root);
  bench::BuildPostingInstallation(base, fixture);
  std::vector<double> single, sharedTimes;
  int failed = 0;
  const int rounds = std::max(1, EnvNumber("QM_BENCH_ROUNDS", 3));
  for (int round = 0; round < rounds; ++round) {
    for (const int user : {0, 1}) {
      const fs::path dir = user == 0 ? reference : shared;
      fs::remove_all(dir);
      fs::copy(base, dir, fs::copy_options::recursive);
      const fs::path home = Workstation(at, user, base, dir);
      // The shared run's record locks are timed by the probe.
      bench::Environment probe;
      if (user > 0)
        probe = {{"LD_PRELOAD", (at.bin / "qm_lock_probe.so").string()},
                 {"QM_LOCK_PROBE_OUT", (at.root / "lock-holds.txt").string()},
                 {"QM_LOCK_PROBE_FROM", std::to_string(qm::kLockRegion + 16)}};
      bench::TimedRun run = StartQm(at, home, user, Keys(kPostKeys, "BN"), "QLG422", probe);
      bench::FinishRun(run, kLimitSeconds);
      failed += Ended(run, user == 0 ? "the single-user posting" : "the shared posting") ? 0 : 1;
      (user == 0 ? single : sharedTimes).push_back(run.seconds);
    }
    failed += Compare(fixture, shared, reference);
  }
  std::sort(single.begin(), single.end());
  std::sort(sharedTimes.begin(), sharedTimes.end());
  const double a = single[single.size() / 2], b = sharedTimes[sharedTimes.size() / 2];
  std::printf("posting 100000 lines to 2000 accounts on this machine's disk, median of %d:\n", rounds);
  std::printf("  single-user                 %8.3f s\n", a);
  long long longest = 0;
  std::ifstream holds(at.root / "lock-holds.txt");
  for (long long micros = 0; holds >> micros;) longest = std::max(longest, micros);
  std::printf("  shared (QM_USER=1)          %8.3f s   shared / single-user %.2f\n", b, b / a);
  std::printf("  longest a record lock was held in the shared runs: %.1f ms\n", static_cast<double>(longest) / 1000);
  std::fflush(stdout);
  if (std::getenv("QM_SHARE_KEEP") == nullptr)
    for (const fs::path& dir : {base, reference, shared}) fs::remove_all(dir);
  return failed;
}

}  // namespace

int main() {
  const int roundTrip = EnvNumber("QM_SHARE_ROUND_TRIP_US", 200);
  const int lines = EnvNumber("QM_SHARE_LINES", 20000);
  Place at;
  at.bin = fs::canonical("/proc/self/exe").parent_path();
  at.root = fs::temp_directory_path() / ("qm_bench_shared_" + std::to_string(::getpid()));
  at.share = at.root / "share";
  fs::remove_all(at.root);
  const int only = EnvNumber("QM_SHARE_ONLY", 0);
  int failed = only == 0 ? DiskScenario(at) : 0;
  if (std::getenv("QM_SHARE_DISK_ONLY") != nullptr) return failed == 0 ? 0 : 1;
  const std::string unavailable = bench::SimulatedShare::Unavailable();
  if (!unavailable.empty()) {
    std::printf("shared operation through a simulated share: skipped (%s)\n", unavailable.c_str());
    fs::remove_all(at.root);
    return failed == 0 ? 0 : 1;
  }
  {
    bench::SimulatedShare share((at.root / "server").string(), at.share.string(), roundTrip);
    std::printf("shared operation through a simulated share, %d us a round trip:\n", roundTrip);
    std::fflush(stdout);
    // QM_SHARE_ONLY=N runs scenario N of the share alone.
    const auto wanted = [only](int n) { return only == 0 || only == n; };
    if (wanted(1))
      failed += PostScenario(at, share, ("one workstation posting " + std::to_string(lines) + " lines").c_str(),
                             {2000, lines, {"BN"}}, false);
    if (wanted(2))
      failed +=
          PostScenario(at, share, "two posting 2,000 lines each, different clients", {2000, 2000, {"BN", "BO"}}, false);
    if (wanted(3))
      failed += PostScenario(at, share, "one posting 2,000 lines, another printing its TB", {2000, 2000, {"BN"}}, true);
    if (wanted(4)) failed += OtherBench(at, share, "month start of 75 clients", "bench_month_start");
    if (wanted(5)) failed += OtherBench(at, share, "consolidation of 20 members", "bench_consolidate");
  }
  if (std::getenv("QM_SHARE_KEEP") == nullptr) fs::remove_all(at.root);
  if (failed != 0) std::printf("shared operation: %d failures\n", failed);
  return failed == 0 ? 0 : 1;
}
