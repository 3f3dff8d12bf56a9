/*
 * Checks the entity file against a file system held in memory, and the entity record on its own.
 * The fixture writes one blank record as the header and opens the file over it; entities then go
 * in by a search followed by an insert at the record the search returned. Results are read back
 * both through the search and from the raw bytes, so a wrong order in the file shows even where
 * lookups agree. The record tests need no file.
 */
#include "consolidation/entity_file.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

constexpr const char* kSystem = "C:\\QM\\";
// The entity file in kSystem as the drive map rooted at /h resolves it, so the tests can look at
// the bytes written.
constexpr const char* kHost = "/h/C/QM/CONSOL.GL4";

EntityRecord Entity(int number, const std::string& name) {
  EntityRecord e = EntityRecord::New(number);
  e.SetEntityName(name);
  e.SetMember(1, "AB", 100);
  e.SetMemberCount(1);
  return e;
}

class EntityFileTest : public ::testing::Test {
 protected:
  EntityFileTest() : drives_(env_, "/h"), files_(drives_, 0), entities_(files_, 1) {
    env_.MakeDirectories("/h/C/QM");
    env_.SetContents(kHost, std::vector<uint8_t>(kEntityRecordLength, ' '));
    Reopen();
  }

  void Reopen() {
    // entities_ is constructed before any file is open, so its last entity can be sought only
    // after this call.
    files_.OpenDataFile(1, kEntityRecordLength, kSystem, kEntityFileName, LockMode::kAlone);
    entities_.FindLastEntity();
  }

  void Add(int number) {
    const SearchResult at = entities_.FindEntity(number);
    // A failed assertion leaves only Add, not the test that called it. For an absent number the
    // record found is the place where it belongs, which the insert needs.
    ASSERT_FALSE(at.found) << number;
    entities_.InsertEntity(Entity(number, "Entity " + std::to_string(number)), at.record);
  }

  // The numbers of records 2 onward as stored.
  std::vector<int> Numbers() {
    std::vector<int> out;
    const std::vector<uint8_t> bytes = env_.Contents(kHost);
    // Starts one record in to pass over the header, and stops before an incomplete record at the
    // end.
    for (size_t at = kEntityRecordLength; at + kEntityRecordLength <= bytes.size(); at += kEntityRecordLength)
      out.push_back(GetInt16(bytes.data() + at));
    return out;
  }

  // Each member is constructed from the one declared before it, so this order must stay.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
  EntityFile entities_;
};

TEST_F(EntityFileTest, InsertsKeepTheNumbersInOrderAndReuseFreeRecords) {
  Add(60);
  Add(55);
  Add(70);
  EXPECT_EQ(Numbers(), (std::vector<int>{55, 60, 70}));
  EXPECT_EQ(entities_.LastEntity(), 4);
  EXPECT_TRUE(entities_.FindEntity(60).found);
  EXPECT_EQ(entities_.FindEntity(60).record, 3);
  EXPECT_EQ(entities_.FindEntity(65).record, 4);  // where 65 would go

  // Deleting moves the later ones down and frees the last record, which
  // the next insert takes over without growing the file.
  entities_.DeleteEntity(2);
  EXPECT_EQ(Numbers(), (std::vector<int>{60, 70, kFreeEntityNumber}));
  Reopen();
  EXPECT_EQ(entities_.LastEntity(), 3);
  Add(99);
  EXPECT_EQ(Numbers(), (std::vector<int>{60, 70, 99}));
  EXPECT_EQ(env_.Contents(kHost).size(), 4u * kEntityRecordLength);
}

TEST_F(EntityFileTest, DeletingTheOnlyEntityLeavesAFreeRecordWithItsOtherBytes) {
  Add(50);
  const std::vector<uint8_t> before = env_.Contents(kHost);
  entities_.DeleteEntity(2);
  const std::vector<uint8_t> after = env_.Contents(kHost);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(GetInt16(after.data() + kEntityRecordLength), kFreeEntityNumber);
  // The number takes the first two bytes of the record; from the third on nothing may change.
  EXPECT_TRUE(
      std::equal(after.begin() + kEntityRecordLength + 2, after.end(), before.begin() + kEntityRecordLength + 2));
  Reopen();
  // Record 1 is the header, so a last entity of 1 means there is none.
  EXPECT_EQ(entities_.LastEntity(), 1);
  EXPECT_FALSE(entities_.FindEntity(50).found);
}

TEST(EntityRecordTest, ValidationCompactsTheMembersItKeeps) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> places;  // places 1.. as typed
    std::vector<std::pair<std::string, int>> kept;
  } cases[] = {
      {"places 1, 3, 5 with 0 % at 3", {{"AA", 50}, {"", 0}, {"CC", 0}, {"", 0}, {"EE", 25}}, {{"AA", 50}, {"EE", 25}}},
      {"150 % is removed", {{"AA", 150}, {"BB", 100}}, {{"BB", 100}}},
      {"1 and 100 are kept", {{"AA", 1}, {"BB", 100}, {"CC", 101}}, {{"AA", 1}, {"BB", 100}}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    EntityRecord e = EntityRecord::New(50);
    for (size_t k = 0; k < c.places.size(); ++k)
      e.SetMember(static_cast<int>(k) + 1, c.places[k].first, c.places[k].second);
    // A count that is no case's result, so the test passes only if compacting counts anew.
    e.SetMemberCount(7);
    e.CompactMembers();
    EXPECT_EQ(e.MemberCount(), static_cast<int>(c.kept.size())) << c.what;
    // Goes over the vacated places as well: with AA and EE kept in places 1 and 2, places 3 to 20
    // must be blank with 0 %.
    for (int j = 1; j <= kMaxMembers; ++j) {
      const size_t k = static_cast<size_t>(j - 1);
      const std::string designation = k < c.kept.size() ? c.kept[k].first : "";
      EXPECT_EQ(e.MemberDesignation(j), PadText(designation, 6)) << c.what << ", place " << j;
      EXPECT_EQ(e.MemberPercent(j), k < c.kept.size() ? c.kept[k].second : 0) << c.what << ", place " << j;
    }
  }
}

TEST(EntityRecordTest, NamesAndMemberDesignations) {
  EntityRecord e = EntityRecord::New(50);
  e.SetEntityName("ACME HOLDINGS");
  EXPECT_EQ(e.EntityNameField(), PadText("ACME HOLDINGS*", 30));
  EXPECT_EQ(e.EntityName(), "ACME HOLDINGS");
  // Everything at or below "/" is left out of the designation files are
  // named by: blanks, a trailing space typed, a slash.
  e.SetMember(1, "RT ", 100);
  e.SetMember(2, " P/P", 100);
  EXPECT_EQ(MemberFileDesignation(e, 1), "RT");
  EXPECT_EQ(MemberFileDesignation(e, 2), "PP");
}

}  // namespace
}  // namespace qm
