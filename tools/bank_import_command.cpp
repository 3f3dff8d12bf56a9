/*
 * Runs the bank statement import and the bank profile update from the command line. Both commands
 * settle the paths and period in TargetFor, then load and check their inputs before anything is
 * saved, and a refusal is thrown as ImportRefused to a handler at their end. The import prints its
 * plan as a preview and goes on to WritePlan only when the write option is present.
 */
#include "tools/bank_import_command.h"

#include <cstdlib>
#include <ostream>

#include "bankimport/batch_append.h"
#include "bankimport/file_slots.h"
#include "bankimport/import_files.h"
#include "bankimport/import_plan.h"
#include "bankimport/setting_text.h"
#include "bankimport/statement_rows.h"
#include "formats/config_file.h"
#include "qmlib/os/cp437.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"
#include "qmlib/os/system_date.h"
#include "records/record_file.h"
#include "records/record_transaction.h"

namespace qm {

namespace {

// A missing option and one given empty both come out as "". Flags such as write are therefore
// tested with options.count instead.
std::string Option(const std::map<std::string, std::string>& options, const std::string& name) {
  const auto found = options.find(name);
  return found == options.end() ? "" : found->second;
}

std::string ReadHostFile(FileEnv& env, const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(env, path);
  return std::string(bytes.begin(), bytes.end());
}

// The client's files as QLG425 finds them: the configuration's paths, the
// period of --period, else of QM_DATE or today.
bool TargetFor(FileEnv& env, const std::string& home, const std::string& designation, const std::string& period,
               ImportTarget& t, std::ostream& err) {
  t.designation = AsciiUpper(designation);
  t.programPath = "C:\\QM\\";
  t.dataPath = "C:\\QM\\DATA\\";
  // The fixed paths above stand unless the configuration loads and names others. Each path is
  // replaced on its own, and an empty entry leaves the default.
  const ConfigLoad config = ConfigFile::Load(env, home + "/" + std::string(kStandardConfigName));
  if (config.state == ConfigState::kLoaded) {
    if (!config.config.ProgramPath().empty()) t.programPath = config.config.ProgramPath();
    if (!config.config.DataPath().empty()) t.dataPath = config.config.DataPath();
  }
  // Copied only now, because the configuration may just have changed dataPath.
  t.ledgerPath = t.dataPath;
  const char* date = std::getenv("QM_DATE");
  // A QM_DATE that is not a valid date is passed over without a message, and today is used.
  t.systemDate = date != nullptr && IsValidDate(date) ? date : TodayAsSystemDate();
  // Offsets 0 and 6 of the date are taken, so one laid out like 03-15-94 gives 0394.
  t.period = period.empty() ? t.systemDate.substr(0, 2) + t.systemDate.substr(6, 2) : period;
  // The message shows the designation as typed, not the upper-case form that is tested. On false
  // the target is already partly filled and must not be used.
  if (t.designation.empty() || t.designation.size() > 3 || !IsValidDosNamePart(t.designation)) {
    err << "gltool import-bank: \"" << designation << "\" is no client designation\n";
    return false;
  }
  if (t.period.size() != 4 || t.period.find_first_not_of("0123456789") != std::string::npos) {
    err << "gltool import-bank: the period must be written MMYY, not \"" << t.period << "\"\n";
    return false;
  }
  return true;
}

void PrintPlan(const ImportPlan& plan, std::ostream& out) {
  for (const std::string& line : PreviewHeading()) out << line << "\n";
  for (size_t k = 0; k < plan.rows.size(); ++k) out << Cp437ToUtf8(PreviewLine(plan, k)) << "\n";
  for (const std::string& line : PreviewSummary(plan)) out << Cp437ToUtf8(line) << "\n";
}

// The plan written, or why not; the files are open.
int WritePlan(RecordFiles& files, const ImportTarget& t, ImportPlan& plan,
              const std::map<std::string, std::string>& options, std::ostream& out, std::ostream& err) {
  const bool skip = options.count("skip-duplicates") > 0, keep = options.count("keep-duplicates") > 0;
  // The flags are equal when neither or both are given, and either way the choice is open. Without
  // duplicates they do not matter.
  if (plan.Duplicates() > 0 && skip == keep) {
    err << "gltool import-bank: " << plan.Duplicates()
        << " rows are marked as duplicates of earlier imports: give --skip-duplicates or --keep-duplicates\n"
        << "Nothing was written.\n";
    // A plain return and not a throw, so ImportBank still reaches CloseImportFiles.
    return 1;
  }
  SkipDuplicates(plan, skip);
  RecordTransaction log(files, t.dataPath, t.LogName());
  // Recovery has to come before the append, so that new lines are not put on top of an unfinished
  // transaction.
  if (log.NeedsRecovery()) log.Recover(5);
  const AppendResult added = AppendImport(files, t, plan);
  out << JoinDosPath(t.dataPath, t.BatchName()) << ": " << added.lines << " lines added";
  if (added.lines > 0) out << ", lines " << added.firstLine << " to " << added.firstLine + added.lines - 1;
  out << "\n";
  return 0;
}

}  // namespace

int ImportBank(FileEnv& env, const std::string& home, const std::vector<std::string>& operands,
               const std::map<std::string, std::string>& options, std::ostream& out, std::ostream& err) {
  if (operands.size() != 2 || Option(options, "profile").empty()) {
    err << "gltool import-bank: give the designation, the CSV file and --profile NAME (see gltool --help)\n";
    return 2;
  }
  ImportTarget t;
  if (!TargetFor(env, home, operands[0], Option(options, "period"), t, err)) return 2;
  const DriveMap drives(env, home);
  // Built on drives, so it is declared after it and destroyed before it. It stands outside the try
  // so that the code after the handlers can still close files.
  RecordFiles files(drives, 0);
  try {
    const ProfilesRead profiles = LoadBankProfiles(drives, t);
    if (!profiles.error.empty()) throw ImportRefused(profiles.error);
    const BankProfile* profile = FindProfile(profiles.profiles, Option(options, "profile"));
    if (profile == nullptr) throw ImportRefused("there is no bank profile \"" + Option(options, "profile") + "\"");
    if (!env.Exists(operands[1])) throw ImportRefused("there is no file " + operands[1]);
    const StatementRead statement = ReadStatement(ReadHostFile(env, operands[1]), *profile);
    if (!statement.ok()) throw ImportRefused(operands[1] + ", " + statement.error);
    const std::string rulesFile = Option(options, "rules");
    const RulesRead rules =
        rulesFile.empty() ? LoadOffsetRules(drives, t) : ParseOffsetRules(ReadHostFile(env, rulesFile));
    // The file name is put in front only when --rules named one.
    if (!rules.error.empty()) throw ImportRefused((rulesFile.empty() ? "" : rulesFile + ", ") + rules.error);
    if (!files.FileExists(t.ledgerPath, t.LedgerName()))
      throw ImportRefused("client " + t.designation + " has no ledger " + t.LedgerName() + " for the period");
    // The returned text is the reason for a failure; empty means the files are open, which
    // PlanImport and WritePlan need.
    if (const std::string busy = OpenImportFiles(files, t); !busy.empty()) throw ImportRefused(busy);
    ImportPlan plan = PlanImport(files, t, profile->name, profile->cashAccount, statement.rows, rules.rules);
    PrintPlan(plan, out);
    const int code = options.count("write") ? WritePlan(files, t, plan, options, out, err) : 0;
    CloseImportFiles(files);
    return code;
  } catch (const ImportRefused& e) {
    err << "gltool import-bank: " << e.what() << "\nNothing was written.\n";
  } catch (const RunTimeError& e) {
    err << "gltool import-bank: " << e.what() << "\n";
  }
  // Only the two handlers lead here; the normal path has closed its files and returned.
  files.CloseDataFile(0);
  return 1;
}

int ImportBankProfiles(FileEnv& env, const std::string& home, const std::vector<std::string>& operands,
                       std::ostream& out, std::ostream& err) {
  if (operands.size() != 1) {
    err << "gltool import-bank-profiles: give the profiles file (see gltool --help)\n";
    return 2;
  }
  ImportTarget t;
  // Only the paths are wanted here, so "X" merely stands in as a designation that passes the
  // check.
  if (!TargetFor(env, home, "X", "", t, err)) return 2;
  const DriveMap drives(env, home);
  try {
    if (!env.Exists(operands[0])) throw ImportRefused("there is no file " + operands[0]);
    const ProfilesRead given = ParseBankProfiles(ReadHostFile(env, operands[0]));
    if (!given.error.empty()) throw ImportRefused(operands[0] + ", " + given.error);
    ProfilesRead kept = LoadBankProfiles(drives, t);
    if (!kept.error.empty()) throw ImportRefused(kept.error);
    for (const BankProfile& p : given.profiles) {
      if (const BankProfile* same = FindProfile(kept.profiles, p.name)) {
        // FindProfile gives a const pointer into kept.profiles, so its distance from the start is
        // the index to overwrite. The profile keeps its place in the list, and a name given twice
        // ends with the later entry.
        kept.profiles[static_cast<size_t>(same - kept.profiles.data())] = p;
      } else {
        kept.profiles.push_back(p);
      }
    }
    SaveBankProfiles(drives, t, kept.profiles);
    out << JoinDosPath(t.programPath, kBankProfilesName) << ": " << kept.profiles.size() << " profiles\n";
    return 0;
  } catch (const ImportRefused& e) {
    err << "gltool import-bank-profiles: " << e.what() << "\nNothing was written.\n";
  } catch (const RunTimeError& e) {
    err << "gltool import-bank-profiles: " << e.what() << "\n";
  }
  return 1;
}

}  // namespace qm
