/*
 * Holds the charts of three demo clients as tables and turns a table into the opening chart of a
 * ledger. A row carries either a fixed balance, an amount per month or the mark of the balancing
 * account. OpeningChart adds the monthly amounts of the closed months, weighted by DemoSeason, to
 * the fixed balances and then sets the marked account so that the chart sums to zero. Debits are
 * positive and credits negative throughout, and sums are kept in whole cents.
 */
#include "tools/demo_charts.h"

#include <cmath>
#include <iterator>
#include <string>

namespace qm {
namespace {

// An account with a fixed opening balance and nothing per month, so closed months do not move it.
// The values are placed by position: balance and monthly are both doubles, and exchanging them
// would still compile.
DemoAccount B(const char* n, const char* name, int fs, char sd, double balance) {
  return {n, name, fs, sd, balance, 0, false};
}
// An account that starts at zero and grows by this amount for each closed month. Dividends of
// 5,000.00 a month stand at 10,000.00 after two closed months.
DemoAccount M(const char* n, const char* name, int fs, char sd, double monthly) {
  return {n, name, fs, sd, 0, monthly, false};
}
// The balancing account of a chart. Both amounts must be zero here, as OpeningChart works out its
// balance from all the others.
DemoAccount P(const char* n, const char* name, int fs) { return {n, name, fs, 'D', 0, 0, true}; }

// Rounds to the nearest cent, halves away from zero, so debits and credits round alike. Truncating
// could lose a cent where the product falls just below a whole number.
int64_t Cents(double dollars) { return std::llround(dollars * 100.0); }

}  // namespace

const DemoFsLine kDemoFsLines[] = {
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
// Counted from the table, so a new line needs no second edit.
const size_t kDemoFsLineCount = std::size(kDemoFsLines);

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

// The factor by which an account's monthly amount is multiplied in a calendar month, 1 for January
// to 12 for December.
double DemoSeason(const DemoAccount& account, int calendarMonth) {
  // The twelve factors add up to 12.00, so a full year comes to twelve times the monthly amount
  // and the season only moves it between months. Keep that sum when changing one.
  static constexpr double kSeason[12] = {0.75, 0.80, 0.95, 1.10, 1.25, 1.30, 1.20, 1.10, 1.00, 0.95, 0.85, 0.75};
  const bool seasonal = account.fsLine == 50 || account.fsLine == 51 || account.fsLine == 60;
  // The whole chain of conditions is tested before the table is read, so a month outside 1 to 12
  // gives 1.0 and never a bad index. March reads entry 2, 0.95.
  return seasonal && calendarMonth >= 1 && calendarMonth <= 12 ? kSeason[calendarMonth - 1] : 1.0;
}

// Needs at least one account and exactly one marked as plug. Without closed months the monthly
// accounts open at zero; a month listed twice is counted twice.
std::vector<ChartAccount> OpeningChart(const std::vector<DemoAccount>& accounts, const std::vector<int>& closedMonths) {
  std::vector<ChartAccount> chart;
  int64_t sum = 0;
  // Kept as an index, since a pointer into the vector could go stale when it grows.
  size_t plug = 0;
  for (const DemoAccount& s : accounts) {
    ChartAccount a;
    a.number = s.number;
    a.name = s.name;
    // An account without a statement line gets empty text, not "0".
    a.fsLine = s.fsLine > 0 ? std::to_string(s.fsLine) : "";
    a.sdCode = std::string(1, s.sdCode);
    a.balanceCents = Cents(s.balance);
    // Each month is rounded to cents by itself before it is added. For the retailer's account
    // 4000, closed January and February give -68,300.00 x 0.75 = -51,225.00 and x 0.80 =
    // -54,640.00, together -105,865.00.
    for (const int month : closedMonths) a.balanceCents += Cents(s.monthly * DemoSeason(s, month));
    // Must come before the push_back: the size is then the index this account is about to take.
    if (s.plug) plug = chart.size();
    // The plug row adds zero here. If it had an amount of its own, that would be counted in the
    // sum and then overwritten, leaving the chart out by as much.
    sum += a.balanceCents;
    chart.push_back(std::move(a));
  }
  // The opposite of all other balances, exact because the sum is in integers. With no closed month
  // the retailer's other accounts sum to 201,789.01, so 3100 opens at -201,789.01, a credit.
  chart[plug].balanceCents = -sum;
  return chart;
}

}  // namespace qm
