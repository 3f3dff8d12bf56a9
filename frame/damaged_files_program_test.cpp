// Each program that reads a file of the last round's kinds, on the demo
// installation with that file damaged: the error dialog names the file
// (error 203) before anything is used, and skipping it (S) changes nothing
// on disk: no statement printed from nothing, no copy, no closing entry
// posted or stamped, no entity file rewritten, no change appended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "frame/program_harness.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Xorshift generator with a fixed seed, so a given size yields the same bytes on every call and a
// failing case can be repeated. The seed must not be zero, because shifts and XORs of zero stay
// zero and every byte would come out as '\0'.
Bytes RandomBytes(size_t size) {
  Bytes bytes(size, '\0');
  uint32_t seed = 88172645u;
  for (char& b : bytes) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    b = static_cast<char>(seed & 0xFF);
  }
  return bytes;
}

// Builds a demo installation with gltool for each test and gives the test a way to overwrite one
// file and to take a snapshot of them all. A failed gltool run is recorded as a failure but does
// not stop the test body.
class DamagedFilesProgramTest : public ::testing::Test {
 protected:
  DamagedFilesProgramTest() : install_(QM_BIN_DIR) {
    const std::string command =
        std::string(QM_BIN_DIR) + "/gltool demo " + install_.home() + " --date 03/15/87 --force > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // Every data and system file (the sessions and the spool left out).
  std::map<std::string, Bytes> Files() const {
    // Keyed by full path, so comparing two snapshots shows a file added or removed as well as one
    // whose bytes changed.
    std::map<std::string, Bytes> out;
    for (const auto& entry : fs::recursive_directory_iterator(install_.Path("C")))
      if (entry.is_regular_file()) out[entry.path().string()] = Installation::Slurp(entry.path().string());
    // QM.SYS lies beside the C directory, out of reach of the walk above, so it is added by hand.
    out["QM.SYS"] = Installation::Slurp(install_.Path("QM.SYS"));
    return out;
  }
  void Write(const std::string& relative, const Bytes& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a program is run on them.
    std::ofstream(install_.Path(relative), std::ios::binary | std::ios::trunc) << bytes;
  }
  Installation install_;
};

TEST_F(DamagedFilesProgramTest, EveryProgramNamesTheDamagedFileAndWritesNothing) {
  const std::string data = "C/QM/DATA/";
  const struct Case {
    const char* what;
    std::string file;  // relative to the installation
    // Gets the sound bytes, empty if the file did not exist. A record is overwritten in place:
    // keeping 768 bytes, adding 256 of 0xFF and resuming at 1024 replaces the fourth 256-byte
    // record and leaves the length alone. The sound file must reach the resuming offset, or substr
    // throws.
    std::function<Bytes(const Bytes&)> damage;
    const char* program;
    std::string keys;  // up to the dialog, then S
  } cases[] = {
      {"statements with the budget pair, random budgets", data + "CRT.GL9",
       [](const Bytes& b) { return RandomBytes(b.size()); }, "QLG414", "3<ENTER>RT<ENTER><ENTER>Y<ENTER>P<ENTER>3"},
      {"custom statements, a record of 0xFF in the report file", data + "CRT.GL5",
       [](const Bytes& b) { return b.substr(0, 154) + Bytes(154, '\xFF') + b.substr(308); }, "QLG414",
       "2<ENTER>RT<ENTER><ENTER>N<ENTER>P<ENTER>4<ENTER>"},
      {"the report file listing, random lines", data + "CRT.GL5", [](const Bytes& b) { return RandomBytes(b.size()); },
       "QLG416", "2<ENTER>RT<ENTER>"},
      {"copying a random report file", data + "CRT.GL5", [](const Bytes& b) { return RandomBytes(b.size()); }, "QLG416",
       "6<ENTER>RT<ENTER>PP<ENTER><ENTER>"},
      {"posting random closing entries", data + "CRT.GL7", [](const Bytes& b) { return RandomBytes(b.size()); },
       "QLG423", "4<ENTER>RT<ENTER><ENTER>"},
      {"posting closing entries with record 4 of 0xFF", data + "CRT.GL7",
       [](const Bytes& b) { return b.substr(0, 768) + Bytes(256, '\xFF') + b.substr(1024); }, "QLG423",
       "4<ENTER>RT<ENTER><ENTER>"},
      {"entities cut by 3 bytes", "C/QM/CONSOL.GL4", [](const Bytes& b) { return b.substr(0, b.size() - 3); }, "QLG424",
       "2<ENTER>50<ENTER>"},
      {"random entities", "C/QM/CONSOL.GL4", [](const Bytes& b) { return RandomBytes(b.size()); }, "QLG424",
       "2<ENTER>50<ENTER>"},
      {"adding an entity to a 1-byte entity file", "C/QM/CONSOL.GL4", [](const Bytes&) { return Bytes("x"); }, "QLG424",
       "3<ENTER>1<ENTER>60<ENTER>"},
      {"the changes report of a random change log", data + "CRT.GLC", [](const Bytes&) { return RandomBytes(3 * 128); },
       "QLG412", "5<ENTER>RT<ENTER>"},
      {"adding an account with a random change log", data + "CRT.GLC",
       [](const Bytes&) { return RandomBytes(3 * 128); }, "QLG412",
       "2<ENTER>RT<ENTER>1<ENTER>1040<ENTER>Cash - Register Fund<ENTER>1<ENTER>s<ENTER><ENTER>"},
  };
  for (const Case& c : cases) {
    const std::string path = install_.Path(c.file);
    // Remembered because the cleanup differs: a file that was there is restored, one made only for
    // the case is removed.
    const bool existed = fs::exists(path);
    const Bytes sound = existed ? Installation::Slurp(path) : Bytes();
    Write(c.file, c.damage(sound));
    // Taken after the damage is written, so the damaged file too must come through the run byte
    // for byte.
    const std::map<std::string, Bytes> before = Files();
    const ProgramRun run = install_.Run("QM", {c.program}, c.keys + "S");
    const std::string fileName = fs::path(c.file).filename().string();
    // EXPECT rather than ASSERT, so a failing case still reaches the cleanup below.
    EXPECT_TRUE(run.Shows("Error 203: Data file damaged")) << c.what << run.AllScreens();
    EXPECT_TRUE(run.Shows(fileName)) << c.what << run.AllScreens();
    EXPECT_EQ(Files(), before) << c.what;
    EXPECT_EQ(run.printed.find("Budget"), std::string::npos) << c.what;
    // All cases share one installation, so each must put its file back before the next reads it as
    // sound.
    if (existed)
      Write(c.file, sound);
    else
      fs::remove(path);
  }
}

}  // namespace
}  // namespace qm
