#include "reportdefs/proof_print.h"

#include <algorithm>
#include <optional>

#include "records/number_text.h"
#include "reportdefs/file_slots.h"
#include "reportdefs/print_position.h"

namespace qm {
namespace {

constexpr int kDefaultPageWidth = 80;

std::string LineNumber(int line) {
  std::string text = std::to_string(line);
  return text.size() >= 2 ? text : " " + text;
}

// The proof print's printed lines: positions move right along a line, and
// a position the line has already passed continues on the next line.
class ProofPrinter {
 public:
  explicit ProofPrinter(Frame& f) : f_(f) {}

  void At(int position, std::string_view text) {
    if (static_cast<int>(line_.size()) > position - 1) EndLine();
    PutAtPosition(line_, position, text);
  }
  void EndLine() {
    f_.ReportLine(line_);
    f_.CountListed();
    line_.clear();
  }
  void BlankLines(int n) {
    for (int k = 0; k < n; ++k) EndLine();
  }
  // " 0" and the text centred within the page width.
  void Centred(const std::string& text, int width) {
    line_ = " 0";
    const int column = std::max(0, (width - static_cast<int>(text.size())) / 2);
    At(column + 1, text);
    EndLine();
  }

 private:
  Frame& f_;
  std::string line_;
};

struct ProofState {
  std::vector<ReportLineRecord> records;  // the whole file, record r at r - 1
  PageIndex index;
  int fieldCount = 0;
  // The field record in use, remembered: consecutive lines of one field
  // record read it once.
  int fieldNo = 0;
  FieldRecord field;
  ColumnPlaceholders columns;
};

void UseField(Frame& f, ProofState& s, int fieldNo) {
  if (fieldNo == s.fieldNo) return;
  f.files.ReadRecord(kFieldFile, fieldNo);
  s.field = FieldRecord::From(f.files.Buffer(kFieldFile));
  s.columns = MakePlaceholders(s.field);
  s.fieldNo = fieldNo;
}

// The page head; returns the lines printed for it.
int PrintPageHead(Frame& f, ProofPrinter& out, const ProofState& s, int first, int last) {
  int h = 0;
  const ReportLineRecord* heading = nullptr;
  for (int r = first; r <= last && heading == nullptr; ++r) {
    const ReportLineRecord& record = s.records[static_cast<size_t>(r - 1)];
    if (record.Line() == 0 && record.Level() == kLineHeading) heading = &record;
  }
  if (heading != nullptr) {
    const int width = heading->FieldNo() > 0 ? heading->FieldNo() : kDefaultPageWidth;
    if (heading->Sign() == 'Y') {
      out.Centred("Company Name", width);
      ++h;
    }
    for (const std::string& text : {heading->Description(), heading->DataHalf(1), heading->DataHalf(2)}) {
      const std::optional<std::string> shown = HeadingLineText(text, f.SystemDate);
      if (!shown) continue;
      out.Centred(*shown, width);
      ++h;
    }
  } else {
    out.BlankLines(1);
    ++h;
  }
  out.BlankLines(2);
  return h + 2;
}

// The value columns of the field record in use, in tab order: their
// placeholders, or the underlines of a Total Line.
void PrintColumns(ProofPrinter& out, const ProofState& s, bool underline, char sign) {
  for (const int c : s.columns.order) {
    const int tab = s.field.Tab(c);
    if (tab <= 0) continue;
    const size_t k = static_cast<size_t>(c);
    out.At(tab + 2,
           underline ? std::string(s.columns.picture[k].size(), sign == 'G' ? '=' : '-') : s.columns.placeholder[k]);
  }
}

void PrintPageBody(Frame& f, ProofPrinter& out, ProofState& s, int first, int last, int h) {
  for (int r = first; r <= last; ++r) {
    const ReportLineRecord& record = s.records[static_cast<size_t>(r - 1)];
    const int line = record.Line();
    const int level = record.Level();
    if (line == 0 || level == 0 || level > kHighestReportLevel) continue;
    if (line <= f.LinesPerPage) {
      const int b = f.LinesOnPage - h;
      if (b < line) out.BlankLines(line - b);
      if (record.FieldNo() == 0 && level != kLineText) {
        out.At(1, LineNumber(line));
        out.EndLine();
      } else if (record.FieldNo() > 0 && level <= kLinePointer) {
        UseField(f, s, record.FieldNo());
        out.At(1, LineNumber(line));
        if (level == kLineAccount) {
          out.At(s.field.DescTab() + 2, "Account No. " + PrintNumber(Val(record.DataHalf(1))));
        } else {
          out.At(s.field.DescTab() + 2, TextBeforeStar(record.Description()));
        }
        PrintColumns(out, s, false, ' ');
        out.EndLine();
      }
    }
    if (level == kLineText) {
      out.At(1, LineNumber(line));
      out.At(record.FieldNo() + 2, TextBeforeStar(record.Data()));
      out.EndLine();
    } else if (level == kLineTotalLine && record.FieldNo() > 0) {
      UseField(f, s, record.FieldNo());
      out.At(1, LineNumber(line));
      PrintColumns(out, s, true, record.Sign());
      out.EndLine();
    }
  }
}

// The first record of the pages to print that names a field record the
// field file does not hold, or nullptr.
const ReportLineRecord* MissingField(const ProofState& s, int chosenPage) {
  for (int p = 1; p <= s.index.highestPage; ++p) {
    if (chosenPage > 0 && p != chosenPage) continue;
    for (int r = s.index.lastRecord[static_cast<size_t>(p - 1)] + 1; r <= s.index.lastRecord[static_cast<size_t>(p)];
         ++r) {
      const ReportLineRecord& record = s.records[static_cast<size_t>(r - 1)];
      if (record.Line() == 0 || record.Level() == 0 || record.Level() > kLineTotalLine) continue;
      if (record.FieldNo() > s.fieldCount) return &record;
    }
  }
  return nullptr;
}

// All pages (0) or the page the user wants.
int AskPages(Frame& f, int highestPage) {
  f.ClearScreen();
  for (int k = 0; k < 4; ++k) f.NextLine();
  std::string question;
  PutAtPosition(question, 14, "DO YOU WANT TO PRINT ALL PAGES (Y/N)  ? ");
  f.Print(question);
  const Reply all = f.AskYesNo();
  if (all.empty() || all.text[0] != 'N') return 0;
  for (;;) {
    std::string which;
    PutAtPosition(which, 14, "WHAT PAGE DO YOU WANT TO PRINT ? ");
    f.Print(which);
    const double page = f.InputLine().value;
    if (page >= 1 && page <= highestPage) return static_cast<int>(page);
    f.InvalidEntry(0);
  }
}

}  // namespace

ColumnPlaceholders MakePlaceholders(const FieldRecord& record) {
  ColumnPlaceholders p;
  for (int c = 1; c <= kValueColumns; ++c) {
    p.picture[static_cast<size_t>(c)] = PictureProper(record.Format(c));
    p.placeholder[static_cast<size_t>(c)] = p.picture[static_cast<size_t>(c)] + "-";
  }
  // Neighbours change places only when the later tab is smaller, until a
  // pass changes nothing: equal tabs keep their column order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t k = 0; k + 1 < p.order.size(); ++k) {
      if (record.Tab(p.order[k + 1]) < record.Tab(p.order[k])) {
        std::swap(p.order[k], p.order[k + 1]);
        swapped = true;
      }
    }
  }
  return p;
}

PageIndex BuildPageIndex(const std::vector<ReportKey>& keys) {
  PageIndex index;
  for (size_t k = 0; k < keys.size(); ++k) {
    const int page = keys[k].page;
    if (page < 1 || page > kHighestReportPage) continue;
    index.lastRecord[static_cast<size_t>(page)] = static_cast<int>(k + 1);
    index.highestPage = std::max(index.highestPage, page);
  }
  for (int p = 1; p <= kHighestReportPage; ++p)
    if (index.lastRecord[static_cast<size_t>(p)] == 0)
      index.lastRecord[static_cast<size_t>(p)] = index.lastRecord[static_cast<size_t>(p - 1)];
  return index;
}

void PrintDummyReport(Frame& f, ReportDefsContext& c) {
  if (!c.designationChosen || !OpenReportFile(f, c)) OpenClientFiles(f, c);
  ProofState s;
  f.files.CloseDataFile(kFieldFile);
  s.fieldCount = OpenFieldFileToRead(f);
  const int chosenPage = [&] {
    // The highest page is known before the index is built: the records
    // are read once for both.
    const int count = f.files.RecordCount(kReportFile);
    int highest = 0;
    for (int r = 1; r <= count; ++r) {
      f.files.ReadRecord(kReportFile, r);
      s.records.push_back(ReportLineRecord::From(f.files.Buffer(kReportFile)));
      const int page = s.records.back().Page();
      if (page <= kHighestReportPage) highest = std::max(highest, page);
    }
    return AskPages(f, highest);
  }();

  f.ClearScreen();
  std::string loading;
  PutAtPosition(loading, 14, "***** LOADING DATA *****");
  f.Print(loading);
  std::vector<ReportKey> keys;
  keys.reserve(s.records.size());
  for (const ReportLineRecord& record : s.records) keys.push_back(record.Key());
  s.index = BuildPageIndex(keys);

  if (const ReportLineRecord* bad = MissingField(s, chosenPage)) {
    f.NoticeWindow("Field Record Missing", "Page" + PrintNumber(bad->Page()) + "line" + PrintNumber(bad->Line()) +
                                               "names field record" + PrintNumber(bad->FieldNo()) +
                                               "but the field file holds" + PrintNumber(s.fieldCount) +
                                               "records.|Nothing was printed.");
    return;
  }

  f.ClearScreen();
  f.NextLine();
  f.NextLine();
  f.Print("Report currently being printed : DUMMY CUSTOM REPORT");
  for (int k = 0; k < 4; ++k) f.NextLine();
  f.Print("Press <F3> to halt printing :");
  f.lib.Flush();

  f.lib.StoreItemText(2, f.CompanyName);
  // The proof lays out its own pages, so the frame's report start does not
  // run: the spool file is named by client and period here, as every other
  // report's is.
  f.report.SetOrigin(f.Designation, f.Designation.empty() ? "" : f.CurrentPeriod, f.ReportFileName);
  f.report.BeginPlain("DUMMY CUSTOM REPORT", kDefaultPageWidth);
  f.LinesOnPage = 0;
  f.LinesJustPrinted = 0;
  ProofPrinter out(f);
  for (int p = 1; p <= s.index.highestPage; ++p) {
    if (chosenPage == 0 || p == chosenPage) {
      const int first = s.index.lastRecord[static_cast<size_t>(p - 1)] + 1;
      const int last = s.index.lastRecord[static_cast<size_t>(p)];
      if (last - first >= 2) {
        const int h = PrintPageHead(f, out, s, first, last);
        PrintPageBody(f, out, s, first, last, h);
      }
    }
    if (p != kHighestReportPage) f.EjectIfUsed();
  }
  f.EndReport();
}

}  // namespace qm
