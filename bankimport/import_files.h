// The files an import opens and the text files it keeps, in one place for
// QLG425 and gltool import-bank.
#pragma once

#include <string>
#include <string_view>

#include "bankimport/bank_profile.h"
#include "bankimport/import_target.h"
#include "bankimport/offset_rules.h"
#include "qmlib/os/dos_names.h"
#include "records/record_file.h"

namespace qm {

// Opens the client's ledger (kLedgerFile, shared), its journal when there
// is one (kJournalFile), its sidecar (kSidecarFile, made when missing) and
// its batch (kBatchFile) alone, as batch entry holds it (mode 7).  Returns
// "" or, when another workstation is entering or posting the batch, the
// message that says so (nothing else is then left open).
std::string OpenImportFiles(RecordFiles& files, const ImportTarget& target);
void CloseImportFiles(RecordFiles& files);

// A text file in a DOS directory: its bytes, "" when it does not exist.
std::string ReadTextFile(const DriveMap& drives, std::string_view path, std::string_view name);
// Replaces it whole (a crash leaves the old text or the new).
void WriteTextFile(const DriveMap& drives, std::string_view path, std::string_view name, std::string_view text);

ProfilesRead LoadBankProfiles(const DriveMap& drives, const ImportTarget& target);
void SaveBankProfiles(const DriveMap& drives, const ImportTarget& target, const std::vector<BankProfile>& profiles);
RulesRead LoadOffsetRules(const DriveMap& drives, const ImportTarget& target);
void SaveOffsetRules(const DriveMap& drives, const ImportTarget& target, const OffsetRules& rules);

}  // namespace qm
