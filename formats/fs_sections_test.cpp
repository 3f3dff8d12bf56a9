/*
 * Checks the section rules from three sides: lookup by the rule and by a file, refusal of
 * malformed lines, and reading the installation's file. The last runs over an in-memory file
 * system in which drive S: lies at /h/S, so the section file is set and replaced there within one
 * test.
 */
#include "formats/fs_sections.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

TEST(FsSections, TheRuleAndAFileOverridingItLineByLine) {
  const FsSectionRules rule;
  struct Case {
    int fsLine;
    FsSection section;
  } cases[] = {{0, FsSection::kAssets},       {19, FsSection::kAssets}, {20, FsSection::kLiabilities},
               {39, FsSection::kLiabilities}, {40, FsSection::kEquity}, {49, FsSection::kEquity},
               {50, FsSection::kIncome},      {59, FsSection::kIncome}, {60, FsSection::kExpenses},
               {99, FsSection::kExpenses}};
  // Both edges of each section when the first income line is 50: income ends at 59, ten lines from
  // 50.
  for (const Case& c : cases) EXPECT_EQ(rule.SectionOf(c.fsLine, 50), c.section) << c.fsLine;
  EXPECT_EQ(rule.SectionOf(35, 30), FsSection::kIncome);  // the first income line moves the rest
  // Ten lines from 30 end at 39, so 45 is an expense here, not equity.
  EXPECT_EQ(rule.SectionOf(45, 30), FsSection::kExpenses);
  const FsSectionRules file =
      ParseFsSectionRules("# equity before liabilities\n20-29 Liabilities\n30-39 Equity   # owners\n40 Liabilities\n");
  EXPECT_EQ(file.SectionOf(35, 50), FsSection::kEquity);
  EXPECT_EQ(file.SectionOf(40, 50), FsSection::kLiabilities);
  EXPECT_EQ(file.SectionOf(41, 50), FsSection::kEquity);    // no range: the rule
  EXPECT_EQ(file.SectionOf(75, 50), FsSection::kExpenses);  // no range: the rule
  // As a Windows editor saves it: a byte-order mark, CR LF line ends.
  const FsSectionRules edited = ParseFsSectionRules(
      "\xEF\xBB\xBF"
      "30-39 Equity\r\n40 Liabilities\r\n");
  // The range stands right after the byte-order mark, so it parses only when the mark is removed
  // first; otherwise the word would not begin with a digit.
  EXPECT_EQ(edited.SectionOf(30, 50), FsSection::kEquity);
  EXPECT_EQ(edited.SectionOf(40, 50), FsSection::kLiabilities);
}

TEST(FsSections, AMalformedLineIsNamed) {
  // The good line in front shows that one bad line refuses the whole text.
  for (const char* bad : {"1-9 Asset\n", "9-1 Assets\n", "x Assets\n", "1-9\n", "1-9 Assets extra\n", "100 Assets\n"})
    EXPECT_THROW(ParseFsSectionRules(std::string("2 Assets\n") + bad), std::runtime_error) << bad;
  try {
    ParseFsSectionRules("1-9 Assets\n1-9 Asset\n");
    ADD_FAILURE() << "a misspelt section was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

TEST(FsSections, TheInstallationsFileOrTheRule) {
  MemFileEnv env;
  env.MakeDirectories("/h/S");
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  EXPECT_TRUE(ReadFsSectionRules(files, "S:\\").ranges.empty());
  const std::string text = "30-39 Equity\n";
  env.SetContents("/h/S/FSSECT.TXT", std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(ReadFsSectionRules(files, "S:\\").SectionOf(31, 50), FsSection::kEquity);
  const std::string bad = "30-39 Equity\n40 Owners\n";
  env.SetContents("/h/S/FSSECT.TXT", std::vector<uint8_t>(bad.begin(), bad.end()));
  try {
    ReadFsSectionRules(files, "S:\\");
    ADD_FAILURE() << "a damaged section file was taken";
  } catch (const RunTimeError& e) {
    // The parser's std::runtime_error must arrive as a RunTimeError that still carries the line
    // number.
    EXPECT_EQ(e.number(), kErrFileDamaged);
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qm
