// Loading the F/S line names from the client's own file or the common one,
// over an in-memory file system.
#include "formats/fs_line_file.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

constexpr const char* kDataPath = "C:\\QM\\DATA\\";
constexpr const char* kSystemPath = "C:\\QM\\";
constexpr const char* kClientHost = "/h/C/QM/DATA/CABLN.GL3";
constexpr const char* kCommonHost = "/h/C/QM/CLN.GL3";

using Lines = std::vector<std::pair<int, std::string>>;

// The bytes of an F/S line file: one record per line, then (unless told
// otherwise) the end marker record.
std::vector<uint8_t> FsFile(const Lines& lines, bool endMarker = true) {
  std::vector<uint8_t> out;
  for (const auto& [number, name] : lines) {
    uint8_t record[kFsLineRecordLength];
    PutInt16(record, number);
    PutText(record + 2, kFsLineNameLength, name);
    out.insert(out.end(), record, record + kFsLineRecordLength);
  }
  if (endMarker) {
    out.resize(out.size() + kFsLineRecordLength, 0);
    out[out.size() - kFsLineRecordLength] = kEndMarkerByte;
    out[out.size() - kFsLineRecordLength + 1] = kEndMarkerByte;
  }
  return out;
}

std::string Padded(const std::string& text) { return PadText(text, kFsLineNameLength); }

const std::string kBlank(kFsLineNameLength, ' ');

class FsLineFileTest : public ::testing::Test {
 protected:
  FsLineFileTest() : drives_(env_, "/h"), files_(drives_, 0) { env_.MakeDirectories("/h/C/QM/DATA"); }
  FsLineTexts Load() {
    return LoadFsLineTexts(files_, 1,
                           {kDataPath, ClientFsLineFileName("C", "AB"), kSystemPath, CommonFsLineFileName("C")});
  }
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
};

TEST_F(FsLineFileTest, FileNames) {
  EXPECT_EQ(ClientFsLineFileName("C", "AB"), "CABLN.GL3");
  EXPECT_EQ(ClientFsLineFileName("C", "7"), "C7LN.GL3");
  EXPECT_EQ(CommonFsLineFileName("C"), "CLN.GL3");
}

TEST_F(FsLineFileTest, TheClientsOwnFileNamesTheLines) {
  env_.SetContents(kClientHost, FsFile({{1, "Cash on Hand"},
                                        {30, ""},
                                        {12, "Receivables"},
                                        {0, "Number zero"},
                                        {100, "Number 100"},
                                        {-5, "Negative"},
                                        {1, "Cash and Equivalents"},
                                        {99, "Exactly thirty characters long"}}));
  env_.SetContents(kCommonHost, FsFile({{5, "Inventory"}}));
  const FsLineTexts texts = Load();
  EXPECT_EQ(texts.source(), FsLineSource::kClient);
  EXPECT_EQ(texts.TextFor(1), Padded("Cash and Equivalents"));  // the later record wins
  EXPECT_EQ(texts.TextFor(12), Padded("Receivables"));
  EXPECT_EQ(texts.TextFor(99), "Exactly thirty characters long");
  EXPECT_EQ(texts.TextFor(30), kBlank);  // a line with a blank name prints blanks
  // The common file is not read when the client has one of its own.
  EXPECT_EQ(texts.TextFor(5), "(No F/S Line in client file)  ");
  EXPECT_EQ(texts.TextFor(2), "(No F/S Line in client file)  ");
  for (const int none : {0, 100, -1, -5, 32001}) EXPECT_EQ(texts.TextFor(none), kBlank) << none;
}

TEST_F(FsLineFileTest, WhichFileServes) {
  struct Case {
    const char* what;
    bool client;  // the client's file exists
    std::vector<uint8_t> clientBytes;
    bool common;
    FsLineSource source;
    std::string line5;  // the text for line 5, which only the common file names
    std::string line7;  // a line no file names
  } cases[] = {
      {"client file empty", true, FsFile({}), true, FsLineSource::kCommon, Padded("Inventory"),
       "(No F/S Line in common file)  "},
      {"client file of zero bytes",
       true,
       {},
       true,
       FsLineSource::kCommon,
       Padded("Inventory"),
       "(No F/S Line in common file)  "},
      {"no client file", false, {}, true, FsLineSource::kCommon, Padded("Inventory"), "(No F/S Line in common file)  "},
      {"no file at all",
       false,
       {},
       false,
       FsLineSource::kNone,
       "(No F/S Line File present)    ",
       "(No F/S Line File present)    "},
      {"client file empty, no common file", true, FsFile({}), false, FsLineSource::kNone,
       "(No F/S Line File present)    ", "(No F/S Line File present)    "},
      // A file of fillers holds records, so it is the file used; it names no line.
      {"client file of fillers only", true, FsFile({{kFillerLineNumber, ""}, {kFillerLineNumber, ""}}), true,
       FsLineSource::kClient, "(No F/S Line File present)    ", "(No F/S Line File present)    "},
  };
  for (const Case& c : cases) {
    MemFileEnv env;
    env.MakeDirectories("/h/C/QM/DATA");
    if (c.client) env.SetContents(kClientHost, c.clientBytes);
    if (c.common) env.SetContents(kCommonHost, FsFile({{5, "Inventory"}}));
    DriveMap drives(env, "/h");
    RecordFiles files(drives, 0);
    const FsLineTexts texts =
        LoadFsLineTexts(files, 1, {kDataPath, ClientFsLineFileName("C", "AB"), kSystemPath, CommonFsLineFileName("C")});
    EXPECT_EQ(texts.source(), c.source) << c.what;
    EXPECT_EQ(texts.TextFor(5), c.line5) << c.what;
    EXPECT_EQ(texts.TextFor(7), c.line7) << c.what;
    EXPECT_EQ(texts.TextFor(0), kBlank) << c.what;
    // Reading creates nothing and leaves the file closed.
    EXPECT_EQ(env.Exists(kClientHost), c.client) << c.what;
    EXPECT_EQ(env.Exists(kCommonHost), c.common) << c.what;
    EXPECT_FALSE(files.IsOpen(1)) << c.what;
  }
}

TEST_F(FsLineFileTest, FillersAtTheEndAreSteppedOver) {
  struct Case {
    Lines lines;
    int lastLineRecord;
  } cases[] = {
      {{{1, "Cash"}, {2, "Receivables"}, {kFillerLineNumber, "x"}, {kFillerLineNumber, "y"}}, 2},
      {{{1, "Cash"}, {2, "Receivables"}}, 2},
      // A filler among the lines is no line, and the lines after it count.
      {{{1, "Cash"}, {kFillerLineNumber, ""}, {2, "Receivables"}, {kFillerLineNumber, ""}}, 3},
      // Fillers beyond the records a short-record file scans for its marker.
      {{{1, "Cash"},
        {2, "Receivables"},
        {kFillerLineNumber, ""},
        {kFillerLineNumber, ""},
        {kFillerLineNumber, ""},
        {kFillerLineNumber, ""},
        {kFillerLineNumber, ""},
        {kFillerLineNumber, ""}},
       2},
  };
  for (const Case& c : cases) {
    env_.SetContents(kClientHost, FsFile(c.lines));
    const FsLineTexts texts = Load();
    EXPECT_EQ(texts.lastLineRecord(), c.lastLineRecord) << c.lines.size();
    EXPECT_EQ(texts.TextFor(1), Padded("Cash"));
    EXPECT_EQ(texts.TextFor(2), Padded("Receivables"));
    EXPECT_EQ(texts.TextFor(3), "(No F/S Line in client file)  ");
  }
}

// A damaged file is read as far as its whole records and its end marker
// allow; it is never written and its names keep their width.
TEST_F(FsLineFileTest, DamagedFilesAreReadAsFarAsTheyGo) {
  std::vector<uint8_t> partial = FsFile({{1, "Cash"}, {2, "Receivables"}}, false);
  partial.insert(partial.end(), {3, 0, 'I', 'n', 'v'});  // a partial third record
  std::vector<uint8_t> markerInside = FsFile({{1, "Cash"}});
  const std::vector<uint8_t> after = FsFile({{2, "Receivables"}});
  markerInside.insert(markerInside.end(), after.begin(), after.end());
  std::vector<uint8_t> noise(1000);
  uint32_t seed = 12345;
  for (uint8_t& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  std::vector<uint8_t> noiseWithLines = FsFile({{1, "Cash"}, {2, "Receivables"}}, false);
  noiseWithLines.insert(noiseWithLines.end(), noise.begin(), noise.end());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool cash;         // line 1 named
    bool receivables;  // line 2 named
  } cases[] = {
      {"no end marker", FsFile({{1, "Cash"}, {2, "Receivables"}}, false), true, true},
      {"a partial last record", partial, true, true},
      {"records after the end marker", markerInside, true, false},
      {"shorter than one record", {1, 0, 'C', 'a'}, false, false},
      {"random bytes", noise, false, false},
      {"random bytes after the lines", noiseWithLines, true, true},
  };
  for (const Case& c : cases) {
    env_.SetContents(kClientHost, c.bytes);
    const FsLineTexts texts = Load();
    EXPECT_EQ(texts.TextFor(1) == Padded("Cash"), c.cash) << c.what;
    EXPECT_EQ(texts.TextFor(2) == Padded("Receivables"), c.receivables) << c.what;
    for (int n = -1; n <= 101; ++n) ASSERT_EQ(texts.TextFor(n).size(), 30u) << c.what << " line " << n;
    EXPECT_EQ(env_.Contents(kClientHost), c.bytes) << c.what;
  }
}

}  // namespace
}  // namespace qm
