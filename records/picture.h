// Number pictures: BASIC PRINT USING for the numeric fields of screens and
// reports ("$$##,###,###.##-", "######", "####.#", ...).
//
// A picture holds one numeric field, with any other characters before and
// after it printed as they stand.  The field is, in this order:
//   "$$"   optional: one "$" printed directly in front of the first digit;
//          the two characters count as two positions, one of them for the "$"
//   "#"    a digit position; digits are right-aligned with leading blanks
//   ","    anywhere before the point: thousands separators are printed, and
//          the "," counts as a position
//   "."    the decimal point, followed by the "#" positions of the decimals;
//          the value is rounded to that many decimals
//   "-"    optional, right after the field: the sign place, "-" after a
//          negative value and a blank after any other
// Without a trailing "-", a negative value needs a position for a leading "-".
// The field begins at the first "$$", "#" or ".#"; a single "$" is text.
// A value with no integer digits shows none before the point when the
// picture has "$$" ("$.50") and a "0" when it has not and there is room
// ("   0.5"); without decimals a zero always shows as "0".
//
// Rounding: the value is taken as the decimal STR$ shows for it (the
// shortest that reads back as the same double, at most 16 significant
// digits), then rounded half away from zero to the picture's decimals: 2.675
// and 2.665 give 2.68 and 2.67 although the doubles lie just below and just
// above those halves, and 0.125 gives 0.13.  An integer of more than 16 digits
// is shown with its exact digits.  A value that rounds to zero is printed
// without a minus sign.
//
// A value wider than its picture.  The result always has the picture's width
// (PictureWidth), so columns stay aligned, and never shows a different
// number.  The layouts are tried in turn until the digits fit:
//   1. the normal layout;
//   2. without the thousands separators (the "," positions hold digits);
//   3. also without the "$";
//   4. the whole numeric field (integer positions, point and decimals)
//      filled with "*"; the sign place and the text around the field stay.
// Infinities and NaN also print as "*".
#pragma once

#include <string>
#include <string_view>

namespace qm {

std::string FormatPicture(std::string_view picture, double value);
// FormatPicture's result appended to `out` (a line built in place).
void AppendPicture(std::string& out, std::string_view picture, double value);
// FormatPicture's result written at dst, which has room for the picture's
// width (a line built in a buffer).
void WritePicture(char* dst, std::string_view picture, double value);
// The same result always reached through the digits STR$ shows, without the
// shortcut FormatPicture takes for values near a whole number at the
// picture's decimals; for checking that shortcut.
std::string FormatPictureByShownDigits(std::string_view picture, double value);

// The width of every result of FormatPicture for this picture.
int PictureWidth(std::string_view picture);

}  // namespace qm
