// The report viewer on the screen model: pausing, paging back and forth,
// sideways scrolling, F3, and a terminal wider than 80 columns.
#include "qmlib/services/report_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"
#include "qmlib/services/library.h"

namespace qm {
namespace {

// A library on a scripted terminal whose screens go to a file; Screens()
// reads them back, each as its 25 rows.
struct ViewerRig {
  TestDir dir;
  MemFileEnv env;
  Session session = Session::Create("/h/S");
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Library> lib;
  std::unique_ptr<ReportViewer> viewer;

  explicit ViewerRig(const std::string& keys, int columns = 80) {
    terminal = std::make_unique<ScriptedTerminal>(ParseKeyScript(keys), TerminalState{}, dir / "screens");
    terminal->SetColumns(columns);
    lib = std::make_unique<Library>(session, env, *terminal);
    viewer = std::make_unique<ReportViewer>(*lib);
  }
  std::vector<std::vector<std::string>> Screens() const {
    std::ifstream in(dir / "screens");
    std::vector<std::vector<std::string>> screens;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("--- screen", 0) == 0)
        screens.emplace_back();
      else if (!screens.empty())
        screens.back().push_back(line);
    }
    return screens;
  }
  bool AllKeysRead(size_t n) const { return terminal->State().keyPosition == n; }
};

std::string Numbered(int n) { return "line " + std::to_string(n); }

// Three heading rows leave rows 3-23 for lines: 21 a page.
TEST(ReportViewer, PausesAtEachFullScreenAndPagesBackAndForth) {
  ViewerRig rig("<PGUP><ENTER><PGUP><PGDN><DOWN><PGDN><ENTER>");
  rig.viewer->Begin({"Title", "Company", "Heading"});
  for (int k = 1; k <= 30; ++k) rig.viewer->Add(Numbered(k));
  EXPECT_EQ(rig.viewer->Finish("Press ENTER to return :"), key_codes::kEnter);
  EXPECT_TRUE(rig.AllKeysRead(7));

  const auto screens = rig.Screens();
  ASSERT_EQ(screens.size(), 7u);
  // 1: the first full page; PgUp at the top changes nothing (2).
  for (int s : {0, 1}) {
    EXPECT_EQ(screens[s][0], "Title");
    EXPECT_EQ(screens[s][2], "Heading");
    EXPECT_EQ(screens[s][3], "line 1");
    EXPECT_EQ(screens[s][23], "line 21");
    EXPECT_EQ(screens[s][24].rfind(ReportViewer::kPausePrompt, 0), 0u) << screens[s][24];
    // The first page tells where it stands, as every later one does.
    EXPECT_NE(screens[s][24].find("PgUp/PgDn  Lines 1-21"), std::string::npos) << screens[s][24];
  }
  // 3: ENTER went on; the last page ends with the prompt below its line.
  EXPECT_EQ(screens[2][3], "line 22");
  EXPECT_EQ(screens[2][11], "line 30");
  EXPECT_EQ(screens[2][12].rfind("Press ENTER to return :", 0), 0u) << screens[2][12];
  // 4: PgUp went back to the first page, the end prompt on the bottom row.
  EXPECT_EQ(screens[3][3], "line 1");
  EXPECT_EQ(screens[3][23], "line 21");
  EXPECT_NE(screens[3][24].find("Lines 1-21"), std::string::npos) << screens[3][24];
  // 5: PgDn came forward again; 6: DOWN at the newest page stays; 7: PgDn
  // at the end does not leave, ENTER does.
  EXPECT_EQ(screens[4][3], "line 22");
  EXPECT_EQ(screens[5][3], "line 22");
  EXPECT_EQ(screens[6][3], "line 22");
}

TEST(ReportViewer, RightAndLeftScrollHeadingsAndLinesTogether) {
  const std::string wide = std::string(100, '-') + "END OF A WIDE LINE";  // 118 columns
  ViewerRig rig("<RIGHT><RIGHT><RIGHT><LEFT><ENTER>");
  const std::string heading = "0123456789012345678901234567890123456789ABCDEFGHIJ";
  rig.viewer->Begin({heading, "", ""});
  rig.viewer->Add(wide);
  rig.viewer->Finish("End :");
  const auto screens = rig.Screens();
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(screens[0][3], wide.substr(0, 80));
  EXPECT_EQ(screens[1][0], heading.substr(20));
  EXPECT_EQ(screens[1][3], wide.substr(20, 80));
  // The widest line is 118: the view stops at column 39, the last 80 shown.
  EXPECT_EQ(screens[3][3], wide.substr(38));
  EXPECT_NE(screens[3][4].find("Columns 39-118 of 118"), std::string::npos) << screens[3][4];
  EXPECT_EQ(screens[4][3], wide.substr(18, 80));
  // Finishing gives the program its 80-column screen back, from column 1.
  EXPECT_EQ(rig.lib->screen().columns(), Screen::kColumns);
}

TEST(ReportViewer, AWideTerminalShowsTheWholeLine) {
  const std::string wide = std::string(120, 'x') + "132";  // 123 columns
  ViewerRig rig("<RIGHT><ENTER>", 132);
  rig.viewer->Begin({"Title", "", ""});
  rig.viewer->Add(wide);
  EXPECT_EQ(rig.lib->screen().columns(), 132);
  rig.viewer->Finish("End :");
  const auto screens = rig.Screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0][3], wide);
  // Nothing to scroll to: RIGHT leaves the view where it is.
  EXPECT_EQ(screens[1][3], wide);
  EXPECT_EQ(rig.lib->screen().columns(), Screen::kColumns);
  EXPECT_EQ(rig.lib->screen().RowText(3), wide.substr(0, 80));
}

TEST(ReportViewer, F3AtAPauseStopsTheReport) {
  for (const char* key : {"<F3>", "<ESC>"}) {
    ViewerRig rig(key);
    rig.viewer->Begin({"T", "", ""});
    for (int k = 1; k <= 40; ++k) rig.viewer->Add(Numbered(k));
    EXPECT_TRUE(rig.viewer->halted()) << key;
    EXPECT_TRUE(rig.AllKeysRead(1));
    // Nothing after the halt was shown: the screen still holds page one.
    EXPECT_EQ(rig.lib->screen().RowText(23), "line 21");
  }
}

// The program drew its own headings above the scrolling area and printed a
// line into it; the viewer takes both as they stand, and without a prompt
// hands the screen back with room below the last line.
TEST(ReportViewer, StartsFromTheScreenTheProgramDrew) {
  ViewerRig rig("<ENTER>");
  Library& lib = *rig.lib;
  lib.Print("***** Listing *****");
  lib.NewLine();
  lib.Print(" Line  Amount");
  lib.NewLine();
  lib.SetScrollTop(2);
  lib.Print("Posting, pass 1");
  lib.NewLine();
  rig.viewer->BeginFromScreen();
  for (int k = 1; k <= 20; ++k) rig.viewer->Add(Numbered(k));
  // 21 lines on a page of 22 leave one row: asking for three pauses first.
  rig.viewer->Finish("", 3);
  const auto screens = rig.Screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0][0], "***** Listing *****");
  EXPECT_EQ(screens[0][2], "Posting, pass 1");
  EXPECT_EQ(screens[0][22], "line 20");
  EXPECT_EQ(lib.screen().scrollTop(), 2);
  EXPECT_EQ(lib.screen().row(), 2);  // a fresh page: the program's text goes on at the top
  lib.Print("The General Ledger has been updated.");
  EXPECT_EQ(lib.screen().RowText(2), "The General Ledger has been updated.");
  EXPECT_EQ(lib.screen().RowText(0), "***** Listing *****");
}

}  // namespace
}  // namespace qm
