#include "records/posting_log_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "records/record_file.h"
#include "records/record_transaction.h"

namespace qm {
namespace {

constexpr const char* kLog = "/h/C/D/CAB.GLP";
constexpr const char* kLedger = "/h/C/D/CAB0387.GL1";

// A log of two groups: the first changes records 2-4 of a ledger alike (one
// run) and record 6 in two places, and appends record 11; the second, left
// pending as a crash after its logging would, changes record 2 and notes
// two markers.
std::vector<uint8_t> TwoGroups() {
  MemFileEnv env;
  env.SetContents(kLedger, std::vector<uint8_t>(10 * 128, ' '));
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  files.OpenDataFile(1, 128, "C:\\D\\", "CAB0387.GL1", LockMode::kPosting);
  RecordTransaction tx(files, "C:\\D\\", "CAB.GLP");
  for (int r = 2; r <= 4; ++r) {
    tx.Record(1, r)[5] = 'P';
    tx.Changed(1, r);
  }
  uint8_t* six = tx.Record(1, 6);
  six[0] = 'a';
  six[100] = 'b';
  tx.Changed(1, 6);
  std::memset(tx.Record(1, 11), 'n', 128);
  tx.Changed(1, 11);
  tx.AddMarker(7);
  tx.Commit();
  tx.Record(1, 2)[9] = 'Q';
  tx.Changed(1, 2);
  tx.AddMarker(8);
  tx.SetStateMarker(9);
  tx.Commit();
  std::vector<uint8_t> log = env.Contents(kLog);
  // The second group as a crash between logging and marking leaves it.
  const size_t second = posting_log::GetU32(log.data() + posting_log::kSizeAt);
  std::memset(log.data() + second + posting_log::kStateAt, 0, 4);
  return log;
}

TEST(PostingLogRead, GroupsReadBackAsWritten) {
  const std::vector<uint8_t> log = TwoGroups();
  const PostingLogScan scan = ScanPostingLog(log, "CAB.GLP");
  ASSERT_EQ(scan.groups.size(), 2u);
  EXPECT_FALSE(scan.tail);
  EXPECT_EQ(scan.groupsMarkedDone, 0);
  const PostingLogGroup& first = scan.groups[0];
  EXPECT_EQ(first.state, posting_log::kDone);
  EXPECT_TRUE(first.valid && first.complete);
  struct Row {
    int record;
    bool appended;
    uint16_t ranges;
  } rows[] = {{2, false, 1}, {3, false, 1}, {4, false, 1}, {6, false, 2}, {11, true, 1}};
  ASSERT_EQ(first.images.size(), std::size(rows));
  for (size_t k = 0; k < std::size(rows); ++k) {
    const PostingLogImage& image = first.images[k];
    EXPECT_EQ(image.name, "C:\\D\\CAB0387.GL1");
    EXPECT_EQ(image.length, 128);
    EXPECT_EQ(image.record, rows[k].record);
    EXPECT_EQ(image.appended, rows[k].appended);
    EXPECT_EQ(image.rangeCount, rows[k].ranges);
    EXPECT_TRUE(image.whole);
  }
  EXPECT_EQ(first.markers, std::vector<int>{7});
  const PostingLogGroup& second = scan.groups[1];
  EXPECT_EQ(second.at, first.size);
  EXPECT_EQ(second.at + second.size, log.size());
  EXPECT_EQ(second.state, 0u);
  ASSERT_EQ(second.images.size(), 1u);
  EXPECT_EQ(second.markers, (std::vector<int>{8, 9}));  // the state marker after the others
}

TEST(PostingLogRead, ImagesTellBeforeFromAfter) {
  const std::vector<uint8_t> log = TwoGroups();
  const PostingLogGroup group = ParsePostingLogGroup(log, 0, false);
  std::vector<uint8_t> record(128, ' ');
  const PostingLogImage& six = group.images[3];
  EXPECT_TRUE(HoldsImage(six, record.data(), true));
  EXPECT_FALSE(HoldsImage(six, record.data(), false));
  record[0] = 'a';  // half written: neither
  EXPECT_FALSE(HoldsImage(six, record.data(), true));
  EXPECT_FALSE(HoldsImage(six, record.data(), false));
  record[100] = 'b';
  EXPECT_TRUE(HoldsImage(six, record.data(), false));
  // An appended record's before-image is zeros.
  const PostingLogImage& appended = group.images[4];
  EXPECT_TRUE(HoldsImage(appended, std::vector<uint8_t>(128, 0).data(), true));
  EXPECT_TRUE(HoldsImage(appended, std::vector<uint8_t>(128, 'n').data(), false));
}

TEST(PostingLogRead, ACutOrDamagedGroupIsFoundWhereItIs) {
  const std::vector<uint8_t> log = TwoGroups();
  const size_t second = posting_log::GetU32(log.data() + posting_log::kSizeAt);
  // Cut inside the second group: a damaged end there, read leniently as far
  // as it goes.
  const std::vector<uint8_t> cut(log.begin(), log.end() - 3);
  const PostingLogScan scan = ScanPostingLog(cut, "CAB.GLP");
  EXPECT_EQ(scan.groups.size(), 1u);
  EXPECT_TRUE(scan.tail);
  EXPECT_EQ(scan.tailAt, second);
  const PostingLogGroup tail = ParsePostingLogGroup(cut, second, true);
  EXPECT_FALSE(tail.valid);
  EXPECT_FALSE(tail.complete);
  // The first group's marker damaged: a good group follows, so it was
  // done; its entries still read whole, so its markers (as they are) count.
  std::vector<uint8_t> damaged = log;
  damaged[second - posting_log::kCrcBytes - 4] ^= 0x01;
  const PostingLogScan done = ScanPostingLog(damaged, "CAB.GLP");
  ASSERT_EQ(done.groups.size(), 2u);
  EXPECT_EQ(done.groupsMarkedDone, 1);
  EXPECT_EQ(done.groups[0].state, posting_log::kDone);
  EXPECT_EQ(done.groups[0].markers, std::vector<int>{6});
  // Its entry count damaged instead: the markers cannot be read.
  damaged = log;
  damaged[posting_log::kEntriesAt] ^= 0x40;
  try {
    ScanPostingLog(damaged, "CAB.GLP");
    ADD_FAILURE() << "a group before a good one that cannot be read";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrLogDamaged);
  }
}

// The ranges a record's change is logged as: the stretches that differ,
// joined across fewer than three equal bytes, found past the stretches of
// eight equal bytes skipped at a time.
TEST(PostingLogFormat, ChangedRangesJoinCloseStretches) {
  struct Case {
    std::vector<size_t> differing;  // the bytes of a 20-byte record that change
    std::vector<std::pair<size_t, size_t>> ranges;
  };
  const Case cases[] = {
      {{}, {}},
      {{5}, {{5, 1}}},
      {{3, 6}, {{3, 4}}},            // two equal bytes between: one range
      {{3, 7}, {{3, 1}, {7, 1}}},    // three: two ranges
      {{3, 6, 9, 12}, {{3, 10}}},    // joined step by step
      {{0, 19}, {{0, 1}, {19, 1}}},  // the first and the last byte
      {{8, 9, 10}, {{8, 3}}},        // right after eight equal bytes
      {{17, 19}, {{17, 3}}},         // in the tail shorter than eight
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> before(20, 'a'), after(20, 'a');
    for (const size_t at : c.differing) after[at] = 'b';
    std::vector<std::pair<size_t, size_t>> ranges;
    posting_log::ForEachChangedRange(before.data(), after.data(), before.size(),
                                     [&](size_t at, size_t n) { ranges.emplace_back(at, n); });
    EXPECT_EQ(ranges, c.ranges) << "changing " << c.differing.size() << " bytes from "
                                << (c.differing.empty() ? 0 : c.differing[0]);
  }
}
}  // namespace
}  // namespace qm
