// The posting run at the machine's limit: the work of posting the bench's
// batch (QLG422 option 4, printed listing, then the Y-T-D trial balance to
// the printer) done in one pass in memory, with the same durability and the
// same bytes in every file, so bench_post_batch can measure how close the
// real posting comes and check that both produce the same files.
//
//   post_limit HOME PRINTFILE
//
// The client is BN of period 03/87, posted on 03/31/87.  Each file is read
// whole; the accounts are found by a binary search over the ledger in
// memory; the changed records (after-images) go to a posting log that is
// synced before the data files are written, one write per file for the
// span that changed, each synced; then the log is removed (and its
// directory synced).  The printed text is built in a buffer that goes out
// 64 KiB at a time.
//
// It does what the bench's batch needs: journal, check and payroll lines
// (payroll code 1) to accounts that exist, vendors and employees found by
// number.  Anything else stops it with a message: it is a yardstick, not a
// second posting program.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/payroll_amounts.h"
#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "qmlib/os/crc32.h"
#include "records/mbf.h"
#include "records/number_text.h"

namespace {

namespace lf = qm::ledger_fields;
namespace bf = qm::batch_fields;
namespace pf = qm::payroll_fields;

constexpr const char* kDate = "03/31/87";
constexpr const char* kPeriod = "Period 03/87";
constexpr int kLastLine = 51;  // lines on a printed page
constexpr const char* kMargin = " ";

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "post_limit: %s\n", why.c_str());
  std::exit(2);
}

struct DataFile {
  explicit DataFile(std::string p) : path(std::move(p)) {}
  std::string path;
  std::vector<uint8_t> bytes;
  size_t original = 0;  // size when read
  size_t changedFrom = SIZE_MAX, changedTo = 0;
  bool existed = true;

  void Changed(size_t at, size_t n) {
    changedFrom = std::min(changedFrom, at);
    changedTo = std::max(changedTo, at + n);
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
  close(fd);
  file.original = file.bytes.size();
}

void SyncDirectory(const std::string& path) {
  const std::string dir = path.substr(0, path.rfind('/'));
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot sync " + dir);
  close(fd);
}

// --- text ------------------------------------------------------------------------

// `text` at `column`, padding with blanks; a line already past it follows on.
void PutAt(std::string& line, size_t column, std::string_view text) {
  if (line.size() < column) line.resize(column, ' ');
  line += text;
}

// "$$##,###,###.##-": 16 characters, the dollar sign before the first digit,
// blank or "-" after.
void AppendMoney(std::string& out, double v) {
  const bool negative = v < 0;
  const auto cents = static_cast<long long>(std::fabs(v) * 100 + 0.5);
  char digits[24];
  const auto whole = std::to_chars(digits, digits + sizeof digits, cents / 100);
  const size_t n = static_cast<size_t>(whole.ptr - digits);
  char text[32];
  size_t k = sizeof text;
  text[--k] = negative ? '-' : ' ';
  text[--k] = static_cast<char>('0' + cents % 10);
  text[--k] = static_cast<char>('0' + cents / 10 % 10);
  text[--k] = '.';
  if (cents >= 100)
    for (size_t d = 0; d < n; ++d) {
      if (d > 0 && d % 3 == 0) text[--k] = ',';
      text[--k] = digits[n - 1 - d];
    }
  text[--k] = '$';
  const size_t used = sizeof text - k;
  if (used < 16) out.append(16 - used, ' ');
  out.append(text + k, used);
}

std::string Money(double v) {
  std::string s;
  AppendMoney(s, v);
  return s;
}

std::string Counter(int n, size_t width) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  std::string s(digits, end);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string Centred(std::string_view text, int width) {
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return std::string(static_cast<size_t>(pad), ' ') + std::string(text);
}

std::string WithRight(std::string left, std::string_view right, int width) {
  if (static_cast<int>(left.size() + right.size()) + 1 < width)
    left.resize(static_cast<size_t>(width) - right.size(), ' ');
  else
    left += "  ";
  return left + std::string(right);
}

// A printed report: pages of kLastLine lines with the title and headings,
// a form feed after each.
class Printer {
 public:
  explicit Printer(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd_ < 0) Fail("cannot open " + path);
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
  void Line(std::string_view text) {
    if (ended_) {
      if (out_.size() >= (1 << 16)) Flush();
      Header();
    }
    out_ += kMargin;
    out_ += text;
    out_ += '\n';
  }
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
    lines_ = 3 + static_cast<int>(headings_.size());
  }
  void EndPage() {
    if (ended_) return;
    out_ += '\f';
    ended_ = true;
    lines_ = 0;
  }
  void Flush() {
    if (!out_.empty() && write(fd_, out_.data(), out_.size()) != static_cast<ssize_t>(out_.size()))
      Fail("cannot print");
    out_.clear();
  }

  int fd_;
  std::string out_, company_, title_;
  std::vector<std::string> headings_;
  int width_ = 80, page_ = 0, lines_ = 0;
  bool ended_ = false;
};

std::string_view Text(const uint8_t* record, const qm::Field& field) {
  return {reinterpret_cast<const char*>(record + field.offset), static_cast<size_t>(field.width)};
}

void PutText(uint8_t* record, const qm::Field& field, std::string_view text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(field.width));
  std::memcpy(record + field.offset, text.data(), n);
  std::memset(record + field.offset + n, ' ', static_cast<size_t>(field.width) - n);
}

int FindPerson(const DataFile& file, int length, double number) {
  for (size_t at = 0; at + static_cast<size_t>(length) <= file.bytes.size(); at += static_cast<size_t>(length))
    if (qm::GetInt16(file.bytes.data() + at) == number) return static_cast<int>(at / static_cast<size_t>(length)) + 1;
  Fail("no person numbered " + std::to_string(number));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: post_limit HOME PRINTFILE");
  const std::string home = argv[1];
  const std::string data = home + "/C/QM/DATA/";
  DataFile batch{data + "CBN.GL6"}, ledger{data + "CBN0387.GL1"}, journal{data + "CBN0387.GL2"};
  DataFile vendors{data + "CBN87.AP1"}, employees{data + "CBN87.PR1"}, earnings{data + "CBN87.PR2"};
  DataFile deductions{data + "CBN87.PR5"}, control{home + "/C/QM/CONTROL.GL0"};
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
      vendors.Changed(static_cast<size_t>(vendor - 1) * qm::kVendorRecordLength, qm::kVendorRecordLength);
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
      earnings.Changed(at, qm::kEarningsRecordLength);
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
  const size_t journalStart = jb.size();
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
    entryLength = 0;
  };
  if (!jb.empty()) lastRecord = jb.data() + jb.size() - qm::kJournalRecordLength;
  const size_t journalFirstChanged = jb.empty() ? 0 : jb.size() - qm::kJournalRecordLength;

  double total = 0;
  std::string text;
  text.reserve(160);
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
    ledger.Changed(static_cast<size_t>(found - 1) * kAccount, kAccount);
    line[bf::kPosted.offset] = 'Y';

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
    text.clear();
    PutAt(text, 1, Counter(static_cast<int>(r + 1), 3));
    // A line number past 999 moves the rest of the line right.
    const size_t shift = text.size() - 4;
    PutAt(text, 5 + shift, std::to_string(source) + " " + kSources[source] + " ");
    text.append(reinterpret_cast<const char*>(line + bf::kEntryDate.offset), 8);
    const double reference = qm::GetMbfField(line, bf::kReference);
    if ((source == qm::kSourceCheck || source == qm::kSourcePayroll) && reference != 0)
      PutAt(text, 20 + shift, Counter(static_cast<int>(std::lround(reference)), 6));
    PutAt(text, 27 + shift, Text(line, bf::kDescription));
    PutAt(text, 52 + shift, account);
    if (text.size() < 63 + shift) text.resize(63 + shift, ' ');
    AppendMoney(text, std::fabs(amount));
    if (amount < 0) text += "CR";
    PutAt(text, 82 + shift, Text(a, lf::kAccountName));
    printer.Line(text);
    printer.Count(1);
  }
  finishEntry();
  if (jb.size() > journalFirstChanged) journal.Changed(journalFirstChanged, jb.size() - journalFirstChanged);
  (void)journalStart;
  batch.Changed(0, lines * kLine);

  const double cents = std::round(total * 100) / 100 + 0.0;
  std::string rule, sum, doubleRule;
  PutAt(rule, 66, "------------");
  PutAt(sum, 46, "Batch Total :");
  PutAt(sum, 63, Money(std::fabs(cents)) + (cents < 0 ? "Cr" : " "));
  PutAt(doubleRule, 66, "============");
  printer.Line(rule);
  printer.Line(sum);
  printer.Line(doubleRule);
  printer.Count(3);
  printer.End();

  // 3. The stamps.
  std::memcpy(ledger.bytes.data() + lf::kLastPostingDate.offset, kDate, 8);
  ledger.Changed(0, kAccount);
  for (size_t at = qm::kClientRecordLength; at + qm::kClientRecordLength <= control.bytes.size();
       at += qm::kClientRecordLength) {
    uint8_t* client = control.bytes.data() + at;
    if (Text(client, qm::client_fields::kDesignation) != "BN") continue;
    std::memcpy(client + qm::client_fields::kLastGlEntry.offset, kDate, 8);
    if (payrollPosted) std::memcpy(client + qm::client_fields::kLastPrEntry.offset, kDate, 8);
    control.Changed(at, qm::kClientRecordLength);
  }

  // 4. Durably: the log of after-images, the files, the log removed.
  DataFile* files[] = {&batch, &ledger, &journal, &vendors, &earnings, &control};
  std::vector<uint8_t> log;
  for (DataFile* file : files) {
    if (file->changedFrom >= file->changedTo) continue;
    const auto from = static_cast<uint32_t>(file->changedFrom), n = static_cast<uint32_t>(file->changedTo - from);
    log.insert(log.end(), file->path.begin(), file->path.end());
    log.push_back(0);
    log.insert(log.end(), reinterpret_cast<const uint8_t*>(&from), reinterpret_cast<const uint8_t*>(&from) + 4);
    log.insert(log.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    log.insert(log.end(), file->bytes.begin() + from, file->bytes.begin() + from + n);
  }
  const uint32_t crc = qm::Crc32(log.data(), log.size());
  log.insert(log.end(), reinterpret_cast<const uint8_t*>(&crc), reinterpret_cast<const uint8_t*>(&crc) + 4);
  const std::string logPath = data + "CBN.GLP";
  int fd = open(logPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size()) || fdatasync(fd) != 0)
    Fail("cannot write the log");
  close(fd);
  SyncDirectory(logPath);
  for (DataFile* file : files) {
    if (file->changedFrom >= file->changedTo) continue;
    fd = open(file->path.c_str(), O_RDWR | O_CREAT, 0644);
    const size_t n = file->changedTo - file->changedFrom;
    if (fd < 0 ||
        pwrite(fd, file->bytes.data() + file->changedFrom, n, static_cast<off_t>(file->changedFrom)) !=
            static_cast<ssize_t>(n) ||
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
    text.assign(reinterpret_cast<const char*>(a + lf::kAccountNumber.offset), 10);
    PutAt(text, 15, Text(a, lf::kAccountName));
    PutAt(text, balance < 0 ? 62 : 47, "");
    AppendMoney(text, balance);
    printer.Line(text);
    printer.Count(1);
  }
  for (int k = 0; k < 3; ++k) printer.Line(" ");
  printer.Count(3);
  for (const auto& [name, amount] : {std::pair{"Grand Total", grand}, std::pair{"Balance Sheet Total", balanceSheet},
                                     std::pair{"Y-T-D Income", income}, std::pair{"Current Period Profit", profit}}) {
    const double v = std::round(amount * 100) / 100 + 0.0;
    text.clear();
    PutAt(text, 15, name);
    PutAt(text, v < 0 ? 62 : 47, Money(v));
    printer.Line(text);
    printer.Count(1);
  }
  printer.End();
  return 0;
}
