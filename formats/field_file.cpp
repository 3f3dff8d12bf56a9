/*
 * Copies field records to and from raw bytes and builds or realigns the '#' pictures that describe
 * how numbers are laid out.
 */
#include "formats/field_file.h"

#include <cstring>

namespace qm {

FieldRecord FieldRecord::Blank() {
  FieldRecord r;
  for (int c = 1; c <= kValueColumns; ++c) r.SetFormat(c, "");
  return r;
}

FieldRecord FieldRecord::From(const uint8_t* record) {
  FieldRecord r;
  std::memcpy(r.bytes.data(), record, r.bytes.size());
  return r;
}

void FieldRecord::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

std::string PictureProper(std::string_view stored) { return std::string(stored.substr(0, stored.find(' '))); }

std::string RightAlignedPicture(std::string_view stored) {
  const size_t blank = stored.find(' ');
  if (blank == std::string_view::npos) return std::string(stored);
  // The width is kept and whatever follows the first blank is dropped: "##  " becomes "  ##".
  return std::string(stored.size() - blank, ' ') + std::string(stored.substr(0, blank));
}

std::string AmountPicture(int positions, bool dollar, bool cents) {
  std::string picture(static_cast<size_t>(positions), '#');
  if (dollar) picture[0] = '$';
  const int afterDollar = dollar ? positions - 1 : positions;
  // The comma replaces a '#', so it counts as one of the positions: 7 with a dollar sign give
  // "$##,###". With 5, the dollar sign leaves only four places and no comma, "$####", while
  // without it the result is "#,###".
  if (positions >= 5 && afterDollar > 4) picture[static_cast<size_t>(positions - 4)] = ',';
  if (cents) picture += ".##";
  return picture;
}

std::string PercentPicture(int positions, bool tenths) {
  std::string picture(static_cast<size_t>(positions), '#');
  if (tenths) picture += ".#";
  return picture;
}

}  // namespace qm
