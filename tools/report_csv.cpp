/*
 * Turns fixed-length report line records into CSV rows and back, both ways driven by one constant
 * table that gives each column its header, byte position and kind. On import, ImportReportFile
 * reads the CSV, counts the field records, has ParseReportCsv build and check the records, and
 * writes the report file last. On export, ExportReportFile cuts the file into records and
 * FormatReportCsv prints them. Both take the paths that LocateReportFile works out. Bad cells and
 * rows are thrown as ReportCsvError with their line number, to which the import adds the name of
 * the CSV.
 */
#include "tools/report_csv.h"

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "formats/config_file.h"
#include "formats/field_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/services/library.h"
#include "qmlib/services/session.h"
#include "records/binary_fields.h"
#include "records/byte_text.h"
#include "records/csv_text.h"
#include "records/number_text.h"
#include "records/record_file.h"
#include "tools/chart_csv.h"

namespace qm {
namespace {

namespace rf = report_fields;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultDataPath = "C:\\QM\\DATA\\";

// Picks the conversion for a column. ParseReportCsv and FormatReportCsv each switch on it, so a
// new kind needs a case in both, and the two must undo each other.
enum class Kind { kNumber, kText, kAmount, kBytes };

struct Column {
  std::string_view header;  // as export writes it
  const Field* field;
  Kind kind;
  bool required;
  // The part of the field the column holds (the data halves).
  int offset;
  int width;
};

// The table order is the order of the exported columns, not of the bytes: In Use at 150 stands
// before the reserved bytes at 142 and 146. Together the entries cover bytes 0 to 153 with no gap
// or overlap, which is what lets an export carry the whole record. The data field is split into
// halves at 43 and 43 + 40 = 83.
const Column kColumns[] = {
    {"Page", &rf::kPage, Kind::kNumber, true, 0, 1},
    {"Line", &rf::kLine, Kind::kNumber, true, 1, 1},
    {"Level", &rf::kLevel, Kind::kNumber, true, 2, 1},
    {"Description", &rf::kDescription, Kind::kText, false, 3, 40},
    {"Data 1", &rf::kData, Kind::kText, false, 43, 40},
    {"Data 2", &rf::kData, Kind::kText, false, 83, 40},
    {"Field", &rf::kFieldNo, Kind::kNumber, false, 123, 1},
    {"Sign", &rf::kSign, Kind::kText, false, 124, 1},
    {"Percent", &rf::kPercent, Kind::kNumber, false, 125, 1},
    {"Amount 1", &rf::kAmount1, Kind::kAmount, false, 126, 8},
    {"Amount 2", &rf::kAmount2, Kind::kAmount, false, 134, 8},
    {"In Use", &rf::kInUse, Kind::kText, false, 150, 1},
    {"Reserved 1", &rf::kReserved1, Kind::kBytes, false, 142, 4},
    {"Reserved 2", &rf::kReserved2, Kind::kBytes, false, 146, 4},
    {"Filler", &rf::kFiller, Kind::kBytes, false, 151, 3},
};
constexpr size_t kColumnCount = std::size(kColumns);

// Being noreturn, it lets callers go on after a failed check without a return, as ImportText does
// when it dereferences the converted text.
[[noreturn]] void Refuse(int line, const std::string& what) {
  throw ReportCsvError("line " + std::to_string(line) + ": " + what);
}

// Lower case without blanks and punctuation: "Data 1" and "data1" match.
std::string HeaderKey(std::string_view text) {
  std::string key;
  for (const char c : text) {
    // Tests the original character, so a capital is added once, in lower case, and fails the next
    // test. Blanks, punctuation and bytes outside ASCII match neither and drop out.
    if (c >= 'A' && c <= 'Z') key += static_cast<char>(c + 32);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

// The padding is trimmed here and put back by PutText on import. Fields with unprintable bytes go
// out as hex over the full width instead, so nothing is trimmed from them.
std::string ExportText(const uint8_t* p, int width) {
  if (!Printable(p, width)) return Hex(p, width);
  return CsvField(Cp437ToUtf8(GetTrimmedText(p, static_cast<size_t>(width))));
}

// Decodes and encodes again to see whether the decimal would bring back the same eight bytes. If
// not, the raw bytes go out as hex, since a decimal would change the record on the next import.
std::string ExportAmount(const uint8_t* p) {
  const double v = DecodeMbfDouble(p);
  uint8_t again[8];
  EncodeMbfDouble(v, again);
  if (std::memcmp(again, p, 8) != 0) return Hex(p, 8);
  return PlainDecimal(v);
}

// An empty cell gives 0, unless the column is required. The value must fit the one byte it is
// stored in.
void ImportNumber(const std::string& text, const Column& c, int line, uint8_t* record) {
  int value = 0;
  if (!text.empty()) {
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, because from_chars stops quietly at the
    // first character it can't use: "12a" would otherwise pass as 12.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || value < 0 || value > 255)
      Refuse(line, std::string(c.header) + " \"" + text + "\" is not a number 0 to 255");
  } else if (c.required) {
    Refuse(line, std::string(c.header) + " is empty");
  }
  record[c.offset] = static_cast<uint8_t>(value);
}

void ImportText(const std::string& text, const Column& c, int line, uint8_t* record) {
  // Hex is tried first and can't be mistaken for text: a 40-byte field takes 2 + 80 = 82
  // characters, a 1-byte field 4, both more than fit as plain text.
  if (ReadHex(text, c.width, record + c.offset)) return;
  const std::optional<std::string> cp437 = Utf8ToCp437(text);
  if (!cp437)
    Refuse(line, std::string(c.header) +
                     " is not UTF-8 text or holds a character that the data files' code page (CP437) lacks");
  // The width is measured after conversion, since a character such as é takes two bytes in UTF-8
  // but one in the code page.
  if (cp437->size() > static_cast<size_t>(c.width))
    Refuse(line, std::string(c.header) + " has " + std::to_string(cp437->size()) + " characters; at most " +
                     std::to_string(c.width) + " fit");
  PutText(record + c.offset, static_cast<size_t>(c.width), *cp437);
}

// A decimal: an optional minus, digits with at most one point.
bool IsDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so "-", "." and the empty text fail, while ".5" and "5." pass.
  return digit;
}

// Accepts the hex form that ExportAmount writes, then a decimal; an empty cell is stored as 0.
void ImportAmount(const std::string& text, const Column& c, int line, uint8_t* record) {
  if (ReadHex(text, 8, record + c.offset)) return;
  double value = 0;
  if (!text.empty()) {
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // IsDecimal is needed beside from_chars, which by itself also takes "1e5", "inf" and "nan".
    if (!IsDecimal(text) || res.ec != std::errc() || res.ptr != text.data() + text.size())
      Refuse(line, std::string(c.header) + " \"" + text + "\" is not an amount such as 1234.56 or -12.5");
  }
  try {
    EncodeMbfDouble(value, record + c.offset);
  } catch (const RunTimeError&) {
    // The encoder reports a value beyond its range as a RunTimeError; it is turned into a refusal
    // here so that the user sees the line and column.
    Refuse(line, std::string(c.header) + " \"" + text + "\" is too large for an amount");
  }
}

// Only hex of the exact width is taken, 8 digits for a 4-byte column, except that an empty cell
// clears the bytes.
void ImportBytes(const std::string& text, const Column& c, int line, uint8_t* record) {
  if (text.empty()) {
    std::memset(record + c.offset, 0, static_cast<size_t>(c.width));
    return;
  }
  if (!ReadHex(text, c.width, record + c.offset))
    Refuse(line,
           std::string(c.header) + " \"" + text + "\" is not 0x and " + std::to_string(2 * c.width) + " hex digits");
}

std::string KeyText(const ReportKey& k) {
  return std::to_string(k.page) + "/" + std::to_string(k.line) + "/" + std::to_string(k.level);
}

std::vector<uint8_t> ReadAll(FileEnv& env, const std::string& path) {
  auto file = env.Open(path, OpenMode::kReadOnly);
  std::vector<uint8_t> bytes(static_cast<size_t>(file->Size()));
  // Cuts the buffer to the count really read, so a short read leaves no zero bytes at the end to
  // be taken for data.
  bytes.resize(file->ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// The entry of `dir` whose name is `name` in any case; `name` itself when
// none is.
std::string EntryInAnyCase(FileEnv& env, const std::string& dir, const std::string& name) {
  if (env.IsDirectory(dir)) {
    for (const std::string& entry : env.ListDirectory(dir)) {
      // Equal lengths also keep the index into both names within range below. The first match in
      // listing order wins.
      if (entry.size() != name.size()) continue;
      bool same = true;
      for (size_t k = 0; k < entry.size() && same; ++k)
        same = std::toupper(static_cast<unsigned char>(entry[k])) == std::toupper(static_cast<unsigned char>(name[k]));
      if (same) return dir + "/" + entry;
    }
  }
  return dir + "/" + name;
}

}  // namespace

// Splits the text at each LF before looking at quotes, so a quoted field can't span lines. Row 1
// fills the column map; each later row becomes one record, checked by itself and then against the
// one before. The first problem ends the parse with an exception, so a caller never gets part of
// the rows.
std::vector<ReportLineRecord> ParseReportCsv(std::string_view text, int fieldRecords) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) Refuse(1, "the file is empty; it needs a header row");
  // Drops just one final LF. A second one leaves an empty last row, which is refused below.
  if (text.back() == '\n') text.remove_suffix(1);
  // For each table column, the index of its cell in a row, or nothing when the header lacks it.
  // Index 0 is a valid cell, hence the optional.
  std::array<std::optional<size_t>, kColumnCount> at{};
  size_t fields = 0;
  std::vector<ReportLineRecord> records;
  int line = 0;
  // The test is "<=" so that an empty last row is still seen. For "A\nB", size 3, start goes 0, 2,
  // 4 and the loop ends after two rows.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view row = text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (row.find('\r') != std::string_view::npos) Refuse(line, "a carriage return; lines end with LF alone");
    if (row.empty()) Refuse(line, "an empty line");
    std::vector<std::string> cells;
    try {
      cells = SplitCsvLine(row, line);
    } catch (const ChartError& e) {
      // Callers catch ReportCsvError, so the splitter's own error type is changed here with its
      // message kept.
      throw ReportCsvError(e.what());
    }
    if (line == 1) {
      fields = cells.size();
      for (size_t k = 0; k < cells.size(); ++k) {
        const std::string key = HeaderKey(cells[k]);
        // kColumnCount stands for "not found", being one past the last valid index.
        size_t found = kColumnCount;
        for (size_t c = 0; c < kColumnCount; ++c)
          if (HeaderKey(kColumns[c].header) == key) found = c;
        if (found == kColumnCount) Refuse(line, "no column is called \"" + cells[k] + "\"");
        if (at[found]) Refuse(line, "two columns are called \"" + std::string(kColumns[found].header) + "\"");
        at[found] = k;
      }
      for (size_t c = 0; c < kColumnCount; ++c)
        if (kColumns[c].required && !at[c]) Refuse(line, "no column \"" + std::string(kColumns[c].header) + "\"");
      continue;
    }
    // Equal counts are what make the cell lookups through the column map below stay in range.
    if (cells.size() != fields)
      Refuse(line, std::to_string(cells.size()) + " fields where the header has " + std::to_string(fields));
    // Starts from a blank line so that missing columns keep its values. A column that is present
    // but empty is different: its cell overwrites the default, so an empty In Use cell replaces
    // the "Y".
    ReportLineRecord record = ReportLineRecord::Blank(0, 0, 0);
    uint8_t* bytes = record.bytes.data();
    for (size_t c = 0; c < kColumnCount; ++c) {
      if (!at[c]) continue;
      const std::string& cell = cells[*at[c]];
      switch (kColumns[c].kind) {
        case Kind::kNumber:
          ImportNumber(cell, kColumns[c], line, bytes);
          break;
        case Kind::kText:
          ImportText(cell, kColumns[c], line, bytes);
          break;
        case Kind::kAmount:
          ImportAmount(cell, kColumns[c], line, bytes);
          break;
        case Kind::kBytes:
          ImportBytes(cell, kColumns[c], line, bytes);
          break;
      }
    }
    // Runs once all cells are stored, as it judges the record as a whole.
    if (const std::optional<std::string> problem = ReportLineProblem(record, fieldRecords)) Refuse(line, *problem);
    // The strict comparison refuses equal keys as well as falling ones, so 1/5/4 may follow 1/0/13
    // but not another 1/5/4.
    if (!records.empty() && !(records.back().Key() < record.Key()))
      Refuse(line, "page/line/level " + KeyText(record.Key()) + " does not come after " +
                       KeyText(records.back().Key()) +
                       " (rows stand in ascending order of page, line and level, each once)");
    records.push_back(record);
  }
  if (records.empty()) Refuse(line, "no report line below the header row");
  return records;
}

std::string FormatReportCsv(std::span<const ReportLineRecord> records) {
  std::string out;
  for (size_t c = 0; c < kColumnCount; ++c) out += (c ? "," : "") + std::string(kColumns[c].header);
  out += '\n';
  for (const ReportLineRecord& record : records) {
    const uint8_t* p = record.bytes.data();
    for (size_t c = 0; c < kColumnCount; ++c) {
      const Column& col = kColumns[c];
      if (c > 0) out += ',';
      switch (col.kind) {
        case Kind::kNumber:
          out += std::to_string(p[col.offset]);
          break;
        case Kind::kText:
          out += ExportText(p + col.offset, col.width);
          break;
        case Kind::kAmount:
          out += ExportAmount(p + col.offset);
          break;
        case Kind::kBytes:
          out += Hex(p + col.offset, col.width);
          break;
      }
    }
    out += '\n';
  }
  return out;
}

ReportFilePaths LocateReportFile(FileEnv& env, const std::string& home, const std::string& target) {
  // A slash or a dot marks a host path, which is returned as given; only the field file's name is
  // then looked up without regard to case. Everything else must be a designation.
  if (target.find('/') != std::string::npos || target.find('.') != std::string::npos) {
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    return {target, EntryInAnyCase(env, dir, kFieldFileName)};
  }
  if (target.empty() || target.size() > 3 || !IsValidDesignationText(target))
    throw ReportCsvError("\"" + target + "\" is no client designation (1 to 3 characters a file name can hold)");
  std::string dataPath(kDefaultDataPath);
  const ConfigLoad config = ConfigFile::Load(env, home + "/" + std::string(kStandardConfigName));
  // The default path stays in force when the configuration can't be loaded or names no data path.
  if (config.state == ConfigState::kLoaded && !config.config.DataPath().empty()) dataPath = config.config.DataPath();
  const DriveMap drives(env, home);
  try {
    return {drives.Resolve(JoinDosPath(dataPath, ReportFileName("C", target))),
            drives.Resolve(JoinDosPath(dataPath, kFieldFileName))};
  } catch (const RunTimeError& e) {
    throw ReportCsvError("the data path " + dataPath + " of " + home + ": " + e.what());
  }
}

// Counts whole records up to the end marker, or to the end of the file when there is none. A
// partial record at the end is not counted.
int CountFieldRecords(FileEnv& env, const std::string& fieldPath) {
  if (!env.Exists(fieldPath)) return 0;
  const std::vector<uint8_t> bytes = ReadAll(env, fieldPath);
  int count = 0;
  for (size_t at = 0; at + kFieldRecordLength <= bytes.size(); at += kFieldRecordLength, ++count)
    if (bytes[at] == kEndMarkerByte && bytes[at + 1] == kEndMarkerByte) break;
  return count;
}

ReportImportSummary ImportReportFile(FileEnv& env, const ReportFilePaths& paths, const std::string& csvPath,
                                     std::string_view standardInput) {
  std::string text(standardInput);
  const std::string csvName = csvPath == "-" ? "standard input" : csvPath;
  if (csvPath != "-") {
    if (!env.Exists(csvPath)) throw ReportCsvError(csvPath + ": no such file");
    const std::vector<uint8_t> bytes = ReadAll(env, csvPath);
    text.assign(bytes.begin(), bytes.end());
  }
  std::vector<ReportLineRecord> records;
  try {
    // Parsing finishes before anything is written, so a refusal leaves an existing report file as
    // it was.
    records = ParseReportCsv(text, CountFieldRecords(env, paths.fields));
  } catch (const ReportCsvError& e) {
    throw ReportCsvError(csvName + ", " + e.what());
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * kReportLineRecordLength);
  for (const ReportLineRecord& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
  ReportImportSummary summary;
  // Must be asked before the write, after which the file would exist in either case.
  summary.replaced = env.Exists(paths.report);
  summary.records = static_cast<int>(records.size());
  WriteFileAtomically(env, paths.report, bytes);
  return summary;
}

std::string ExportReportFile(FileEnv& env, const ReportFilePaths& paths) {
  if (!env.Exists(paths.report)) throw ReportCsvError(paths.report + ": no such report file");
  const std::vector<uint8_t> bytes = ReadAll(env, paths.report);
  // Needs its own check, because 0 bytes would pass the whole-record test below.
  if (bytes.empty()) throw ReportCsvError(paths.report + ": the report file holds no record");
  if (bytes.size() % kReportLineRecordLength != 0)
    throw ReportCsvError(paths.report + ": " + std::to_string(bytes.size()) + " bytes are no whole number of " +
                         std::to_string(kReportLineRecordLength) + "-byte records; the file is damaged");
  std::vector<ReportLineRecord> records;
  for (size_t at = 0; at < bytes.size(); at += kReportLineRecordLength)
    records.push_back(ReportLineRecord::From(bytes.data() + at));
  return FormatReportCsv(records);
}

}  // namespace qm
