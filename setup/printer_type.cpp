/*
 * Sets the printer type together with the codes sent before and after wide reports. Types 1 and 3
 * clear both code sets, type 2 fills in fixed ones, and type 4 asks for them on a screen of its
 * own. Codes travel between text and a fixed array: ParseCodeReply reads the slash form and fills
 * up with zeros, and CodesText writes it back up to a zero. Everything collects in st.config until
 * PrinterTypeScreen calls Write once at the end.
 */
#include "setup/config_screens.h"

#include "records/number_text.h"
#include "setup/config_editing.h"

namespace qm {
namespace {

// Asks one code field; nullopt never: an empty reply is no codes.
std::array<uint8_t, kPrinterCodeCount> AskCodes(Frame& f, int row, std::string_view question) {
  for (;;) {
    const std::string reply = AskAt(f, row, question, 34, 39).text;
    // A malformed reply comes back as nullopt and is asked again, while a blank one is valid and
    // clears the codes.
    const auto codes = ParseCodeReply(reply);
    if (codes) return *codes;
    f.InvalidEntry(1);
  }
}

// The printer-codes screen of type 4: the codes asked or kept.
void PrinterCodesScreen(Frame& f, ConfigEditing& st) {
  f.ClearScreen();
  f.ShowTitle();
  Lines(f, 3,
        {"This option allows you to set up printer codes that will automatically",
         "be sent to your printer: the compress codes before wide reports and "
         "the",
         "normal codes after them.  Enter the code numbers your printer manual",
         "gives, separated by a forward slash (for example 27/15).",
         "NOTE : This option does not alter forms printing.", "", "The current codes are set as follow :"});
  f.LocateAt(13, 5);
  f.Print("Compress Print : " + CodesText(st.config.CompressedCodes()));
  f.LocateAt(15, 5);
  f.Print("Normal Print   : " + CodesText(st.config.NormalCodes()));
  // N here keeps the codes but not the type: the caller still stores type 4. Coming from type 2,
  // the codes 15 and 18 stay in force.
  if (!WantsChange(f, 17, "Do you want to change the codes ? ")) return;
  const auto compressed = AskCodes(f, 19, "Compress printing codes ?");
  const auto normal = AskCodes(f, 21, "Normal printing codes ?");
  st.config.SetCompressedCodes(compressed);
  st.config.SetNormalCodes(normal);
}

void LaserjetWindow(Frame& f) {
  f.OpenWindow("HP Laserjet Printer", 15);
  for (const char* line :
       {"The default settings for the HP Laserjet printer", "are as follows: ", "    1) 60 lines per page.",
        "    2) The Fixed 10 point internal font is normal.", "    3) The Fixed 8.5 (line printer) font is used",
        "       for wide (132 column) reports.", " Note: You must set the baud rate via the MODE",
        "       command at DOS level (& redirect LPT1 to COM1).", "       Example:  C>MODE com1:9600,n,8,1",
        "                 C>MODE lpt1:=com1: "}) {
    f.Print(line);
    f.NextLine();
  }
  f.ShowInWindow("Press ENTER to continue ::");
  f.CloseWindow();
}

}  // namespace

// Takes "27/15" as 27, 15 and zeros for the rest. The whole reply is refused if one piece is
// blank, holds something other than digits and blanks, or exceeds 255.
std::optional<std::array<uint8_t, kPrinterCodeCount>> ParseCodeReply(std::string_view reply) {
  std::array<uint8_t, kPrinterCodeCount> codes{};
  if (reply.find_first_not_of(' ') == std::string_view::npos) return codes;
  size_t start = 0;
  for (size_t n = 0;; ++n) {
    // Tested before the piece is read, so a surplus code refuses the reply instead of being
    // written past the array.
    if (n == kPrinterCodeCount) return std::nullopt;
    // For "27/15" the first slash is at 2, the piece is "27" and start becomes 3; the second
    // search finds no slash, takes "15" and ends. A trailing slash leaves an empty piece, which is
    // refused.
    const size_t slash = reply.find('/', start);
    const std::string_view piece =
        reply.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (piece.find_first_not_of(' ') == std::string_view::npos ||
        piece.find_first_not_of(" 0123456789") != std::string_view::npos)
      return std::nullopt;
    const double v = Val(piece);
    // Must come before the cast, since 256 does not fit in one byte.
    if (v < 0 || v > 255) return std::nullopt;
    codes[n] = static_cast<uint8_t>(v);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return codes;
}

// The first code is written even when it is zero, so an array without codes shows as "0", which
// ParseCodeReply reads back as no codes. 27, 15, 0 gives "27/15".
std::string CodesText(const std::array<uint8_t, kPrinterCodeCount>& codes) {
  std::string text = std::to_string(codes[0]);
  for (size_t k = 1; k < codes.size() && codes[k] != 0; ++k) text += "/" + std::to_string(codes[k]);
  return text;
}

void PrinterTypeScreen(Frame& f, ConfigEditing& st) {
  Lines(f, 3,
        {"The printer type options are:", "   1) Any wide carriage printer",
         "   2) Any IBM/Epson narrow carriage printer", "   3) Laserjet Printer",
         "   4) Any other narrow printer with compressed mode"});
  f.LocateAt(10, 0);
  f.Print("The current printer type is : " + std::to_string(st.config.PrinterType()));
  if (f.AskYesNoInWindow("Do you want to change the printer type ? ") == "N") return;
  int type = 0;
  for (;;) {
    const std::string reply = AskAt(f, 15, "What is the new printer type ?", 31, 1).text;
    // ENTER leaves before the type or codes have changed.
    if (reply.empty()) return;
    if (reply.size() == 1 && reply[0] >= '1' && reply[0] <= '4') {
      type = reply[0] - '0';
      break;
    }
    f.InvalidEntry(1);
  }
  std::array<uint8_t, kPrinterCodeCount> none{};
  switch (type) {
    case 1:
      st.config.SetCompressedCodes(none);
      st.config.SetNormalCodes(none);
      break;
    case 2: {
      std::array<uint8_t, kPrinterCodeCount> compressed{}, normal{};
      // SI (15) turns condensed print on and DC2 (18) turns it off on IBM and Epson printers; the
      // other entries stay zero.
      compressed[0] = 15;
      normal[0] = 18;
      st.config.SetCompressedCodes(compressed);
      st.config.SetNormalCodes(normal);
      break;
    }
    case 3:
      st.config.SetCompressedCodes(none);
      st.config.SetNormalCodes(none);
      LaserjetWindow(f);
      break;
    case 4:
      PrinterCodesScreen(f, st);
      break;
  }
  // The loop above lets only 1 to 4 through, so one of the cases has set or kept the codes by now.
  st.config.SetPrinterType(type);
  Write(f, st);
}

}  // namespace qm
