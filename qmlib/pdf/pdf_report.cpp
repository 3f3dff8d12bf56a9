/*
 * Turns report text, with or without pages of charts, into PDF bytes by way of a renderer loaded
 * at run time. Each public call goes through Ask, which gets the module's functions from Load,
 * makes the call, copies the answer and hands the module's buffer back. Charts are first checked
 * and flattened into plain C structures that must stay alive until the module returns. A failure
 * at any of these steps reaches the caller as a device I/O RunTimeError.
 */
#include "qmlib/pdf/pdf_report.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <memory>
#include <vector>

#include "qmlib/os/run_time_error.h"
#include "qmlib/pdfcairo/pdf_module.h"

namespace qm {
namespace {

// The renderer is the module qmpdf.so in the program's own directory,
// loaded at the first PDF (and kept for the rest of the run).  A program
// that makes no PDF never maps cairo and the libraries it brings.
struct Renderer {
  QmPdfFont font = nullptr;
  QmPdfRender render = nullptr;
  QmPdfRenderCharts renderCharts = nullptr;
  QmPdfRelease release = nullptr;
  std::string problem;  // why it could not be loaded
};

// For a program at /opt/app/bin/ledger this gives /opt/app/bin/qmpdf.so. If the link cannot be
// read, the result is ./qmpdf.so, which depends on the working directory.
std::string ModulePath() {
  char self[PATH_MAX];
  // readlink writes no terminating NUL, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  return dir + "/qmpdf.so";
}

// The static is initialised once, even with several threads calling, and a failure is kept too:
// later calls report the same problem without trying again.
const Renderer& Load() {
  static const Renderer loaded = [] {
    Renderer r;
    const std::string path = ModulePath();
    // RTLD_NOW resolves the module's functions here, so a missing one fails the load instead of
    // ending the program in the middle of a report. RTLD_LOCAL keeps its symbols out of the lookup
    // for libraries loaded later.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      r.problem = "the PDF module cannot be loaded (" + std::string(why != nullptr ? why : path) + ")";
      return r;
    }
    r.font = reinterpret_cast<QmPdfFont>(::dlsym(module, "qm_pdf_font"));
    r.render = reinterpret_cast<QmPdfRender>(::dlsym(module, "qm_pdf_render"));
    r.renderCharts = reinterpret_cast<QmPdfRenderCharts>(::dlsym(module, "qm_pdf_render_charts"));
    r.release = reinterpret_cast<QmPdfRelease>(::dlsym(module, "qm_pdf_release"));
    if (r.font == nullptr || r.render == nullptr || r.renderCharts == nullptr || r.release == nullptr)
      r.problem = "the PDF module " + path + " is not this program's";
    return r;
  }();
  return loaded;
}

[[noreturn]] void Fail(std::string_view what) {
  throw RunTimeError(kErrDeviceIO, "PDF", "cannot make the PDF: " + std::string(what));
}

// Calls one of the module's functions and takes its answer (or reason).
template <typename Call>
std::string Ask(Call call) {
  const Renderer& r = Load();
  if (!r.problem.empty()) Fail(r.problem);
  char* out = nullptr;
  size_t size = 0;
  const int failed = call(r, &out, &size);
  // Takes the buffer before anything below can throw. It came from the module's malloc, so it goes
  // back through the module's own release; a null pointer is not released.
  const std::unique_ptr<char, QmPdfRelease> held(out, r.release);
  // The module leaves the pointer null when it cannot allocate even its answer, so this must come
  // before the copy. Otherwise a failed call's buffer holds the reason, which becomes the error
  // text.
  if (out == nullptr) Fail("out of memory");
  std::string answer(out, size);
  if (failed != 0) Fail(answer);
  return answer;
}

// The chart pages as the module's plain structures, pointing into the
// pages given (which outlive the call) and into arrays kept here.
class ChartPagesForModule {
 public:
  explicit ChartPagesForModule(std::span<const PdfChartPage> pages) {
    for (const PdfChartPage& page : pages) {
      QmPdfChartPage out{};
      // A negative page counts as 0, which the renderer draws ahead of the first report page; a
      // plain cast would give a huge number and put the charts last.
      out.afterPage = page.afterPage < 0 ? 0 : static_cast<size_t>(page.afterPage);
      out.headingCount = page.heading.size();
      out.heading = Texts(page.heading);
      if (page.columns) out.columns = &columns_.emplace_back(Columns(*page.columns));
      if (page.pairs) out.pairs = &pairs_.emplace_back(Pairs(*page.pairs));
      pages_.push_back(out);
    }
  }
  const QmPdfChartPage* data() const { return pages_.data(); }
  size_t size() const { return pages_.size(); }

 private:
  // The array is filled before its address is taken, since growing it could move it.
  const char* const* Texts(const std::vector<std::string>& texts) {
    std::vector<const char*>& out = texts_.emplace_back();
    for (const std::string& t : texts) out.push_back(t.c_str());
    return out.data();
  }
  static void Check(bool ok, const std::string& chart, const char* what) {
    if (!ok) Fail("the chart \"" + chart + "\" has " + what);
  }
  QmPdfSeries Series(const PdfSeries& s, size_t count, const std::string& chart) {
    // The module reads one value per category or item with no length to check against: with 12
    // categories and 11 values it would read past the end.
    Check(s.values.size() == count, chart, "a series of another length than its categories");
    return {s.name.c_str(), s.values.data()};
  }
  QmPdfColumnChart Columns(const PdfColumnChart& c) {
    const size_t n = c.categories.size();
    Check(c.drawn.size() == n, c.title, "not one drawn flag per category");
    // The renderer has one colour per bar series and would leave out the excess, so too many are
    // refused here.
    Check(c.bars.size() <= kQmPdfMostBars, c.title, "more bars than it has colours");
    QmPdfColumnChart out{};
    out.title = c.title.c_str();
    out.categoryCount = n;
    out.categories = Texts(c.categories);
    std::vector<unsigned char>& drawn = flags_.emplace_back();
    for (const bool d : c.drawn) drawn.push_back(d ? 1 : 0);
    out.drawn = drawn.data();
    std::vector<QmPdfSeries>& bars = series_.emplace_back();
    for (const PdfSeries& s : c.bars) bars.push_back(Series(s, n, c.title));
    out.barCount = bars.size();
    out.bars = bars.data();
    // A one-element vector gives the line a lasting address. Adding it to the deque leaves the
    // bars' array where it is; without a line the pointer stays null.
    if (c.line) out.line = &series_.emplace_back(1, Series(*c.line, n, c.title)).front();
    out.tickCount = c.ticks.size();
    out.ticks = Ticks(c.ticks);
    out.noteCount = c.notes.size();
    out.notes = Texts(c.notes);
    return out;
  }
  QmPdfPairChart Pairs(const PdfPairChart& c) {
    const size_t n = c.items.size();
    Check(c.remarks.size() == n, c.title, "not one remark per item");
    QmPdfPairChart out{};
    out.title = c.title.c_str();
    out.itemCount = n;
    out.items = Texts(c.items);
    out.first = Series(c.first, n, c.title);
    out.second = Series(c.second, n, c.title);
    out.remarkCaption = c.remarkCaption.c_str();
    out.remarks = Texts(c.remarks);
    out.tickCount = c.ticks.size();
    out.ticks = Ticks(c.ticks);
    out.noteCount = c.notes.size();
    out.notes = Texts(c.notes);
    return out;
  }
  const QmPdfTick* Ticks(const std::vector<PdfTick>& ticks) {
    std::vector<QmPdfTick>& out = ticks_.emplace_back();
    for (const PdfTick& t : ticks) out.push_back({t.value, t.label.c_str()});
    return out.data();
  }

  // Deques: what is kept never moves while more is added.
  std::deque<std::vector<const char*>> texts_;
  std::deque<std::vector<unsigned char>> flags_;
  std::deque<std::vector<QmPdfSeries>> series_;
  std::deque<std::vector<QmPdfTick>> ticks_;
  std::deque<QmPdfColumnChart> columns_;
  std::deque<QmPdfPairChart> pairs_;
  // A vector because the module takes the pages as one contiguous array; it may move while
  // growing, as its address is taken only after construction.
  std::vector<QmPdfChartPage> pages_;
};

}  // namespace

std::string ReportPdfFont() {
  return Ask([](const Renderer& r, char** out, size_t* size) { return r.font(out, size); });
}

std::string RenderReportPdf(std::string_view text, std::string_view title) {
  return Ask([&](const Renderer& r, char** out, size_t* size) {
    return r.render(text.data(), text.size(), title.data(), title.size(), out, size);
  });
}

std::string RenderReportPdf(std::string_view text, std::string_view title, std::span<const PdfChartPage> charts) {
  // A named local, so that the arrays outlive the module call; a mismatched chart throws here,
  // before the module is loaded.
  const ChartPagesForModule pages(charts);
  return Ask([&](const Renderer& r, char** out, size_t* size) {
    return r.renderCharts(text.data(), text.size(), title.data(), title.size(), pages.data(), pages.size(), out, size);
  });
}

}  // namespace qm
