/*
 * Collects the chosen client's paths and dates from the frame, and shows a long message broken at
 * blanks into window lines of at most 60 characters.
 */
#include "bankimport/import_frame.h"

#include <vector>

#include "frame/client_selection.h"

namespace qm {

ImportTarget TargetOf(const Frame& f) {
  ImportTarget t;
  t.designation = f.Designation;
  t.period = f.CurrentPeriod;
  t.systemDate = f.SystemDate;
  t.programPath = f.DataPath[0];
  t.ledgerPath = f.DataPath[static_cast<size_t>(DataFileName(f, DataFile::kLedger).slot)];
  t.dataPath = f.DataPath[static_cast<size_t>(DataFileName(f, DataFile::kBatch).slot)];
  return t;
}

void NoticeLines(Frame& f, std::string_view title, std::string_view text) {
  constexpr size_t kWidth = 60;
  std::vector<std::string> lines;
  while (text.size() > kWidth) {
    // A blank at index 60 still counts, giving a full 60-character line. With no blank, or just
    // one at the very start, the text is cut at 60 in mid-word.
    size_t cut = text.rfind(' ', kWidth);
    if (cut == std::string_view::npos || cut == 0) cut = kWidth;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
  f.Bell();
  f.OpenWindow(title, static_cast<int>(lines.size()));
  for (const std::string& line : lines) f.ShowInWindow(line);
  f.ShowInWindow("Press ENTER to continue ::");
  f.CloseWindow();
}

}  // namespace qm
