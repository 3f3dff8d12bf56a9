/*
 * Builds the demo's bank import files in memory as pairs of DOS name and bytes; writing them is
 * left to the caller. DemoBankFiles takes month and year from the date and sets them into fixed
 * statement rows, while the profiles and rules pass through the import's own formatters. The
 * profiles describe the statements built here, so a change to a statement's columns, heading or
 * closing lines needs the same change in its profile.
 */
#include "tools/demo_bank.h"

#include <string>

#include "bankimport/bank_profile.h"
#include "bankimport/import_target.h"
#include "bankimport/offset_rules.h"

namespace qm {

namespace {

// Copies the bytes as they are, so the ISO-8859-1 letters and the CR LF line ends reach the file
// unconverted.
DemoFile TextFile(std::string dosName, const std::string& text) {
  return DemoFile{std::move(dosName), std::vector<uint8_t>(text.begin(), text.end())};
}

std::vector<BankProfile> Profiles() {
  BankProfile us;
  us.name = kDemoUsProfile;
  us.headerLines = 1;
  us.dateColumn = 1;
  us.descriptionColumns = {2};
  us.amountColumn = 3;
  us.referenceColumn = 4;
  BankProfile eu;
  eu.name = kDemoEuropeanProfile;
  eu.encoding = TextEncoding::kIso88591;
  eu.separator = ';';
  eu.headerLines = 2;
  eu.footerLines = 1;
  eu.dateColumn = 1;
  eu.dateFormat = "DD.MM.YYYY";
  eu.descriptionColumns = {2, 3};
  // No single signed amount in this export: column 4 holds withdrawals and column 5 deposits, both
  // written without a sign. Columns count from 1.
  eu.amountColumn = 0;
  eu.withdrawalColumn = 4;
  eu.depositColumn = 5;
  eu.amounts = {',', '.'};
  // The retailer keeps its euro account as its savings account.
  eu.cashAccount = "1030";
  return {us, eu};
}

// The 7-ELEVEN rows and the Virement row contain none of these texts. "Geb" stops before the
// umlaut, which keeps the rules plain ASCII.
const char* kRules =
    "suspense 2110\n"
    "\"CARD SETTLEMENT\" deposits account 4000\n"
    "\"CASH DEPOSIT\" deposits account 4010\n"
    "\"ACME LUMBER\" withdrawals account 2000\n"
    "\"CITY UTILITIES\" account 6120\n"
    "\"BELL TELEPHONE\" account 6130\n"
    "/^RENT [A-Z]+/ withdrawals account 6100\n"
    "\"MERCHANT FEE\" account 6900\n"
    "\"SERVICE CHARGE\" account 6910\n"
    "\"INTEREST\" deposits account 8000\n"
    "\"OFFICE\" withdrawals from -500.00 account 6200\n"
    "\"SHELL\" account 6700\n"
    "\"Papeterie\" account 6200\n"
    "\"Zins\" deposits account 8000\n"
    "\"Geb\" withdrawals account 6910\n";

// The US bank's export: newest first, amounts signed, a dollar sign and a
// thousands comma in quoted cells.
std::string UsStatement(const std::string& mm, const std::string& yyyy) {
  // Cells are joined without quoting, so an amount with a thousands comma must bring its own
  // quotes or it would split into two cells.
  auto row = [&](const char* day, const char* text, const char* amount, const char* ref) {
    return mm + "/" + day + "/" + yyyy + "," + text + "," + amount + "," + ref + "\r\n";
  };
  return "Date,Description,Amount,Reference\r\n" + row("28", "SERVICE CHARGE", "-12.50", "") +
         row("27", "CARD SETTLEMENT 0327", "\"$2,418.30\"", "88213") + row("24", "SHELL OIL 5521", "-61.07", "") +
         row("20", "7-ELEVEN 2231", "-7.99", "") + row("20", "7-ELEVEN 2231", "-7.99", "") +
         row("18", "ACME LUMBER CO CHECK 1041", "\"-3,260.00\"", "1041") + row("15", "CITY UTILITIES", "-418.22", "") +
         row("12", "BELL TELEPHONE", "-96.40", "") + row("09", "HOME OFFICE SUPPLY", "-84.15", "") +
         row("06", "CASH DEPOSIT", "\"1,150.00\"", "") + row("03", "CARD SETTLEMENT 0303", "\"$3,072.45\"", "87190") +
         row("01", "RENT MAPLE PLAZA", "\"-6,500.00\"", "");
}

// The European bank's export: ISO-8859-1, two lines of heading, a closing
// balance line, DD.MM.YYYY, decimal commas, withdrawals and deposits apart.
std::string EuropeanStatement(const std::string& mm, const std::string& yyyy) {
  auto row = [&](const char* day, const char* text, const char* detail, const char* out, const char* in) {
    return std::string(day) + "." + mm + "." + yyyy + ";" + text + ";" + detail + ";" + out + ";" + in + "\n";
  };
  // The closing balance is the sum of the rows: -48.90 + 1,250.00 - 6.50 + 3.12 = 1,197.72. Change
  // it along with any amount.
  return "Kontoauszug;Konto 4471 0021;;;\n"
         "Buchungstag;Verwendungszweck;Details;Soll;Haben\n" +
         row("02", "Papeterie Mari\xE9", "Bureau", "48,90", "") +
         row("10", "Virement re\xE7u", "Lieferant Gutschrift", "", "1.250,00") +
         row("16", "Geb\xFChren", "Kontof\xFChrung", "6,50", "") + row("30", "Zinsen", "Zins", "", "3,12") +
         "Endsaldo;;;;1.197,72\n";
}

}  // namespace

std::vector<DemoFile> DemoBankFiles(std::string_view date) {
  const std::string mm(date.substr(0, 2));
  const int yy = std::stoi(std::string(date.substr(6, 2)));
  // Two-digit years below 50 fall in the 2000s: 87 gives 1987, 49 gives 2049 and 50 gives 1950.
  const std::string yyyy = std::to_string(yy < 50 ? 2000 + yy : 1900 + yy);
  std::vector<DemoFile> files;
  files.push_back(TextFile(std::string(kDemoProgramPath) + kBankProfilesName, FormatBankProfiles(Profiles())));
  ImportTarget retailer;
  retailer.designation = "RT";
  files.push_back(
      TextFile(std::string(kDemoDataPath) + retailer.RulesName(), FormatOffsetRules(ParseOffsetRules(kRules).rules)));
  files.push_back(TextFile(kDemoUsStatement, UsStatement(mm, yyyy)));
  files.push_back(TextFile(kDemoEuropeanStatement, EuropeanStatement(mm, yyyy)));
  return files;
}

}  // namespace qm
