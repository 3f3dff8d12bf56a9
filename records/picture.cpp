#include "records/picture.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "records/number_text.h"

namespace qm {

namespace {

// The numeric field of a picture: picture[begin, end).
struct Field {
  size_t begin = 0;
  size_t end = 0;
  bool dollar = false;       // "$$"
  bool commas = false;       // a "," before the point
  size_t int_positions = 0;  // "$$", "#" and "," before the point
  bool point = false;
  size_t decimals = 0;      // "#" after the point
  bool sign_place = false;  // trailing "-"
};

bool FindField(std::string_view pic, Field& f) {
  const size_t n = pic.size();
  size_t i = 0;
  for (; i < n; ++i) {
    const char c = pic[i];
    const char next = i + 1 < n ? pic[i + 1] : '\0';
    if (c == '#' || (c == '$' && next == '$') || (c == '.' && next == '#')) break;
  }
  if (i == n) return false;
  f.begin = i;
  if (pic[i] == '$') {
    f.dollar = true;
    f.int_positions = 2;
    i += 2;
  }
  for (; i < n && (pic[i] == '#' || pic[i] == ','); ++i) {
    if (pic[i] == ',') f.commas = true;
    ++f.int_positions;
  }
  if (i < n && pic[i] == '.') {
    f.point = true;
    for (++i; i < n && pic[i] == '#'; ++i) ++f.decimals;
  }
  if (i < n && pic[i] == '-') {
    f.sign_place = true;
    ++i;
  }
  f.end = i;
  return true;
}

// The magnitude rounded to the picture's decimals, as a digit string:
// digits[0] stands for 10^top, digits past `count` are zeros, and so is every
// digit below the last decimal.
struct RoundedDigits {
  char digits[330];
  int count = 0;  // 0: the value rounds to zero
  int64_t top = 0;

  char At(int64_t power) const {
    const int64_t index = top - power;
    return index >= 0 && index < count ? digits[index] : '0';
  }
  // Digits before the point (0 when the value is below 1).
  int64_t IntegerDigits() const { return count > 0 && top >= 0 ? top + 1 : 0; }
};

// Amounts are nearly always whole cents and counts whole numbers: the value
// scaled to the picture's decimals then lies close to an integer, far from
// any half, and the rounding needs no shown digits.  Below 10^13 at that
// scale, the shown digits (the shortest form, or 16 significant digits) lie
// within 0.01 of the double, and the scaling errs by less than 0.001, so
// both round to the same integer whenever the scaled value is within 0.25
// of it.  Returns false when the value is not such a case.
bool RoundNearInteger(double a, size_t decimals, RoundedDigits& r) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals >= std::size(kPowers)) return false;
  const double scaled = a * kPowers[decimals];
  if (!(scaled < 1e13)) return false;
  const double whole = std::round(scaled);
  if (std::fabs(scaled - whole) > 0.25) return false;
  r.count = 0;
  const auto n = static_cast<uint64_t>(whole);
  if (n == 0) return true;
  const auto res = std::to_chars(r.digits, r.digits + sizeof r.digits, n);
  r.count = static_cast<int>(res.ptr - r.digits);
  r.top = r.count - 1 - static_cast<int64_t>(decimals);
  return true;
}

void RoundMagnitude(double a, size_t decimals, bool quick, RoundedDigits& r) {
  r.count = 0;
  if (a == 0.0) return;
  if (quick && RoundNearInteger(a, decimals, r)) return;
  if (a >= 1e16) {
    // An integer with more than 16 digits: its exact digits, so that it
    // still reads back as the same number.
    const auto res = std::to_chars(r.digits, r.digits + sizeof r.digits, a, std::chars_format::fixed, 0);
    r.count = static_cast<int>(res.ptr - r.digits);
    r.top = r.count - 1;
    return;
  }
  // The digits STR$ shows: at most 16 significant digits.
  const ShownDigits shown = DoubleDigits(a);
  const char* shown_digits = shown.digits;
  const int n = shown.count;
  const int exp10 = shown.exp10;

  // Digits kept: those from 10^exp10 down to 10^-decimals.
  const int64_t keep = static_cast<int64_t>(exp10) + 1 + static_cast<int64_t>(decimals < 400 ? decimals : 400);
  if (keep >= n) {
    for (int i = 0; i < n; ++i) r.digits[i] = shown_digits[i];
    r.count = n;
    r.top = exp10;
    return;
  }
  if (keep < 0) return;
  const int kept = static_cast<int>(keep);
  const bool round_up = shown_digits[kept] >= '5';  // half away from zero
  for (int i = 0; i < kept; ++i) r.digits[i] = shown_digits[i];
  r.count = kept;
  r.top = exp10;
  if (!round_up) {
    while (r.count > 0 && r.digits[r.count - 1] == '0') --r.count;
    return;
  }
  int i = kept - 1;
  for (; i >= 0 && r.digits[i] == '9'; --i) r.digits[i] = '0';
  if (i >= 0) {
    ++r.digits[i];
  } else {  // carried out of the leading digit: 99.5 -> 100
    r.digits[0] = '1';
    r.count = 1;
    r.top = exp10 + 1;
  }
}

// FindField for the last few pictures seen: a report formats the same
// handful of pictures on every line.
bool FindFieldRemembered(std::string_view pic, Field& f) {
  // Plain bytes (no constructor), so the thread's table needs no
  // initialisation check at each look.
  struct Remembered {
    char picture[64];
    size_t size;  // 0: a free place
    Field field;
    bool found;
  };
  constexpr size_t kRemembered = 8;
  thread_local Remembered remembered[kRemembered];
  thread_local size_t next = 0;
  const bool rememberable = !pic.empty() && pic.size() <= sizeof remembered[0].picture;
  if (rememberable) {
    for (const Remembered& r : remembered)
      if (r.size == pic.size() && std::memcmp(r.picture, pic.data(), pic.size()) == 0) {
        f = r.field;
        return r.found;
      }
  }
  const bool found = FindField(pic, f);
  if (rememberable) {
    Remembered& r = remembered[next];
    std::memcpy(r.picture, pic.data(), pic.size());
    r.size = pic.size();
    r.field = f;
    r.found = found;
    next = (next + 1) % kRemembered;
  }
  return found;
}

// How the field lays out a value of `int_digits` digits before the point:
// the separators and "$" it keeps, its width; false when it does not fit.
struct Layout {
  bool fits = false;
  bool use_commas = false;
  bool use_dollar = false;
  bool lead_minus = false;
  bool zero_digit = false;
  int64_t width = 0;
};

Layout LayOut(const Field& f, int64_t int_digits, bool negative) {
  Layout l;
  l.lead_minus = negative && !f.sign_place;
  const auto positions = static_cast<int64_t>(f.int_positions);
  // A value below 1 shows a "0" before the point only without "$$" and
  // when there is room for it; without a point a zero always shows "0".
  l.zero_digit = int_digits == 0 && (!f.point || (!f.dollar && int64_t{l.lead_minus} + 1 <= positions));
  const bool tries[3][2] = {{f.commas, f.dollar}, {false, f.dollar}, {false, false}};
  for (const auto& t : tries) {
    const int64_t separators = t[0] && int_digits > 3 ? (int_digits - 1) / 3 : 0;
    l.width =
        int64_t{l.lead_minus} + int64_t{t[1]} + (int_digits > 0 ? int_digits : int64_t{l.zero_digit}) + separators;
    if (l.width <= positions) {
      l.fits = true;
      l.use_commas = t[0];
      l.use_dollar = t[1];
      break;
    }
  }
  return l;
}

// The common case written straight from an integer: a value that lies
// close to a whole number at the picture's scale (see RoundNearInteger,
// whose test this repeats) and fits the field, as the picture's width of
// characters at dst.  False, with nothing written, for anything else.
bool WriteNearInteger(char* dst, std::string_view picture, const Field& f, double value) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (f.decimals >= std::size(kPowers)) return false;
  const double scaled = std::fabs(value) * kPowers[f.decimals];
  if (!(scaled < 1e13)) return false;
  const double whole = std::nearbyint(scaled);
  // (nearbyint rounds halves to even, std::round away from zero; neither
  // matters here, where the scaled value lies within 0.25 of the integer.)
  if (std::fabs(scaled - whole) > 0.25) return false;
  const auto n = static_cast<uint64_t>(whole);
  const bool negative = n > 0 && value < 0;
  // The integer's digits, two at a time from the right, with zeros in
  // front; the last `decimals` of them are the decimals.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "4041424344454647484950515253545556575859606162636465666768697071727374757677787980"
      "81828384858687888990919293949596979899";
  char digits[32];
  std::memset(digits, '0', sizeof digits);
  char* const end = digits + sizeof digits;
  char* p = end;
  for (uint64_t v = n; v > 0;) {
    const uint64_t q = v / 100;
    const auto pair = static_cast<size_t>(v - q * 100) * 2;
    p -= 2;
    p[0] = kPairs[pair];
    p[1] = kPairs[pair + 1];
    v = q;
  }
  // (A pair may have put a leading zero: the count is the integer's.)
  auto count = static_cast<size_t>(end - p);
  if (count > 0 && *p == '0') {
    ++p;
    --count;
  }
  const size_t decimalCount = f.decimals;
  const int64_t int_digits = count > decimalCount ? static_cast<int64_t>(count - decimalCount) : 0;
  const char* const first = p;
  const char* const decimals = end - decimalCount;  // (decimalCount <= 6: zeros in front when short)
  // The first layout tried, as LayOut does: it nearly always fits.
  Layout l;
  l.lead_minus = negative && !f.sign_place;
  const auto positions = static_cast<int64_t>(f.int_positions);
  l.zero_digit = int_digits == 0 && (!f.point || (!f.dollar && int64_t{l.lead_minus} + 1 <= positions));
  l.width = int64_t{l.lead_minus} + int64_t{f.dollar} + (int_digits > 0 ? int_digits : int64_t{l.zero_digit}) +
            (f.commas && int_digits > 3 ? (int_digits - 1) / 3 : 0);
  l.fits = l.width <= positions;
  l.use_commas = f.commas;
  l.use_dollar = f.dollar;
  if (!l.fits) l = LayOut(f, int_digits, negative);
  if (!l.fits) return false;
  const size_t suffix = picture.size() - f.end;
  char* w = dst;
  w = std::copy_n(picture.data(), f.begin, w);
  w = std::fill_n(w, static_cast<size_t>(positions - l.width), ' ');
  if (l.lead_minus) *w++ = '-';
  if (l.use_dollar) *w++ = '$';
  if (int_digits == 0) {
    if (l.zero_digit) *w++ = '0';
  } else if (!l.use_commas || int_digits <= 3) {
    w = std::copy_n(first, int_digits, w);
  } else {
    // The first (int_digits - 1) % 3 + 1 digits, then a separator before
    // every three.
    const size_t lead = static_cast<size_t>((int_digits - 1) % 3 + 1);
    w = std::copy_n(first, lead, w);
    for (size_t k = lead; k < static_cast<size_t>(int_digits); k += 3) {
      *w++ = ',';
      w = std::copy_n(first + k, 3, w);
    }
  }
  if (f.point) {
    *w++ = '.';
    w = std::copy_n(decimals, decimalCount, w);
  }
  if (f.sign_place) *w++ = negative ? '-' : ' ';
  std::copy_n(picture.data() + f.end, suffix, w);
  return true;
}

void Append(std::string& out, std::string_view picture, double value, bool quick) {
  Field f;
  if (!FindFieldRemembered(picture, f)) {
    out.append(picture);
    return;
  }
  if (quick) {
    const size_t at = out.size();
    out.resize(at + picture.size());
    if (WriteNearInteger(out.data() + at, picture, f, value)) return;
    out.resize(at);
  }
  out.append(picture.substr(0, f.begin));

  const bool finite = std::isfinite(value);
  RoundedDigits r;
  if (finite) RoundMagnitude(std::fabs(value), f.decimals, quick, r);
  const bool negative = finite ? (r.count > 0 && value < 0) : value < 0;  // NaN is not negative

  const int64_t int_digits = finite ? r.IntegerDigits() : 0;
  const auto positions = static_cast<int64_t>(f.int_positions);
  Layout l;
  if (finite) l = LayOut(f, int_digits, negative);
  const bool fits = l.fits, use_commas = l.use_commas, use_dollar = l.use_dollar, lead_minus = l.lead_minus,
             zero_digit = l.zero_digit;
  const int64_t width = l.width;

  if (fits) {
    // The field's characters written in place: the positions before the
    // point, then the point and the decimals.
    const size_t at = out.size();
    const size_t total = static_cast<size_t>(positions) + (f.point ? 1 + f.decimals : 0);
    out.resize(at + total);
    char* p = std::fill_n(out.data() + at, static_cast<size_t>(positions - width), ' ');
    if (lead_minus) *p++ = '-';
    if (use_dollar) *p++ = '$';
    if (int_digits == 0) {
      if (zero_digit) *p++ = '0';
    } else {
      for (int64_t power = int_digits - 1; power >= 0; --power) {
        *p++ = r.At(power);
        if (use_commas && power > 0 && power % 3 == 0) *p++ = ',';
      }
    }
    if (f.point) {
      *p++ = '.';
      for (int64_t q = 1; q <= static_cast<int64_t>(f.decimals); ++q) *p++ = r.At(-q);
    }
  } else {
    out.append(f.int_positions + (f.point ? 1 : 0) + f.decimals, '*');
  }
  if (f.sign_place) out.push_back(negative ? '-' : ' ');
  out.append(picture.substr(f.end));
}

}  // namespace

void AppendPicture(std::string& out, std::string_view picture, double value) { Append(out, picture, value, true); }

void WritePicture(char* dst, std::string_view picture, double value) {
  Field f;
  if (FindFieldRemembered(picture, f) && WriteNearInteger(dst, picture, f, value)) return;
  thread_local std::string text;
  text.clear();
  Append(text, picture, value, true);
  std::memcpy(dst, text.data(), std::min(text.size(), picture.size()));
}

std::string FormatPicture(std::string_view picture, double value) {
  std::string out;
  out.reserve(picture.size());
  Append(out, picture, value, true);
  return out;
}

std::string FormatPictureByShownDigits(std::string_view picture, double value) {
  std::string out;
  Append(out, picture, value, false);
  return out;
}

int PictureWidth(std::string_view picture) {
  return picture.size() < static_cast<size_t>(INT_MAX) ? static_cast<int>(picture.size()) : INT_MAX;
}

}  // namespace qm
