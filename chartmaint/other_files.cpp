/*
 * Searches three files of the client for an account number and words the first use it meets as a
 * message. Each search opens its file through OpenToRead under the one number kReferenceFile and
 * closes it before returning, so the searches must run one after another and cannot be nested. The
 * batch and closing-entry searches go record by record; the budget search leaves the lookup to
 * BudgetFile.
 */
#include "chartmaint/other_files.h"

#include <algorithm>

#include "chartmaint/chart_image.h"
#include "chartmaint/file_slots.h"
#include "formats/batch_file.h"
#include "formats/budget_file.h"
#include "formats/closing_file.h"
#include "frame/client_selection.h"
#include "records/number_text.h"

namespace qm {
namespace {

// Opens `name` of DataPath slot `slot` for reading as the reference file;
// false when it does not exist (or the user skipped it in the error
// dialog).
bool OpenToRead(Frame& f, int slot, const std::string& name, int recordLength) {
  const std::string& path = f.DataPath[static_cast<size_t>(slot)];
  if (!f.files.FileExists(path, name)) return false;
  f.CurrentFile = name;
  f.files.OpenDataFile(kReferenceFile, recordLength, path, name, LockMode::kShared, OpenMode::kReadOnly);
  return f.files.IsOpen(kReferenceFile);
}

}  // namespace

int UnpostedBatchLineNaming(Frame& f, std::string_view number) {
  const DataFileLocation batch = DataFileName(f, DataFile::kBatch);
  if (!OpenToRead(f, batch.slot, batch.name, kBatchRecordLength)) return 0;
  const std::string key = PaddedAccountNumber(number);
  int found = 0;
  const int n = f.files.RecordCount(kReferenceFile);
  for (int r = 1; r <= n && found == 0; ++r) {
    f.files.ReadRecord(kReferenceFile, r);
    const BatchLine line = BatchLine::From(f.files.Buffer(kReferenceFile));
    // Memo lines and lines already posted do not count. The number is padded beforehand because
    // the comparison is exact.
    if (line.Posted() != 'Y' && !line.IsMemo() && line.LineAccount() == key) found = r;
  }
  f.files.CloseDataFile(kReferenceFile);
  return found;
}

int ClosingEntryNaming(Frame& f, std::string_view number) {
  const DataFileLocation where = DataFileName(f, DataFile::kClosingEntries);
  if (!OpenToRead(f, where.slot, where.name, kClosingRecordLength)) return 0;
  ClosingEntryFile file(f.files, kReferenceFile);
  const std::string key = PaddedAccountNumber(number);
  int found = 0;
  for (int r = 2; r <= file.RecordCount() && found == 0; ++r) {
    const ClosingEntry entry = file.Read(r);
    if (!entry.InUse()) continue;
    // The cap keeps i within kClosingLines even when a record states a larger count.
    for (int i = 1; i <= std::min(entry.LineCount(), kClosingLines); ++i) {
      if (entry.LineAccount(i) == key) {
        // Odd records hold closing entries and even ones reversing entries: record 5 gives (5 - 1)
        // / 2 = 2, record 4 gives -2. As r starts at 2 the result cannot be 0, so 0 is left to
        // mean none, and any other value stops the outer loop.
        found = r % 2 == 1 ? (r - 1) / 2 : -(r / 2);
        break;
      }
    }
  }
  f.files.CloseDataFile(kReferenceFile);
  return found;
}

bool BudgetNaming(Frame& f, std::string_view number) {
  if (!OpenToRead(f, 1, BudgetFileName(f.FilePrefix, f.Designation), kBudgetRecordLength)) return false;
  BudgetFile budgets(f.files, kReferenceFile);
  const bool found = budgets.Find(number).found;
  f.files.CloseDataFile(kReferenceFile);
  return found;
}

std::string ReferencesToAccount(Frame& f, std::string_view number) {
  const std::string shown = WithoutTrailingBlanks(number);
  // The first hit decides and later files are not opened. A result of -2 from the closing entries
  // reads as "Reversing entry 2".
  if (const int line = UnpostedBatchLineNaming(f, number); line > 0)
    return "Line " + std::to_string(line) + " of the batch, not yet posted, is on account " + shown + ".";
  if (const int entry = ClosingEntryNaming(f, number); entry != 0)
    return std::string(entry > 0 ? "Closing" : "Reversing") + " entry " + std::to_string(entry > 0 ? entry : -entry) +
           " has a line on account " + shown + ".";
  if (BudgetNaming(f, number)) return "The budgets hold a budget for account " + shown + ".";
  return "";
}

}  // namespace qm
