#include "qmlib/services/report_output.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "qmlib/os/cp437.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"
#include "qmlib/services/library.h"

namespace qm {
namespace {

constexpr size_t kPrintBuffer = 1 << 16;
constexpr int kScreenFirstLine = 3;  // title on row 0, headings below
constexpr int kPauseRow = 24;

std::string Centred(std::string_view text, int width) {
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return std::string(static_cast<size_t>(pad), ' ') + std::string(text);
}

std::string Clock(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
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
  printer->WriteAt(printer->Size(), reinterpret_cast<const uint8_t*>(line.data()), line.size());
  printer->Sync();
  return path;
}

ReportOutput::ReportOutput(Library& lib, FileEnv& env, std::string home)
    : lib_(lib), env_(env), home_(std::move(home)) {}

ReportOutput::~ReportOutput() = default;

std::string ReportOutput::Margin() const {
  return std::string(static_cast<size_t>(std::clamp(lib_.ItemValue(items::kHorizontalTab), 0, 40)), ' ');
}

int ReportOutput::Begin(std::string_view title, int width, int printerChoice, int* key) {
  *key = 0;
  title_ = std::string(title);
  width_ = std::clamp(width, 1, 255);
  int choice = printerChoice;
  if (choice != kToPrinter && choice != kToScreen) {
    lib_.OpenWindow(title, 8);
    lib_.Print("Print this report on the Printer or on the Screen ?");
    lib_.NewLine();
    lib_.NewLine();
    lib_.Print("P = printer, S or ENTER = screen : ");
    for (;;) {
      const Reply reply = lib_.InputLine(1);
      if (reply.key == key_codes::kEscape) {
        lib_.CloseWindow();
        *key = key_codes::kEscape;
        return width_;
      }
      if (reply.text == "P" || reply.text == "p") {
        choice = kToPrinter;
      } else if (reply.text.empty() || reply.text == "S" || reply.text == "s") {
        choice = kToScreen;
      } else {
        lib_.Bell();
        lib_.Print("P = printer, S or ENTER = screen : ");
        continue;
      }
      break;
    }
    lib_.CloseWindow();
  }
  toScreen_ = choice == kToScreen;
  active_ = true;
  page_ = 0;
  pageEnded_ = false;
  linesOnPage_ = 0;
  screenLines_ = 0;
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
    while (start < h.size()) {
      size_t end = h.find('\r', start);
      if (end == std::string::npos) end = h.size();
      headings_.push_back(h.substr(start, end - start));
      start = end + 1;
    }
  }
}

int ReportOutput::StartFirstPage() {
  if (toScreen_) {
    ScreenHeader();
  } else {
    if (!printer_) {
      const char* fixed = std::getenv("QM_PRINT");
      if (fixed != nullptr && *fixed != '\0') {
        printPath_ = fixed;
      } else {
        env_.MakeDirectories(home_ + "/PRINT");
        std::string stem;
        for (const char c : title_.substr(0, 20)) stem += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        printPath_ = home_ + "/PRINT/" + Clock("%Y%m%d-%H%M%S-") + (stem.empty() ? "REPORT" : stem) + ".TXT";
      }
      printer_ = env_.Open(printPath_, OpenMode::kReadWriteCreate);
      printOffset_ = printer_->Size();
    }
    PrintHeader();
  }
  return linesOnPage_;
}

// Printed text collects in a buffer that goes to the printer a page at a
// time (and whenever it grows large); a printer that fails keeps the buffer,
// so retrying prints the same lines once, never twice.
void ReportOutput::WritePrinted(std::string_view text) {
  if (!printer_) throw RunTimeError(kErrDeviceIO, "PRN", "printer not ready");
  AppendCp437AsUtf8(pending_, text);
}

void ReportOutput::FlushPrinted() {
  if (pending_.empty()) return;
  if (!printer_) throw RunTimeError(kErrDeviceIO, "PRN", "printer not ready");
  printer_->WriteAt(printOffset_, reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size());
  printOffset_ += pending_.size();
  pending_.clear();
}

// Ends the printed page with a form feed; the next page, with its title and
// headings, starts only when another line is printed, so a report that ends
// right after an eject has no empty page at its end.
void ReportOutput::EndPrintedPage() {
  if (pageEnded_) return;
  WritePrinted("\f");
  pageEnded_ = true;
  linesOnPage_ = 0;
}

void ReportOutput::PrintHeader() {
  ++page_;
  pageEnded_ = false;
  const std::string margin = Margin();
  std::string pageText = "Page " + std::to_string(page_);
  std::string line2 = Centred(title_, width_);
  if (static_cast<int>(line2.size()) + static_cast<int>(pageText.size()) + 1 < width_)
    line2.resize(static_cast<size_t>(width_ - static_cast<int>(pageText.size())), ' ');
  else
    line2 += "  ";
  line2 += pageText;
  WritePrinted(margin + Centred(company_, width_) + "\n");
  WritePrinted(margin + line2 + "\n");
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

void ReportOutput::ScreenHeader() {
  ++page_;
  lib_.ClearScreen();
  lib_.Print(title_.substr(0, 79));
  lib_.NewLine();
  lib_.Print(company_.substr(0, 79));
  lib_.NewLine();
  int row = 2;
  for (const std::string& h : headings_) {
    if (row >= 8) break;
    lib_.Print(h.substr(0, 79));
    lib_.NewLine();
    ++row;
  }
  lib_.SetScrollTop(std::max(kScreenFirstLine, row));
  screenLines_ = 0;
  linesOnPage_ = row;
}

void ReportOutput::Line(std::string_view text) {
  if (toScreen_) {
    lib_.Print(text.substr(0, 79));
    lib_.NewLine();
    return;
  }
  // The page before goes out first; when that fails nothing of this line
  // is taken, so retrying the line prints it once.
  if (pageEnded_ || pending_.size() >= kPrintBuffer) FlushPrinted();
  if (!printer_) throw RunTimeError(kErrDeviceIO, "PRN", "printer not ready");
  if (pageEnded_) PrintHeader();
  const int margin = std::clamp(lib_.ItemValue(items::kHorizontalTab), 0, 40);
  pending_.append(static_cast<size_t>(margin), ' ');
  WritePrinted(text);
  pending_ += '\n';
}

int ReportOutput::Count(int linesJustPrinted, int* key) {
  *key = 0;
  linesOnPage_ += std::max(0, linesJustPrinted);
  if (toScreen_) {
    screenLines_ += std::max(0, linesJustPrinted);
    const int room = kPauseRow - lib_.screen().scrollTop();
    if (screenLines_ >= room) {
      screenLines_ = 0;
      lib_.screen().PutText(kPauseRow, 0, "Press ENTER to continue, F3 to stop", lib_.screen().attribute());
      for (;;) {
        const KeyPress press = lib_.WaitKey();
        if (press.code == key_codes::kF3 || press.code == key_codes::kEscape) {
          *key = key_codes::kEscape;
          break;
        }
        if (press.code == key_codes::kEnter) break;
      }
      lib_.screen().Fill(kPauseRow, 0, kPauseRow, Screen::kColumns - 1, ' ', lib_.screen().attribute());
    }
    return linesOnPage_;
  }
  if (lib_.HaltRequested()) *key = key_codes::kEscape;
  const int last =
      std::clamp(lib_.ItemValue(items::kLastPrintLine) > 0 ? lib_.ItemValue(items::kLastPrintLine) : 51, 1, 100);
  if (linesOnPage_ >= last) EndPrintedPage();
  return linesOnPage_;
}

void ReportOutput::EjectPage(int linesOnPage) {
  if (toScreen_ || linesOnPage <= 0) return;
  EndPrintedPage();
}

int ReportOutput::End(int, int* key) {
  *key = 0;
  if (!active_) return kAskDestination;
  active_ = false;
  if (toScreen_) {
    lib_.NewLine();
    lib_.Print("End of report.  Press ENTER to continue ::");
    for (;;) {
      const KeyPress press = lib_.WaitKey();
      if (press.code == key_codes::kEscape) *key = key_codes::kEscape;
      if (press.code == key_codes::kEnter || press.code == key_codes::kEscape || press.code == key_codes::kF3) break;
    }
    lib_.SetScrollTop(0);
    return kToScreen;
  }
  if (printer_) {
    EndPrintedPage();
    FlushPrinted();
    printer_.reset();
  }
  return kToPrinter;
}

}  // namespace qm
