#include "tools/fs_sections_command.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "formats/config_file.h"
#include "formats/fs_sections.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"
#include "records/record_file.h"

namespace qm {
namespace {

constexpr int kNewLedgersFirstIncomeLine = 50;

// The --first option: an F/S line 0-99; -1 when it is none.
int FirstIncomeLine(const std::map<std::string, std::string>& options) {
  const auto given = options.find("first");
  if (given == options.end()) return kNewLedgersFirstIncomeLine;
  const std::string& v = given->second;
  if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(v);
}

std::string TextOf(FileEnv& env, const std::string& file, std::istream& in) {
  if (file == "-") return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::vector<uint8_t> bytes = ReadWholeFile(env, file);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int FsSectionsCommand(FileEnv& env, const std::string& home, const std::vector<std::string>& operands,
                      const std::map<std::string, std::string>& options, std::istream& in, std::ostream& out,
                      std::ostream& err) {
  const bool remove = options.count("remove") > 0;
  if (operands.size() > 1 || (remove && !operands.empty())) {
    err << "gltool sections: give one section file to install, or --remove, or neither\n";
    return 2;
  }
  const int first = FirstIncomeLine(options);
  if (first < 0) {
    err << "gltool sections: --first is an F/S line 0-99, not \"" << options.at("first") << "\"\n";
    return 2;
  }
  const std::string systemPath = InstallationProgramPath(env, home);
  const std::string shown = JoinDosPath(systemPath, kSectionFileName);
  const DriveMap drives(env, home);
  RecordFiles files(drives, 0);
  try {
    if (!operands.empty()) {
      const std::string& file = operands[0];
      if (file != "-" && !env.Exists(file)) {
        err << "gltool sections: there is no file " << file << "\n";
        return 1;
      }
      const std::string text = TextOf(env, file, in);
      try {
        InstallFsSectionRules(files, systemPath, text);
      } catch (const RunTimeError&) {
        throw;
      } catch (const std::runtime_error& e) {
        err << "gltool sections: " << (file == "-" ? "standard input" : file) << ": " << e.what()
            << " (nothing was written)\n";
        return 1;
      }
    } else if (remove && files.FileExists(systemPath, kSectionFileName)) {
      env.Remove(files.ResolvePath(systemPath, kSectionFileName));
    }
    const FsSectionRules rules = ReadFsSectionRules(files, systemPath);
    out << "# The F/S sections of the installation " << home << ": "
        << (files.FileExists(systemPath, kSectionFileName) ? shown : "no " + shown + ", the rule alone") << "\n"
        << "# (\"rule\": as the rule places the line for first income-statement line " << first << ")\n"
        << FsSectionRulesText(rules, first);
    return 0;
  } catch (const RunTimeError& e) {
    err << "gltool sections: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qm
