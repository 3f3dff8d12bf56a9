#include "dosutil/dos_commands.h"

#include <algorithm>

#include "dosutil/dos_prompts.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/report_output.h"
#include "records/number_text.h"

namespace qm {

std::optional<std::string> ParsePrinterCodes(std::string_view reply) {
  std::string bytes;
  size_t start = 0;
  for (;;) {
    const size_t slash = reply.find('/', start);
    const std::string_view piece =
        reply.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const double v = Val(piece);
    if (piece.find_first_not_of(' ') == std::string_view::npos || v < 0 || v > 255 || v != static_cast<int>(v))
      return std::nullopt;
    bytes += static_cast<char>(static_cast<uint8_t>(v));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return bytes;
}

void SendPrinterCodes(Frame& f) {
  f.LocateAt(3, 0);
  PrintLine(f, "Note : You may send one or more codes to the printer.  If sending");
  f.Print(std::string(static_cast<size_t>(std::clamp(f.LeftMargin + 7, 0, 40)), ' '));
  PrintLine(f, "multiple codes, separate them with a forward slash.");
  f.NextLine();
  std::string codes;
  for (;;) {
    const std::string reply = AskInCapitals(f, "What are the code numbers ? ");
    f.NextLine();
    if (reply.empty() || reply == "@") return;
    const std::optional<std::string> parsed = ParsePrinterCodes(reply);
    if (parsed) {
      codes = *parsed;
      break;
    }
    f.InvalidEntry(1);
  }
  std::string where;
  try {
    where = SendLineToPrinter(f.drives.env(), f.drives.home(), codes);
  } catch (const RunTimeError& e) {
    UnableToExecute(f, e);
    return;
  }
  PrintLine(f, "The codes were sent to the printer (" + where + ").");
  f.NextLine();
  PressEnter(f);
}

}  // namespace qm
