// Pages of charts among a printed report's pages in its PDF: what such a
// page shows, handed to the renderer module as it stands.  The module
// draws and places; every number on the page comes here already written
// as the caller prints amounts (the module formats none), and every text
// is UTF-8.
//
// A page (US Letter, landscape) holds heading lines, then a column chart
// (bars side by side in each category, a line through the categories) and
// below it a chart of horizontal bars in pairs with a remark beside each
// pair; either may be left out.  Pairs that do not fit below the column
// chart go on to pages of their own.  The fills are kQmPdfBarColours and
// kQmPdfPairColours (qmlib/pdfcairo/pdf_module.h).
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// A mark of the value axis and its label.
struct PdfTick {
  double value = 0;
  std::string label;
};

struct PdfSeries {
  std::string name;            // in the legend
  std::vector<double> values;  // one per category or item
};

struct PdfColumnChart {
  std::string title;
  std::vector<std::string> categories;
  std::vector<bool> drawn;         // per category; false: no bars, no mark, the line broken
  std::vector<PdfSeries> bars;     // at most two, side by side
  std::optional<PdfSeries> line;   // drawn across the bars
  std::vector<PdfTick> ticks;      // lowest first; the first and last bound the axis
  std::vector<std::string> notes;  // lines under the chart
};

struct PdfPairChart {
  std::string title;
  std::vector<std::string> items;
  PdfSeries first;   // the upper bar of each pair
  PdfSeries second;  // the lower bar
  std::string remarkCaption;
  std::vector<std::string> remarks;  // one per item, at the right of its pair
  std::vector<PdfTick> ticks;
  std::vector<std::string> notes;
};

struct PdfChartPage {
  std::vector<std::string> heading;  // centred lines at the top
  std::optional<PdfColumnChart> columns;
  std::optional<PdfPairChart> pairs;
  // The report pages drawn before it; more than the report has: after its
  // last page.
  int afterPage = INT_MAX;
};

}  // namespace qm
