// Budget maintenance: setting up, changing and deleting one account's
// budget, and setting up budgets for every income-statement account at
// once (optionally from the year-to-date average).
//
// The budget screen is a form of 13 fields: the account's name without a
// number, then the twelve fiscal months numbered 1 to 12, two columns of
// six, each a money field typed in cents.  Below it the change prompt takes
// a month's number, 13 (F1) to zero every month or 14 (F2) to copy the last
// month changed into every later month.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// The largest amount a month's field can show in its picture
// "$$##,###,###.##-" ("$999,999,999.99").
inline constexpr double kLargestBudgetAmount = 999999999.99;

// True when `reply` is a number as the amount fields take it: digits with at
// most one decimal point, and a sign before or a minus after it.
bool IsAmountReply(std::string_view reply);

// The number of fiscal months elapsed at `systemDate` (MM/DD/YY): 1 in the
// first month of the fiscal year, 12 in the year-end month.
int ElapsedFiscalMonths(std::string_view systemDate, int fiscalYearEndMonth);

// Menu option "Set Up / Change Budgets".
void MaintainBudgets(Frame& f);

}  // namespace qm
