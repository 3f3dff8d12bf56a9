// The posting run at the machine's limit: the work of posting the bench's
// batch (QLG422 option 4, printed listing, then the Y-T-D trial balance to
// the printer) done in one pass in memory, with the same durability and the
// same bytes in every file, so bench_post_batch can measure how close the
// real posting comes and check that both produce the same files.
//
//   post_limit HOME PRINTFILE [LOGCOPY]
//
// The client is BN of period 03/87, posted on 03/31/87.  Each file is read
// whole into memory, and mapped as it stands, which gives the before-images
// until the file is written; the accounts are found by a binary search over
// the ledger in memory.  The posting log holds what the posting's log holds
// (records/posting_log_format.h, one group for the whole run): for each
// changed ledger, journal, batch, vendor, earnings and control record the
// ranges that change with their old and new bytes, consecutive records that
// change alike (the batch's posted flags) as one run, an appended journal
// record whole; the group's CRC, the log synced and its directory.  Then
// one write per file for the span that changed, each synced (the directory
// too for the journal it makes), and the log removed, its directory synced.
// With LOGCOPY the group is also written there, for checking it.  The
// printed text is built in place in a buffer that goes out 64 KiB at a
// time.
//
// It does what the bench's batch needs: journal, check and payroll lines
// (payroll code 1) to accounts that exist, vendors and employees found by
// number.  Anything else stops it with a message: it is a yardstick, not a
// second posting program.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/payroll_amounts.h"
#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "records/mbf.h"
#include "records/number_text.h"
#include "records/posting_log_format.h"

namespace {

namespace lf = qm::ledger_fields;
namespace bf = qm::batch_fields;
namespace pf = qm::payroll_fields;
namespace pl = qm::posting_log;

// The same day that the benchmark gives QM in QM_DATE, or the stamps would differ. It is copied as
// exactly eight characters.
constexpr const char* kDate = "03/31/87";
constexpr const char* kPeriod = "Period 03/87";
constexpr int kLastLine = 51;  // lines on a printed page
constexpr const char* kMargin = " ";

// std::exit does not destroy the locals of main, so text still waiting in the Printer is lost. A
// failure before step 4 leaves all data files as they were.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "post_limit: %s\n", why.c_str());
  std::exit(2);
}

struct DataFile {
  DataFile(std::string dos, std::string host, size_t length)
      : dosName(std::move(dos)), path(std::move(host)), recordLength(length) {}
  std::string dosName;  // as the posting opens it, and its log names it
  std::string path;
  size_t recordLength;
  std::vector<uint8_t> bytes;    // as the run leaves the file
  const uint8_t* old = nullptr;  // the file as read, mapped
  size_t original = 0;           // its size then
  std::vector<bool> changed;     // by record, from 0
  bool existed = true;

  void Changed(size_t record) {
    if (changed.size() <= record) changed.resize(std::max(record + 1, bytes.size() / recordLength), false);
    changed[record] = true;
  }
};

void ReadWhole(DataFile& file) {
  const int fd = open(file.path.c_str(), O_RDONLY);
  if (fd < 0) {
    file.existed = false;
    return;
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  file.bytes.resize(static_cast<size_t>(size));
  if (pread(fd, file.bytes.data(), file.bytes.size(), 0) != size) Fail("cannot read " + file.path);
  if (size > 0) {
    void* map = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (map == MAP_FAILED) Fail("cannot map " + file.path);
    file.old = static_cast<const uint8_t*>(map);
  }
  close(fd);
  file.original = file.bytes.size();
}

// Syncing a file does not make its name durable: after a file is created or removed, the directory
// must be synced as well. The path must contain a slash.
void SyncDirectory(const std::string& path) {
  const std::string dir = path.substr(0, path.rfind('/'));
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot sync " + dir);
  close(fd);
}

void WriteAll(int fd, const uint8_t* bytes, size_t n, const std::string& what) {
  while (n > 0) {
    const ssize_t put = write(fd, bytes, n);
    if (put <= 0) Fail("cannot write " + what);
    bytes += put;
    n -= static_cast<size_t>(put);
  }
}

// --- the posting log -------------------------------------------------------------

// One group of the posting log, entries by file and then record as the
// posting's record transaction writes them: a record's changed ranges with
// old and new bytes, a run for consecutive records whose one range changes
// the same bytes to the same bytes, an appended record whole.
class LogGroup {
 public:
  // `records`: how many the group changes; `bound`: at most its bytes.
  LogGroup(size_t records, size_t bound)
      : runs_(records <= pl::kMaxRunRecords), bytes_(std::make_unique_for_overwrite<uint8_t[]>(bound)), bound_(bound) {
    used_ = pl::kGroupHeader;
  }

  void AddFile(const DataFile& file) {
    named_ = false;
    const size_t length = file.recordLength;
    const size_t kept = file.original / length;
    for (size_t r = 0; r < file.changed.size(); ++r) {
      if (!file.changed[r]) continue;
      const uint8_t* now = file.bytes.data() + r * length;
      if (r >= kept) {
        EndRun(file);
        uint8_t* p = Entry(file, pl::kAppendedEntry, r, 2 + 4 + length);
        p = pl::PutU16At(p, 1);
        p = pl::PutU16At(p, 0);
        p = pl::PutU16At(p, static_cast<uint32_t>(length));
        std::memcpy(p, now, length);
        continue;
      }
      const uint8_t* was = file.old + r * length;
      ranges_.clear();
      pl::ForEachChangedRange(was, now, length, [this](size_t at, size_t n) {
        ranges_.emplace_back(static_cast<uint16_t>(at), static_cast<uint16_t>(n));
      });
      if (ranges_.empty()) continue;
      if (ranges_.size() == 1) {
        const auto [at, n] = ranges_[0];
        if (runCount_ > 0 && runs_ && r == runFirst_ + runCount_ && runCount_ < pl::kMaxRun && at == runAt_ &&
            n == runLength_ && std::memcmp(was + at, runOld_, n) == 0 && std::memcmp(now + at, runNew_, n) == 0) {
          ++runCount_;
          continue;
        }
        EndRun(file);
        runFirst_ = r;
        runCount_ = 1;
        runAt_ = at;
        runLength_ = n;
        runOld_ = was + at;
        runNew_ = now + at;
        continue;
      }
      EndRun(file);
      size_t n = 2;
      for (const auto& [at, stretch] : ranges_) n += 4 + 2 * size_t{stretch};
      uint8_t* p = Entry(file, pl::kRecordEntry, r, n);
      p = pl::PutU16At(p, static_cast<uint32_t>(ranges_.size()));
      for (const auto& [at, stretch] : ranges_) p = PutRange(p, at, stretch, was + at, now + at);
    }
    EndRun(file);
  }

  // The header filled in and the CRC appended: the group as the log holds
  // it.
  std::pair<const uint8_t*, size_t> Finish() {
    const size_t size = used_ + pl::kCrcBytes;
    if (size > UINT32_MAX) Fail("a group too large for the log");
    uint8_t* header = bytes_.get();
    header = pl::PutU32At(header, pl::kMagic);
    header = pl::PutU32At(header, static_cast<uint32_t>(size));
    header = pl::PutU32At(header, 0);  // pending
    pl::PutU32At(header, entries_);
    const uint32_t crc = pl::GroupCrc(bytes_.get(), used_);
    pl::PutU32At(Add(pl::kCrcBytes), crc);
    return {bytes_.get(), used_};
  }

 private:
  uint8_t* Add(size_t n) {
    if (used_ + n > bound_) Fail("the log's group outgrew its bound");
    uint8_t* p = bytes_.get() + used_;
    used_ += n;
    return p;
  }

  // An entry of `kind` for record r (from 0) of `file`, naming the file
  // when it is the file's first, with `rest` bytes after the record number;
  // returns where they go.
  uint8_t* Entry(const DataFile& file, uint8_t kind, size_t r, size_t rest) {
    const size_t name = named_ ? 0 : std::min(file.dosName.size(), pl::kMaxNameLength);
    uint8_t* p = Add(2 + (named_ ? 0 : name + 2) + 4 + rest);
    *p++ = kind;
    *p++ = static_cast<uint8_t>(name);  // 0: the file of the entry before
    if (!named_) {
      std::memcpy(p, file.dosName.data(), name);
      p = pl::PutU16At(p + name, static_cast<uint32_t>(file.recordLength));
      named_ = true;
    }
    ++entries_;
    return pl::PutU32At(p, static_cast<uint32_t>(r + 1));
  }

  static uint8_t* PutRange(uint8_t* p, uint16_t at, uint16_t n, const uint8_t* was, const uint8_t* now) {
    p = pl::PutU16At(p, at);
    p = pl::PutU16At(p, n);
    std::memcpy(p, was, n);
    std::memcpy(p + n, now, n);
    return p + 2 * size_t{n};
  }

  // The run pending (a single record is an entry of its own).
  void EndRun(const DataFile& file) {
    if (runCount_ == 0) return;
    if (runCount_ == 1) {
      uint8_t* p = Entry(file, pl::kRecordEntry, runFirst_, 2 + 4 + 2 * size_t{runLength_});
      PutRange(pl::PutU16At(p, 1), runAt_, runLength_, runOld_, runNew_);
    } else {
      uint8_t* p = Entry(file, pl::kRunEntry, runFirst_, 4 + 4 + 2 * size_t{runLength_});
      PutRange(pl::PutU32At(p, static_cast<uint32_t>(runCount_)), runAt_, runLength_, runOld_, runNew_);
    }
    runCount_ = 0;
  }

  const bool runs_;  // a group of more records than a log's runs may hold has none
  std::unique_ptr<uint8_t[]> bytes_;
  size_t bound_;
  size_t used_ = 0;
  uint32_t entries_ = 0;
  bool named_ = false;  // the file of AddFile named by an entry
  std::vector<std::pair<uint16_t, uint16_t>> ranges_;
  size_t runFirst_ = 0, runCount_ = 0;
  uint16_t runAt_ = 0, runLength_ = 0;
  const uint8_t* runOld_ = nullptr;
  const uint8_t* runNew_ = nullptr;
};

// --- text ------------------------------------------------------------------------

// "$$##,###,###.##-": 16 characters, the dollar sign before the first digit,
// blank or "-" after.
void AppendMoney(std::string& out, double v) {
  // The sign is taken before rounding, so -0.001 would print as "$.00-"; totals are rounded by the
  // caller first for that reason.
  const bool negative = v < 0;
  const auto cents = static_cast<long long>(std::fabs(v) * 100 + 0.5);
  char digits[24];
  const auto whole = std::to_chars(digits, digits + sizeof digits, cents / 100);
  const size_t n = static_cast<size_t>(whole.ptr - digits);
  char text[32];
  // Filled from the right end backwards. For -1234.5 the cents are 123450, and the steps put down
  // "-", "50", ".", then "1,234" from its last digit, then "$": "$1,234.50-", ten characters, with
  // six blanks put before it.
  size_t k = sizeof text;
  text[--k] = negative ? '-' : ' ';
  text[--k] = static_cast<char>('0' + cents % 10);
  text[--k] = static_cast<char>('0' + cents / 10 % 10);
  text[--k] = '.';
  // Below one dollar nothing stands before the point: five cents give "$.05 ".
  if (cents >= 100)
    for (size_t d = 0; d < n; ++d) {
      if (d > 0 && d % 3 == 0) text[--k] = ',';
      text[--k] = digits[n - 1 - d];
    }
  text[--k] = '$';
  const size_t used = sizeof text - k;
  // A longer amount is not cut but pushes the rest of the line to the right.
  if (used < 16) out.append(16 - used, ' ');
  out.append(text + k, used);
}

// n right-aligned in `width` (wider when it has more digits).
void AppendCounter(std::string& out, long n, size_t width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  const auto used = static_cast<size_t>(end - digits);
  if (used < width) out.append(width - used, ' ');
  out.append(digits, used);
}

// Only the left side is padded; "ABC" in width 10 gets three blanks. Text wider than the line gets
// none.
std::string Centred(std::string_view text, int width) {
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return std::string(static_cast<size_t>(pad), ' ') + std::string(text);
}

// Ends `right` at `width` when at least two blanks fit between the parts: 60 and 12 characters in
// width 80 pad the left part to 68. Otherwise two blanks are put in and the line runs past the
// width.
std::string WithRight(std::string left, std::string_view right, int width) {
  if (static_cast<int>(left.size() + right.size()) + 1 < width)
    left.resize(static_cast<size_t>(width) - right.size(), ' ');
  else
    left += "  ";
  return left + std::string(right);
}

// A printed report: pages of kLastLine lines with the title and headings,
// a form feed after each.  Each line is built where it is printed, at the
// end of the text waiting to go out.
class Printer {
 public:
  explicit Printer(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd_ < 0) Fail("cannot open " + path);
    out_.reserve(2 << 16);
  }
  ~Printer() {
    Flush();
    close(fd_);
  }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  void Begin(std::string company, std::string title, int width, std::vector<std::string> headings) {
    company_ = std::move(company);
    title_ = std::move(title);
    width_ = width;
    headings_ = std::move(headings);
    page_ = 0;
    Header();
  }

  // A line begins: its text is appended to Text(), its columns counting
  // from after the margin; EndLine ends it.
  std::string& StartLine() {
    if (ended_) {
      if (out_.size() >= (1 << 16)) Flush();
      Header();
    }
    out_ += kMargin;
    lineStart_ = out_.size();
    return out_;
  }
  // `text` at `column`, padding with blanks; a line already past it
  // follows on.
  void At(size_t column, std::string_view text) {
    Pad(column);
    out_ += text;
  }
  void Pad(size_t column) {
    if (out_.size() < lineStart_ + column) out_.resize(lineStart_ + column, ' ');
  }
  size_t Column() const { return out_.size() - lineStart_; }
  // The line ends and counts on the page.
  void EndLine() {
    out_ += '\n';
    if (++lines_ >= kLastLine) EndPage();
  }
  // The same without counting: lines counted together by Count.
  void EndUncounted() { out_ += '\n'; }
  void Count(int n) {
    lines_ += n;
    if (lines_ >= kLastLine) EndPage();
  }
  void End() { EndPage(); }

 private:
  void Header() {
    ++page_;
    ended_ = false;
    out_ += kMargin + WithRight(Centred(company_, width_), kPeriod, width_) + "\n";
    out_ += kMargin + WithRight(Centred(title_, width_), "Page " + std::to_string(page_), width_) + "\n\n";
    for (const std::string& h : headings_) out_ += kMargin + h + "\n";
    // The two title lines, the blank line after them and the headings count as well. With two
    // headings a page starts at 5 and takes 46 single lines before it reaches 51.
    lines_ = 3 + static_cast<int>(headings_.size());
  }
  void EndPage() {
    // Keeps End from adding a second form feed when the last line has just filled the page.
    if (ended_) return;
    out_ += '\f';
    ended_ = true;
    lines_ = 0;
  }
  void Flush() {
    // A write that takes only part of the text is treated as a failure, not continued.
    if (!out_.empty() && write(fd_, out_.data(), out_.size()) != static_cast<ssize_t>(out_.size()))
      Fail("cannot print");
    out_.clear();
  }

  int fd_;
  std::string out_, company_, title_;
  std::vector<std::string> headings_;
  size_t lineStart_ = 0;
  int width_ = 80, page_ = 0, lines_ = 0;
  bool ended_ = false;
};

// A view into the record at its full width, trailing blanks included. It holds only as long as the
// file's bytes are not moved by a resize.
std::string_view Text(const uint8_t* record, const qm::Field& field) {
  return {reinterpret_cast<const char*>(record + field.offset), static_cast<size_t>(field.width)};
}

// Cuts or pads the text to the width of the field. The text must not lie in the field itself, as
// memcpy allows no overlap.
void PutText(uint8_t* record, const qm::Field& field, std::string_view text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(field.width));
  std::memcpy(record + field.offset, text.data(), n);
  std::memset(record + field.offset + n, ' ', static_cast<size_t>(field.width) - n);
}

// Goes through the records in order and returns the place of the first match counted from 1, the
// form stored in the batch line; callers subtract 1 for the offset. A part record at the end is
// not looked at.
int FindPerson(const DataFile& file, int length, double number) {
  for (size_t at = 0; at + static_cast<size_t>(length) <= file.bytes.size(); at += static_cast<size_t>(length))
    if (qm::GetInt16(file.bytes.data() + at) == number) return static_cast<int>(at / static_cast<size_t>(length)) + 1;
  Fail("no person numbered " + std::to_string(number));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) Fail("usage: post_limit HOME PRINTFILE [LOGCOPY]");
  const std::string home = argv[1];
  const std::string data = home + "/C/QM/DATA/";
  const std::string dos = "C:\\QM\\DATA\\";
  DataFile batch{dos + "CBN.GL6", data + "CBN.GL6", qm::kBatchRecordLength};
  DataFile ledger{dos + "CBN0387.GL1", data + "CBN0387.GL1", qm::kLedgerRecordLength};
  DataFile journal{dos + "CBN0387.GL2", data + "CBN0387.GL2", qm::kJournalRecordLength};
  DataFile vendors{dos + "CBN87.AP1", data + "CBN87.AP1", qm::kVendorRecordLength};
  DataFile employees{dos + "CBN87.PR1", data + "CBN87.PR1", qm::kEmployeeRecordLength};
  DataFile earnings{dos + "CBN87.PR2", data + "CBN87.PR2", qm::kEarningsRecordLength};
  DataFile deductions{dos + "CBN87.PR5", data + "CBN87.PR5", qm::kDeductionRecordLength};
  DataFile control{"C:\\QM\\CONTROL.GL0", home + "/C/QM/CONTROL.GL0", qm::kClientRecordLength};
  for (DataFile* file : {&batch, &ledger, &journal, &vendors, &employees, &earnings, &deductions, &control})
    ReadWhole(*file);
  if (!batch.existed || !ledger.existed) Fail("no batch or ledger");

  constexpr size_t kLine = qm::kBatchRecordLength;
  constexpr size_t kAccount = qm::kLedgerRecordLength;
  size_t lines = batch.bytes.size() / kLine;
  for (size_t r = 0; r < lines; ++r)
    if (batch.bytes[r * kLine] == qm::kEndMarkerByte && batch.bytes[r * kLine + 1] == qm::kEndMarkerByte) lines = r;
  const int accounts = static_cast<int>(ledger.bytes.size() / kAccount);  // records, the header included
  std::string company;
  for (size_t at = qm::kClientRecordLength; at + qm::kClientRecordLength <= control.bytes.size();
       at += qm::kClientRecordLength)
    if (Text(control.bytes.data() + at, qm::client_fields::kDesignation) == "BN")
      company = Text(control.bytes.data() + at, qm::client_fields::kClientName);
  company.erase(company.find_last_not_of(' ') + 1);

  // 1. Checks and payroll lines into the payables and the histories.
  bool payrollPosted = false;
  for (size_t r = 0; r < lines; ++r) {
    uint8_t* line = batch.bytes.data() + r * kLine;
    const int source = line[0];
    if (line[bf::kPosted.offset] == 'Y' || (source != qm::kSourceCheck && source != qm::kSourcePayroll)) continue;
    const std::string description(Text(line, bf::kDescription));
    const double v = qm::Val(description);
    if (v <= 0) continue;
    if (source == qm::kSourceCheck) {
      const int vendor = FindPerson(vendors, qm::kVendorRecordLength, v);
      uint8_t* record = vendors.bytes.data() + static_cast<size_t>(vendor - 1) * qm::kVendorRecordLength;
      PutText(line, bf::kDescription, qm::StrDouble(v) + "/" + std::string(Text(record, pf::kVendorName)));
      qm::PutInt16(line + bf::kLineStatus.offset, vendor);
      qm::PutMbfField(record, pf::kVendorPaid,
                      qm::GetMbfField(record, pf::kVendorPaid) + qm::GetMbfField(line, bf::kAmount));
      qm::PutInt16(record + pf::kVendorPostings.offset, qm::GetInt16(record + pf::kVendorPostings.offset) + 1);
      vendors.Changed(static_cast<size_t>(vendor - 1));
    } else {
      if (qm::Val(description.substr(description.size() - 2)) != 1) Fail("payroll codes other than 1");
      const int employee = FindPerson(employees, qm::kEmployeeRecordLength, v);
      const uint8_t* person = employees.bytes.data() + static_cast<size_t>(employee - 1) * qm::kEmployeeRecordLength;
      std::string number = qm::StrDouble(v);
      if (!number.empty() && number[0] == ' ') number.erase(0, 1);
      PutText(line, bf::kDescription,
              qm::PadText(number + "/" + std::string(Text(person, pf::kEmployeeName)), 21) + description.substr(21, 3));
      qm::PutInt16(line + bf::kLineStatus.offset, employee);
      const size_t at = static_cast<size_t>(employee - 1) * qm::kEarningsRecordLength;
      uint8_t* earn = earnings.bytes.data() + at;
      const uint8_t* ded = deductions.bytes.data() + static_cast<size_t>(employee - 1) * qm::kDeductionRecordLength;
      const double x = qm::GetMbfField(line, bf::kAmount);
      for (const int i : {1, 2, 4, 3}) {
        const int total = pf::kPayTotalAt[i - 1];
        qm::EncodeMbfDouble(qm::DecodeMbfDouble(earn + total) + x, earn + total);
        const double limited =
            qm::LimitedPart(x, qm::DecodeMbfDouble(earn + pf::kLimitedWagesAt[2]),
                            qm::DecodeMbfDouble(ded + 19 * pf::kDeductionSlotSize + pf::kSlotTotal3At), 0);
        const int wages = pf::kLimitedWagesAt[i - 1];
        qm::EncodeMbfDouble(qm::ToCents(qm::DecodeMbfDouble(earn + wages) + limited), earn + wages);
      }
      earnings.Changed(static_cast<size_t>(employee - 1));
      payrollPosted = true;
    }
  }

  // 2. The ledger, the journal, the listing.
  Printer printer(argv[2]);
  const std::string heading =
      "Line Type   Date    Refer. Payee/Description         Account #        Amount                 Account Name"
      "       ";
  // The heading ends in a line break that counts in the width.
  printer.Begin(company, "Batch Transactions Listing", static_cast<int>(heading.size()) + 1,
                {heading, std::string(heading.size() + 1, '-')});
  static const char* const kSources[] = {"", "CK", "AR", "PR", "CR", "JE", "CE", " "};
  uint8_t* lastRecord = nullptr;
  std::vector<uint8_t>& jb = journal.bytes;
  uint8_t entry[qm::kJournalRecordLength];
  int entryLength = 0;
  const auto finishEntry = [&] {
    if (entryLength == 0) return;
    size_t used = lastRecord == nullptr ? 0 : static_cast<size_t>(qm::GetInt16(lastRecord));
    if (lastRecord == nullptr || used + static_cast<size_t>(entryLength) > qm::kJournalUsable) {
      jb.resize(jb.size() + qm::kJournalRecordLength, ' ');
      lastRecord = jb.data() + jb.size() - qm::kJournalRecordLength;
      qm::PutInt16(lastRecord + 2, 0);
      used = qm::kJournalHeaderBytes;
    }
    std::memcpy(lastRecord + used, entry, static_cast<size_t>(entryLength));
    qm::PutInt16(lastRecord, static_cast<int>(used) + entryLength);
    qm::PutInt16(lastRecord + 2, qm::GetInt16(lastRecord + 2) + 1);
    journal.Changed(static_cast<size_t>(lastRecord - jb.data()) / qm::kJournalRecordLength);
    entryLength = 0;
  };
  if (!jb.empty()) lastRecord = jb.data() + jb.size() - qm::kJournalRecordLength;

  double total = 0;
  for (size_t r = 0; r < lines; ++r) {
    uint8_t* line = batch.bytes.data() + r * kLine;
    if (line[bf::kPosted.offset] == 'Y') continue;
    const int source = line[0];
    const std::string_view account = Text(line, bf::kLineAccount);
    // The ledger's own binary search, over the records in memory.
    int low = 1, high = accounts + 1, found = 0;
    while (high - low > 1) {
      const int mid = (low + high) / 2;
      const int order =
          std::memcmp(account.data(), ledger.bytes.data() + static_cast<size_t>(mid - 1) * kAccount + 1, 10);
      if (order > 0) {
        low = mid;
      } else if (order < 0) {
        high = mid;
      } else {
        found = mid;
        break;
      }
    }
    if (found == 0) Fail("an account not in the ledger");
    uint8_t* a = ledger.bytes.data() + static_cast<size_t>(found - 1) * kAccount;
    const double amount = qm::GetMbfField(line, bf::kAmount);
    for (const qm::Field* field : {&lf::kPeriodActivity, &lf::kBalance, &lf::kUnclosedBalance})
      qm::PutMbfField(a, *field, qm::GetMbfField(a, *field) + amount);
    std::memcpy(a + lf::kLastEntryDate.offset, kDate, 8);
    ledger.Changed(static_cast<size_t>(found - 1));
    line[bf::kPosted.offset] = 'Y';
    batch.Changed(r);

    if (std::fabs(amount) > 0.008) {
      uint8_t header[qm::kEntryHeaderLength];
      std::memset(header, ' ', sizeof header);
      header[0] = 0;
      header[1] = static_cast<uint8_t>(source);
      if (source == qm::kSourceCheck || source == qm::kSourcePayroll) {
        qm::EncodeMbfSingle(qm::GetMbfField(line, bf::kReference), header + 2);
        std::memcpy(header + 6, line + bf::kDescription.offset, 20);
      } else {
        std::memcpy(header + 2, line + bf::kDescription.offset, 24);
      }
      const uint8_t* date = line + bf::kEntryDate.offset;
      const uint8_t compact[6] = {date[0], date[1], date[3], date[4], date[6], date[7]};
      std::memcpy(header + 26, compact, 6);
      if (entryLength > 0 &&
          (entry[0] >= qm::kMaxPostingsPerEntry || std::memcmp(entry + 1, header + 1, qm::kEntryHeaderLength - 1) != 0))
        finishEntry();
      if (entryLength == 0) {
        std::memcpy(entry, header, sizeof header);
        entryLength = qm::kEntryHeaderLength;
      }
      std::memcpy(entry + entryLength, account.data(), 10);
      qm::EncodeMbfDouble(amount, entry + entryLength + 10);
      entryLength += qm::kEntryPairLength;
      ++entry[0];
    }

    // The listing line.
    total += amount;
    std::string& text = printer.StartLine();
    printer.Pad(1);
    AppendCounter(text, static_cast<long>(r + 1), 3);
    // A line number past 999 moves the rest of the line right.
    const size_t shift = printer.Column() - 4;
    printer.Pad(5 + shift);
    text += static_cast<char>('0' + source);
    text += ' ';
    text += kSources[source];
    text += ' ';
    text.append(reinterpret_cast<const char*>(line + bf::kEntryDate.offset), 8);
    const double reference = qm::GetMbfField(line, bf::kReference);
    if ((source == qm::kSourceCheck || source == qm::kSourcePayroll) && reference != 0) {
      printer.Pad(20 + shift);
      AppendCounter(text, std::lround(reference), 6);
    }
    printer.At(27 + shift, Text(line, bf::kDescription));
    printer.At(52 + shift, account);
    printer.Pad(63 + shift);
    AppendMoney(text, std::fabs(amount));
    if (amount < 0) text += "CR";
    printer.At(82 + shift, Text(a, lf::kAccountName));
    printer.EndLine();
  }
  finishEntry();

  const double cents = std::round(total * 100) / 100 + 0.0;
  printer.StartLine();
  printer.At(66, "------------");
  printer.EndUncounted();
  std::string& sum = printer.StartLine();
  printer.At(46, "Batch Total :");
  printer.Pad(63);
  AppendMoney(sum, std::fabs(cents));
  sum += cents < 0 ? "Cr" : " ";
  printer.EndUncounted();
  printer.StartLine();
  printer.At(66, "============");
  printer.EndUncounted();
  printer.Count(3);
  printer.End();

  // 3. The stamps.
  std::memcpy(ledger.bytes.data() + lf::kLastPostingDate.offset, kDate, 8);
  ledger.Changed(0);
  for (size_t at = qm::kClientRecordLength; at + qm::kClientRecordLength <= control.bytes.size();
       at += qm::kClientRecordLength) {
    uint8_t* client = control.bytes.data() + at;
    if (Text(client, qm::client_fields::kDesignation) != "BN") continue;
    std::memcpy(client + qm::client_fields::kLastGlEntry.offset, kDate, 8);
    if (payrollPosted) std::memcpy(client + qm::client_fields::kLastPrEntry.offset, kDate, 8);
    control.Changed(at / qm::kClientRecordLength);
  }

  // 4. Durably: the log's group, the files, the log removed.
  DataFile* files[] = {&ledger, &journal, &batch, &vendors, &earnings, &control};
  size_t records = 0, bound = pl::kGroupHeader + pl::kCrcBytes;
  for (const DataFile* file : files) {
    const size_t changed = static_cast<size_t>(std::count(file->changed.begin(), file->changed.end(), true));
    records += changed;
    // An entry's name, number and range counts, and at most twice its
    // record's bytes with their range heads.
    bound += 2 + file->dosName.size() + 2 + changed * (2 + 4 + 2 + 4 * file->recordLength);
  }
  LogGroup group(records, bound);
  for (const DataFile* file : files) group.AddFile(*file);
  const auto [groupBytes, groupSize] = group.Finish();
  const std::string logPath = data + "CBN.GLP";
  int fd = open(logPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("cannot create the log");
  WriteAll(fd, groupBytes, groupSize, "the log");
  if (fdatasync(fd) != 0) Fail("cannot sync the log");
  close(fd);
  SyncDirectory(logPath);
  if (argc == 4) {
    fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("cannot create " + std::string(argv[3]));
    WriteAll(fd, groupBytes, groupSize, argv[3]);
    close(fd);
  }
  for (const DataFile* file : files) {
    const auto first = std::find(file->changed.begin(), file->changed.end(), true);
    if (first == file->changed.end()) continue;
    const auto from = static_cast<size_t>(first - file->changed.begin()) * file->recordLength;
    const auto last = std::find(file->changed.rbegin(), file->changed.rend(), true);
    const auto to = static_cast<size_t>(file->changed.rend() - last) * file->recordLength;
    fd = open(file->path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 ||
        pwrite(fd, file->bytes.data() + from, to - from, static_cast<off_t>(from)) != static_cast<ssize_t>(to - from) ||
        fdatasync(fd) != 0)
      Fail("cannot write " + file->path);
    close(fd);
    if (!file->existed) SyncDirectory(file->path);
  }
  if (unlink(logPath.c_str()) != 0) Fail("cannot remove the log");
  SyncDirectory(logPath);

  // 5. The Y-T-D trial balance.
  const std::string heading1 = " Account #           Account Name                     Debit          Credit  ";
  const std::string heading2 = "----------     ------------------------------     ------------   ------------";
  printer.Begin(company, "Y-T-D Trial Balance", static_cast<int>(heading2.size()) + 1, {heading1, heading2});
  const double firstIncome = qm::Val(Text(ledger.bytes.data(), lf::kFirstIncomeStatementLine));
  double grand = 0, balanceSheet = 0, income = 0, profit = 0;
  for (int r = 2; r <= accounts; ++r) {
    const uint8_t* a = ledger.bytes.data() + static_cast<size_t>(r - 1) * kAccount;
    if (a[0] == 0) continue;
    const double balance = qm::GetMbfField(a, lf::kBalance);
    grand += balance;
    if (qm::Val(Text(a, lf::kFsLine)) < firstIncome) {
      balanceSheet += balance;
    } else {
      income += balance;
      profit += qm::GetMbfField(a, lf::kPeriodActivity);
    }
    std::string& text = printer.StartLine();
    text.append(reinterpret_cast<const char*>(a + lf::kAccountNumber.offset), 10);
    printer.At(15, Text(a, lf::kAccountName));
    printer.Pad(balance < 0 ? 62 : 47);
    AppendMoney(text, balance);
    printer.EndLine();
  }
  for (int k = 0; k < 3; ++k) {
    printer.StartLine() += ' ';
    printer.EndUncounted();
  }
  printer.Count(3);
  for (const auto& [name, amount] : {std::pair{"Grand Total", grand}, std::pair{"Balance Sheet Total", balanceSheet},
                                     std::pair{"Y-T-D Income", income}, std::pair{"Current Period Profit", profit}}) {
    const double v = std::round(amount * 100) / 100 + 0.0;
    std::string& text = printer.StartLine();
    printer.At(15, name);
    printer.Pad(v < 0 ? 62 : 47);
    AppendMoney(text, v);
    printer.EndLine();
  }
  printer.End();
  return 0;
}
