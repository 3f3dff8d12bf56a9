// Microsoft Binary Format reals, the way the data files store amounts.
//
// An MBF double is 8 bytes: bytes 0-6 hold the mantissa, least significant
// byte first, with the sign in bit 7 of byte 6; byte 7 is the exponent e.
// The value is 0 when e is 0 (whatever the mantissa bytes hold), otherwise
// (1 + m / 2^55) * 2^(e - 129), m being the 55 mantissa bits below the sign.
// An MBF single is the same in 4 bytes: bytes 0-2 mantissa (23 bits below the
// sign in bit 7 of byte 2), byte 3 the exponent, same bias.
//
// MBF covers magnitudes from 2^-128 up to just under 2^127 (about 2.9e-39 to
// 1.7e+38).  Encoding a value above that range (or an infinity or NaN) is
// run-time error 6 (overflow) and leaves the destination bytes untouched; a
// nonzero value below it is stored as 0, as BASIC does on underflow.  Zero,
// including -0.0, is stored as all zero bytes.
//
// Decoding never fails: every byte pattern gives a finite double.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

// An IEEE double inside the MBF range has exactly one MBF double form (IEEE
// keeps 52 fraction bits, MBF 55), so encoding is exact.  Decoding rounds the
// 56-bit MBF mantissa to the 53 bits of a double, to nearest, ties to even.
double DecodeMbfDouble(const uint8_t* b);
void EncodeMbfDouble(double v, uint8_t* b);

// Encoding first rounds the value to 24 significant bits (IEEE single
// precision, to nearest, ties to even), then stores those 24 bits; the range
// check comes after that rounding.  Decoding is exact.
double DecodeMbfSingle(const uint8_t* b);
void EncodeMbfSingle(double v, uint8_t* b);

// The value rounded to 24 significant bits (the precision of a single), to
// nearest, ties to even.  Unlike a cast to float there is no range limit and
// no loss of bits for tiny values; infinities and NaN come back unchanged.
double RoundToSingle(double v);

inline double DecodeMbfDouble(const std::array<uint8_t, 8>& b) { return DecodeMbfDouble(b.data()); }
inline std::array<uint8_t, 8> EncodeMbfDouble(double v) {
  std::array<uint8_t, 8> b{};
  EncodeMbfDouble(v, b.data());
  return b;
}
inline double DecodeMbfSingle(const std::array<uint8_t, 4>& b) { return DecodeMbfSingle(b.data()); }
inline std::array<uint8_t, 4> EncodeMbfSingle(double v) {
  std::array<uint8_t, 4> b{};
  EncodeMbfSingle(v, b.data());
  return b;
}

}  // namespace qm
