// A page of charts: heading lines, a column chart (bars side by side in
// each category, a line through them) and a chart of horizontal bar pairs
// with a remark beside each pair.  Every text and number comes drawn as
// the caller wrote it; only the places are worked out here.
#include "qmlib/pdfcairo/pdf_chart_page.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace qmpdfcairo {
namespace {

constexpr double kMargin = 36;
constexpr double kHeadingSize = 14, kSubheadingSize = 11;
constexpr double kTitleSize = 11, kLegendSize = 9, kLabelSize = 8, kNoteSize = 7.5;
constexpr double kTitleRow = 22;      // a chart's title and legend
constexpr double kLabelRow = 14;      // a row of axis or category labels
constexpr double kNoteRow = 10;       // a row of notes
constexpr int kMostNoteRows = 4;      // notes flow into columns beyond
constexpr double kLeastPairRow = 22;  // a pair of bars and the room around it
constexpr double kChartGap = 18;      // between the column chart and the pairs

struct Box {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

enum class Align { kLeft, kCentre, kRight };

void Font(cairo_t* cr, const std::string& family, double size, bool bold = false) {
  cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

double Width(cairo_t* cr, std::string_view text) {
  const std::string t(text);
  cairo_text_extents_t e{};
  cairo_text_extents(cr, t.c_str(), &e);
  return e.x_advance;
}

// The text cut to `room` points, "..." marking the cut; whole UTF-8
// characters only.
std::string Fit(cairo_t* cr, std::string_view text, double room) {
  if (Width(cr, text) <= room) return std::string(text);
  std::string cut(text);
  while (!cut.empty()) {
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();  // the character's first byte
    if (Width(cr, cut + "...") <= room) return cut + "...";
  }
  return "";
}

void Text(cairo_t* cr, double x, double baseline, std::string_view text, Align align = Align::kLeft) {
  if (text.empty()) return;
  const double w = Width(cr, text);
  const double at = align == Align::kLeft ? x : align == Align::kCentre ? x - w / 2 : x - w;
  const std::string t(text);
  cairo_move_to(cr, at, baseline);
  cairo_show_text(cr, t.c_str());
}

void Colour(cairo_t* cr, const QmPdfColour& c) {
  cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}
void Grey(cairo_t* cr, double level) { cairo_set_source_rgb(cr, level, level, level); }

// A filled bar with a thin dark edge, so that a light fill still shows on
// white paper.
void Bar(cairo_t* cr, double x0, double y0, double x1, double y1, const QmPdfColour& fill) {
  const double left = std::min(x0, x1), top = std::min(y0, y1);
  const double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
  if (w <= 0 || h <= 0) return;
  cairo_rectangle(cr, left, top, w, h);
  Colour(cr, fill);
  cairo_fill_preserve(cr);
  Grey(cr, 0.2);
  cairo_set_line_width(cr, 0.4);
  cairo_stroke(cr);
}

void Mark(cairo_t* cr, double x, double y) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// The value axis: from the first tick to the last, or around the values
// (and 0) when the ticks do not span anything.
struct Scale {
  double low = 0, high = 1;
  double Fraction(double v) const { return (v - low) / (high - low); }
};

Scale ScaleOf(const QmPdfTick* ticks, size_t tickCount, const std::vector<double>& values) {
  Scale s;
  if (tickCount >= 2 && ticks[tickCount - 1].value > ticks[0].value) {
    s.low = ticks[0].value;
    s.high = ticks[tickCount - 1].value;
  } else {
    s.low = s.high = 0;
    for (const double v : values) {
      if (!std::isfinite(v)) continue;
      s.low = std::min(s.low, v);
      s.high = std::max(s.high, v);
    }
    if (s.high <= s.low) s.high = s.low + 1;
  }
  // A value beyond the ticks runs to the axis end, not off the page.
  for (const double v : values)
    if (std::isfinite(v)) {
      s.low = std::min(s.low, v);
      s.high = std::max(s.high, v);
    }
  return s;
}

double Clamped(double v) { return std::isfinite(v) ? v : 0; }

// A legend entry: a swatch (a filled box, or a line with its mark) and the
// name.
struct LegendEntry {
  const char* name;
  const QmPdfColour* fill;  // nullptr: the line
};

// The legend at the right of a chart's title row.
void Legend(cairo_t* cr, const std::string& family, const std::vector<LegendEntry>& entries, double right,
            double baseline) {
  Font(cr, family, kLegendSize);
  constexpr double kSwatch = 12, kGap = 16;
  double width = 0;
  for (const LegendEntry& e : entries) width += kSwatch + 4 + Width(cr, e.name != nullptr ? e.name : "") + kGap;
  double x = right - width + kGap;
  for (const LegendEntry& e : entries) {
    const char* name = e.name != nullptr ? e.name : "";
    if (e.fill != nullptr) {
      Bar(cr, x, baseline - 8, x + kSwatch, baseline, *e.fill);
    } else {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_set_line_width(cr, 1.5);
      cairo_move_to(cr, x, baseline - 3.5);
      cairo_line_to(cr, x + kSwatch, baseline - 3.5);
      cairo_stroke(cr);
      Mark(cr, x + kSwatch / 2, baseline - 3.5);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, x + kSwatch + 4, baseline, name);
    x += kSwatch + 4 + Width(cr, name) + kGap;
  }
}

void Title(cairo_t* cr, const std::string& family, const char* title, const Box& box) {
  Font(cr, family, kTitleSize, true);
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, box.left, box.top + kTitleSize, Fit(cr, title != nullptr ? title : "", box.width() / 2));
}

int NoteRows(size_t notes) { return static_cast<int>(std::min<size_t>(notes, kMostNoteRows)); }

// The notes under a chart, flowing into columns when there are more than
// a few rows of them.
void Notes(cairo_t* cr, const std::string& family, const char* const* notes, size_t count, const Box& box) {
  if (count == 0) return;
  Font(cr, family, kNoteSize);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const int rows = NoteRows(count);
  const size_t columns = (count + static_cast<size_t>(rows) - 1) / static_cast<size_t>(rows);
  const double columnWidth = box.width() / static_cast<double>(columns);
  for (size_t k = 0; k < count; ++k) {
    const size_t column = k / static_cast<size_t>(rows);
    const size_t row = k % static_cast<size_t>(rows);
    const double x = box.left + columnWidth * static_cast<double>(column);
    Text(cr, x, box.top + kNoteSize + kNoteRow * static_cast<double>(row),
         Fit(cr, notes[k] != nullptr ? notes[k] : "", columnWidth - 8));
  }
}

double WidestLabel(cairo_t* cr, const QmPdfTick* ticks, size_t count) {
  double w = 0;
  for (size_t k = 0; k < count; ++k) w = std::max(w, Width(cr, ticks[k].label != nullptr ? ticks[k].label : ""));
  return w;
}

void ColumnChart(cairo_t* cr, const std::string& family, const QmPdfColumnChart& c, const Box& box) {
  Title(cr, family, c.title, box);
  std::vector<LegendEntry> legend;
  const size_t bars = std::min(c.barCount, kQmPdfMostBars);
  for (size_t b = 0; b < bars; ++b) legend.push_back({c.bars[b].name, &kQmPdfBarColours[b]});
  if (c.line != nullptr) legend.push_back({c.line->name, nullptr});
  Legend(cr, family, legend, box.right, box.top + kTitleSize);

  std::vector<double> values;
  for (size_t k = 0; k < c.categoryCount; ++k) {
    if (c.drawn[k] == 0) continue;
    for (size_t b = 0; b < bars; ++b) values.push_back(c.bars[b].values[k]);
    if (c.line != nullptr) values.push_back(c.line->values[k]);
  }
  const Scale scale = ScaleOf(c.ticks, c.tickCount, values);
  Font(cr, family, kLabelSize);
  const double notesHeight = kNoteRow * NoteRows(c.noteCount) + (c.noteCount > 0 ? 6 : 0);
  const Box plot{box.left + WidestLabel(cr, c.ticks, c.tickCount) + 8, box.top + kTitleRow + 6, box.right,
                 box.bottom - kLabelRow - notesHeight};
  if (plot.height() <= 10 || plot.width() <= 10) return;
  const auto y = [&](double v) { return plot.bottom - scale.Fraction(Clamped(v)) * plot.height(); };

  // The ticks: a light rule across and the label at the left.
  for (size_t k = 0; k < c.tickCount; ++k) {
    const double at = y(c.ticks[k].value);
    Grey(cr, 0.85);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, plot.left, at);
    cairo_line_to(cr, plot.right, at);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, plot.left - 5, at + kLabelSize * 0.35, c.ticks[k].label != nullptr ? c.ticks[k].label : "", Align::kRight);
  }
  const double slot = plot.width() / static_cast<double>(std::max<size_t>(c.categoryCount, 1));
  const double group = std::min(slot * 0.7, 28.0 * static_cast<double>(std::max<size_t>(bars, 1)));
  const double barWidth = group / static_cast<double>(std::max<size_t>(bars, 1));
  for (size_t k = 0; k < c.categoryCount; ++k) {
    const double centre = plot.left + slot * (static_cast<double>(k) + 0.5);
    if (c.drawn[k] != 0)
      for (size_t b = 0; b < bars; ++b) {
        const double x = centre - group / 2 + barWidth * static_cast<double>(b);
        Bar(cr, x, y(0), x + barWidth, y(c.bars[b].values[k]), kQmPdfBarColours[b]);
      }
    Font(cr, family, kLabelSize);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, centre, plot.bottom + kLabelRow - 3, Fit(cr, c.categories[k] != nullptr ? c.categories[k] : "", slot - 2),
         Align::kCentre);
  }
  // The zero line over the bars' feet, and the axis.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.9);
  cairo_move_to(cr, plot.left, y(0));
  cairo_line_to(cr, plot.right, y(0));
  cairo_move_to(cr, plot.left, plot.top);
  cairo_line_to(cr, plot.left, plot.bottom);
  cairo_stroke(cr);
  if (c.line != nullptr) {
    cairo_set_line_width(cr, 1.6);
    bool joined = false;
    for (size_t k = 0; k < c.categoryCount; ++k) {
      if (c.drawn[k] == 0) {
        joined = false;
        continue;
      }
      const double x = plot.left + slot * (static_cast<double>(k) + 0.5);
      if (joined)
        cairo_line_to(cr, x, y(c.line->values[k]));
      else
        cairo_move_to(cr, x, y(c.line->values[k]));
      joined = true;
    }
    cairo_stroke(cr);
    for (size_t k = 0; k < c.categoryCount; ++k)
      if (c.drawn[k] != 0) Mark(cr, plot.left + slot * (static_cast<double>(k) + 0.5), y(c.line->values[k]));
  }
  Notes(cr, family, c.notes, c.noteCount, {box.left, box.bottom - notesHeight + 6, box.right, box.bottom});
}

// The room a pair chart's block leaves for its rows.
double PairRowsHeight(double blockHeight, size_t notes) {
  return blockHeight - kTitleRow - kLabelRow - 14 - kNoteRow * NoteRows(notes) - (notes > 0 ? 6 : 0);
}

size_t PairsThatFit(double blockHeight, size_t notes) {
  const double rows = PairRowsHeight(blockHeight, notes);
  return rows <= 0 ? 0 : static_cast<size_t>(rows / kLeastPairRow);
}

// Items [from, to) of a pair chart; the notes only with its last items.
void PairChart(cairo_t* cr, const std::string& family, const QmPdfPairChart& c, size_t from, size_t to,
               const Box& box) {
  const bool last = to == c.itemCount;
  const std::string title = std::string(c.title != nullptr ? c.title : "") + (from > 0 ? " (continued)" : "");
  Title(cr, family, title.c_str(), box);
  Legend(cr, family, {{c.first.name, &kQmPdfPairColours[0]}, {c.second.name, &kQmPdfPairColours[1]}}, box.right,
         box.top + kTitleSize);

  std::vector<double> values;
  for (size_t k = 0; k < c.itemCount; ++k) {
    values.push_back(c.first.values[k]);
    values.push_back(c.second.values[k]);
  }
  const Scale scale = ScaleOf(c.ticks, c.tickCount, values);
  Font(cr, family, kLabelSize);
  double itemWidth = 0, remarkWidth = 0;
  for (size_t k = from; k < to; ++k) {
    itemWidth = std::max(itemWidth, Width(cr, c.items[k] != nullptr ? c.items[k] : ""));
    remarkWidth = std::max(remarkWidth, Width(cr, c.remarks[k] != nullptr ? c.remarks[k] : ""));
  }
  Font(cr, family, kLabelSize, true);
  remarkWidth = std::max(remarkWidth, Width(cr, c.remarkCaption != nullptr ? c.remarkCaption : ""));
  itemWidth = std::min(itemWidth, box.width() * 0.3);
  const size_t notes = last ? c.noteCount : 0;
  const double notesHeight = kNoteRow * NoteRows(notes) + (notes > 0 ? 6 : 0);
  const Box plot{box.left + itemWidth + 10, box.top + kTitleRow + 14, box.right - remarkWidth - 12,
                 box.bottom - kLabelRow - notesHeight};
  if (plot.height() <= 10 || plot.width() <= 10 || to <= from) return;
  const auto x = [&](double v) { return plot.left + scale.Fraction(Clamped(v)) * plot.width(); };

  // The ticks: a light rule down and the label below, each label clear of
  // the one before.
  Font(cr, family, kLabelSize);
  double clear = -1e9;
  for (size_t k = 0; k < c.tickCount; ++k) {
    const double at = x(c.ticks[k].value);
    Grey(cr, 0.85);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, at, plot.top);
    cairo_line_to(cr, at, plot.bottom);
    cairo_stroke(cr);
    const char* label = c.ticks[k].label != nullptr ? c.ticks[k].label : "";
    const double w = Width(cr, label);
    if (at - w / 2 < clear) continue;
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, at, plot.bottom + kLabelRow - 3, label, Align::kCentre);
    clear = at + w / 2 + 6;
  }
  Font(cr, family, kLabelSize, true);
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, plot.right + 12, plot.top - 5, c.remarkCaption != nullptr ? c.remarkCaption : "");

  const double row = plot.height() / static_cast<double>(to - from);
  const double barHeight = std::min(11.0, row * 0.36);
  for (size_t k = from; k < to; ++k) {
    const double centre = plot.top + row * (static_cast<double>(k - from) + 0.5);
    Bar(cr, x(0), centre - barHeight - 0.5, x(c.first.values[k]), centre - 0.5, kQmPdfPairColours[0]);
    Bar(cr, x(0), centre + 0.5, x(c.second.values[k]), centre + barHeight + 0.5, kQmPdfPairColours[1]);
    Font(cr, family, kLabelSize);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, box.left, centre + kLabelSize * 0.35, Fit(cr, c.items[k] != nullptr ? c.items[k] : "", itemWidth));
    Text(cr, plot.right + 12, centre + kLabelSize * 0.35, c.remarks[k] != nullptr ? c.remarks[k] : "");
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.9);
  cairo_move_to(cr, x(0), plot.top);
  cairo_line_to(cr, x(0), plot.bottom);
  cairo_move_to(cr, plot.left, plot.bottom);
  cairo_line_to(cr, plot.right, plot.bottom);
  cairo_stroke(cr);
  Notes(cr, family, c.notes, notes, {box.left, box.bottom - notesHeight + 6, box.right, box.bottom});
}

// The heading lines, centred; returns where the charts may start.
double Heading(cairo_t* cr, const std::string& family, const QmPdfChartPage& page) {
  double y = kMargin;
  for (size_t k = 0; k < page.headingCount; ++k) {
    const double size = k == 0 ? kHeadingSize : kSubheadingSize;
    Font(cr, family, size, k == 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    y += size * 1.3;
    Text(cr, kLandscapeWidth / 2, y,
         Fit(cr, page.heading[k] != nullptr ? page.heading[k] : "", kLandscapeWidth - 2 * kMargin), Align::kCentre);
  }
  return y + 14;
}

}  // namespace

void DrawChartPages(cairo_t* cr, const QmPdfChartPage& page, const std::string& family) {
  const double top = Heading(cr, family, page);
  const Box content{kMargin, top, kLandscapeWidth - kMargin, kLandscapeHeight - kMargin};
  const QmPdfPairChart* pairs = page.pairs != nullptr && page.pairs->itemCount > 0 ? page.pairs : nullptr;
  if (page.columns == nullptr || page.columns->categoryCount == 0) {
    if (pairs == nullptr) {
      cairo_show_page(cr);
      return;
    }
  }
  Box pairBox = content;
  if (page.columns != nullptr && page.columns->categoryCount > 0) {
    Box columnBox = content;
    if (pairs != nullptr) {
      columnBox.bottom = content.top + content.height() * 0.52;
      pairBox.top = columnBox.bottom + kChartGap;
    }
    ColumnChart(cr, family, *page.columns, columnBox);
  }
  if (pairs == nullptr) {
    cairo_show_page(cr);
    return;
  }
  // As many pairs as fit here, the rest on pages of their own under the
  // same heading.
  size_t from = 0;
  Box box = pairBox;
  for (;;) {
    const size_t all = pairs->itemCount - from;
    size_t fit = PairsThatFit(box.height(), pairs->noteCount);
    // Not all here: as many as fit without the notes, leaving at least one
    // to go with the notes on the next page.
    if (fit < all) fit = std::clamp<size_t>(PairsThatFit(box.height(), 0), 1, std::max<size_t>(all - 1, 1));
    const size_t to = from + std::min(fit, all);
    PairChart(cr, family, *pairs, from, to, box);
    cairo_show_page(cr);
    if (to >= pairs->itemCount) return;
    from = to;
    box = {kMargin, Heading(cr, family, page), kLandscapeWidth - kMargin, kLandscapeHeight - kMargin};
  }
}

}  // namespace qmpdfcairo
