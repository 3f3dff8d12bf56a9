// The PDF renderer module: cairo's PDF surface and a monospaced font found
// through fontconfig, behind the plain functions of pdf_module.h.
#include "qmlib/pdfcairo/pdf_module.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/pdfcairo/pdf_chart_page.h"

namespace {

constexpr double kPaperWidth = 612, kPaperHeight = 792;  // US Letter, points
constexpr double kMargin = 36;                           // half an inch
constexpr double kLargestFont = 11;
constexpr double kLineSpacing = 1.18;  // line height as a multiple of the font size
constexpr int kFewestColumns = 80;
constexpr int kFewestLines = 66;

[[noreturn]] void Fail(std::string_view what) { throw std::runtime_error(std::string(what)); }

// Characters, not bytes: the text is UTF-8.
int Columns(std::string_view line) {
  int n = 0;
  for (const char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::vector<std::vector<std::string_view>> Pages(std::string_view text) {
  std::vector<std::vector<std::string_view>> pages(1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\n\f", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end > start || (end < text.size() && text[end] == '\n')) pages.back().push_back(line);
    if (end < text.size() && text[end] == '\f') pages.emplace_back();
    start = end + 1;
  }
  // A form feed at the very end closes the last page; it starts no new one.
  while (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

std::string ReportPdfFont() {
  // The process's own configuration, the one cairo uses too.
  if (FcInit() == FcFalse) Fail("fontconfig cannot be loaded");
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) Fail("fontconfig cannot be loaded");
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono:spacing=mono"));
  std::string family;
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match != nullptr) {
      FcChar8* name = nullptr;
      int spacing = 0;
      if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
          FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO)
        family = reinterpret_cast<const char*>(name);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  if (family.empty()) Fail("fontconfig finds no monospaced font (install fonts-dejavu-core)");
  return family;
}

// The report's pages, with the pages of charts each after the report page
// it names (after the last when the report has fewer).  The report's pages
// keep their paper and font whatever the charts between them.
std::string RenderReportPdf(std::string_view text, std::string_view title, const QmPdfChartPage* charts,
                            size_t chartCount) {
  const auto pages = Pages(text);
  int columns = kFewestColumns, lines = kFewestLines;
  for (const auto& page : pages) {
    lines = std::max(lines, static_cast<int>(page.size()));
    for (const std::string_view line : page) columns = std::max(columns, Columns(line));
  }
  const bool landscape = columns > kFewestColumns;
  const double width = landscape ? kPaperHeight : kPaperWidth;
  const double height = landscape ? kPaperWidth : kPaperHeight;
  const std::string family = ReportPdfFont();

  std::string pdf;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_pdf_surface_create_for_stream(Collect, &pdf, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    Fail(cairo_status_to_string(cairo_surface_status(surface.get())));
  const std::string titleText(title);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, titleText.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Quillmark General Ledger");
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  cairo_select_font_face(cr.get(), family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr.get(), 1);
  cairo_text_extents_t one{};
  cairo_text_extents(cr.get(), "M", &one);
  const double advance = one.x_advance > 0 ? one.x_advance : 0.6;
  const double size = std::min(
      {kLargestFont, (width - 2 * kMargin) / (columns * advance), (height - 2 * kMargin) / (lines * kLineSpacing)});
  cairo_font_extents_t font{};

  // The chart pages due after `drawn` report pages; when the report is
  // done, those that name a page beyond its last.
  const auto drawCharts = [&](size_t drawn, bool done) {
    for (size_t k = 0; k < chartCount; ++k) {
      const size_t after = charts[k].afterPage;
      if (done ? after > drawn : after == drawn) {
        cairo_pdf_surface_set_size(surface.get(), qmpdfcairo::kLandscapeWidth, qmpdfcairo::kLandscapeHeight);
        qmpdfcairo::DrawChartPages(cr.get(), charts[k], family);
        cairo_pdf_surface_set_size(surface.get(), width, height);
      }
    }
  };
  size_t drawn = 0;
  drawCharts(drawn, false);
  for (const auto& page : pages) {
    // Each page sets its own font: a page of charts before it used others.
    cairo_select_font_face(cr.get(), family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), size);
    cairo_font_extents(cr.get(), &font);
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    double y = kMargin + font.ascent;
    for (const std::string_view line : page) {
      if (!line.empty()) {
        const std::string utf8(line);
        cairo_move_to(cr.get(), kMargin, y);
        cairo_show_text(cr.get(), utf8.c_str());
      }
      y += size * kLineSpacing;
    }
    cairo_show_page(cr.get());
    drawCharts(++drawn, false);
  }
  drawCharts(drawn, true);
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) Fail(cairo_status_to_string(cairo_status(cr.get())));
  cr.reset();
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    Fail(cairo_status_to_string(cairo_surface_status(surface.get())));
  surface.reset();
  return pdf;
}

// The bytes in memory from malloc, for the caller to give back with
// qm_pdf_release; 1 when there is no memory for them.
int Hand(const std::string& bytes, char** out, size_t* size) {
  *out = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (*out == nullptr) return 1;
  std::memcpy(*out, bytes.data(), bytes.size());
  (*out)[bytes.size()] = '\0';
  *size = bytes.size();
  return 0;
}

template <typename Work>
int Answer(char** out, size_t* size, Work work) {
  *out = nullptr;
  *size = 0;
  try {
    return Hand(work(), out, size);
  } catch (const std::exception& e) {
    Hand(e.what(), out, size);
  } catch (...) {
    Hand("an unknown failure", out, size);
  }
  return 1;
}

}  // namespace

extern "C" {

int qm_pdf_font(char** out, size_t* size) {
  return Answer(out, size, [] { return ReportPdfFont(); });
}

int qm_pdf_render(const char* text, size_t textSize, const char* title, size_t titleSize, char** out, size_t* size) {
  return Answer(out, size, [&] {
    return RenderReportPdf(std::string_view(text, textSize), std::string_view(title, titleSize), nullptr, 0);
  });
}

int qm_pdf_render_charts(const char* text, size_t textSize, const char* title, size_t titleSize,
                         const QmPdfChartPage* pages, size_t pageCount, char** out, size_t* size) {
  return Answer(out, size, [&] {
    return RenderReportPdf(std::string_view(text, textSize), std::string_view(title, titleSize), pages, pageCount);
  });
}

void qm_pdf_release(char* bytes) { std::free(bytes); }

}  // extern "C"
