#include "records/mbf.h"

#include <bit>
#include <cstring>

#include "qmlib/os/run_time_error.h"

namespace qm {

namespace {

// IEEE double layout.
constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr int kFractionBits = 52;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
constexpr int kExponentBias = 1023;
constexpr int kExponentAllOnes = 0x7FF;

// MBF exponent byte e stands for 2^(e - 129) times a mantissa in [1, 2).
constexpr int kMbfBias = 129;
constexpr int kMbfMinPower = 1 - kMbfBias;    // e = 1:   2^-128
constexpr int kMbfMaxPower = 255 - kMbfBias;  // e = 255: 2^126 (mantissa up to 2)

// An MBF double carries 55 fraction bits, three more than an IEEE double.
constexpr int kMbfDoubleExtraBits = 55 - kFractionBits;
// An MBF single carries 23 fraction bits, 29 fewer than an IEEE double.
constexpr int kSingleDroppedBits = kFractionBits - 23;

inline int BiasedExponent(uint64_t bits) { return static_cast<int>((bits >> kFractionBits) & kExponentAllOnes); }

[[noreturn]] void ThrowOverflow(const char* what) { throw RunTimeError(kErrOverflow, "", what); }

}  // namespace

double DecodeMbfDouble(const uint8_t* b) {
  const int e = b[7];
  if (e == 0) return 0.0;
  // Bytes 0-6, least significant first.
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, b, 8);
    word &= (uint64_t{1} << 56) - 1;
  } else {
    for (int i = 6; i >= 0; --i) word = (word << 8) | b[i];
  }
  const bool negative = (word >> 55) & 1;
  // 56 significant bits, the hidden leading 1 included.
  const uint64_t mantissa = (word & ((uint64_t{1} << 55) - 1)) | (uint64_t{1} << 55);
  uint64_t q = mantissa >> kMbfDoubleExtraBits;
  const uint64_t rest = mantissa & ((uint64_t{1} << kMbfDoubleExtraBits) - 1);
  const uint64_t half = uint64_t{1} << (kMbfDoubleExtraBits - 1);
  if (rest > half || (rest == half && (q & 1))) ++q;
  int power = e - kMbfBias;
  if (q == (uint64_t{1} << (kFractionBits + 1))) {  // rounded up to the next power of two
    q >>= 1;
    ++power;
  }
  // power stays within [-128, 127]: always a normal, finite double.
  const uint64_t bits =
      (negative ? kSignBit : 0) | (static_cast<uint64_t>(power + kExponentBias) << kFractionBits) | (q & kFractionMask);
  return std::bit_cast<double>(bits);
}

void EncodeMbfDouble(double v, uint8_t* b) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int biased = BiasedExponent(bits);
  if (biased == kExponentAllOnes) ThrowOverflow("value not representable as an MBF double");
  const int power = biased - kExponentBias;
  if (biased == 0 || power < kMbfMinPower) {  // zero, -0.0, or below the MBF range
    std::memset(b, 0, 8);
    return;
  }
  if (power > kMbfMaxPower) ThrowOverflow("value too large for an MBF double");
  const uint64_t sign = (bits & kSignBit) ? uint64_t{1} << 55 : 0;
  const uint64_t word = ((bits & kFractionMask) << kMbfDoubleExtraBits) | sign;
  for (int i = 0; i < 7; ++i) b[i] = static_cast<uint8_t>(word >> (8 * i));
  b[7] = static_cast<uint8_t>(power + kMbfBias);
}

double RoundToSingle(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  if (BiasedExponent(bits) == kExponentAllOnes) return v;
  // Rounding the fraction field as an integer carries into the exponent when
  // the mantissa rounds up to the next power of two, which is what we want.
  const uint64_t dropped_mask = (uint64_t{1} << kSingleDroppedBits) - 1;
  const uint64_t half = uint64_t{1} << (kSingleDroppedBits - 1);
  const uint64_t rest = bits & dropped_mask;
  bits -= rest;
  if (rest > half || (rest == half && ((bits >> kSingleDroppedBits) & 1))) bits += dropped_mask + 1;
  return std::bit_cast<double>(bits);
}

double DecodeMbfSingle(const uint8_t* b) {
  const int e = b[3];
  if (e == 0) return 0.0;
  const uint64_t fraction = b[0] | (uint64_t{b[1]} << 8) | (uint64_t{b[2] & 0x7Fu} << 16);
  const uint64_t bits = ((b[2] & 0x80) ? kSignBit : 0) |
                        (static_cast<uint64_t>(e - kMbfBias + kExponentBias) << kFractionBits) |
                        (fraction << kSingleDroppedBits);
  return std::bit_cast<double>(bits);
}

void EncodeMbfSingle(double v, uint8_t* b) {
  const uint64_t bits = std::bit_cast<uint64_t>(RoundToSingle(v));
  const int biased = BiasedExponent(bits);
  if (biased == kExponentAllOnes) ThrowOverflow("value not representable as an MBF single");
  const int power = biased - kExponentBias;
  if (biased == 0 || power < kMbfMinPower) {
    std::memset(b, 0, 4);
    return;
  }
  if (power > kMbfMaxPower) ThrowOverflow("value too large for an MBF single");
  const uint64_t fraction = (bits & kFractionMask) >> kSingleDroppedBits;
  b[0] = static_cast<uint8_t>(fraction);
  b[1] = static_cast<uint8_t>(fraction >> 8);
  b[2] = static_cast<uint8_t>(((fraction >> 16) & 0x7F) | ((bits & kSignBit) ? 0x80 : 0));
  b[3] = static_cast<uint8_t>(power + kMbfBias);
}

}  // namespace qm
