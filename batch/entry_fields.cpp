// Batch entry: the fields of a line, each read at its column of the current
// row.  Unless a field says otherwise, ENTER repeats the prior line's value
// and F2 repeats it and every later field of the line data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "batch/batch_entry.h"
#include "batch/entry_session.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "records/binary_fields.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm::batch_entry {

namespace pf = payroll_fields;

namespace {

constexpr int kShownNameLength = 24;    // of the account name or code description
constexpr int kPayrollNameLength = 21;  // employee number and name; "/NN" follows
constexpr int kHighestPersonNumber = 32000;

double Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The whole cents of a typed amount in cents (a fraction of a cent is
// dropped).  A decimal amount times 100 can land a hair below the whole
// number typed (1.15 * 100 is 114.99999999999999 in binary); that is still
// the number typed, not one cent less.
double WholeCents(double cents) {
  const double nearest = RoundHalfEven(cents);
  if (std::fabs(cents - nearest) <= 1e-9 * std::max(1.0, cents)) return nearest;
  return std::floor(cents);
}

// "." as a reference: the prior line's reference + 1, or none when that
// leaves the range of check numbers.
double NextReference(double prior) {
  const double next = prior + 1;
  return next < 2 || next > 999999 ? 0 : next;
}

}  // namespace

// --- helpers ------------------------------------------------------------------------

// The columns where the fields of a line begin; each field's values are
// shown anywhere up to the next one (a date at 11-18, an amount right-aligned
// before the mark), so that whole width is cleared before a reply is typed
// there and again when F1 voids the line, and nothing of the old value
// shows through the new reply.
int FieldEnd(int column) {
  for (const int next :
       {kSourceColumn, kDateColumn, kReferenceColumn, kDescriptionColumn, kAccountColumn, kAmountColumn, kMarkColumn})
    if (next > column) return next;
  return Screen::kColumns;
}

void EntrySession::ClearField(int column) {
  At(currentRow_, column, std::string(static_cast<size_t>(FieldEnd(column) - column), ' '));
}

Reply EntrySession::Ask(int column, int length) {
  ClearField(column);
  Reply reply = f_.InputField({currentRow_, column}, length);
  if (reply == "@") {
    ClearField(column);
    throw LineVoided{};
  }
  return reply;
}

bool EntrySession::Repeated(const std::string& reply, const Field& field) {
  size_t length = 0;
  if (reply.empty()) {
    length = static_cast<size_t>(field.width);
  } else if (reply == "*") {
    length = static_cast<size_t>(kLineDataLength - field.offset);
    autoRepeat_ = true;
  } else {
    return false;
  }
  std::memcpy(line_.bytes.data() + field.offset, priorLine_.data() + field.offset, length);
  return true;
}

// --- line number --------------------------------------------------------------------

bool EntrySession::ReadLineNumber() {
  ClearRow();
  if (currentRow_ > kFirstRow) At(currentRow_, 27, "Press the <ESC> key when finished.");
  for (;;) {
    const Reply reply = Ask(kLineColumn, 3);
    const double value = reply.value;
    const int count = f_.files.RecordCount(kBatchFile);
    if (value < 1) {
      StartNewLine(count + 1);
      // F2 here repeats the whole line data of the prior line.
      autoRepeat_ = reply == "*";
      return true;
    }
    if (value <= count) return StartExistingLine(static_cast<int>(RoundHalfEven(value)));
  }
}

void EntrySession::StartNewLine(int lineNo) {
  lineNo_ = lineNo;
  newLine_ = true;
  if (lineNo > 1) {
    f_.files.ReadRecord(kBatchFile, lineNo - 1);
    priorLine_ = WithoutPayrollCode(BatchLine::From(f_.files.Buffer(kBatchFile)));
  } else {
    priorLine_ = std::string(defaults_.LineData());
  }
  line_ = BatchLine::Blank();
  line_.SetLineData(priorLine_);
  oldAmount_ = 0;
  ShowLineLabel('P');
}

bool EntrySession::StartExistingLine(int lineNo) {
  lineNo_ = lineNo;
  newLine_ = false;
  f_.files.ReadRecord(kBatchFile, lineNo);
  line_ = BatchLine::From(f_.files.Buffer(kBatchFile));
  oldAmount_ = line_.Amount();
  ShowLineLabel('E');
  if (line_.Posted() == 'Y') {
    f_.Print(" >>> This line has already been posted and cannot be edited. <<<");
    return false;
  }
  // Its payroll or payables part is in the histories already: a changed
  // line would leave them with the old amount.
  if (context_.PayrollApplied.count(lineNo) > 0) {
    f_.Print(" >>> Already in the payroll files; update the ledger first. <<<");
    return false;
  }
  priorLine_ = std::string(line_.LineData());
  ShowExistingLine();
  return true;
}

// --- source, date, reference ----------------------------------------------------------

void EntrySession::ReadSource() {
  while (!autoRepeat_) {
    // Three characters, so that a value such as 6.6 can be typed; it is
    // taken to the nearest integer.
    const Reply reply = Ask(kSourceColumn, 3);
    if (Repeated(reply.text, batch_fields::kSource)) break;
    const double value = reply.value;
    if (value > 0 && value < 7) {
      line_.SetSource(static_cast<int>(RoundHalfEven(value)));
      break;
    }
  }
  ShowSource();
}

void EntrySession::ReadDate() {
  while (!autoRepeat_) {
    const Reply reply = Ask(kDateColumn, 8);
    if (Repeated(reply.text, batch_fields::kEntryDate)) break;
    if (const std::optional<std::string> date = ParseEntryDate(reply.text, entryPeriod_, f_.SystemDate)) {
      line_.SetEntryDate(*date);
      break;
    }
    f_.Bell();
  }
  ShowDate();
}

void EntrySession::ReadReference() {
  // Only check and payroll lines carry a reference.
  if (!CarriesReference()) line_.SetReference(0);
  if (CarriesReference() && !autoRepeat_) {
    const Reply reply = Ask(kReferenceColumn, 6);
    if (!Repeated(reply.text, batch_fields::kReference)) {
      const double prior =
          DecodeMbfSingle(reinterpret_cast<const uint8_t*>(priorLine_.data()) + batch_fields::kReference.offset);
      line_.SetReference(reply == "." ? NextReference(prior) : reply.value);
    }
  }
  ShowReference();
}

// --- description ----------------------------------------------------------------------

void EntrySession::ReadDescription() {
  int length = CarriesReference() ? 20 : 24;
  while (!autoRepeat_) {
    const Reply reply = Ask(kDescriptionColumn, length);
    if (Repeated(reply.text, batch_fields::kDescription) || TakeDescription(reply)) break;
    length = 20;
  }
  ShowDescription();
}

bool EntrySession::TakeDescription(const Reply& reply) {
  if (line_.Source() == kSourceCheck) return ResolveVendor(reply);
  if (line_.Source() == kSourcePayroll) return ResolveEmployee(reply);
  line_.SetDescription(reply.text);
  return true;
}

bool EntrySession::ResolveVendor(const Reply& reply) {
  const double value = reply.value;
  if (value > kHighestPersonNumber) return false;
  if (newLine_) {
    line_.SetDescription(reply.text);
  } else {
    line_.SetDescription(PadText(reply.text, 22) + line_.Description().substr(22, 2));
  }
  const SearchResult found = FindVendor(f_, value);
  if (!found.found) return PersonNotFound(PersonKind::kVendor, value, found);
  line_.SetDescription(StrDouble(value) + "/" + GetField(f_.files.Buffer(kVendorFile), pf::kVendorName));
  line_.SetLineStatus(found.record);
  return true;
}

bool EntrySession::ResolveEmployee(const Reply& reply) {
  const double value = reply.value;
  if (value > kHighestPersonNumber) return false;
  // The code a line already carries stays with a found employee.
  const std::string oldCode = newLine_ ? "   " : line_.Description().substr(kPayrollNameLength, 3);
  line_.SetDescription(newLine_ ? reply.text : PadText(reply.text, kPayrollNameLength));
  const SearchResult found = FindEmployee(f_, value);
  if (!found.found) return PersonNotFound(PersonKind::kEmployee, value, found);
  std::string number = StrDouble(value);
  if (!number.empty() && number[0] == ' ') number.erase(0, 1);
  const std::string name = GetField(f_.files.Buffer(kEmployeeFile), pf::kEmployeeName);
  line_.SetDescription(PadText(number + "/" + name, kPayrollNameLength) + oldCode);
  line_.SetLineStatus(found.record);
  return true;
}

// A number not on file opens the lookup window (the description is asked
// again) unless the file has no one to show; any other text names nobody.
bool EntrySession::PersonNotFound(PersonKind kind, double value, const SearchResult& search) {
  if (f_.files.RecordCount(static_cast<int>(kind)) > 1 && value > 0) {
    PersonLookup(f_, kind, value, search);
    return false;
  }
  line_.SetLineStatus(0);
  return true;
}

// --- account --------------------------------------------------------------------------

void EntrySession::ReadAccount() {
  for (;;) {
    debitCredit_ = 1;
    accountText_.clear();
    const Reply reply = Ask(kAccountColumn, Frame::AccountLength);
    if (TakeAccount(reply) && AccountValid()) break;
  }
  ShowAccount();
  if (context_.ValidityOn == 1) At(currentRow_, 27, PadText(accountText_, kShownNameLength));
}

bool EntrySession::TakeAccount(const Reply& reply) {
  const bool payroll = line_.Source() == kSourcePayroll;
  if (reply.empty()) return !newLine_;  // an existing line keeps its account
  if (reply.text.size() >= 3) {
    line_.SetLineAccount(reply.text);
    if (payroll) line_.SetDescription(line_.Description().substr(0, kPayrollNameLength));
    return true;
  }
  const double n = reply.value;
  if (payroll && n >= 1 && n <= context_.payroll.EDCount) return ApplyEDCode(static_cast<int>(n), reply.text);
  if (reply == "." && line_.Source() == kSourceCheck && line_.LineStatus() > 0) {
    line_.SetLineAccount(VendorAccount());
    return true;
  }
  return false;
}

bool EntrySession::ApplyEDCode(int n, const std::string& typed) {
  f_.files.ReadRecord(kCodeFile, n);
  const uint8_t* code = f_.files.Buffer(kCodeFile);
  if (code[pf::kEDInUse.offset] == 0) return false;
  line_.SetDescription(line_.Description().substr(0, kPayrollNameLength) + "/" + typed);
  line_.SetLineAccount(GetField(code, pf::kEDAccount));
  const char letter = static_cast<char>(code[pf::kEDCategory.offset]);
  if (n > 1) {
    // Deductions are credits; a code above 5 of an earning category is a debit.
    const bool earning =
        letter >= 'A' && letter <= 'Z' && context_.payroll.CategoryKind[static_cast<size_t>(letter - 'A' + 1)] == 'E';
    debitCredit_ = n > 5 && earning ? 1 : -1;
  }
  // Categories T, U and V make a memo line: the employee's history only.
  if (letter == 'T' || letter == 'U' || letter == 'V') line_.SetLineAccount(std::string(1, letter));
  accountText_ = GetField(code, pf::kEDName) + "    ";
  return true;
}

// The default account of the check line's vendor; an existing line's vendor
// is searched again by the number in its description.
std::string EntrySession::VendorAccount() {
  int record = line_.LineStatus();
  if (!newLine_) {
    const SearchResult found = FindVendor(f_, Val(line_.Description()));
    if (!found.found) return "";
    record = found.record;
  }
  if (record > f_.files.RecordCount(kVendorFile)) return "";
  f_.files.ReadRecord(kVendorFile, record);
  return GetField(f_.files.Buffer(kVendorFile), pf::kVendorAccount);
}

// With validity checking, an account not in the ledger opens the lookup
// window and is asked again; memo lines have no ledger account.
bool EntrySession::AccountValid() {
  if (context_.ValidityOn != 1 || line_.IsMemo()) return true;
  LedgerFile ledger(f_.files, kLedgerFile);
  const std::string account = line_.LineAccount();
  const SearchResult found = ledger.FindAccount(account);
  if (!found.found) {
    AccountLookup(f_, TrimTrailingBlanks(account), found);
    return false;
  }
  if (accountText_.empty()) accountText_ = ledger.ReadAccount(found.record).AccountName();
  return true;
}

// --- amount ---------------------------------------------------------------------------

void EntrySession::ReadAmount() {
  const bool memo = line_.IsMemo();
  for (;;) {
    ShowMark(memo);
    const Reply reply = Ask(kAmountColumn, 11);
    if (reply.empty()) {
      debitCredit_ = -debitCredit_;
      continue;
    }
    double value = 0;
    if (reply == "*" && !newLine_) {
      debitCredit_ = static_cast<int>(Sign(oldAmount_));
      value = std::fabs(oldAmount_) * 100;
    } else {
      // Without a decimal point the amount is in cents.
      value = reply.value;
      if (reply.text.find('.') != std::string::npos) value *= 100;
    }
    // A negative amount turns a debit into a credit and back.
    debitCredit_ *= static_cast<int>(Sign(value));
    const double amount = WholeCents(std::fabs(value)) / 100;
    line_.SetAmount(debitCredit_ * amount);
    ShowAmount(amount, memo, debitCredit_ < 0);
    return;
  }
}

// --- showing the fields -------------------------------------------------------------

void EntrySession::ShowLineLabel(char kind) {
  At(currentRow_, kLineColumn, " " + FormatPicture(Frame::LineNumberPicture, lineNo_) + kind);
  f_.ClearToEndOfLine();
}

void EntrySession::ShowSource() {
  const int source = line_.Source();
  const std::string name = source >= 1 && source <= 7 ? f_.SourceName[static_cast<size_t>(source)] : "";
  At(currentRow_, kSourceColumn, " " + std::to_string(source) + " " + PadText(name, 2));
}

void EntrySession::ShowDate() { At(currentRow_, kDateColumn, " " + line_.EntryDate()); }

void EntrySession::ShowReference() {
  const double reference = line_.Reference();
  At(currentRow_, kReferenceColumn,
     " " + (CarriesReference() && reference > 0 ? FormatPicture(Frame::ReferencePicture, reference)
                                                : std::string(6, ' ')));
}

void EntrySession::ShowDescription() { At(currentRow_, kDescriptionColumn, " " + line_.Description()); }

void EntrySession::ShowAccount() { At(currentRow_, kAccountColumn, " " + line_.LineAccount()); }

void EntrySession::ShowMark(bool memo) {
  if (debitCredit_ < 0 && !memo) {
    At(currentRow_, kMarkColumn, std::string("C") + Frame::EraseBehindCursor);
  } else {
    At(currentRow_, kMarkColumn, " ");
  }
}

void EntrySession::ShowAmount(double value, bool memo, bool credit) {
  if (memo) {
    At(currentRow_, kAmountColumn, "(" + FormatPicture(Frame::MoneyFormatShort, value) + ")");
    return;
  }
  At(currentRow_, kAmountColumn, FormatPicture(Frame::MoneyFormat, value));
  if (credit) {
    At(currentRow_, f_.LeftMargin + kMarkColumn, std::string("C") + Frame::EraseBehindCursor);
  } else {
    At(currentRow_, kMarkColumn, " ");
  }
}

void EntrySession::ShowExistingLine() {
  ShowSource();
  ShowDate();
  ShowReference();
  ShowDescription();
  ShowAccount();
  ShowAmount(std::fabs(line_.Amount()), line_.IsMemo(), line_.Amount() < 0);
}

}  // namespace qm::batch_entry
