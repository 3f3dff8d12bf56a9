#include "reportdefs/print_position.h"

#include <algorithm>

namespace qm {

void PutAtPosition(std::string& line, int position, std::string_view text) {
  const auto column = static_cast<size_t>(std::max(0, position - 1));
  if (line.size() < column) line.resize(column, ' ');
  line += text;
}

std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace qm
