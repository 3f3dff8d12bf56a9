#include "qmlib/services/report_output.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "qmlib/os/cp437.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/pdf/pdf_report.h"
#include "qmlib/services/items.h"
#include "qmlib/services/library.h"

namespace qm {
namespace {

// 65536 bytes. Line compares the buffer with this before adding, so the buffer may grow past it by
// what one call adds.
constexpr size_t kPrintBuffer = 1 << 16;

// A 10-character text in width 80 gets 35 blanks in front. Text wider than the page gets none and
// is not cut.
std::string Centred(std::string_view text, int width) {
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return std::string(static_cast<size_t>(pad), ' ') + std::string(text);
}

// `left` with `right` ending at the report's right edge (or two blanks
// after `left` when there is no room).
std::string WithRight(std::string left, std::string_view right, int width) {
  if (right.empty()) return left;
  // Keeps at least two blanks between the parts: in width 80 with "Page 1", a left part of 72 is
  // padded to 74, while one of 73 just gets two blanks and runs over the edge.
  if (static_cast<int>(left.size()) + static_cast<int>(right.size()) + 1 < width)
    left.resize(static_cast<size_t>(width - static_cast<int>(right.size())), ' ');
  else
    left += "  ";
  return left + std::string(right);
}

// The result must fit 32 bytes with its terminator; the longest format used here yields 16
// characters.
std::string Clock(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
}

bool EndsWithPdf(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdf";
}

}  // namespace

std::string SendLineToPrinter(FileEnv& env, const std::string& home, std::string_view bytes) {
  std::string path;
  const char* fixed = std::getenv("QM_PRINT");
  if (fixed != nullptr && *fixed != '\0') {
    path = fixed;
  } else {
    env.MakeDirectories(home + "/PRINT");
    path = home + "/PRINT/" + Clock("%Y%m%d-%H%M%S-") + "PRINTER_CODES.PRN";
  }
  std::string line(bytes);
  line += "\r\n";
  auto printer = env.Open(path, OpenMode::kReadWriteCreate);
  // Writing at the current size appends, so codes already in the file stay in front of this line.
  printer->WriteAt(printer->Size(), reinterpret_cast<const uint8_t*>(line.data()), line.size());
  printer->Sync();
  return path;
}

ReportOutput::ReportOutput(Library& lib, FileEnv& env, std::string home)
    : lib_(lib), env_(env), home_(std::move(home)), viewer_(lib) {}

ReportOutput::~ReportOutput() = default;

// The clamp also keeps a negative setting from becoming a huge count in the cast to size_t.
std::string ReportOutput::Margin() const {
  return std::string(static_cast<size_t>(std::clamp(lib_.ItemValue(items::kHorizontalTab), 0, 40)), ' ');
}

int ReportOutput::Begin(std::string_view title, int width, int printerChoice, int* key) {
  *key = 0;
  // A report the work before left open (abandoned) goes no further.
  if (active_ || viewer_.active()) Abandon();
  title_ = std::string(title);
  width_ = std::clamp(width, 1, 255);
  int choice = printerChoice;
  if (choice != kToPrinter && choice != kToScreen) {
    const char* options =
        lastAnswer_ == kToPrinter ? "P or ENTER = printer, S = screen : " : "P = printer, S or ENTER = screen : ";
    lib_.OpenWindow(title, 8);
    lib_.Print("Print this report on the Printer or on the Screen ?");
    lib_.NewLine();
    lib_.NewLine();
    lib_.Print(options);
    for (;;) {
      const TypedReply reply = lib_.InputLine(1);
      if (reply.key == key_codes::kEscape) {
        lib_.CloseWindow();
        *key = key_codes::kEscape;
        return width_;
      }
      if (reply.text == "P" || reply.text == "p") {
        choice = kToPrinter;
      } else if (reply.text == "S" || reply.text == "s") {
        choice = kToScreen;
      } else if (reply.text.empty()) {
        choice = lastAnswer_;
      } else {
        lib_.Bell();
        lib_.Print(options);
        continue;
      }
      break;
    }
    lib_.CloseWindow();
    lastAnswer_ = choice;
  }
  toScreen_ = choice == kToScreen;
  plain_ = false;
  active_ = true;
  delivering_ = false;
  page_ = 0;
  pageEnded_ = false;
  linesOnPage_ = 0;
  return toScreen_ ? -width_ : width_;
}

void ReportOutput::SetHeadings(std::string_view title, std::span<const std::string> headings,
                               std::string_view company) {
  title_ = std::string(title);
  company_ = std::string(company);
  headings_.clear();
  // A heading may hold line breaks ("\r"): each part is a printed line.
  for (const std::string& h : headings) {
    size_t start = 0;
    // "A\rB" gives two lines and "A\r\rB" an empty one between them; a trailing "\r" adds nothing,
    // and an empty heading gives no line.
    while (start < h.size()) {
      size_t end = h.find('\r', start);
      if (end == std::string::npos) end = h.size();
      headings_.push_back(h.substr(start, end - start));
      start = end + 1;
    }
  }
}

void ReportOutput::SetOrigin(std::string_view designation, std::string_view period, std::string_view fileName) {
  designation_ = std::string(designation);
  period_ = std::string(period);
  fileName_ = std::string(fileName);
}

// Opens the printer at once, so a client or period set after this call no longer reaches the file
// name. The page count starts at 1 because no PrintHeader will raise it.
void ReportOutput::BeginPlain(std::string_view title, int width) {
  title_ = std::string(title);
  width_ = std::clamp(width, 1, 255);
  headings_.clear();
  toScreen_ = false;
  plain_ = true;
  active_ = true;
  page_ = 1;
  pageEnded_ = false;
  linesOnPage_ = 0;
  if (!printer_) OpenPrinter();
}

int ReportOutput::StartFirstPage() {
  if (toScreen_) {
    ++page_;
    std::vector<std::string> rows = {title_, company_};
    for (const std::string& h : headings_) rows.push_back(h);
    // Without headings an empty third row follows the title and the company.
    if (rows.size() < 3) rows.emplace_back();
    viewer_.Begin(std::move(rows));
    linesOnPage_ = std::min(static_cast<int>(headings_.size()) + 2, ReportViewer::kMaxHeadingRows);
    return linesOnPage_;
  }
  if (!printer_) OpenPrinter();
  PrintHeader();
  return linesOnPage_;
}

// The file this report's lines go to, and what becomes of it at the end.
void ReportOutput::OpenPrinter() {
  const char* fixed = std::getenv("QM_PRINT");
  pdfPath_.clear();
  if (fixed != nullptr && *fixed != '\0') {
    collecting_ = true;
    destination_ = PrintDestination{};
    printPath_ = fixed;
    if (EndsWithPdf(printPath_)) {
      pdfPath_ = printPath_;
      printPath_ = printPath_.substr(0, printPath_.size() - 4) + ".txt";
      destination_.kind = PrintDestination::kPdf;
    }
  } else {
    collecting_ = false;
    destination_ = ChoosePrintDestination(env_, home_, lib_.ItemText(items::kPrinterDevice));
    const std::string dir = home_ + "/PRINT";
    const std::string stem =
        SpoolStem(std::time(nullptr), designation_, period_, fileName_.empty() ? title_ : fileName_);
    if (destination_.kind == PrintDestination::kPdf) {
      // The text waits beside the PDF it becomes; both names are free.
      pdfPath_ = NewSpoolFile(env_, dir, stem, ".pdf");
      const std::string pdfStem = pdfPath_.substr(dir.size() + 1, pdfPath_.size() - dir.size() - 5);
      printPath_ = dir + "/" + pdfStem + ".txt";
      if (!CreateIfFree(env_, printPath_)) printPath_ = NewSpoolFile(env_, dir, pdfStem + "-text", ".txt");
    } else {
      printPath_ = NewSpoolFile(env_, dir, stem, ".txt");
    }
  }
  printer_ = env_.Open(printPath_, OpenMode::kReadWriteCreate);
  printOffset_ = printer_->Size();
  reportStart_ = printOffset_;
}

// Printed text collects in a buffer that goes to the printer whenever it
// grows large and when the report ends: a long report is a few large
// writes, not one a page.  A printer that fails keeps the buffer, so
// retrying prints the same lines once, never twice.
void ReportOutput::WritePrinted(std::string_view text) {
  if (!printer_) throw RunTimeError(kErrDeviceIO, "PRN", "printer not ready");
  AppendCp437AsUtf8(pending_, text);
}

void ReportOutput::FlushPrinted() {
  if (pending_.empty()) return;
  if (!printer_) throw RunTimeError(kErrDeviceIO, "PRN", "printer not ready");
  // The offset and the buffer change only after the write has returned. If it throws, the next
  // attempt writes the same bytes at the same place, over anything half written.
  printer_->WriteAt(printOffset_, reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size());
  printOffset_ += pending_.size();
  pending_.clear();
}

// Ends the printed page with a form feed; the next page, with its title and
// headings, starts only when another line is printed, so a report that ends
// right after an eject has no empty page at its end.
void ReportOutput::EndPrintedPage() {
  // Lets Count, EjectPage and End all ask for the end of a page while a single form feed is
  // written.
  if (pageEnded_) return;
  WritePrinted("\f");
  pageEnded_ = true;
  linesOnPage_ = 0;
}

void ReportOutput::PrintHeader() {
  ++page_;
  pageEnded_ = false;
  const std::string margin = Margin();
  // "1226" is shown as "Period 12/26"; a period of another length is left out.
  const std::string period =
      period_.size() == 4 ? "Period " + period_.substr(0, 2) + "/" + period_.substr(2) : std::string();
  WritePrinted(margin + WithRight(Centred(company_, width_), period, width_) + "\n");
  WritePrinted(margin + WithRight(Centred(title_, width_), "Page " + std::to_string(page_), width_) + "\n");
  // Restarts the count for the page. With the run line and three headings it reaches 2 + 1 + 1 + 3
  // = 7 before the first report line.
  linesOnPage_ = 2;
  if (lib_.ItemText(items::kRunInfo) == "Y") {
    WritePrinted(margin + "Run " + lib_.ItemText(items::kSystemDate) + " " + Clock("%H:%M") + "  User " +
                 std::to_string(lib_.ItemValue(items::kNetworkUser)) + "\n");
    ++linesOnPage_;
  }
  WritePrinted("\n");
  ++linesOnPage_;
  for (const std::string& h : headings_) {
    WritePrinted(margin + h + "\n");
    ++linesOnPage_;
  }
}

void ReportOutput::Line(std::string_view text) {
  if (toScreen_) {
    viewer_.Add(text);
    return;
  }
  // What collected goes out first once it is large; when that fails
  // nothing of this line is taken, so retrying the line prints it once.
  if (pending_.size() >= kPrintBuffer) FlushPrinted();
  if (!printer_) throw RunTimeError(kErrDeviceIO, "PRN", "printer not ready");
  if (pageEnded_ && plain_) {
    ++page_;
    pageEnded_ = false;
  }
  if (pageEnded_) PrintHeader();
  const int margin = std::clamp(lib_.ItemValue(items::kHorizontalTab), 0, 40);
  pending_.append(static_cast<size_t>(margin), ' ');
  WritePrinted(text);
  pending_ += '\n';
}

int ReportOutput::Count(int linesJustPrinted, int* key) {
  *key = 0;
  linesOnPage_ += std::max(0, linesJustPrinted);
  // The viewer's stop belongs to the report it showed: a printed report
  // after one stopped on the screen runs to its end.
  if ((toScreen_ && viewer_.halted()) || lib_.HaltRequested()) *key = key_codes::kEscape;
  if (!active_ || toScreen_ || !printer_) return linesOnPage_;
  if (plain_) return linesOnPage_;
  const int last =
      std::clamp(lib_.ItemValue(items::kLastPrintLine) > 0 ? lib_.ItemValue(items::kLastPrintLine) : 51, 1, 100);
  if (linesOnPage_ >= last) EndPrintedPage();
  return linesOnPage_;
}

void ReportOutput::EjectPage(int linesOnPage) {
  // The caller's count serves only as a test for an empty page; linesOnPage_ is not consulted.
  if (toScreen_ || !printer_ || linesOnPage <= 0) return;
  EndPrintedPage();
}

int ReportOutput::End(int, int* key) {
  *key = 0;
  if (!active_) return kAskDestination;
  if (toScreen_) {
    active_ = false;
    if (viewer_.Finish("End of report.  Press ENTER to continue :") == key_codes::kEscape) *key = key_codes::kEscape;
    lib_.SetScrollTop(0);
    return kAskDestination;
  }
  if (printer_) {
    if (!plain_) EndPrintedPage();
    FlushPrinted();
    printer_.reset();
    delivering_ = true;
  }
  if (delivering_) {
    Deliver();
    delivering_ = false;
  }
  active_ = false;
  lib_.ShowNotice(notice_);
  return kAskDestination;
}

std::string ReportOutput::ReadBack(const std::string& path, uint64_t from) {
  auto file = env_.Open(path, OpenMode::kReadOnly);
  const uint64_t size = file->Size();
  // Comparing first keeps the unsigned subtraction from wrapping when the file is shorter than
  // `from`; the resize below then trims the text to the bytes really read.
  std::string text(static_cast<size_t>(size > from ? size - from : 0), '\0');
  text.resize(file->ReadAt(from, reinterpret_cast<uint8_t*>(text.data()), text.size()));
  return text;
}

// With home "/q", "/q/PRINT/A.txt" is shown as "PRINT/A.txt"; a path outside home is shown whole.
std::string ReportOutput::Shown(const std::string& path) const {
  const std::string prefix = home_ + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

// Hands the closed report on.  Each step can be retried: the text file is
// complete before anything here starts, and a PDF or a print request is
// made from it as a whole.
void ReportOutput::Deliver() {
  switch (destination_.kind) {
    case PrintDestination::kSpool:
      notice_ = "Report printed to " + Shown(printPath_);
      break;
    case PrintDestination::kPdf: {
      const uint64_t from = collecting_ ? 0 : reportStart_;
      const std::string text = ReadBack(printPath_, from);
      std::vector<PdfChartPage> charts;
      for (const auto& [offset, page] : charts_) {
        charts.push_back(page);
        const size_t upTo = static_cast<size_t>(std::min<uint64_t>(offset > from ? offset - from : 0, text.size()));
        charts.back().afterPage = static_cast<int>(std::count(text.begin(), text.begin() + upTo, '\f'));
      }
      const std::string pdf = charts.empty() ? RenderReportPdf(text, title_) : RenderReportPdf(text, title_, charts);
      auto file = env_.Open(pdfPath_, OpenMode::kReadWriteCreate);
      file->Truncate(0);
      file->WriteAt(0, reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size());
      file.reset();
      // A PDF per report replaces its text; the run's collection keeps it
      // and its charts.
      if (!collecting_) {
        env_.Remove(printPath_);
        charts_.clear();
      }
      notice_ = "Report printed to " + Shown(pdfPath_);
      break;
    }
    case PrintDestination::kQueue: {
      const std::string said = SendToPrintQueue(destination_.queue, title_, ReadBack(printPath_, reportStart_));
      notice_ = "Report sent to printer queue " + destination_.queue + (said.empty() ? "" : " (" + said + ")");
      break;
    }
  }
}

void ReportOutput::ShowLine(std::string_view text) {
  if (!viewer_.active()) viewer_.BeginFromScreen();
  viewer_.Add(text);
}

int ReportOutput::EndShown(std::string_view prompt, int roomAfter) {
  // With no line shown there is nothing to wait for, and the caller gets the same answer as if
  // ENTER had been pressed.
  if (!viewer_.active()) return key_codes::kEnter;
  return viewer_.Finish(prompt, roomAfter);
}

bool ReportOutput::makesPdf() const {
  return active_ && !toScreen_ && printer_ != nullptr && destination_.kind == PrintDestination::kPdf;
}

void ReportOutput::AddChartPage(PdfChartPage page) {
  if (makesPdf()) charts_.emplace_back(printOffset_ + pending_.size(), std::move(page));
}

void ReportOutput::Abandon() {
  viewer_.Reset();
  const bool printing = printer_ != nullptr || delivering_;
  // The charts of a printed report abandoned go with it.
  if (printing) std::erase_if(charts_, [&](const auto& c) { return !collecting_ || c.first >= reportStart_; });
  if (printer_) {
    try {
      EndPrintedPage();
      FlushPrinted();
    } catch (const RunTimeError&) {
      // What the printer would not take is lost with the work abandoned.
    }
    printer_.reset();
  }
  if (printing && !collecting_) RemoveAbandonedFiles();
  pending_.clear();
  active_ = false;
  delivering_ = false;
  toScreen_ = false;
}

// A PDF is made only from the whole report: an abandoned one was never
// made (its name reserved empty, or written part way by a failing
// delivery), and its text was only the way there.  A text file keeps what
// was printed, unless nothing was (a full disk from the first line).
void ReportOutput::RemoveAbandonedFiles() {
  const auto remove = [&](const std::string& path) {
    try {
      if (env_.Exists(path)) env_.Remove(path);
    } catch (const RunTimeError&) {
      // Left in the spool directory: nothing reads it.
    }
  };
  if (destination_.kind == PrintDestination::kPdf) {
    remove(pdfPath_);
    remove(printPath_);
    return;
  }
  try {
    if (env_.Exists(printPath_) && env_.Open(printPath_, OpenMode::kReadOnly)->Size() == 0) remove(printPath_);
  } catch (const RunTimeError&) {
  }
}

}  // namespace qm
