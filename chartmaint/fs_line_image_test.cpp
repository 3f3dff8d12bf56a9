// The F/S line file as its maintenance changes it, read back the way the
// chart listing reads it.
#include "chartmaint/fs_line_image.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

FsLineImage::Record Rec(int n, const std::string& name) {
  FsLineImage::Record r{};
  PutInt16(r.data(), n);
  PutText(r.data() + 2, kFsLineNameLength, name);
  return r;
}

std::vector<int> Numbers(const FsLineImage& image) {
  std::vector<int> out;
  for (const auto& r : image.Records()) out.push_back(LineNumberOf(r.data()));
  return out;
}

// The names the chart listing reads from these bytes as the client's file.
FsLineTexts ListingReads(const std::vector<uint8_t>& bytes) {
  MemFileEnv env;
  env.MakeDirectories("/h/C/D");
  env.SetContents("/h/C/D/CABLN.GL3", bytes);
  DriveMap drives(env, "/h");
  RecordFiles files(drives, 0);
  return LoadFsLineTexts(files, 1, {"C:\\D\\", "CABLN.GL3", "C:\\D\\", "CLN.GL3"});
}

TEST(FsLineImageTest, AddTakesAFillersPlaceInLineOrder) {
  FsLineImage image({Rec(1, "Cash"), Rec(50, "Sales"), Rec(kFillerLineNumber, ""), Rec(kFillerLineNumber, "")});
  image.Add(12, "Inventory");
  EXPECT_EQ(Numbers(image), (std::vector<int>{1, 12, 50, kFillerLineNumber}));
  image.Add(99, "Net income");
  image.Add(2, "Receivables");  // no filler left: the file grows
  EXPECT_EQ(Numbers(image), (std::vector<int>{1, 2, 12, 50, 99}));
  const FsLineTexts read = ListingReads(image.Bytes());
  EXPECT_EQ(read.TextFor(12), PadText("Inventory", 30));
  EXPECT_EQ(read.TextFor(99), PadText("Net income", 30));
  EXPECT_EQ(read.lastLineRecord(), 5);
}

TEST(FsLineImageTest, DeleteLeavesFillersAtTheEndAndRemovesEveryRecordOfTheLine) {
  // Line 5 twice: the later name is the one in use; both go.
  FsLineImage image({Rec(5, "Old name"), Rec(7, "Prepaid"), Rec(5, "Current name"), Rec(kFillerLineNumber, "")});
  EXPECT_EQ(image.NameOf(5), PadText("Current name", 30));
  image.Remove(5);
  EXPECT_EQ(Numbers(image), (std::vector<int>{7, kFillerLineNumber, kFillerLineNumber, kFillerLineNumber}));
  EXPECT_EQ(image.NameOf(5), "");
  const FsLineTexts read = ListingReads(image.Bytes());
  EXPECT_EQ(read.TextFor(5), PadText("(No F/S Line in client file)", 30));
  EXPECT_EQ(read.lastLineRecord(), 1);
}

TEST(FsLineImageTest, RenameChangesTheRecordThatWinsAndKeepsOthersAsTheyStand) {
  // A record numbered outside 1-99 names nothing and is carried.
  FsLineImage image({Rec(5, "Old name"), Rec(300, "stray"), Rec(5, "Current name")});
  image.Rename(5, "Cash and equivalents");
  EXPECT_EQ(image.NameOf(5), PadText("Cash and equivalents", 30));
  EXPECT_EQ(GetText(image.Records()[0].data() + 2, 30), PadText("Old name", 30));
  EXPECT_EQ(LineNumberOf(image.Records()[1].data()), 300);
  EXPECT_EQ(ListingReads(image.Bytes()).TextFor(5), PadText("Cash and equivalents", 30));
}

TEST(FsLineImageTest, TheFileEndsWithTheEndMarker) {
  FsLineImage empty;
  empty.Add(1, "Cash");
  const std::vector<uint8_t> bytes = empty.Bytes();
  ASSERT_EQ(bytes.size(), 2u * kFsLineRecordLength);
  EXPECT_EQ(bytes[32], kEndMarkerByte);
  EXPECT_EQ(bytes[33], kEndMarkerByte);
  EXPECT_EQ(empty.Lines(), (std::vector<std::pair<int, std::string>>{{1, PadText("Cash", 30)}}));
}

}  // namespace
}  // namespace qm
