/*
 * Rounds posting amounts to whole cents, halves going away from zero, and cuts a payment down to
 * what still fits under the wage limit.
 */
#include "batch/payroll_amounts.h"

#include <cmath>

#include "records/mbf.h"
#include "records/number_text.h"

namespace qm {

double ToCents(double v) {
  const double s = v > 0 ? 1 : (v < 0 ? -1 : 0);
  if (StrDouble(v).size() == 18) v += s * 0.0001;
  return s * std::floor(std::fabs(v) * 100 + 0.5001) / 100;
}

double LimitedPart(double x, double limitedSoFar, double letterTTotal, double wageLimit) {
  const double used = limitedSoFar + letterTTotal;
  double part = x;
  if (used > wageLimit) {
    part = 0;
  } else if (used + x > wageLimit) {
    // With a limit of 1000, 900 used and x at 250, 100 still counts.
    part = wageLimit - limitedSoFar - letterTTotal;
  }
  return RoundToSingle(part);
}

}  // namespace qm
