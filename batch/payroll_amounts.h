// The arithmetic of the payroll pass's amounts: whole cents, and the part of
// a payment that still counts as limited wages.
#pragma once

namespace qm {

// The posting's rounding to whole cents.
double ToCents(double v);
// The part of x that still counts as limited wages, given the limited
// wages so far (L), the letter T's total (T) and the wage limit.
double LimitedPart(double x, double limitedSoFar, double letterTTotal, double wageLimit);

}  // namespace qm
