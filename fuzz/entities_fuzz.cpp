// Any bytes as the entity file (the last entity, the searches, the
// members), and as a member ledger merged into a consolidation.
#include <string>

#include "consolidation/consolidator.h"
#include "consolidation/entity_file.h"
#include "formats/ledger_file.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses: odd, the bytes after it are a member ledger
  // merged (under an exclusive lock, the same in either mode: single-user
  // only); even, they are the entity file.
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  if (choice % 2 == 1)
    return qm::fuzz::ReadFile(
        data, size,
        [](qm::RecordFiles& files, size_t) {
          files.OpenDataFile(6, qm::kLedgerRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
          qm::Consolidator work(std::string(30, ' '));
          const int records = files.RecordCount(6);
          for (int r = 1; r <= records && r < 32; ++r) {
            files.ReadRecord(6, r);
            if (r == 1) {
              work.TakeHeader(files.Buffer(6));
            } else if (files.Buffer(6)[0] != 0) {
              try {
                work.Merge(files.Buffer(6), r % 2 == 0 ? 1.0 : 0.6f);
              } catch (const qm::RunTimeError&) {
                // A sum beyond the MBF range: refused, nothing changed.
              }
            }
          }
          Check(work.ConsolidatedLedger().size() == static_cast<size_t>(work.KeyCount() + 1) * qm::kLedgerRecordLength);
        },
        /*shared=*/false);
  return qm::fuzz::ReadFile(data, size, [](qm::RecordFiles& files, size_t) {
    files.OpenDataFile(5, qm::kEntityRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
    qm::EntityFile entities(files, 5);
    const int n = files.RecordCount(5);
    const int last = entities.FindLastEntity();
    Check(last >= 1 && (n == 0 || last <= n));
    for (const int number : {50, 75, 99}) {
      const qm::SearchResult r = entities.FindEntity(number);
      Check(r.record >= 1 && r.record <= last + 1);
    }
    for (int r = 2; r <= last && r < 6; ++r) {
      qm::EntityRecord e = entities.ReadEntity(r);
      (void)e.EntityName();
      for (int j = 1; j <= qm::kMaxMembers; ++j) (void)qm::MemberFileDesignation(e, j);
      e.CompactMembers();
      Check(e.MemberCount() <= qm::kMaxMembers);
    }
  });
}
