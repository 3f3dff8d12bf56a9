// The page of charts after a client's statements in their PDF (gltool
// statements, and QLG414 printing to a PDF): the fiscal year's months as
// bars of income and expenses with a line of net income, and each
// budgeted income-statement line's budget to date against its year to
// date with the variance beside it (statement_charts.h computes them).
// Every amount on the page is written in the statements' money picture.
// A part without data is left out, and a page without either is none.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "qmlib/pdf/pdf_chart.h"
#include "records/record_file.h"
#include "statements/statement_charts.h"
#include "statements/statement_files.h"

namespace qm {

// The value axis for amounts from `low` to `high` (0 always on it): a few
// round steps, each labelled in the statements' money picture.
std::vector<PdfTick> MoneyTicks(double low, double high);

// The page for `charts`, headed by the company (CP437, as the ledger holds
// it) and the period's end; nullopt when neither chart has data.
std::optional<PdfChartPage> StatementChartPage(const StatementCharts& charts, std::string_view company,
                                               std::string_view period);

// The fiscal year's ledgers: each month before the statements' own as
// month_ledgers.h reads it, then the statements' own from `sources`.
std::vector<MonthLedger> FiscalYearLedgers(RecordFiles& files, const StatementPlace& place,
                                           const StatementSources& sources);

// All of it for one client's statements: the ledgers and the
// installation's F/S sections read, the charts computed, the page made.
// File errors are run-time errors.
std::optional<PdfChartPage> ReadStatementChartPage(RecordFiles& files, const StatementPlace& place,
                                                   const StatementSources& sources, const Statement& statement);

}  // namespace qm
