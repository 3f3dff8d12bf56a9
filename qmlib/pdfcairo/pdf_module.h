// The PDF renderer module's functions (plain C, for loading at run time).
//
// Each of qm_pdf_font, qm_pdf_render and qm_pdf_render_charts returns 0
// with *out (of *size bytes, NUL-terminated) holding its answer, or 1 with
// *out holding the reason it failed (or nullptr when not even that could
// be made); *out is given back with qm_pdf_release.  No exception leaves
// the module.
#pragma once

#include <stddef.h>

extern "C" {

// A mark on a chart's value axis: where it stands and its label, written
// as the caller's amounts are (the module formats no number).
struct QmPdfTick {
  double value;
  const char* label;
};

// One series of a chart: its name in the legend and one value per
// category (or per item).
struct QmPdfSeries {
  const char* name;
  const double* values;
};

// Vertical bars, side by side in each category (the months), and a line
// through the categories: series k of `bars` is filled with
// kQmPdfBarColours[k], the line is drawn in black with round marks.  A
// category whose `drawn` is 0 shows neither bars nor a mark, and the line
// breaks there.  The ticks, lowest first, span the value axis.  Each note
// is a line of text under the chart.
struct QmPdfColumnChart {
  const char* title;
  size_t categoryCount;
  const char* const* categories;
  const unsigned char* drawn;
  size_t barCount;  // at most kQmPdfMostBars
  const QmPdfSeries* bars;
  const QmPdfSeries* line;  // nullptr: no line
  size_t tickCount;
  const QmPdfTick* ticks;
  size_t noteCount;
  const char* const* notes;
};

// Horizontal bars in pairs, one pair per item (named at its left): the
// first series above in kQmPdfPairColours[0], the second below in
// kQmPdfPairColours[1], and each item's remark printed at the right of its
// pair under `remarkCaption`.  The ticks, lowest first, span the value
// axis.  Items that do not fit under what else the page holds go on to
// pages of their own.
struct QmPdfPairChart {
  const char* title;
  size_t itemCount;
  const char* const* items;
  QmPdfSeries first;
  QmPdfSeries second;
  const char* remarkCaption;
  const char* const* remarks;
  size_t tickCount;
  const QmPdfTick* ticks;
  size_t noteCount;
  const char* const* notes;
};

// A page of charts (US Letter, landscape): the heading lines centred at
// the top, then the column chart and the pair chart (either may be
// nullptr), drawn after `afterPage` pages of the report text (or after its
// last when it has fewer).  Every text is UTF-8.
struct QmPdfChartPage {
  size_t afterPage;
  size_t headingCount;
  const char* const* heading;
  const QmPdfColumnChart* columns;
  const QmPdfPairChart* pairs;
};

// The font family used, as fontconfig resolves a monospaced face.
int qm_pdf_font(char** out, size_t* size);
// The PDF bytes for the report text; the title becomes the document's.
int qm_pdf_render(const char* text, size_t textSize, const char* title, size_t titleSize, char** out, size_t* size);
// The same with pages of charts among the report's pages.
int qm_pdf_render_charts(const char* text, size_t textSize, const char* title, size_t titleSize,
                         const QmPdfChartPage* pages, size_t pageCount, char** out, size_t* size);
void qm_pdf_release(char* bytes);

using QmPdfFont = int (*)(char**, size_t*);
using QmPdfRender = int (*)(const char*, size_t, const char*, size_t, char**, size_t*);
using QmPdfRenderCharts = int (*)(const char*, size_t, const char*, size_t, const QmPdfChartPage*, size_t, char**,
                                  size_t*);
using QmPdfRelease = void (*)(char*);
}

// The fills of the charts, as 8-bit RGB.  They differ in lightness as well
// as in hue, so that a page printed in grey still tells them apart: the
// column chart's first series dark, its second light; the pair chart's
// first (the plan) light, its second (what happened) dark.
struct QmPdfColour {
  unsigned char red, green, blue;
};
inline constexpr size_t kQmPdfMostBars = 2;
inline constexpr QmPdfColour kQmPdfBarColours[kQmPdfMostBars] = {{31, 78, 153}, {240, 163, 70}};
inline constexpr QmPdfColour kQmPdfPairColours[2] = {{178, 198, 224}, {34, 110, 62}};
