#include "statements/input_lines.h"

#include <cmath>

#include "records/picture.h"
#include "statements/file_slots.h"

namespace qm {
namespace {

// One Input line's screen: its current and year-to-date amounts, each
// kept when ENTER is pressed or the same amount typed; true when one
// changed.
bool AskInputLine(Frame& f, const ReportLineRecord& r, std::pair<double, double>& typed) {
  f.ClearScreen();
  f.ShowTitle();
  f.LocateAt(3, 0);
  f.Print("Input line, page " + std::to_string(r.Page()) + " line " + std::to_string(r.Line()) + ": " +
          TextBeforeStar(r.Description()));
  double amounts[2] = {r.Amount1(), r.Amount2()};
  const char* labels[2] = {"Current amount", "Year-to-date amount"};
  bool changed = false;
  for (int k = 0; k < 2; ++k) {
    f.LocateAt(5 + 2 * k, 0);
    f.Print(std::string(labels[k]) + " (ENTER =" + FormatPicture(Frame::MoneyFormat, amounts[k]) + ") ? ");
    const Reply reply = f.InputLine();
    if (!reply.empty() && std::fabs(reply.value - amounts[k]) >= 0.005) {
      amounts[k] = std::round(reply.value * 100) / 100;
      changed = true;
    }
  }
  typed = {amounts[0], amounts[1]};
  return changed;
}

// The amounts typed into the report file's records of lines `changed`; a
// record that no longer holds its line (the file changed meanwhile) is
// left as it is.
void WriteTypedAmounts(Frame& f, LoadedSources& loaded, const std::vector<size_t>& changed) {
  StatementSources& s = loaded.sources;
  const std::string name = ReportFileName(f.FilePrefix, f.Designation);
  f.CurrentFile = name;
  f.files.OpenDataFile(kStatementFile, kReportLineRecordLength, f.DataPath[1], name, LockMode::kPosting);
  for (const size_t i : changed) {
    const int record = loaded.lineRecords[i];
    f.files.ReadRecord(kStatementFile, record);
    ReportLineRecord r = ReportLineRecord::From(f.files.Buffer(kStatementFile));
    if (r.Key() != s.lines[i].Key()) continue;
    r.SetAmount(report_fields::kAmount1, s.inputs[i]->first);
    r.SetAmount(report_fields::kAmount2, s.inputs[i]->second);
    r.To(f.files.Buffer(kStatementFile));
    f.files.WriteRecord(kStatementFile, record);
    s.lines[i] = r;
  }
  f.files.CloseDataFile(kStatementFile);
}

}  // namespace

void AskInputLines(Frame& f, LoadedSources& loaded) {
  StatementSources& s = loaded.sources;
  s.inputs.assign(s.lines.size(), std::nullopt);
  std::vector<size_t> changed;
  for (size_t i = 0; i < s.lines.size(); ++i) {
    const ReportLineRecord& r = s.lines[i];
    if (r.Level() != kLineInput || r.Line() == 0) continue;
    std::pair<double, double> typed;
    if (AskInputLine(f, r, typed)) changed.push_back(i);
    s.inputs[i] = typed;
  }
  if (changed.empty()) return;
  f.LocateAt(10, 0);
  f.Print("Write the amounts typed into the report file (Y/N) ? ");
  const Reply reply = f.AskYesNo();
  if (reply.empty() || reply.text[0] != 'Y') return;
  WriteTypedAmounts(f, loaded, changed);
}

}  // namespace qm
