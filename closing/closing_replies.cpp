/*
 * Turns typed replies into checked values without touching the screen, so that the question loops
 * can act on the result alone. The entry, field and letter rules give 0 for a refusal, while the
 * two report rules turn entry numbers into record numbers.
 */
#include "closing/closing_replies.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "formats/closing_file.h"

namespace qm::closing {

namespace {

// The edit screen's fields: 1-22 the lines, 23-25 the description, type
// and period; 26 redraws the top.
constexpr int kLastEntryField = 26;

bool IsWholeIn(double v, double low, double high) { return v >= low && v <= high && v == std::floor(v); }

}  // namespace

int EntryNumberOf(const Reply& reply) {
  return IsWholeIn(reply.value, 1, kMaxClosingEntry) ? static_cast<int>(reply.value) : 0;
}

int EntryFieldOf(const Reply& reply) {
  return !reply.empty() && IsWholeIn(reply.value, 1, kLastEntryField) ? static_cast<int>(reply.value) : 0;
}

char LetterOf(const Reply& reply, std::string_view allowed) {
  if (reply.text.size() != 1) return 0;
  const char c = Capitals(reply.text)[0];
  return allowed.find(c) != std::string_view::npos ? c : 0;
}

bool IsAmountText(std::string_view reply) {
  bool digit = false;
  int points = 0;
  for (const char c : reply) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (c == '.') {
      ++points;
    } else if (c != ' ' && c != '-' && c != '+' && c != '$' && c != ',') {
      return false;
    }
  }
  return digit && points <= 1;
}

// Entry n's pair of records starts at 2n, so 3 gives record 6.
int FirstReportRecord(double typed) { return typed < 2 ? 2 : static_cast<int>(2 * typed); }

// The pair ends at 2n + 1: with 11 records, 3 gives 7 and 9 gives 19, cut to 11. Testing against
// the count first keeps a huge number out of the int conversion.
int LastReportRecord(double typed, int count) {
  return typed < 1 || typed > count ? count : std::min(count, static_cast<int>(2 * typed + 1));
}

}  // namespace qm::closing
