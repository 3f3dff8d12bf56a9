/*
 * Drives the client register through an in-memory disk, so each test starts without a CONTROL.GL0
 * and checks what the control class leaves there. Tests add clients through Add, which searches
 * first and inserts at the position the search gives, then read the register back as a list of
 * designations. Where the layout itself matters they look at the raw bytes of the host file
 * instead.
 */
#include "formats/client_control.h"

#include <gtest/gtest.h>

#include "qmlib/os/mem_file_env.h"

namespace qm {
namespace {

namespace cf = client_fields;
constexpr const char* kSystem = "C:\\QM\\";
constexpr const char* kHost = "/h/C/QM/CONTROL.GL0";

ClientRecord Client(const std::string& designation, const std::string& name) {
  ClientRecord c = ClientRecord::Blank();
  c.SetDesignation(designation);
  c.Set(cf::kClientName, name);
  return c;
}

class ClientControlTest : public ::testing::Test {
 protected:
  ClientControlTest() : drives_(env_, "/h"), files_(drives_, 0), control_(files_, 1) {
    env_.MakeDirectories("/h/C/QM");
    files_.OpenDataFile(1, kClientRecordLength, kSystem, kClientControlName, LockMode::kAlone);
  }

  void Add(const std::string& designation) {
    // A failed search still gives the place where the client belongs, and the insert relies on it.
    const SearchResult at = control_.FindClient(designation);
    ASSERT_FALSE(at.found) << designation;
    control_.InsertClient(Client(designation, "Client " + designation), at.record);
  }

  std::vector<std::string> Designations() {
    std::vector<std::string> out;
    for (int r = 1; r <= files_.RecordCount(1); ++r) {
      const ClientRecord c = control_.ReadClient(r);
      out.push_back(c.IsDeleted() ? "--" : c.Designation());
    }
    return out;
  }

  // Each member is built from the one above it, so this order of declaration must stay: members
  // are constructed in it whatever the initializer list says.
  MemFileEnv env_;
  DriveMap drives_;
  RecordFiles files_;
  ClientControlFile control_;
};

TEST_F(ClientControlTest, FirstClientAlsoBecomesThePlaceholder) {
  EXPECT_EQ(control_.FindClient("AB").record, 1);
  Add("AB");
  const auto bytes = env_.Contents(kHost);
  ASSERT_EQ(bytes.size(), 2u * 765);
  EXPECT_EQ(bytes[0], ' ');
  EXPECT_EQ(bytes[1], ' ');
  EXPECT_TRUE(std::equal(bytes.begin() + 2, bytes.begin() + 765, bytes.begin() + 767));
  EXPECT_EQ(GetText(bytes.data() + 765, 2), "AB");
  EXPECT_EQ(GetTrimmedText(bytes.data() + 765 + 2, 40), "Client AB");
}

TEST_F(ClientControlTest, InsertKeepsTheRegisterSorted) {
  for (const char* d : {"M", "AB", "ZZ", "00", "MA", "B"}) Add(d);
  EXPECT_EQ(Designations(), (std::vector<std::string>{"  ", "00", "AB", "B ", "M ", "MA", "ZZ"}));
  for (const char* d : {"00", "AB", "B", "M ", "MA", "ZZ"}) EXPECT_TRUE(control_.FindClient(d).found) << d;
  // "C " sorts between "B " in record 4 and "M " in record 5, so it would go in at 5.
  EXPECT_EQ(control_.FindClient("C").record, 5);
}

TEST_F(ClientControlTest, DeleteLeavesADeletedSlotAtTheEnd) {
  for (const char* d : {"AA", "BB", "CC", "DD"}) Add(d);
  control_.DeleteClient(control_.FindClient("BB").record);
  EXPECT_EQ(Designations(), (std::vector<std::string>{"  ", "AA", "CC", "DD", "--"}));
  const auto bytes = env_.Contents(kHost);
  EXPECT_EQ(bytes[4 * 765], 255);
  EXPECT_EQ(bytes[4 * 765 + 1], 255);
  // Only the designation is overwritten: the slot still holds the name of DD, which has moved down
  // to record 4.
  EXPECT_EQ(GetTrimmedText(bytes.data() + 4 * 765 + 2, 40), "Client DD");
  // Searches work over the deleted tail, and insert before it.
  EXPECT_EQ(control_.FindClient("DD").record, 4);
  EXPECT_EQ(control_.FindClient("ZZ").record, 5);
  Add("BA");
  EXPECT_EQ(Designations(), (std::vector<std::string>{"  ", "AA", "BA", "CC", "DD", "--"}));
  // DD is record 5 of 6 here; the old deleted slot moves down to 5 and record 6 becomes another.
  control_.DeleteClient(control_.FindClient("DD").record);  // the last client
  EXPECT_EQ(Designations(), (std::vector<std::string>{"  ", "AA", "BA", "CC", "--", "--"}));
}

TEST_F(ClientControlTest, PostingDatesGoIntoTheClientsRecord) {
  for (const char* d : {"AA", "BB"}) Add(d);
  EXPECT_TRUE(control_.RecordPostingDates("BB", "04/30/87", false));
  EXPECT_TRUE(control_.RecordPostingDates("AA", "05/01/87", true));
  EXPECT_FALSE(control_.RecordPostingDates("CC", "05/01/87", true));
  EXPECT_EQ(control_.ReadClient(3).Get(cf::kLastGlEntry), "04/30/87");
  // Without payroll the field keeps its blanks, read back untrimmed at full width.
  EXPECT_EQ(control_.ReadClient(3).Get(cf::kLastPrEntry), "        ");
  EXPECT_EQ(control_.ReadClient(2).Get(cf::kLastGlEntry), "05/01/87");
  EXPECT_EQ(control_.ReadClient(2).Get(cf::kLastPrEntry), "05/01/87");
}

}  // namespace
}  // namespace qm
