#include "tools/demo_installation.h"

#include <time.h>

#include <cmath>

#include "clients/start_ledger.h"
#include "formats/batch_file.h"
#include "formats/budget_file.h"
#include "formats/config_file.h"
#include "formats/fs_line_file.h"
#include "formats/payroll_files.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/system_date.h"
#include "qmlib/services/session.h"
#include "records/number_text.h"

namespace qm {
namespace {

// ------------------------------------------------------------ the charts --

// One account of a demo chart.  A balance-sheet account has its balance as
// it stands; an account with a monthly amount (the income statement, and
// the draws and dividends that the year-end closes with it) opens with that
// amount times the months of the fiscal year already closed.  The one
// retained-earnings account takes whatever makes the chart balance.
struct DemoAccount {
  const char* number;
  const char* name;
  int fsLine;
  char sdCode;  // "D" printed in detail on its F/S line, "S" summed into it
  double balance;
  double monthly;
  bool plug;
};

DemoAccount B(const char* n, const char* name, int fs, char sd, double balance) {
  return {n, name, fs, sd, balance, 0, false};
}
DemoAccount M(const char* n, const char* name, int fs, char sd, double monthly) {
  return {n, name, fs, sd, 0, monthly, false};
}
DemoAccount P(const char* n, const char* name, int fs) { return {n, name, fs, 'D', 0, 0, true}; }

// The common F/S lines: balance sheet below 50, income statement from 50.
struct FsLine {
  int number;
  const char* name;
};
constexpr FsLine kFsLines[] = {
    {1, "Cash and Cash Equivalents"},
    {3, "Accounts Receivable"},
    {4, "Allowance for Doubtful Accts"},
    {5, "Inventories"},
    {6, "Prepaid Expenses"},
    {7, "Other Current Assets"},
    {10, "Property and Equipment"},
    {11, "Accumulated Depreciation"},
    {15, "Other Assets"},
    {20, "Accounts Payable"},
    {21, "Accrued Liabilities"},
    {22, "Payroll Taxes Withheld"},
    {23, "Sales Tax Payable"},
    {24, "Current Portion of Debt"},
    {25, "Customer Deposits"},
    {30, "Long-Term Debt"},
    {35, "Due to Shareholders"},
    {40, "Capital"},
    {41, "Retained Earnings"},
    {42, "Distributions and Draws"},
    {50, "Sales"},
    {51, "Returns, Discounts and Adj."},
    {52, "Fee Revenue"},
    {60, "Cost of Goods Sold"},
    {61, "Direct Materials"},
    {62, "Direct Labor"},
    {63, "Manufacturing Overhead"},
    {70, "Salaries and Wages"},
    {71, "Payroll Taxes and Benefits"},
    {72, "Rent and Occupancy"},
    {73, "Utilities and Telephone"},
    {74, "Office and Administrative"},
    {75, "Advertising and Promotion"},
    {76, "Professional Fees"},
    {77, "Insurance"},
    {78, "Repairs and Maintenance"},
    {79, "Vehicle and Travel"},
    {80, "Depreciation"},
    {81, "Bank and Card Fees"},
    {85, "Interest Expense"},
    {90, "Other Income"},
    {95, "Income Taxes"},
};

std::vector<DemoAccount> ManufacturerChart() {
  return {
      B("1000", "Cash - Operating", 1, 'D', 72418.90),
      B("1010", "Cash - Payroll", 1, 'D', 12000.00),
      B("1020", "Money Market Account", 1, 'D', 50000.00),
      B("1100", "Accounts Receivable", 3, 'D', 138562.40),
      B("1110", "Allowance for Doubtful Accts", 4, 'D', -4000.00),
      B("1200", "Raw Materials Inventory", 5, 'S', 84310.00),
      B("1210", "Work in Process Inventory", 5, 'S', 46925.50),
      B("1220", "Finished Goods Inventory", 5, 'S', 97640.00),
      B("1300", "Prepaid Insurance", 6, 'S', 9600.00),
      B("1310", "Prepaid Property Taxes", 6, 'S', 4200.00),
      B("1400", "Deposits with Vendors", 7, 'D', 2500.00),
      B("1500", "Land", 10, 'S', 85000.00),
      B("1510", "Building", 10, 'S', 420000.00),
      B("1520", "Machinery & Equipment", 10, 'S', 612450.00),
      B("1530", "Tooling & Patterns", 10, 'S', 74300.00),
      B("1540", "Office Equipment", 10, 'S', 18760.00),
      B("1550", "Vehicles", 10, 'S', 46200.00),
      B("1600", "Accum Depr - Building", 11, 'S', -126000.00),
      B("1610", "Accum Depr - Machinery", 11, 'S', -298340.00),
      B("1620", "Accum Depr - Tooling", 11, 'S', -41800.00),
      B("1630", "Accum Depr - Office Equipment", 11, 'S', -11250.00),
      B("1640", "Accum Depr - Vehicles", 11, 'S', -23100.00),
      B("1700", "Utility Deposits", 15, 'D', 3500.00),
      B("2000", "Accounts Payable - Trade", 20, 'D', -94215.75),
      B("2100", "Accrued Wages", 21, 'S', -18400.00),
      B("2110", "Accrued Vacation", 21, 'S', -9350.00),
      B("2130", "Accrued Interest", 21, 'S', -1875.00),
      B("2200", "Federal Income Tax Withheld", 22, 'S', -5820.00),
      B("2210", "FICA Withheld", 22, 'S', -4911.30),
      B("2220", "State Income Tax Withheld", 22, 'S', -1940.00),
      B("2230", "Unemployment Taxes Payable", 22, 'S', -1102.60),
      B("2240", "Union Dues Withheld", 22, 'S', -640.00),
      B("2400", "Current Portion - Mortgage", 24, 'S', -24000.00),
      B("2410", "Current Portion - Equip Notes", 24, 'S', -36000.00),
      B("2500", "Customer Deposits", 25, 'D', -15000.00),
      B("2600", "Mortgage Payable", 30, 'S', -248000.00),
      B("2610", "Equipment Notes Payable", 30, 'S', -132000.00),
      B("2700", "Due to Shareholders", 35, 'D', -50000.00),
      B("3000", "Common Stock", 40, 'D', -100000.00),
      B("3010", "Additional Paid-in Capital", 40, 'D', -150000.00),
      P("3100", "Retained Earnings", 41),
      M("3200", "Dividends Declared", 42, 'D', 5000.00),
      M("4000", "Sales - Castings", 50, 'D', -186400.00),
      M("4010", "Sales - Machined Parts", 50, 'D', -94250.00),
      M("4020", "Sales - Patterns & Tooling", 50, 'D', -12800.00),
      M("4100", "Sales Returns & Allowances", 51, 'S', 2350.00),
      M("4110", "Sales Discounts", 51, 'S', 1940.00),
      M("5000", "Raw Materials Used", 61, 'D', 96300.00),
      M("5010", "Freight In", 61, 'D', 3420.00),
      M("5100", "Direct Labor - Foundry", 62, 'D', 38600.00),
      M("5110", "Direct Labor - Machine Shop", 62, 'D', 27450.00),
      M("5200", "Indirect Labor", 63, 'D', 9800.00),
      M("5210", "Factory Payroll Taxes", 63, 'D', 6150.00),
      M("5220", "Factory Utilities", 63, 'D', 11200.00),
      M("5230", "Factory Supplies", 63, 'D', 4380.00),
      M("5240", "Repairs - Machinery", 63, 'D', 3650.00),
      M("5250", "Depreciation - Factory", 63, 'D', 9870.00),
      M("5260", "Factory Insurance", 63, 'D', 1600.00),
      M("5300", "Inventory Change - WIP & FG", 60, 'D', -1200.00),
      M("6000", "Officers' Salaries", 70, 'S', 18000.00),
      M("6010", "Office Salaries", 70, 'S', 7900.00),
      M("6020", "Sales Salaries & Commissions", 70, 'S', 9400.00),
      M("6100", "Payroll Taxes - Admin", 71, 'S', 2650.00),
      M("6110", "Employee Benefits", 71, 'S', 8200.00),
      M("6200", "Property Taxes", 72, 'D', 2100.00),
      M("6300", "Telephone & Internet", 73, 'D', 720.00),
      M("6400", "Office Supplies & Postage", 74, 'D', 540.00),
      M("6500", "Advertising & Trade Shows", 75, 'D', 1850.00),
      M("6600", "Legal & Accounting", 76, 'D', 1600.00),
      M("6700", "General Insurance", 77, 'D', 1450.00),
      M("6800", "Travel & Entertainment", 79, 'S', 1380.00),
      M("6810", "Vehicle Expense", 79, 'S', 1150.00),
      M("6900", "Depreciation - Office & Auto", 80, 'D', 1210.00),
      M("6950", "Bank Charges", 81, 'D', 120.00),
      M("7000", "Interest Expense", 85, 'D', 2480.00),
      M("8000", "Interest Income", 90, 'S', -210.00),
      M("8010", "Scrap Sales", 90, 'S', -2650.00),
      M("9000", "Income Taxes", 95, 'D', 4500.00),
  };
}

std::vector<DemoAccount> PracticeChart() {
  return {
      B("101", "Cash - General Operating", 1, 'D', 38215.60),
      B("102", "Cash - Client Trust Account", 1, 'D', 64380.00),
      B("103", "Cash - Payroll", 1, 'D', 5000.00),
      B("110", "Accounts Receivable - Clients", 3, 'D', 52740.25),
      B("111", "Unbilled Work in Process", 7, 'D', 18600.00),
      B("115", "Allowance for Uncollectibles", 4, 'D', -2500.00),
      B("120", "Client Costs Advanced", 7, 'D', 3415.80),
      B("130", "Prepaid Malpractice Insurance", 6, 'S', 7800.00),
      B("131", "Prepaid Expenses - Other", 6, 'S', 1250.00),
      B("150", "Office Furniture", 10, 'S', 42300.00),
      B("151", "Computer Equipment", 10, 'S', 23650.00),
      B("152", "Library and References", 10, 'S', 8900.00),
      B("155", "Accum Depr - Furniture", 11, 'S', -24100.00),
      B("156", "Accum Depr - Computers", 11, 'S', -16420.00),
      B("157", "Accum Depr - Library", 11, 'S', -5300.00),
      B("170", "Rent Deposit", 15, 'D', 6000.00),
      B("201", "Accounts Payable", 20, 'D', -9812.35),
      B("205", "Client Trust Liability", 25, 'D', -64380.00),
      B("210", "Accrued Salaries", 21, 'S', -6300.00),
      B("211", "Accrued Expenses", 21, 'S', -1850.00),
      B("215", "Retirement Plan Payable", 21, 'S', -1200.00),
      B("220", "Federal Tax Withheld", 22, 'S', -2410.00),
      B("221", "FICA Withheld", 22, 'S', -1935.50),
      B("222", "State Tax Withheld", 22, 'S', -780.00),
      B("240", "Line of Credit", 24, 'D', -15000.00),
      B("260", "Equipment Loan", 30, 'D', -12600.00),
      B("301", "Capital - R. Whitfield", 40, 'D', -40000.00),
      B("302", "Capital - M. Crane", 40, 'D', -40000.00),
      P("310", "Retained Earnings", 41),
      M("320", "Draws - R. Whitfield", 42, 'D', 9000.00),
      M("321", "Draws - M. Crane", 42, 'D', 9000.00),
      M("401", "Fees - Litigation", 52, 'D', -38500.00),
      M("402", "Fees - Estate Planning", 52, 'D', -14200.00),
      M("403", "Fees - Business Law", 52, 'D', -21300.00),
      M("410", "Reimbursed Client Costs", 52, 'D', -1150.00),
      M("420", "Fee Adjustments & Write-offs", 51, 'D', 1400.00),
      M("501", "Salaries - Associates", 70, 'S', 16500.00),
      M("502", "Salaries - Paralegals", 70, 'S', 7800.00),
      M("503", "Salaries - Office Staff", 70, 'S', 5200.00),
      M("510", "Payroll Taxes", 71, 'S', 2390.00),
      M("511", "Employee Benefits", 71, 'S', 3100.00),
      M("512", "Retirement Contributions", 71, 'S', 1200.00),
      M("520", "Office Rent", 72, 'D', 6000.00),
      M("521", "Utilities", 73, 'S', 680.00),
      M("522", "Telephone & Internet", 73, 'S', 540.00),
      M("530", "Office Supplies", 74, 'S', 610.00),
      M("531", "Legal Research Services", 74, 'S', 1250.00),
      M("532", "Postage & Courier", 74, 'S', 320.00),
      M("533", "Continuing Legal Education", 74, 'S', 450.00),
      M("534", "Bar Dues & Subscriptions", 74, 'S', 275.00),
      M("540", "Marketing & Client Development", 75, 'D', 1300.00),
      M("550", "Accounting Fees", 76, 'D', 600.00),
      M("560", "Malpractice Insurance", 77, 'S', 1950.00),
      M("561", "General Insurance", 77, 'S', 320.00),
      M("570", "Equipment Maintenance", 78, 'D', 290.00),
      M("580", "Travel & Mileage", 79, 'D', 480.00),
      M("590", "Depreciation", 80, 'D', 1150.00),
      M("595", "Bank Charges", 81, 'D', 60.00),
      M("596", "Interest Expense", 85, 'D', 190.00),
      M("601", "Interest Income", 90, 'D', -85.00),
  };
}

std::vector<DemoAccount> RetailerChart() {
  return {
      B("1000", "Petty Cash", 1, 'S', 250.00),
      B("1010", "Cash - Operating Account", 1, 'S', 48612.37),
      B("1020", "Cash - Payroll Account", 1, 'S', 6200.00),
      B("1030", "Cash - Savings", 1, 'S', 25000.00),
      B("1100", "Accounts Receivable - Trade", 3, 'D', 12845.19),
      B("1110", "House Charge Accounts", 3, 'D', 3410.55),
      B("1150", "Allowance for Doubtful Accts", 4, 'D', -850.00),
      B("1200", "Merchandise Inventory", 5, 'D', 186430.72),
      B("1210", "Inventory in Transit", 5, 'D', 4215.00),
      B("1300", "Prepaid Insurance", 6, 'S', 3600.00),
      B("1310", "Prepaid Expenses - Other", 6, 'S', 1140.00),
      B("1400", "Employee Advances", 7, 'D', 300.00),
      B("1500", "Store Fixtures", 10, 'S', 64500.00),
      B("1510", "Computer & POS Equipment", 10, 'S', 18900.00),
      B("1520", "Delivery Truck", 10, 'S', 38750.00),
      B("1530", "Leasehold Improvements", 10, 'S', 27300.00),
      B("1600", "Accum Depr - Fixtures", 11, 'S', -31220.00),
      B("1610", "Accum Depr - Equipment", 11, 'S', -11340.00),
      B("1620", "Accum Depr - Truck", 11, 'S', -15500.00),
      B("1630", "Accum Amort - Leasehold Impr", 11, 'S', -9100.00),
      B("1700", "Security Deposits", 15, 'D', 4500.00),
      B("2000", "Accounts Payable - Trade", 20, 'D', -58317.44),
      B("2100", "Accrued Wages", 21, 'S', -4860.00),
      B("2110", "Accrued Expenses", 21, 'S', -2150.00),
      B("2200", "Federal Income Tax Withheld", 22, 'S', -1842.00),
      B("2210", "FICA Withheld", 22, 'S', -1610.22),
      B("2220", "State Income Tax Withheld", 22, 'S', -612.40),
      B("2230", "Unemployment Taxes Payable", 22, 'S', -388.10),
      B("2240", "Health Insurance Withheld", 22, 'S', -420.00),
      B("2250", "401(k) Withheld", 22, 'S', -515.00),
      B("2300", "Sales Tax Payable", 23, 'D', -5214.66),
      B("2400", "Current Portion - Truck Loan", 24, 'D', -7200.00),
      B("2500", "Layaway Deposits", 25, 'S', -1385.00),
      B("2510", "Gift Certificates Outstanding", 25, 'S', -2240.00),
      B("2700", "Note Payable - Bank", 30, 'S', -45000.00),
      B("2710", "Truck Loan - Long Term", 30, 'S', -14400.00),
      B("2800", "Loan from Shareholder", 35, 'D', -20000.00),
      B("3000", "Common Stock", 40, 'D', -10000.00),
      P("3100", "Retained Earnings", 41),
      M("3200", "Shareholder Distributions", 42, 'D', 1000.00),
      M("4000", "Sales - Hardware", 50, 'D', -68300.00),
      M("4010", "Sales - Lumber & Building", 50, 'D', -44750.00),
      M("4020", "Sales - Paint & Supplies", 50, 'D', -19480.00),
      M("4030", "Sales - Garden Center", 50, 'D', -14640.00),
      M("4100", "Sales Returns & Allowances", 51, 'S', 1210.00),
      M("4110", "Sales Discounts", 51, 'S', 640.00),
      M("5000", "Cost of Goods Sold", 60, 'D', 87900.00),
      M("5010", "Freight In", 60, 'D', 1380.00),
      M("5020", "Inventory Shrinkage", 60, 'D', 420.00),
      M("6000", "Salaries - Officers", 70, 'S', 8500.00),
      M("6010", "Wages - Store Staff", 70, 'S', 14200.00),
      M("6020", "Payroll Taxes", 71, 'S', 1780.00),
      M("6030", "Employee Health Insurance", 71, 'S', 2150.00),
      M("6100", "Rent", 72, 'S', 6500.00),
      M("6110", "Common Area Maintenance", 72, 'S', 850.00),
      M("6120", "Utilities", 73, 'S', 1420.00),
      M("6130", "Telephone & Internet", 73, 'S', 310.00),
      M("6200", "Office Supplies", 74, 'S', 265.00),
      M("6210", "Postage & Shipping", 74, 'S', 140.00),
      M("6220", "Dues & Subscriptions", 74, 'S', 95.00),
      M("6300", "Advertising", 75, 'D', 2300.00),
      M("6400", "Accounting & Legal", 76, 'D', 950.00),
      M("6500", "Insurance - General", 77, 'D', 1200.00),
      M("6600", "Repairs & Maintenance", 78, 'D', 480.00),
      M("6700", "Truck Expense", 79, 'D', 620.00),
      M("6800", "Depreciation Expense", 80, 'D', 2275.00),
      M("6900", "Credit Card Fees", 81, 'S', 1640.00),
      M("6910", "Bank Service Charges", 81, 'S', 45.00),
      M("7000", "Interest Expense", 85, 'D', 410.00),
      M("8000", "Interest Income", 90, 'S', -35.00),
      M("8010", "Vendor Rebates", 90, 'S', -260.00),
      M("9000", "Income Taxes", 95, 'D', 900.00),
  };
}

int64_t Cents(double dollars) { return std::llround(dollars * 100.0); }

// The chart with its opening balances after `monthsClosed` months of the
// fiscal year.
std::vector<ChartAccount> OpeningChart(const std::vector<DemoAccount>& accounts, int monthsClosed) {
  std::vector<ChartAccount> chart;
  int64_t sum = 0;
  size_t plug = 0;
  for (const DemoAccount& s : accounts) {
    ChartAccount a;
    a.number = s.number;
    a.name = s.name;
    a.fsLine = s.fsLine > 0 ? std::to_string(s.fsLine) : "";
    a.sdCode = std::string(1, s.sdCode);
    a.balanceCents = Cents(s.balance) + Cents(s.monthly) * monthsClosed;
    if (s.plug) plug = chart.size();
    sum += a.balanceCents;
    chart.push_back(std::move(a));
  }
  chart[plug].balanceCents = -sum;
  return chart;
}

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

ClientRecord MakeClientRecord(const ClientText& t) {
  namespace cf = client_fields;
  ClientRecord c = ClientRecord::Blank();
  c.SetDesignation(t.designation);
  c.Set(cf::kClientName, t.name);
  c.Set(cf::kContact, t.contact);
  c.Set(cf::kPhone, t.phone);
  c.Set(cf::kAddress, t.address);
  c.Set(cf::kCityStateZip, t.cityStateZip);
  c.Set(cf::kFiscalYearEnd, "12/31");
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
  for (const FsLine& line : kFsLines) {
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

// The retailer's budgets: one for every income-statement account (F/S line
// 50 and up), in account order.  The fiscal year ends in December, so fiscal
// month m is calendar month m.  Sales and their cost follow the seasons of a
// hardware store, busiest in spring and early summer; every other account is
// budgeted flat.  Each month is 4 percent above the account's usual month,
// in whole dollars.
constexpr double kSeason[kBudgetMonths] = {0.75, 0.80, 0.95, 1.10, 1.25, 1.30, 1.20, 1.10, 1.00, 0.95, 0.85, 0.75};

void WriteBudgets(const DemoContext&, std::vector<DemoFile>& files) {
  std::vector<uint8_t> bytes;
  for (const DemoAccount& a : RetailerChart()) {
    if (a.fsLine < 50) continue;
    const bool seasonal = a.fsLine == 50 || a.fsLine == 51 || a.fsLine == 60;
    BudgetRecord budget = BudgetRecord::New(a.number, a.name, std::to_string(a.fsLine));
    for (int m = 1; m <= kBudgetMonths; ++m) {
      const double factor = seasonal ? kSeason[m - 1] : 1.0;
      budget.SetMonthBudget(m, std::round(a.monthly * 1.04 * factor));
    }
    Append(bytes, budget.bytes.data(), budget.bytes.size());
  }
  files.push_back({DataName(BudgetFileName("C", "RT")), std::move(bytes)});
}

using DemoWriter = void (*)(const DemoContext&, std::vector<DemoFile>&);
// Every data file of the demo comes from one of these writers, in this
// order; a further kind of file (a batch of journal lines for one client,
// say) is one more writer at the end of the list.
constexpr DemoWriter kWriters[] = {WriteClientControl, WriteFsLines, WriteTemplate, WriteLedgers,
                                   WritePayroll,       WriteBatch,   WriteBudgets};

}  // namespace

std::vector<DemoClient> DemoClients(std::string_view date) {
  // The fiscal year ends in December: the months before the date's month
  // are closed.
  const int monthsClosed = (date[0] - '0') * 10 + (date[1] - '0') - 1;
  std::vector<DemoClient> clients(3);
  clients[0].record = MakeClientRecord(
      {"MF", "Northgate Precision Castings, Inc.", "Walter Brandt, Controller", "(414)555-0187", "2750 Foundry Road",
       "Milwaukee, WI 53209", "Gray and ductile iron castings, machined parts.",
       "Union shop; quarterly reviewed statements for bank.", "Brandt Tooling Services LLC", "Monthly"});
  clients[0].company = "Northgate Precision Castings";
  clients[0].mainCashAccount = "1000";
  clients[0].chart = OpeningChart(ManufacturerChart(), monthsClosed);

  clients[1].record = MakeClientRecord({"PP", "Whitfield & Crane, Attorneys at Law", "Margaret Crane, Partner",
                                        "(608)555-0142", "118 East Main Street, Suite 400", "Madison, WI 53703",
                                        "Two-partner law practice; client trust account.",
                                        "Partner draws monthly; K-1s prepared in March.", "", "Monthly"});
  clients[1].company = "Whitfield & Crane, Attorneys";
  clients[1].mainCashAccount = "101";
  clients[1].chart = OpeningChart(PracticeChart(), monthsClosed);

  clients[2].record =
      MakeClientRecord({"RT", "Harbor Street Hardware", "Dennis Okafor, Owner", "(920)555-0163", "431 Harbor Street",
                        "Sheboygan, WI 53081", "Hardware, lumber, paint and garden center.",
                        "Payroll and payables kept on the suite.", "", "Monthly"});
  clients[2].company = "Harbor Street Hardware";
  clients[2].mainCashAccount = "1010";
  clients[2].chart = OpeningChart(RetailerChart(), monthsClosed);
  clients[2].keepsPayroll = true;
  return clients;
}

std::vector<DemoFile> DemoDataFiles(std::string_view date) {
  if (!IsValidDate(date)) throw DemoError("the date \"" + std::string(date) + "\" is not a date MM/DD/YY");
  DemoContext context{std::string(date), PeriodOfDate(date), std::string(date.substr(6, 2)), DemoClients(date)};
  std::vector<DemoFile> files;
  for (const DemoWriter writer : kWriters) writer(context, files);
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
  ConfigFile::InstallationDefaults(true, kDemoProgramPath, kDemoDataPath).WriteAtomically(env, configPath);
  written.push_back(configPath);
  return written;
}

}  // namespace qm
