// Fields of CSV text for spreadsheets and the tools' exports (RFC 4180):
// a field is written bare unless it holds a comma, a double quote, a line
// break or a blank at either end, which a reader would split, end or drop;
// then it is wrapped in double quotes, each quote inside written twice.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// `utf8` as one CSV field.
std::string CsvField(std::string_view utf8);

}  // namespace qm
