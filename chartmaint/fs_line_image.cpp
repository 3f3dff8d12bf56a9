/*
 * Holds the records of an F/S line file in memory and edits them there, touching no disk.
 * LineRecords finds where the fillers at the end begin; lookups and edits stay in front of that
 * point, which keeps the fillers together at the back. Bytes turns the result into file contents.
 */
#include "chartmaint/fs_line_image.h"

#include <algorithm>

namespace qm {
namespace {

constexpr int kFirstLine = 1;
constexpr int kLastLine = 99;

FsLineImage::Record LineRecord(int n, std::string_view name) {
  FsLineImage::Record r{};
  PutInt16(r.data(), n);
  PutField(r.data(), fs_line_fields::kLineName, name);
  return r;
}

bool Names(const FsLineImage::Record& r, int n) { return LineNumberOf(r.data()) == n; }

}  // namespace

FsLineImage::FsLineImage(std::vector<Record> records) : records_(std::move(records)) {}

std::vector<uint8_t> FsLineImage::Bytes() const {
  std::vector<uint8_t> out;
  out.reserve((records_.size() + 1) * kFsLineRecordLength);
  for (const Record& r : records_) out.insert(out.end(), r.begin(), r.end());
  // The added record is zeroed before its first two bytes become the marker: two records give 96
  // bytes, with the marker at byte 64.
  out.resize(out.size() + kFsLineRecordLength, 0);
  out[out.size() - kFsLineRecordLength] = kEndMarkerByte;
  out[out.size() - kFsLineRecordLength + 1] = kEndMarkerByte;
  return out;
}

// Counts back from the end, so a filler between line records stays inside the count: 5, 32001, 7,
// 32001 gives 3.
int FsLineImage::LineRecords() const {
  int k = static_cast<int>(records_.size());
  while (k > 0 && IsFillerRecord(records_[static_cast<size_t>(k - 1)].data())) --k;
  return k;
}

std::string FsLineImage::NameOf(int n) const {
  if (n < kFirstLine || n > kLastLine) return "";
  // Scans on after a match, because a later record of the same number overrides it.
  std::string name;
  for (int r = 0; r < LineRecords(); ++r)
    if (Names(records_[static_cast<size_t>(r)], n))
      name = GetField(records_[static_cast<size_t>(r)].data(), fs_line_fields::kLineName);
  return name;
}

std::vector<std::pair<int, std::string>> FsLineImage::Lines() const {
  std::vector<std::pair<int, std::string>> lines;
  for (int n = kFirstLine; n <= kLastLine; ++n) {
    std::string name = NameOf(n);
    if (!name.empty()) lines.emplace_back(n, std::move(name));
  }
  return lines;
}

void FsLineImage::Add(int n, std::string_view name) {
  const int k = LineRecords();
  int at = 0;
  // After every record of a lower line (or of no line), before the first higher one.
  while (at < k) {
    const int number = LineNumberOf(records_[static_cast<size_t>(at)].data());
    if (number >= kFirstLine && number <= kLastLine && number > n) break;
    ++at;
  }
  // Erasing before inserting is sound because `at` never exceeds k. For 1, 50, filler, filler and
  // n = 12, k is 2 and `at` is 1, giving 1, 12, 50, filler.
  if (k < static_cast<int>(records_.size())) records_.erase(records_.begin() + k);  // the first filler
  records_.insert(records_.begin() + at, LineRecord(n, name));
}

void FsLineImage::Rename(int n, std::string_view name) {
  // Going backwards, the first match is the record NameOf reports; an unknown line changes
  // nothing.
  for (int r = LineRecords() - 1; r >= 0; --r) {
    Record& record = records_[static_cast<size_t>(r)];
    if (Names(record, n)) {
      PutField(record.data(), fs_line_fields::kLineName, name);
      return;
    }
  }
}

void FsLineImage::Remove(int n) {
  const int k = LineRecords();
  const auto end = records_.begin() + k;
  const auto kept = std::remove_if(records_.begin(), end, [n](const Record& r) { return Names(r, n); });
  // Counted before the erase, which invalidates both iterators.
  const auto removed = end - kept;
  records_.erase(kept, end);
  Record filler = LineRecord(kFillerLineNumber, "");
  records_.insert(records_.end(), static_cast<size_t>(removed), filler);
}

}  // namespace qm
