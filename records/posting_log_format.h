// The posting log's layout on disk, in one place: what the record
// transaction (records/record_transaction.h) appends and what its recovery
// reads back.  All numbers are little-endian.
//
// The log file is groups one after another, each
//   "QMT2" | uint32 size | uint32 state (0 pending, "DONE" done) |
//   uint32 entries | entries | uint32 CRC-32 of all but the state field
// where size counts the whole group, its header and CRC included.  The CRC
// leaves the state out because it is overwritten when the group is done.
//
// Each entry is one of
//   uint8 0 | uint32 value                        a marker
//   uint8 1 or 2 | uint8 name length | [DOS file name | uint16 record length]
//     | uint32 record | uint16 ranges | ranges     a record changed
//   uint8 3 | uint8 name length | [DOS file name | uint16 record length]
//     | uint32 first record | uint32 records | one range     a run
// where kind 1 is a record that was in its file and kind 2 one the group
// appends, a name length of 0 means the file of the entry before, and each
// range is
//   uint16 offset | uint16 length | [old bytes, kinds 1 and 3] | new bytes
// covering the bytes that change (an appended record: one range over all
// of it, its old bytes zeros).  A posted batch line logs the byte of its
// posted flag, an account the amounts and dates that change, instead of
// two whole images; a record holds its before-image when every range holds
// its old bytes, its after-image when every range holds the new ones.
//
// A run (kind 3) stands for 2 to 65535 consecutive records of a file that
// each change the same bytes from the same old bytes: the posted flags of
// a batch's lines take a few bytes a group instead of some fourteen a line.
//
// A marker is a number the work wants to remember with the group (the
// batch posting notes the lines whose payroll and payables part is
// applied).
//
// Entries are written in the order they are applied (by file, then
// record), so the readable part of a cut group is the part that would have
// reached the files first.
//
// Logs of the earlier "QMTX" form (whole before- and after-images per
// record: uint8 name length | name | uint16 record length | uint32 record |
// before | after, a marker an entry with no name) are still recovered,
// never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qmlib/os/crc32.h"

namespace qm::posting_log {

constexpr uint32_t kMagic = 0x32544D51;       // "QMT2": entries hold the bytes that change
constexpr uint32_t kWholeMagic = 0x58544D51;  // "QMTX": entries hold whole images (read, never written)
constexpr uint32_t kDone = 0x454E4F44;        // "DONE"
// The header: magic, size, state, entries.
constexpr size_t kGroupHeader = 16;
constexpr size_t kSizeAt = 4;
constexpr size_t kStateAt = 8;
constexpr size_t kEntriesAt = 12;
// The CRC after the entries.
constexpr size_t kCrcBytes = 4;

inline bool IsGroupMagic(uint32_t magic) { return magic == kMagic || magic == kWholeMagic; }

// Entry kinds of a "QMT2" group.
constexpr uint8_t kMarkerEntry = 0;
constexpr uint8_t kRecordEntry = 1;    // a record that was in its file
constexpr uint8_t kAppendedEntry = 2;  // a record the group appends: one range, the whole record
constexpr uint8_t kRunEntry = 3;       // consecutive records that change the same bytes alike
// A marker entry: kind and value.
constexpr size_t kMarkerBytes = 5;
// The records of one run entry at most, and of all the run entries of a
// group (a damaged log never makes the recovery expand more than this; a
// group of more records logs none as runs).
constexpr size_t kMaxRun = 65535;
constexpr size_t kMaxRunRecords = size_t{1} << 20;

// A file name is at most this long in an entry.
constexpr size_t kMaxNameLength = 255;

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// Each Put returns where the next field goes.
inline uint8_t* PutU16At(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  return p + 2;
}
inline uint8_t* PutU32At(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 4;
}

// Two stretches of a record that change closer than this are logged as one
// range: a range costs four bytes of its own, a byte between two ranges two.
constexpr size_t kRangeJoinGap = 3;

// Calls fn(offset, length) for each range of the log in which `after`
// differs from `before` (n bytes), in order: the stretches that change,
// joined where fewer than kRangeJoinGap bytes lie between them.
template <typename Fn>
void ForEachChangedRange(const uint8_t* before, const uint8_t* after, size_t n, Fn fn) {
  size_t i = 0;
  while (i < n) {
    // Equal stretches are skipped eight bytes at a time.
    while (i + 8 <= n && std::memcmp(before + i, after + i, 8) == 0) i += 8;
    while (i < n && before[i] == after[i]) ++i;
    if (i >= n) return;
    size_t end = i + 1;
    for (size_t j = end; j < n && j - end < kRangeJoinGap; ++j)
      if (before[j] != after[j]) end = j + 1;
    fn(i, end - i);
    i = end;
  }
}

// The CRC of a group's `n` bytes from `g` (its header and entries): all
// but the state field.
inline uint32_t GroupCrc(const uint8_t* g, size_t n) {
  return Crc32(g + kStateAt + 4, n - kStateAt - 4, Crc32(g, kStateAt));
}

}  // namespace qm::posting_log
