// The bytes of an F/S line file for the chart listing's tests: one record
// per (number, name), then the end marker.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/fs_line_file.h"

namespace qm {

using FsLineNames = std::vector<std::pair<int, std::string>>;

inline std::vector<uint8_t> FsLineFileBytes(const FsLineNames& lines) {
  std::vector<uint8_t> out;
  for (const auto& [number, name] : lines) {
    uint8_t record[kFsLineRecordLength];
    PutInt16(record, number);
    PutText(record + 2, kFsLineNameLength, name);
    out.insert(out.end(), record, record + kFsLineRecordLength);
  }
  out.resize(out.size() + kFsLineRecordLength, 0);
  out[out.size() - kFsLineRecordLength] = kEndMarkerByte;
  out[out.size() - kFsLineRecordLength + 1] = kEndMarkerByte;
  return out;
}

}  // namespace qm
