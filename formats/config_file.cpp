/*
 * Builds, loads, edits and saves the two-record configuration file and copies its settings to
 * where running programs look them up. A load sorts the file into loaded, missing, empty or
 * damaged and fills the records only in the first case, so callers must test the state before
 * using them. Accessors work straight on the raw record bytes at the offsets in config_fields,
 * with numbered settings counted from 1. Nothing reaches the disk until WriteAtomically or
 * WriteRecord is called, and nothing reaches the programs until PublishConfiguration is.
 */
#include "formats/config_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/file_check.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"
#include "qmlib/services/library.h"
#include "qmlib/services/session.h"

namespace qm {

namespace cf = config_fields;

namespace {

// Colour i is at index i - 1, in the order Colour documents: three for the menu, three for text,
// three for errors, then the cursor.
constexpr uint8_t kColourDisplayColours[kColourCount] = {11, 0, 15, 11, 0, 15, 4, 0, 14, 11};
constexpr uint8_t kMonochromeColours[kColourCount] = {7, 0, 7, 7, 0, 7, 4, 0, 12, 15};

// The 30-byte command field n (1 or 2) of a pair; any other n is refused.
const Field* CommandField(int n, const Field& one, const Field& two) { return n == 1 ? &one : n == 2 ? &two : nullptr; }

void DefaultRecord1(ConfigFile::Record& r, bool colourDisplay, std::string_view programPath,
                    std::string_view dataPath) {
  // Clearing first gives the bytes that no later line sets their required value of 0.
  r.fill(0);
  uint8_t* p = r.data();
  constexpr std::string_view kMessage = "Backup your data before exiting Quillmark";
  // The length byte must match the text, because LogOffMessage reads only that many characters of
  // the blank-padded field.
  p[cf::kLogOffMessageLength.offset] = static_cast<uint8_t>(kMessage.size());
  PutField(p, cf::kLogOffMessage, kMessage);
  p[cf::kRecord1Byte300.offset] = 2;
  PutField(p, cf::kProgramPath, programPath);
  PutField(p, cf::kDataPath, dataPath);
  std::string switches(kMenuSwitchCount, 'X');
  // A blank means on and X means off, so a new installation starts with the other 29 entries off.
  switches[8] = ' ';  // entry 9 on
  PutField(p, cf::kMenuSwitches, switches);
  PutField(p, cf::kDefaultDesignation, "??");
  p[cf::kPrinterType.offset] = 1;
  p[cf::kHorizontalTab.offset] = 1;
  p[cf::kLinesPerPage.offset] = 66;
  p[cf::kLastPrintLine.offset] = 51;
  PutField(p, cf::kIncludeRunDate, "N");
  p[cf::kSystemBell.offset] = 2;
  p[cf::kPeriodType.offset] = 0;
  PutField(p, cf::kFiscalYearEnd, "1231");
  PutField(p, cf::kBackupCommand1, "BACKUP *.* A:");
  // Storing an empty text is not redundant: it turns the zero bytes left by the fill into the
  // blanks a text field needs.
  PutField(p, cf::kBackupCommand2, "");
  PutField(p, cf::kRestoreCommand1, "RESTORE A: *.*");
  PutField(p, cf::kRestoreCommand2, "");
  std::memcpy(cf::kColours.in(p), colourDisplay ? kColourDisplayColours : kMonochromeColours, kColourCount);
}

void DefaultRecord2(ConfigFile::Record& r) {
  r.fill(0);
  uint8_t* p = r.data();
  std::string lines =
      PadText("echo on", kLogOffBatchLineWidth) + PadText("Rem Quillmark Signed Off", kLogOffBatchLineWidth);
  PutField(p, cf::kLogOffBatchLines, lines);
  p[cf::kScreenMode.offset] = 2;
  PutField(p, cf::kInstallationValue301, "\x28");  // byte 40 and three blanks
  PutField(p, cf::kPrinterDevice, "LPT1");
  PutField(p, cf::kInstallationFlag310, "N");
  PutField(p, cf::kInstallationFlag311, "N");
  PutField(p, cf::kInstallationFlag312, "L");
  p[cf::kMonitorType.offset] = 1;
  PutField(p, cf::kInstallationFlag314, "L");
  PutField(p, cf::kInstallationValue319, "\x10");  // byte 16 and three blanks
  PutField(p, cf::kInstallationFlag323, "N");
  PutField(p, cf::kInstallationFlag324, "N");
}

}  // namespace

// Two digits are the minimum width, so user 5 gives QM05.SYS and user 100 gives QM100.SYS. The
// buffer has room for the longest int.
std::string ConfigFileNameForUser(int user) {
  char name[32];
  std::snprintf(name, sizeof name, "QM%02d.SYS", user);
  return name;
}

// Works in memory only; the caller has to write the result to make it the installation's file.
ConfigFile ConfigFile::InstallationDefaults(bool colourDisplay, std::string_view programPath,
                                            std::string_view dataPath) {
  ConfigFile c;
  DefaultRecord1(c.record1, colourDisplay, programPath, dataPath);
  DefaultRecord2(c.record2);
  return c;
}

// Reports what it finds through the state instead of throwing a RunTimeError. Callers rely on the
// difference between empty, which asks for an installation, and damaged, which must not be
// overwritten unasked.
ConfigLoad ConfigFile::Load(FileEnv& env, const std::string& path) {
  ConfigLoad result;
  try {
    // Tested before opening, so that an absent file is told apart from one that exists but cannot
    // be opened.
    if (!env.Exists(path)) {
      result.state = ConfigState::kMissing;
      return result;
    }
    if (env.IsDirectory(path)) {
      result.state = ConfigState::kDamaged;
      result.why = "configuration file " + path + " is a directory";
      return result;
    }
    auto file = env.Open(path, OpenMode::kReadOnly);
    const uint64_t size = file->Size();
    if (size == 0) {
      result.state = ConfigState::kEmpty;
      return result;
    }
    // Exactly 1952 bytes will do: 1951 is reported as truncated, while 1953 is damaged without
    // that remark.
    if (size != kConfigFileSize) {
      result.state = ConfigState::kDamaged;
      result.why = "configuration file " + path + " has " + std::to_string(size) +
                   " bytes; it must hold two records of 976 bytes (1952 bytes)" +
                   (size < kConfigFileSize ? ": it is truncated" : "");
      return result;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(kConfigFileSize));
    // The file can yield fewer bytes than the size promised, and a part-filled buffer must not
    // pass for two records.
    if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) {
      result.state = ConfigState::kDamaged;
      result.why = "configuration file " + path + " could not be read whole";
      return result;
    }
    // The one check of a configuration file (formats/file_check.h): a file of
    // the right size whose texts are no text is damaged all the same.
    const std::vector<FileProblem> problems = CheckDataFile(CheckedFile::kConfig, path, bytes);
    if (!problems.empty()) {
      result.state = ConfigState::kDamaged;
      result.why = "configuration file " + path + " is damaged: " + DamageSummary(problems);
      return result;
    }
    // The records are filled only after every check has passed, which keeps them all zero in any
    // other state.
    std::memcpy(result.config.record1.data(), bytes.data(), kConfigRecordLength);
    std::memcpy(result.config.record2.data(), bytes.data() + kConfigRecordLength, kConfigRecordLength);
    result.state = ConfigState::kLoaded;
  } catch (const RunTimeError& e) {
    // Starts over from an empty result, so nothing set before the failure is left beside the
    // damaged state.
    result = ConfigLoad{};
    result.state = ConfigState::kDamaged;
    result.why = "configuration file " + path + " cannot be read: " + e.what();
  }
  return result;
}

// Both records go out as one image of 1952 bytes, so a reader cannot meet a new record 1 beside an
// old record 2.
void ConfigFile::WriteAtomically(FileEnv& env, const std::string& path) const {
  std::vector<uint8_t> bytes(record1.begin(), record1.end());
  bytes.insert(bytes.end(), record2.begin(), record2.end());
  WriteFileAtomically(env, path, bytes);
}

void ConfigFile::ReadRecords(RecordFiles& files, int f) {
  // The copies below take 976 bytes from the file's buffer, so a file opened with another record
  // length is refused first.
  if (files.RecordLength(f) != kConfigRecordLength)
    throw RunTimeError(kErrBadRecordNumber, files.FileName(f), "not opened with the configuration's record length");
  files.ReadRecord(f, 1);
  // Record 1 has to be copied out before the next read, which reuses the same buffer.
  std::memcpy(record1.data(), files.Buffer(f), kConfigRecordLength);
  files.ReadRecord(f, 2);
  std::memcpy(record2.data(), files.Buffer(f), kConfigRecordLength);
}

void ConfigFile::WriteRecord(RecordFiles& files, int f, int record) const {
  if (files.RecordLength(f) != kConfigRecordLength)
    throw RunTimeError(kErrBadRecordNumber, files.FileName(f), "not opened with the configuration's record length");
  // Checked before the buffer is touched, so a refused record number leaves its contents alone.
  if (record != 1 && record != 2)
    throw RunTimeError(kErrBadRecordNumber, files.FileName(f), "record " + std::to_string(record));
  std::memcpy(files.Buffer(f), (record == 1 ? record1 : record2).data(), kConfigRecordLength);
  files.WriteRecord(f, record);
}

std::string ConfigFile::LogOffMessage() const {
  // The length is a byte from the file and may be as high as 255; limiting it to 80 keeps the read
  // inside the message field.
  int length = record1[cf::kLogOffMessageLength.offset];
  if (length > kLogOffMessageMax) length = kLogOffMessageMax;
  return GetText(cf::kLogOffMessage.in(record1.data()), static_cast<size_t>(length));
}

void ConfigFile::SetLogOffMessage(std::string_view message) {
  // Cut before the length is taken, so the stored length and the stored text agree.
  message = message.substr(0, kLogOffMessageMax);
  record1[cf::kLogOffMessageLength.offset] = static_cast<uint8_t>(message.size());
  PutField(record1.data(), cf::kLogOffMessage, message);
}

char ConfigFile::MenuSwitch(int i) const {
  // An out-of-range number answers blank, which a caller will read as switched on.
  if (i < 1 || i > kMenuSwitchCount) return ' ';
  return static_cast<char>(record1[static_cast<size_t>(cf::kMenuSwitches.offset + i - 1)]);
}

void ConfigFile::SetMenuSwitch(int i, char c) {
  if (i >= 1 && i <= kMenuSwitchCount)
    record1[static_cast<size_t>(cf::kMenuSwitches.offset + i - 1)] = static_cast<uint8_t>(c);
}

// Copies ten bytes whatever the width of f, so f must be a record 1 field at least that wide, as
// both code fields are.
std::array<uint8_t, kPrinterCodeCount> ConfigFile::Codes(const Field& f) const {
  std::array<uint8_t, kPrinterCodeCount> codes{};
  std::memcpy(codes.data(), f.in(record1.data()), codes.size());
  return codes;
}

void ConfigFile::SetCodes(const Field& f, const std::array<uint8_t, kPrinterCodeCount>& codes) {
  std::memcpy(f.in(record1.data()), codes.data(), codes.size());
}

// A number other than 1 or 2 gives the same empty text as a command left blank.
std::string ConfigFile::BackupCommand(int n) const {
  const Field* f = CommandField(n, cf::kBackupCommand1, cf::kBackupCommand2);
  return f == nullptr ? std::string() : GetTrimmedField(record1.data(), *f);
}

std::string ConfigFile::RestoreCommand(int n) const {
  const Field* f = CommandField(n, cf::kRestoreCommand1, cf::kRestoreCommand2);
  return f == nullptr ? std::string() : GetTrimmedField(record1.data(), *f);
}

void ConfigFile::SetBackupCommand(int n, std::string_view v) {
  if (const Field* f = CommandField(n, cf::kBackupCommand1, cf::kBackupCommand2)) PutField(record1.data(), *f, v);
}

void ConfigFile::SetRestoreCommand(int n, std::string_view v) {
  if (const Field* f = CommandField(n, cf::kRestoreCommand1, cf::kRestoreCommand2)) PutField(record1.data(), *f, v);
}

int ConfigFile::Colour(int i) const {
  // 0 is also a valid stored colour, so the result does not tell a bad number from a real 0.
  if (i < 1 || i > kColourCount) return 0;
  return record1[static_cast<size_t>(cf::kColours.offset + i - 1)];
}

void ConfigFile::SetColour(int i, int v) {
  // Only the low eight bits are kept: 256 would be stored as 0.
  if (i >= 1 && i <= kColourCount) record1[static_cast<size_t>(cf::kColours.offset + i - 1)] = static_cast<uint8_t>(v);
}

std::string ConfigFile::LogOffBatchLine(int n) const {
  if (n < 1 || n > kLogOffBatchLineCount) return {};
  return GetTrimmedText(record2.data() + (n - 1) * kLogOffBatchLineWidth, kLogOffBatchLineWidth);
}

void ConfigFile::SetLogOffBatchLine(int n, std::string_view v) {
  if (n >= 1 && n <= kLogOffBatchLineCount)
    PutText(record2.data() + (n - 1) * kLogOffBatchLineWidth, kLogOffBatchLineWidth, v);
}

// Forms the name without looking at the disk, so the file may not exist. Negative users get the
// standard file, as user 0 does.
std::string ConfigFilePath(const std::string& home, int user) {
  return home + "/" + (user > 0 ? ConfigFileNameForUser(user) : std::string(kStandardConfigName));
}

std::string InstallationProgramPath(FileEnv& env, const std::string& home) {
  const ConfigLoad config = ConfigFile::Load(env, home + "/" + std::string(kStandardConfigName));
  // A missing, empty or damaged file and a blank path all lead to the same default below.
  if (config.state == ConfigState::kLoaded && !config.config.ProgramPath().empty()) return config.config.ProgramPath();
  return "C:\\QM\\";
}

namespace {

// Publishing through whichever store: the session itself (QM, before any
// program runs) or the library (a program, which saves the session).
template <typename StoreItem, typename StoreByte>
void Publish(const ConfigFile& config, StoreItem item, StoreByte shared, uint8_t menuLock) {
  item(items::kPaths, 0, config.ProgramPath(), 0);
  item(items::kPaths, 1, config.DataPath(), 0);
  const int print[3] = {config.HorizontalTab(), config.LinesPerPage(), config.LastPrintLine()};
  // Relies on the three items having consecutive numbers: 20, 21 and 22 take the tab, lines per
  // page and last print line. Each is stored both as text and as a number.
  for (int k = 0; k < 3; ++k) item(items::kHorizontalTab + k, 0, std::to_string(print[k]), print[k]);
  item(items::kRunInfo, 0, config.IncludeRunDate() ? "Y" : "N", 0);
  item(items::kSystemBell, 0, std::to_string(config.SystemBell()), config.SystemBell());
  item(items::kLogOffMessage, 0, config.LogOffMessage(), 0);
  item(items::kPrinterDevice, 0, config.PrinterDevice(), 0);

  constexpr int base = Session::kSharedBase;
  // The area is filled downwards from its base: colour 1 goes to base - 80 and colour 10 to base -
  // 89.
  for (int i = 1; i <= kColourCount; ++i) shared(base - 79 - i, static_cast<uint8_t>(config.Colour(i)));
  // The field is read at its full width of two characters, blanks included, so both indexes below
  // exist.
  const std::string designation = config.DefaultDesignation();
  shared(base - 70, static_cast<uint8_t>(designation[0]));
  shared(base - 71, static_cast<uint8_t>(designation[1]));
  shared(base - 13, 0);
  // A nonzero lock byte leaves the switches already in the shared area in force; otherwise they go
  // to base - 36 down to base - 65.
  if (menuLock == 0)
    for (int i = 1; i <= kMenuSwitchCount; ++i) shared(base - 35 - i, static_cast<uint8_t>(config.MenuSwitch(i)));
  // The current text colours: foreground, background, highlight.
  for (int k = 0; k < 3; ++k) {
    // Colours 4 to 6 are the text colours, and each is stored in two places that must stay equal,
    // such as 91 and base - 91 for the foreground.
    const auto colour = static_cast<uint8_t>(config.Colour(4 + k));
    shared(91 + k, colour);
    shared(base - 91 - k, colour);
  }
}

}  // namespace

void PublishConfiguration(Session& session, const ConfigFile& config) {
  // The lock byte is read while the arguments are evaluated, before Publish stores anything.
  Publish(
      config, [&](int n, int sub, std::string_view text, int value) { session.SetItem(n, sub, text, value); },
      [&](int offset, uint8_t value) { session.SetSharedByte(offset, value); },
      session.SharedByte(Session::kSharedBase - 9));
}

void PublishConfiguration(Library& lib, const ConfigFile& config) {
  // Goes through the library's own store calls rather than the session, so that the values are
  // part of what the library saves next.
  Publish(
      config, [&](int n, int sub, std::string_view text, int value) { lib.StoreItem(n, sub, text, value); },
      [&](int offset, uint8_t value) { lib.StoreSharedByte(offset, value); }, lib.SharedByte(Session::kSharedBase - 9));
}

}  // namespace qm
