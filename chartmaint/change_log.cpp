/*
 * Builds the records of the chart change log and reads them back by period. Make encodes an
 * account's state into a fixed-length record, and From copies such a record out of a raw buffer.
 * ChangesOfPeriod scans a log the caller has already opened and keeps the matching records.
 */
#include "chartmaint/change_log.h"

#include <cstring>

namespace qm {

namespace cf = change_fields;

ChangeRecord ChangeRecord::Make(ChangeAction action, std::string_view period, std::string_view date, int workstation,
                                const AccountRecord& now, const AccountRecord* before) {
  ChangeRecord c;
  uint8_t* b = c.bytes.data();
  PutField(b, cf::kAction, std::string(1, static_cast<char>(action)));
  PutField(b, cf::kPeriod, period);
  PutField(b, cf::kChangeDate, date);
  PutInt16(b + cf::kWorkstation.offset, workstation);
  PutField(b, cf::kAccountNumber, now.AccountNumber());
  PutField(b, cf::kAccountName, now.AccountName());
  PutField(b, cf::kFsLine, now.FsLineText());
  PutField(b, cf::kSdCode, std::string(1, now.SdCode()));
  // Without `before` the four old fields are still written, as blanks; skipped, they would keep
  // the zero bytes the record starts with.
  PutField(b, cf::kOldAccountNumber, before ? before->AccountNumber() : "");
  PutField(b, cf::kOldAccountName, before ? before->AccountName() : "");
  PutField(b, cf::kOldFsLine, before ? before->FsLineText() : "");
  PutField(b, cf::kOldSdCode, before ? std::string(1, before->SdCode()) : "");
  return c;
}

ChangeRecord ChangeRecord::From(const uint8_t* record) {
  ChangeRecord c;
  std::memcpy(c.bytes.data(), record, c.bytes.size());
  return c;
}

std::string ChangeLogName(std::string_view prefix, std::string_view designation) {
  return std::string(prefix) + std::string(designation) + ".GLC";
}

std::vector<ChangeRecord> ChangesOfPeriod(RecordFiles& files, int f, std::string_view period) {
  std::vector<ChangeRecord> out;
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    // Copied out because the next ReadRecord reuses the file's buffer.
    const ChangeRecord c = ChangeRecord::From(files.Buffer(f));
    if (c.Get(cf::kPeriod) == PadText(period, 4)) out.push_back(c);
  }
  return out;
}

}  // namespace qm
