// The demo installation's charts of accounts: a manufacturer, a law
// practice and a hardware retailer, and the common F/S line names they use.
// The figures are data, kept apart from the code that writes the files.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/chart_csv.h"

namespace qm {

// One account of a demo chart.  A balance-sheet account has its balance as
// it stands; an account with a monthly amount (the income statement, and
// the draws and dividends that the year-end closes with it) opens with that
// amount for each month of the fiscal year already closed (DemoSeason).  The one
// retained-earnings account takes whatever makes the chart balance.
struct DemoAccount {
  const char* number;
  const char* name;
  int fsLine;
  char sdCode;  // "D" printed in detail on its F/S line, "S" summed into it
  double balance;
  double monthly;
  bool plug;
};

// The common F/S lines: balance sheet below 50, income statement from 50.
struct DemoFsLine {
  int number;
  const char* name;
};
extern const DemoFsLine kDemoFsLines[];
extern const size_t kDemoFsLineCount;

std::vector<DemoAccount> ManufacturerChart();
std::vector<DemoAccount> PracticeChart();
std::vector<DemoAccount> RetailerChart();

// How busy calendar month 1-12 is for the account against its usual month:
// sales and their cost (F/S lines 50, 51 and 60) follow the seasons of a
// hardware store, busiest in spring and early summer; everything else is
// flat (1).
double DemoSeason(const DemoAccount& account, int calendarMonth);

// The chart with its opening balances after the calendar months
// `closedMonths` of the fiscal year: each month adds the account's monthly
// amount by its season, in whole cents.
std::vector<ChartAccount> OpeningChart(const std::vector<DemoAccount>& accounts, const std::vector<int>& closedMonths);

}  // namespace qm
