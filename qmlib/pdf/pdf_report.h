// Printed reports as PDF.
//
// A report's printed text (UTF-8, pages separated by form feeds, as the
// spool file holds it) becomes a PDF document: one PDF page per report
// page, drawn in a monospaced font found through fontconfig (DejaVu Sans
// Mono where installed), every character of the text drawn as its glyph.
// The paper is US Letter, turned to landscape when the widest line is
// wider than 80 columns, and the font is sized so that the widest line and
// the longest page fit inside the margins.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "qmlib/pdf/pdf_chart.h"

namespace qm {

// The font family used, as fontconfig resolves a monospaced face; throws
// RunTimeError (device I/O) when fontconfig finds none.
std::string ReportPdfFont();

// The PDF bytes for `text`.  `title` becomes the document's title.  Throws
// RunTimeError (device I/O, naming cairo's reason) when cairo fails.
std::string RenderReportPdf(std::string_view text, std::string_view title);
// The same with pages of charts (pdf_chart.h) among the report's pages,
// each after the report page its afterPage names; charts with a mismatch
// of lengths (values, flags or remarks not one per category or item) are
// refused as a device I/O error naming the chart.
std::string RenderReportPdf(std::string_view text, std::string_view title, std::span<const PdfChartPage> charts);

}  // namespace qm
