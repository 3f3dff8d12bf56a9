/*
 * Runs the add, change and delete loops on one shared entity, form and file handle. The menu takes
 * the lock the action needs and finds the last entity again before handing over; each loop then
 * repeats until the entity number is left empty. Adding and changing edit the entity in memory and
 * write it only when validation returns true, so an abandoned entry leaves the file as it was.
 * Deleting asks for a yes instead.
 */
#include "consolidation/entity_maintenance.h"

#include <cmath>
#include <string>

#include "consolidation/file_slots.h"
#include "consolidation/member_check.h"
#include "frame/ask_choice.h"

namespace qm {
namespace {

constexpr int kAdd = 1;
constexpr int kChange = 2;
constexpr int kDelete = 3;
constexpr int kPromptRow = 22;
constexpr int kInUseRow = 7;

// The empty first entry makes the action numbers 1 to 3 index their own titles.
const std::string kActions[] = {"", std::string("Add a ") + kEntityWord, std::string("Change a ") + kEntityWord,
                                std::string("Delete a ") + kEntityWord};

// The entity on the form and the file it belongs to.  Not copyable: the
// form points into `entity`.
struct Maintenance {
  Maintenance(Frame& frame, EntityFile file)
      : f(frame), entities(file), entity(EntityRecord::New(0)), form(frame, entity.bytes.data()) {}
  Maintenance(const Maintenance&) = delete;
  Maintenance& operator=(const Maintenance&) = delete;

  Frame& f;
  EntityFile entities;
  // Must stay declared before the form, which is constructed from the address of these bytes.
  EntityRecord entity;
  EntityForm form;
};

// The validation prompt: true when the entity is to be written, false when
// F1 abandons it.
bool Validate(Maintenance& m) {
  Frame& f = m.f;
  for (;;) {
    PromptOnRow(f, kPromptRow, "Press ENTER to validate (enter the # to change a field) : ");
    const Reply reply = f.InputLine();
    const double n = reply.value;
    if (n < 0 || n > kEntityFormFields) continue;
    if (n >= 1) {
      // Only a whole number names a field: 3 opens field 3, while 2.5 just brings the prompt back.
      // Values below 1 go on to validation.
      if (n == std::floor(n)) m.form.EnterField(static_cast<int>(n));
      continue;
    }
    const bool abandon = reply == "@";
    // Changes the entity in memory even when F1 was pressed; the callers write nothing in that
    // case.
    m.entity.CompactMembers();
    // Compacting may have moved members to other places, and the refusal below names a member by
    // its new place, so the screen has to show the same numbering.
    m.form.RunForm(FormMode::kShow);
    if (abandon) return false;
    const std::string refusal = CheckMembers(f, kRegisterFile, m.entity);
    if (refusal.empty()) return true;
    f.AskInWindow("{14}" + refusal + "|Change the member, or give it 0 % to remove it.");
  }
}

// --- add -----------------------------------------------------------------------

void AddEntities(Maintenance& m) {
  Frame& f = m.f;
  for (;;) {
    StartScreen(f, kActions[kAdd]);
    int number = 0;
    SearchResult at{};
    for (;;) {
      number = AskEntityNumber(f);
      if (number == 0) return;
      // For a free number this is also the record to insert at. It stays valid through the data
      // entry because the file is held alone while adding.
      at = m.entities.FindEntity(number);
      // Takes away the "already in use" message of an earlier try.
      ClearFrom(f, kInUseRow);
      if (!at.found) break;
      PrintAt(f, kInUseRow, 0, std::string("This ") + kEntityWord + " number is already in use");
    }
    m.entity = EntityRecord::New(number);
    m.form.RunForm(FormMode::kClear);
    ShowEntity(f, m.form, number);
    PrintAt(f, kPromptRow, 0, "Press F2 to skip to validation");
    m.form.RunForm(FormMode::kEnter);
    if (Validate(m)) m.entities.InsertEntity(m.entity, at.record);
  }
}

// --- change --------------------------------------------------------------------

void ChangeEntities(Maintenance& m) {
  Frame& f = m.f;
  RecordFiles& files = f.files;
  for (;;) {
    StartScreen(f, kActions[kChange]);
    const int record = AskEntityOnFile(f, m.entities);
    if (record == 0) return;
    files.LockRecord(kEntityFileNo, record);
    // Copied after the record is locked and before it is shown. The lock lasts through the editing
    // and is released whether or not the entity is written.
    m.entity = EntityRecord::From(files.Buffer(kEntityFileNo));
    ShowEntity(f, m.form, m.entity.EntityNumber());
    if (Validate(m)) m.entities.WriteEntity(record, m.entity);
    files.UnlockRecord(kEntityFileNo);
  }
}

// --- delete --------------------------------------------------------------------

void DeleteEntities(Maintenance& m) {
  Frame& f = m.f;
  for (;;) {
    StartScreen(f, kActions[kDelete]);
    const int record = AskEntityOnFile(f, m.entities);
    if (record == 0) return;
    m.entity = m.entities.ReadEntity(record);
    ShowEntity(f, m.form, m.entity.EntityNumber());
    PromptOnRow(f, kPromptRow, std::string("Do you want to delete this ") + kEntityWord + " ? ");
    // Deleting moves the later entities down one record, so a record number found earlier no
    // longer holds; each round searches afresh.
    if (f.AskYes()) m.entities.DeleteEntity(record);
  }
}

}  // namespace

void MaintainEntities(Frame& f, ConsolidationState& state) {
  Maintenance m(f, OpenEntityFile(f, state, LockMode::kShared));
  for (;;) {
    f.ClearScreen();
    const int action = ChooseFrom(f, "WHAT DO YOU WANT TO DO",
                                  {kActions[kAdd].c_str(), kActions[kChange].c_str(), kActions[kDelete].c_str()});
    if (action < kAdd || action > kDelete) return;
    // Adding and deleting shift other entities' records and so need the file alone; a change
    // rewrites one record in place. The lock comes before the search for the last entity, so that
    // the result cannot go stale.
    f.files.LockDataFile(kEntityFileNo, action == kChange ? LockMode::kPosting : LockMode::kAlone);
    // Another workstation may have added or deleted entities meanwhile.
    m.entities.FindLastEntity();
    if (action == kAdd) AddEntities(m);
    if (action == kChange) ChangeEntities(m);
    if (action == kDelete) DeleteEntities(m);
  }
}

}  // namespace qm
