// Any bytes as a ledger, a client register or a short-record file: the
// readers, searches and the dump must neither fail nor write anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "consolidation/consolidator.h"
#include "consolidation/entity_file.h"
#include "formats/budget_file.h"
#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "records/record_file.h"
#include "tools/dump.h"

namespace {

// Aborts instead of throwing, because the entry point catches RunTimeError as an acceptable answer
// and a broken rule must not pass for one.
void Check(bool ok) {
  if (!ok) std::abort();
}

void ReadAsLedger(qm::RecordFiles& files) {
  files.OpenDataFile(1, qm::kLedgerRecordLength, "C:\\D\\", "F", 1);
  qm::LedgerFile ledger(files, 1);
  const int n = files.RecordCount(1);
  if (n == 0) return;
  const qm::LedgerHeader header = ledger.ReadHeader();
  // Holds for arbitrary bytes: no damage check comes first here, so the header reader itself must
  // keep the month in range.
  Check(header.FiscalYearEndMonth() >= 1 && header.FiscalYearEndMonth() <= 12);
  (void)header.CompanyName();
  (void)header.NewMonthMethod();
  (void)header.FirstIncomeStatementLine();
  const int last = ledger.LastAccountRecord();
  // A ledger with a header and no accounts gives 1, so the result can't be 0 once the empty file
  // has been turned away.
  Check(last >= 1 && last <= n);
  double sum = 0;
  std::vector<std::string> keys;
  ledger.ForEachAccount([&](int, const qm::AccountRecord& a) {
    sum += a.Balance() + a.PeriodActivity() + a.UnclosedBalance() + a.ExtraAmount1() + a.ExtraAmount2();
    (void)a.FsLine();
    if (keys.size() < 8) keys.push_back(a.AccountNumber());
  });
  keys.push_back("");
  keys.push_back("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff");
  for (const std::string& key : keys) {
    const qm::SearchResult r = ledger.FindAccount(key);
    // One past the end is allowed as the place for a missing key: with n = 5 the accepted results
    // are 2 to 6.
    Check(r.record >= 2 && r.record <= n + 1);
  }
}

void ReadAsClients(qm::RecordFiles& files) {
  files.OpenDataFile(2, qm::kClientRecordLength, "C:\\D\\", "F", 1);
  qm::ClientControlFile control(files, 2);
  const int n = files.RecordCount(2);
  for (const char* key : {"AB", "  ", "ZZ", "0"}) {
    const qm::SearchResult r = control.FindClient(key);
    // There is no early return for an empty file here, so the search must cope with n = 0 and
    // answer 1.
    Check(r.record >= 1 && r.record <= n + 1);
  }
}

// A closing-entry file is checked before anything reads its entries; one
// that passes the check reads whole, every line inside its record.
void ReadAsClosingEntries(qm::RecordFiles& files) {
  files.OpenDataFile(5, qm::kClosingRecordLength, "C:\\D\\", "F", 1);
  qm::ClosingEntryFile file(files, 5);
  // Catching the refusal here ends only this reader. If it reached the entry point, the entity,
  // budget and dump readers would be skipped for this share mode.
  try {
    file.CheckSound();
  } catch (const qm::RunTimeError&) {
    return;
  }
  for (qm::ClosingEntry e : file.ReadAll()) {
    if (!e.InUse()) continue;
    // The count is checked before it bounds the loop below, which would otherwise ask for lines
    // beyond those an entry can hold.
    Check(e.LineCount() <= qm::kClosingLines);
    double sum = 0;
    for (int i = 1; i <= e.LineCount(); ++i) sum += e.LineAmount(i) + static_cast<double>(e.LineAccount(i).size());
    (void)sum;
    (void)e.ReversingCopy();
    e.Recount();
    // The length must follow from the count as it stands after Recount: three lines give 36 + 18 *
    // 3 = 90.
    Check(e.UsedLength() == 36 + 18 * e.LineCount());
  }
  (void)file.FirstNotYetPosted();
}

// Any bytes as the entity file: the last entity, the searches, validation;
// and as a member ledger merged into a consolidation.
void ReadAsEntities(qm::RecordFiles& files) {
  files.OpenDataFile(5, qm::kEntityRecordLength, "C:\\D\\", "F", 1);
  qm::EntityFile entities(files, 5);
  const int n = files.RecordCount(5);
  const int last = entities.FindLastEntity();
  // For an empty file the result is still at least 1, which is why the upper limit applies only
  // when n is not 0.
  Check(last >= 1 && (n == 0 || last <= n));
  for (const int number : {50, 75, 99}) {
    const qm::SearchResult r = entities.FindEntity(number);
    // The limit is the last entity, not the record count, so records after it can't be search
    // results. With last = 3, positions 1 to 4 are accepted.
    Check(r.record >= 1 && r.record <= last + 1);
  }
  for (int r = 2; r <= last && r < 6; ++r) {
    qm::EntityRecord e = entities.ReadEntity(r);
    (void)e.EntityName();
    // Goes through every member slot, not just the first MemberCount, and does so before
    // CompactMembers changes the record.
    for (int j = 1; j <= qm::kMaxMembers; ++j) (void)qm::MemberFileDesignation(e, j);
    e.CompactMembers();
    Check(e.MemberCount() <= qm::kMaxMembers);
  }
  files.OpenDataFile(6, qm::kLedgerRecordLength, "C:\\D\\", "F", 1);
  qm::Consolidator work(std::string(30, ' '));
  const int records = files.RecordCount(6);
  for (int r = 1; r <= records && r < 64; ++r) {
    files.ReadRecord(6, r);
    // Record 1 supplies the header and must not be merged as an account. Later records whose first
    // byte is zero are passed over.
    if (r == 1) {
      work.TakeHeader(files.Buffer(6));
    } else if (files.Buffer(6)[0] != 0) {
      try {
        // Even records merge in full and odd ones at 0.6f, which is slightly more than 0.6 once
        // widened to double, so sums with inexact fractions are tried too.
        work.Merge(files.Buffer(6), r % 2 == 0 ? 1.0 : 0.6f);
      } catch (const qm::RunTimeError&) {
        // A sum beyond the MBF range: refused, nothing changed.
      }
    }
  }
  // The result is one header record plus one record per key, so three keys make four records. This
  // must also hold after refused merges and when the input had no records at all.
  Check(work.ConsolidatedLedger().size() == static_cast<size_t>(work.KeyCount() + 1) * qm::kLedgerRecordLength);
}

// Any bytes as a budget file: the damage check, and on a sound file the
// searches and every record.
void ReadAsBudgets(qm::RecordFiles& files, size_t size) {
  files.OpenDataFile(7, qm::kBudgetRecordLength, "C:\\D\\", "F", 1);
  const std::string damage = qm::BudgetFileDamage(files, 7, size);
  Check(damage.empty() || size % qm::kBudgetRecordLength != 0 || files.RecordCount(7) >= 2);
  // The searches below are only required to work on a sound file, so a damaged one stops here.
  if (!damage.empty()) return;
  qm::BudgetFile budgets(files, 7);
  const int n = budgets.Count();
  for (int r = 1; r <= n && r < 16; ++r) {
    const qm::BudgetRecord b = budgets.Read(r);
    for (int m = 1; m <= qm::kBudgetMonths; ++m) (void)b.MonthBudget(m);
    // Find is not required to return deletion markers, so they are read but not looked up.
    if (b.IsDeletionMarker()) continue;
    const qm::SearchResult found = budgets.Find(b.BudgetAccount());
    Check(found.found && found.record == r);
  }
  for (const char* key : {"", "4000", "zzzzzzzzzz", "\xff\xff\xff\xff\xff     "}) {
    const qm::SearchResult at = budgets.Find(key);
    Check(at.record >= 1 && at.record <= n + 1);
  }
}

void Dump(qm::RecordFiles& files, const qm::DumpKind& kind) {
  files.OpenDataFile(3, kind.recordLength, "C:\\D\\", "F", 1);
  std::ostringstream out;
  qm::DumpRecords(files, 3, kind, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  qm::MemFileEnv env;
  env.SetContents("/h/C/D/F", input);
  qm::DriveMap drives(env, "/h");
  for (const int shareMode : {0, 1}) {
    qm::RecordFiles files(drives, shareMode);
    // One try covers all the readers, so the first error that escapes ends this pass and the
    // readers after it don't run. The other share mode still gets its turn with a new RecordFiles.
    try {
      ReadAsLedger(files);
      ReadAsClients(files);
      ReadAsClosingEntries(files);
      ReadAsEntities(files);
      ReadAsBudgets(files, size);
      for (const qm::DumpKind& kind : qm::DumpKinds()) Dump(files, kind);
      for (const int length : {1, 2, 40, 60, 127}) {
        files.OpenDataFile(4, length, "C:\\D\\", "F", 1);
        const int n = files.RecordCount(4);
        // Only whole records may be counted: 100 bytes at length 40 allow at most 2, since 3 * 40
        // = 120 would run past the end.
        Check(n >= 0 && static_cast<size_t>(n) * static_cast<size_t>(length) <= size);
        if (n > 0) files.ReadRecord(4, n);
      }
    } catch (const qm::RunTimeError&) {
      // A clear error is an acceptable answer to a damaged file.
    }
  }
  // Compared after both passes, so a write made by a reader before it threw an error is caught as
  // well.
  Check(env.Contents("/h/C/D/F") == input);
  return 0;
}
