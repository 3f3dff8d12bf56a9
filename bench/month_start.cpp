// Month start speed: 75 clients of 1,000 accounts each, each with a
// closing-entry file (ten entries, half of them reversing) and a fully
// posted batch of 200 lines, started as the selected-clients mode of QLG421
// does it (CreateClientMonth for each client in list order) on the real
// file system: every new ledger written under a temporary name, synced,
// renamed and its directory synced; the closing entries re-armed through
// their log; the batch deleted.
//
// Against it, a minimal one-pass reference doing the same work in this
// process on a second copy of the same files: for each client the old
// ledger, the closing entries and the batch read in one read each, the new
// ledger built in memory and written as durably, the closing entries
// re-armed in memory and written through a posting log of their
// after-images, the posted batch removed.  Every file the two leave must be
// the same, byte for byte (exit 1 when not).
//
// With strace installed, the month start's file-system calls are counted
// too (strace attached to this process for the month start alone) and
// printed per client: the looks at names and open files (newfstatat,
// statx), the directory reads (getdents64) and the opens (openat).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/fixture_files.h"
#include "bench/one_pass.h"
#include "formats/batch_file.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "frame/in_process_frame.h"
#include "monthend/month_start.h"
#include "qmlib/os/test_dir.h"

namespace fs = std::filesystem;

namespace {

using bench::Designation;
using bench::Write;

constexpr int kClients = 75;
constexpr int kAccounts = 1000;

std::vector<uint8_t> Ledger() {
  std::vector<uint8_t> out(qm::kLedgerRecordLength, ' ');
  for (int a = 0; a < kAccounts; ++a) {
    qm::AccountRecord r;
    r.bytes.fill(' ');
    r.SetStatus(1);
    r.SetAccountNumber(std::to_string(100000 + a));
    r.SetAccountName("Account");
    r.SetPeriodActivity(a);
    r.SetBalance(a * 3);
    r.SetUnclosedBalance(a * 3);
    r.SetExtraAmount1(0);
    r.SetExtraAmount2(0);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

std::vector<uint8_t> Closing() {
  std::vector<uint8_t> out;
  const qm::ClosingEntry blank = qm::ClosingEntry::BlankSlot();
  for (int r = 1; r <= qm::ClosingRecordOf(10); ++r) out.insert(out.end(), blank.bytes.begin(), blank.bytes.end());
  for (int n = 1; n <= 10; ++n) {
    qm::ClosingEntry e = qm::ClosingEntry::New(n, n % 2 == 0 ? 'R' : 'C', 'M', "Entry");
    e.SetLine(1, "100001", 10);
    e.SetLine(2, "100002", -10);
    e.SetLines(2);
    e.MarkPosted("03/31/87");
    e.To(out.data() + static_cast<size_t>(qm::ClosingRecordOf(n) - 1) * qm::kClosingRecordLength);
  }
  return out;
}

std::vector<uint8_t> Batch() {
  std::vector<uint8_t> out;
  for (int k = 0; k < 200; ++k) {
    qm::BatchLine line = qm::BatchLine::Blank();
    line.SetLineAccount("100001");
    line.SetPosted('Y');
    out.insert(out.end(), line.bytes.begin(), line.bytes.end());
  }
  std::vector<uint8_t> marker(qm::kBatchRecordLength, ' ');
  marker[0] = marker[1] = qm::kEndMarkerByte;
  out.insert(out.end(), marker.begin(), marker.end());
  return out;
}

// --- the file-system calls ----------------------------------------------------

// The calls this process makes between Start and Stop, counted by strace
// attached to it; none when strace is missing or may not attach.
class TracedCalls {
 public:
  void Start(const std::string& summary) {
    summary_ = summary;
    const std::string self = std::to_string(::getpid());
    std::fflush(nullptr);
    tracer_ = ::fork();
    if (tracer_ == 0) {
      if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
        _exit(126);
      ::execlp("strace", "strace", "-c", "-f", "-q", "-e", "trace=newfstatat,statx,getdents64,openat", "-o",
               summary.c_str(), "-p", self.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (tracer_ < 0) return;
    ::prctl(PR_SET_PTRACER, tracer_);
    for (int waited = 0; waited < 1000 && !Traced(); ++waited) {
      int status = 0;
      if (::waitpid(tracer_, &status, WNOHANG) == tracer_) {
        tracer_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Calls by name.
  std::map<std::string, long> Stop() {
    std::map<std::string, long> calls;
    if (tracer_ <= 0) return calls;
    ::kill(tracer_, SIGINT);
    int status = 0;
    ::waitpid(tracer_, &status, 0);
    // "% time  seconds  usecs/call  calls  [errors]  syscall"
    std::ifstream in(summary_);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> word{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      if (word.size() >= 5 && std::isdigit(static_cast<unsigned char>(word[3][0])) && word.back() != "total")
        calls[word.back()] = std::atol(word[3].c_str());
    }
    return calls;
  }

 private:
  static bool Traced() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
  }

  std::string summary_;
  pid_t tracer_ = -1;
};

// --- the one-pass reference ---------------------------------------------------

namespace lf = qm::ledger_fields;
namespace cf = qm::closing_fields;

// The client's month start in `dir`: the new ledger, the closing entries
// re-armed, the posted batch removed, in that order, as the real code does.
void StartReferenceMonth(const std::string& dir, const std::string& d) {
  constexpr size_t kLedger = qm::kLedgerRecordLength;
  const std::vector<uint8_t> old = one_pass::ReadAll(dir + "/C" + d + "0387.GL1");
  if (old.size() < kLedger || old.size() % kLedger != 0) one_pass::Fail("the ledger of " + d + " is not whole records");
  std::vector<uint8_t> next(old.begin(), old.begin() + kLedger);
  next.reserve(old.size());
  const uint8_t* previous = nullptr;
  for (size_t at = kLedger; at < old.size(); at += kLedger) {
    const uint8_t* a = old.data() + at;
    if (a[lf::kStatus.offset] == 0) continue;
    if (previous != nullptr &&
        std::memcmp(previous + lf::kAccountNumber.offset, a + lf::kAccountNumber.offset, qm::kAccountNumberLength) > 0)
      one_pass::Fail("the accounts of " + d + " are out of order");
    previous = a;
    next.insert(next.end(), a, a + kLedger);
    std::memset(next.data() + next.size() - kLedger + lf::kPeriodActivity.offset, 0, 8);
  }
  // The mark of the work still to do after the new ledger, made durable
  // before it and removed durably after the batch, as the real code does.
  const std::string pendingPath = dir + "/C" + d + ".GLN";
  const bool workAfter = fs::exists(dir + "/C" + d + ".GL7") || fs::exists(dir + "/C" + d + ".GL6");
  const std::string newName = "C" + d + "0487.GL1";
  if (workAfter) one_pass::WriteAtomically(pendingPath, std::vector<uint8_t>(newName.begin(), newName.end()));
  one_pass::WriteAtomically(dir + "/" + newName, next);

  constexpr size_t kClosing = qm::kClosingRecordLength;
  const std::string closingPath = dir + "/C" + d + ".GL7";
  bool exists = false;
  std::vector<uint8_t> closing = one_pass::ReadAll(closingPath, &exists);
  if (exists && closing.empty()) {
    one_pass::RemoveDurably(closingPath);
  } else if (exists) {
    if (closing.size() % kClosing != 0) one_pass::Fail("the closing entries of " + d + " are not whole records");
    const size_t count = closing.size() / kClosing;
    std::vector<uint32_t> changed;
    for (size_t r = 1; r <= count; ++r) {
      const uint8_t* e = closing.data() + (r - 1) * kClosing;
      const uint8_t type = e[cf::kEntryType.offset];
      if (type != 'C' && type != 'R') continue;
      const int lines = e[cf::kLineCount.offset];
      if (lines > qm::kClosingLines ||
          qm::GetInt16(e + cf::kUsedLength.offset) != qm::kClosingLineArea + qm::kClosingLineLength * lines)
        one_pass::Fail("the closing entries of " + d + " are damaged");
    }
    for (size_t r = 3; r <= count; r += 2) {
      uint8_t* e = closing.data() + (r - 1) * kClosing;
      const uint8_t type = e[cf::kEntryType.offset];
      if (type != 'C' && type != 'R') continue;
      qm::PutInt16(e + cf::kNotYetPosted.offset, 1);
      if (type == 'R') {
        uint8_t* reversal = e - kClosing;
        std::memcpy(reversal, e, kClosing);
        for (int i = 1; i <= e[cf::kLineCount.offset]; ++i)
          qm::PutMbfField(reversal, cf::kLineAmount[i], -qm::GetMbfField(e, cf::kLineAmount[i]));
        changed.push_back(static_cast<uint32_t>(r - 1));
      }
      changed.push_back(static_cast<uint32_t>(r));
    }
    one_pass::WriteThroughLog(dir + "/C" + d + ".GLQ", closingPath, closing, kClosing, changed);
  }

  const std::string batchPath = dir + "/C" + d + ".GL6";
  const std::vector<uint8_t> batch = one_pass::ReadAll(batchPath, &exists);
  bool posted = exists;
  for (size_t at = 0; at + qm::kBatchRecordLength <= batch.size() && posted; at += qm::kBatchRecordLength) {
    const uint8_t* line = batch.data() + at;
    if (line[0] == qm::kEndMarkerByte && line[1] == qm::kEndMarkerByte) break;
    posted = line[qm::batch_fields::kPosted.offset] == 'Y';
  }
  if (posted) one_pass::RemoveDurably(batchPath);
  if (workAfter) one_pass::RemoveDurably(pendingPath);
}

// The month start of every client of the installation in `home`, as the
// selected-clients mode runs it; how many were started and had their batch
// deleted.
int StartEveryMonth(const fs::path& home, const std::string& sessionPath, int user) {
  qm::FrameRig rig(qm::PosixEnv(), qm::PosixEnv(), home.string(), sessionPath);
  qm::Frame& f = rig.Start("");
  f.ShareMode = user;
  f.files.SetShareMode(user);
  for (std::string& path : f.DataPath) path = "C:\\QM\\DATA\\";
  f.SystemDate = "03/31/87";
  f.CurrentPeriod = "0387";
  int created = 0;
  for (int k = 0; k < kClients; ++k) {
    qm::MonthStartClient client;
    client.designation = Designation(k);
    qm::CreateClientMonth(f, client);
    created += client.created && client.batchDeleted ? 1 : 0;
  }
  return created;
}

}  // namespace

// QM_BENCH_KEEP=DIR puts the installation in DIR (the reference and the copy
// the calls are counted on stay in a temporary directory), QM_USER=N runs
// the month start as workstation N.
int main() {
  qm::TestDir dir;
  const char* keep = std::getenv("QM_BENCH_KEEP");
  const fs::path home = keep != nullptr ? fs::path(keep) : fs::path(dir.path()) / "TIMED";
  const fs::path countedHome = fs::path(dir.path()) / "COUNTED";
  const int user = std::getenv("QM_USER") != nullptr ? std::max(0, std::atoi(std::getenv("QM_USER"))) : 0;
  const fs::path data = home / "C" / "QM" / "DATA";
  const fs::path reference = fs::path(dir.path()) / "REFERENCE";
  const std::vector<uint8_t> ledger = Ledger(), closing = Closing(), batch = Batch();
  for (const fs::path& to : {data, reference, countedHome / "C" / "QM" / "DATA"}) {
    fs::create_directories(to);
    for (int k = 0; k < kClients; ++k) {
      Write(to / ("C" + Designation(k) + "0387.GL1"), ledger);
      Write(to / ("C" + Designation(k) + ".GL7"), closing);
      Write(to / ("C" + Designation(k) + ".GL6"), batch);
    }
  }

  const auto start = std::chrono::steady_clock::now();
  const int created = StartEveryMonth(home, dir / "SESSION", user);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Counted on a copy of its own, strace slowing it down.
  TracedCalls traced;
  traced.Start(dir / "CALLS");
  StartEveryMonth(countedHome, dir / "SESSION-COUNTED", user);
  const std::map<std::string, long> calls = traced.Stop();

  const auto referenceStart = std::chrono::steady_clock::now();
  for (int k = 0; k < kClients; ++k) StartReferenceMonth(reference.string(), Designation(k));
  const double onePass = std::chrono::duration<double>(std::chrono::steady_clock::now() - referenceStart).count();

  std::printf("month_start: %d clients of %d accounts (closing entries re-armed, posted batches deleted): %.3f s\n",
              created, kAccounts, seconds);
  std::printf("one-pass reference, the same work in process: %.3f s (ratio %.1f)\n", onePass, seconds / onePass);
  if (!calls.empty()) {
    const auto of = [&](const char* name) {
      const auto at = calls.find(name);
      return static_cast<double>(at == calls.end() ? 0 : at->second) / kClients;
    };
    std::printf(
        "file-system calls a client: %.1f newfstatat and statx (names and open files), %.1f getdents64, "
        "%.1f openat\n",
        of("newfstatat") + of("statx"), of("getdents64"), of("openat"));
  }
  if (created != kClients) {
    std::printf("only %d of %d clients had their month started and their batch deleted\n", created, kClients);
    return 1;
  }
  const std::string differences = one_pass::CompareDirectories(data, reference);
  if (!differences.empty()) {
    std::printf("the month start's files differ from the reference's:\n%s", differences.c_str());
    return 1;
  }
  return 0;
}
