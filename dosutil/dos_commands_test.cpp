#include "dosutil/dos_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dosutil/command_batch.h"
#include "dosutil/dos_prompts.h"
#include "frame/in_process_frame.h"

namespace qm {
namespace {

TEST(DosUtilityReplies, TheDriveCheck) {
  struct {
    const char* reply;
    const char* accepted;  // "" counts as empty
  } cases[] = {
      {"C", "C"},
      {"C:\\", "C:\\"},
      {"C:", ""},
      {"P", "P"},
      {"Q", ""},
      {"Q:\\X", ""},
      {"\\QM", "\\QM"},
      {"C:\\QM\\DATA", "C:\\QM\\DATA"},
      {"AB", ""},
      {"", ""},
      {"C:\\1234567890123456789012345678", ""},  // 31 characters
  };
  for (const auto& c : cases) EXPECT_EQ(CheckDriveReply(c.reply), c.accepted) << c.reply;
  EXPECT_EQ(ResolveDriveEntry("B"), "B:");
  EXPECT_EQ(ResolveDriveEntry("C:\\QM"), "C:\\QM\\");
  EXPECT_EQ(ResolveDriveEntry("C:\\"), "C:\\");
}

TEST(DosUtilityReplies, PrinterCodes) {
  EXPECT_EQ(ParsePrinterCodes("27/15"), std::string("\x1b\x0f"));
  EXPECT_EQ(ParsePrinterCodes("0"), std::string(1, '\0'));
  EXPECT_FALSE(ParsePrinterCodes("256"));
  EXPECT_FALSE(ParsePrinterCodes("27//15"));
  EXPECT_FALSE(ParsePrinterCodes("-1"));
}

class DosUtilitiesTest : public InProcessFrameTest {
 protected:
  DosUtilitiesTest() {
    env_.MakeDirectories("/h/C/QM/DATA");
    env_.MakeDirectories("/h/A");
  }
  // Runs the DOS command menu with `keys`; true when it ended to DOS.
  bool Run(const std::string& keys) {
    Frame& f = StartFrame(keys);
    try {
      DosCommandMenu(f);
    } catch (const ProgramExit&) {
      return true;
    } catch (const AbandonWork&) {
    }
    return false;
  }
  std::string Batch() {
    const std::string path = CommandBatchPath(session_.path());
    if (!env_.Exists(path)) return "(none)";
    auto file = env_.Open(path, OpenMode::kReadOnly);
    std::string text(static_cast<size_t>(file->Size()), '\0');
    file->ReadAt(0, reinterpret_cast<uint8_t*>(text.data()), text.size());
    return text;
  }
  std::string Screens() {
    std::ifstream in(dir_ / "screens");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(DosUtilitiesTest, FormatWithEnterQueuesDriveA) {
  EXPECT_TRUE(Run("2<ENTER><ENTER>"));
  EXPECT_EQ(Batch(), std::string("QM\r\nFORMAT A:\r\nLOADER\r\n\x1a"));
  EXPECT_EQ(session_.ItemText(13), "");
  EXPECT_EQ(session_.ItemText(kCommandBatchItem).size(), 8u);
  EXPECT_EQ(session_.SharedByte(kSharedBase - 91), 7);
  // F1 and another drive; an invalid one asks the first prompt again.
  EXPECT_TRUE(Run("2<ENTER><F1>Z<ENTER><F1>B<ENTER><ENTER>"));
  EXPECT_EQ(Batch(), std::string("QM\r\nFORMAT B:\r\nLOADER\r\n\x1a"));
}

TEST_F(DosUtilitiesTest, ChkdskOfDriveB) {
  EXPECT_TRUE(Run("5<ENTER>4<ENTER>b<ENTER>"));
  EXPECT_EQ(Batch(), std::string("QM\r\nCHKDSK B:\r\nPAUSE\r\nLOADER\r\n\x1a"));
}

TEST_F(DosUtilitiesTest, ACopyListOfThreePairs) {
  std::string keys = "5<ENTER>3<ENTER>";
  keys += "CAB0387.GL1<ENTER>C:\\QM\\DATA<ENTER><ENTER>A<ENTER>";
  keys += "X.GL6<ENTER>Q<ENTER>C<ENTER>Y.GL6<ENTER>B<ENTER>";  // Q is no drive:
                                                               // asked again
  keys += "NOTES<ENTER><F1>";                                  // F1 starts the pair again
  keys += "*.GL9<ENTER>C<ENTER>*.BAK<ENTER>C<ENTER><F2>Y<ENTER>";
  EXPECT_TRUE(Run(keys));
  EXPECT_NE(Screens().find("***** Preparing to copy 3 file(s) - Enter 'Y' to begin :"), std::string::npos);
  EXPECT_EQ(Batch(), std::string("QM\r\nCOPY C:\\QM\\DATA\\CAB0387.GL1 A:\r\nCOPY C:X.GL6 B:Y.GL6\r\n"
                                 "COPY C:*.GL9 C:*.BAK\r\nLOADER\r\n\x1a"));
}

TEST_F(DosUtilitiesTest, RenameIsConfinedToExistingFilesOnTheMappedDrives) {
  auto put = [this](const std::string& path) {
    env_.Open(path, OpenMode::kReadWriteCreate)->WriteAt(0, reinterpret_cast<const uint8_t*>("x"), 1);
  };
  put("/h/A/OLD.TXT");
  // ".." and a name of 13 characters are asked again; then a real rename.
  EXPECT_FALSE(
      Run("5<ENTER>1<ENTER>..<ENTER>ABCDEFGHI.TXT<ENTER>OLD.TXT<ENTER>"
          "NEW.TXT<ENTER>A<ENTER>"
          "<ENTER><ESC>"));
  EXPECT_TRUE(env_.Exists("/h/A/NEW.TXT"));
  EXPECT_FALSE(env_.Exists("/h/A/OLD.TXT"));
  EXPECT_NE(Screens().find("File renamed from OLD.TXT to NEW.TXT"), std::string::npos);
  // A file that is not there.
  EXPECT_FALSE(Run("5<ENTER>1<ENTER>NONE.TXT<ENTER>X.TXT<ENTER>A<ENTER><ENTER><ESC>"));
  EXPECT_NE(Screens().find(">>> Unable to execute requested command <<<"), std::string::npos);
  EXPECT_EQ(Batch(), "(none)");
}

// Rename and copy take only names DOS could have made: anything else is
// refused and the question asked again, and no file of that name appears.
TEST_F(DosUtilitiesTest, NamesThatAreNoDosFileNamesAreAskedAgain) {
  env_.Open("/h/A/OLD.TXT", OpenMode::kReadWriteCreate);
  for (const char* bad : {" ", "...", "A B", "NINECHARS", "A.TEXT", "A.B.C", "A+B", "\xc3\x84"}) {
    EXPECT_FALSE(Run(std::string("5<ENTER>1<ENTER>OLD.TXT<ENTER>") + bad + "<ENTER>NEW.TXT<ENTER>A<ENTER><ENTER><ESC>"))
        << bad;
    EXPECT_TRUE(env_.Exists("/h/A/NEW.TXT")) << bad << Screens();
    EXPECT_EQ(env_.ListDirectory("/h/A").size(), 1u) << bad;
    env_.Rename("/h/A/NEW.TXT", "/h/A/OLD.TXT");
    // The copy's source and destination names alike.
    EXPECT_TRUE(Run(std::string("5<ENTER>3<ENTER>") + bad + "<ENTER>OLD.TXT<ENTER>A<ENTER>" + bad +
                    "<ENTER>NEW.TXT<ENTER>B<ENTER><F2>Y<ENTER>"))
        << bad;
    EXPECT_EQ(Batch(), std::string("QM\r\nCOPY A:OLD.TXT B:NEW.TXT\r\nLOADER\r\n\x1a")) << bad << Screens();
  }
}

TEST_F(DosUtilitiesTest, DeleteAsksFirst) {
  env_.Open("/h/C/QM/DATA/OLD.GL6", OpenMode::kReadWriteCreate);
  EXPECT_FALSE(Run("5<ENTER>2<ENTER>OLD.GL6<ENTER>C:\\QM\\DATA<ENTER>N<ENTER><ENTER><ESC>"));
  EXPECT_TRUE(env_.Exists("/h/C/QM/DATA/OLD.GL6"));
  EXPECT_FALSE(Run("5<ENTER>2<ENTER>old.gl6<ENTER>C:\\QM\\DATA<ENTER>Y<ENTER><ENTER><ESC>"));
  EXPECT_FALSE(env_.Exists("/h/C/QM/DATA/OLD.GL6"));
  EXPECT_NE(Screens().find("*** File Deleted ***"), std::string::npos);
}

TEST_F(DosUtilitiesTest, DirectoryReviewTakesADriveOrAPathWithABackslash) {
  env_.Open("/h/C/QM/DATA/CAB0387.GL1", OpenMode::kReadWriteCreate);
  // "C:" counts as empty and returns to the menu.
  EXPECT_FALSE(Run("1<ENTER>C:<ENTER><ESC>"));
  EXPECT_EQ(Screens().find("Directory of"), std::string::npos);
  EXPECT_FALSE(Run("1<ENTER>C:\\QM\\DATA<ENTER><F2>C<ENTER><ENTER><ESC>"));
  const std::string screens = Screens();
  EXPECT_NE(screens.find("Directory of C:\\QM\\DATA\\  (1 File(s))"), std::string::npos) << screens;
  EXPECT_NE(screens.find("CAB0387.GL1"), std::string::npos);
  EXPECT_NE(screens.find("Directory of C:  (1 File(s))"), std::string::npos);
  EXPECT_NE(screens.find("QM\\"), std::string::npos);
}

// The listing starts below the question and its reply, which stay as typed.
TEST_F(DosUtilitiesTest, DirectoryReviewKeepsTheQuestionAndTheReply) {
  env_.MakeDirectories("/h/C/QM/DATA/SUBDIR01");
  env_.Open("/h/C/QM/DATA/CAB0387.GL1", OpenMode::kReadWriteCreate);
  const std::string question = "***** What drive/subdirectory do you want to review ? ";
  for (const std::string reply : {"C:\\QM\\DATA", "C:\\QM\\DATA\\SUBDIR01"}) {
    EXPECT_FALSE(Run("1<ENTER>" + reply + "<ENTER><ENTER><ESC>"));
    const std::string screens = Screens();
    const size_t header = screens.find("Directory of " + reply + "\\  (");
    ASSERT_NE(header, std::string::npos) << screens;
    const size_t start = screens.rfind("--- screen", header);
    std::istringstream screen(screens.substr(start, screens.find("--- screen", header) - start));
    std::vector<std::string> rows;
    for (std::string row; std::getline(screen, row);) rows.push_back(row);
    ASSERT_GE(rows.size(), 7u) << screens;
    // rows[0] is the screen's own line: row r of the screen is rows[r + 1].
    EXPECT_EQ(rows[4], question + reply) << screens;
    EXPECT_EQ(rows[6].rfind("Directory of " + reply, 0), 0u) << screens;
  }
}

TEST_F(DosUtilitiesTest, PrinterCodesGoToThePrinterAsOneLine) {
  const std::string printed = "/h/printed";
  setenv("QM_PRINT", printed.c_str(), 1);
  EXPECT_FALSE(Run("5<ENTER>5<ENTER>27/256<ENTER>27/15<ENTER><ENTER><ESC>"));
  unsetenv("QM_PRINT");
  auto file = env_.Open(printed, OpenMode::kReadOnly);
  std::string text(static_cast<size_t>(file->Size()), '\0');
  file->ReadAt(0, reinterpret_cast<uint8_t*>(text.data()), text.size());
  EXPECT_EQ(text, "\x1b\x0f\r\n");
}

TEST_F(DosUtilitiesTest, OtherCommandsKeepTheirCase) {
  EXPECT_TRUE(Run("5<ENTER>6<ENTER>ls -l<ENTER><F1>tar czf b.tgz .<ENTER><F2>Y<ENTER>"));
  EXPECT_EQ(Batch(), std::string("QM\r\nls -l\r\ntar czf b.tgz .\r\nLOADER\r\n\x1a"));
}

}  // namespace
}  // namespace qm
