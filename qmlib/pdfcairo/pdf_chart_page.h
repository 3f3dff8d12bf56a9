// The pages of charts of a PDF (pdf_module.h's QmPdfChartPage), drawn on
// the renderer's cairo context in the report's font.
#pragma once

#include <cairo.h>

#include <string>

#include "qmlib/pdfcairo/pdf_module.h"

namespace qmpdfcairo {

constexpr double kLandscapeWidth = 792, kLandscapeHeight = 612;  // US Letter, points

// Draws `page` and ends it with cairo_show_page; pairs that do not fit
// continue on further pages, each ended the same way.  The surface is
// already sized kLandscapeWidth by kLandscapeHeight.
void DrawChartPages(cairo_t* cr, const QmPdfChartPage& page, const std::string& family);

}  // namespace qmpdfcairo
