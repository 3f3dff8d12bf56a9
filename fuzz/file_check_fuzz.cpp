// Any bytes as a batch, a journal or an F/S line file (the first byte
// chooses): the damage checks, the journal's balance, and the readers of
// batch lines and journal entries.
#include <span>

#include "formats/batch_file.h"
#include "formats/file_check.h"
#include "formats/journal_file.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      const auto problems = qm::CheckDataFile(qm::CheckedFile::kBatch, "F", bytes, 5);
      Check(problems.size() <= 5);
      for (size_t at = 0; at + qm::kBatchRecordLength <= bytes.size(); at += qm::kBatchRecordLength) {
        const qm::BatchLine line = qm::BatchLine::From(bytes.data() + at);
        (void)line.Amount();
        (void)line.IsMemo();
        (void)line.Reference();
      }
      break;
    }
    case 1: {
      const auto problems = qm::CheckDataFile(qm::CheckedFile::kJournal, "F", bytes, 5);
      (void)qm::CheckJournalBalance("F", bytes, 5);
      // Records the check passes read whole: each entry inside its record.
      if (problems.empty())
        for (size_t at = 0; at + qm::kJournalRecordLength <= bytes.size(); at += qm::kJournalRecordLength)
          for (const std::string& entry : qm::EntriesOf(bytes.data() + at))
            Check(entry.size() >= qm::kEntryHeaderLength + qm::kEntryPairLength);
      break;
    }
    default:
      (void)qm::CheckDataFile(qm::CheckedFile::kFsLines, "F", bytes, 5);
      break;
  }
  return 0;
}
