/*
 * Moves a chart of accounts between CSV text and the fixed-length records of a ledger file. On
 * import the text becomes ChartAccount rows, which are checked and merged with the accounts
 * already there into a complete new file image, written in one step at the end. Export walks the
 * records back into rows and formats them. Texts are UTF-8 in the CSV and CP437 from ChartAccount
 * inward, and amounts travel as whole cents. Bad input is thrown as ChartError, whose About
 * decides which file name is put before the message.
 */
#include "tools/chart_csv.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "qmlib/os/cp437.h"
#include "qmlib/os/file_util.h"
#include "qmlib/services/session.h"
#include "records/csv_text.h"

namespace qm {
namespace {

using About = ChartError::About;

constexpr int kNameLength = 30;
constexpr int kMaxAmountDigits = 12;  // whole-number digits of an amount
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kScratchCompany = "Change Master File Data";
// ExportChart leaves an account out only when both this number and the name below match.
constexpr std::string_view kPlaceholderNumber = "9999";
constexpr std::string_view kPlaceholderName = ">>>Delete this account<<<";

[[noreturn]] void CsvError(int line, const std::string& what) {
  throw ChartError(About::kCsv, "line " + std::to_string(line) + ": " + what);
}

// Takes CP437 only. UTF-8 text passed here would be converted a second time and come out garbled,
// which is why raw CSV fields are quoted by hand elsewhere.
std::string Quoted(std::string_view text) { return "\"" + Cp437ToUtf8(text) + "\""; }

// ------------------------------------------------------------ CSV lines --

struct RawField {
  std::string text;  // UTF-8 as read
  bool quoted = false;
};

// A tab is not counted as blank, since it may be the separator.
bool IsBlank(char c) { return c == ' '; }

std::string SeparatorName(char separator) {
  return separator == '\t' ? "tabs" : separator == ';' ? "semicolons" : "commas";
}

// Each turn of the outer loop reads one field and stops at a separator or the end of the line. A
// separator at the very end opens one more, empty field: "a," gives two fields, and so keeps its
// column count.
std::vector<RawField> SplitLine(std::string_view s, int line, char separator) {
  std::vector<RawField> fields;
  size_t i = 0;
  for (;;) {
    RawField field;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i < s.size() && s[i] == '"') {
      field.quoted = true;
      ++i;
      for (;;) {
        if (i >= s.size())
          CsvError(line, "field " + std::to_string(fields.size() + 1) +
                             " opens a quote that the line does not close (a field cannot span lines)");
        if (s[i] == '"') {
          // A doubled quote has to be looked for before the closing one: "5"" pipe" in quotes is
          // the text 5" pipe.
          if (i + 1 < s.size() && s[i + 1] == '"') {
            field.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.text += s[i++];
      }
      while (i < s.size() && IsBlank(s[i])) ++i;
      if (i < s.size() && s[i] != separator)
        CsvError(line, "text after the closing quote of field " + std::to_string(fields.size() + 1));
    } else {
      // The last field has no separator after it; find then gives npos, which is cut down to the
      // end of the line.
      const size_t end = std::min(s.find(separator, i), s.size());
      // Blanks around an unquoted field are dropped, while those between quotes are kept as part
      // of the text.
      std::string_view bare = s.substr(i, end - i);
      if (bare.find('"') != std::string_view::npos)
        CsvError(line, "a quote inside field " + std::to_string(fields.size() + 1) +
                           "; put the whole field in quotes and write the quote twice");
      while (!bare.empty() && IsBlank(bare.back())) bare.remove_suffix(1);
      field.text = std::string(bare);
      i = end;
    }
    // This runs on quoted and bare fields alike. Without the cast to uint8_t, the bytes of UTF-8
    // letters could be negative and pass for control characters.
    for (const char c : field.text)
      if (static_cast<uint8_t>(c) < 32 || c == 127)
        CsvError(line, "a control character (such as a tab) in field " + std::to_string(fields.size() + 1) +
                           "; fields are separated by " + SeparatorName(separator));
    fields.push_back(std::move(field));
    if (i >= s.size()) return fields;
    ++i;  // the separator
  }
}

// The separator of the file, from its header row: the one of comma,
// semicolon and tab that occurs most outside quotes (a comma when none
// does), as spreadsheets write them in different locales.
char DetectSeparator(std::string_view header) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : header) {
    // A doubled quote flips the state twice and so leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // A tie with the comma goes to the comma, and a tie between tabs and semicolons goes to the tab.
  if (tabs > commas && tabs >= semicolons) return '\t';
  if (semicolons > commas) return ';';
  return ',';
}

// A field's text in CP437.
std::string ToCp437(const RawField& field, int line, size_t column) {
  // Conversion is all or nothing: one character without a CP437 code refuses the field. The column
  // counts from 0 and is shown from 1.
  std::optional<std::string> out = Utf8ToCp437(field.text);
  if (!out)
    CsvError(line, "field " + std::to_string(column + 1) +
                       " is not UTF-8 text or holds a character that the data files' code page (CP437) lacks");
  return *out;
}

// -------------------------------------------------------------- columns --

enum Column : size_t { kNumber, kName, kFsLine, kSdCode, kBalance, kColumnCount };
// The words stand in the order of Column, which indexes them. The balance is last because
// ReadHeaderRow demands all the columns before it.
constexpr std::string_view kColumnWords[kColumnCount] = {"account number", "account name", "F/S line", "S/D code",
                                                         "opening balance"};

struct Spelling {
  std::string_view key;
  Column column;
};
// The keys must be written as TitleKey makes them; one with a capital, a blank or punctuation
// could not match.
constexpr Spelling kSpellings[] = {
    {"accountnumber", kNumber},
    {"accountno", kNumber},
    {"accountnum", kNumber},
    {"account", kNumber},
    {"acctnumber", kNumber},
    {"acctno", kNumber},
    {"acctnum", kNumber},
    {"acct", kNumber},
    {"number", kNumber},
    {"no", kNumber},
    {"num", kNumber},
    {"accountname", kName},
    {"acctname", kName},
    {"name", kName},
    {"description", kName},
    {"accountdescription", kName},
    {"title", kName},
    {"fsline", kFsLine},
    {"fslineno", kFsLine},
    {"fslinenumber", kFsLine},
    {"fs", kFsLine},
    {"fsno", kFsLine},
    {"line", kFsLine},
    {"statementline", kFsLine},
    {"sdcode", kSdCode},
    {"sd", kSdCode},
    {"openingbalance", kBalance},
    {"balance", kBalance},
    {"opening", kBalance},
    {"openbalance", kBalance},
    {"amount", kBalance},
    {"beginningbalance", kBalance},
    {"startingbalance", kBalance},
};

// Lower case, letters and digits only, "#" as "no": "F/S Line #" is "fslineno".
std::string TitleKey(std::string_view title) {
  // Other characters are dropped, the bytes of accented letters included, so "Acct. No." and "Acct
  // #" both become "acctno".
  std::string key;
  for (const char c : title) {
    if (c >= 'A' && c <= 'Z')
      key += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      key += c;
    else if (c == '#')
      key += "no";
  }
  return key;
}

// Where each column stands in the rows (npos when absent).
std::array<size_t, kColumnCount> ReadHeaderRow(const std::vector<RawField>& titles) {
  std::array<size_t, kColumnCount> at;
  // npos marks a column not yet seen. The checks below leave it standing for the balance at most,
  // so the other positions can be used without a test.
  at.fill(std::string::npos);
  for (size_t k = 0; k < titles.size(); ++k) {
    const std::string key = TitleKey(titles[k].text);
    const auto it =
        std::find_if(std::begin(kSpellings), std::end(kSpellings), [&](const Spelling& s) { return s.key == key; });
    if (it == std::end(kSpellings))
      CsvError(1, "unknown column \"" + titles[k].text +
                      "\" in the header row (the columns are account number, account name, F/S line, S/D code "
                      "and, optionally, opening balance)");
    // Two titles may differ and still mean one column, such as "Account" and "Number". The second
    // is refused, since either could hold the real values.
    if (at[it->column] != std::string::npos)
      CsvError(1, "columns " + std::to_string(at[it->column] + 1) + " and " + std::to_string(k + 1) +
                      " of the header row both name the " + std::string(kColumnWords[it->column]));
    at[it->column] = k;
  }
  // Stops at the S/D code, which leaves the opening balance optional.
  for (size_t c = kNumber; c <= kSdCode; ++c)
    if (at[c] == std::string::npos) CsvError(1, "the header row has no " + std::string(kColumnWords[c]) + " column");
  return at;
}

// -------------------------------------------------------------- amounts --

int64_t ParseCents(std::string_view s, int line) {
  const std::string shown(s);
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  // Digits past the twelfth are counted but not added, so the number cannot overflow before the
  // count is refused below. Leading zeros count as digits too.
  int64_t whole = 0;
  int wholeDigits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++wholeDigits)
    if (wholeDigits < kMaxAmountDigits) whole = whole * 10 + (s[i] - '0');
  int64_t cents = 0;
  int fractionDigits = 0;
  bool fractionBeyondCents = false;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++fractionDigits) {
      // Zeros after the second decimal change nothing: 1.500 is 150 cents, while 1.505 is refused.
      if (fractionDigits < 2)
        cents = cents * 10 + (s[i] - '0');
      else if (s[i] != '0')
        fractionBeyondCents = true;
    }
  }
  // Demands that the whole text was used and held a digit. "5." and ".5" pass; "-", "." and
  // "1,234" do not.
  if (i != s.size() || wholeDigits + fractionDigits == 0)
    CsvError(line, "opening balance \"" + shown + "\" is not an amount (write it as 1234.56 or -1234.56)");
  if (fractionBeyondCents) CsvError(line, "opening balance \"" + shown + "\" has more than two decimals");
  if (wholeDigits > kMaxAmountDigits) CsvError(line, "opening balance \"" + shown + "\" is too large");
  // A single decimal stands for tenths: 12.5 has 5 here, which becomes 50 and gives 1250 cents.
  if (fractionDigits == 1) cents *= 10;
  const int64_t value = whole * 100 + cents;
  return negative ? -value : value;
}

std::string FormatCents(int64_t cents) {
  // Negating as unsigned gives the right magnitude even for the smallest int64_t, where a signed
  // negation would overflow.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  // The sign comes from cents and not from the whole part, which is 0 for small amounts: -5 is
  // written -0.05.
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

// ---------------------------------------------------------- the ledger --

std::string Where(const ChartAccount& a) {
  // An account without a CSV line number is named by its account number instead.
  return a.line > 0 ? "line " + std::to_string(a.line) + ": " : "account " + Quoted(a.number) + ": ";
}

[[noreturn]] void AccountError(const ChartAccount& a, const std::string& what) {
  throw ChartError(About::kCsv, Where(a) + what);
}

std::string Characters(size_t n) { return std::to_string(n) + (n == 1 ? " character" : " characters"); }

// The texts are CP437 by now, one byte to a character, so size() can be held against the field
// widths and quoted as a count of characters.
void CheckAccount(const ChartAccount& a) {
  if (a.number.empty()) AccountError(a, "no account number");
  if (a.number.size() > kAccountNumberLength)
    AccountError(a, "account number " + Quoted(a.number) + " has " + Characters(a.number.size()) + "; at most 10 fit");
  for (const char c : a.number)
    if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) == 255)
      AccountError(a, "account number " + Quoted(a.number) + " holds a character that no account number may hold");
  if (a.name.size() > kNameLength)
    AccountError(a, "account name " + Quoted(a.name) + " has " + Characters(a.name.size()) + "; at most 30 fit");
  // At most two digits get past this test, so the stoi below is reached only with text it can
  // read. "05" passes; "00" is 0 and is refused.
  const bool digits = !a.fsLine.empty() && a.fsLine.size() <= 2 &&
                      std::all_of(a.fsLine.begin(), a.fsLine.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!a.fsLine.empty() && (!digits || std::stoi(a.fsLine) < 1))
    AccountError(a, "F/S line " + Quoted(a.fsLine) + " must be blank or a number from 1 to 99");
  if (a.sdCode.size() > 1)
    AccountError(a, "S/D code " + Quoted(a.sdCode) + " has " + Characters(a.sdCode.size()) + "; it is one character");
}

AccountRecord NewAccountRecord(const ChartAccount& a) {
  AccountRecord r;  // zero bytes: the amounts 0 and the unused tail
  const Field* texts[] = {&ledger_fields::kAccountNumber, &ledger_fields::kAccountName, &ledger_fields::kFsLine,
                          &ledger_fields::kSdCode, &ledger_fields::kLastEntryDate};
  // Each text field is first written as an empty text, because some of them, such as the last
  // entry date, may get no other value below.
  for (const Field* f : texts) PutField(r.bytes.data(), *f, "");
  r.SetStatus(1);
  r.SetAccountNumber(a.number);
  r.SetAccountName(a.name);
  // A single digit is set to the right of the two-character field: "5" is stored as " 5".
  // ExportChart takes the blank off again.
  r.SetFsLineText(a.fsLine.size() == 1 ? " " + a.fsLine : a.fsLine);
  if (!a.sdCode.empty()) r.SetSdCode(a.sdCode[0]);
  // Cents become a double only here, after all the sums; ExportChart rounds them back.
  const double balance = static_cast<double>(a.balanceCents) / 100.0;
  r.SetBalance(balance);
  r.SetUnclosedBalance(balance);
  return r;
}

struct ExistingLedger {
  int records = 0;
  LedgerHeader header;
  std::vector<AccountRecord> accounts;  // records 2..L
};

// Expects the header in record 1, accounts from record 2 without a gap, and only unused slots
// after them. A file that breaks this is refused, because ImportChart rebuilds the chart from
// these accounts alone.
ExistingLedger ReadExisting(std::span<const uint8_t> bytes) {
  ExistingLedger ledger;
  if (bytes.size() % kLedgerRecordLength != 0)
    throw ChartError(About::kLedger, "the file has " + std::to_string(bytes.size()) +
                                         " bytes, which is not a whole number of 128-byte records");
  ledger.records = static_cast<int>(bytes.size() / kLedgerRecordLength);
  // An empty file has no header to read. ImportChart takes the count of 0 as a new ledger.
  if (ledger.records == 0) return ledger;
  // Records are numbered from 1, so record 1 starts at byte 0 and record 3 at twice the record
  // length.
  const auto record = [&](int r) { return bytes.data() + static_cast<size_t>(r - 1) * kLedgerRecordLength; };
  ledger.header = LedgerHeader::From(record(1));
  int r = 2;
  for (; r <= ledger.records; ++r) {
    const AccountRecord a = AccountRecord::From(record(r));
    if (!a.InUse()) break;
    // Only a falling pair is refused; equal neighbours pass. The merge in ImportChart relies on
    // this order.
    if (!ledger.accounts.empty() && a.AccountNumber() < ledger.accounts.back().AccountNumber())
      throw ChartError(About::kLedger, "its accounts are not in account-number order (records " +
                                           std::to_string(r - 1) + " and " + std::to_string(r) +
                                           "); nothing can be sorted in");
    ledger.accounts.push_back(a);
  }
  // r is the first unused slot, so the search begins behind it. In a full ledger r is already past
  // the end and the loop does not run.
  for (int k = r + 1; k <= ledger.records; ++k)
    if (AccountRecord::From(record(k)).InUse())
      throw ChartError(About::kLedger, "record " + std::to_string(k) +
                                           " holds an account after the empty slot at record " + std::to_string(r) +
                                           "; the chart is damaged");
  return ledger;
}

std::string LineRange(std::span<const ChartAccount> accounts) {
  // A first line of 0 means the accounts did not come from a CSV file, and there is no range to
  // show. Otherwise the rows are in file order, so the first and last give the range.
  if (accounts.empty() || accounts.front().line == 0) return "";
  const int first = accounts.front().line, last = accounts.back().line;
  return first == last ? "line " + std::to_string(first) + ": "
                       : "lines " + std::to_string(first) + "-" + std::to_string(last) + ": ";
}

}  // namespace

// Splits at commas whatever the line holds; the separator is detected only in ParseChartCsv.
std::vector<std::string> SplitCsvLine(std::string_view text, int line) {
  std::vector<std::string> out;
  for (RawField& field : SplitLine(text, line, ',')) out.push_back(std::move(field.text));
  return out;
}

ChartCsv ParseChartCsv(std::string_view text) {
  // Removed first, so that a file with nothing else counts as empty and a quoted first title still
  // begins with its quote.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) CsvError(1, "the file is empty; it needs a header row");
  // Only one line end is taken off. A second one at the end of the file is still refused as an
  // empty line.
  if (text.back() == '\n') text.remove_suffix(1);  // the last line's end
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  ChartCsv csv;
  std::array<size_t, kColumnCount> at{};
  size_t columns = 0;
  char separator = ',';
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    const int n = ++csv.lines;
    // Lines end with LF or CR LF (RFC 4180, and what spreadsheets write).
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos)
      CsvError(n, "a carriage return inside the line (lines end with LF or CR LF)");
    if (line.find_first_not_of(' ') == std::string_view::npos) CsvError(n, "an empty line");
    // The header row settles the separator and the number of columns for all the rows after it.
    if (n == 1) separator = DetectSeparator(line);
    const std::vector<RawField> fields = SplitLine(line, n, separator);
    if (n == 1) {
      at = ReadHeaderRow(fields);
      columns = fields.size();
    } else {
      // An exact match is needed: the positions in "at" come from the header row and index these
      // fields without a further check.
      if (fields.size() != columns)
        CsvError(n, std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                        ", but the header row has " + std::to_string(columns) +
                        (fields.size() < columns ? " (missing columns)" : ""));
      ChartAccount a;
      a.line = n;
      a.number = ToCp437(fields[at[kNumber]], n, at[kNumber]);
      a.name = ToCp437(fields[at[kName]], n, at[kName]);
      a.fsLine = ToCp437(fields[at[kFsLine]], n, at[kFsLine]);
      a.sdCode = ToCp437(fields[at[kSdCode]], n, at[kSdCode]);
      if (at[kBalance] != std::string::npos) {
        std::string_view amount = fields[at[kBalance]].text;
        while (!amount.empty() && IsBlank(amount.front())) amount.remove_prefix(1);
        while (!amount.empty() && IsBlank(amount.back())) amount.remove_suffix(1);
        // Where the separator is not the comma, spreadsheets write a
        // decimal comma: "1234,56" is 1234.56 there.
        std::string decimal(amount);
        // Exactly one comma and no point are required, so "1.234,56" is left alone and ParseCents
        // refuses it.
        if (separator != ',' && std::count(decimal.begin(), decimal.end(), ',') == 1 &&
            decimal.find('.') == std::string::npos)
          decimal[decimal.find(',')] = '.';
        // An empty amount is no error; the account keeps its initial balance.
        if (!decimal.empty()) a.balanceCents = ParseCents(decimal, n);
      }
      // The F/S line and S/D code are numbers and codes, not texts: blanks
      // around them carry nothing even when quoted.
      for (std::string* s : {&a.fsLine, &a.sdCode}) {
        const size_t first = s->find_first_not_of(' ');
        *s = first == std::string::npos ? "" : s->substr(first, s->find_last_not_of(' ') - first + 1);
      }
      csv.accounts.push_back(std::move(a));
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  return csv;
}

std::string FormatChartCsv(std::span<const ChartAccount> accounts) {
  const auto field = [](std::string_view cp437) { return CsvField(Cp437ToUtf8(cp437)); };
  // These titles are all among the spellings that ReadHeaderRow accepts, so an exported file can
  // be imported again.
  std::string out = "Account Number,Account Name,F/S Line,S/D Code,Opening Balance\n";
  for (const ChartAccount& a : accounts)
    out += field(a.number) + "," + field(a.name) + "," + field(a.fsLine) + "," + field(a.sdCode) + "," +
           FormatCents(a.balanceCents) + "\n";
  return out;
}

LedgerHeader NewLedgerHeader(const std::optional<std::string>& company, int lastRecordInUse) {
  namespace lf = ledger_fields;
  LedgerHeader h;  // zero bytes
  const Field* texts[] = {
      &lf::kMainCashAccount,     &lf::kCompanyName,        &lf::kNewMonthMethod,      &lf::kLastPostingDate,
      &lf::kTwoPageBalanceSheet, &lf::kPriorMonthBalances, &lf::kIntercompanyAccount, &lf::kFirstIncomeStatementLine};
  for (const Field* f : texts) PutField(h.bytes.data(), *f, "");
  // A missing name and an empty one differ: without a name the ledger gets the scratch company's,
  // while an empty name is refused.
  if (!company) {
    PutField(h.bytes.data(), lf::kCompanyName, kScratchCompany);
  } else if (company->empty()) {
    throw ChartError(About::kOptions, "the company name is empty");
  } else if (company->size() > static_cast<size_t>(lf::kCompanyName.width)) {
    throw ChartError(About::kOptions, "the company name " + Quoted(*company) + " has " + Characters(company->size()) +
                                          "; at most 30 fit");
  } else if (company->size() == static_cast<size_t>(lf::kCompanyName.width)) {
    PutField(h.bytes.data(), lf::kCompanyName, *company);  // no room for the "*": read back whole
  } else {
    h.SetCompanyName(*company);
  }
  h.SetFiscalYearEndMonth(12);
  h.SetFirstIncomeStatementLine("50");
  // Counts the header as well, so 10 accounts make this 11.
  h.SetLastRecordInUse(lastRecordInUse);
  return h;
}

// Works on file images in memory and writes nothing, so a refusal at any step leaves the caller's
// ledger as it was.
std::vector<uint8_t> ImportChart(std::span<const uint8_t> existing, std::span<const ChartAccount> accounts,
                                 const ImportOptions& options) {
  const ExistingLedger ledger = ReadExisting(existing);
  if (ledger.records > 0 && options.company)
    throw ChartError(About::kOptions, "a company name is given only to a new ledger; this one has its header already");

  // Every key in the ledger or seen so far, with where it stands.
  std::map<std::string, std::string> taken;
  for (size_t k = 0; k < ledger.accounts.size(); ++k)
    taken.emplace(ledger.accounts[k].AccountNumber(),
                  "is already in the ledger (record " + std::to_string(k + 2) + ")");
  int64_t balanceSum = 0;
  std::vector<AccountRecord> added;
  for (const ChartAccount& a : accounts) {
    CheckAccount(a);
    // Padded to the full field width to compare with the stored numbers. "4000" and a quoted "4000
    // " therefore count as the same account.
    const std::string key = PadText(a.number, kAccountNumberLength);
    // When the key is already there, emplace keeps the old entry, so the message tells where the
    // number first stood.
    const auto [it, fresh] =
        taken.emplace(key, a.line > 0 ? "repeats line " + std::to_string(a.line) : "repeats an earlier account");
    if (!fresh) AccountError(a, "account number " + Quoted(a.number) + " " + it->second);
    balanceSum += a.balanceCents;
    added.push_back(NewAccountRecord(a));
  }
  // Whole cents make this test exact, where sums of doubles could miss 0 by a fraction. Only the
  // new accounts are summed, not those already in the ledger.
  if (balanceSum != 0)
    throw ChartError(About::kCsv, LineRange(accounts) + "the opening balances of the new accounts sum to " +
                                      FormatCents(balanceSum) +
                                      "; they must sum to 0 (debits positive, credits negative)");

  const auto byNumber = [](const AccountRecord& x, const AccountRecord& y) {
    return x.AccountNumber() < y.AccountNumber();
  };
  // The merge below needs both lists sorted by this same comparison. ReadExisting has checked the
  // ledger's side, and the CSV rows may come in any order.
  std::stable_sort(added.begin(), added.end(), byNumber);
  std::vector<AccountRecord> chart;
  std::merge(ledger.accounts.begin(), ledger.accounts.end(), added.begin(), added.end(), std::back_inserter(chart),
             byNumber);

  const int last = 1 + static_cast<int>(chart.size());
  int records = ledger.records;
  // The file keeps its size while the accounts fit: 20 records hold a header and up to 19
  // accounts. Past that it ends at the last account plus the spare slots, a negative number of
  // them counting as 0.
  if (records == 0 || last > records) records = last + std::max(options.spareSlots, 0);

  std::vector<uint8_t> out(static_cast<size_t>(records) * kLedgerRecordLength);
  const auto record = [&](int r) { return out.data() + static_cast<size_t>(r - 1) * kLedgerRecordLength; };
  const LedgerHeader header = ledger.records > 0 ? ledger.header : NewLedgerHeader(options.company, last);
  header.To(record(1));
  for (size_t k = 0; k < chart.size(); ++k) chart[k].To(record(static_cast<int>(k) + 2));
  for (int r = last + 1; r <= records; ++r) {
    // Old slots are copied byte for byte. The merged chart is at least as long as the old one, so
    // these records held no account.
    if (r <= ledger.records)
      std::copy_n(existing.data() + static_cast<size_t>(r - 1) * kLedgerRecordLength, kLedgerRecordLength, record(r));
    else
      AccountRecord::EmptySlot().To(record(r));
  }
  return out;
}

std::vector<ChartAccount> ExportChart(std::span<const uint8_t> ledger) {
  const size_t records = ledger.size() / kLedgerRecordLength;
  if (records == 0) throw ChartError(About::kLedger, "the ledger holds no records");
  std::vector<ChartAccount> out;
  for (size_t r = 2; r <= records; ++r) {
    const AccountRecord a = AccountRecord::From(ledger.data() + (r - 1) * kLedgerRecordLength);
    // The chart ends at the first unused slot, and later records are not looked at.
    if (!a.InUse()) break;
    const std::string number = GetTrimmedField(a.bytes.data(), ledger_fields::kAccountNumber);
    const std::string name = GetTrimmedField(a.bytes.data(), ledger_fields::kAccountName);
    if (number == kPlaceholderNumber && name == kPlaceholderName) continue;
    ChartAccount c;
    c.number = number;
    c.name = name;
    const std::string fs = a.FsLineText();
    const size_t first = fs.find_first_not_of(' ');
    c.fsLine = first == std::string::npos ? "" : fs.substr(first, fs.find_last_not_of(' ') - first + 1);
    c.sdCode = a.SdCode() == ' ' ? "" : std::string(1, a.SdCode());
    // Rounding takes out the binary error of the stored double: 0.29 * 100 falls just short of 29,
    // and a bare cast would give 28.
    const double cents = std::round(a.Balance() * 100.0);
    // Must come before the cast, because converting a double beyond the range of int64_t is
    // undefined.
    if (std::fabs(cents) > 1e17)
      throw ChartError(About::kLedger, "record " + std::to_string(r) + " holds a balance too large to write");
    c.balanceCents = static_cast<int64_t>(cents);
    out.push_back(std::move(c));
  }
  return out;
}

ImportSummary ImportChartFile(FileEnv& env, const std::string& ledgerPath, const std::string& csvPath,
                              const ImportOptions& options, std::string_view standardInput) {
  const std::string csvName = csvPath == "-" ? "standard input" : csvPath;
  // Messages about options go through unchanged, since they concern the command and not the
  // contents of a file.
  const auto prefixed = [&](const ChartError& e) {
    switch (e.about()) {
      case About::kCsv:
        return ChartError(e.about(), csvName + ", " + e.what());
      case About::kLedger:
        return ChartError(e.about(), ledgerPath + ": " + e.what());
      case About::kOptions:
        break;
    }
    return e;
  };
  std::string text;
  if (csvPath == "-") {
    text = std::string(standardInput);
  } else {
    if (!env.Exists(csvPath) || env.IsDirectory(csvPath)) throw ChartError(About::kOptions, csvPath + ": no such file");
    const std::vector<uint8_t> bytes = ReadWholeFile(env, csvPath);
    text.assign(bytes.begin(), bytes.end());
  }
  if (env.IsDirectory(ledgerPath)) throw ChartError(About::kOptions, ledgerPath + ": is a directory");
  try {
    const ChartCsv csv = ParseChartCsv(text);
    // A missing ledger is handled as an empty one, which makes ImportChart build a new file.
    const std::vector<uint8_t> existing =
        env.Exists(ledgerPath) ? ReadWholeFile(env, ledgerPath) : std::vector<uint8_t>{};
    const std::vector<uint8_t> ledger = ImportChart(existing, csv.accounts, options);
    // Reached only when the whole image is built, so an error in the CSV or the old ledger leaves
    // the file on disk untouched.
    WriteFileAtomically(env, ledgerPath, ledger);
    ImportSummary summary;
    // A ledger file that was there but held no bytes also counts as created.
    summary.created = existing.empty();
    summary.added = static_cast<int>(csv.accounts.size());
    summary.records = static_cast<int>(ledger.size() / kLedgerRecordLength);
    for (int r = 2; r <= summary.records; ++r) {
      // Starts after the header and stops at the first record whose leading byte is 0. The count
      // covers old and new accounts, while "added" covers the new ones.
      if (ledger[static_cast<size_t>(r - 1) * kLedgerRecordLength] == 0) break;
      ++summary.accounts;
    }
    return summary;
  } catch (const ChartError& e) {
    throw prefixed(e);
  }
}

std::string ExportChartFile(FileEnv& env, const std::string& ledgerPath) {
  if (!env.Exists(ledgerPath) || env.IsDirectory(ledgerPath))
    throw ChartError(About::kOptions, ledgerPath + ": no such file");
  try {
    // The bytes and the rows are temporaries that live until the end of this statement, so the
    // spans over them stay valid.
    return FormatChartCsv(ExportChart(ReadWholeFile(env, ledgerPath)));
  } catch (const ChartError& e) {
    throw ChartError(e.about(), ledgerPath + ": " + e.what());
  }
}

}  // namespace qm
