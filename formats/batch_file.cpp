#include "formats/batch_file.h"

#include <cstring>

#include "records/number_text.h"

namespace qm {

BatchLine BatchLine::From(const uint8_t* record) {
  BatchLine line;
  std::memcpy(line.bytes.data(), record, line.bytes.size());
  return line;
}

void BatchLine::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

BatchLine BatchLine::Blank() {
  BatchLine line;
  line.bytes.fill(' ');
  line.SetSource(kSourceJournal);
  line.SetReference(0);
  line.SetAmount(0);
  line.SetPosted('N');
  line.SetAccountVerified('N');
  line.SetLineStatus(0);
  line.bytes[batch_fields::kUnused.offset] = ' ';
  return line;
}

bool BatchLine::IsMemo() const {
  if (Source() != kSourcePayroll) return false;
  const std::string account = LineAccount();
  return (account[0] == 'T' || account[0] == 'U' || account[0] == 'V') &&
         account.find_first_not_of(' ', 1) == std::string::npos;
}

int BatchLine::PayrollCode() const {
  // "/12" gives 12, "/7 " gives 7; two characters that are no number, 0.
  const std::string description = Description();
  const double code = Val(description.substr(description.size() - 2));
  return code >= 0 && code < 100 ? static_cast<int>(code) : 0;
}

bool BatchLine::SameEntryAs(const BatchLine& other) const {
  const size_t length = Source() == kSourcePayroll ? kPayrollLineDataLength : kLineDataLength;
  return std::memcmp(bytes.data(), other.bytes.data(), length) == 0;
}

double BatchTotal(RecordFiles& files, int f) {
  double total = 0;
  const int n = files.RecordCount(f);
  // Read once from end to end, a large piece at a time: the memory of the
  // lines well behind goes as the sum goes on, and all of it at the end.
  constexpr int kForgetEvery = 4096;
  int forgetFrom = 1;
  files.ScanRecords(f, 1, n, [&](int r, const uint8_t* record) {
    if (r - forgetFrom >= 4 * kForgetEvery) {
      files.ForgetRecords(f, forgetFrom, forgetFrom + kForgetEvery - 1);
      forgetFrom += kForgetEvery;
    }
    const BatchLine line = BatchLine::From(record);
    if (line.Posted() != 'Y' && !line.IsMemo()) total += line.Amount();
    return true;
  });
  files.ForgetRecords(f, 1, n);
  return total;
}

}  // namespace qm
