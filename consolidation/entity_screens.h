// What the options of QLG424 share: the entity file opened and loaded, the
// entity number question, the entity on the screen.
#pragma once

#include <memory>
#include <string>

#include "consolidation/entity_file.h"
#include "consolidation/entity_form.h"
#include "frame/frame.h"

namespace qm {

inline constexpr const char* kEntityWord = "Consolidation Entity";

// The program's state between options.
struct ConsolidationState {
  // The "Loading" note is shown the first time an option opens the entity
  // file, and again after the date changes.
  bool loaded = false;
};

// Opens the entity file (system path) as file 3 with `lockMode` and finds
// its last entity record.  A file that is missing or empty is created with
// a blank header record (256 blanks), so the options can be used on a new
// installation.
EntityFile OpenEntityFile(Frame& f, ConsolidationState& state, LockMode lockMode);

// Clears the screen below row 1 and shows `title` on the title line.
void StartScreen(Frame& f, const std::string& title);
// Clears from `row` to the end of the screen.
void ClearFrom(Frame& f, int row);
// Prints `text` at row, column.
void PrintAt(Frame& f, int row, int column, const std::string& text);
// Clears from `row` down and prints `text` there, the cursor left after it
// for the reply.
void PromptOnRow(Frame& f, int row, const std::string& text);

// The entity number question on row 3: a number from 50 to 99, or 0 when
// the user typed nothing.  Anything else opens the "Must be 50 to 99"
// window and asks again.
int AskEntityNumber(Frame& f);
// The question until the number is on file (">>> No Match Found <<<" on
// row 5 otherwise): its record, or 0 when the user typed nothing.
int AskEntityOnFile(Frame& f, EntityFile& file);

// "Consolidation Entity NO. : n" on row 2 and the form below it.
void ShowEntity(Frame& f, EntityForm& form, int number);

// The box telling that no entity is set up yet; waits for one reply.
void ShowNoEntities(Frame& f);

}  // namespace qm
