// Posting speed: a client with 2,000, 20,000 and 200,000 accounts and a
// batch of 100,000 lines (journal entries, some check and payroll lines) posted
// through the real posting run of QLG422 (QM, the scripted terminal, the
// listing printed to a file), then the Y-T-D trial balance printed; side by
// side with post_limit, the same work in one pass with the same durability
// (whose files and printed text must come out the same, byte for byte), and
// with `ledger bal` on the same transactions as a ledger-cli journal.  Each
// is run in turn, QM_BENCH_ROUNDS times (3), and the medians are shown;
// QM_BENCH_ACCOUNTS=N runs one chart size alone.  Once per size, outside
// the timing, post_limit's posting log is handed to the posting's own
// recovery, which must make the same files of it, and QLG422 runs once more
// for its memory.
//
// Memory: "peak" is the kernel's high-water mark of the resident set
// (ru_maxrss), which counts the pages of the files a program has mapped
// (the batch, the ledger) while they are resident besides its own memory.
// The run for memory reads QLG422's /proc/PID/smaps every millisecond: its
// own (anonymous) memory at most, and the batch's mapped pages at most.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/posting_fixture.h"
#include "qmlib/os/dos_names.h"
#include "records/record_transaction.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;

// The status is kept as wait4 gives it and must be read through WIFEXITED and WEXITSTATUS. A peak
// of 0 means that none was reported.
struct Measured {
  double seconds = 0;
  double peakMiB = 0;
  int status = 0;
};

// The peak memory of a program, measured by a small process of its own:
// a child forked from this benchmark starts as a copy of it, and the kernel
// counts that copy's size (the benchmark's own data, 20 MiB and more with
// the large chart) towards the child's peak.  `bench_post_batch --measure
// FILE PROGRAM ARGS...` runs PROGRAM from this small process, writes its
// peak (KiB) to FILE and ends with its status.
int Measure(int argc, char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    // _exit and not exit, so that the forked copy does not run the parent's exit handlers or write
    // out its buffers. 127 is the shell's status for a program that cannot be run.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 125;
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 125;
  std::fprintf(out, "%ld\n", usage.ru_maxrss);
  std::fclose(out);
  (void)argc;
  // A program killed by a signal is passed on as an ordinary exit, as shells do it: signal 11
  // becomes 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Both are set by main before the first Run, which starts this same program again as the measuring
// process and reads the peak from the file.
std::string gSelf;
std::string gPeakFile;

// Runs argv with `env` added, stdout to `out`; its time and peak memory.
Measured Run(const std::vector<std::string>& program, const std::vector<std::pair<std::string, std::string>>& env,
             const std::string& out) {
  std::vector<std::string> argv = {gSelf, "--measure", gPeakFile};
  argv.insert(argv.end(), program.begin(), program.end());
  std::remove(gPeakFile.c_str());
  Measured m;
  // (What this process printed goes out before the child takes stdout.)
  std::fflush(nullptr);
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
  rusage usage{};
  wait4(pid, &m.status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long peak = 0;
  if (std::FILE* in = std::fopen(gPeakFile.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &peak) != 1) peak = 0;
    std::fclose(in);
  }
  m.peakMiB = static_cast<double>(peak) / 1024.0;
  return m;
}

// What QLG422 held at most, sampled: its own memory, and the batch's
// pages mapped and resident (MiB).
struct MemorySeen {
  double ownMiB = 0;
  double batchMiB = 0;
};

// The process QM runs the program as (its only child), 0 while none.
pid_t ProgramOf(pid_t qm) {
  std::ifstream children("/proc/" + std::to_string(qm) + "/task/" + std::to_string(qm) + "/children");
  pid_t child = 0;
  return children >> child ? child : 0;
}

// Adds what /proc/PID/smaps says of the process now to `seen`.
void Sample(pid_t pid, MemorySeen& seen) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  long own = 0, batch = 0;
  bool inBatch = false;
  for (std::string line; std::getline(smaps, line);) {
    long kib = 0;
    if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kib) == 1) {
      own += kib;
    } else if (std::sscanf(line.c_str(), "Rss: %ld kB", &kib) == 1) {
      if (inBatch) batch += kib;
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
      // A mapping's first line: the address range, ..., the file.
      inBatch = line.size() > 7 && line.compare(line.size() - 7, 7, "CBN.GL6") == 0;
    }
  }
  seen.ownMiB = std::max(seen.ownMiB, static_cast<double>(own) / 1024);
  seen.batchMiB = std::max(seen.batchMiB, static_cast<double>(batch) / 1024);
}

// QLG422 run on `home` for its memory, outside the timing.
MemorySeen SampleMemory(const fs::path& bin, const fs::path& home, const fs::path& keys) {
  MemorySeen seen;
  std::fflush(nullptr);
  const pid_t qm = fork();
  if (qm == 0) {
    setenv("QM_HOME", home.c_str(), 1);
    setenv("QM_KEYS", keys.c_str(), 1);
    setenv("QM_PRINT", (home / "printed.txt").c_str(), 1);
    setenv("QM_DATE", "03/31/87", 1);
    unsetenv("QM_SESSION");
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(126);
    const std::string program = (bin / "QM").string();
    execl(program.c_str(), program.c_str(), "QLG422", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(qm, &status, WNOHANG) == 0) {
    if (const pid_t program = ProgramOf(qm)) Sample(program, seen);
    usleep(1000);
  }
  return seen;
}

// A file that cannot be opened reads as empty text.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files under `root` by their paths relative to it, the session files
// (which only the real run has) left out.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "SESSIONS") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What differs between the two installations, every file of both compared
// (a posting log left behind, or a file only one run made, differs too);
// one file a line, empty when they are the same.
std::string Differences(const fs::path& real, const fs::path& reference) {
  const std::vector<std::string> a = FilesUnder(real), b = FilesUnder(reference);
  std::string differences;
  for (const std::string& name : a)
    if (!std::binary_search(b.begin(), b.end(), name)) differences += "  " + name + ": left by the posting only\n";
  for (const std::string& name : b)
    if (!std::binary_search(a.begin(), a.end(), name)) differences += "  " + name + ": left by post_limit only\n";
  for (const std::string& name : a)
    if (std::binary_search(b.begin(), b.end(), name) && ReadAll(real / name) != ReadAll(reference / name))
      differences += "  " + name + " differs between the posting and post_limit\n";
  return differences;
}

// post_limit's log proved to be the posting's: post_limit run once more
// with a copy of its log kept, that copy put beside a fresh copy of the
// input as the log of a run the machine stopped right after logging, and
// the posting's recovery run on it there.  The files it writes must be
// post_limit's.  Returns the log's size in bytes, -1 when it fails.
long CheckLimitLog(const fs::path& bin, const fs::path& input, const fs::path& root) {
  const fs::path logged = root / "logged", recovered = root / "recovered", log = root / "limit.GLP";
  for (const fs::path& dir : {logged, recovered}) {
    fs::remove_all(dir);
    fs::copy(input, dir, fs::copy_options::recursive);
  }
  const Measured run =
      Run({(bin / "post_limit").string(), logged.string(), (logged / "printed.txt").string(), log.string()}, {},
          "/dev/null");
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) return -1;
  fs::remove(logged / "printed.txt");
  fs::copy_file(log, recovered / "C/QM/DATA/CBN.GLP");
  qm::DriveMap drives(qm::PosixEnv(), recovered.string());
  qm::RecordFiles files(drives, 0);
  qm::RecordTransaction tx(files, "C:\\QM\\DATA\\", "CBN.GLP");
  const int groups = tx.Recover(1).groupsApplied;
  tx.Finish();
  const std::string differences = Differences(logged, recovered);
  if (groups != 1 || !differences.empty()) {
    std::printf("post_limit's log, recovered (%d groups), makes other files than post_limit:\n%s", groups,
                differences.c_str());
    return -1;
  }
  return static_cast<long>(fs::file_size(log));
}

// Takes a copy, so the caller's order is kept. With an even count it returns the upper of the two
// middle values, the third smallest of four; the list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--measure") return Measure(argc, argv);
  gSelf = fs::canonical("/proc/self/exe").string();
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path root = getenv("QM_BENCH_KEEP") != nullptr ? fs::path(getenv("QM_BENCH_KEEP"))
                                                           : fs::temp_directory_path() / "qm_bench_post_batch";
  const int rounds = getenv("QM_BENCH_ROUNDS") != nullptr ? std::max(1, std::atoi(getenv("QM_BENCH_ROUNDS"))) : 3;
  const bool haveLedger = std::system("ledger --version >/dev/null 2>&1") == 0;
  fs::remove_all(root);
  fs::create_directories(root);
  gPeakFile = (root / "peak").string();
  int failed = 0;
  std::printf("(peak: the resident set at most, ru_maxrss, the pages of mapped files included)\n");
  std::vector<int> sizes = {2000, 20000, 200000};
  if (getenv("QM_BENCH_ACCOUNTS") != nullptr) sizes = {std::max(1, std::atoi(getenv("QM_BENCH_ACCOUNTS")))};
  for (const int accounts : sizes) {
    const fs::path input = root / ("input" + std::to_string(accounts));
    fs::create_directories(input);
    const std::string journal = bench::BuildPostingInstallation(input, {accounts, kLines, {"BN"}});
    std::ofstream(root / "journal.ledger") << journal;
    // Option 4 for client BN: printed listing, keep the batch; then the
    // Y-T-D trial balance to the printer; the keys run out at the menu.
    std::ofstream(root / "keys") << "4<ENTER>BN<ENTER>Y<ENTER>N<ENTER>3<ENTER>4<ENTER><ESC>";
    std::vector<double> real, limit, ledger;
    double realPeak = 0, limitPeak = 0, ledgerPeak = 0;
    long printedLines = 0;
    for (int round = 0; round < rounds; ++round) {
      const fs::path home = root / "real", reference = root / "limit";
      for (const fs::path& dir : {home, reference}) {
        fs::remove_all(dir);
        fs::copy(input, dir, fs::copy_options::recursive);
      }
      ::sync();
      const Measured posted = Run({(bin / "QM").string(), "QLG422"},
                                  {{"QM_HOME", home.string()},
                                   {"QM_KEYS", (root / "keys").string()},
                                   {"QM_PRINT", (home / "printed.txt").string()},
                                   {"QM_DATE", "03/31/87"}},
                                  "/dev/null");
      if (!WIFEXITED(posted.status) || WEXITSTATUS(posted.status) != 98) {
        std::fprintf(stderr, "QLG422 ended with status %d\n", posted.status);
        return 1;
      }
      const Measured onePass = Run(
          {(bin / "post_limit").string(), reference.string(), (reference / "printed.txt").string()}, {}, "/dev/null");
      if (!WIFEXITED(onePass.status) || WEXITSTATUS(onePass.status) != 0) {
        std::fprintf(stderr, "post_limit ended with status %d\n", onePass.status);
        return 1;
      }
      real.push_back(posted.seconds);
      limit.push_back(onePass.seconds);
      realPeak = std::max(realPeak, posted.peakMiB);
      limitPeak = std::max(limitPeak, onePass.peakMiB);
      if (haveLedger) {
        const Measured balanced =
            Run({"ledger", "-f", (root / "journal.ledger").string(), "bal"}, {}, (root / "ledger.out").string());
        ledger.push_back(balanced.seconds);
        ledgerPeak = std::max(ledgerPeak, balanced.peakMiB);
      }
      if (round == 0) {
        const std::string differences = Differences(home, reference);
        if (!differences.empty()) {
          std::printf("%d accounts:\n%s", accounts, differences.c_str());
          ++failed;
        }
        const std::string printed = ReadAll(home / "printed.txt");
        printedLines = std::count(printed.begin(), printed.end(), '\n');
      }
    }
    const double r = Median(real), l = Median(limit);
    std::printf("posting %d lines to %d accounts, listing and trial balance printed (%ld lines), median of %d:\n",
                kLines, accounts, printedLines, rounds);
    std::printf("  QLG422 (QM, start-up included)   %6.3f s  peak %6.1f MiB\n", r, realPeak);
    std::printf("  post_limit (one pass, same bytes) %6.3f s  peak %6.1f MiB  posting / post_limit %.2f\n", l,
                limitPeak, r / l);
    if (haveLedger) {
      const double g = Median(ledger);
      std::printf("  ledger-cli bal                   %6.3f s  peak %6.1f MiB  posting / ledger-cli %.2f\n", g,
                  ledgerPeak, r / g);
    } else {
      std::printf("  ledger-cli is not installed: no comparison\n");
    }
    const fs::path sampled = root / "sampled";
    fs::remove_all(sampled);
    fs::copy(input, sampled, fs::copy_options::recursive);
    const MemorySeen memory = SampleMemory(bin, sampled, root / "keys");
    std::printf("  QLG422's own memory at most %.1f MiB, its mapped batch's resident pages %.1f MiB (sampled)\n",
                memory.ownMiB, memory.batchMiB);
    const long logBytes = CheckLimitLog(bin, input, root);
    if (logBytes < 0) {
      ++failed;
    } else {
      std::printf("  post_limit's posting log: %.2f MiB, recovered by the posting's recovery to the same files\n",
                  static_cast<double>(logBytes) / (1 << 20));
    }
    std::fflush(stdout);
  }
  if (getenv("QM_BENCH_KEEP") == nullptr) fs::remove_all(root);
  return failed == 0 ? 0 : 1;
}
