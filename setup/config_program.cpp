/*
 * Lets a user change the stored configuration, either the standard one or one kept for the user's
 * own number, through a menu of nine screens. Start settles which files exist, then
 * ConfigurationMenu loops: it loads the configuration into the shared ProgramState, runs the
 * chosen screen and comes back for the next choice. A screen shows the current values, asks for
 * new ones, alters the configuration in memory and hands it to Write, which saves the file and
 * updates the running session. The reply parsers at the end work on text alone and touch no screen
 * or file.
 */
#include "setup/config_program.h"

#include <algorithm>
#include <memory>

#include "frame/ask_choice.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"
#include "qmlib/services/program_runner.h"
#include "records/number_text.h"

namespace qm {
namespace {

// Serves twice: as the program that a new program path must contain, and as the menu program
// recorded after an installation.
constexpr const char* kMenuProgram = "QLG4";

// The program's own state between its screens.
struct ProgramState {
  bool started = false;
  bool chosen = false;  // the configuration to change has been chosen
  bool own = false;     // "Your Configuration Only"
  bool changed = false;
  std::string suffix;
  ConfigFile config;
};

int UserNumber(const Frame& f) { return f.lib.ItemValue(items::kNetworkUser); }

// Pads to at least two characters: 7 becomes "07", 12 stays "12", and a longer number is not cut.
std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

std::string StandardPath(const Frame& f) { return ConfigFilePath(f.drives.home(), 0); }
std::string OwnPath(const Frame& f) { return ConfigFilePath(f.drives.home(), UserNumber(f)); }

// The file the session works with: the user's own when it holds records.
bool OwnFileInUse(Frame& f) {
  return UserNumber(f) > 0 && ConfigFile::Load(f.drives.env(), OwnPath(f)).state == ConfigState::kLoaded;
}

// --- screen helpers
// -------------------------------------------------------------

void At(Frame& f, int row, int column = 0) {
  f.LibRow = row;
  f.LibColumn = column;
  f.Locate();
  f.LibRow = 0;
  f.LibColumn = 0;
}

// Every line is followed by NextLine, so the cursor ends on the row below the last one.
void Lines(Frame& f, int row, std::initializer_list<std::string_view> lines) {
  At(f, row);
  for (const std::string_view line : lines) {
    f.Print(line);
    f.NextLine();
  }
}

// SetColours afterwards brings back the normal colours; without it the text that follows would
// stay highlighted.
void Highlighted(Frame& f, std::string_view text) {
  f.SetHighlightColours();
  f.Print(text);
  f.SetColours();
}

// The yes/no question of a screen; only "Y" starts the changes.
bool WantsChange(Frame& f, int row, std::string_view question) {
  At(f, row);
  f.Print(question);
  f.AskYesNo();
  return f.LibText == "Y";
}

// A reply typed into a field at row, column.
std::string Field(Frame& f, int row, int column, int length) {
  f.LibRow = row;
  f.LibColumn = column;
  f.FieldLength = length;
  f.InputField();
  return f.LibText;
}

// A question at the start of a row and its field.
std::string AskAt(Frame& f, int row, std::string_view question, int fieldColumn, int length) {
  At(f, row);
  // Clears the row first, so that a rejected reply does not stay visible when the question is
  // asked again.
  f.ClearToEndOfLine();
  f.Print(question);
  return Field(f, row, fieldColumn, length);
}

void Message(Frame& f, std::string_view text) {
  f.LibText = std::string(text);
  f.AskInWindow();
}

// --- loading and writing
// ----------------------------------------------------------

// Reads the configuration being changed; false (after saying why) when it
// cannot be used.
bool Reload(Frame& f, ProgramState& st) {
  // A user who picked their own configuration may not have a file yet. The standard values are
  // then loaded as the starting point, and Write creates the user's file from them.
  const std::string path = st.own && OwnFileInUse(f) ? OwnPath(f) : StandardPath(f);
  const ConfigLoad load = ConfigFile::Load(f.drives.env(), path);
  if (load.state == ConfigState::kLoaded) {
    st.config = load.config;
    return true;
  }
  Message(f, "{16}The configuration file cannot be used:|" +
                 (load.why.empty() ? path + " holds no records" : load.why) + "|Press ENTER to continue ::");
  return false;
}

// Writes the whole configuration being changed and makes it the session's.
void Write(Frame& f, ProgramState& st) {
  const std::string path = st.own ? OwnPath(f) : StandardPath(f);
  f.CurrentFile = path;
  RunTrapped(
      &f.trap, [] { return std::string("writing the configuration"); },
      [&] { st.config.WriteAtomically(f.drives.env(), path); });
  // Remembered until Leave, which then records the status "sys" for the session.
  st.changed = true;
  // The frame keeps its own copies of the two paths and the left margin, so these are renewed
  // together with the shared area; otherwise this program would go on with the old values.
  PublishConfiguration(f.lib, st.config);
  f.DataPath[0] = st.config.ProgramPath();
  f.DataPath[1] = st.config.DataPath();
  f.LeftMargin = st.config.HorizontalTab();
}

// --- 1. drive/path
// -----------------------------------------------------------------------

bool ProgramPathHoldsMenu(Frame& f, const std::string& path) {
  try {
    const std::optional<std::string> found = FindProgram(f.drives, kMenuProgram, path, "");
    return found && f.drives.env().Open(*found, OpenMode::kReadOnly)->Size() > 0;
  } catch (const RunTimeError&) {
    return false;
  }
}

// Repeats until the reply is usable. An empty reply keeps the old path, one starting with a blank
// or control character is asked again silently, one without a drive letter gets a message, and one
// that fails the checks below only the bell.
std::string AskPath(Frame& f, int row, std::string_view what, const std::string& old, bool program) {
  for (;;) {
    std::string reply = AskAt(f, row, "What is the new " + std::string(what) + " drive assignment ?", 45, 20);
    f.AskCapitals();
    // The reply above was copied before AskCapitals ran, so the text is fetched again.
    reply = f.LibText;
    if (reply.empty()) return old;
    if (static_cast<unsigned char>(reply[0]) < 33) continue;
    if (!IsDrivePath(reply)) {
      Message(f, "Path names must begin with the drivespec (like C:) ...");
      continue;
    }
    bool usable = true;
    try {
      // Skips the drive part. The min is needed because IsDrivePath also accepts a single letter,
      // and substr throws when it starts beyond the end: for "C" it starts at 1 and gives an empty
      // rest.
      const std::string_view rest = std::string_view(reply).substr(std::min<size_t>(2, reply.size()));
      // Only a path with something besides backslashes after the drive is resolved: "C:\DATA" is,
      // while "C:" and "C:\" pass without it.
      if (rest.find_first_not_of('\\') != std::string_view::npos) f.drives.Resolve(reply);
    } catch (const RunTimeError&) {
      usable = false;
    }
    if (!usable || (program && !ProgramPathHoldsMenu(f, reply))) {
      f.Bell();
      continue;
    }
    return reply;
  }
}

void DrivePathScreen(Frame& f, ProgramState& st) {
  Lines(
      f, 3,
      {"This option allows you to change the drive assignments used by the",
       "Quillmark programs.  The program drive holds the programs, the client",
       "register and the work files; the data drive holds the clients' files.", "", "The current configuration is :"});
  At(f, 9, 5);
  f.Print("Program Drive : " + st.config.ProgramPath());
  At(f, 10, 5);
  f.Print("Data Drive    : " + st.config.DataPath());
  if (!WantsChange(f, 14, "Do you want to change the drive/path assignments (Y/N) ? ")) return;
  // Both replies are gathered before either is stored, so the file is written once with the pair.
  // Only the program path has to contain the menu program.
  const std::string program = AskPath(f, 18, "PROGRAM", st.config.ProgramPath(), true);
  const std::string data = AskPath(f, 20, "DATA", st.config.DataPath(), false);
  st.config.SetProgramPath(program);
  st.config.SetDataPath(data);
  Write(f, st);
}

// --- 2. default designation
// ------------------------------------------------------------

void DesignationScreen(Frame& f, ProgramState& st) {
  Lines(f, 3,
        {"This option allows you to change the default file designation, the",
         "company the programs start with after each program load.",
         "(You may also enter \"??\" for the value; this causes the company "
         "designation",
         "to be asked after each program load.  Otherwise, enter any TWO "
         "characters.)"});
  At(f, 9);
  f.Print("The current default file designation is : ");
  Highlighted(f, st.config.DefaultDesignation());
  if (!WantsChange(f, 12, "Do you want to change the default file designation ? ")) return;
  for (;;) {
    const std::string reply = AskAt(f, 16, "What is the new file designation ?", 37, 2);
    if (reply.empty()) return;
    const std::optional<std::string> designation = DesignationReply(reply);
    if (!designation) {
      f.InvalidEntry(0);
      continue;
    }
    st.config.SetDefaultDesignation(*designation);
    Write(f, st);
    // The session's current designation is a separate item, so it is set here as well as in the
    // file.
    f.lib.StoreItemText(items::kDesignation, *designation);
    return;
  }
}

// --- 3. printer type and codes
// ------------------------------------------------------------

// Asks one code field; nullopt never: an empty reply is no codes.
std::array<uint8_t, kPrinterCodeCount> AskCodes(Frame& f, int row, std::string_view question) {
  for (;;) {
    const std::string reply = AskAt(f, row, question, 34, 39);
    const auto codes = ParseCodeReply(reply);
    if (codes) return *codes;
    f.InvalidEntry(1);
  }
}

// The printer-codes screen of type 4; false when the codes stay.
void PrinterCodesScreen(Frame& f, ProgramState& st) {
  f.ClearScreen();
  f.ShowTitle();
  Lines(f, 3,
        {"This option allows you to set up printer codes that will automatically",
         "be sent to your printer: the compress codes before wide reports and "
         "the",
         "normal codes after them.  Enter the code numbers your printer manual",
         "gives, separated by a forward slash (for example 27/15).",
         "NOTE : This option does not alter forms printing.", "", "The current codes are set as follow :"});
  At(f, 13, 5);
  f.Print("Compress Print : " + CodesText(st.config.CompressedCodes()));
  At(f, 15, 5);
  f.Print("Normal Print   : " + CodesText(st.config.NormalCodes()));
  if (!WantsChange(f, 17, "Do you want to change the codes ? ")) return;
  const auto compressed = AskCodes(f, 19, "Compress printing codes ?");
  const auto normal = AskCodes(f, 21, "Normal printing codes ?");
  st.config.SetCompressedCodes(compressed);
  st.config.SetNormalCodes(normal);
}

void LaserjetWindow(Frame& f) {
  f.LibText = "HP Laserjet Printer";
  f.LibValue = 15;
  f.OpenWindow();
  for (const char* line :
       {"The default settings for the HP Laserjet printer", "are as follows: ", "    1) 60 lines per page.",
        "    2) The Fixed 10 point internal font is normal.", "    3) The Fixed 8.5 (line printer) font is used",
        "       for wide (132 column) reports.", " Note: You must set the baud rate via the MODE",
        "       command at DOS level (& redirect LPT1 to COM1).", "       Example:  C>MODE com1:9600,n,8,1",
        "                 C>MODE lpt1:=com1: "}) {
    f.Print(line);
    f.NextLine();
  }
  f.LibText = "Press ENTER to continue ::";
  f.ShowInWindow();
  f.CloseWindow();
}

void PrinterTypeScreen(Frame& f, ProgramState& st) {
  Lines(f, 3,
        {"The printer type options are:", "   1) Any wide carriage printer",
         "   2) Any IBM/Epson narrow carriage printer", "   3) Laserjet Printer",
         "   4) Any other narrow printer with compressed mode"});
  At(f, 10);
  f.Print("The current printer type is : " + std::to_string(st.config.PrinterType()));
  f.LibText = "Do you want to change the printer type ? ";
  f.AskInWindow();
  f.AskCapitals();
  // Only "N" leaves here. After any other reply the type is asked, and an empty answer there still
  // leaves everything unchanged.
  if (f.LibText == "N") return;
  int type = 0;
  for (;;) {
    const std::string reply = AskAt(f, 15, "What is the new printer type ?", 31, 1);
    if (reply.empty()) return;
    if (reply.size() == 1 && reply[0] >= '1' && reply[0] <= '4') {
      type = reply[0] - '0';
      break;
    }
    f.InvalidEntry(1);
  }
  // Types 1 and 3 store all zeros, so codes entered earlier for another type do not linger in the
  // configuration.
  std::array<uint8_t, kPrinterCodeCount> none{};
  switch (type) {
    case 1:
      st.config.SetCompressedCodes(none);
      st.config.SetNormalCodes(none);
      break;
    case 2: {
      std::array<uint8_t, kPrinterCodeCount> compressed{}, normal{};
      // Only the first place is filled; the zeros behind it end the list, and CodesText shows
      // these as 15 and 18.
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
  st.config.SetPrinterType(type);
  Write(f, st);
}

// --- 4. printer parameters
// -------------------------------------------------------------

int AskLineCount(Frame& f, int row, std::string_view question, int old, int atMost) {
  for (;;) {
    const std::string reply = AskAt(f, row, question, static_cast<int>(question.size()) + 1, 3);
    if (reply.empty()) return old;
    if (reply == "*") continue;
    const double v = f.InputValue;
    // The range is tested before the casts, because converting a double that does not fit an int
    // is undefined. Comparing with the cast value then refuses fractions: 60.5 would become 60 and
    // fail.
    if (!f.ReplyIsCommand() && v >= 1 && v <= atMost && v == static_cast<int>(v)) return static_cast<int>(v);
    f.InvalidEntry(1);
  }
}

void PrinterParametersScreen(Frame& f, ProgramState& st) {
  Lines(f, 3,
        {"This option allows you to change the printed page: the lines on each",
         "page, the last line printed before the next page starts, and whether",
         "reports carry the run date, time and user number.", "", "The current configuration is :"});
  At(f, 9, 5);
  f.Print("Horizontal Tab    : " + std::to_string(st.config.HorizontalTab()));
  At(f, 10, 5);
  f.Print("Lines per Page    : " + std::to_string(st.config.LinesPerPage()));
  At(f, 11, 5);
  f.Print("Last Print Line   : " + std::to_string(st.config.LastPrintLine()));
  At(f, 12, 5);
  f.Print(std::string("Include Run Date, Time and User Number : ") + (st.config.IncludeRunDate() ? "Y" : "N"));
  if (!WantsChange(f, 15, "Do you want to change the configuration ? ")) return;
  // Must be asked before the last print line, which takes this answer as its upper limit.
  const int lines = AskLineCount(f, 18, "What is the lines per page ? ", st.config.LinesPerPage(), 100);
  // A last line beyond the page would never end a page.
  const int last =
      AskLineCount(f, 19, "What is the last print line ? ", std::min(st.config.LastPrintLine(), lines), lines);
  const std::string runDate = AskAt(f, 20, "Include run date, time, and user number ? ", 43, 1);
  if (!runDate.empty()) st.config.SetIncludeRunDate(runDate == "Y" || runDate == "y");
  st.config.SetLinesPerPage(lines);
  st.config.SetLastPrintLine(last);
  Write(f, st);
}

// --- 5. monitor parameters
// ------------------------------------------------------------

int AskDigit(Frame& f, int row, std::string_view question, char low, char high, int old) {
  for (;;) {
    const std::string reply = AskAt(f, row, question, 27, 1);
    if (reply.empty()) return old;
    if (reply.size() == 1 && reply[0] >= low && reply[0] <= high) return reply[0] - '0';
    f.InvalidEntry(1);
  }
}

void MonitorScreen(Frame& f, ProgramState& st) {
  Lines(f, 3,
        {"This option allows you to change how the programs use the screen and",
         "the bell: the system bell, the way the screen is written and the kind", "of monitor.", "",
         "The current configuration is :"});
  static const char* const kBell[] = {" = No Bell", " = BEEP", " = CHR$(7)"};
  const int bell = st.config.SystemBell();
  At(f, 8, 5);
  // The description is looked up only up to 2, as kBell has three entries; a higher stored number
  // is shown alone.
  f.Print("System Bell  : " + std::to_string(bell) + (bell <= 2 ? kBell[bell] : ""));
  const int mode = st.config.ScreenMode();
  At(f, 9, 5);
  f.Print("BIOS/Direct  : " + std::to_string(mode) +
          (mode == 1   ? " = BIOS"
           : mode == 2 ? " = Direct Screen Write"
                       : " = Monitor Default"));
  At(f, 10, 5);
  f.Print(std::string("Monitor Type :  ") + (st.config.MonitorType() == 2 ? "Color" : "B/W"));
  if (!WantsChange(f, 12, "Do you want to change the configuration ? ")) return;
  Lines(f, 15, {"  0 = No Bell", "  1 = BEEP", "  2 = CHR$(7)"});
  const int newBell = AskDigit(f, 14, "What is the system bell ? ", '0', '2', bell);
  At(f, 15);
  // The bell list has three rows and the screen mode list two, so without clearing, the last bell
  // row would stay under the new list.
  f.ClearToEndOfScreen();
  Lines(f, 15, {"  1 = BIOS (More compatible)", "  2 = Direct (Faster)"});
  // A stored mode other than 1 or 2 is shown as the monitor default. It cannot be typed here, but
  // an empty reply keeps it.
  const int newMode = AskDigit(f, 14, "What is the screen mode ? ", '1', '2', mode);
  At(f, 15);
  f.ClearToEndOfScreen();
  const std::string colour = AskAt(f, 16, "Are you using a color monitor ?", 33, 1);
  st.config.SetSystemBell(newBell);
  st.config.SetScreenMode(newMode);
  // Only "Y" or "y" selects type 2; any other reply gives type 1, and an empty one leaves the type
  // as it is.
  if (!colour.empty()) st.config.SetMonitorType(colour == "Y" || colour == "y" ? 2 : 1);
  Write(f, st);
}

// --- 6. backup commands
// ---------------------------------------------------------------

void BackupScreen(Frame& f, ProgramState& st) {
  Lines(f, 3,
        {"This option allows you to set up the commands that back up and restore",
         "your data.  They are offered by the options \"Backup a Hard Disk\" and",
         "\"Execute DOS\" of the DOS utilities, which run them as typed here."});
  static const char* const kLabels[] = {
      "Backup Command One  : ", "Backup Command Two  : ", "Restore Command One : ", "Restore Command Two : "};
  // Maps the four screen rows to two pairs numbered from 1: k = 0 and 1 are backup commands 1 and
  // 2, k = 2 and 3 are restore commands 1 and 2.
  auto command = [&st](int k) { return k < 2 ? st.config.BackupCommand(k + 1) : st.config.RestoreCommand(k - 1); };
  for (int k = 0; k < 4; ++k) {
    At(f, 7 + k, 5);
    f.Print(kLabels[k] + command(k));
  }
  if (!WantsChange(f, 12 - 2, "Do you want to change the current configuration ? ")) return;
  // Replies are stored only once all four are in, so command(k) still gives the old text for a row
  // left empty, and that text is printed back into the row.
  std::array<std::string, 4> replies;
  for (int k = 0; k < 4; ++k) {
    At(f, 12 + k, 23);
    f.Print(kLabels[k]);
    replies[static_cast<size_t>(k)] = Field(f, 12 + k, 45, 30);
    if (replies[static_cast<size_t>(k)].empty()) {
      At(f, 12 + k, 46);
      f.Print(command(k));
    }
  }
  for (int k = 0; k < 4; ++k) {
    const std::string& reply = replies[static_cast<size_t>(k)];
    if (reply.empty()) continue;
    if (k < 2)
      st.config.SetBackupCommand(k + 1, reply);
    else
      st.config.SetRestoreCommand(k - 1, reply);
  }
  Write(f, st);
}

// --- 7. colours
// ----------------------------------------------------------------------------

void ColourScreenOnce(Frame& f) {
  Lines(f, 3,
        {"0=Black,  1=Blue,   2=Green,  3=Cyan,   4=Red,    5=Magenta,6=Brown, "
         " 7=Gray,",
         "8=Gray,   9=Blue,  10=Green, 11=Cyan,  12=Peach, "
         "13=Purple,14=Yellow,15=White"});
  At(f, 6, 0);
  for (int c = 0; c < 16; ++c) {
    // Colour 0 is paired with 7 because it could not be seen on 0, the value that the others are
    // paired with. Each sample is four characters wide, so the sixteen take 64 columns.
    f.lib.SetColours(c, c == 0 ? 7 : 0);
    f.Print(" " + std::string(c < 10 ? " " : "") + std::to_string(c) + " ");
  }
  f.SetColours();
}

void ColourTable(Frame& f, const ConfigFile& c) {
  At(f, 8, 25);
  f.Print("Foreground  Background    Highlight");
  struct Row {
    // The numbers are the configuration's colour numbers, which start at 1; that leaves 0 free to
    // mark a cell without a colour, shown as n/a.
    const char* name;
    int fg, bg, hl;  // 0: n/a
  };
  const Row rows[] = {{"Master/Program Menu", 1, 2, 3},
                      {"Menu & Text", 4, 5, 6},
                      {"Error Message/Windows", 7, 8, 9},
                      {"Cursor", 10, 0, 0}};
  for (int r = 0; r < 4; ++r) {
    const Row& row = rows[r];
    auto cell = [&c](int i) { return i == 0 ? std::string("n/a") : std::to_string(c.Colour(i)); };
    At(f, 9 + r, 2);
    std::string line = row.name;
    // Fixed widths keep the values under their headings. The foreground starts 2 + 23 + 2 = 27
    // columns in, two past its heading at 25; the widths 12 and 14 keep that offset for the other
    // two.
    line.resize(23, ' ');
    std::string fg = cell(row.fg), bg = cell(row.bg), hl = cell(row.hl);
    fg.resize(12, ' ');
    bg.resize(14, ' ');
    f.Print(line + "  " + fg + bg + hl);
  }
}

void ColoursScreen(Frame& f, ProgramState& st) {
  // Each row holds foreground, background and highlight for one of the choices 1 to 5. The names
  // below follow the colour numbers, so kNames[0] belongs to colour 1.
  static const int kPresets[5][3] = {{7, 0, 15}, {7, 1, 15}, {11, 5, 14}, {11, 1, 13}, {14, 4, 15}};
  static const char* const kNames[kColourCount] = {
      "menu foreground", "menu background",   "menu highlight",    "text foreground",  "text background",
      "text highlight",  "window foreground", "window background", "window highlight", "cursor"};
  for (;;) {
    f.ClearScreen();
    f.ShowTitle();
    ColourScreenOnce(f);
    ColourTable(f, st.config);
    Lines(f, 14, {"Color selection options :"});
    Lines(f, 15,
          {"  1) Standard B&W (white on black)     2) Standard Blue",
           "  3) Standard Magenta                  4) Standard Cyan",
           "  5) Standard Red                      6) Custom colors (your "
           "preferences)"});
    const std::string reply = AskAt(f, 19, "What is your choice ? ", 23, 1);
    // Any reply that is not a single digit from 1 to 6, an empty one included, is the way out of
    // the loop.
    if (reply.size() != 1 || reply[0] < '1' || reply[0] > '6') return;
    const int choice = reply[0] - '0';
    if (choice <= 5) {
      const int* p = kPresets[choice - 1];
      // The two rounds set colours 1 to 3 for the menu and 4 to 6 for the text; the window colours
      // 7 to 9 stay as they are. Choice 2 puts 7 in colours 1 and 4, 1 in 2 and 5, 15 in 3 and 6,
      // and 7 in the cursor.
      for (int k = 0; k < 2; ++k) {
        st.config.SetColour(1 + 3 * k, p[0]);
        st.config.SetColour(2 + 3 * k, p[1]);
        st.config.SetColour(3 + 3 * k, p[2]);
      }
      st.config.SetColour(10, p[0]);
    } else {
      for (int i = 1; i <= kColourCount; ++i) {
        for (;;) {
          const std::string question = "What is the " + std::string(kNames[i - 1]) + " color (0-15) ? ";
          const std::string value = AskAt(f, 21, question, static_cast<int>(question.size()) + 1, 2);
          // An empty reply keeps this one colour and goes on to the next.
          if (value.empty()) break;
          const double v = f.InputValue;
          if (!f.ReplyIsCommand() && v >= 0 && v <= 15 && v == static_cast<int>(v)) {
            st.config.SetColour(i, static_cast<int>(v));
            break;
          }
          f.InvalidEntry(1);
        }
      }
    }
    Write(f, st);
    // Write has published the new colours, so they are applied before the loop draws the screen
    // and table again.
    f.SetColours();
    f.lib.StoreItem(items::kColoursChanged, 0, "1", 1);
  }
}

// --- 8. log-off message
// -----------------------------------------------------------------

void LogOffMessageScreen(Frame& f, ProgramState& st) {
  Lines(f, 3,
        {"This option allows you to change the message shown when a user leaves",
         "the Quillmark system from the master menu (at most 80 characters)."});
  At(f, 7);
  f.Print("The current message is : ");
  At(f, 8, 2);
  Highlighted(f, st.config.LogOffMessage());
  for (;;) {
    At(f, 11);
    f.ClearToEndOfLine();
    f.Print("The new message should be : ");
    At(f, 12, 2);
    f.ClearToEndOfLine();
    f.InputLine();
    // No yes/no question comes first on this screen, so an empty reply or a command is how the
    // user keeps the old message.
    if (f.LibText.empty() || f.ReplyIsCommand()) return;
    // A message that is too long is refused and asked again, not cut.
    if (f.LibText.size() > static_cast<size_t>(kLogOffMessageMax)) {
      f.InvalidEntry(3);
      continue;
    }
    st.config.SetLogOffMessage(f.LibText);
    Write(f, st);
    return;
  }
}

// --- 9. log-off batch lines
// -------------------------------------------------------------

void LogOffBatchScreen(Frame& f, ProgramState& st) {
  static const char* const kLabels[kLogOffBatchLineCount] = {
      "Line One   : ", "Line Two   : ", "Line Three : ", "Line Four  : ", "Line Five  : ",
      "Line Six   : ", "Line Seven : ", "Line Eight : ", "Line Nine  : ", "Line Ten   : "};
  Lines(f, 3,
        {"This option allows you to change the batch lines executed when a user",
         "leaves the Quillmark system from the master menu.", "", "The current configuration is :"});
  for (int n = 1; n <= kLogOffBatchLineCount; ++n) {
    At(f, 8 + n, 2);
    f.Print(kLabels[n - 1] + st.config.LogOffBatchLine(n));
  }
  if (!WantsChange(f, 20, "Do you want to change the configuration ? ")) return;
  std::array<std::string, kLogOffBatchLineCount> replies;
  // All ten fields are read before any line changes. The labels and old lines stay on the screen
  // beside them.
  for (int n = 1; n <= kLogOffBatchLineCount; ++n) replies[static_cast<size_t>(n - 1)] = Field(f, 8 + n, 46, 30);
  for (int n = 1; n <= kLogOffBatchLineCount; ++n) {
    const std::string& reply = replies[static_cast<size_t>(n - 1)];
    // An empty reply keeps the old line, and so does a single command character, which would
    // otherwise be stored as batch text.
    if (!reply.empty() && !(reply.size() == 1 && f.CommandChars.find(reply[0]) != std::string::npos))
      st.config.SetLogOffBatchLine(n, reply);
  }
  Write(f, st);
}

// --- start, the choice of configuration, the menu, leaving
// --------------------------------

[[noreturn]] void Leave(Frame& f, const ProgramState& st) {
  f.files.CloseDataFile(0);
  if (st.changed) f.lib.StoreItemText(items::kStatus, "sys");
  f.ReturnToMenuProgram();
}

// Step 4: which configuration; false when the program is to be left.
bool ChooseConfiguration(Frame& f, ProgramState& st) {
  const int user = UserNumber(f);
  // User 0 can only work on the standard configuration, so there is nothing to ask.
  if (user == 0) {
    st.own = false;
    st.suffix = " - Standard";
    return true;
  }
  f.ClearScreen();
  const int which =
      ChooseFrom(f, "WHICH CONFIGURATION DO YOU WANT TO CHANGE", {"Standard Configuration", "Your Configuration Only"});
  if (which != 1 && which != 2) return false;
  if (which == 2) {
    st.own = true;
    st.suffix = " - User " + TwoDigits(user);
    return true;
  }
  st.own = false;
  st.suffix = " - Standard";
  f.ClearScreen();
  f.NextLine();
  f.NextLine();
  f.NextLine();
  f.Print(
      "Please be sure all users using the standard configuration are "
      "logged out");
  f.NextLine();
  f.Print("of the Quillmark System until all changes are made.");
  f.NextLine();
  f.PromptRow = 2;
  f.LibText = "Press ENTER after this is done :";
  f.PromptAt();
  f.InputLine();
  // Tests whether the file exists, not whether it loads, so a file of the user's own that cannot
  // be read is replaced too.
  if (f.drives.env().Exists(OwnPath(f))) {
    f.NextLine();
    f.NextLine();
    f.Print("You may change the standard configuration only if you DO NOT have a");
    f.NextLine();
    f.Print(
        "configuration for your own user number.  If you want to proceed, "
        "your");
    f.NextLine();
    f.Print("configuration will be replaced by the standard one.");
    f.NextLine();
    f.NextLine();
    f.Print("Press ENTER to continue or F1 to return to the menu :");
    f.InputLine();
    // The F1 that the prompt offers is recognised as the reply "@". Anything else goes ahead with
    // the deletion.
    if (f.LibText == "@") return false;
    f.CurrentFile = OwnPath(f);
    RunTrapped(
        &f.trap, [] { return std::string("deleting your own configuration"); },
        [&] { f.drives.env().Remove(OwnPath(f)); });
    // The standard configuration is now this session's.
    if (Reload(f, st)) PublishConfiguration(f.lib, st.config);
  }
  return true;
}

// The entries and the screen routines are matched by position, so a new option has to go into the
// same place in both tables.
void ConfigurationMenu(Frame& f, ProgramState& st) {
  static const char* const kEntries[] = {
      "Drive/Path Assignments",       "Default File Designation", "Printer Type",  "Special Printer Parameters",
      "Special Monitor Parameters",   "Hard Disk Backup Routine", "Screen Colors", "System Log-off Message",
      "System Log-Off Batch Routine",
  };
  using ScreenRoutine = void (*)(Frame&, ProgramState&);
  static const ScreenRoutine kScreens[] = {DrivePathScreen,         DesignationScreen,   PrinterTypeScreen,
                                           PrinterParametersScreen, MonitorScreen,       BackupScreen,
                                           ColoursScreen,           LogOffMessageScreen, LogOffBatchScreen};
  for (;;) {
    // True on the first pass and again after the designation screen, so the configuration is then
    // loaded, published and chosen anew.
    if (!st.chosen) {
      // Step 3: the configuration into the shared area; step 4.
      if (!Reload(f, st)) Leave(f, st);
      PublishConfiguration(f.lib, st.config);
      f.SetColours();
      if (!ChooseConfiguration(f, st)) Leave(f, st);
      st.chosen = true;
    }
    f.ClearScreen();
    const int chosen = ChooseFrom(f, "WHAT DO YOU WANT TO RE-CONFIGURE" + st.suffix, kEntries);
    // Any result outside the list ends the program; this also protects the two table lookups
    // below.
    if (chosen < 1 || chosen > static_cast<int>(std::size(kEntries))) Leave(f, st);
    f.ChoiceQuestion = std::string(kEntries[chosen - 1]) + st.suffix;
    f.ClearScreen();
    f.ShowTitle();
    f.NextLine();
    // If the file cannot be loaded, the user has seen why and returns to the menu instead of
    // working on old values.
    if (!Reload(f, st)) continue;
    kScreens[chosen - 1](f, st);
    f.files.CloseDataFile(0);
    if (chosen == 2) st.chosen = false;
  }
}

// Runs before the menu and decides whether there is a configuration to work on. If the user has
// none and the standard one is missing or empty, the installation runs and control goes back to
// the menu program.
void Start(Frame& f, ProgramState& st) {
  f.LeftMargin = 1;
  f.LeftMargin = f.lib.ItemValue(items::kHorizontalTab);
  FileEnv& env = f.drives.env();
  // An empty file of the user's own is no configuration: it goes.
  if (UserNumber(f) > 0) {
    const ConfigLoad own = ConfigFile::Load(env, OwnPath(f));
    if (own.state == ConfigState::kEmpty) {
      try {
        env.Remove(OwnPath(f));
      } catch (const RunTimeError&) {
      }
    }
  }
  if (OwnFileInUse(f)) {
    st.started = true;
    return;
  }
  const ConfigLoad standard = ConfigFile::Load(env, StandardPath(f));
  // Any other failure to load is left to ConfigurationMenu, whose first Reload shows the reason
  // and then leaves.
  if (standard.state == ConfigState::kMissing || standard.state == ConfigState::kEmpty) {
    RunInstallation(f, StandardPath(f));
    f.lib.StoreItemText(items::kMenuProgram, kMenuProgram);
    f.CurrentFile = kMenuProgram;
    f.ReturnToMenuProgram(true);
  }
  st.started = true;
}

}  // namespace

// Turns numbers separated by slashes into codes, with unused places left at zero: "27/15" gives
// 27, 15, 0 and so on. A blank reply gives all zeros; nullopt means the text is not valid.
std::optional<std::array<uint8_t, kPrinterCodeCount>> ParseCodeReply(std::string_view reply) {
  std::array<uint8_t, kPrinterCodeCount> codes{};
  if (reply.find_first_not_of(' ') == std::string_view::npos) return codes;
  size_t start = 0;
  for (size_t n = 0;; ++n) {
    // Reached only when a slash promised another number after the array was full, so this refuses
    // surplus codes before codes[n] could write past the end.
    if (n == kPrinterCodeCount) return std::nullopt;
    const size_t slash = reply.find('/', start);
    const std::string_view piece =
        reply.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Each piece needs at least one digit and may hold only digits and blanks, so "27//15", "27/"
    // and "-5" are refused.
    if (piece.find_first_not_of(' ') == std::string_view::npos ||
        piece.find_first_not_of(" 0123456789") != std::string_view::npos)
      return std::nullopt;
    const double v = Val(piece);
    // Checked before the cast, which would otherwise wrap a number such as 256 round to 0.
    if (v < 0 || v > 255) return std::nullopt;
    codes[n] = static_cast<uint8_t>(v);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return codes;
}

std::string CodesText(const std::array<uint8_t, kPrinterCodeCount>& codes) {
  std::string text = std::to_string(codes[0]);
  // The first code is shown even when it is zero, so an empty set reads "0". After it, the first
  // zero ends the list: 27, 15, 0 gives "27/15".
  for (size_t k = 1; k < codes.size() && codes[k] != 0; ++k) text += "/" + std::to_string(codes[k]);
  return text;
}

std::optional<std::string> DesignationReply(std::string_view reply) {
  if (reply.empty() || reply.size() > 2) return std::nullopt;
  std::string value(reply);
  if (value.size() == 1) value += ' ';
  for (const char c : value) {
    const bool ok = c == ' ' || (c >= '0' && c <= '9') || c == '?' || c == '@' || (c >= 'A' && c <= 'Z');
    if (!ok) return std::nullopt;
  }
  return value;
}

// Accepts a lone letter or a letter followed by a colon: "C" and "C:\DATA" pass, "CD" and "\DATA"
// do not. Whether the path exists is left to AskPath.
bool IsDrivePath(std::string_view reply) {
  if (reply.empty()) return false;
  const char c = reply[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return reply.size() == 1 || reply[1] == ':';
}

ProgramDefinition ConfigurationDefinition() {
  // The state is shared with the lambda below, so it outlives this function, and copies of the
  // lambda work on the same state.
  auto st = std::make_shared<ProgramState>();
  ProgramDefinition program;
  program.name = "QLG4SYS";
  program.version = "4.00";
  program.ownMenu = [st](Frame& f) {
    // Start sets the flag, so when ownMenu is called again with this state the checks are skipped
    // and the menu goes on with the configuration chosen before.
    if (!st->started) Start(f, *st);
    ConfigurationMenu(f, *st);
  };
  return program;
}

}  // namespace qm
