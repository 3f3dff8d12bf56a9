#include "formats/batch_file.h"

#include <algorithm>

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
  if (files.ShareMode() > 0) {
    files.ScanRecords(f, 1, n, [&](int, const uint8_t* record) {
      const BatchLine line = BatchLine::From(record);
      if (line.Posted() != 'Y' && !line.IsMemo()) total += line.Amount();
      return true;
    });
    return total;
  }
  // Read once from end to end: the memory of the lines well behind goes as
  // the sum goes on, and all of it at the end.
  // A stretch of lines at a time, read in place where the file's view
  // holds them.
  constexpr int kForgetEvery = 4096;
  const auto length = static_cast<size_t>(files.RecordLength(f));
  for (int first = 1; first <= n; first += kForgetEvery) {
    const int count = std::min(kForgetEvery, n - first + 1);
    const uint8_t* run = files.RecordRun(f, first, count);
    for (int k = 0; k < count; ++k) {
      const BatchLine line =
          BatchLine::From(run != nullptr ? run + static_cast<size_t>(k) * length : files.RecordBytes(f, first + k));
      if (line.Posted() != 'Y' && !line.IsMemo()) total += line.Amount();
    }
    if (first > 4 * kForgetEvery) files.ForgetRecords(f, 1, first - 4 * kForgetEvery);
  }
  files.ForgetRecords(f, 1, n);
  return total;
}

}  // namespace qm
