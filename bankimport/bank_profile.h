// Bank profiles: how one bank's CSV export of a statement is read.  The
// installation keeps them in one text file (kBankProfilesName in the
// program path) that the program writes and any editor may change:
//
//   # comment
//   [First Federal]
//   encoding = utf-8              utf-8 (a byte-order mark is skipped either
//                                 way), iso-8859-1 or windows-1252
//   separator = comma             comma, semicolon or tab; quoting as RFC 4180
//   header-lines = 1              lines skipped at the top
//   footer-lines = 0              lines skipped at the end (empty ones aside)
//   date-column = 1               columns count from 1
//   date-format = MM/DD/YYYY      YYYY or YY, MM, DD and "/", "." or "-"
//   description-columns = 2,3     joined with a blank
//   amount-column = 4             signed: a deposit positive
//   withdrawal-column =           or two columns, money out and money in
//   deposit-column =              (amount-column then empty)
//   reference-column = 5          optional
//   decimal-mark = .              "." or ","
//   thousands-separator = ,       ",", ".", "space", "'" or "none"
//   cash-account =                empty: the ledger header's main cash account
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bankimport/bank_amount.h"

namespace qm {

inline constexpr const char* kBankProfilesName = "BANKPROF.TXT";
inline constexpr int kProfileNameLength = 30;

enum class TextEncoding { kUtf8, kIso88591, kWindows1252 };

struct BankProfile {
  std::string name;
  TextEncoding encoding = TextEncoding::kUtf8;
  char separator = ',';
  int headerLines = 1;
  int footerLines = 0;
  int dateColumn = 1;
  std::string dateFormat = "MM/DD/YYYY";
  std::vector<int> descriptionColumns{2};
  int amountColumn = 3;  // 0: withdrawal and deposit columns
  int withdrawalColumn = 0;
  int depositColumn = 0;
  int referenceColumn = 0;
  AmountFormat amounts;
  std::string cashAccount;

  // The highest column the profile reads: a row with fewer is not this
  // bank's.
  int HighestColumn() const;
  // What is wrong with the profile, "" when nothing.
  std::string Problem() const;
  friend bool operator==(const BankProfile&, const BankProfile&) = default;
};

struct ProfilesRead {
  std::vector<BankProfile> profiles;
  std::string error;  // "line N: ..." when the text is refused
};

ProfilesRead ParseBankProfiles(std::string_view text);
std::string FormatBankProfiles(const std::vector<BankProfile>& profiles);
// The profile of that name (in capitals alike), or nullptr.
const BankProfile* FindProfile(const std::vector<BankProfile>& profiles, std::string_view name);

// The names the file uses for the settings' values, for the program's
// screens too.
std::string EncodingName(TextEncoding encoding);
std::string SeparatorName(char separator);
std::string ThousandsName(char separator);
std::optional<TextEncoding> EncodingNamed(std::string_view name);
std::optional<char> SeparatorNamed(std::string_view name);
std::optional<char> ThousandsNamed(std::string_view name);

// The part of a profile the program and the file both set by a key, from
// its text form: false with `error` when the value is refused.
bool SetProfileValue(BankProfile& profile, std::string_view key, std::string_view value, std::string& error);
// The keys in the file's order and each one's value as text.
std::vector<std::pair<std::string, std::string>> ProfileValues(const BankProfile& profile);

}  // namespace qm
