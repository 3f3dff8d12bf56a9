// gltool check on the demo installation and on damaged copies of it.
#include "tools/data_check.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "formats/batch_file.h"
#include "formats/file_check.h"
#include "formats/ledger_file.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/test_dir.h"
#include "records/mbf.h"
#include "tools/demo_installation.h"

namespace qm {
namespace {

// One run of the tool: its exit code, and its standard output and standard error mixed together. A
// run that ended in no normal exit has code -1, which none of the tests expects.
struct ToolRun {
  int code;
  std::string out;
};

// A file that cannot be opened gives an empty string, since the iterator of a failed stream is
// already at its end.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the built tool through the shell, with QM_HOME set for that one command. The arguments go
// in unquoted, so "check --all" arrives as two words. Each run overwrites the same output file in
// the test's directory, so runs must follow one another.
ToolRun Gltool(const TestDir& dir, const std::string& home, const std::string& args) {
  const std::string command =
      "QM_HOME=" + home + " " + std::string(QM_GLTOOL) + " " + args + " >" + (dir / "out") + " 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out")};
}

// Each test gets a fixture of its own, and with it a newly written demo installation, so damage
// done in one test cannot reach another.
class GltoolCheckTest : public ::testing::Test {
 protected:
  // The date decides the names the tests use: March 1987 gives the ledger CRT0387.GL1.
  GltoolCheckTest() { WriteDemoInstallation(PosixEnv(), home_, DemoOptions{"03/15/87"}); }
  // The DOS path C:\QM\DATA as a host path under the home. An empty name gives the directory
  // itself, with its closing slash.
  std::string Data(const std::string& name) const { return home_ + "/C/QM/DATA/" + name; }
  std::vector<uint8_t> Read(const std::string& path) const { return ReadWholeFile(PosixEnv(), path); }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) const {
    WriteFileAtomically(PosixEnv(), path, bytes);
  }

  // Must stay declared before home_, whose initializer uses it; members are initialized in order
  // of declaration.
  TestDir dir_;
  std::string home_ = dir_ / "home";
};

TEST_F(GltoolCheckTest, TheDemoInstallationIsWell) {
  const ToolRun all = Gltool(dir_, home_, "check --all");
  EXPECT_EQ(all.code, 0) << all.out;
  EXPECT_NE(all.out.find("checked: all is well"), std::string::npos) << all.out;
  const ToolRun one = Gltool(dir_, home_, "check RT");
  EXPECT_EQ(one.code, 0) << one.out;
  const ToolRun directory = Gltool(dir_, home_, "check " + home_ + "/C/QM/DATA");
  EXPECT_EQ(directory.code, 0) << directory.out;
  EXPECT_NE(directory.out.find("all is well"), std::string::npos) << directory.out;
}

// One damage at a time on an otherwise sound installation, so the expected line can only come from
// that damage. The expected text is searched for anywhere in the output, which lets a case leave
// the record number open.
TEST_F(GltoolCheckTest, EachDamagedCopyIsNamed) {
  const std::string ledger = Data("CRT0387.GL1");
  const std::string batch = Data("CRT.GL6");
  const std::string control = home_ + "/C/QM/CONTROL.GL0";
  const struct Case {
    const char* name;
    std::string file;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* line;  // what the output must hold
  } cases[] = {
      {"ledger 5 bytes short", ledger, [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }, "CRT0387.GL1 record "},
      {"control file 3 bytes short", control, [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); },
       "CONTROL.GL0 record "},
      {"0xFF as a batch amount", batch,
       [](std::vector<uint8_t>& b) {
         // Records are counted from 1 in the messages, so skipping two record lengths lands on
         // record 3; only the 8 bytes of its amount are overwritten.
         std::fill_n(b.begin() + 2 * kBatchRecordLength + batch_fields::kAmount.offset, 8, uint8_t{0xFF});
       },
       "CRT.GL6 record 3: batch line 3: the amount 0xFFFFFFFFFFFFFFFF is not an amount"},
      {"chart out of balance", ledger,
       [](std::vector<uint8_t>& b) {
         // Changes the balance in the second record. The chart summed to zero before, so adding
         // 12.50 to one account puts the whole chart out by exactly that.
         uint8_t* balance = b.data() + kLedgerRecordLength + ledger_fields::kBalance.offset;
         EncodeMbfDouble(DecodeMbfDouble(balance) + 12.5, balance);
       },
       "CRT0387.GL1: the chart of accounts is out of balance by 12.50"},
      {"accounts swapped", ledger,
       [](std::vector<uint8_t>& b) {
         // Exchanges records 2 and 3 whole. The balances still add up to the same sum, so only the
         // order of the accounts is wrong, and it shows at record 3.
         std::swap_ranges(b.begin() + kLedgerRecordLength, b.begin() + 2 * kLedgerRecordLength,
                          b.begin() + 2 * kLedgerRecordLength);
       },
       "CRT0387.GL1 record 3: account "},
      {"a posting left unfinished", Data("CRT.GLP"),
       [](std::vector<uint8_t>& b) { b = {'Q', 'M', 'T', 'X', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
       "CRT.GLP: a posting was interrupted and is not completed yet"},
      {"closing entries left unfinished", Data("CRT.GLQ"),
       [](std::vector<uint8_t>& b) { b = {'Q', 'M', 'T', '2', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
       "CRT.GLQ: a posting of closing entries was interrupted"},
      {"a month-end change left unfinished", Data("CRT.GLM"),
       [](std::vector<uint8_t>& b) { b = {'Q', 'M', 'T', '2', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
       "CRT.GLM: a change of the ledger (month end or chart maintenance) was interrupted"},
      {"a month start left unfinished", Data("CRT.GLN"),
       [](std::vector<uint8_t>& b) { b = {'C', 'R', 'T', '0', '4', '8', '7', '.', 'G', 'L', '1'}; },
       "CRT.GLN: a start of the new month was interrupted"},
  };
  for (const Case& c : cases) {
    // The demo may not have written the file of a case, such as a posting log. The damage then
    // starts from no bytes and supplies the whole content.
    const bool existed = PosixEnv().Exists(c.file);
    const std::vector<uint8_t> before = existed ? Read(c.file) : std::vector<uint8_t>{};
    std::vector<uint8_t> damaged = before;
    c.damage(damaged);
    Write(c.file, damaged);
    const ToolRun run = Gltool(dir_, home_, "check --all");
    EXPECT_EQ(run.code, 1) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find("problem"), std::string::npos) << c.name << "\n" << run.out;
    // Puts back the state before the case. A file that was not there has to be removed, not
    // written empty, or the next case would start from a different installation.
    if (existed)
      Write(c.file, before);
    else
      PosixEnv().Remove(c.file);
  }
  // Shows that the cases left nothing behind, so each reported problem came from its own damage.
  const ToolRun clean = Gltool(dir_, home_, "check --all");
  EXPECT_EQ(clean.code, 0) << clean.out;
}

// Two changes of a chart change log (the demo makes none): an account
// added and one changed, as the chart maintenance writes them.
std::vector<uint8_t> ChangeLogBytes() {
  std::vector<uint8_t> bytes(2 * 128, 0);
  for (int k = 0; k < 2; ++k) {
    uint8_t* rec = bytes.data() + k * 128;
    // The head takes 1 + 4 + 8 = 13 bytes, offsets 0 to 12. Offsets 13 and 14 stay zero, 15 to 100
    // are blanks, and the rest of the 128 stays zero.
    const std::string head = std::string(k == 0 ? "A" : "C") + "0387" + "03/15/87";
    std::copy(head.begin(), head.end(), rec);
    std::fill(rec + 15, rec + 101, uint8_t{' '});
  }
  return bytes;
}

// A problem line of the file: "NAME: ..." or "NAME record N: ...".
bool Names(const std::string& out, const std::string& name) {
  // The name counts only at the start of a line, so a file mentioned in the middle of another
  // file's message is no match.
  for (const std::string& start : {name + ": ", name + " record "})
    if (out.rfind(start, 0) == 0 || out.find("\n" + start) != std::string::npos) return true;
  return false;
}

// A xorshift generator with a fixed seed, so a failure repeats exactly. The seed must not be zero,
// which would give nothing but zero bytes.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    b = static_cast<uint8_t>(seed);
  }
  return bytes;
}

// Every kind of file the system writes, each cut by 3 bytes, filled with
// random bytes and given a record of 0xFF bytes: the check of its kind (the
// one its programs make) names it, and so does gltool check, over the
// installation and over the directory that holds it.
TEST_F(GltoolCheckTest, EveryKindOfFileDamagedIsNamed) {
  const std::string system = home_ + "/C/QM/";
  // Gives this kind a sound file to start from; it stays in place and is part of the last check
  // too.
  Write(Data("CRT.GLC"), ChangeLogBytes());
  const struct Kind {
    std::string dir;
    std::string name;
    int damagedRecord;  // the record made 0xFF bytes (from 1)
  } kinds[] = {
      {Data(""), "CRT0387.GL1", 3}, {system, "CONTROL.GL0", 2}, {Data(""), "CRT.GL6", 2},      {Data(""), "CRT.GL7", 4},
      {Data(""), "CRT.GL9", 2},     {Data(""), "CRT.GL5", 2},   {Data(""), "FIELDING.GL5", 1}, {Data(""), "CRT.GLC", 1},
      {system, "CONSOL.GL4", 2},    {home_ + "/", "QM.SYS", 1},
  };
  for (const Kind& k : kinds) {
    const std::string path = k.dir + k.name;
    const std::vector<uint8_t> sound = Read(path);
    const std::optional<CheckedFile> kind = CheckedFileKind(k.name);
    ASSERT_TRUE(kind.has_value()) << k.name;
    // The undamaged bytes must pass first, or a problem found in a damaged copy would prove
    // nothing.
    EXPECT_TRUE(CheckDataFile(*kind, k.name, sound).empty()) << k.name;
    const size_t length = static_cast<size_t>(CheckedRecordLength(*kind));
    // Stops the test if the file has too few records, since the fill below would then write past
    // its end.
    ASSERT_GE(sound.size(), length * static_cast<size_t>(k.damagedRecord)) << k.name;
    std::vector<uint8_t> cut(sound.begin(), sound.end() - 3);
    std::vector<uint8_t> ff = sound;
    // Record n starts after n - 1 lengths: record 3 at twice the length.
    std::fill_n(ff.begin() + static_cast<long>(length) * (k.damagedRecord - 1), length, uint8_t{0xFF});
    // The random bytes keep the sound file's size, so the length alone cannot give them away.
    const std::pair<const char*, std::vector<uint8_t>> damages[] = {
        {"cut by 3 bytes", cut}, {"random bytes", RandomBytes(sound.size(), 88172645u)}, {"a record of 0xFF", ff}};
    for (const auto& [how, bytes] : damages) {
      const std::string what = k.name + ", " + how;
      EXPECT_FALSE(CheckDataFile(*kind, k.name, bytes).empty()) << what;
      Write(path, bytes);
      const ToolRun all = Gltool(dir_, home_, "check --all");
      EXPECT_EQ(all.code, 1) << what << "\n" << all.out;
      EXPECT_TRUE(Names(all.out, k.name)) << what << "\n" << all.out;
      const ToolRun directory = Gltool(dir_, home_, "check " + k.dir);
      EXPECT_EQ(directory.code, 1) << what << "\n" << directory.out;
      EXPECT_TRUE(Names(directory.out, k.name)) << what << "\n" << directory.out;
    }
    // Once after all three damages is enough, as each of them replaces the whole file.
    Write(path, sound);
  }
  const ToolRun clean = Gltool(dir_, home_, "check --all");
  EXPECT_EQ(clean.code, 0) << clean.out;
}

// A temporary copy whose process has ended is a write that never
// finished; one of a process that runs (this one) is still being written.
TEST_F(GltoolCheckTest, ATemporaryLeftByAnEndedProcessIsNamed) {
  // The number is above the largest process id Linux gives out, 4194304, so no running process can
  // have it.
  const std::string ended = Data("CRT0387.GL1.999999999-0badcafe.new");
  Write(ended, Read(Data("CRT0387.GL1")));
  Write(home_ + "/QM.SYS." + std::to_string(::getpid()) + "-00000000.new", {});
  const ToolRun all = Gltool(dir_, home_, "check --all");
  EXPECT_EQ(all.code, 1) << all.out;
  EXPECT_NE(all.out.find("CRT0387.GL1.999999999-0badcafe.new: a temporary copy of CRT0387.GL1 left by process "
                         "999999999, which has ended"),
            std::string::npos)
      << all.out;
  // The dot after QM.SYS matches the temporary's name but not a problem line of QM.SYS itself.
  EXPECT_EQ(all.out.find("QM.SYS."), std::string::npos) << all.out;
  const ToolRun directory = Gltool(dir_, home_, "check " + Data(""));
  EXPECT_NE(directory.out.find("a temporary copy of CRT0387.GL1"), std::string::npos) << directory.out;
  const ToolRun client = Gltool(dir_, home_, "check RT");
  EXPECT_NE(client.out.find("a temporary copy of CRT0387.GL1"), std::string::npos) << client.out;
}

// A well-formed designation that is not registered is a problem found, code 1; no target or an
// unusable one is a wrong call, code 2.
TEST_F(GltoolCheckTest, AClientNotInTheRegisterAndBadTargets) {
  const ToolRun missing = Gltool(dir_, home_, "check ZZ");
  EXPECT_EQ(missing.code, 1) << missing.out;
  EXPECT_NE(missing.out.find("CONTROL.GL0: client ZZ is not in the register"), std::string::npos) << missing.out;
  EXPECT_EQ(Gltool(dir_, home_, "check").code, 2);
  EXPECT_EQ(Gltool(dir_, home_, "check no/such/thing").code, 2);
}

}  // namespace
}  // namespace qm
