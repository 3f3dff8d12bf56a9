// The payroll tables the batch program loads when a client is chosen.
#include "batch/batch_context.h"
#include "formats/payroll_files.h"
#include "frame/client_selection.h"

namespace qm {

namespace pf = payroll_fields;

// Call this before LoadEDTable, which looks its kinds up in CategoryKind. Blanks and a zero limit
// are set first, so they stand for whatever the file does not hold.
void LoadPayrollControl(Frame& f, PayrollTables& tables, int fileNo) {
  tables.CategoryKind.fill(' ');
  tables.WageLimit = 0;
  const DataFileLocation where = DataFileName(f, DataFile::kPayrollControl);
  const std::string& path = f.DataPath[static_cast<size_t>(where.slot)];
  OpenClientFile(f, fileNo, DataFile::kPayrollControl, kPayrollControlRecordLength, LockMode::kShared);
  const int n = f.files.RecordCount(fileNo);
  // A file with no records is deleted, not left behind empty, and the defaults stay.
  if (n == 0) {
    f.files.DeleteDataFile(fileNo, path, where.name);
    return;
  }
  for (int letter = 1; letter <= 26; ++letter) {
    const int r = pf::kFirstCategoryRecord + letter - 1;
    // A short file leaves the remaining letters blank.
    if (r > n) break;
    f.files.ReadRecord(fileNo, r);
    tables.CategoryKind[static_cast<size_t>(letter)] = static_cast<char>(f.files.Buffer(fileNo)[0]);
  }
  if (pf::kWageLimitRecord <= n) {
    f.files.ReadRecord(fileNo, pf::kWageLimitRecord);
    tables.WageLimit = GetMbfField(f.files.Buffer(fileNo), pf::kWageLimit);
  }
  f.files.CloseDataFile(fileNo);
}

// The caller has the code file open under fileNo. Entries for codes 1-5 stay empty.
void LoadEDTable(Frame& f, PayrollTables& tables, int fileNo) {
  for (std::string& entry : tables.EDTable) entry.clear();
  tables.EDCount = f.files.RecordCount(fileNo);
  for (int code = 6; code <= 20 && code <= tables.EDCount; ++code) {
    f.files.ReadRecord(fileNo, code);
    const uint8_t* record = f.files.Buffer(fileNo);
    // A code not in use keeps its empty entry, which the posting takes as a blank kind.
    if (record[pf::kEDInUse.offset] == 0) continue;
    const char letter = static_cast<char>(record[pf::kEDCategory.offset]);
    // Letter C reads CategoryKind[3], as index 0 belongs to no letter; anything but a capital gets
    // a blank kind.
    const char kind = letter >= 'A' && letter <= 'Z' ? tables.CategoryKind[static_cast<size_t>(letter - 'A' + 1)] : ' ';
    tables.EDTable[static_cast<size_t>(code)] = std::string{kind, letter};
  }
}

}  // namespace qm
