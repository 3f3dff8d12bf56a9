/*
 * Merges the month's ledgers of an entity's members into one ledger. ConsolidateEntity drives the
 * run: it has an entity chosen and checked, then calls ConsolidateMember for each member in turn,
 * which feeds that ledger's accounts to one Consolidator held in memory. Once no member has proved
 * damaged, the merged records go to the work file and then, through ReplaceFileDurably, into the
 * consolidated ledger. The Consolidator and the headerTaken flag are shared by the member calls,
 * and ProgressLine carries the cursor column from one print to the next.
 */
#include "consolidation/consolidate.h"

#include <algorithm>
#include <vector>

#include "consolidation/consolidator.h"
#include "consolidation/file_slots.h"
#include "consolidation/member_check.h"

namespace qm {
namespace {

constexpr int kMarkColumn = 60;
constexpr int kLedgerPathSlot = 1;
const char* const kTitle = "Perform Consolidation";

// kLeftOut lets the run go on with the next member; kDamaged ends it, after ConsolidateMember has
// already told the user why.
enum class MemberOutcome { kConsolidated, kLeftOut, kDamaged };

// The cursor's column on the current line as the consolidation prints it,
// so that the progress marks can stand at a fixed column.
class ProgressLine {
 public:
  explicit ProgressLine(Frame& f) : f_(f) {}

  void NewLine(const std::string& text) {
    f_.NextLine();
    f_.Print(text);
    // The column is the length of the text, which holds because NextLine starts a fresh line.
    // Anything printed on this line past this class would put the marks in the wrong place.
    column_ = static_cast<int>(text.size());
  }
  // " * " at column 60 or 61, alternately.
  void Mark(int k) {
    // After a text of 30 characters, k = 2 aims at column 60: 30 spaces, then the mark, which
    // leaves the cursor at 63. k = 3 aims at 61, so two '\x1d' move it back and the new mark
    // overprints the old one, ending at 64.
    const int to = kMarkColumn + (k % 2);
    std::string moves;
    if (to >= column_)
      moves.assign(static_cast<size_t>(to - column_), ' ');
    else
      moves.assign(static_cast<size_t>(column_ - to), '\x1d');
    f_.Print(moves + " * ");
    column_ = to + 3;
  }

 private:
  Frame& f_;
  int column_ = 0;
};

// A window that says why nothing was consolidated.
void Refuse(Frame& f, const std::string& why) {
  // For use before WriteConsolidatedLedger only, since the message promises that the consolidated
  // ledger is unchanged.
  f.AskInWindow("{16}" + why + "|Nothing was consolidated; the consolidated ledger is unchanged.");
}

// With prefix C, designation AB and period 0387 this gives CAB0387.GL1. Members and the
// consolidated ledger are named by the same rule.
std::string LedgerName(const Frame& f, const std::string& designation) {
  return f.FilePrefix + designation + f.CurrentPeriod + ".GL1";
}

// Leaves kWorkFile open, held alone and without records. Old records have to go first: the new
// ones are written from record 1 on, and a shorter result would leave the rest of a longer old
// file behind them.
void OpenEmptyWorkFile(Frame& f) {
  const std::string& path = f.DataPath[kLedgerPathSlot];
  f.CurrentFile = kWorkFileName;
  f.files.OpenDataFile(kWorkFile, kLedgerRecordLength, path, kWorkFileName, LockMode::kAlone);
  if (f.files.RecordCount(kWorkFile) == 0) return;
  f.files.DeleteDataFile(kWorkFile, path, kWorkFileName);
  f.files.OpenDataFile(kWorkFile, kLedgerRecordLength, path, kWorkFileName, LockMode::kAlone);
}

void ShowHeading(Frame& f, const EntityRecord& entity) {
  f.ClearScreen();
  PrintAt(f, 0, 10, std::string("*** ") + kTitle + " ***");
  f.NextLine();
  f.NextLine();
  std::string line = "Entity # : " + std::to_string(entity.EntityNumber());
  // The name starts at column 25, or one space after the number if that is longer. "Entity # : 50"
  // has 13 characters and is filled up to 25.
  line.resize(std::max<size_t>(line.size() + 1, 25), ' ');
  f.Print(line + entity.EntityName());
  f.ScrollTop = 4;
  f.SetScrollTop();
}

// The size of the member's ledger file, in bytes.
uint64_t LedgerBytes(Frame& f, const std::string& path, const std::string& name) {
  // Stays 0 if the look at the file is given up after an error, and the caller treats 0 like a
  // missing ledger.
  uint64_t size = 0;
  RunTrapped(
      f.files.errorTrap(), [&] { return "looking at " + name; },
      [&] { size = f.files.env().Open(f.files.ResolvePath(path, name), OpenMode::kReadOnly)->Size(); });
  return size;
}

MemberOutcome ConsolidateMember(Frame& f, ProgressLine& screen, Consolidator& work, const EntityRecord& entity, int j,
                                bool* headerTaken) {
  const std::string d = MemberFileDesignation(entity, j);
  const std::string who = "member " + std::to_string(j) + ", " + d;
  const std::string& path = f.DataPath[kLedgerPathSlot];
  const std::string name = LedgerName(f, d);
  f.CurrentFile = name;
  // Settled before the open below, because kReadWriteCreate would create a missing file. A file of
  // zero bytes counts as no ledger too.
  const uint64_t size = f.files.FileExists(path, name) ? LedgerBytes(f, path, name) : 0;
  if (size == 0) {
    screen.NewLine("--> " + d + " HAS NO LEDGER FOR THIS MONTH (" + name + "): LEFT OUT");
    return MemberOutcome::kLeftOut;
  }
  if (size % kLedgerRecordLength != 0) {
    Refuse(f, "The ledger of " + who + " (" + name + "), is damaged:|its last record is cut short.");
    return MemberOutcome::kDamaged;
  }
  // Held alone while it is read, so that no posting changes it halfway;
  // never written.  Locks need a file open for writing.
  const OpenMode mode = f.ShareMode > 0 ? OpenMode::kReadWriteCreate : OpenMode::kReadOnly;
  f.files.OpenDataFile(kMemberLedgerFile, kLedgerRecordLength, path, name, LockMode::kAlone, mode);
  const int count = f.files.RecordCount(kMemberLedgerFile);
  f.files.ReadRecord(kMemberLedgerFile, 1);
  const LedgerHeader header = LedgerHeader::From(f.files.Buffer(kMemberLedgerFile));
  screen.NewLine("--> CONSOLIDATING FOR " + header.CompanyNameField());
  // A member that was left out never gets here. If member 1 has no ledger, the header comes from
  // member 2.
  if (!*headerTaken) work.TakeHeader(header.bytes.data());
  *headerTaken = true;
  const double factor = ScaleFactor(entity.MemberPercent(j));
  // Record 1 is the header, so the accounts start at 2. Records with a status byte of 0 are
  // skipped, though they still move the progress mark.
  for (int k = 2; k <= count; ++k) {
    screen.Mark(k);
    f.files.ReadRecord(kMemberLedgerFile, k);
    const uint8_t* account = f.files.Buffer(kMemberLedgerFile);
    if (account[ledger_fields::kStatus.offset] == 0) continue;
    try {
      work.Merge(account, factor);
    } catch (const RunTimeError& error) {
      // Only an overflow is put down to the member's amounts and turned into a refusal; other
      // errors pass on to the caller unchanged.
      if (error.number() != kErrOverflow) throw;
      f.files.CloseDataFile(kMemberLedgerFile);
      Refuse(f, "The ledger of " + who + " (" + name + "), is damaged:|account " +
                    GetTrimmedField(account, ledger_fields::kAccountNumber) + " of record " + std::to_string(k) +
                    " brings an amount beyond what a ledger can hold.");
      return MemberOutcome::kDamaged;
    }
  }
  f.files.CloseDataFile(kMemberLedgerFile);
  return MemberOutcome::kConsolidated;
}

// Writes the consolidated ledger; false when the user chose to skip it
// after an error (the previous one then stands).
bool WriteConsolidatedLedger(Frame& f, const EntityRecord& entity, const Consolidator& work) {
  // Entity 57 gives designation 57 and, with prefix C and period 0387, the name C570387.GL1. The
  // remainder keeps the designation to two digits at most.
  const std::string designation = std::to_string(entity.EntityNumber() % 100);
  const std::string& path = f.DataPath[kLedgerPathSlot];
  const std::string name = LedgerName(f, designation);
  const std::string temporary = f.FilePrefix + designation + f.CurrentPeriod + ".TMP";
  f.CurrentFile = name;
  // The previous consolidated ledger is held alone until it is replaced:
  // nobody is reading it halfway through the change.
  const bool replacing = f.files.FileExists(path, name);
  // Opened only if it exists, so that a first consolidation does not leave an empty ledger under
  // the final name.
  if (replacing) f.files.OpenDataFile(kConsolidatedFile, kLedgerRecordLength, path, name, LockMode::kAlone);
  // Built before the trapped step, so a retry after an error writes the same bytes again without
  // merging anew.
  const std::vector<uint8_t> bytes = work.ConsolidatedLedger();
  const bool written = RunTrapped(
      f.files.errorTrap(), [&] { return "writing the consolidated ledger " + name; },
      [&] {
        ReplaceFileDurably(f.files.env(), f.files.ResolvePath(path, temporary), f.files.ResolvePath(path, name), bytes);
      });
  if (replacing) f.files.CloseDataFile(kConsolidatedFile);
  return written;
}

}  // namespace

void ReplaceFileDurably(FileEnv& env, const std::string& temporary, const std::string& target,
                        std::span<const uint8_t> bytes) {
  try {
    {
      // The inner block closes the file before the rename. Sync comes before the rename as well,
      // so the target name never passes to contents that have not yet been written out.
      const std::unique_ptr<File> file = env.Open(temporary, OpenMode::kReadWriteCreate);
      // A temporary file left by an earlier failure may be longer.
      file->Truncate(0);
      file->WriteAt(0, bytes.data(), bytes.size());
      file->Sync();
    }
    env.Rename(temporary, target);
  } catch (const RunTimeError&) {
    try {
      if (env.Exists(temporary)) env.Remove(temporary);
    } catch (const RunTimeError&) {
      // The first failure is the one to report.
    }
    // The cleanup's own handler has ended by now, so this passes on the error that stopped the
    // replacement.
    throw;
  }
}

void ConsolidateEntity(Frame& f, ConsolidationState& state) {
  EntityFile entities = OpenEntityFile(f, state, LockMode::kPosting);
  // Entities are counted from record 2, so a last entity below 2 means that none is on file.
  if (entities.LastEntity() < 2) {
    ShowNoEntities(f);
    return;
  }
  StartScreen(f, kTitle);
  const int record = AskEntityOnFile(f, entities);
  if (record == 0) return;
  const EntityRecord entity = entities.ReadEntity(record);
  const std::string refusal = CheckMembers(f, kRegisterFile, entity);
  if (!refusal.empty()) {
    Refuse(f, refusal);
    return;
  }

  // Comes after the member check, so a refused entity leaves the old work file as it was.
  OpenEmptyWorkFile(f);
  ShowHeading(f, entity);
  ProgressLine screen(f);
  Consolidator work(entity.EntityNameField());
  bool headerTaken = false;
  const int members = std::min(entity.MemberCount(), kMaxMembers);
  // The order matters: the first member with a ledger supplies the header. A damaged member
  // returns before anything is written to the consolidated ledger.
  for (int j = 1; j <= members; ++j)
    if (ConsolidateMember(f, screen, work, entity, j, &headerTaken) == MemberOutcome::kDamaged) return;
  const std::vector<uint8_t> workFile = work.WorkFile();
  f.CurrentFile = kWorkFileName;
  f.files.WriteRecords(kWorkFile, 1, static_cast<int>(workFile.size() / kLedgerRecordLength), workFile.data());
  f.files.CloseDataFile(kWorkFile);

  f.NextLine();
  screen.NewLine("*** Executing final consolidation process ***");
  // False means that the user gave up after an error; the closing message then says that the
  // previous ledger stands.
  const bool written = WriteConsolidatedLedger(f, entity, work);
  f.NextLine();
  screen.NewLine(written ? "*** Consolidation Complete ***"
                         : "*** The consolidated ledger was not replaced: the previous one stands ***");
  f.NextLine();
  screen.NewLine("Press ENTER to continue : ");
  f.InputLine();
}

}  // namespace qm
