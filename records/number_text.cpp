#include "records/number_text.h"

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

}  // namespace

double Val(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  auto skip_blanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };

  skip_blanks();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The mantissa is 0.D1D2...Dk * 10^point_exp with D1 the first nonzero
  // digit; the digits go straight into the text handed to from_chars.
  char digits[kKeptDigits + 1 + 16];
  int kept = 0;
  bool sticky = false;
  int64_t point_exp = 0;
  bool seen_point = false;
  bool exponent_follows = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsBlank(c)) continue;
    if (c == '.') {
      seen_point = true;  // a second point is skipped like a blank
      continue;
    }
    if (IsDigit(c)) {
      const bool leading_zero = kept == 0 && c == '0';
      if (leading_zero) {
        if (seen_point) --point_exp;
        continue;
      }
      if (!seen_point) ++point_exp;
      if (kept < kKeptDigits) {
        digits[kept++] = c;
      } else if (c != '0') {
        sticky = true;
      }
      if (point_exp > kExponentClamp) point_exp = kExponentClamp;
      if (point_exp < -kExponentClamp) point_exp = -kExponentClamp;
      continue;
    }
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      exponent_follows = true;
      ++i;
    }
    break;
  }

  int64_t exponent = 0;
  if (exponent_follows) {
    skip_blanks();
    bool exponent_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    for (; i < n; ++i) {
      const char c = text[i];
      if (IsBlank(c)) continue;
      if (!IsDigit(c)) break;
      if (exponent < kExponentClamp) exponent = exponent * 10 + (c - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (kept == 0) return 0.0;  // no nonzero digit: 0 whatever the exponent
  if (sticky) digits[kept++] = '1';

  // Value = D1..Dk * 10^(decimal_exp - k).  A magnitude of 10^decimal_exp
  // above 10^309 is out of reach; below 10^-330 it rounds to 0.
  const int64_t decimal_exp = point_exp + exponent;
  if (decimal_exp > 310) ThrowOverflow("number too large");
  if (decimal_exp < -330) return 0.0;

  digits[kept] = 'e';
  const auto written = std::to_chars(digits + kept + 1, digits + sizeof digits, decimal_exp - kept);

  double value = 0.0;
  const auto parsed = std::from_chars(digits, written.ptr, value, std::chars_format::scientific);
  if (parsed.ec == std::errc::result_out_of_range) {
    if (decimal_exp > 0) ThrowOverflow("number too large");
    return 0.0;
  }
  if (!std::isfinite(value)) ThrowOverflow("number too large");
  return negative ? -value : value;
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
