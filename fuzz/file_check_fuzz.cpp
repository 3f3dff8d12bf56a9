// Any bytes as a file of one of the kinds the checks know (the first byte
// chooses): the damage check of the kind, the journal's balance, and the
// readers of batch lines and journal entries.
#include <span>

#include "formats/batch_file.h"
#include "formats/file_check.h"
#include "formats/journal_file.h"
#include "fuzz/fuzz_file.h"

using qm::CheckedFile;
using qm::fuzz::Check;

namespace {

// By the choosing byte; the first three as the seeds of the first version
// of this target chose them.
constexpr CheckedFile kKinds[] = {
    CheckedFile::kBatch,    CheckedFile::kJournal, CheckedFile::kFsLines,   CheckedFile::kClosing,
    CheckedFile::kBudget,   CheckedFile::kReport,  CheckedFile::kFieldFile, CheckedFile::kChangeLog,
    CheckedFile::kEntities, CheckedFile::kConfig,  CheckedFile::kLedger,    CheckedFile::kClientControl,
};

void ReadBatchLines(std::span<const uint8_t> bytes) {
  for (size_t at = 0; at + qm::kBatchRecordLength <= bytes.size(); at += qm::kBatchRecordLength) {
    const qm::BatchLine line = qm::BatchLine::From(bytes.data() + at);
    (void)line.Amount();
    (void)line.IsMemo();
    (void)line.Reference();
  }
}

// Records the check passes read whole: each entry inside its record.
void ReadJournal(std::span<const uint8_t> bytes, bool sound) {
  (void)qm::CheckJournalBalance("F", bytes, 5);
  if (!sound) return;
  for (size_t at = 0; at + qm::kJournalRecordLength <= bytes.size(); at += qm::kJournalRecordLength)
    for (const std::string& entry : qm::EntriesOf(bytes.data() + at))
      Check(entry.size() >= qm::kEntryHeaderLength + qm::kEntryPairLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const CheckedFile kind = kKinds[data[0] % std::size(kKinds)];
  const auto problems = qm::CheckDataFile(kind, "F", bytes, 5);
  Check(problems.size() <= 5);
  (void)qm::DamageSummary(problems);
  if (kind == CheckedFile::kBatch) ReadBatchLines(bytes);
  if (kind == CheckedFile::kJournal) ReadJournal(bytes, problems.empty());
  return 0;
}
