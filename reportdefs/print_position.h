// Laying out the lines QLG416 prints and shows: text at a 1-based print
// position, numbers right-aligned in a width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// Puts `text` at the 1-based print position `position` of `line`, padding
// with blanks (a line already past it is only extended).
void PutAtPosition(std::string& line, int position, std::string_view text);

// `value` right-aligned in `width` characters (wider values in full).
std::string RightAligned(int value, size_t width);

}  // namespace qm
