// Numbers to text and back, the way BASIC's VAL, STR$ and PRINT do it.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// BASIC VAL: the number at the start of the text, 0 when there is none.
//
// Blanks (space, tab, line feed) are skipped wherever they stand.  The number
// is: an optional "+" or "-" before anything else, then mantissa digits in
// which the first "." is the decimal point and any further "." is skipped like
// a blank ("1.2.3" is 1.23, "..5" is .5), then optionally an exponent: E, D,
// e or d, an optional sign, digits.  Conversion stops at the first character
// that cannot continue the number at that place: a sign after the start
// ("150-" is 150, ".-810" is 0), a "," or "$" or "%" or a letter, or a "." in
// the exponent.  The result is the correctly rounded double of the decimal
// taken.  A number too large for a double is run-time error 6 (overflow), as
// BASIC reports it; one too small for a double gives 0.
double Val(std::string_view text);

// The numeric value of a typed reply.  A reply holding a capital "D", a
// capital "E" or a "%" is worth 0: no exponent or type suffix is ever taken
// as part of an amount.  Otherwise it is Val(reply), made negative when the
// reply has a "-" anywhere: "150-" and "-150" are both -150.
double ReplyValue(std::string_view reply);

// BASIC STR$ of a double: a sign place (blank or "-") and the value's
// digits: the shortest decimal that reads back as the same double when that
// has at most 16 significant digits, else the value rounded to 16 digits;
// trailing zeros dropped and no "0" before the point (" .5", "-123.45",
// " 94.01", " .3" for 0.1 + 0.2).  With the leading digit standing for 10^p,
// exponent form with D is used when p >= 16, or when the digits would run
// more than 16 places past the point: " 1D+16", "-1.5D-17".  No trailing
// blank.  An infinity or NaN, which BASIC cannot hold, is run-time error 6
// (overflow).
std::string StrDouble(double v);

// BASIC STR$ of a single: the value is first rounded to single precision,
// then shown as StrDouble does with 7 significant digits (the shortest that
// reads back as the same single, else rounded to 7), in exponent form with E
// when p >= 7 or the digits run more than 7 places past the point
// (" 1E+07", " 1E-08").  A value beyond the single range (2^127 and up, after
// rounding), an infinity or NaN is run-time error 6 (overflow).
std::string StrSingle(double v);

// What PRINT shows for a double: StrDouble followed by one blank.
std::string PrintNumber(double v);

// The shortest decimal without an exponent that reads back as the same
// double ("1234.5", "-0.01", "100000000000000000000"); "0" for either zero.
// Amounts as the tools export them.
std::string PlainDecimal(double v);

// The significant digits STR$ shows for a finite, nonzero magnitude (see
// StrDouble): digits[0..count) with no trailing zero, digits[0] standing for
// 10^exp10.
struct ShownDigits {
  char digits[17];
  int count;
  int exp10;
};
ShownDigits DoubleDigits(double magnitude);

// The nearest integer; halves go to the even integer (0.5 -> 0, 1.5 -> 2,
// -2.5 -> -2).  Zero comes back as +0.0; infinities and NaN unchanged.
double RoundHalfEven(double v);

}  // namespace qm
