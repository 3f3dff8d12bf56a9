#include "dosutil/dos_commands.h"

#include <algorithm>

#include "dosutil/dos_prompts.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// The question and its reply take row 3; the listing starts below them
// after a blank row, its header first.
constexpr int kQuestionRow = 3;
constexpr int kHeaderRow = 5;
constexpr int kDirectoryColumns = 5;
constexpr int kDirectoryColumnWidth = 16;
constexpr int kDirectoryFirstRow = kHeaderRow + 1;
constexpr int kDirectoryRows = 16;

void ListDirectory(Frame& f, const std::string& resolved) {
  const std::string dir = HostDirectoryOf(f.drives, resolved);
  FileEnv& env = f.drives.env();
  if (!env.IsDirectory(dir)) throw RunTimeError(kErrPathNotFound, resolved, "no such directory");
  std::vector<std::string> names;
  for (const std::string& entry : env.ListDirectory(dir))
    names.push_back(env.IsDirectory(dir + "/" + entry) ? entry + "\\" : entry);
  std::sort(names.begin(), names.end());
  const int perPage = kDirectoryColumns * kDirectoryRows;
  size_t shown = 0;
  do {
    f.LocateAt(kHeaderRow, 0);
    f.ClearToEndOfScreen();
    f.Print("Directory of " + resolved + "  (" + std::to_string(names.size()) + " File(s))");
    for (int k = 0; k < perPage && shown < names.size(); ++k, ++shown) {
      f.LocateAt(kDirectoryFirstRow + k / kDirectoryColumns, (k % kDirectoryColumns) * kDirectoryColumnWidth);
      f.Print(names[shown].substr(0, kDirectoryColumnWidth - 1));
    }
    if (shown < names.size()) {
      f.LocateAt(kDirectoryFirstRow + kDirectoryRows, 0);
      f.Print("Press ENTER for more :");
      f.InputLine();
    }
  } while (shown < names.size());
}

}  // namespace

void ReviewDirectory(Frame& f) {
  for (;;) {
    f.LocateAt(kQuestionRow, 0);
    f.ClearToEndOfScreen();
    const std::string reply =
        CheckDriveReply(AskInCapitals(f, "***** What drive/subdirectory do you want to review ?"));
    if (reply.empty()) return;
    try {
      ListDirectory(f, ResolveDriveEntry(reply));
    } catch (const RunTimeError& e) {
      UnableToExecute(f, e);
      return;
    }
    f.LocateAt(23, 0);
    f.Print("***** Press ENTER to continue (F2 to review another directory) :");
    if (f.InputLine() != "*") return;
  }
}

}  // namespace qm
