#include "qmlib/pdf/pdf_report.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <memory>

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
  QmPdfRelease release = nullptr;
  std::string problem;  // why it could not be loaded
};

std::string ModulePath() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  return dir + "/qmpdf.so";
}

const Renderer& Load() {
  static const Renderer loaded = [] {
    Renderer r;
    const std::string path = ModulePath();
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      r.problem = "the PDF module cannot be loaded (" + std::string(why != nullptr ? why : path) + ")";
      return r;
    }
    r.font = reinterpret_cast<QmPdfFont>(::dlsym(module, "qm_pdf_font"));
    r.render = reinterpret_cast<QmPdfRender>(::dlsym(module, "qm_pdf_render"));
    r.release = reinterpret_cast<QmPdfRelease>(::dlsym(module, "qm_pdf_release"));
    if (r.font == nullptr || r.render == nullptr || r.release == nullptr)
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
  const std::unique_ptr<char, QmPdfRelease> held(out, r.release);
  if (out == nullptr) Fail("out of memory");
  std::string answer(out, size);
  if (failed != 0) Fail(answer);
  return answer;
}

}  // namespace

std::string ReportPdfFont() {
  return Ask([](const Renderer& r, char** out, size_t* size) { return r.font(out, size); });
}

std::string RenderReportPdf(std::string_view text, std::string_view title) {
  return Ask([&](const Renderer& r, char** out, size_t* size) {
    return r.render(text.data(), text.size(), title.data(), title.size(), out, size);
  });
}

}  // namespace qm
