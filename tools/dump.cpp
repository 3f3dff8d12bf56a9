#include "tools/dump.h"

#include <array>
#include <cstring>

#include "chartmaint/change_log.h"
#include "consolidation/entity_file.h"
#include "formats/batch_file.h"
#include "formats/budget_file.h"
#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/field_file.h"
#include "formats/fs_line_file.h"
#include "formats/ledger_file.h"
#include "formats/payroll_files.h"
#include "formats/report_file.h"
#include "qmlib/os/cp437.h"
#include "records/byte_text.h"
#include "records/number_text.h"

namespace qm {
namespace {

// Changes ASCII letters alone, whatever the locale; bytes above 127 in a name pass through as they
// are.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// The extension is given without its dot. The strict length test comes first because the last one
// looks at the character before the extension: a bare "GL1" has none and is rejected. The
// comparison respects case, so names must arrive in capitals, as DumpKindForFile passes them.
bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext &&
         name[name.size() - ext.size() - 1] == '.';
}

bool IsLedgerName(std::string_view name) { return HasExtension(name, "GL1"); }
bool IsClientControlName(std::string_view name) { return HasExtension(name, "GL0"); }
bool IsFsLineName(std::string_view name) { return HasExtension(name, "GL3"); }
bool IsChartChangeName(std::string_view name) { return HasExtension(name, "GLC"); }
bool IsEntityFileName(std::string_view name) { return HasExtension(name, "GL4"); }

// The field file has one name; a report file is C + designation + ".GL5"
// (the consolidation's WORKFILE.GL5 is neither).
bool IsFieldFileName(std::string_view name) { return name == kFieldFileName; }
// Six to eight characters leave one to three for the designation: CRT.GL5 has seven and matches,
// while WORKFILE.GL5 has twelve and does not.
bool IsReportFileName(std::string_view name) {
  return HasExtension(name, kReportExtension) && name.size() >= 6 && name.size() <= 8 && name[0] == 'C' &&
         !IsFieldFileName(name);
}
// The classifiers share one signature: the record number, counted from 1, and the record's bytes.
// A null result means a deleted record, which DumpRecords shows without its fields.
const RecordFormat* ClassifyField(int, const uint8_t*) { return &kFieldRecordFormat; }
const RecordFormat* ClassifyReportLine(int, const uint8_t*) { return &kReportLineFormat; }

// Position alone decides, so the empty slots at the end of a ledger are shown as accounts.
const RecordFormat* ClassifyLedger(int r, const uint8_t*) {
  return r == 1 ? &kLedgerHeaderFormat : &kAccountRecordFormat;
}

const RecordFormat* ClassifyClient(int, const uint8_t* record) {
  return ClientRecord::From(record).IsDeleted() ? nullptr : &kClientRecordFormat;
}

// Record 1 is the header; free records (number 32001) show as deleted.
const RecordFormat* ClassifyEntity(int r, const uint8_t* record) {
  // Tested before the number, because the header's bytes are not an entity number and must not be
  // compared as one.
  if (r == 1) return &kEntityHeaderFormat;
  return EntityRecord::From(record).EntityNumber() == kFreeEntityNumber ? nullptr : &kEntityRecordFormat;
}

const RecordFormat* ClassifyFsLine(int, const uint8_t* record) {
  return IsFillerRecord(record) ? &kFsFillerRecordFormat : &kFsLineRecordFormat;
}

// The batch file and the payroll and payables files.  Their formats name
// only the fields the general ledger uses; for the dump every other byte is
// a raw "Unused" field, so each record shows whole.
bool IsBatchName(std::string_view name) { return HasExtension(name, "GL6"); }
bool IsClosingName(std::string_view name) { return HasExtension(name, "GL7"); }
bool IsPayrollCodeName(std::string_view name) { return HasExtension(name, "PR0"); }
bool IsEmployeeName(std::string_view name) { return HasExtension(name, "PR1"); }
bool IsEarningsName(std::string_view name) { return HasExtension(name, "PR2"); }
bool IsPayrollControlName(std::string_view name) { return HasExtension(name, "PR4"); }
bool IsDeductionName(std::string_view name) { return HasExtension(name, "PR5"); }
bool IsVendorName(std::string_view name) { return HasExtension(name, "AP1"); }

namespace pf = payroll_fields;

// These helpers are constexpr so that the field tables below are built at compile time. The
// numeric ones fix the width by type: 8 bytes for a double, 4 for a single.
constexpr Field Raw(std::string_view name, int offset, int width) { return {name, offset, width, FieldKind::kRaw}; }
constexpr Field Double(std::string_view name, int offset) { return {name, offset, 8, FieldKind::kMbfDouble}; }
constexpr Field Single(std::string_view name, int offset) { return {name, offset, 4, FieldKind::kMbfSingle}; }

// The fields must cover the record without gap or overlap, or bytes vanish from the dump or appear
// twice. Here the number takes 0 to 1, the name 13 to 37 and the raw parts the rest up to 239. A
// changed width in the payroll formats means adjusting the raw parts by hand.
constexpr Field kEmployeeDumpFields[] = {pf::kEmployeeNumber, Raw("Unused2", 2, 11), pf::kEmployeeName,
                                         Raw("Unused38", 38, 202)};
constexpr RecordFormat kEmployeeDumpFormat{"EmployeeRecord", kEmployeeRecordLength, kEmployeeDumpFields};

constexpr Field kVendorDumpFields[] = {
    pf::kVendorNumber, pf::kVendorName,          Raw("Unused32", 32, 91), pf::kVendorPostings,
    pf::kVendorPaid,   Raw("Unused133", 133, 8), pf::kVendorAccount,      Raw("Unused151", 151, 105),
};
constexpr RecordFormat kVendorDumpFormat{"VendorRecord", kVendorRecordLength, kVendorDumpFields};

// Payroll control: record 10 holds the wage limit, records 12-37 the kinds
// of the category letters A-Z; the other records are shown raw.
constexpr Field kWageLimitFields[] = {Raw("Unused0", 0, 31), pf::kWageLimit, Raw("Unused35", 35, 15)};
// One byte of kind and 49 raw bytes make up the 50 of a control record, just as the wage limit's
// fields end at 35 + 15.
constexpr Field kCategoryFields[] = {pf::kCategoryKind, Raw("Unused1", 1, 49)};
constexpr Field kControlRawFields[] = {Raw("Unused0", 0, kPayrollControlRecordLength)};
constexpr RecordFormat kWageLimitFormat{"WageLimitRecord", kPayrollControlRecordLength, kWageLimitFields};
constexpr RecordFormat kCategoryFormat{"CategoryRecord", kPayrollControlRecordLength, kCategoryFields};
constexpr RecordFormat kControlRawFormat{"PayrollControlRecord", kPayrollControlRecordLength, kControlRawFields};

// Earnings history: the four sets of totals, in the order they lie.
constexpr Field kEarningsDumpFields[] = {
    Double("PayTotal1", pf::kPayTotalAt[0]),
    Double("PayTotal2", pf::kPayTotalAt[1]),
    Double("PayTotal3", pf::kPayTotalAt[2]),
    Double("Code3Total1", pf::kCode3TotalAt[0]),
    Double("Code3Total2", pf::kCode3TotalAt[1]),
    Double("Code3Total3", pf::kCode3TotalAt[2]),
    Single("Code2Total1", pf::kCode2TotalAt[0]),
    Single("Code2Total2", pf::kCode2TotalAt[1]),
    Single("Code2Total3", pf::kCode2TotalAt[2]),
    Single("Code4Total1", pf::kCode4TotalAt[0]),
    Single("Code4Total2", pf::kCode4TotalAt[1]),
    Single("Code4Total3", pf::kCode4TotalAt[2]),
    Raw("Unused72", 72, 85),
    Single("Code5Total1", pf::kCode5TotalAt[0]),
    Single("Code5Total2", pf::kCode5TotalAt[1]),
    Single("Code5Total3", pf::kCode5TotalAt[2]),
    Double("PayTotal4", pf::kPayTotalAt[3]),
    Double("Code3Total4", pf::kCode3TotalAt[3]),
    Single("Code2Total4", pf::kCode2TotalAt[3]),
    Single("Code4Total4", pf::kCode4TotalAt[3]),
    Single("Code5Total4", pf::kCode5TotalAt[3]),
    Double("LimitedWages1", pf::kLimitedWagesAt[0]),
    Double("LimitedWages2", pf::kLimitedWagesAt[1]),
    Double("LimitedWages3", pf::kLimitedWagesAt[2]),
    Double("LimitedWages4", pf::kLimitedWagesAt[3]),
    Raw("Unused229", 229, 27),
};
constexpr RecordFormat kEarningsDumpFormat{"EarningsHistory", kEarningsRecordLength, kEarningsDumpFields};

// Deduction history: slot s of 26 (letters A-Z) holds three totals,
// "SlotTotal1A" ... "SlotTotal3Z"; the bytes after the last slot are raw.
constexpr int kSlots = 26;
// A Field holds its name as a view, so the generated names need storage that outlives the tables.
// Each takes 11 characters and a closing zero.
struct SlotFieldNames {
  char text[kSlots][3][12];
};
// Slot s and total k, both from 0, give the digit k + 1 and the letter A + s: slot 2, total 1
// becomes "SlotTotal2C". The array starts zeroed, which supplies the closing zero.
constexpr SlotFieldNames MakeSlotFieldNames() {
  SlotFieldNames names{};
  for (int s = 0; s < kSlots; ++s)
    for (int k = 0; k < 3; ++k) {
      const char stem[] = "SlotTotal";
      for (int c = 0; c < 9; ++c) names.text[s][k][c] = stem[c];
      names.text[s][k][9] = static_cast<char>('1' + k);
      names.text[s][k][10] = static_cast<char>('A' + s);
    }
  return names;
}
constexpr SlotFieldNames kSlotFieldNames = MakeSlotFieldNames();
// 26 slots of three totals and one raw tail make 79 fields. Slot s fills elements 3s to 3s + 2,
// and the tail is element 78.
constexpr std::array<Field, kSlots * 3 + 1> MakeDeductionFields() {
  std::array<Field, kSlots * 3 + 1> fields{};
  for (int s = 0; s < kSlots; ++s) {
    const int at = s * pf::kDeductionSlotSize;
    // The length 11 is given explicitly and leaves out the closing zero.
    const auto name = [s](int k) { return std::string_view(kSlotFieldNames.text[s][k], 11); };
    fields[static_cast<size_t>(s * 3)] = Single(name(0), at + pf::kSlotTotal1At);
    fields[static_cast<size_t>(s * 3 + 1)] = Single(name(1), at + pf::kSlotTotal2At);
    fields[static_cast<size_t>(s * 3 + 2)] = Double(name(2), at + pf::kSlotTotal3At);
  }
  // The slots take 26 times 16 bytes, 416 in all, which is also the number in the tail's name. The
  // offset is computed but the name is a literal, so a new slot size needs both looked at.
  const int used = kSlots * pf::kDeductionSlotSize;
  fields[kSlots * 3] = Raw("Unused416", used, kDeductionRecordLength - used);
  return fields;
}
constexpr std::array<Field, kSlots* 3 + 1> kDeductionDumpFields = MakeDeductionFields();
constexpr RecordFormat kDeductionDumpFormat{"DeductionHistory", kDeductionRecordLength, kDeductionDumpFields};

bool IsBudgetName(std::string_view name) { return HasExtension(name, "GL9"); }
// Deletion markers have no budget to show and are listed as deleted.
const RecordFormat* ClassifyBudget(int, const uint8_t* record) {
  return BudgetRecord::From(record).IsDeletionMarker() ? nullptr : &kBudgetRecordFormat;
}

const RecordFormat* ClassifyBatch(int, const uint8_t*) { return &kBatchLineFormat; }
// Free and deleted slots show whole too: their line area keeps what it held.
const RecordFormat* ClassifyClosing(int, const uint8_t*) { return &kClosingEntryFormat; }
const RecordFormat* ClassifyChartChange(int, const uint8_t*) { return &kChangeRecordFormat; }
const RecordFormat* ClassifyPayrollCode(int, const uint8_t*) { return &kPayrollCodeFormat; }
const RecordFormat* ClassifyEmployee(int, const uint8_t*) { return &kEmployeeDumpFormat; }
const RecordFormat* ClassifyEarnings(int, const uint8_t*) { return &kEarningsDumpFormat; }
const RecordFormat* ClassifyDeduction(int, const uint8_t*) { return &kDeductionDumpFormat; }
const RecordFormat* ClassifyVendor(int, const uint8_t*) { return &kVendorDumpFormat; }
// The wage limit's record and the 26 letter records do not overlap, so the order of the two tests
// does not matter; whatever matches neither is shown raw.
const RecordFormat* ClassifyPayrollControl(int r, const uint8_t*) {
  if (r == pf::kWageLimitRecord) return &kWageLimitFormat;
  if (r >= pf::kFirstCategoryRecord && r < pf::kFirstCategoryRecord + 26) return &kCategoryFormat;
  return &kControlRawFormat;
}

// Each entry gives name, description, record length, name test and classifier. DumpKindForFile
// takes the first entry whose test matches, so a new test that overlaps an older one depends on
// its place here.
constexpr DumpKind kKinds[] = {
    {"ledger", "ledger file (*.GL1): header and account records", kLedgerRecordLength, IsLedgerName, ClassifyLedger},
    {"control", "client control file (CONTROL.GL0)", kClientRecordLength, IsClientControlName, ClassifyClient},
    {"entities", "consolidation entity file (CONSOL.GL4): header and entity records", kEntityRecordLength,
     IsEntityFileName, ClassifyEntity},
    {"fslines", "F/S line file (*.GL3): line records and fillers", kFsLineRecordLength, IsFsLineName, ClassifyFsLine},
    {"batch", "batch file (*.GL6): one record per batch line", kBatchRecordLength, IsBatchName, ClassifyBatch},
    {"closing", "closing-entry file (*.GL7): entry n in record 2n + 1, its reversing entry in 2n", kClosingRecordLength,
     IsClosingName, ClassifyClosing},
    {"edcodes", "payroll earning/deduction codes (*.PR0): record n is code n", kPayrollCodeRecordLength,
     IsPayrollCodeName, ClassifyPayrollCode},
    {"employees", "payroll employees (*.PR1)", kEmployeeRecordLength, IsEmployeeName, ClassifyEmployee},
    {"earnings", "payroll earnings history (*.PR2): record n is employee record n", kEarningsRecordLength,
     IsEarningsName, ClassifyEarnings},
    {"payrollcontrol", "payroll control (*.PR4): the wage limit, the kinds of the category letters",
     kPayrollControlRecordLength, IsPayrollControlName, ClassifyPayrollControl},
    {"deductions", "payroll deduction history (*.PR5): record n is employee record n", kDeductionRecordLength,
     IsDeductionName, ClassifyDeduction},
    {"vendors", "payables vendors (*.AP1)", kVendorRecordLength, IsVendorName, ClassifyVendor},
    {"chartchanges", "chart change log (*.GLC): the accounts added, changed and deleted", kChangeRecordLength,
     IsChartChangeName, ClassifyChartChange},
    {"fields", "field file (FIELDING.GL5): the column layouts of the custom statements", kFieldRecordLength,
     IsFieldFileName, ClassifyField},
    {"reportlines", "report file (C<designation>.GL5): the lines of a client's custom statement",
     kReportLineRecordLength, IsReportFileName, ClassifyReportLine},
    {"budgets", "budget file (*.GL9): one record per budgeted account, deletion markers at the end",
     kBudgetRecordLength, IsBudgetName, ClassifyBudget},
};

void HeaderLine(const RecordFormat* format, std::ostream& out) {
  out << "#record";
  // Deleted records have no fields, so their heading names a single column, matching the "Deleted"
  // written under it.
  if (format == nullptr) {
    out << "\tKind\n";
    return;
  }
  for (const Field& field : format->fields) out << '\t' << field.name;
  out << '\n';
}

}  // namespace

std::span<const DumpKind> DumpKinds() { return kKinds; }

const DumpKind* FindDumpKind(std::string_view kindName) {
  for (const DumpKind& kind : kKinds)
    if (kind.name == kindName) return &kind;
  return nullptr;
}

// Drops the directories and capitalizes the rest, so data/crt0326.gl1 is tested as CRT0326.GL1 and
// found to be a ledger. Returns null when no kind matches.
const DumpKind* DumpKindForFile(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (const DumpKind& kind : kKinds)
    if (kind.matches(name)) return &kind;
  return nullptr;
}

std::string DumpValue(const uint8_t* record, const Field& field) {
  const uint8_t* p = field.in(record);
  switch (field.kind) {
    case FieldKind::kByte:
      return std::to_string(p[0]);
    case FieldKind::kInt16:
      return std::to_string(GetInt16(p));
    case FieldKind::kMbfDouble:
    case FieldKind::kMbfSingle:
      return PlainDecimal(GetMbfField(record, field));
    case FieldKind::kText:
    case FieldKind::kRaw:
      break;
  }
  if (!Printable(p, field.width)) return Hex(p, field.width);
  return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(field.width)));
}

// File f must already be open with the record length of the kind, since the classifier and the
// fields address bytes within that length. Without records no heading is written.
void DumpRecords(RecordFiles& files, int f, const DumpKind& kind, std::ostream& out) {
  const int count = files.RecordCount(f);
  const RecordFormat* current = nullptr;
  // Needed because a null format is a valid answer: if record 1 is deleted, it equals the initial
  // value of current, and without this flag its heading would be left out.
  bool started = false;
  for (int r = 1; r <= count; ++r) {
    files.ReadRecord(f, r);
    const uint8_t* record = files.Buffer(f);
    const RecordFormat* format = kind.classify(r, record);
    // A ledger gets a heading before record 1 and another before record 2. In a register a deleted
    // record between two live ones causes two more, one for itself and one for the record after
    // it.
    if (!started || format != current) HeaderLine(format, out);
    started = true;
    current = format;
    out << r;
    if (format == nullptr) {
      out << "\tDeleted\n";
      continue;
    }
    for (const Field& field : format->fields) out << '\t' << DumpValue(record, field);
    out << '\n';
  }
  // Short records get one more read, just past the count. If that record begins with two marker
  // bytes it is listed under its own number, so 20 records are followed by a marker numbered 21;
  // otherwise nothing is printed.
  if (kind.recordLength < 128) {
    files.ReadRecord(f, count + 1);
    const uint8_t* record = files.Buffer(f);
    if (record[0] == kEndMarkerByte && record[1] == kEndMarkerByte) {
      out << "#record\tKind\n" << count + 1 << "\tEndMarker\n";
    }
  }
}

}  // namespace qm
