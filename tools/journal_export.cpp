/*
 * Turns a journal's records into transactions and prints them as text. ExportJournal cuts each
 * record into entries and folds neighbours with the same JournalEntryKey into one Transaction,
 * which FromEntry starts and AddPairs fills. Writer formats finished transactions into a buffer
 * and notes the accounts they use; Finish then prints those accounts ahead of the buffered text.
 * The chart in the options supplies names, F/S lines and opening balances, so ReadExportChart has
 * to run before ExportJournal for them to appear.
 */
#include "tools/journal_export.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "formats/config_file.h"
#include "formats/journal_file.h"
#include "formats/ledger_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "records/binary_fields.h"
#include "records/mbf.h"
#include "records/number_text.h"

namespace qm {
namespace {

// An empty string is not digits, so callers can pass what this accepts to std::stoi without an
// exception for missing digits.
bool Digits(const std::string& s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The sign is printed apart from the whole part, which is 0 for amounts under a dollar and would
// lose it: -5 gives "-0.05", -9000 gives "-90.00".
std::string Money(int64_t cents) {
  char buf[64];
  const int64_t whole = std::llabs(cents) / 100, part = std::llabs(cents) % 100;
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(whole),
                static_cast<long long>(part));
  return buf;
}

// Letters and digits of `text` (ASCII), runs of anything else as one dash.
std::string Dashed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

struct Posting {
  std::string account;  // trimmed number
  int64_t cents;
};

struct Transaction {
  std::string header;  // the header bytes that decide merging (JournalEntryKey)
  std::string date;    // YYYY-MM-DD
  std::string code;
  std::string description;
  std::vector<Posting> postings;
};

// MMDDYY as YYYY-MM-DD (years 50-99 are 19xx, 00-49 20xx).
std::string IsoDate(const std::string& mmddyy) {
  // A date that is not six digits still has to yield a valid one for the output. The month is not
  // range-checked here; PeriodStartOfJournal does that itself. "031587" gives yy = 87 and
  // "1987-03-15".
  if (!Digits(mmddyy) || mmddyy.size() != 6) return "1900-01-01";
  const int yy = std::stoi(mmddyy.substr(4, 2));
  return std::to_string(yy >= 50 ? 1900 + yy : 2000 + yy) + "-" + mmddyy.substr(0, 2) + "-" + mmddyy.substr(2, 2);
}

// Reads only the header fields, from the first entry of a group; the postings are left to
// AddPairs. The entry must hold its whole header, since substr throws when its start lies past the
// end. Sources 1 and 3 keep a four-byte reference before a 20-byte description, the others a
// 24-byte description; both layouts end at byte 26, where the date starts.
Transaction FromEntry(const std::string& entry) {
  Transaction t;
  t.header = JournalEntryKey(entry);
  const int source = static_cast<uint8_t>(entry[1]);
  t.date = IsoDate(entry.substr(26, 6));
  if (source == 1 || source == 3) {
    const double reference = DecodeMbfSingle(reinterpret_cast<const uint8_t*>(entry.data()) + 2);
    if (reference != 0) t.code = TrimBlanks(StrSingle(reference));
    t.description = entry.substr(6, 20);
  } else {
    t.description = entry.substr(2, 24);
  }
  t.description = TrimBlanks(Cp437ToUtf8(t.description));
  if (t.description.empty()) t.description = "(no description)";
  return t;
}

void AddPairs(const std::string& entry, Transaction& t) {
  const int pairs = static_cast<uint8_t>(entry[0]);
  for (int k = 0; k < pairs; ++k) {
    const size_t at = static_cast<size_t>(kEntryHeaderLength + kEntryPairLength * k);
    // The pair count comes from the data, so the first pair that would run past the entry ends the
    // loop.
    if (at + kEntryPairLength > entry.size()) break;
    std::string account = TrimBlanks(Cp437ToUtf8(entry.substr(at, 10)));
    const double amount = DecodeMbfDouble(reinterpret_cast<const uint8_t*>(entry.data()) + at + 10);
    // Rounding each amount to whole cents here makes the later balance test exact integer
    // arithmetic.
    t.postings.push_back({account, std::llround(amount * 100.0)});
  }
}

// Keeps references to the options and the stream, so both must outlive it. Call Write for each
// transaction and Finish once at the end; nothing reaches the stream before Finish.
class Writer {
 public:
  Writer(const JournalExportOptions& options, std::ostream& out) : options_(options), out_(out) {}

  std::string AccountName(const std::string& number) {
    const auto found = options_.chart.find(number);
    const std::string name = found == options_.chart.end() ? "" : found->second.name;
    const int fsLine = found == options_.chart.end() ? 0 : found->second.fsLine;
    if (options_.format == JournalFormat::kLedger) {
      std::string account = number.empty() ? "(blank)" : number;
      if (!name.empty()) account += " " + name;
      // Two spaces end an account name in ledger's syntax; a tab too.
      std::string single;
      for (const char c : account)
        if (!(c == ' ' && !single.empty() && single.back() == ' ') && c != '\t') single += c;
      // The map is keyed by the printed name, so an account is declared once however often it is
      // used, with the root found first.
      declared_.emplace(single, BeancountRoot(fsLine, options_));
      return single;
    }
    // Account "1000" named "Cash in bank" becomes "A1000-Cash-in-bank"; a blank number becomes
    // "Ablank".
    std::string leaf = "A" + Dashed(number.empty() ? "blank" : number);
    const std::string words = Dashed(name);
    if (!words.empty()) leaf += "-" + words;
    const std::string account = BeancountRoot(fsLine, options_) + ":" + leaf;
    opened_.insert(account);
    return account;
  }

  void Write(const Transaction& t, JournalExportResult& result) {
    int64_t sum = 0;
    for (const Posting& p : t.postings) sum += p.cents;
    std::ostringstream body;
    for (const Posting& p : t.postings) WritePosting(body, AccountName(p.account), p.cents);
    // Pairs of 100.00 and -90.00 leave sum = 1000 cents: the warning says 10.00 and the extra
    // posting is -10.00, which brings the transaction to zero.
    if (sum != 0) {
      result.warnings.push_back("the entry of " + t.date + " \"" + t.description + "\" does not balance by " +
                                Money(sum) + "; the difference is on the account Unbalanced");
      std::string unbalanced = "Unbalanced";
      if (options_.format == JournalFormat::kBeancount) {
        unbalanced = "Equity:Unbalanced";
        opened_.insert(unbalanced);
      }
      WritePosting(body, unbalanced, -sum);
    }
    ++result.transactions;
    // Transactions arrive in journal order, so the earliest date has to be searched for.
    // YYYY-MM-DD strings compare in date order, which is why the slashes are put only into a copy
    // below.
    if (first_.empty() || t.date < first_) first_ = t.date;
    if (options_.format == JournalFormat::kLedger) {
      std::string date = t.date;
      for (char& c : date)
        if (c == '-') c = '/';
      transactions_ << date << (t.code.empty() ? "" : " (" + t.code + ")") << " " << t.description << "\n";
    } else {
      transactions_ << t.date << " * \"" << Quoted(t.description) << "\"\n";
      if (!t.code.empty()) transactions_ << "  code: \"" << Quoted(t.code) << "\"\n";
    }
    transactions_ << body.str() << "\n";
  }

  // The accounts come before the transactions: beancount wants each opened
  // before its first use (dated with the first transaction), ledger-cli and
  // hledger read each one's type from its declaration.
  void Finish() {
    if (options_.format == JournalFormat::kLedger) {
      static const std::map<std::string, std::string> kTypes = {
          {"Assets", "A"}, {"Liabilities", "L"}, {"Equity", "E"}, {"Income", "R"}, {"Expenses", "X"}};
      for (const auto& [account, root] : declared_)
        out_ << "account " << account << "  ; type: " << kTypes.at(root) << "\n";
      if (!declared_.empty()) out_ << "\n";
      out_ << transactions_.str();
      return;
    }
    out_ << "option \"operating_currency\" \"USD\"\n\n";
    // Without transactions no account was opened either, so the fallback date is then not printed.
    const std::string date = first_.empty() ? "1900-01-01" : first_;
    for (const std::string& account : opened_) out_ << date << " open " << account << " USD\n";
    if (!opened_.empty()) out_ << "\n";
    out_ << transactions_.str();
  }

 private:
  static std::string Quoted(const std::string& text) {
    std::string out;
    for (const char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  }

  void WritePosting(std::ostream& body, const std::string& account, int64_t cents) {
    // Account names may contain single spaces, so two are needed to separate the amount from the
    // name.
    body << "    " << account << "  " << Money(cents) << (options_.format == JournalFormat::kBeancount ? " USD" : "")
         << "\n";
  }

  const JournalExportOptions& options_;
  std::ostream& out_;
  std::set<std::string> opened_;
  std::map<std::string, std::string> declared_;  // ledger-cli account -> its root
  std::ostringstream transactions_;
  std::string first_;
};

}  // namespace

FsSectionRules ExportSectionRules(FileEnv& env, const std::string& home, const std::string& rootsFile) {
  // A named file replaces the installation's entirely: that one is not even read, so damage in it
  // cannot stop the export.
  if (!rootsFile.empty()) {
    const std::vector<uint8_t> bytes = ReadWholeFile(env, rootsFile);
    return ParseFsSectionRules(std::string(bytes.begin(), bytes.end()));
  }
  const DriveMap drives(env, home);
  RecordFiles files(drives, 0);
  return ReadFsSectionRules(files, InstallationProgramPath(env, home));
}

std::string BeancountRoot(int fsLine, const JournalExportOptions& options) {
  return FsSectionName(options.sections.SectionOf(fsLine, options.firstIncomeStatementLine));
}

void ReadExportChart(RecordFiles& files, int f, JournalExportOptions& options) {
  LedgerFile ledger(files, f);
  if (files.RecordCount(f) == 0) return;
  const int first = ledger.ReadHeader().FirstIncomeStatementLine();
  // A header without a positive line number leaves the default in place.
  if (first > 0) options.firstIncomeStatementLine = first;
  ledger.ForEachAccount([&](int, const AccountRecord& a) {
    const std::string number = TrimBlanks(a.AccountNumber());
    // A number found twice keeps its first place in chartOrder but takes the name and balance of
    // the last record, so it gets one opening posting at most.
    if (!options.chart.count(number)) options.chartOrder.push_back(number);
    options.chart[number] = {TrimBlanks(Cp437ToUtf8(a.AccountName())), a.FsLine(),
                             std::llround(a.Balance() * 100.0) - std::llround(a.PeriodActivity() * 100.0)};
  });
}

namespace {

// The chart's balances before the period, one posting per account that
// has one.
std::optional<Transaction> OpeningBalances(const JournalExportOptions& options) {
  if (options.openingDate.empty()) return std::nullopt;
  Transaction t;
  t.date = options.openingDate;
  t.description = "Opening balances";
  for (const std::string& number : options.chartOrder) {
    const int64_t cents = options.chart.at(number).openingCents;
    if (cents != 0) t.postings.push_back({number, cents});
  }
  return t;
}

}  // namespace

std::string PeriodStartOfJournal(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The length allows "C", a designation of up to two characters, MMYY and ".GL2". "cab0387.gl2"
  // leaves mmyy = "0387", which becomes "030187" and then "1987-03-01".
  if (name.size() < 9 || name.size() > 11 || name[0] != 'C' || name.compare(name.size() - 4, 4, ".GL2") != 0) return "";
  const std::string mmyy = name.substr(name.size() - 8, 4);
  if (!Digits(mmyy) || std::stoi(mmyy.substr(0, 2)) < 1 || std::stoi(mmyy.substr(0, 2)) > 12) return "";
  return IsoDate(mmyy.substr(0, 2) + "01" + mmyy.substr(2, 2));
}

JournalExportResult ExportJournal(RecordFiles& files, int f, const JournalExportOptions& options, std::ostream& out) {
  JournalExportResult result;
  Writer writer(options, out);
  if (const std::optional<Transaction> opening = OpeningBalances(options)) writer.Write(*opening, result);
  // The group being collected lives outside the record loop, so a transaction can continue from
  // one record into the next. Only neighbours merge: a key that returns after a different one
  // starts a new transaction.
  std::optional<Transaction> open;
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    for (const std::string& entry : EntriesOf(files.Buffer(f))) {
      const std::string header = JournalEntryKey(entry);
      if (open && open->header != header) {
        writer.Write(*open, result);
        open.reset();
      }
      if (!open) open = FromEntry(entry);
      AddPairs(entry, *open);
    }
  }
  // The last group has no following entry to trigger its writing.
  if (open) writer.Write(*open, result);
  writer.Finish();
  return result;
}

}  // namespace qm
