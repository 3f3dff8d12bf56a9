// The configuration file QM.SYS: the installation-wide settings (paths,
// default designation, printer, report parameters, monitor and colours,
// backup and restore commands, log-off message and batch lines).
//
// Two records of 976 bytes, no end marker: a file of exactly 1952 bytes.
// Unused bytes are 0; texts are blank-padded; one-byte numbers unsigned.
// A ConfigFile keeps both records as raw bytes, so bytes that no field names
// (the installation values of record 2 among them) pass through unchanged.
//
// Where the files lie: the standard file QM.SYS in the installation
// directory (QM_HOME), beside the session files.  A network user N > 0 may
// have a file of its own, named "QM" + N as two digits + ".SYS" (user 5:
// QM05.SYS); the same name is used for reading it and for checking and
// deleting it, and it is used instead of QM.SYS when it holds records.
//
// A file of 0 bytes holds no records: it is the signal to run the
// installation, which writes the defaults.  A file of any other size than
// 1952 bytes is damaged and must not be overwritten without the user's say.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qmlib/os/file_env.h"
#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {
class Library;
class Session;
}  // namespace qm

namespace qm {

constexpr int kConfigRecordLength = 976;
constexpr int kConfigRecords = 2;
constexpr uint64_t kConfigFileSize = uint64_t{kConfigRecordLength} * kConfigRecords;
inline constexpr std::string_view kStandardConfigName = "QM.SYS";

// "QM05.SYS" for user 5.
std::string ConfigFileNameForUser(int user);

namespace config_fields {
// Record 1.
inline constexpr Field kLogOffMessageLength{"LogOffMessageLength", 0, 1, FieldKind::kByte};
inline constexpr Field kLogOffMessage{"LogOffMessage", 1, 80, FieldKind::kText};
inline constexpr Field kRecord1Unused81{"Unused81", 81, 219, FieldKind::kRaw};
inline constexpr Field kRecord1Byte300{"Unused300", 300, 1, FieldKind::kByte};
inline constexpr Field kRecord1Unused301{"Unused301", 301, 324, FieldKind::kRaw};
inline constexpr Field kProgramPath{"ProgramPath", 625, 20, FieldKind::kText};
inline constexpr Field kDataPath{"DataPath", 645, 20, FieldKind::kText};
inline constexpr Field kDateText{"DateText", 665, 8, FieldKind::kText};
inline constexpr Field kMenuSwitches{"MenuSwitches", 673, 30, FieldKind::kText};
inline constexpr Field kDefaultDesignation{"DefaultDesignation", 703, 2, FieldKind::kText};
inline constexpr Field kPrinterType{"PrinterType", 705, 1, FieldKind::kByte};
inline constexpr Field kCompressedCodes{"CompressedCodes", 706, 10, FieldKind::kRaw};
inline constexpr Field kNormalCodes{"NormalCodes", 716, 10, FieldKind::kRaw};
inline constexpr Field kHorizontalTab{"HorizontalTab", 726, 1, FieldKind::kByte};
inline constexpr Field kLinesPerPage{"LinesPerPage", 727, 1, FieldKind::kByte};
inline constexpr Field kLastPrintLine{"LastPrintLine", 728, 1, FieldKind::kByte};
inline constexpr Field kIncludeRunDate{"IncludeRunDate", 729, 1, FieldKind::kText};
inline constexpr Field kSystemBell{"SystemBell", 730, 1, FieldKind::kByte};
inline constexpr Field kPeriodType{"PeriodType", 731, 1, FieldKind::kByte};
inline constexpr Field kFiscalYearEnd{"FiscalYearEnd", 732, 4, FieldKind::kText};
inline constexpr Field kBackupCommand1{"BackupCommand1", 736, 30, FieldKind::kText};
inline constexpr Field kBackupCommand2{"BackupCommand2", 766, 30, FieldKind::kText};
inline constexpr Field kRestoreCommand1{"RestoreCommand1", 796, 30, FieldKind::kText};
inline constexpr Field kRestoreCommand2{"RestoreCommand2", 826, 30, FieldKind::kText};
inline constexpr Field kColours{"Colours", 856, 10, FieldKind::kRaw};
inline constexpr Field kRecord1Unused866{"Unused866", 866, 110, FieldKind::kRaw};

// Record 2.
inline constexpr Field kLogOffBatchLines{"LogOffBatchLines", 0, 300, FieldKind::kText};
inline constexpr Field kScreenMode{"ScreenMode", 300, 1, FieldKind::kByte};
inline constexpr Field kInstallationValue301{"InstallationValue301", 301, 4, FieldKind::kRaw};
inline constexpr Field kPrinterDevice{"PrinterDevice", 305, 5, FieldKind::kText};
inline constexpr Field kInstallationFlag310{"InstallationFlag310", 310, 1, FieldKind::kText};
inline constexpr Field kInstallationFlag311{"InstallationFlag311", 311, 1, FieldKind::kText};
inline constexpr Field kInstallationFlag312{"InstallationFlag312", 312, 1, FieldKind::kText};
inline constexpr Field kMonitorType{"MonitorType", 313, 1, FieldKind::kByte};
inline constexpr Field kInstallationFlag314{"InstallationFlag314", 314, 1, FieldKind::kText};
inline constexpr Field kNotSet315{"NotSet315", 315, 4, FieldKind::kRaw};
inline constexpr Field kInstallationValue319{"InstallationValue319", 319, 4, FieldKind::kRaw};
inline constexpr Field kInstallationFlag323{"InstallationFlag323", 323, 1, FieldKind::kText};
inline constexpr Field kInstallationFlag324{"InstallationFlag324", 324, 1, FieldKind::kText};
inline constexpr Field kRecord2Unused325{"Unused325", 325, 651, FieldKind::kRaw};

inline constexpr Field kRecord1Fields[] = {
    kLogOffMessageLength, kLogOffMessage,   kRecord1Unused81, kRecord1Byte300,  kRecord1Unused301,
    kProgramPath,         kDataPath,        kDateText,        kMenuSwitches,    kDefaultDesignation,
    kPrinterType,         kCompressedCodes, kNormalCodes,     kHorizontalTab,   kLinesPerPage,
    kLastPrintLine,       kIncludeRunDate,  kSystemBell,      kPeriodType,      kFiscalYearEnd,
    kBackupCommand1,      kBackupCommand2,  kRestoreCommand1, kRestoreCommand2, kColours,
    kRecord1Unused866,
};
inline constexpr Field kRecord2Fields[] = {
    kLogOffBatchLines,     kScreenMode,          kInstallationValue301, kPrinterDevice,       kInstallationFlag310,
    kInstallationFlag311,  kInstallationFlag312, kMonitorType,          kInstallationFlag314, kNotSet315,
    kInstallationValue319, kInstallationFlag323, kInstallationFlag324,  kRecord2Unused325,
};
}  // namespace config_fields

inline constexpr RecordFormat kConfigRecord1Format{"ConfigRecord1", kConfigRecordLength, config_fields::kRecord1Fields};
inline constexpr RecordFormat kConfigRecord2Format{"ConfigRecord2", kConfigRecordLength, config_fields::kRecord2Fields};

constexpr int kLogOffMessageMax = 80;
constexpr int kMenuSwitchCount = 30;
constexpr int kPrinterCodeCount = 10;
constexpr int kColourCount = 10;
constexpr int kLogOffBatchLineCount = 10;
constexpr int kLogOffBatchLineWidth = 30;

class ConfigFile;

// What reading a configuration file found.
enum class ConfigState {
  kLoaded,   // two records read
  kMissing,  // no such file
  kEmpty,    // 0 bytes: no records, the installation is to run
  kDamaged,  // any other size, or unreadable; `why` says what is wrong
};

struct ConfigLoad;

class ConfigFile {
 public:
  using Record = std::array<uint8_t, kConfigRecordLength>;

  // Both records as the installation fills them: record 1 with its
  // defaults, the colours for a colour or a monochrome display, the two
  // paths (each a DOS drive/path such as "C:\QM\"); record 2 with its
  // defaults.
  static ConfigFile InstallationDefaults(bool colourDisplay, std::string_view programPath, std::string_view dataPath);

  // Reads the file at a host path.
  static ConfigLoad Load(FileEnv& env, const std::string& path);
  // Replaces the whole file at a host path atomically (temporary file,
  // sync, rename); a RunTimeError leaves the old file as it was.
  void WriteAtomically(FileEnv& env, const std::string& path) const;

  // Both records from file f of the record-file layer, opened with record
  // length 976 (the configuration program's way); a record past the end of
  // the file reads as zero bytes.
  void ReadRecords(RecordFiles& files, int f);
  // Writes record 1 or 2 in place in file f.
  void WriteRecord(RecordFiles& files, int f, int record) const;

  Record record1{};
  Record record2{};

  // --- record 1 --------------------------------------------------------
  // The message up to its length byte (at most 80 characters).
  std::string LogOffMessage() const;
  // Stores the message (cut to 80 characters) and its length.
  void SetLogOffMessage(std::string_view message);
  std::string ProgramPath() const { return GetTrimmedField(record1.data(), config_fields::kProgramPath); }
  void SetProgramPath(std::string_view v) { PutField(record1.data(), config_fields::kProgramPath, v); }
  std::string DataPath() const { return GetTrimmedField(record1.data(), config_fields::kDataPath); }
  void SetDataPath(std::string_view v) { PutField(record1.data(), config_fields::kDataPath, v); }
  std::string DateText() const { return GetField(record1.data(), config_fields::kDateText); }
  // Switch i (1-30): blank = on, "X" = off.
  char MenuSwitch(int i) const;
  void SetMenuSwitch(int i, char c);
  // The two characters as stored ("??" = ask after each program load).
  std::string DefaultDesignation() const { return GetField(record1.data(), config_fields::kDefaultDesignation); }
  // One character is stored with a trailing blank.
  void SetDefaultDesignation(std::string_view v) { PutField(record1.data(), config_fields::kDefaultDesignation, v); }
  int PrinterType() const { return Byte(record1, config_fields::kPrinterType); }
  void SetPrinterType(int v) { SetByte(record1, config_fields::kPrinterType, v); }
  // The ten code bytes, 0 where unused.
  std::array<uint8_t, kPrinterCodeCount> CompressedCodes() const { return Codes(config_fields::kCompressedCodes); }
  std::array<uint8_t, kPrinterCodeCount> NormalCodes() const { return Codes(config_fields::kNormalCodes); }
  void SetCompressedCodes(const std::array<uint8_t, kPrinterCodeCount>& c) {
    SetCodes(config_fields::kCompressedCodes, c);
  }
  void SetNormalCodes(const std::array<uint8_t, kPrinterCodeCount>& c) { SetCodes(config_fields::kNormalCodes, c); }
  int HorizontalTab() const { return Byte(record1, config_fields::kHorizontalTab); }
  void SetHorizontalTab(int v) { SetByte(record1, config_fields::kHorizontalTab, v); }
  int LinesPerPage() const { return Byte(record1, config_fields::kLinesPerPage); }
  void SetLinesPerPage(int v) { SetByte(record1, config_fields::kLinesPerPage, v); }
  int LastPrintLine() const { return Byte(record1, config_fields::kLastPrintLine); }
  void SetLastPrintLine(int v) { SetByte(record1, config_fields::kLastPrintLine, v); }
  bool IncludeRunDate() const { return record1[config_fields::kIncludeRunDate.offset] == 'Y'; }
  void SetIncludeRunDate(bool v) { record1[config_fields::kIncludeRunDate.offset] = v ? 'Y' : 'N'; }
  int SystemBell() const { return Byte(record1, config_fields::kSystemBell); }
  void SetSystemBell(int v) { SetByte(record1, config_fields::kSystemBell, v); }
  int PeriodType() const { return Byte(record1, config_fields::kPeriodType); }
  void SetPeriodType(int v) { SetByte(record1, config_fields::kPeriodType, v); }
  std::string FiscalYearEnd() const { return GetField(record1.data(), config_fields::kFiscalYearEnd); }
  void SetFiscalYearEnd(std::string_view v) { PutField(record1.data(), config_fields::kFiscalYearEnd, v); }
  // Command n (1 or 2), trailing blanks removed.
  std::string BackupCommand(int n) const;
  std::string RestoreCommand(int n) const;
  void SetBackupCommand(int n, std::string_view v);
  void SetRestoreCommand(int n, std::string_view v);
  // Colour i (1-10): 1-3 menu foreground, background, highlight; 4-6 text;
  // 7-9 error message and windows; 10 cursor.
  int Colour(int i) const;
  void SetColour(int i, int v);

  // --- record 2 --------------------------------------------------------
  // Batch line n (1-10), trailing blanks removed.
  std::string LogOffBatchLine(int n) const;
  void SetLogOffBatchLine(int n, std::string_view v);
  int ScreenMode() const { return Byte(record2, config_fields::kScreenMode); }
  void SetScreenMode(int v) { SetByte(record2, config_fields::kScreenMode, v); }
  std::string PrinterDevice() const { return GetTrimmedField(record2.data(), config_fields::kPrinterDevice); }
  void SetPrinterDevice(std::string_view v) { PutField(record2.data(), config_fields::kPrinterDevice, v); }
  // 1 B/W, 2 colour.
  int MonitorType() const { return Byte(record2, config_fields::kMonitorType); }
  void SetMonitorType(int v) { SetByte(record2, config_fields::kMonitorType, v); }

 private:
  static int Byte(const Record& r, const Field& f) { return r[static_cast<size_t>(f.offset)]; }
  static void SetByte(Record& r, const Field& f, int v) { r[static_cast<size_t>(f.offset)] = static_cast<uint8_t>(v); }
  std::array<uint8_t, kPrinterCodeCount> Codes(const Field& f) const;
  void SetCodes(const Field& f, const std::array<uint8_t, kPrinterCodeCount>& codes);
};

struct ConfigLoad {
  ConfigState state = ConfigState::kMissing;
  ConfigFile config;  // the records when kLoaded, else all zero
  std::string why;    // for kDamaged: what is wrong, naming the file
};

// The host path of a configuration file in the installation directory:
// QM.SYS for user 0, else the user's own QMnn.SYS.
std::string ConfigFilePath(const std::string& home, int user);

// The program (system) path of the installation at host directory `home`,
// as the tools find it: the one its QM.SYS names, else a new
// installation's C:\QM\.
std::string InstallationProgramPath(FileEnv& env, const std::string& home);

// The configuration's values where the library serves them to the programs:
// items 16 (the two paths), 20-22 (horizontal tab, lines per page, last
// print line), 29 (run date, time and user on reports), 30 (system bell) and
// 31 (log-off message); in the shared area the ten colours (SharedBase - 79
// - i), the default designation (- 70, - 71), 0 at - 13, the master-menu
// switches (- 35 - i, only while the byte at - 9 is 0) and the current text
// colours (91-93 and SharedBase - 91 to - 93).  The session's own items
// (client, date, user, status) are left as they are.
void PublishConfiguration(Session& session, const ConfigFile& config);
// The same through the library, which saves the session with its next save.
void PublishConfiguration(Library& lib, const ConfigFile& config);

}  // namespace qm
