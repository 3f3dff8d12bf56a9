// The rules for what a user types for an account: its number, name, F/S
// line and S/D code.  Each check answers with the message the user is
// shown, or "" when the reply is good.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// A number of 1 to 10 characters, each a printable character other than
// the blank (codes 33-126): the chart is sorted by the bytes of the number
// padded with blanks, so a blank inside it, a control character or a byte
// above 126 (255 is what empty slots hold) would sort where nobody looks
// for it.
std::string AccountNumberProblem(std::string_view number);
// A name that is not blank and holds no control character.
std::string AccountNameProblem(std::string_view name);
// The F/S line as stored, right-aligned in its two characters (" 5"), from
// what was typed: blank for no line, or a number 1-99 written in digits.
// Nothing (and *problem set) when the reply is neither.
bool FsLineStored(std::string_view typed, std::string* stored, std::string* problem);

}  // namespace qm
