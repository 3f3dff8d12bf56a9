/*
 * Holds the steps the entity options have in common: opening the file, asking for an entity and
 * showing it. Opening leaves a file with at least its header record and its last entity found, so
 * a search can follow at once. The questions loop until they get a usable answer or an empty one,
 * which comes back as 0. The screen helpers share a fixed layout, with the number on row 2, the
 * question on row 3 and messages from row 5.
 */
#include "consolidation/entity_screens.h"
#include "consolidation/file_slots.h"

#include <cmath>

#include "records/number_text.h"

namespace qm {
namespace {

constexpr int kQuestionRow = 3;
constexpr int kNoMatchRow = 5;
constexpr int kNumberRow = 2;

}  // namespace

EntityFile OpenEntityFile(Frame& f, ConsolidationState& state, LockMode lockMode) {
  f.CurrentFile = kEntityFileName;
  f.files.OpenDataFile(kEntityFileNo, kEntityRecordLength, f.DataPath[0], kEntityFileName, lockMode);
  if (f.files.RecordCount(kEntityFileNo) == 0) {
    std::fill_n(f.files.Buffer(kEntityFileNo), kEntityRecordLength, static_cast<uint8_t>(' '));
    f.files.WriteRecord(kEntityFileNo, 1);
  }
  if (!state.loaded) {
    f.AskInWindow(std::string("{wait=1.5}... Loading ") + kEntityWord + " file from drive/path " + f.DataPath[0]);
    state.loaded = true;
  }
  EntityFile file(f.files, kEntityFileNo);
  // Done before the handle is returned, because PrintEntityReport asks for the last entity
  // straight away.
  file.FindLastEntity();
  return file;
}

void ClearFrom(Frame& f, int row) {
  f.LocateAt(row, 0);
  f.ClearToEndOfScreen();
}

void StartScreen(Frame& f, const std::string& title) {
  f.ClearScreen();
  // The title is passed through the frame's ChoiceQuestion, so it has to be set before ShowTitle.
  f.ChoiceQuestion = title;
  f.ShowTitle();
}

void PrintAt(Frame& f, int row, int column, const std::string& text) {
  f.LocateAt(row, column);
  f.Print(text);
}

void PromptOnRow(Frame& f, int row, const std::string& text) {
  ClearFrom(f, row);
  PrintAt(f, row, 0, text);
  // The text starts in column 0, so its length is the column just after it.
  f.LocateAt(row, static_cast<int>(text.size()));
}

int AskEntityNumber(Frame& f) {
  for (;;) {
    f.LocateAt(kQuestionRow, 0);
    f.ClearToEndOfLine();
    f.Print(std::string("What is the ") + kEntityWord + " file designation ? ");
    const Reply reply = f.InputLine();
    // 0 lies outside 50 to 99 and so cannot be mistaken for an entity.
    if (reply.empty()) return 0;
    const double n = reply.value;
    if (IsEntityNumber(n) && n == std::floor(n)) return static_cast<int>(n);
    f.OpenWindow("Must be 50 to 99", 8);
    f.ShowInWindow("Consolidation entities are assigned file numbers from");
    f.ShowInWindow("50 to 99. Press ENTER to re-try :");
    f.CloseWindow();
  }
}

int AskEntityOnFile(Frame& f, EntityFile& file) {
  for (;;) {
    const int number = AskEntityNumber(f);
    if (number == 0) return 0;
    const SearchResult at = file.FindEntity(number);
    // Cleared only once a reply is in, so the "No Match" message stays readable while the question
    // is asked again.
    ClearFrom(f, kNoMatchRow);
    if (at.found) return at.record;
    PrintAt(f, kNoMatchRow, 0, ">>> No Match Found <<<");
  }
}

void ShowEntity(Frame& f, EntityForm& form, int number) {
  // Clearing from row 2 also removes the question on row 3 before the form is drawn.
  ClearFrom(f, kNumberRow);
  PrintAt(f, kNumberRow, 0, std::string(kEntityWord) + " NO. : " + std::to_string(number));
  form.RunForm(FormMode::kShow);
}

void ShowNoEntities(Frame& f) {
  f.OpenWindow("Note", 8);
  f.ShowInWindow("There are no consolidation entities set up yet,|      so this option cannot be performed.");
  f.ShowInWindow("Press ENTER to continue :");
  f.CloseWindow();
}

}  // namespace qm
