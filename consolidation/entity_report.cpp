/*
 * Turns a range of entity numbers into a range of records and prints each entity the way its form
 * stands on the screen. The two questions are resolved by searching the file, which is in number
 * order, and are repeated until the range is not empty. Each record is then made into text lines
 * from the form's fields sorted by row and column. Page breaks are decided before an entity is
 * printed, so that it is not split between pages.
 */
#include "consolidation/entity_report.h"

#include "records/number_text.h"
#include "records/picture.h"

namespace qm {
namespace {

constexpr int kBeginRow = 3;
constexpr int kEndRow = 5;
constexpr int kOutOfRange = 6;
constexpr int kPageLines = 60;
constexpr int kRuleAfter = 8;

std::string ValueOf(const EntityRecord& entity, const FormField& field, const Form& form) {
  const Field& slot = form.Slots[static_cast<size_t>(field.slot)];
  if (field.kind == FormKind::kText) return GetField(entity.bytes.data(), slot);
  const double v = GetInt16(slot.in(entity.bytes.data()));
  // Percentages carry mask 4, which the form maps to "###"; a number whose mask has no format is
  // printed plainly.
  const auto mask = form.Formats.find(field.mask);
  return mask == form.Formats.end() ? PrintNumber(v) : FormatPicture(mask->second, v);
}

void PlaceAt(std::string& line, size_t column, const std::string& text) {
  // Pads but never cuts: 5 characters and column 20 add 15 blanks, while a line already past the
  // column gets the text joined straight on.
  if (line.size() < column) line.resize(column, ' ');
  line += text;
}

// An answer to one of the range questions: kNone for an empty reply, else
// an entity number from 50 to 99 (asked again after the invalid-entry
// signal otherwise).
constexpr int kNone = 0;
int AskBound(Frame& f, int row, const std::string& question) {
  for (;;) {
    // Only the question's line: the invalid-entry signal on the bottom line
    // stays until the next reply.
    f.LocateAt(row, 0);
    f.ClearToEndOfLine();
    PrintAt(f, row, 0, question + " ");
    f.LocateAt(row, static_cast<int>(question.size()) + 1);
    const Reply reply = f.InputLine();
    if (reply.empty()) return kNone;
    const double n = reply.value;
    // The range test comes first, so the conversion to int is made only for a value known to fit;
    // 50.5 fails the comparison and is asked again.
    if (IsEntityNumber(n) && n == static_cast<int>(n)) return static_cast<int>(n);
    f.InvalidEntry(kOutOfRange);
  }
}

// The records of the range asked for: first and last, first > last when
// the range holds no entity.
void AskRange(Frame& f, EntityFile& entities, int* first, int* last) {
  for (;;) {
    // AskBound clears only its own line, so a former ending answer would otherwise stay while the
    // beginning is asked again.
    f.LocateAt(kEndRow, 0);
    f.ClearToEndOfLine();
    const int from = AskBound(f, kBeginRow, std::string("What is the beginning ") + kEntityWord + " ?");
    *first = 2;
    // A number not on file gives the record where it would go, the next higher entity. With 55, 60
    // and 70 in records 2 to 4, a beginning of 57 gives record 3.
    if (from != kNone) *first = entities.FindEntity(from).record;
    const int to = AskBound(f, kEndRow, std::string("What is the ending ") + kEntityWord + " ?");
    *last = entities.LastEntity();
    if (to != kNone) {
      // An absent ending steps back to the entity before it: in the same file 65 would go to
      // record 4, so the range ends at record 3 with entity 60.
      const SearchResult at = entities.FindEntity(to);
      *last = at.found ? at.record : at.record - 1;
      if (*last < 2) *last = entities.LastEntity();
    }
    if (*first <= *last) return;
    f.InvalidEntry(kOutOfRange);
  }
}

}  // namespace

std::vector<std::string> EntityReportLines(const EntityRecord& entity, const std::vector<FormField>& fields,
                                           const Form& form) {
  std::vector<std::string> lines;
  std::string line;
  PlaceAt(line, 11, "Entity # : " + PrintNumber(entity.EntityNumber()));
  lines.push_back(line);
  line.clear();
  for (size_t k = 0; k < fields.size(); ++k) {
    const FormField& field = fields[k];
    PlaceAt(line, static_cast<size_t>(field.position.column), field.label + " : " + ValueOf(entity, field, form));
    // A line ends where the next field stands on another row, which is why the fields must come in
    // screen order. The test for the last field comes first and keeps fields[k + 1] within the
    // vector.
    if (k + 1 == fields.size() || fields[k + 1].position.row != field.position.row) {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

void PrintEntityReport(Frame& f, ConsolidationState& state) {
  EntityFile entities = OpenEntityFile(f, state, LockMode::kShared);
  // AskRange could never return on a file without entities: the first record is at least 2 and the
  // last would be 1.
  if (entities.LastEntity() < 2) {
    ShowNoEntities(f);
    return;
  }
  const std::string title = std::string(kEntityWord) + " Report";
  StartScreen(f, title);
  int first = 0;
  int last = 0;
  AskRange(f, entities, &first, &last);

  EntityRecord entity = EntityRecord::New(0);
  EntityForm form(f, entity.bytes.data());
  // Printed in screen order; the form keeps its stored order.
  const std::vector<FormField> fields = FieldsInScreenOrder(form);
  f.ReportTitle = title;
  f.ReportWidth = kEntityReportWidth;
  for (std::string& heading : f.ReportHeading) heading.clear();
  f.BeginReport();
  int previous = 0;
  for (int r = first; r <= last; ++r) {
    entity = entities.ReadEntity(r);
    // The number of lines depends on the form's fields, not on the entity, so the previous
    // entity's count stands for the next one: 12, from the number line, the name row and ten
    // member rows. With 48 lines on the page another still fits, with 49 it does not.
    if (f.LinesOnPage + previous > kPageLines) {
      f.EjectPage();
      f.SetReportHeadings();
    } else if (f.LinesOnPage > kRuleAfter) {
      f.ReportLine(std::string(kEntityReportWidth, '='));
      f.CountPrinted();
    }
    const std::vector<std::string> lines = EntityReportLines(entity, fields, form);
    for (const std::string& line : lines) f.ReportLine(line);
    previous = static_cast<int>(lines.size());
    f.CountPrinted();
  }
  f.EjectPage();
  f.EndReport();
}

}  // namespace qm
