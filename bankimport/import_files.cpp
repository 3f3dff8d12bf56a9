/*
 * Opens and closes the four record files an import works on, and loads and saves its two text
 * files. Bank profiles lie in the program directory, offset rules in the client's data directory;
 * both go through ReadTextFile and WriteTextFile, where a DOS path becomes a host path.
 */
#include "bankimport/import_files.h"

#include <span>
#include <vector>

#include "bankimport/file_slots.h"
#include "bankimport/import_sidecar.h"
#include "formats/ledger_file.h"
#include "qmlib/os/file_util.h"

namespace qm {

std::string OpenImportFiles(RecordFiles& files, const ImportTarget& t) {
  // The batch first, holding nothing, then alone if it may be had: a batch
  // another workstation holds is a message, not the error dialog's retry.
  files.OpenDataFile(kBatchFile, kBatchRecordLength, t.dataPath, t.BatchName(), LockMode::kNone);
  // Tried before the other files are opened, so a busy batch needs just its own slot closed before
  // returning.
  if (!files.TryLockDataFile(kBatchFile, LockMode::kAlone)) {
    files.CloseDataFile(kBatchFile);
    return "The batch " + JoinDosPath(t.dataPath, t.BatchName()) + " of client " + t.designation +
           " is being entered or posted at another workstation; try again when it is free.";
  }
  files.OpenDataFile(kLedgerFile, kLedgerRecordLength, t.ledgerPath, t.LedgerName(), LockMode::kShared);
  // Without a journal the slot stays closed; PlanImport tests for that and takes no journal keys.
  if (files.FileExists(t.dataPath, t.JournalName()))
    files.OpenDataFile(kJournalFile, kJournalRecordLength, t.dataPath, t.JournalName(), LockMode::kShared);
  files.OpenDataFile(kSidecarFile, kSidecarRecordLength, t.dataPath, t.SidecarName(), LockMode::kShared);
  return "";
}

// The test for open lets this run when there was no journal, after a refused open, and more than
// once.
void CloseImportFiles(RecordFiles& files) {
  for (const int f : {kLedgerFile, kJournalFile, kBatchFile, kSidecarFile})
    if (files.IsOpen(f)) files.CloseDataFile(f);
}

// A missing file reads the same as an empty one, so the loaders below hand the parser an empty
// text instead of failing.
std::string ReadTextFile(const DriveMap& drives, std::string_view path, std::string_view name) {
  const std::string host = drives.Resolve(JoinDosPath(path, name));
  if (!drives.env().Exists(host)) return "";
  const std::vector<uint8_t> bytes = ReadWholeFile(drives.env(), host);
  return std::string(bytes.begin(), bytes.end());
}

void WriteTextFile(const DriveMap& drives, std::string_view path, std::string_view name, std::string_view text) {
  const std::string host = drives.Resolve(JoinDosPath(path, name));
  // The bytes are a view of text, not a copy, so they last no longer than the caller's text.
  WriteFileAtomically(drives.env(), host,
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

ProfilesRead LoadBankProfiles(const DriveMap& drives, const ImportTarget& target) {
  ProfilesRead read = ParseBankProfiles(ReadTextFile(drives, target.programPath, kBankProfilesName));
  // The parser is given text without a file name, so the path is put in front of its message here.
  if (!read.error.empty()) read.error = JoinDosPath(target.programPath, kBankProfilesName) + ", " + read.error;
  return read;
}

void SaveBankProfiles(const DriveMap& drives, const ImportTarget& target, const std::vector<BankProfile>& profiles) {
  WriteTextFile(drives, target.programPath, kBankProfilesName, FormatBankProfiles(profiles));
}

RulesRead LoadOffsetRules(const DriveMap& drives, const ImportTarget& target) {
  RulesRead read = ParseOffsetRules(ReadTextFile(drives, target.dataPath, target.RulesName()));
  if (!read.error.empty()) read.error = JoinDosPath(target.dataPath, target.RulesName()) + ", " + read.error;
  return read;
}

void SaveOffsetRules(const DriveMap& drives, const ImportTarget& target, const OffsetRules& rules) {
  WriteTextFile(drives, target.dataPath, target.RulesName(), FormatOffsetRules(rules));
}

}  // namespace qm
