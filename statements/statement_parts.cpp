/*
 * Small helpers over the report file's records: account numbers brought to one width, value column
 * pictures completed, and each page's heading found and read for a title.
 */
#include "statements/statement_parts.h"

namespace qm {

std::string PadAccount(std::string_view number) {
  std::string n(number.substr(0, kAccountNumberLength));
  n.resize(kAccountNumberLength, ' ');
  return n;
}

std::string ValueColumnPicture(const FieldRecord& field, int c) {
  std::string picture = PictureProper(field.Format(c));
  if (picture.empty()) picture = c == 2 || c == 4 ? "###.#" : "##,###,###.##";
  // "$##,###.##" becomes "$$#,###.##", then "$$#,###.##-" with the sign place; the width grows
  // only by that last character.
  if (picture.size() >= 2 && picture[0] == '$' && picture[1] == '#') picture[1] = '$';
  return picture + "-";
}

PageHeadings HeadingsOfPages(const std::vector<ReportLineRecord>& lines) {
  PageHeadings headings;
  for (const ReportLineRecord& r : lines) {
    if (!r.InUse()) continue;
    // The first match wins, and the map keeps pointers into `lines`, which must outlive it
    // unchanged.
    if (r.Line() == 0 && r.Level() == kLineHeading && !headings.count(r.Page())) headings[r.Page()] = &r;
  }
  return headings;
}

std::string FirstHeading(const ReportLineRecord& heading) {
  for (int t = 0; t < 3; ++t) {
    std::string text = TextBeforeStar(t == 0 ? heading.Description() : heading.DataHalf(t));
    text = TrimBlanks(text.substr(0, text.find('^')));
    if (!text.empty()) return text;
  }
  return "";
}

}  // namespace qm
