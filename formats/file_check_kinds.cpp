// The checks of the files beyond the posting: closing entries, budgets,
// report and field files, the chart change log, the consolidation entities
// and the configuration (what each looks at: formats/file_check.h).
//
// Each file is small and read whole by its program, and a damaged one is
// never partly right: random bytes, a cut or a record of 0xFF bytes shows in
// the first record that holds it, so the checks look at every record.
#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/budget_file.h"
#include "formats/check_collector.h"
#include "formats/closing_file.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "formats/report_file.h"
#include "records/binary_fields.h"

namespace qm::file_checks {
namespace {

const uint8_t* RecordAt(std::span<const uint8_t> bytes, size_t r, int length) {
  return bytes.data() + (r - 1) * static_cast<size_t>(length);
}

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// Text a user typed or a program wrote: blanks, printable ASCII and the
// letters of the DOS code page; never a control byte, DEL or 0xFF.
bool TypedText(const uint8_t* p, int width) {
  for (int k = 0; k < width; ++k)
    if (p[k] < 32 || p[k] == 127 || p[k] == 255) return false;
  return true;
}

// A field that holds typed text, or one the program left zero.
bool TextOrZero(const uint8_t* p, int width) {
  bool zero = true;
  for (int k = 0; k < width; ++k) zero = zero && p[k] == 0;
  return zero || TypedText(p, width);
}

}  // namespace

void CheckClosingFile(Collector& c, std::span<const uint8_t> bytes) {
  const size_t count = WholeRecords(c, bytes, kClosingRecordLength);
  for (size_t r = 1; r <= count && !c.Full(); ++r) {
    const std::string why =
        ClosingSlotDamage(static_cast<int>(r), ClosingEntry::From(RecordAt(bytes, r, kClosingRecordLength)));
    if (!why.empty()) c.Add(static_cast<long>(r), why);
  }
}

void CheckBudgetFile(Collector& c, std::span<const uint8_t> bytes) {
  const BudgetDamage damage = FindBudgetDamage(bytes);
  if (!damage.what.empty()) c.Add(damage.record, damage.what);
}

// Records not in use are checked as those in use, but for their order (a
// line taken out of use keeps whatever key it had): the statements stop at
// the last record in use, so a damaged record anywhere moves what they
// read.
void CheckReportFile(Collector& c, std::span<const uint8_t> bytes) {
  namespace rf = report_fields;
  const size_t count = WholeRecords(c, bytes, kReportLineRecordLength);
  std::optional<ReportKey> previous;
  for (size_t r = 1; r <= count && !c.Full(); ++r) {
    const ReportLineRecord line = ReportLineRecord::From(RecordAt(bytes, r, kReportLineRecordLength));
    const long n = static_cast<long>(r);
    const uint8_t inUse = line.bytes[rf::kInUse.offset];
    if (const std::optional<std::string> problem = ReportLineProblem(line, std::nullopt))
      c.Add(n, *problem);
    else if (inUse != 'Y' && inUse != 'N' && inUse != ' ' && inUse != 0)
      c.Add(n, "the in-use mark " + ShownText(&inUse, 1) + " is none of Y, N and blank");
    else if (line.InUse() && previous && *previous > line.Key())
      c.Add(n, "page " + std::to_string(line.Page()) + " line " + std::to_string(line.Line()) +
                   " is out of order after the line in use before it");
    if (line.InUse()) previous = line.Key();
    c.Amount(n, line.bytes.data() + rf::kAmount1.offset, "the first amount");
    c.Amount(n, line.bytes.data() + rf::kAmount2.offset, "the second amount");
  }
}

void CheckFieldFile(Collector& c, std::span<const uint8_t> bytes) {
  const size_t whole = WholeRecords(c, bytes, kFieldRecordLength);
  const size_t records = LinesBeforeMarker(c, bytes, kFieldRecordLength, whole);
  namespace ff = field_fields;
  for (size_t r = 1; r <= records && !c.Full(); ++r) {
    const uint8_t* rec = RecordAt(bytes, r, kFieldRecordLength);
    const long n = static_cast<long>(r);
    // The print positions of the description and the value columns.
    for (const Field& tab : ff::kColumnTab)
      if (rec[tab.offset] > kHighestTab) {
        c.Add(n, "the print position " + std::to_string(rec[tab.offset]) + " at byte " + std::to_string(tab.offset) +
                     " is beyond " + std::to_string(kHighestTab));
        break;
      }
    for (int col = 1; col <= kValueColumns; ++col) {
      const Field& picture = ff::kColumnFormat[col];
      if (!TextOrZero(rec + picture.offset, picture.width)) {
        c.Add(n, "the picture " + ShownText(rec + picture.offset, picture.width) + " is no print picture");
        break;
      }
    }
  }
}

void CheckChangeLog(Collector& c, std::span<const uint8_t> bytes) {
  const size_t count = WholeRecords(c, bytes, kChangeLogRecordLength);
  for (size_t r = 1; r <= count && !c.Full(); ++r) {
    const uint8_t* rec = RecordAt(bytes, r, kChangeLogRecordLength);
    const long n = static_cast<long>(r);
    const bool period = IsDigit(rec[1]) && IsDigit(rec[2]) && IsDigit(rec[3]) && IsDigit(rec[4]);
    const uint8_t* date = rec + 5;
    // A change made without a system date carries a blank one.
    bool dated = date[2] == '/' && date[5] == '/';
    for (const int k : {0, 1, 3, 4, 6, 7}) dated = dated && IsDigit(date[k]);
    dated = dated || std::all_of(date, date + 8, [](uint8_t b) { return b == ' '; });
    if (rec[0] != 'A' && rec[0] != 'C' && rec[0] != 'D')
      c.Add(n, "the change " + ShownText(rec, 1) + " is none of A (added), C (changed) and D (deleted)");
    else if (!period)
      c.Add(n, "the period " + ShownText(rec + 1, 4) + " is no MMYY");
    else if (!dated)
      c.Add(n, "the date " + ShownText(date, 8) + " is no MM/DD/YY");
  }
}

// Entity numbers rise from record 2 without a gap; the first free record
// (32001) ends them, and only free records follow.
void CheckEntityFile(Collector& c, std::span<const uint8_t> bytes) {
  constexpr int kFree = 32001;
  const size_t count = WholeRecords(c, bytes, kEntityFileRecordLength);
  int previous = 0;
  bool freeSeen = false;
  for (size_t r = 2; r <= count && !c.Full(); ++r) {
    const uint8_t* rec = RecordAt(bytes, r, kEntityFileRecordLength);
    const long n = static_cast<long>(r);
    const int number = GetInt16(rec);
    if (number == kFree) {
      freeSeen = true;
      continue;
    }
    if (number < 50 || number > 99) {
      c.Add(n, "the entity number " + std::to_string(number) + " is none of 50-99 (nor a free record's 32001)");
      continue;
    }
    if (freeSeen) c.Add(n, "entity " + std::to_string(number) + " after a free record: the entities have a gap");
    if (previous != 0 && number <= previous)
      c.Add(n, "entity " + std::to_string(number) + " is out of order after " + std::to_string(previous));
    previous = number;
    const int members = rec[32];
    if (members > 20) c.Add(n, "entity " + std::to_string(number) + " counts " + std::to_string(members) + " members");
    for (int j = 1; j <= 20; ++j) {
      const int percent = GetInt16(rec + 39 + 8 * (j - 1));
      if (percent < 0 || percent > 100) {
        c.Add(n, "entity " + std::to_string(number) + ": member " + std::to_string(j) + " owns " +
                     std::to_string(percent) + " per cent");
        break;
      }
    }
  }
}

void CheckConfigFile(Collector& c, std::span<const uint8_t> bytes) {
  namespace cf = config_fields;
  if (bytes.empty()) return;  // the installation runs and writes it
  if (bytes.size() != kConfigFileSize) {
    c.Add(0, "the file has " + std::to_string(bytes.size()) + " bytes; it must hold two records of 976 bytes");
    return;
  }
  const uint8_t* one = bytes.data();
  const uint8_t* two = bytes.data() + kConfigRecordLength;
  struct Text {
    const uint8_t* record;
    const Field& field;
    const char* what;
  };
  const Text texts[] = {{one, cf::kProgramPath, "the program path"},
                        {one, cf::kDataPath, "the data path"},
                        {one, cf::kDefaultDesignation, "the default designation"},
                        {two, cf::kPrinterDevice, "the printer device"}};
  for (const Text& t : texts)
    if (!TextOrZero(t.record + t.field.offset, t.field.width))
      c.Add(t.record == one ? 1 : 2,
            t.what + std::string(" ") + ShownText(t.record + t.field.offset, t.field.width) + " is no text");
  if (one[cf::kLogOffMessageLength.offset] > 80)
    c.Add(1, "the log-off message's length " + std::to_string(one[cf::kLogOffMessageLength.offset]) + " is beyond 80");
}

}  // namespace qm::file_checks
