// The file numbers QLG416 opens its files as: the client's report file as 1,
// the field file as 2, and a copy's temporary file as 3.
#pragma once

namespace qm {

inline constexpr int kReportFile = 1;
inline constexpr int kFieldFile = 2;
inline constexpr int kCopyTemporary = 3;

}  // namespace qm
