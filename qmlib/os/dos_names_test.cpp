/*
 * Tests DOS name checks, path joining, the drive table and the resolving of names to host paths.
 * Table and letter-case tests run on an in-memory env, while the link test builds real symbolic
 * links in a test directory and uses PosixEnv. Refusals are compared by error number through
 * ErrorOf.
 */
#include "qmlib/os/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

// The temporary stream is closed at the end of the statement, so the file is complete on return.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Gives 0 when the name resolves. An exception of another type is not caught and fails the test.
int ErrorOf(const DriveMap& drives, const std::string& name) {
  try {
    drives.Resolve(name);
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(DosNames, ValidNameParts) {
  for (const char* good : {"CAB0387.GL1", "CONTROL.GL0", "A", "QM", "X~1.BAK"})
    EXPECT_TRUE(IsValidDosNamePart(good)) << good;
  // CP437 letters ("\x82" is e acute, "\x8e" A diaeresis) would be bytes of
  // no UTF-8 name on disk.
  for (const char* bad :
       {"", ".", "..", "A/B", "A\\B", "C:", "A*", "A?", "A|B", "A<", "\x01", "A\x7f", "\x82T\x82.GL1", "\x8e",
        "C\x8e"
        "0387.GL1"})
    EXPECT_FALSE(IsValidDosNamePart(bad)) << bad;
  // The explicit length keeps the zero byte inside the name; a plain C string would end at "A" and
  // be valid.
  EXPECT_FALSE(IsValidDosNamePart(std::string("A\0B", 3)));
}

TEST(DosNames, ValidFileNamesAreEightDotThree) {
  for (const char* good : {"CAB0387.GL1", "A", "NEW.TXT", "X~1.BAK", "12345678.123", "$A-B_C.(1)", "README"})
    EXPECT_TRUE(IsValidDosFileName(good)) << good;
  // "A.B.C" passes the length checks, its extension being the three characters "B.C", and is
  // refused for the second dot.
  for (const char* bad : {"", " ", "...", ".", ".TXT", "A.", "A B.TXT", "123456789", "A.TEXT", "A.B.C", "A+B", "A;B",
                          "A*.TXT", "A?", "\x8e.TXT", "A\\B", "C:X"})
    EXPECT_FALSE(IsValidDosFileName(bad)) << bad;
}

TEST(DosNames, JoinPuts1BackslashBetween) {
  EXPECT_EQ(JoinDosPath("C:\\QM\\DATA\\", "CAB0387.GL1"), "C:\\QM\\DATA\\CAB0387.GL1");
  EXPECT_EQ(JoinDosPath("C:\\QM\\DATA", "CAB0387.GL1"), "C:\\QM\\DATA\\CAB0387.GL1");
  // A colon already ends the drive part, so no backslash is added: "A:X" stays relative to the
  // drive.
  EXPECT_EQ(JoinDosPath("A:", "X"), "A:X");
  EXPECT_EQ(JoinDosPath("", "X"), "X");
}

TEST(DosNames, DrivesFromTheTableOrTheHome) {
  MemFileEnv env;
  env.SetContents("/home/DRIVES", {});
  // Covers a comment, a carriage return before the newline, blanks around "=", a relative
  // directory with a trailing slash, and a line without "=", which is skipped.
  std::string table = "# network data\nD=/mnt/share\r\ne = rel/dir/\nbad line\n";
  env.SetContents("/home/DRIVES", std::vector<uint8_t>(table.begin(), table.end()));
  DriveMap drives(env, "/home/");
  EXPECT_EQ(drives.DriveDirectory('D'), "/mnt/share");
  EXPECT_EQ(drives.DriveDirectory('e'), "/home/rel/dir");
  EXPECT_EQ(drives.DriveDirectory('c'), "/home/C");
  EXPECT_THROW(drives.DriveDirectory('1'), RunTimeError);
}

TEST(DosNames, ResolvesCaseInsensitivelyAndKeepsNewNamesAsBuilt) {
  MemFileEnv env;
  env.SetContents("/h/C/qm/Data/cab0387.gl1", {1});
  DriveMap drives(env, "/h");
  EXPECT_EQ(drives.Resolve("C:\\QM\\DATA\\CAB0387.GL1"), "/h/C/qm/Data/cab0387.gl1");
  // No drive letter means drive C. QM and DATA take the spellings on disk, while the missing last
  // name keeps its capitals.
  EXPECT_EQ(drives.Resolve("\\QM\\DATA\\CAB0487.GL1"), "/h/C/qm/Data/CAB0487.GL1");
  EXPECT_EQ(drives.Resolve("c:qm/data/NEW"), "/h/C/qm/Data/NEW");
}

TEST(DosNames, RefusesNamesThatLeaveTheDrive) {
  MemFileEnv env;
  DriveMap drives(env, "/h");
  // "C:\" and "" leave no name after the drive, "1:" fails as a drive letter, and the others
  // contain a part that is not valid. The env is empty, so no refusal depends on a file.
  for (const char* bad : {"C:\\..\\X", "C:\\QM\\..\\..\\X", "C:\\", "", "1:\\X", "C:\\A*B", "C:\\QM\\.\\X"})
    EXPECT_EQ(ErrorOf(drives, bad), kErrBadFileName) << bad;
}

TEST(DosNames, RefusesLinksPointingOutside) {
  TestDir dir;
  std::filesystem::create_directories(dir / "C/QM");
  std::filesystem::create_directories(dir / "outside");
  Touch(dir / "outside/SECRET");
  std::filesystem::create_directory_symlink(dir / "outside", dir / "C/QM/LINK");
  // The target is never created: a link to a missing file outside must be refused too, or creating
  // through it would write outside the drive.
  std::filesystem::create_symlink(dir / "outside/NEWFILE", dir / "C/QM/DANGLING");
  std::filesystem::create_directory_symlink(dir / "C/QM", dir / "C/INSIDE");
  DriveMap drives(PosixEnv(), dir.path());
  EXPECT_EQ(ErrorOf(drives, "C:\\QM\\LINK\\SECRET"), kErrBadFileName);
  // Found through the listing (written in small letters) is no different.
  EXPECT_EQ(ErrorOf(drives, "C:\\qm\\link\\SECRET"), kErrBadFileName);
  EXPECT_EQ(ErrorOf(drives, "C:\\QM\\dangling"), kErrBadFileName);
  EXPECT_EQ(ErrorOf(drives, "C:\\QM\\DANGLING"), kErrBadFileName);
  // This link leads to C/QM, still under the drive's directory, so following it is allowed even
  // though X does not exist.
  EXPECT_EQ(ErrorOf(drives, "C:\\INSIDE\\X"), 0);
  // A drive whose directory is itself a link: names inside it are inside.
  std::filesystem::create_directory_symlink(dir / "C", dir / "D");
  // Find looks for links below the drive's directory, so D being a link does not itself call for
  // the inside check.
  EXPECT_EQ(ErrorOf(drives, "D:\\QM\\X"), 0);
  // LINK does call for it, and the resolved path is compared with the resolved root of D, which is
  // C's directory.
  EXPECT_EQ(ErrorOf(drives, "D:\\QM\\LINK\\SECRET"), kErrBadFileName);
}

}  // namespace
}  // namespace qm
