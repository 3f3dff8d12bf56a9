#include "qmlib/os/directory_listing.h"

#include <gtest/gtest.h>

#include <map>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// The env underneath the drives, counting the requests a share would be
// sent: directory reads (per directory) and looks at a name.
class CountingEnv final : public FileEnv {
 public:
  explicit CountingEnv(FileEnv& base) : base_(base) {}

  std::map<std::string, int> listings;
  int looks = 0;

  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override { return base_.Open(path, mode); }
  std::unique_ptr<File> CreateExclusive(const std::string& path) override { return base_.CreateExclusive(path); }
  void SyncDirectory(const std::string& path) override { base_.SyncDirectory(path); }
  bool Exists(const std::string& path) override {
    ++looks;
    return base_.Exists(path);
  }
  Entry EntryAt(const std::string& path) override {
    ++looks;
    return base_.EntryAt(path);
  }
  bool IsDirectory(const std::string& path) override {
    ++looks;
    return base_.IsDirectory(path);
  }
  void Remove(const std::string& path) override { base_.Remove(path); }
  void Rename(const std::string& from, const std::string& to) override { base_.Rename(from, to); }
  void MakeDirectories(const std::string& path) override { base_.MakeDirectories(path); }
  std::vector<std::string> ListDirectory(const std::string& path) override {
    ++listings[path];
    return base_.ListDirectory(path);
  }
  std::string Canonical(const std::string& path) override { return base_.Canonical(path); }

 private:
  FileEnv& base_;
};

constexpr const char* kData = "/h/C/QM/DATA";

class DirectoryListingsTest : public ::testing::Test {
 protected:
  DirectoryListingsTest() : counted_(mem_), drives_(counted_, "/h") {
    mem_.SetContents(std::string(kData) + "/cab0387.gl1", {1});
    mem_.SetContents(std::string(kData) + "/CAB.GL6", {2});
  }

  // The host path of a name in the data directory, found through the kept
  // listing, and the looks it took.
  std::pair<std::string, int> Kept(const std::string& name) {
    const int before = counted_.looks;
    const DriveMap::Found found = drives_.Find("C:\\QM\\DATA\\" + name, DriveMap::Listing::kKept);
    return {found.path.substr(std::string(kData).size() + 1), counted_.looks - before};
  }
  int DataListings() { return counted_.listings[kData]; }

  MemFileEnv mem_;
  CountingEnv counted_;
  DriveMap drives_;
};

// One look at each of QM, DATA and the name; one more at a spelling the
// listing offers.
TEST_F(DirectoryListingsTest, OneListingARunFindsEveryNameInOtherLetters) {
  struct Case {
    const char* name;
    const char* found;
    int looks;
  } cases[] = {
      {"CAB0387.GL1", "cab0387.gl1", 4}, {"CAB0487.GL1", "CAB0487.GL1", 3}, {"Cab0387.Gl1", "cab0387.gl1", 4},
      {"CAB.GL6", "CAB.GL6", 3},         {"cab.gl6", "CAB.GL6", 4},         {"CAB.GLN", "CAB.GLN", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(c.name), std::make_pair(std::string(c.found), c.looks)) << c.name;
  EXPECT_EQ(DataListings(), 1);
  // Resolve, for callers that look a name up once, lists afresh.
  EXPECT_EQ(drives_.Resolve("C:\\QM\\DATA\\CAB0487.GL1"), std::string(kData) + "/CAB0487.GL1");
  EXPECT_EQ(DataListings(), 2);
}

TEST_F(DirectoryListingsTest, TheRunsOwnChangesAreInTheListing) {
  FileEnv& env = drives_.env();
  const std::string data = std::string(kData) + "/";
  Kept("NONE");
  env.Open(data + "new.gl6", OpenMode::kReadWriteCreate);
  EXPECT_EQ(Kept("NEW.GL6").first, "new.gl6");
  env.Rename(data + "new.gl6", data + "moved.gl6");
  EXPECT_EQ(Kept("MOVED.GL6").first, "moved.gl6");
  // A name gone is not offered (no look at it).
  EXPECT_EQ(Kept("NEW.GL6"), std::make_pair(std::string("NEW.GL6"), 3));
  env.Remove(data + "moved.gl6");
  EXPECT_EQ(Kept("MOVED.GL6"), std::make_pair(std::string("MOVED.GL6"), 3));
  WriteFileAtomically(env, data + "cab.gln", std::vector<uint8_t>{1});
  EXPECT_EQ(Kept("CAB.GLN").first, "cab.gln");
  env.MakeDirectories(data + "old");
  EXPECT_EQ(Kept("OLD").first, "old");
  EXPECT_EQ(DataListings(), 1);
}

// Another workstation's changes reach the listing only when it is read
// again; a spelling it offers that is gone since is looked at and dropped.
TEST_F(DirectoryListingsTest, AnotherWorkstationsFileInOtherLettersTakesAFreshLook) {
  Kept("NONE");
  mem_.SetContents(std::string(kData) + "/cab.gl7", {3});
  mem_.Remove(std::string(kData) + "/cab0387.gl1");
  EXPECT_EQ(Kept("CAB.GL7").first, "CAB.GL7");
  EXPECT_EQ(Kept("CAB0387.GL1"), std::make_pair(std::string("CAB0387.GL1"), 4));
  EXPECT_EQ(Kept("CAB0387.GL1"), std::make_pair(std::string("CAB0387.GL1"), 3));
  const DriveMap::Found fresh = drives_.Find("C:\\QM\\DATA\\CAB.GL7", DriveMap::Listing::kFresh);
  EXPECT_EQ(fresh.path, std::string(kData) + "/cab.gl7");
  EXPECT_EQ(fresh.entry, FileEnv::Entry::kOther);
  EXPECT_EQ(DataListings(), 2);
  // The fresh listing is the one kept from then on.
  EXPECT_EQ(Kept("CAB.GL7").first, "cab.gl7");
  EXPECT_EQ(DataListings(), 2);
}

// A change that fails may have happened in part (a share's reply lost): its
// directory is read again at the next need.
TEST_F(DirectoryListingsTest, AFailedChangeHasItsDirectoryReadAgain) {
  Kept("NONE");
  EXPECT_THROW(drives_.env().Rename(std::string(kData) + "/MISSING", std::string(kData) + "/X"), RunTimeError);
  Kept("NONE");
  EXPECT_EQ(DataListings(), 2);
}

TEST_F(DirectoryListingsTest, TellsWhatIsAtTheName) {
  struct Case {
    const char* name;
    FileEnv::Entry entry;
  } cases[] = {
      {"C:\\QM\\DATA\\CAB.GL6", FileEnv::Entry::kOther},
      {"C:\\QM\\data", FileEnv::Entry::kDirectory},
      {"C:\\QM\\DATA\\CAB0487.GL1", FileEnv::Entry::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(drives_.Find(c.name).entry, c.entry) << c.name;
}

}  // namespace
}  // namespace qm
