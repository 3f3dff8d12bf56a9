// The statements as CSV for spreadsheets: one file per statement (a run of
// pages under one first heading, as the checks count them), written from
// the computed statement and its printed pages, so every statement the
// computation makes (any second pair, any report file) comes out alike.
//
//   Description,Current Period,Current Period %,Year to Date,Year to Date %
//   INCOME
//   Net Sales,52870.15,100.0,402113.40,100.0
//   Total Income,52870.15,100.0,402113.40,100.0
//
// The header row is "Description" and the caption of each value column the
// statement prints (a column no line of it prints is left out), as the
// statement's caption rows print it above the column; a column without one
// is named for what it shows ("Current Period", the second pair's name), and
// a percentage captioned only "%" takes its amount column's caption before
// the "%", so that no two columns share a name.  Then one row per printed
// line: its description and each column's value as a plain number
// ("-1234.56": no thousands separators, no currency, a leading minus sign),
// rounded to the decimals of the picture it prints through, so it equals
// the printed figure; blank where the printed column is blank.  Text lines
// are rows of their description alone; rule lines and the caption rows are
// left out (see statement_csv.cpp).
//
// RFC 4180: fields quoted as records/csv_text.h says, lines ended by CR LF,
// the text in UTF-8 (the files hold code page 437).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "statements/month_columns.h"
#include "statements/statement.h"

namespace qm {

struct StatementCsv {
  // What the file is named by: "balance-sheet", "income-statement" (the
  // standard statements' titles) or the title in small letters, digits and
  // dashes ("statement" without one); "-2", "-3" ... added to a name an
  // earlier statement of the client has.
  std::string name;
  std::string text;
};

// Every statement of `statement`, which was computed from `sources`, in the
// order of its pages.
std::vector<StatementCsv> StatementCsvs(const Statement& statement, const StatementSources& sources);

// The twelve-month income statement (month_columns.h) as one CSV, named
// "twelve-month-income-statement": a column for each month, captioned as
// printed ("Jan 1986"), and the year to date; a month whose ledger is
// missing or damaged is a column of blanks, as it prints.
StatementCsv TwelveMonthCsv(const TwelveMonthStatement& statement);

// The name a statement of title `title` (code page 437) is given.
std::string StatementCsvName(std::string_view title);

}  // namespace qm
