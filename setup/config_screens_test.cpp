/*
 * Checks the reply parsers directly, then drives the configuration menu with scripted keys and
 * reads back the file, the session items and the shared area. A menu case installs a QM.SYS, feeds
 * keys to a frame and compares what was stored. Cases that go through Run must end at the choice
 * list, where the keys run out. The menu's state lives as long as the fixture, so a second Run in
 * one case carries on from the first.
 */
#include "setup/config_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "frame/in_process_frame.h"
#include "setup/installation.h"
#include "setup/setup_program.h"

namespace qm {
namespace {

using Codes = std::array<uint8_t, kPrinterCodeCount>;

TEST(ConfigurationReplies, PrinterCodes) {
  EXPECT_EQ(ParseCodeReply("1/27/255"), (Codes{1, 27, 255, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ParseCodeReply(""), Codes{});
  EXPECT_EQ(ParseCodeReply("1/2/3/4/5/6/7/8/9/10"), (Codes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // 256 does not fit a byte, eleven numbers exceed the field, "27/" ends in an empty number, and
  // the others hold characters that are no digits.
  for (const char* bad : {"256", "1/2/3/4/5/6/7/8/9/10/11", "27/", "A", "-1", "1.5"})
    EXPECT_FALSE(ParseCodeReply(bad)) << bad;
  // The 0 after 15 ends the list, so the 9 behind it is not shown.
  EXPECT_EQ(CodesText(Codes{27, 15, 0, 9}), "27/15");
  EXPECT_EQ(CodesText(Codes{}), "0");
}

TEST(ConfigurationReplies, DesignationsAndPaths) {
  EXPECT_EQ(DesignationReply("A"), "A ");
  EXPECT_EQ(DesignationReply("??"), "??");
  EXPECT_EQ(DesignationReply("@9"), "@9");
  EXPECT_EQ(DesignationReply("AB"), "AB");
  for (const char* bad : {"a", "A-", "A.", "", "?", " A", "A?", "?A", " ", "  ", "A B"})
    EXPECT_FALSE(DesignationReply(bad)) << bad;
  EXPECT_TRUE(IsDrivePath("C"));
  EXPECT_TRUE(IsDrivePath("D:\\ACCT"));
  EXPECT_FALSE(IsDrivePath("\\ACCT"));
  // A letter alone is a drive, but a second character must be ":".
  EXPECT_FALSE(IsDrivePath("CD"));
  EXPECT_FALSE(IsDrivePath("1:"));
}

class ConfigProgramTest : public InProcessFrameTest {
 protected:
  ConfigProgramTest() {
    program_ = ConfigurationProgram();
    // A menu made here gives each case fresh started and chosen flags, so no case depends on one
    // that ran before.
    program_.ownMenu = NewConfigurationMenu();  // the state of this case's runs
    env_.MakeDirectories("/h/C/QM/DATA");
    // Item 16 holds the program path in slot 0 and the data path in slot 1.
    session_.SetItem(16, 0, "C:\\QM\\", 0);
    session_.SetItem(16, 1, "C:\\QM\\DATA\\", 0);
  }
  void Install(const ConfigFile& c, const std::string& name = "QM.SYS") { c.WriteAtomically(env_, "/h/" + name); }
  ConfigFile Defaults() { return ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\"); }
  ConfigFile Read(const std::string& name = "QM.SYS") {
    const ConfigLoad load = ConfigFile::Load(env_, "/h/" + name);
    EXPECT_EQ(load.state, ConfigState::kLoaded) << load.why;
    return load.config;
  }
  // Runs the program's menu with `keys`, which end at its choice list (ESC
  // there would leave for the menu program): the keys run out there.
  void Run(const std::string& keys) {
    Frame& f = StartFrame(keys);
    EXPECT_THROW(program_.ownMenu(f), KeysRanOut);
    const std::string all = Screens();
    // Looks at the last screen alone, since the menu's question also stands on earlier ones.
    // Without a marker rfind gives npos, and the minimum turns that into an empty text, so the
    // check fails instead of substr throwing.
    const std::string last = all.substr(std::min(all.rfind("--- screen"), all.size()));
    EXPECT_NE(last.find("WHAT DO YOU WANT TO RE-CONFIGURE"), std::string::npos) << last;
  }
  std::string Screens() {
    std::ifstream in(dir_ / "screens");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ConfigProgramTest, PrinterTypeFourWithTheCodesKept) {
  ConfigFile c = Defaults();
  c.SetCompressedCodes(Codes{27, 15});
  Install(c);
  // Screen 3, yes to a change, type 4, then N to new codes, which must leave 27/15 in place.
  Run("3<ENTER>Y<ENTER>4<ENTER>N<ENTER>");
  const ConfigFile after = Read();
  EXPECT_EQ(after.PrinterType(), 4);
  EXPECT_EQ(after.CompressedCodes(), (Codes{27, 15}));
  // User 0 is never asked which configuration.
  EXPECT_EQ(Screens().find("WHICH CONFIGURATION"), std::string::npos);
  EXPECT_NE(Screens().find("WHAT DO YOU WANT TO RE-CONFIGURE - Standard"), std::string::npos);
}

TEST_F(ConfigProgramTest, PrinterCodesFillFromTheLeftAndAnEmptyReplyIsNoCodes) {
  ConfigFile c = Defaults();
  c.SetNormalCodes(Codes{18});
  Install(c);
  // 256 is refused and asked for again, 1/27/255 becomes the compressed codes, and the last, empty
  // reply clears the normal code 18.
  Run("3<ENTER>Y<ENTER>4<ENTER>Y<ENTER>256<ENTER>1/27/255<ENTER><ENTER>");
  ConfigFile expected = c;
  expected.SetPrinterType(4);
  expected.SetCompressedCodes(Codes{1, 27, 255});
  expected.SetNormalCodes(Codes{});
  // Comparing the whole record shows that no field besides these three has changed.
  EXPECT_EQ(Read().record1, expected.record1);
  EXPECT_EQ(Read().record2, c.record2);
  // Type 2 sets its own codes.
  Run("3<ENTER>Y<ENTER>2<ENTER>");
  EXPECT_EQ(Read().CompressedCodes(), Codes{15});
  EXPECT_EQ(Read().NormalCodes(), Codes{18});
}

TEST_F(ConfigProgramTest, NothingIsWrittenBeforeAScreensChangesAreComplete) {
  Install(Defaults());
  // ESC after the compress codes: the file is as it was.
  Frame& f = StartFrame("3<ENTER>Y<ENTER>4<ENTER>Y<ENTER>27/15<ENTER><ESC>");
  // ESC within a screen passes through the menu uncaught; only at a choice list is it turned into
  // leaving the program.
  EXPECT_THROW(program_.ownMenu(f), AbandonWork);
  EXPECT_EQ(Read().record1, Defaults().record1);
  // Item 13 is stored on leaving after a change, and here neither has happened.
  EXPECT_EQ(session_.ItemText(13), "");
}

TEST_F(ConfigProgramTest, PrinterParametersRefuseLinesOutsideOneToAHundredAndTakeEffect) {
  Install(Defaults());
  // 0 and 101 are refused as lines per page and 60 is taken. Then 61 is refused as the last print
  // line, being beyond the page's 60, and 55 is taken.
  Run("4<ENTER>Y<ENTER>0<ENTER>101<ENTER>60<ENTER>61<ENTER>55<ENTER>Y<ENTER>");
  const ConfigFile after = Read();
  EXPECT_EQ(after.LinesPerPage(), 60);
  EXPECT_EQ(after.LastPrintLine(), 55);
  EXPECT_TRUE(after.IncludeRunDate());
  EXPECT_EQ(session_.ItemValue(21), 60);
  EXPECT_EQ(session_.ItemValue(22), 55);
  EXPECT_EQ(session_.ItemText(29), "Y");
}

TEST_F(ConfigProgramTest, DesignationLogOffMessageAndColours) {
  Install(Defaults());
  // The small "a" is refused and the question comes again, so the capital is what gets stored.
  Run("2<ENTER>Y<ENTER>a<ENTER>A<ENTER>");
  EXPECT_EQ(Read().DefaultDesignation(), "A ");
  // The designation runs downwards in the shared area: its second character lies one byte below
  // the first.
  EXPECT_EQ(session_.SharedByte(kSharedBase - 70), 'A');
  EXPECT_EQ(session_.SharedByte(kSharedBase - 71), ' ');

  Run("8<ENTER>See you<ENTER>");
  ConfigFile after = Read();
  // The record's first byte is the length of the message, 7 for "See you".
  EXPECT_EQ(after.record1[0], 7);
  EXPECT_EQ(after.LogOffMessage(), "See you");
  EXPECT_EQ(session_.ItemText(31), "See you");

  // Standard Blue takes effect at once in the shared area.
  Run("7<ENTER>2<ENTER><ENTER>");
  after = Read();
  EXPECT_EQ(after.Colour(4), 7);
  EXPECT_EQ(after.Colour(5), 1);
  EXPECT_EQ(after.Colour(6), 15);
  EXPECT_EQ(session_.SharedByte(91), 7);
  EXPECT_EQ(session_.SharedByte(92), 1);
  // Colour 5 is published in more than one place, and each copy must follow the file.
  EXPECT_EQ(session_.SharedByte(kSharedBase - 79 - 5), 1);
  EXPECT_EQ(session_.ItemValue(11), 1);
}

TEST_F(ConfigProgramTest, ALogOffBatchLineIsReplacedAndRecordTwoKeptOtherwise) {
  ConfigFile c = Defaults();
  c.record2[400] = 0x5a;  // a byte no field names
  Install(c);
  // An empty reply keeps its line, so the first stays "echo on", the second is replaced and the
  // rest pass unchanged.
  Run("9<ENTER>Y<ENTER><ENTER>echo "
      "bye<ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER><ENTER>");
  const ConfigFile after = Read();
  EXPECT_EQ(after.LogOffBatchLine(1), "echo on");
  EXPECT_EQ(after.LogOffBatchLine(2), "echo bye");
  // The record is written back as it was read, so bytes outside the edited lines must survive.
  EXPECT_EQ(after.record2[400], 0x5a);
}

TEST_F(ConfigProgramTest, YourConfigurationOnlyWritesTheUsersOwnFile) {
  Install(Defaults());
  // Item 28 is the network user number; a value above 0 brings up the choice of configuration.
  session_.SetItem(28, 0, "5", 5);
  // The first 2 picks the user's own configuration, and 4 opens the printer parameters. After 70,
  // the two empty replies end the screen's remaining questions.
  Run("2<ENTER>4<ENTER>Y<ENTER>70<ENTER><ENTER><ENTER>");
  EXPECT_NE(Screens().find("WHICH CONFIGURATION DO YOU WANT TO CHANGE"), std::string::npos);
  EXPECT_NE(Screens().find("WHAT DO YOU WANT TO RE-CONFIGURE - User 05"), std::string::npos);
  // QM05.SYS did not exist before: the values were read from the standard file, which must still
  // have its 66 lines.
  EXPECT_EQ(Read("QM05.SYS").LinesPerPage(), 70);
  EXPECT_EQ(Read().LinesPerPage(), 66);
}

TEST_F(ConfigProgramTest, AnEmptyConfigurationIsInstalledWithTwoRecords) {
  // Opening with create leaves a file of no bytes, which counts as empty and not as missing.
  env_.Open("/h/QM.SYS", OpenMode::kReadWriteCreate);
  Frame& f = StartFrame("Y<ENTER><ENTER>");
  RunInstallation(f, "/h/QM.SYS");
  // Two records of 976 bytes each make 1952.
  EXPECT_EQ(env_.Open("/h/QM.SYS", OpenMode::kReadOnly)->Size(), 1952u);
  EXPECT_EQ(Read().record1, ConfigFile::InstallationDefaults(false, "C:\\QM\\", "C:\\QM\\DATA\\").record1);
  EXPECT_EQ(session_.SharedByte(kSharedBase - 79 - 9),
            12);  // the monochrome window highlight
  // The open-files test leaves nothing behind.
  for (const std::string& name : env_.ListDirectory("/h")) EXPECT_NE(name.rfind("TEST", 0), 0u) << name;
}

}  // namespace
}  // namespace qm
