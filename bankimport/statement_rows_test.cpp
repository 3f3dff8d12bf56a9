/*
 * Checks the path from a statement's bytes to finished rows, and the profiles file that steers it.
 * Amounts and dates are tested first on single cells, then whole files go through ReadStatement
 * under two fixture profiles: a US one with one signed amount column and a European one with
 * separate withdrawal and deposit columns. Refusals are matched by a part of their message, so the
 * cases fix the reason, and often the line number, but not the full wording. The last tests write,
 * read and refuse profiles.
 */
#include <gtest/gtest.h>

#include "bankimport/bank_amount.h"
#include "bankimport/bank_date.h"
#include "bankimport/bank_profile.h"
#include "bankimport/statement_rows.h"

namespace qm {
namespace {

const AmountFormat kDot{'.', ','};
const AmountFormat kComma{',', '.'};

// "0.29" and "1.15" catch a reading that goes through a double: 0.29 * 100 gives 28.999..., which
// would truncate to 28 cents. "25,000" is 25 thousand here because the comma groups digits under
// kDot.
TEST(BankAmountTest, CellsReadToWholeCentsUnderTheProfilesMarks) {
  struct Case {
    const char* cell;
    AmountFormat format;
    int64_t cents;
  } cases[] = {
      {"1,234.56", kDot, 123456},  {"1.234,56", kComma, 123456}, {"25,000", kDot, 2500000},
      {"-12.5", kDot, -1250},      {"12.50-", kDot, -1250},      {"(12.50)", kDot, -1250},
      {"$1,000.00", kDot, 100000}, {"-$7.05", kDot, -705},       {"12,50 \xE2\x82\xAC", kComma, 1250},
      {"EUR -3,10", kComma, -310}, {" 0.01 ", kDot, 1},          {"+4", kDot, 400},
      {"0.29", kDot, 29},          {"1.15", kDot, 115},          {"99999999999.99", kDot, 9999999999999},
  };
  for (const Case& c : cases) {
    const AmountRead read = ParseCents(c.cell, c.format);
    ASSERT_TRUE(read.cents.has_value()) << c.cell << ": " << read.reason;
    EXPECT_EQ(*read.cents, c.cents) << c.cell;
  }
}

// The same "25,000" that is valid under kDot fails under kComma, where it has three decimals.
// "999999999999" is over the limit while 99999999999.99 in the test above is still within it.
TEST(BankAmountTest, ACellThatReadsTwoWaysIsRefusedNeverGuessed) {
  struct Case {
    const char* cell;
    AmountFormat format;
    const char* reason;
  } cases[] = {
      {"1.234,56", kDot, "second mark after the decimal mark"},
      {"25,000", kComma, "more than two decimals"},
      {"1.2.3", kDot, "two decimal marks"},
      {"1,23", kDot, "thousands separator out of place"},
      {"12,50", AmountFormat{'.', '\0'}, "not the profile's decimal mark"},
      {"", kDot, "no amount"},
      {"-(5.00)", kDot, "not an amount"},
      {"12.5x", kDot, "other than digits"},
      {"abc", kDot, "not an amount"},
      {"999999999999", kDot, "too large"},
  };
  for (const Case& c : cases) {
    const AmountRead read = ParseCents(c.cell, c.format);
    EXPECT_FALSE(read.cents.has_value()) << c.cell;
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.cell << ": " << read.reason;
  }
}

// The expected text is MM/DD/YY whatever the format read, so "03.04.1987" as DD.MM.YYYY must come
// out as 04/03/87. The cases include a leap day, one-digit parts and a date without separators.
TEST(BankDateTest, TheProfilesFormatDecidesDayAndMonth) {
  struct Case {
    const char* cell;
    const char* format;
    const char* batch;
  } cases[] = {
      {"03/04/1987", "MM/DD/YYYY", "03/04/87"}, {"03.04.1987", "DD.MM.YYYY", "04/03/87"},
      {"1987-04-03", "YYYY-MM-DD", "04/03/87"}, {"3/4/1987", "MM/DD/YYYY", "03/04/87"},
      {"29.02.2024", "DD.MM.YYYY", "02/29/24"}, {"04/03/87", "DD/MM/YY", "03/04/87"},
      {"19870403", "YYYYMMDD", "04/03/87"},
  };
  for (const Case& c : cases) {
    const DateRead read = ParseBankDate(c.cell, c.format);
    ASSERT_TRUE(read.date.has_value()) << c.cell << ": " << read.reason;
    EXPECT_EQ(read.date->BatchText(), c.batch) << c.cell;
  }
  // In turn: month 13, 30 February, another format's order, a year too early, a year too late, a
  // missing year and no date at all.
  for (const char* bad : {"13/04/1987", "02/30/1987", "1987-04-03", "03/04/1887", "03/04/2187", "03/04", "x"})
    EXPECT_FALSE(ParseBankDate(bad, "MM/DD/YYYY").date.has_value()) << bad;
}

// Separator, date format, encoding and header count are left at BankProfile's defaults; the tests
// using this rely on comma, MM/DD/YYYY, UTF-8 and one header line.
BankProfile UsProfile() {
  BankProfile p;
  p.name = "US";
  p.dateColumn = 1;
  p.descriptionColumns = {2};
  p.amountColumn = 3;
  p.referenceColumn = 4;
  return p;
}

// Amount column 0 makes ReadRow take the withdrawal and deposit columns instead. Two description
// columns test the joining of parts.
BankProfile EuropeanProfile() {
  BankProfile p;
  p.name = "EU";
  p.separator = ';';
  p.dateFormat = "DD.MM.YYYY";
  p.descriptionColumns = {2, 3};
  p.amountColumn = 0;
  p.withdrawalColumn = 4;
  p.depositColumn = 5;
  p.amounts = {',', '.'};
  p.encoding = TextEncoding::kIso88591;
  return p;
}

TEST(StatementRowsTest, AUsFileReadsInDateOrderWithQuotedFields) {
  const std::string csv =
      "\xEF\xBB\xBF"
      "Date,Description,Amount,Ref\r\n"
      "03/20/1987,\"ACME, \"\"PAINT\"\" CO\",-1,234.00,77\r\n";
  // A thousands comma in an unquoted cell splits the cell: refused as a
  // column too many is no refusal, so the amount is quoted as banks do.
  const std::string good =
      "\xEF\xBB\xBF"
      "Date,Description,Amount,Ref\r\n"
      "03/20/1987,\"ACME, \"\"PAINT\"\" CO\",\"-1,234.00\",77\r\n"
      "03/02/1987,DEPOSIT,500.00,\r\n"
      "\r\n";
  // This input combines a byte-order mark, CRLF line ends, doubled quotes, a quoted separator and
  // an empty last line, which must add no third row.
  const StatementRead read = ReadStatement(good, UsProfile());
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].description, "DEPOSIT");  // newest first turned round
  EXPECT_EQ(read.rows[1].description, "ACME, \"PAINT\" CO");
  EXPECT_EQ(read.rows[1].cents, -123400);
  EXPECT_EQ(read.rows[1].reference, "77");
  // The line keeps the row's place in the file, just below the header, although the row is now
  // second in date order.
  EXPECT_EQ(read.rows[1].line, 2);
  (void)csv;
}

TEST(StatementRowsTest, AEuropeanFileWithSeparateColumnsAndLatin1Text) {
  const std::string csv =
      "Buchung;Text;Zusatz;Soll;Haben\n"
      "02.03.1987;Caf\xE9 M\xFCller;Kasse;12,50;\n"
      "03.03.1987;Gutschrift;;;1.000,00\n";
  const StatementRead read = ReadStatement(csv, EuropeanProfile());
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].cents, -1250);
  // Latin-1 0xE9 and 0xFC pass through UTF-8 and end as CP437 0x82 and 0x81; the two description
  // cells are joined by one blank.
  EXPECT_EQ(read.rows[0].description, "Caf\x82 M\x81ller Kasse");  // CP437
  EXPECT_EQ(read.rows[1].cents, 100000);
  EXPECT_EQ(read.rows[1].date.BatchText(), "03/03/87");
}

TEST(StatementRowsTest, BadInputIsRefusedNamingTheLine) {
  struct Case {
    std::string csv;
    BankProfile profile;
    const char* error;
  } cases[] = {
      {"Date,Text,Amount,Ref\n03/02/1987;DEPOSIT;5.00;\n", UsProfile(), "line 2: 1 column"},
      {"Date,Text,Amount,Ref\n03/02/1987,DEPOSIT,5.00\n", UsProfile(), "line 2: 3 columns"},
      {"Date,Text,Amount,Ref\n03/02/1987,CAF\xE9,5.00,\n", UsProfile(), "line 2: the byte 0xE9 is not UTF-8"},
      {"", UsProfile(), "the file is empty"},
      {"Date,Text,Amount,Ref\n", UsProfile(), "holds no statement rows"},
      {"Date,Text,Amount,Ref\n03/02/1987,A,1.00,\n03/04/2187,B,2.00,\n", UsProfile(),
       "line 3: \"03/04/2187\" lies outside"},
      {"Date,Text,Amount,Ref\n03/02/1987,A,1.0.0,\n", UsProfile(), "line 2: \"1.0.0\" has two decimal marks"},
      {"Date,Text,Amount,Ref\n03/02/1987,\"\x01\x02\",1.00,\n", UsProfile(), "line 2: the description holds control"},
      {"Date,Text,Amount,Ref\n03/02/1987,A,\"1.00,\n", UsProfile(), "line 2: a quote that is never closed"},
      {"Date,Text,Amount,Ref\n02.03.1987,A,1.00,\n", UsProfile(), "line 2: \"02.03.1987\" is not a date MM/DD/YYYY"},
      {"x;y;z;Soll;Haben\n02.03.1987;A;;1,00;2,00\n", EuropeanProfile(), "both in the withdrawal and in the deposit"},
      {"x;y;z;Soll;Haben\n02.03.1987;A;;1.234,56;\n",
       [] {
         // With the marks swapped, the dot in "1.234,56" is the decimal mark and the comma after
         // it has no valid place.
         BankProfile p = EuropeanProfile();
         p.amounts = {'.', ','};
         return p;
       }(),
       "line 2: \"1.234,56\" has a second mark"},
      {"x;y;z;Soll;Haben\n02.03.1987;A;;\x81;\n",
       [] {
         // 0x81 is one of the bytes Windows-1252 leaves undefined, so decoding fails before any
         // cell is read.
         BankProfile p = EuropeanProfile();
         p.encoding = TextEncoding::kWindows1252;
         return p;
       }(),
       "line 2: the byte 0x81 is no character of windows-1252"},
  };
  for (const Case& c : cases) {
    const StatementRead read = ReadStatement(c.csv, c.profile);
    EXPECT_FALSE(read.ok()) << c.csv;
    EXPECT_TRUE(read.rows.empty());
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.csv << "\n" << read.error;
  }
}

TEST(BankProfileTest, TheProfilesFileReadsBackAsWritten) {
  const std::vector<BankProfile> profiles = {UsProfile(), EuropeanProfile()};
  const ProfilesRead read = ParseBankProfiles(FormatBankProfiles(profiles));
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.profiles, profiles);
  EXPECT_NE(ParseBankProfiles("[A]\ndate-format = DD/MM\n").error.find("line 2"), std::string::npos);
  EXPECT_NE(ParseBankProfiles("[A]\nseparator = pipe\n").error.find("line 2: \"pipe\" is no value for separator"),
            std::string::npos);
  EXPECT_NE(ParseBankProfiles("[A]\namount-column =\n").error.find("either the amount column"), std::string::npos);
}

TEST(BankProfileTest, RefusalsNameTheLineCountingCommentsAndEmptyLines) {
  // The setting is the file's fifth line, though just the second one that says something.
  EXPECT_NE(ParseBankProfiles("# profiles\r\n[A]\r\n\r\n  # a note\r\nseparator = pipe\r\n").error.find("line 5:"),
            std::string::npos);
  // The last profile's problem is told at the file's last line.
  EXPECT_NE(ParseBankProfiles("[A]\r\ndate-format = DD/MM\r\n\r\n# end").error.find("line 4: the last profile"),
            std::string::npos);
  EXPECT_NE(ParseBankProfiles("[A]\ndate-format = DD/MM\n\n").error.find("line 3: the last profile"),
            std::string::npos);
  const ProfilesRead read = ParseBankProfiles("  [ A ]  \r\n  # note\n  separator = tab  \r\n");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.profiles.size(), 1u);
  EXPECT_EQ(read.profiles[0].name, "A");
  EXPECT_EQ(read.profiles[0].separator, '\t');
}

}  // namespace
}  // namespace qm
