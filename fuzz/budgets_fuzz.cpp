// Any bytes as a budget file: the damage check, and on a sound file the
// searches and every record.
#include "formats/budget_file.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qm::fuzz::ReadFile(data, size, [](qm::RecordFiles& files, size_t size) {
    files.OpenDataFile(7, qm::kBudgetRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
    const std::string damage = qm::BudgetFileDamage(files, 7, size);
    // Damage in a file of whole records is in one of its records (out of
    // order after the one before it, or an amount no budget holds).
    Check(damage.empty() || size % qm::kBudgetRecordLength != 0 || files.RecordCount(7) >= 1);
    if (!damage.empty()) return;
    qm::BudgetFile budgets(files, 7);
    const int n = budgets.Count();
    for (int r = 1; r <= n && r < 16; ++r) {
      const qm::BudgetRecord b = budgets.Read(r);
      for (int m = 1; m <= qm::kBudgetMonths; ++m) (void)b.MonthBudget(m);
      if (b.IsDeletionMarker()) continue;
      const qm::SearchResult found = budgets.Find(b.BudgetAccount());
      Check(found.found && found.record == r);
    }
    for (const char* key : {"", "4000", "zzzzzzzzzz", "\xff\xff\xff\xff\xff     "}) {
      const qm::SearchResult at = budgets.Find(key);
      Check(at.record >= 1 && at.record <= n + 1);
    }
  });
}
