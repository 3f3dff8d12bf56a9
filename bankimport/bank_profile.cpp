/*
 * Converts bank profiles between their text file and BankProfile values, and judges whether a
 * profile is consistent. SetProfileValue and ProfileValues are the two directions of a single
 * setting, keyed by the same names; ParseBankProfiles and FormatBankProfiles apply them to the
 * whole file, and the profile screen uses the pair for its questions. Checking has two stages:
 * SetProfileValue refuses a value that is wrong by itself, while Problem looks at the settings
 * together and has to be called once they are all in.
 */
#include "bankimport/bank_profile.h"

#include <algorithm>

#include "bankimport/bank_date.h"
#include "bankimport/setting_text.h"
#include "records/binary_fields.h"

namespace qm {

namespace {

// A column number 1-99, or 0 for an empty value where `optional`.
bool ColumnValue(std::string_view value, bool optional, int& column) {
  if (value.empty()) {
    column = 0;
    return optional;
  }
  // Digits only and at most two of them, so stoi can neither throw nor overflow; "+5" and "100"
  // are refused.
  if (value.size() > 2 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  column = std::stoi(std::string(value));
  return column >= 1;
}

// Unlike a column, a count may be 0; three digits cap it at 999.
bool CountValue(std::string_view value, int& count) {
  if (value.empty() || value.size() > 3 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  count = std::stoi(std::string(value));
  return true;
}

// An unused column is written as empty text, which ColumnValue reads back as 0 where the column is
// optional.
std::string ColumnText(int column) { return column == 0 ? "" : std::to_string(column); }

}  // namespace

std::string EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kIso88591:
      return "iso-8859-1";
    case TextEncoding::kWindows1252:
      return "windows-1252";
    default:
      return "utf-8";
  }
}

// More spellings are read than EncodingName writes, so "latin1" in a file becomes "iso-8859-1"
// when the profiles are formatted again.
std::optional<TextEncoding> EncodingNamed(std::string_view name) {
  const std::string n = AsciiLower(name);
  if (n == "utf-8" || n == "utf8" || n == "utf-8-bom") return TextEncoding::kUtf8;
  if (n == "iso-8859-1" || n == "latin-1" || n == "latin1") return TextEncoding::kIso88591;
  if (n == "windows-1252" || n == "cp1252") return TextEncoding::kWindows1252;
  return std::nullopt;
}

std::string SeparatorName(char separator) {
  return separator == ';' ? "semicolon" : separator == '\t' ? "tab" : "comma";
}

std::optional<char> SeparatorNamed(std::string_view name) {
  const std::string n = AsciiLower(name);
  if (n == "comma" || n == ",") return ',';
  if (n == "semicolon" || n == ";") return ';';
  if (n == "tab") return '\t';
  return std::nullopt;
}

// No separator and a blank both need words, because SetProfileValue trims its value and
// ThousandsNamed takes an empty one as none.
std::string ThousandsName(char separator) {
  switch (separator) {
    case '\0':
      return "none";
    case ' ':
      return "space";
    default:
      return std::string(1, separator);
  }
}

std::optional<char> ThousandsNamed(std::string_view name) {
  const std::string n = AsciiLower(name);
  if (n == "none" || n.empty()) return '\0';
  if (n == "space") return ' ';
  if (n == "," || n == "." || n == "'") return n[0];
  return std::nullopt;
}

int BankProfile::HighestColumn() const {
  // Unused columns are 0 and so do not raise the maximum.
  int highest = std::max({dateColumn, amountColumn, withdrawalColumn, depositColumn, referenceColumn});
  for (const int c : descriptionColumns) highest = std::max(highest, c);
  return highest;
}

std::string BankProfile::Problem() const {
  if (TrimBlanks(name).empty()) return "the profile has no name";
  if (name.size() > kProfileNameLength) return "the name is longer than 30 characters";
  if (dateColumn == 0) return "no date column";
  if (!IsDateFormat(dateFormat)) return "the date format " + dateFormat + " is not YYYY or YY, MM and DD with / . or -";
  if (descriptionColumns.empty()) return "no description column";
  // The two sides are equal when both layouts are given or neither is. Amount 3 with withdrawal 4
  // gives false == false and is refused; amount 0 with only withdrawal 4 gives true == false,
  // passes here and is caught by the next check.
  if ((amountColumn == 0) == (withdrawalColumn == 0 && depositColumn == 0))
    return "give either the amount column or the withdrawal and deposit columns";
  if (amountColumn == 0 && (withdrawalColumn == 0 || depositColumn == 0))
    return "give both the withdrawal and the deposit column";
  // Tested here and not in SetProfileValue, since the defaults are "." and ",": setting the
  // decimal mark to "," makes the two equal until the thousands separator is set as well.
  if (amounts.decimalMark == amounts.thousandsSeparator) return "the decimal mark and the thousands separator are one";
  return "";
}

bool SetProfileValue(BankProfile& p, std::string_view key, std::string_view value, std::string& error) {
  const std::string k = AsciiLower(key);
  const std::string v = TrimBlanks(value);
  bool ok = true;
  if (k == "encoding") {
    const auto e = EncodingNamed(v);
    // The assignment inside the condition records the outcome in `ok`, and the profile is changed
    // only when the name was known.
    if ((ok = e.has_value())) p.encoding = *e;
  } else if (k == "separator") {
    const auto s = SeparatorNamed(v);
    if ((ok = s.has_value())) p.separator = *s;
  } else if (k == "header-lines") {
    ok = CountValue(v, p.headerLines);
  } else if (k == "footer-lines") {
    ok = CountValue(v, p.footerLines);
  } else if (k == "date-column") {
    ok = ColumnValue(v, false, p.dateColumn);
  } else if (k == "date-format") {
    // Any text is taken here; Problem checks it with IsDateFormat.
    p.dateFormat = AsciiUpper(v);
  } else if (k == "description-columns") {
    p.descriptionColumns.clear();
    // `<=` gives an empty value or a trailing comma one more, empty piece, which ColumnValue
    // refuses. "2,3" yields 2, then 3, and `at` reaches 4, past the size of 3.
    for (size_t at = 0; ok && at <= v.size();) {
      const size_t comma = std::min(v.find(',', at), v.size());
      int column = 0;
      ok = ColumnValue(TrimBlanks(std::string_view(v).substr(at, comma - at)), false, column);
      if (ok) p.descriptionColumns.push_back(column);
      at = comma + 1;
    }
  } else if (k == "amount-column") {
    ok = ColumnValue(v, true, p.amountColumn);
  } else if (k == "withdrawal-column") {
    ok = ColumnValue(v, true, p.withdrawalColumn);
  } else if (k == "deposit-column") {
    ok = ColumnValue(v, true, p.depositColumn);
  } else if (k == "reference-column") {
    ok = ColumnValue(v, true, p.referenceColumn);
  } else if (k == "decimal-mark") {
    if ((ok = v == "." || v == ",")) p.amounts.decimalMark = v[0];
  } else if (k == "thousands-separator") {
    const auto t = ThousandsNamed(v);
    if ((ok = t.has_value())) p.amounts.thousandsSeparator = *t;
  } else if (k == "cash-account") {
    if ((ok = v.size() <= 10)) p.cashAccount = v;
  } else {
    error = "no such setting \"" + std::string(key) + "\"";
    return false;
  }
  if (!ok) error = "\"" + v + "\" is no value for " + k;
  return ok;
}

// Each key here needs its branch in SetProfileValue, and its text has to be readable there, or
// FormatBankProfiles would write a file that ParseBankProfiles refuses. The order is also that of
// the screen's questions.
std::vector<std::pair<std::string, std::string>> ProfileValues(const BankProfile& p) {
  std::string columns;
  for (const int c : p.descriptionColumns) columns += (columns.empty() ? "" : ",") + std::to_string(c);
  return {{"encoding", EncodingName(p.encoding)},
          {"separator", SeparatorName(p.separator)},
          {"header-lines", std::to_string(p.headerLines)},
          {"footer-lines", std::to_string(p.footerLines)},
          {"date-column", ColumnText(p.dateColumn)},
          {"date-format", p.dateFormat},
          {"description-columns", columns},
          {"amount-column", ColumnText(p.amountColumn)},
          {"withdrawal-column", ColumnText(p.withdrawalColumn)},
          {"deposit-column", ColumnText(p.depositColumn)},
          {"reference-column", ColumnText(p.referenceColumn)},
          {"decimal-mark", std::string(1, p.amounts.decimalMark)},
          {"thousands-separator", ThousandsName(p.amounts.thousandsSeparator)},
          {"cash-account", p.cashAccount}};
}

ProfilesRead ParseBankProfiles(std::string_view text) {
  ProfilesRead read;
  int lineNo = 0;
  // One bad line refuses the whole text: the profiles read so far are dropped, so a caller gets
  // the full list or an error, not a part.
  auto refuse = [&](const std::string& why) {
    read.profiles.clear();
    read.error = "line " + std::to_string(lineNo) + ": " + why;
    return read;
  };
  // A profile is complete only when the next "[" line or the end of the text comes, so Problem is
  // asked at those two places.
  auto finishLast = [&]() {
    if (read.profiles.empty()) return std::string();
    return read.profiles.back().Problem();
  };
  for (const auto& [number, line] : SettingLines(text)) {
    lineNo = number;
    if (line.front() == '[') {
      // A lone "[" fails this test too, so the substr below has at least two characters to work
      // on.
      if (line.back() != ']') return refuse("a profile's name ends with \"]\"");
      if (const std::string problem = finishLast(); !problem.empty()) return refuse("the profile before: " + problem);
      // Starts from BankProfile's defaults, which stand for the settings the text leaves out.
      BankProfile profile;
      profile.name = TrimBlanks(line.substr(1, line.size() - 2));
      if (FindProfile(read.profiles, profile.name) != nullptr) return refuse("a second profile " + profile.name);
      read.profiles.push_back(profile);
      continue;
    }
    // The first "=" splits the line; later ones belong to the value.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return refuse("a setting is written \"name = value\"");
    if (read.profiles.empty()) return refuse("a setting before the first [profile name]");
    std::string error;
    if (!SetProfileValue(read.profiles.back(), TrimBlanks(line.substr(0, equals)), line.substr(equals + 1), error))
      return refuse(error);
  }
  // The last profile's problem is told at the file's last line.
  lineNo = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + (text.ends_with('\n') ? 0 : 1);
  // Text without a profile passes and gives an empty list with no error.
  if (const std::string problem = finishLast(); !problem.empty()) return refuse("the last profile: " + problem);
  return read;
}

// Writes only what BankProfile holds, so comments added to the file by hand are gone once it is
// rewritten from this text.
std::string FormatBankProfiles(const std::vector<BankProfile>& profiles) {
  std::string out =
      "# Bank profiles: how each bank's CSV statement is read (see the README, \"Bank profiles and rules\").\n";
  for (const BankProfile& p : profiles) {
    out += "\n[" + p.name + "]\n";
    for (const auto& [key, value] : ProfileValues(p)) out += key + " = " + value + "\n";
  }
  return out;
}

// The pointer leads into the caller's vector and holds only until that vector is changed.
const BankProfile* FindProfile(const std::vector<BankProfile>& profiles, std::string_view name) {
  const std::string wanted = AsciiUpper(TrimBlanks(name));
  for (const BankProfile& p : profiles)
    if (AsciiUpper(p.name) == wanted) return &p;
  return nullptr;
}

}  // namespace qm
