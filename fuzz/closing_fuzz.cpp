// Any bytes as a closing-entry file: checked before anything reads its
// entries; one that passes reads whole, every line inside its record.
#include "formats/closing_file.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qm::fuzz::ReadFile(data, size, [](qm::RecordFiles& files, size_t) {
    files.OpenDataFile(5, qm::kClosingRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
    qm::ClosingEntryFile file(files, 5);
    try {
      file.CheckSound();
    } catch (const qm::RunTimeError&) {
      return;
    }
    for (qm::ClosingEntry e : file.ReadAll()) {
      if (!e.InUse()) continue;
      Check(e.LineCount() <= qm::kClosingLines);
      double sum = 0;
      for (int i = 1; i <= e.LineCount(); ++i) sum += e.LineAmount(i) + static_cast<double>(e.LineAccount(i).size());
      (void)sum;
      (void)e.ReversingCopy();
      e.Recount();
      Check(e.UsedLength() == 36 + 18 * e.LineCount());
    }
    (void)file.FirstNotYetPosted();
  });
}
