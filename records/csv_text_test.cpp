/*
 * Checks how CsvField writes one field: a comma, quote mark, line break or outer blank puts the
 * whole field in quotes, and inner quote marks are doubled. Empty text, inner blanks and UTF-8
 * bytes stay bare.
 */
#include "records/csv_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CsvFieldTest, QuotesOnlyWhatAReaderWouldSplitOrDrop) {
  const struct {
    const char* text;
    const char* field;
  } kCases[] = {
      {"Cash", "Cash"},
      {"", ""},
      {"Inc. 12", "Inc. 12"},
      {"Smith, Jones", "\"Smith, Jones\""},
      {"The \"Big\" Store", "\"The \"\"Big\"\" Store\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" leading", "\" leading\""},
      {"trailing ", "\"trailing \""},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const auto& c : kCases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace qm
