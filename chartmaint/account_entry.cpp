/*
 * Checks typed account numbers and names, and turns a typed F/S line into its two stored
 * characters. The first two checks return the message to show, empty for a good reply, while
 * FsLineStored returns false and puts its message in *problem. None of them keeps state between
 * calls.
 */
#include "chartmaint/account_entry.h"

#include "formats/ledger_file.h"

namespace qm {

std::string AccountNumberProblem(std::string_view number) {
  if (number.find_first_not_of(' ') == std::string_view::npos) return "An account number is required.";
  if (number.size() > static_cast<size_t>(kAccountNumberLength)) return "An account number has at most 10 characters.";
  for (const char c : number) {
    const auto code = static_cast<unsigned char>(c);
    if (code == ' ') return "An account number may not hold blanks.";
    if (code < 33 || code > 126) return "An account number may hold only letters, digits and signs.";
  }
  return "";
}

std::string AccountNameProblem(std::string_view name) {
  if (name.find_first_not_of(' ') == std::string_view::npos) return "The account name is required.";
  // Without the cast, a byte such as 0x82 would be negative where char is signed and be refused as
  // a control character.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return "The account name holds a control character.";
  return "";
}

bool FsLineStored(std::string_view typed, std::string* stored, std::string* problem) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    *stored = "  ";
    return true;
  }
  const std::string_view digits = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  int value = 0;
  // Both "5" and "05" pass and are stored as " 5", while "100" fails on its length.
  bool numeric = !digits.empty() && digits.size() <= 2;
  for (const char c : digits) {
    if (c < '0' || c > '9') numeric = false;
    value = value * 10 + (c - '0');
  }
  if (!numeric || value < 1 || value > 99) {
    *problem = "The F/S line is a number from 1 to 99 (blank for none).";
    return false;
  }
  *stored = value < 10 ? " " + std::to_string(value) : std::to_string(value);
  return true;
}

}  // namespace qm
