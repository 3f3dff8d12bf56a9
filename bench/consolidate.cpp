// Consolidation speed: an entity of 20 members with 1,000 accounts each
// (800 accounts every member has, 200 of its own: 4,800 distinct keys)
// consolidated through the real QLG424 (QM, the scripted terminal), against
// a minimal one-pass reference doing the same work in this process: each
// member ledger read in one read, its accounts scaled and merged in a hash
// table, the keys sorted, the ledger written, synced and renamed.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/fixture_files.h"
#include "consolidation/entity_file.h"
#include "formats/client_control.h"
#include "formats/config_file.h"
#include "formats/ledger_file.h"

namespace fs = std::filesystem;
namespace lf = qm::ledger_fields;

namespace {

using bench::Append;
using bench::Designation;
using bench::Write;

constexpr int kMembers = 20;
constexpr int kAccounts = 1000;
constexpr int kShared = 800;
// Member m takes entry m % 5, so each percentage serves four of the 20 members. 60, 51 and 33
// percent have no exact binary fraction, so the final comparison also covers how scaled amounts
// are rounded.
constexpr int kPercent[] = {100, 60, 51, 33, 75};

// Lays out the ledgers that both runs read, with the control and entity files one level above
// them. The entity number 50 set here must agree with the keys typed in RunProgram and the name
// C500387.GL1 read in main.
void Build(const fs::path& home) {
  const fs::path data = home / "C" / "QM" / "DATA";
  fs::create_directories(data);
  // A configured installation: without QM.SYS, QM starts the installation
  // screens and the keys below would go there.
  qm::ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\")
      .WriteAtomically(qm::PosixEnv(), (home / "QM.SYS").string());
  std::vector<uint8_t> control;
  qm::EntityRecord entity = qm::EntityRecord::New(50);
  entity.SetEntityName("Bench Holdings");
  for (int m = 0; m < kMembers; ++m) {
    qm::ClientRecord client = qm::ClientRecord::Blank();
    client.SetDesignation(Designation(m));
    client.Set(qm::client_fields::kClientName, "Member " + Designation(m));
    // A copy of the first client under a blank designation goes in front, so member m's own record
    // is number m + 2, counted from 1.
    if (m == 0) {
      qm::ClientRecord placeholder = client;
      placeholder.SetDesignation("  ");
      Append(control, placeholder);
    }
    Append(control, client);
    entity.SetMember(m + 1, Designation(m), kPercent[m % 5]);

    qm::LedgerHeader header;
    header.bytes.fill(' ');
    header.SetCompanyName("Member " + Designation(m));
    header.SetFirstIncomeStatementLine("50");
    std::vector<uint8_t> ledger;
    Append(ledger, header);
    for (int k = 0; k < kAccounts; ++k) {
      // Shared accounts are 10000 to 10799 in every member; member 0's own are 20800 to 20999,
      // member 1's 21800 to 21999, so own numbers never collide. All have five digits, which keeps
      // each ledger ascending as text too.
      const int number = k < kShared ? 10000 + k : 20000 + m * 1000 + k;
      qm::AccountRecord a;
      a.bytes.fill(' ');
      a.SetStatus(1);
      a.SetAccountNumber(std::to_string(number));
      a.SetAccountName("Account " + std::to_string(number));
      a.SetFsLineText(k % 2 == 0 ? " 1" : "60");
      a.SetPeriodActivity(k * 1.25);
      // Negative up to k = 499 (-5.01) and positive from k = 500 (5.00), so both signs are scaled
      // and summed.
      a.SetBalance(k * 10.01 - 5000);
      a.SetUnclosedBalance(k * 10.01 - 5000);
      a.SetExtraAmount1(0);
      a.SetExtraAmount2(k);
      Append(ledger, a);
    }
    Write(data / ("C" + Designation(m) + "0387.GL1"), ledger);
  }
  entity.SetMemberCount(kMembers);
  // One blank record comes first, which makes the entity the second record of its file.
  std::vector<uint8_t> entities(qm::kEntityRecordLength, ' ');
  Append(entities, entity);
  Write(home / "C" / "QM" / "CONTROL.GL0", control);
  Write(home / "C" / "QM" / "CONSOL.GL4", entities);
}

// Times the child from just before the fork until it has ended, so process start-up counts.
// `status` receives the raw wait status, to be taken apart with the W... macros.
double RunProgram(const fs::path& bin, const fs::path& home, int* status) {
  // The temporary stream closes at the end of this statement, so the keys are in the file before
  // the child starts.
  std::ofstream(home / "keys") << "5<ENTER>50<ENTER><ENTER>";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, these change the child's environment only.
    setenv("QM_HOME", home.c_str(), 1);
    setenv("QM_KEYS", (home / "keys").c_str(), 1);
    setenv("QM_DATE", "03/15/87", 1);
    unsetenv("QM_SESSION");
    if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(126);
    const std::string qm = (bin / "QM").string();
    execl(qm.c_str(), qm.c_str(), "QLG424", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and the stdio buffers the child
    // inherited from the parent.
    _exit(127);
  }
  waitpid(pid, status, 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns an empty vector on any failure, so a missing file looks the same as an empty one.
std::vector<uint8_t> ReadAll(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < 0) {
    close(fd);
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
  close(fd);
  return bytes;
}

// The same consolidation in one pass, nothing but the work itself.
double RunReference(const fs::path& home, std::vector<uint8_t>* out) {
  const auto start = std::chrono::steady_clock::now();
  const fs::path data = home / "C" / "QM" / "DATA";
  using Record = std::array<uint8_t, qm::kLedgerRecordLength>;
  // Slot 0 is the ledger header, so accounts are indexed from 1 in order of first appearance.
  std::vector<Record> records(1);
  records[0].fill(' ');
  std::unordered_map<std::string, size_t> keys;
  const qm::Field* amounts[] = {&lf::kPeriodActivity, &lf::kBalance, &lf::kUnclosedBalance, &lf::kExtraAmount1,
                                &lf::kExtraAmount2};
  for (int m = 0; m < kMembers; ++m) {
    const std::vector<uint8_t> ledger = ReadAll((data / ("C" + Designation(m) + "0387.GL1")).string());
    // The division is done in float and then widened: 60 percent becomes about 0.60000002, not the
    // double 0.6. Dividing in double could change the last bits of the stored amounts.
    const double factor = static_cast<float>(kPercent[m % 5]) / 100.0f;
    if (m == 0) {
      std::memcpy(records[0].data(), ledger.data(), qm::kLedgerRecordLength);
      qm::PutField(records[0].data(), lf::kCompanyName, "Bench Holdings*");
    }
    for (size_t at = qm::kLedgerRecordLength; at + qm::kLedgerRecordLength <= ledger.size();
         at += qm::kLedgerRecordLength) {
      const uint8_t* a = ledger.data() + at;
      if (a[0] == 0) continue;
      std::string key(reinterpret_cast<const char*>(a + 1), 10);
      key.append(reinterpret_cast<const char*>(a + 41), 2);
      // The index offered is the one the next push_back will fill. When the key is already known,
      // emplace changes nothing and `it` leads to the earlier record.
      const auto [it, added] = keys.emplace(std::move(key), records.size());
      if (added) {
        Record r;
        // The first member holding a key supplies the name and all other bytes; later members only
        // add to the five amounts.
        std::memcpy(r.data(), a, r.size());
        for (const qm::Field* f : amounts) qm::PutMbfField(r.data(), *f, qm::GetMbfField(a, *f) * factor);
        records.push_back(r);
      } else {
        Record& r = records[it->second];
        // Each partial sum is stored in its field and read back for the next member, so the
        // rounding depends on taking the members in order.
        for (const qm::Field* f : amounts)
          qm::PutMbfField(r.data(), *f, qm::GetMbfField(r.data(), *f) + qm::GetMbfField(a, *f) * factor);
      }
    }
  }
  // Keys are unique, so the sort is decided by their bytes alone and the index never matters.
  std::vector<std::pair<std::string, size_t>> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  out->assign(records[0].begin(), records[0].end());
  for (const auto& [key, index] : sorted) {
    Record r = records[index];
    r[0] = 1;
    out->insert(out->end(), r.begin(), r.end());
  }
  const std::string temporary = (home / "reference.tmp").string();
  const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  // A failed write or sync empties `out`, so the comparison in main cannot pass on it.
  if (write(fd, out->data(), out->size()) != static_cast<ssize_t>(out->size()) || fdatasync(fd) != 0) out->clear();
  close(fd);
  std::rename(temporary.c_str(), (home / "reference.GL1").c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path home = getenv("QM_BENCH_KEEP") != nullptr ? fs::path(getenv("QM_BENCH_KEEP"))
                                                           : fs::temp_directory_path() / "qm_bench_consolidate";
  // Whatever the directory held before is deleted, including one named by QM_BENCH_KEEP.
  fs::remove_all(home);
  fs::create_directories(home);
  Build(home);
  int status = 0;
  const double program = RunProgram(bin, home, &status);
  // 98 is the only exit code accepted; a signal or any other code stops the benchmark before the
  // reference runs.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 98) {
    std::fprintf(stderr, "QLG424 ended with status %d\n", status);
    return 1;
  }
  std::vector<uint8_t> reference;
  const double onePass = RunReference(home, &reference);
  const std::vector<uint8_t> consolidated = ReadAll((home / "C" / "QM" / "DATA" / "C500387.GL1").string());
  std::printf("consolidating %d members of %d accounts (%zu keys) through QLG424, start-up included: %.3f s\n",
              kMembers, kAccounts, consolidated.size() / qm::kLedgerRecordLength - 1, program);
  std::printf("one-pass reference, the same work in process: %.3f s (ratio %.1f)\n", onePass, program / onePass);
  if (consolidated != reference) {
    std::printf("the consolidated ledger differs from the reference's\n");
    return 1;
  }
  // Reached only when the ledgers match; after a failure the files stay for inspection.
  if (getenv("QM_BENCH_KEEP") == nullptr) fs::remove_all(home);
  return 0;
}
