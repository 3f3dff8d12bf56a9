#include "records/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "qmlib/os/run_time_error.h"
#include "records/mbf.h"

namespace qm {

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowOverflow(const char* what) { throw RunTimeError(kErrOverflow, "", what); }

// Significant digits kept for the conversion.  Any exact decimal halfway
// between two doubles has at most 767 significant digits, so the first 800
// digits plus one "sticky" digit standing for all the dropped ones (1 when
// any of them is nonzero) round exactly like the full string.
constexpr int kKeptDigits = 800;
// Decimal exponents are clamped well beyond the double range so that no
// amount of input digits can overflow the arithmetic.
constexpr int64_t kExponentClamp = 100000;

// The digits of a number as Val reads them: the mantissa is
// 0.D1D2...Dk * 10^pointExp with D1 the first nonzero digit, the digits
// kept in the text handed to from_chars.
struct Mantissa {
  char digits[kKeptDigits + 1 + 16];
  int kept = 0;
  bool sticky = false;  // a nonzero digit beyond the ones kept
  int64_t pointExp = 0;
  bool exponentFollows = false;
};

void SkipBlanks(std::string_view text, size_t& i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
}

// An optional sign at i: true for "-".
bool ReadSign(std::string_view text, size_t& i) {
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
  return false;
}

// The digits and point from i up to the first character that is neither
// (blanks are skipped, a second point too); i is left after an exponent
// letter when one ends them.
Mantissa ReadMantissa(std::string_view text, size_t& i) {
  Mantissa m;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) continue;
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (IsDigit(c)) {
      if (m.kept == 0 && c == '0') {
        if (seenPoint) --m.pointExp;
        continue;
      }
      if (!seenPoint) ++m.pointExp;
      if (m.kept < kKeptDigits) {
        m.digits[m.kept++] = c;
      } else if (c != '0') {
        m.sticky = true;
      }
      m.pointExp = std::clamp(m.pointExp, -kExponentClamp, kExponentClamp);
      continue;
    }
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      m.exponentFollows = true;
      ++i;
    }
    break;
  }
  return m;
}

// The exponent's sign and digits from i (blanks skipped), clamped.
int64_t ReadExponent(std::string_view text, size_t& i) {
  SkipBlanks(text, i);
  const bool negative = ReadSign(text, i);
  int64_t exponent = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) continue;
    if (!IsDigit(c)) break;
    if (exponent < kExponentClamp) exponent = exponent * 10 + (c - '0');
  }
  return negative ? -exponent : exponent;
}

// D1..Dk * 10^(decimalExp - k) as the nearest double.  A magnitude of
// 10^decimalExp above 10^309 is out of reach; below 10^-330 it rounds to 0.
double ComposeValue(Mantissa& m, int64_t decimalExp) {
  if (m.kept == 0) return 0.0;  // no nonzero digit: 0 whatever the exponent
  if (m.sticky) m.digits[m.kept++] = '1';
  if (decimalExp > 310) ThrowOverflow("number too large");
  if (decimalExp < -330) return 0.0;

  m.digits[m.kept] = 'e';
  const auto written = std::to_chars(m.digits + m.kept + 1, m.digits + sizeof m.digits, decimalExp - m.kept);
  double value = 0.0;
  const auto parsed = std::from_chars(m.digits, written.ptr, value, std::chars_format::scientific);
  if (parsed.ec == std::errc::result_out_of_range) {
    if (decimalExp > 0) ThrowOverflow("number too large");
    return 0.0;
  }
  if (!std::isfinite(value)) ThrowOverflow("number too large");
  return value;
}

}  // namespace

double Val(std::string_view text) {
  size_t i = 0;
  SkipBlanks(text, i);
  const bool negative = ReadSign(text, i);
  Mantissa m = ReadMantissa(text, i);
  const int64_t exponent = m.exponentFollows ? ReadExponent(text, i) : 0;
  const double value = ComposeValue(m, m.pointExp + exponent);
  // A zero keeps no sign: "-0" reads as 0, not -0.
  return negative && value != 0.0 ? -value : value;
}

double ReplyValue(std::string_view reply) {
  if (reply.find_first_of("DE%") != std::string_view::npos) return 0.0;
  const double value = Val(reply);
  if (value != 0.0 && reply.find('-') != std::string_view::npos) return -std::fabs(value);
  return value;
}

namespace {

// Reads the digits and exponent of to_chars' scientific form "d.ddde+XX".
template <class Result>
ShownDigits ReadScientific(const char* buf, Result r) {
  ShownDigits d{};
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.' && d.count < static_cast<int>(sizeof d.digits)) d.digits[d.count++] = *p;
  }
  bool negative = false;
  if (p < r.ptr) ++p;  // 'e'
  if (p < r.ptr && (*p == '+' || *p == '-')) negative = *p++ == '-';
  for (; p < r.ptr; ++p) d.exp10 = d.exp10 * 10 + (*p - '0');
  if (negative) d.exp10 = -d.exp10;
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// The shortest digits that read back as the same value of type T, or the
// value correctly rounded to `precision` digits when the shortest are longer.
template <class T>
ShownDigits Digits(T magnitude, int precision) {
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  ShownDigits d = ReadScientific(buf, r);
  if (d.count > precision) {
    r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
    d = ReadScientific(buf, r);
  }
  return d;
}

// STR$ text for the digits of a nonzero value with `precision` significant
// digits at most.  Notation follows BASIC: with the leading digit standing
// for 10^p, exponent form is used when p >= precision (the integer part would
// need more digits than there are) or when the digits would run more than
// `precision` places past the point; otherwise plain decimal notation.
std::string FormatReal(bool negative, const ShownDigits& d, int precision, char exp_letter) {
  const int count = d.count;
  const int p10 = d.exp10;
  std::string out;
  out.reserve(32);
  out.push_back(negative ? '-' : ' ');
  const bool exponent_form = p10 > precision - 1 || count - p10 - 1 > precision;
  if (exponent_form) {
    out.push_back(d.digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(d.digits + 1, static_cast<size_t>(count - 1));
    }
    out.push_back(exp_letter);
    out.push_back(p10 < 0 ? '-' : '+');
    const int magnitude = p10 < 0 ? -p10 : p10;
    if (magnitude >= 100) out.push_back(static_cast<char>('0' + magnitude / 100));
    out.push_back(static_cast<char>('0' + magnitude / 10 % 10));
    out.push_back(static_cast<char>('0' + magnitude % 10));
  } else if (p10 >= 0) {
    const int int_digits = p10 + 1;
    if (int_digits >= count) {
      out.append(d.digits, static_cast<size_t>(count));
      out.append(static_cast<size_t>(int_digits - count), '0');
    } else {
      out.append(d.digits, static_cast<size_t>(int_digits));
      out.push_back('.');
      out.append(d.digits + int_digits, static_cast<size_t>(count - int_digits));
    }
  } else {
    out.push_back('.');
    out.append(static_cast<size_t>(-p10 - 1), '0');
    out.append(d.digits, static_cast<size_t>(count));
  }
  return out;
}

constexpr int kDoubleDigits = 16;
constexpr int kSingleDigits = 7;

}  // namespace

ShownDigits DoubleDigits(double magnitude) { return Digits(std::fabs(magnitude), kDoubleDigits); }

std::string StrDouble(double v) {
  if (!std::isfinite(v)) ThrowOverflow("value not representable in BASIC");
  if (v == 0.0) return " 0";
  return FormatReal(v < 0, DoubleDigits(v), kDoubleDigits, 'D');
}

std::string StrSingle(double v) {
  const double s = RoundToSingle(v);
  const double a = std::fabs(s);
  if (!(a < 0x1p127)) ThrowOverflow("value not representable as a single");
  if (a == 0.0) return " 0";
  // Below the normal float range a float would lose bits: round to 7 digits.
  const ShownDigits d = a >= 0x1p-126 ? Digits(static_cast<float>(a), kSingleDigits) : Digits(a, kSingleDigits);
  return FormatReal(s < 0, d, kSingleDigits, 'E');
}

std::string PrintNumber(double v) { return StrDouble(v) + ' '; }

std::string PlainDecimal(double v) {
  if (v == 0) return "0";
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

double RoundHalfEven(double v) {
  const double a = std::fabs(v);
  // NaN, infinities and magnitudes from 2^52 up (already integers).
  if (!(a < 4503599627370496.0)) return v;
  double whole = std::floor(a);
  const double fraction = a - whole;  // exact for a >= 0
  if (fraction > 0.5 || (fraction == 0.5 && (static_cast<int64_t>(whole) & 1))) whole += 1.0;
  if (whole == 0.0) return 0.0;
  return v < 0 ? -whole : whole;
}

}  // namespace qm
