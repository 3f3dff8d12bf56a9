#include "batch/payroll_posting.h"

#include <cmath>
#include <cstring>
#include <string>

#include "batch/file_slots.h"
#include "batch/payroll_amounts.h"
#include "batch/posting_groups.h"
#include "formats/batch_file.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "frame/lookups.h"
#include "records/number_text.h"

namespace qm {

namespace pf = payroll_fields;

namespace {

constexpr int kLetterT = 20;

double GetDouble(const uint8_t* record, int at) { return DecodeMbfDouble(record + at); }
void PutDouble(uint8_t* record, int at, double v) { EncodeMbfDouble(v, record + at); }
double GetSingle(const uint8_t* record, int at) { return DecodeMbfSingle(record + at); }
void PutSingle(uint8_t* record, int at, double v) { EncodeMbfSingle(v, record + at); }

// The number as text without its leading blank.
std::string Unsigned(double v) {
  std::string text = StrDouble(v);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

// One payroll line's history update (earnings record `earn`, deduction
// record `ded` of the employee).
struct History {
  PayrollPassState& s;
  uint8_t* earn;
  uint8_t* ded;
  double x;
  int code;         // the line's code, 1-20
  char kind = ' ';  // the code's kind for codes 6-20 ("E" an earning)

  double Limited(double amount) const {
    return LimitedPart(amount, GetDouble(earn, pf::kLimitedWagesAt[2]),
                       GetDouble(ded, (kLetterT - 1) * pf::kDeductionSlotSize + pf::kSlotTotal3At),
                       s.context.payroll.WageLimit);
  }

  void AddPay(int i) {
    PutDouble(earn, pf::kPayTotalAt[i - 1], GetDouble(earn, pf::kPayTotalAt[i - 1]) + x);
    const int at = pf::kLimitedWagesAt[i - 1];
    PutDouble(earn, at, ToCents(GetDouble(earn, at) + Limited(x)));
  }

  void AddSingle(const int (&offsets)[4], int i) {
    PutSingle(earn, offsets[i - 1], GetSingle(earn, offsets[i - 1]) + x);
  }

  void AddToSlot(int slot) {
    const int base = (slot - 1) * pf::kDeductionSlotSize;
    PutSingle(ded, base + pf::kSlotTotal1At, GetSingle(ded, base + pf::kSlotTotal1At) + x);
    PutSingle(ded, base + pf::kSlotTotal2At, GetSingle(ded, base + pf::kSlotTotal2At) + x);
    PutDouble(ded, base + pf::kSlotTotal3At, GetDouble(ded, base + pf::kSlotTotal3At) + x);
  }

  void Add(int i) {
    if (code == 1) return AddPay(i);
    if (code == 2) return AddSingle(pf::kCode2TotalAt, i);
    if (code == 3) {
      PutDouble(earn, pf::kCode3TotalAt[i - 1], GetDouble(earn, pf::kCode3TotalAt[i - 1]) + x);
      return;
    }
    if (code == 4) return AddSingle(pf::kCode4TotalAt, i);
    if (code == 5) return AddSingle(pf::kCode5TotalAt, i);
    if (i == 1) {
      if (kind == 'E') x = -x;  // an earning keeps the sign of its amount
      const int letter = s.f.files.Buffer(kCodeFile)[pf::kEDCategory.offset];
      int slot = letter - 64;
      if (slot > 26) slot -= 32;
      if (slot >= 1 && slot <= 26) {
        AddToSlot(slot);
        if (slot == 21 || slot == 22) {
          const double p = Limited(x);
          for (int j = 0; j < 4; ++j) {
            const int at = pf::kLimitedWagesAt[j];
            PutDouble(earn, at, ToCents(GetDouble(earn, at) + p));
          }
        }
      }
    }
    if (kind == 'E') AddPay(i);
  }
};

void PostToEmployeeHistory(PayrollPassState& s, const BatchLine& line, int record) {
  const int realCode = line.PayrollCode();
  History h{s, s.tx.Record(kEarningsFile, record), s.tx.Record(kDeductionFile, record), 0, realCode};
  h.x = realCode == 1 ? line.Amount() : -line.Amount();
  if (realCode > 5) {
    h.code = 6;
    h.kind = s.context.payroll.EDTable[static_cast<size_t>(realCode)].empty()
                 ? ' '
                 : s.context.payroll.EDTable[static_cast<size_t>(realCode)][0];
    if (realCode <= s.f.files.RecordCount(kCodeFile)) {
      s.f.files.ReadRecord(kCodeFile, realCode);
    } else {
      std::memset(s.f.files.Buffer(kCodeFile), 0, kPayrollCodeRecordLength);
    }
  }
  for (const int i : {1, 2, 4, 3}) h.Add(i);
  s.tx.Changed(kEarningsFile, record);
  s.payrollPosted = true;
  if (realCode > 5) s.tx.Changed(kDeductionFile, record);
}

// The person a check or payroll line names: its stored record when that
// still holds the number, else the one the number search finds.
struct Person {
  int record = 0;  // 0: no one
  std::string name;
};

Person Identify(PayrollPassState& s, const BatchLine& line, int fileNo, const Field& numberField,
                const Field& nameField, bool employee, const char* invalid) {
  const double v = Val(line.Description());
  const int stored = line.LineStatus();
  int n = 0;
  if (stored >= 1 && stored <= s.f.files.RecordCount(fileNo)) {
    const uint8_t* record = s.tx.Record(fileNo, stored);
    if (employee) s.tx.Record(kDeductionFile, stored, false);
    n = GetInt16(record + numberField.offset);
    if (n == v) return {stored, GetField(record, nameField)};
  }
  const SearchResult found = employee ? FindEmployeeIn(s.f, fileNo, v) : FindVendor(s.f, v);
  if (!found.found) return {0, invalid};
  const uint8_t* record = s.tx.Record(fileNo, found.record);
  return {found.record, GetField(record, nameField)};
}

void PostEmployeeLine(PayrollPassState& s, int r) {
  BatchLine line = BatchLine::From(s.tx.Record(kBatchFile, r, false));
  if (line.LineStatus() < 0) return;
  const double v = Val(line.Description());
  const Person person = s.hasEmployees ? Identify(s, line, kPostingEmployeeFile, pf::kEmployeeNumber, pf::kEmployeeName,
                                                  true, "Invalid Employee")
                                       : Person{0, "Invalid Employee"};
  if (person.record == 0 || person.record != line.LineStatus()) {
    const std::string old = line.Description().substr(21, 3);
    line.SetDescription(PadText(Unsigned(v) + "/" + person.name, 21) + old);
  }
  if (person.record > 0) {
    line.SetLineStatus(person.record);
    line.To(s.tx.Record(kBatchFile, r, false));
    PostToEmployeeHistory(s, line, person.record);
    s.tx.AddMarker(r);
  } else {
    line.SetLineStatus(kRejectedEmployee);
    line.To(s.tx.Record(kBatchFile, r, false));
  }
  s.tx.Changed(kBatchFile, r);
}

void PostVendorLine(PayrollPassState& s, int r) {
  BatchLine line = BatchLine::From(s.tx.Record(kBatchFile, r, false));
  if (line.LineStatus() < 0) return;
  const double v = Val(line.Description());
  const Person person =
      s.hasVendors ? Identify(s, line, kVendorFile, pf::kVendorNumber, pf::kVendorName, false, "Invalid Vendor")
                   : Person{0, "Invalid Vendor"};
  if (person.record == 0 || person.record != line.LineStatus()) line.SetDescription(StrDouble(v) + "/" + person.name);
  if (person.record > 0) {
    line.SetLineStatus(person.record);
    uint8_t* vendor = s.tx.Record(kVendorFile, person.record);
    PutMbfField(vendor, pf::kVendorPaid, GetMbfField(vendor, pf::kVendorPaid) + line.Amount());
    PutInt16(vendor + pf::kVendorPostings.offset, GetInt16(vendor + pf::kVendorPostings.offset) + 1);
    s.tx.Changed(kVendorFile, person.record);
    s.tx.AddMarker(r);
  } else {
    line.SetLineStatus(kRejectedVendor);
  }
  line.To(s.tx.Record(kBatchFile, r, false));
  s.tx.Changed(kBatchFile, r);
}

void ValidatePersonLine(PayrollPassState& s, int r) {
  BatchLine line = BatchLine::From(s.tx.Record(kBatchFile, r, false));
  if (!line.IsMemo()) {
    const std::string_view number = FieldText(line.bytes.data(), batch_fields::kLineAccount);
    if (!(s.keys != nullptr ? s.keys->Find(number) : LedgerFile(s.f.files, kLedgerFile).FindAccount(number)).found) {
      line.SetLineStatus(kRejectedAccount);
    } else if (line.LineStatus() < 0) {
      line.SetLineStatus(0);
    }
  }
  line.To(s.tx.Record(kBatchFile, r, false));
  s.tx.Changed(kBatchFile, r);
}

// A check line names a vendor, a payroll line an employee and one of the
// codes 1-20; the number is read only for lines of those sources.
PersonLine Classify(const BatchLine& line) {
  const int source = line.Source();
  if (source != kSourceCheck && source != kSourcePayroll) return PersonLine::kNone;
  if (!(Val(FieldText(line.bytes.data(), batch_fields::kDescription)) > 0)) return PersonLine::kNone;
  if (source == kSourceCheck) return PersonLine::kCheck;
  const int code = line.PayrollCode();
  return code >= 1 && code <= 20 ? PersonLine::kPayroll : PersonLine::kNone;
}

// One line of a pass: a check or payroll line not yet posted.
void PassLine(PayrollPassState& s, int pass, int r, PersonLine kind, int& sinceCommit, GroupBound& bound) {
  const bool check = kind == PersonLine::kCheck;
  if (pass == 1) {
    ValidatePersonLine(s, r);
  } else if (s.applied.count(r) > 0) {
    // Applied by an interrupted run: never twice.
  } else {
    if (check) PostVendorLine(s, r);
    if (!check) PostEmployeeLine(s, r);
    if (bound.Full(++sinceCommit, s.tx)) {
      s.tx.Commit();
      sinceCommit = 0;
      bound.Restart();
    }
  }
}

}  // namespace

bool NeedsPayrollPasses(RecordTransaction& tx) {
  const int count = tx.RecordCount(kBatchFile);
  for (int r = 1; r <= count; ++r) {
    const BatchLine line = BatchLine::From(tx.Peek(kBatchFile, r));
    if (line.Posted() != 'Y' && Classify(line) != PersonLine::kNone) return true;
  }
  return false;
}

void PayrollPass(PayrollPassState& s, int pass) {
  s.payrollPosted = false;
  s.progress.PayrollPassStarted(pass);
  const int count = s.tx.RecordCount(kBatchFile);
  int sinceCommit = 0;
  GroupBound bound(s.f.ShareMode > 0);
  // Shared, the records a group took stay locked while the pass reads on
  // to its next check or payroll line: the group is written once its time
  // is up, whatever lines come.
  const auto onTime = [&] {
    if (pass != 2 || sinceCommit == 0 || !bound.TimeIsUp(s.tx)) return;
    s.tx.Commit();
    sinceCommit = 0;
    bound.Restart();
  };
  if (pass == 2 && s.personLinesFound) {
    // Alone on the batch, the second pass takes the lines the first found.
    int forgetAt = 0;
    for (const auto& [r, kind] : s.personLines) {
      PassLine(s, pass, r, kind, sinceCommit, bound);
      s.progress.PayrollPassAt(r);
      onTime();
      if (r >= forgetAt) {
        ForgetLinesBehind(s.f, r - r % kForgetLinesEvery);
        forgetAt = r + kForgetLinesEvery;
      }
    }
  } else {
    if (pass == 1) s.personLines.clear();
    s.personLinesFound = pass == 1;
    for (int r = 1; r <= count; ++r) {
      const BatchLine line = BatchLine::From(s.tx.Peek(kBatchFile, r));
      const PersonLine kind = Classify(line);
      if (line.Posted() != 'Y' && kind != PersonLine::kNone) {
        if (s.personLinesFound) s.personLines.emplace_back(r, kind);
        PassLine(s, pass, r, kind, sinceCommit, bound);
      }
      if (r % 10 == 0) s.progress.PayrollPassAt(r);
      onTime();
      ForgetLinesBehind(s.f, r);
    }
  }
  // The first pass's changes (the lines' validation, batch lines only) go
  // out with the second pass's first group: the batch is written once for
  // both.  Were the run to stop before that, the validation is simply done
  // again.
  // Alone on the files the second pass's last group goes on into the
  // ledger pass's first (the engine keeps its files open); shared it is
  // written here, letting go of its locks.
  if (pass == 2 && s.f.ShareMode > 0) s.tx.Commit();
  // Writing the pass read back lines from all over the batch.
  s.f.files.ForgetRecords(kBatchFile, 1, count);
  s.progress.PayrollPassEnded(count);
}

}  // namespace qm
