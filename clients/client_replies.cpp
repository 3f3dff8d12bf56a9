/*
 * Judges replies already read; a refusal is false or 0, and asking again is left to the caller.
 */
#include "clients/client_replies.h"

#include <cmath>

#include "clients/client_form.h"
#include "records/number_text.h"

namespace qm {

namespace {
constexpr int kMonthsInYear = 12;
}  // namespace

bool InRegisterRange(std::string_view designation) {
  // "ABC" also sorts between these bounds, so only the size test refuses it.
  return designation.size() == 2 && designation >= "00" && designation <= "ZZ";
}

int EditableFieldOf(const Reply& reply) {
  const double n = reply.value;
  if (n >= kFirstEditableField && n <= kClientFormFields && n == std::floor(n)) return static_cast<int>(n);
  return 0;
}

int FiscalYearEndMonthOf(const Reply& reply) {
  const double month = reply.value;
  // The range is tested before rounding, so 12.4 is refused, while 2.5 gives 2.
  if (month >= 1 && month <= kMonthsInYear) return static_cast<int>(RoundHalfEven(month));
  return 0;
}

}  // namespace qm
