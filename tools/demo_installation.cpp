#include "tools/demo_installation.h"

#include <time.h>

#include <cmath>

#include "clients/start_ledger.h"
#include "consolidation/entity_file.h"
#include "formats/batch_file.h"
#include "formats/budget_file.h"
#include "formats/closing_file.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "formats/fs_line_file.h"
#include "formats/payroll_files.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/system_date.h"
#include "qmlib/services/session.h"
#include "records/number_text.h"
#include "tools/demo_bank.h"
#include "tools/demo_charts.h"
#include "tools/report_csv.h"

namespace qm {
namespace {

// ----------------------------------------------------------- the clients --

struct ClientText {
  const char* designation;
  const char* name;
  const char* contact;
  const char* phone;
  const char* address;
  const char* cityStateZip;
  const char* notes1;
  const char* notes2;
  const char* affiliates;
  const char* status1;
};

ClientRecord MakeClientRecord(const ClientText& t, int fiscalYearEndMonth) {
  namespace cf = client_fields;
  ClientRecord c = ClientRecord::Blank();
  c.SetDesignation(t.designation);
  c.Set(cf::kClientName, t.name);
  c.Set(cf::kContact, t.contact);
  c.Set(cf::kPhone, t.phone);
  c.Set(cf::kAddress, t.address);
  c.Set(cf::kCityStateZip, t.cityStateZip);
  c.Set(cf::kFiscalYearEnd, fiscalYearEndMonth == 6 ? "06/30" : "12/31");
  c.Set(cf::kNotes1, t.notes1);
  c.Set(cf::kNotes2, t.notes2);
  c.Set(cf::kAffiliates, t.affiliates);
  c.Set(cf::kStatusField1, t.status1);
  return c;
}

// ------------------------------------------------------------ the files --

void Append(std::vector<uint8_t>& out, const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }

// A file of records shorter than 128 bytes ends with the end-marker record.
void AppendEndMarker(std::vector<uint8_t>& out, int recordLength) {
  std::vector<uint8_t> marker(static_cast<size_t>(recordLength), 0);
  marker[0] = marker[1] = kEndMarkerByte;
  out.insert(out.end(), marker.begin(), marker.end());
}

struct DemoContext {
  std::string date;
  std::string period;  // MMYY
  std::string year;    // YY
  std::vector<DemoClient> clients;
};

std::string DataName(std::string_view name) { return std::string(kDemoDataPath) + std::string(name); }

// The register as clients added one by one leave it: sorted by designation,
// record 1 the copy (with a blank designation) of the first one added, the
// retailer.
void WriteClientControl(const DemoContext& c, std::vector<DemoFile>& files) {
  std::vector<uint8_t> bytes;
  for (const DemoClient& client : c.clients) {
    if (client.record.Designation() != "RT") continue;
    ClientRecord placeholder = client.record;
    placeholder.SetDesignation("  ");
    Append(bytes, placeholder.bytes.data(), placeholder.bytes.size());
  }
  for (const DemoClient& client : c.clients) Append(bytes, client.record.bytes.data(), client.record.bytes.size());
  files.push_back({std::string(kDemoProgramPath) + kClientControlName, std::move(bytes)});
}

void WriteFsLines(const DemoContext&, std::vector<DemoFile>& files) {
  std::vector<uint8_t> bytes;
  for (size_t k = 0; k < kDemoFsLineCount; ++k) {
    const DemoFsLine& line = kDemoFsLines[k];
    uint8_t record[kFsLineRecordLength];
    PutInt16(fs_line_fields::kLineNumber.in(record), line.number);
    PutField(record, fs_line_fields::kLineName, line.name);
    Append(bytes, record, sizeof record);
  }
  AppendEndMarker(bytes, kFsLineRecordLength);
  files.push_back({std::string(kDemoProgramPath) + CommonFsLineFileName("C"), std::move(bytes)});
}

// The template: the four records of a chart started from scratch.
// The template ledger the client register starts new charts from.
void WriteTemplate(const DemoContext&, std::vector<DemoFile>& files) {
  files.push_back({DataName(kTemplateLedgerName), TemplateLedgerBytes()});
}

void WriteLedgers(const DemoContext& c, std::vector<DemoFile>& files) {
  for (const DemoClient& client : c.clients) {
    ImportOptions options;
    options.company = client.company;
    std::vector<uint8_t> bytes = ImportChart({}, client.chart, options);
    LedgerHeader header = LedgerHeader::From(bytes.data());
    header.SetMainCashAccount(client.mainCashAccount);
    header.SetNewMonthMethod(4);
    header.SetFiscalYearEndMonth(DemoFiscalYearEndMonth(c.date));
    header.To(bytes.data());
    files.push_back({DataName("C" + client.record.Designation() + c.period + ".GL1"), std::move(bytes)});
  }
}

struct Code {
  int number;
  const char* name;
  const char* account;
  char category;
};
// Earnings to the wage accounts, deductions to the withholding liabilities.
constexpr Code kRetailerCodes[] = {
    {1, "Regular Wages", "6010", 'A'},        {2, "FICA Withheld", "2210", 'F'},
    {3, "Federal Tax Withheld", "2200", 'W'}, {4, "State Tax Withheld", "2220", 'S'},
    {5, "Health Ins Withheld", "2240", 'H'},  {6, "Overtime Wages", "6010", 'O'},
    {7, "Officer Salary", "6000", 'B'},       {8, "Sales Commission", "6010", 'C'},
    {9, "401(k) Withheld", "2250", 'K'},
};
constexpr int kCodeRecords = 20;
constexpr const char* kEarningCategories = "ABCO";
constexpr double kWageLimit = 7000;

struct Person {
  int number;
  const char* name;
  const char* account;  // vendors: the account their invoices go to
};
constexpr Person kRetailerEmployees[] = {
    {101, "Alvarez, Maria", nullptr},  {104, "Brennan, Thomas J.", nullptr}, {107, "Chen, Linda", nullptr},
    {112, "Kowalski, Peter", nullptr}, {118, "O'Neill, Siobhan", nullptr},
};
constexpr Person kRetailerVendors[] = {
    {110, "Midwest Hardware Distributors", "1200"}, {145, "Lakeside Lumber Co.", "1200"},
    {210, "Valley Paint Supply", "1200"},           {330, "City Power & Light", "6120"},
    {415, "Hartman Property Management", "6100"},   {520, "Speedy Freight Lines", "5010"},
};

void WritePayroll(const DemoContext& c, std::vector<DemoFile>& files) {
  namespace pf = payroll_fields;
  for (const DemoClient& client : c.clients) {
    if (!client.keepsPayroll) continue;
    const std::string prefix = "C" + client.record.Designation();

    std::vector<uint8_t> codes;
    for (int n = 1; n <= kCodeRecords; ++n) {
      uint8_t record[kPayrollCodeRecordLength] = {};
      PutField(record, pf::kEDName, "");
      PutField(record, pf::kEDAccount, "");
      PutField(record, pf::kEDCategory, "");
      for (const Code& code : kRetailerCodes) {
        if (code.number != n) continue;
        record[pf::kEDInUse.offset] = 1;
        PutField(record, pf::kEDName, code.name);
        PutField(record, pf::kEDAccount, code.account);
        PutField(record, pf::kEDCategory, std::string(1, code.category));
      }
      Append(codes, record, sizeof record);
    }
    AppendEndMarker(codes, kPayrollCodeRecordLength);
    files.push_back({DataName(prefix + ".PR0"), std::move(codes)});

    // The kinds of the category letters: "E" an earning, "D" a deduction,
    // blank for a letter no code uses.
    std::vector<uint8_t> control;
    for (int r = 1; r <= pf::kFirstCategoryRecord + 25; ++r) {
      uint8_t record[kPayrollControlRecordLength] = {};
      if (r == pf::kWageLimitRecord) PutMbfField(record, pf::kWageLimit, kWageLimit);
      if (r >= pf::kFirstCategoryRecord) {
        const char letter = static_cast<char>('A' + r - pf::kFirstCategoryRecord);
        char kind = ' ';
        const bool earning = std::string_view(kEarningCategories).find(letter) != std::string_view::npos;
        for (const Code& code : kRetailerCodes)
          if (code.category == letter) kind = earning ? 'E' : 'D';
        record[pf::kCategoryKind.offset] = static_cast<uint8_t>(kind);
      }
      Append(control, record, sizeof record);
    }
    AppendEndMarker(control, kPayrollControlRecordLength);
    files.push_back({DataName(prefix + ".PR4"), std::move(control)});

    std::vector<uint8_t> employees, earnings, deductions;
    for (const Person& p : kRetailerEmployees) {
      std::vector<uint8_t> record(kEmployeeRecordLength, ' ');
      PutInt16(pf::kEmployeeNumber.in(record.data()), p.number);
      PutField(record.data(), pf::kEmployeeName, p.name);
      Append(employees, record.data(), record.size());
      earnings.resize(earnings.size() + kEarningsRecordLength, 0);
      deductions.resize(deductions.size() + kDeductionRecordLength, 0);
    }
    files.push_back({DataName(prefix + c.year + ".PR1"), std::move(employees)});
    files.push_back({DataName(prefix + c.year + ".PR2"), std::move(earnings)});
    files.push_back({DataName(prefix + c.year + ".PR5"), std::move(deductions)});

    std::vector<uint8_t> vendors;
    for (const Person& p : kRetailerVendors) {
      std::vector<uint8_t> record(kVendorRecordLength, ' ');
      PutInt16(pf::kVendorNumber.in(record.data()), p.number);
      PutField(record.data(), pf::kVendorName, p.name);
      PutInt16(pf::kVendorPostings.in(record.data()), 0);
      PutMbfField(record.data(), pf::kVendorPaid, 0);
      PutField(record.data(), pf::kVendorAccount, p.account);
      Append(vendors, record.data(), record.size());
    }
    files.push_back({DataName(prefix + c.year + ".AP1"), std::move(vendors)});
  }
}

// The retailer's batch: a few dozen lines ready to list and post, every
// journal entry balanced: the week's sales, checks to vendors, a payroll.
struct DemoBatch {
  const DemoContext& c;
  std::vector<uint8_t> bytes;

  std::string Date(int day) const {
    return c.date.substr(0, 3) + (day < 10 ? "0" : "") + std::to_string(day) + c.date.substr(5);
  }

  void Add(int source, int day, double reference, const std::string& description, const char* account, double amount,
           int person = 0) {
    BatchLine line = BatchLine::Blank();
    line.SetSource(source);
    line.SetEntryDate(Date(day));
    line.SetReference(reference);
    line.SetDescription(description);
    line.SetLineAccount(account);
    line.SetAmount(amount);
    line.SetAccountVerified('Y');
    line.SetLineStatus(person);
    Append(bytes, line.bytes.data(), line.bytes.size());
  }

  void Sales(int day, double hardware, double lumber, double paint) {
    const double tax = std::round((hardware + lumber + paint) * 5) / 100;
    const std::string text = "Daily sales " + Date(day).substr(0, 5);
    Add(kSourceCashReceipt, day, 0, text, "1010", hardware + lumber + paint + tax);
    Add(kSourceCashReceipt, day, 0, text, "4000", -hardware);
    Add(kSourceCashReceipt, day, 0, text, "4010", -lumber);
    Add(kSourceCashReceipt, day, 0, text, "4020", -paint);
    Add(kSourceCashReceipt, day, 0, text, "2300", -tax);
  }

  void Check(int day, int number, size_t vendor, const char* account, double amount) {
    const Person& v = kRetailerVendors[vendor];
    const std::string text = StrDouble(v.number) + "/" + v.name;
    const int record = static_cast<int>(vendor) + 1;
    // The vendor is named on the line that pays the invoice; the cash side
    // carries the check number.
    Add(kSourceCheck, day, number, text, account, amount, record);
    Add(kSourceCheck, day, number, "Check " + std::to_string(number), "1010", -amount);
  }

  void Payroll(int day, int number, size_t employee, double gross) {
    const Person& e = kRetailerEmployees[employee];
    const std::string name = PadText(std::to_string(e.number) + "/" + e.name, 21);
    const int record = static_cast<int>(employee) + 1;
    const double fica = std::round(gross * 7.65) / 100;
    const double federal = std::round(gross * 12) / 100;
    const double state = std::round(gross * 4) / 100;
    Add(kSourcePayroll, day, number, name + "/1", "6010", gross, record);
    Add(kSourcePayroll, day, number, name + "/2", "2210", -fica, record);
    Add(kSourcePayroll, day, number, name + "/3", "2200", -federal, record);
    Add(kSourcePayroll, day, number, name + "/4", "2220", -state, record);
    Add(kSourcePayroll, day, number, name, "1020", -(gross - fica - federal - state), record);
  }
};

void WriteBatch(const DemoContext& c, std::vector<DemoFile>& files) {
  DemoBatch b{c, {}};
  b.Sales(2, 1845.20, 2210.00, 615.35);
  b.Sales(3, 1622.75, 980.40, 402.10);
  b.Sales(4, 2104.60, 1755.25, 530.00);
  b.Check(5, 2041, 0, "2000", 8420.16);
  b.Check(5, 2042, 1, "2000", 3175.00);
  b.Check(6, 2043, 4, "6100", 6500.00);
  b.Check(6, 2044, 3, "6120", 1388.47);
  b.Payroll(7, 5101, 0, 1480.00);
  b.Payroll(7, 5102, 2, 1125.50);
  b.Add(kSourceJournal, 8, 0, "Monthly depreciation", "6800", 1315.00);
  b.Add(kSourceJournal, 8, 0, "Monthly depreciation", "1600", -1315.00);
  AppendEndMarker(b.bytes, kBatchRecordLength);
  files.push_back({DataName("CRT.GL6"), std::move(b.bytes)});
}

// Each client's recurring closing entries: a monthly depreciation that
// does not reverse (entry 1), a monthly wage accrual that reverses in the
// following period (entry 2) and the officers' bonus accrued once a year,
// at the fiscal year-end (entry 3); all set up on the date and not yet
// posted.
struct DemoClosingEntry {
  char type;
  char period;
  const char* text;
  std::vector<std::pair<const char*, double>> lines;
};

std::vector<DemoClosingEntry> DemoClosingEntries(std::string_view designation) {
  if (designation == "MF")
    return {
        {'C',
         'M',
         "Depreciation",
         {{"5250", 9870.00}, {"6900", 1210.00}, {"1600", -1470.00}, {"1610", -8400.00}, {"1630", -1210.00}}},
        {'R', 'M', "Accrued wages", {{"5100", 6420.00}, {"5110", 4180.00}, {"2100", -10600.00}}},
        {'C', 'A', "Year-end bonuses", {{"6000", 24000.00}, {"6020", 6500.00}, {"2100", -30500.00}}},
    };
  if (designation == "PP")
    return {
        {'C', 'M', "Depreciation", {{"590", 1150.00}, {"155", -520.00}, {"156", -480.00}, {"157", -150.00}}},
        {'R', 'M', "Accrued salaries", {{"501", 3300.00}, {"502", 1560.00}, {"210", -4860.00}}},
        {'C', 'A', "Year-end bonuses", {{"501", 12000.00}, {"503", 2500.00}, {"210", -14500.00}}},
    };
  return {
      {'C', 'M', "Truck/lease depr", {{"6800", 960.00}, {"1620", -645.00}, {"1630", -315.00}}},
      {'R', 'M', "Accrued wages", {{"6010", 3280.00}, {"6020", 250.92}, {"2100", -3280.00}, {"2210", -250.92}}},
      {'C', 'A', "Year-end bonuses", {{"6000", 5000.00}, {"6010", 3000.00}, {"2100", -8000.00}}},
  };
}

void WriteClosingEntries(const DemoContext& c, std::vector<DemoFile>& files) {
  for (const DemoClient& client : c.clients) {
    const std::string designation = client.record.Designation();
    const std::vector<DemoClosingEntry> entries = DemoClosingEntries(designation);
    const int records = ClosingRecordOf(static_cast<int>(entries.size()));
    std::vector<uint8_t> bytes(static_cast<size_t>(records) * kClosingRecordLength);
    const ClosingEntry blank = ClosingEntry::BlankSlot();
    for (int r = 1; r <= records; ++r) blank.To(bytes.data() + (r - 1) * kClosingRecordLength);
    for (size_t k = 0; k < entries.size(); ++k) {
      const int n = static_cast<int>(k) + 1;
      const DemoClosingEntry& d = entries[k];
      ClosingEntry e = ClosingEntry::New(n, d.type, d.period, d.text);
      for (size_t i = 0; i < d.lines.size(); ++i)
        e.SetLine(static_cast<int>(i) + 1, d.lines[i].first, d.lines[i].second);
      e.SetLines(static_cast<int>(d.lines.size()));
      e.SetLastDate(ClosingDate(c.date));
      e.To(bytes.data() + (ClosingRecordOf(n) - 1) * kClosingRecordLength);
    }
    files.push_back({DataName(ClosingFileName("C", designation)), std::move(bytes)});
  }
}

// The field file: the column layouts of the retailer's statements.
//   1  balance sheet, detail: the amount in the inner column
//   2  balance sheet, totals: the amount in the outer column, with "$"
//   3  income statement, detail: the month and the second pair (the year
//      to date unless another is chosen), each with its percentage of net
//      sales; a blank after each sign place, so a full percentage never
//      touches the amount before it
//   4  income statement, totals: the same columns, the description further
//      left
struct DemoField {
  int descTab;
  int tabs[kValueColumns + 1];
  const char* pictures[kValueColumns + 1];
};
constexpr DemoField kDemoFields[] = {
    {5, {0, 46, 0, 0, 0}, {"", "######,###.##", "", "", ""}},
    {3, {0, 62, 0, 0, 0}, {"", "$#####,###.##", "", "", ""}},
    {5, {0, 34, 48, 56, 70}, {"", "#####,###.##", "###.#", "#####,###.##", "###.#"}},
    {3, {0, 34, 48, 56, 70}, {"", "#####,###.##", "###.#", "#####,###.##", "###.#"}},
};

// The retailer's report file: a balance sheet on page 1 and an income
// statement on page 2, over the F/S lines.  The ranges cover the lines 1-99
// without a gap, so every account of the chart falls into exactly one
// amount line of each statement; the current year's income (F/S lines from
// the first income-statement line, 50) stands in the equity, so the balance
// sheet balances before the year is closed.  Credit-natured lines print
// negated ("-").  Each statement uses the four running totals from clear:
// its last line is a Super Total.  The income statement's Pointer sets
// percentage base 1 to net sales; its caption "Year to Date" prints as the
// second pair chosen at print time.
constexpr std::string_view kDemoReportCsv =
    "Page,Line,Level,Description,Data 1,Data 2,Field,Sign,Percent\n"
    "1,0,13,BALANCE SHEET*,As of ^,,80,Y,0\n"
    "1,1,12,,ASSETS*,,37,,0\n"
    "1,2,12,,Current Assets*,,3,,0\n"
    "1,3,4,Cash and Cash Equivalents*,1-2,,1,+,0\n"
    "1,4,4,Accounts Receivable*,3,,1,+,0\n"
    "1,5,4,Allowance for Doubtful Accounts*,4,,1,+,0\n"
    "1,6,4,Inventories*,5,,1,+,0\n"
    "1,7,4,Prepaid Expenses*,6,,1,+,0\n"
    "1,8,4,Other Current Assets*,7-9,,1,+,0\n"
    "1,9,11,,,,1,S,0\n"
    "1,10,6,Total Current Assets*,,,2,+,0\n"
    "1,11,4,\"Property and Equipment, at Cost*\",10,,1,+,0\n"
    "1,12,4,Less Accumulated Depreciation*,11-14,,1,+,0\n"
    "1,13,11,,,,1,S,0\n"
    "1,14,6,Net Property and Equipment*,,,2,+,0\n"
    "1,15,4,Other Assets*,15-19,,2,+,0\n"
    "1,16,11,,,,2,S,0\n"
    "1,17,9,TOTAL ASSETS*,,,2,+,0\n"
    "1,18,11,,,,2,G,0\n"
    "1,20,12,,LIABILITIES AND STOCKHOLDERS' EQUITY*,,22,,0\n"
    "1,21,12,,Current Liabilities*,,3,,0\n"
    "1,22,4,Accounts Payable*,20,,1,-,0\n"
    "1,23,4,Accrued Liabilities*,21,,1,-,0\n"
    "1,24,4,Payroll Taxes Withheld*,22,,1,-,0\n"
    "1,25,4,Sales Tax Payable*,23,,1,-,0\n"
    "1,26,4,Current Portion of Long-Term Debt*,24,,1,-,0\n"
    "1,27,4,Customer Deposits*,25-29,,1,-,0\n"
    "1,28,11,,,,1,S,0\n"
    "1,29,6,Total Current Liabilities*,,,2,-,0\n"
    "1,30,4,\"Long-Term Debt, Less Current Portion*\",30-34,,1,-,0\n"
    "1,31,4,Due to Shareholders*,35-39,,1,-,0\n"
    "1,32,11,,,,1,S,0\n"
    "1,33,6,Total Long-Term Liabilities*,,,2,-,0\n"
    "1,34,11,,,,2,S,0\n"
    "1,35,7,Total Liabilities*,,,2,-,0\n"
    "1,36,12,,Stockholders' Equity*,,3,,0\n"
    "1,37,4,Capital Stock*,40,,1,-,0\n"
    "1,38,4,Retained Earnings*,41,,1,-,0\n"
    "1,39,4,Distributions*,42-49,,1,-,0\n"
    "1,40,4,Net Income (Loss) - Current Year*,50-99,,1,-,0\n"
    "1,41,11,,,,1,S,0\n"
    "1,42,7,Total Stockholders' Equity*,,,2,-,0\n"
    "1,43,11,,,,2,S,0\n"
    "1,44,9,TOTAL LIABILITIES AND EQUITY*,,,2,-,0\n"
    "1,45,11,,,,2,G,0\n"
    "2,0,13,STATEMENT OF INCOME*,For the Period Ended ^,,80,Y,0\n"
    "2,1,10,Net Sales (percentage base)*,50-59,,0,-,1\n"
    "2,2,12,,\"  Current Month           Year to Date*\",,34,,0\n"
    "2,3,12,,\"     Amount     %          Amount     %*\",,35,,0\n"
    "2,5,4,Net Sales*,50-59,,3,-,1\n"
    "2,6,4,Cost of Goods Sold*,60-69,,3,+,1\n"
    "2,7,11,,,,3,S,0\n"
    "2,8,6,Gross Profit*,,,4,-,1\n"
    "2,10,12,,Operating Expenses*,,3,,0\n"
    "2,11,4,Salaries and Wages*,70,,3,+,1\n"
    "2,12,4,Payroll Taxes and Benefits*,71,,3,+,1\n"
    "2,13,4,Rent and Occupancy*,72,,3,+,1\n"
    "2,14,4,Utilities and Telephone*,73,,3,+,1\n"
    "2,15,4,Office and Administrative*,74,,3,+,1\n"
    "2,16,4,Advertising and Promotion*,75,,3,+,1\n"
    "2,17,4,Professional Fees*,76,,3,+,1\n"
    "2,18,4,Insurance*,77,,3,+,1\n"
    "2,19,4,Repairs and Maintenance*,78,,3,+,1\n"
    "2,20,4,Vehicle and Travel*,79,,3,+,1\n"
    "2,21,4,Depreciation*,80,,3,+,1\n"
    "2,22,4,Bank and Card Fees*,81-84,,3,+,1\n"
    "2,23,11,,,,3,S,0\n"
    "2,24,6,Total Operating Expenses*,,,4,+,1\n"
    "2,25,11,,,,4,S,0\n"
    "2,26,7,Operating Income*,,,4,-,1\n"
    "2,28,12,,Other Income (Expense)*,,3,,0\n"
    "2,29,4,Other Income*,90-94,,3,-,1\n"
    "2,30,4,Interest Expense*,85-89,,3,-,1\n"
    "2,31,11,,,,3,S,0\n"
    "2,32,6,Total Other Income (Expense)*,,,4,-,1\n"
    "2,33,11,,,,4,S,0\n"
    "2,34,8,Income Before Income Taxes*,,,4,-,1\n"
    "2,35,4,Income Taxes*,95-99,,4,+,1\n"
    "2,36,11,,,,4,S,0\n"
    "2,37,9,NET INCOME*,,,4,-,1\n"
    "2,38,11,,,,4,G,0\n";

void WriteReportDefinitions(const DemoContext&, std::vector<DemoFile>& files) {
  std::vector<uint8_t> fields;
  for (const DemoField& d : kDemoFields) {
    FieldRecord record = FieldRecord::Blank();
    record.SetDescTab(d.descTab);
    for (int c = 1; c <= kValueColumns; ++c) {
      record.SetTab(c, d.tabs[c]);
      record.SetFormat(c, d.pictures[c]);
    }
    Append(fields, record.bytes.data(), record.bytes.size());
  }
  AppendEndMarker(fields, kFieldRecordLength);
  files.push_back({DataName(kFieldFileName), std::move(fields)});

  std::vector<uint8_t> report;
  for (const ReportLineRecord& line : ParseReportCsv(kDemoReportCsv, static_cast<int>(std::size(kDemoFields))))
    Append(report, line.bytes.data(), line.bytes.size());
  files.push_back({DataName(ReportFileName("C", "RT")), std::move(report)});
}

// The retailer's budgets: one for every income-statement account (F/S line
// 50 and up), in account order, month by fiscal month.  Each month is the
// account's usual month by its season (DemoSeason, as the months already
// closed were), planned 3 percent above, in whole dollars: the year to date
// stays within a few percent of its budget.
void WriteBudgets(const DemoContext& c, std::vector<DemoFile>& files) {
  const int yearEnd = DemoFiscalYearEndMonth(c.date);
  std::vector<uint8_t> bytes;
  for (const DemoAccount& a : RetailerChart()) {
    if (a.fsLine < 50) continue;
    BudgetRecord budget = BudgetRecord::New(a.number, a.name, std::to_string(a.fsLine));
    for (int m = 1; m <= kBudgetMonths; ++m)
      budget.SetMonthBudget(m, std::round(a.monthly * 1.03 * DemoSeason(a, (yearEnd + m - 1) % 12 + 1)));
    Append(bytes, budget.bytes.data(), budget.bytes.size());
  }
  files.push_back({DataName(BudgetFileName("C", "RT")), std::move(bytes)});
}

// The entity file: the blank header and entity 50, a holding company that
// owns the retailer outright and 60 % of the foundry.
void WriteEntities(const DemoContext&, std::vector<DemoFile>& files) {
  std::vector<uint8_t> bytes(kEntityRecordLength, ' ');
  EntityRecord holdings = EntityRecord::New(kLowestEntity);
  holdings.SetEntityName("Lakeshore Holdings Group");
  holdings.SetMember(1, "RT", 100);
  holdings.SetMember(2, "MF", 60);
  holdings.SetMemberCount(2);
  Append(bytes, holdings.bytes.data(), holdings.bytes.size());
  files.push_back({std::string(kDemoProgramPath) + kEntityFileName, std::move(bytes)});
}

using DemoWriter = void (*)(const DemoContext&, std::vector<DemoFile>&);
// Every data file of the demo comes from one of these writers, in this
// order; a further kind of file (a batch of journal lines for one client,
// say) is one more writer at the end of the list.
constexpr DemoWriter kWriters[] = {WriteClientControl, WriteFsLines,       WriteTemplate, WriteLedgers,
                                   WritePayroll,       WriteBatch,         WriteEntities, WriteReportDefinitions,
                                   WriteBudgets,       WriteClosingEntries};

}  // namespace

int DemoFiscalYearEndMonth(std::string_view date) {
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  return month <= 6 ? 6 : 12;
}

std::vector<DemoClient> DemoClients(std::string_view date) {
  // The months of the fiscal year before the date's month are closed.
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int yearEnd = DemoFiscalYearEndMonth(date);
  std::vector<int> closed;
  for (int m = yearEnd % 12 + 1; m != month; m = m % 12 + 1) closed.push_back(m);
  std::vector<DemoClient> clients(3);
  clients[0].record = MakeClientRecord(
      {"MF", "Northgate Precision Castings, Inc.", "Walter Brandt, Controller", "(414)555-0187", "2750 Foundry Road",
       "Milwaukee, WI 53209", "Gray and ductile iron castings, machined parts.",
       "Union shop; quarterly reviewed statements for bank.", "Brandt Tooling Services LLC", "Monthly"},
      yearEnd);
  clients[0].company = "Northgate Precision Castings";
  clients[0].mainCashAccount = "1000";
  clients[0].chart = OpeningChart(ManufacturerChart(), closed);

  clients[1].record = MakeClientRecord(
      {"PP", "Whitfield & Crane, Attorneys at Law", "Margaret Crane, Partner", "(608)555-0142",
       "118 East Main Street, Suite 400", "Madison, WI 53703", "Two-partner law practice; client trust account.",
       "Partner draws monthly; K-1s prepared in March.", "", "Monthly"},
      yearEnd);
  clients[1].company = "Whitfield & Crane, Attorneys";
  clients[1].mainCashAccount = "101";
  clients[1].chart = OpeningChart(PracticeChart(), closed);

  clients[2].record =
      MakeClientRecord({"RT", "Harbor Street Hardware", "Dennis Okafor, Owner", "(920)555-0163", "431 Harbor Street",
                        "Sheboygan, WI 53081", "Hardware, lumber, paint and garden center.",
                        "Payroll and payables kept on the suite.", "", "Monthly"},
                       yearEnd);
  clients[2].company = "Harbor Street Hardware";
  clients[2].mainCashAccount = "1010";
  clients[2].chart = OpeningChart(RetailerChart(), closed);
  clients[2].keepsPayroll = true;
  return clients;
}

std::vector<DemoFile> DemoDataFiles(std::string_view date) {
  if (!IsValidDate(date)) throw DemoError("the date \"" + std::string(date) + "\" is not a date MM/DD/YY");
  DemoContext context{std::string(date), PeriodOfDate(date), std::string(date.substr(6, 2)), DemoClients(date)};
  std::vector<DemoFile> files;
  for (const DemoWriter writer : kWriters) writer(context, files);
  for (DemoFile& file : DemoBankFiles(date)) files.push_back(std::move(file));
  return files;
}

std::vector<std::string> WriteDemoInstallation(FileEnv& env, const std::string& dir, const DemoOptions& options) {
  const std::vector<DemoFile> files = DemoDataFiles(options.date);
  const std::string configPath = dir + "/" + std::string(kStandardConfigName);
  if (env.Exists(configPath) && !options.force)
    throw DemoError(dir + " already holds an installation (" + std::string(kStandardConfigName) +
                    "); give --force to write the demo over it");
  env.MakeDirectories(dir);
  const DriveMap drives(env, dir);
  for (const std::string_view path : {kDemoProgramPath, kDemoDataPath}) env.MakeDirectories(drives.Resolve(path));
  std::vector<std::string> written;
  for (const DemoFile& file : files) {
    written.push_back(drives.Resolve(file.dosName));
    WriteFileAtomically(env, written.back(), file.bytes);
  }
  ConfigFile config = ConfigFile::InstallationDefaults(true, kDemoProgramPath, kDemoDataPath);
  // Demo reports say when they were run.
  config.SetIncludeRunDate(true);
  config.WriteAtomically(env, configPath);
  written.push_back(configPath);
  return written;
}

}  // namespace qm
