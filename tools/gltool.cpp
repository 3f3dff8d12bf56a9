// gltool: look into the general ledger's data files from the command line.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "frame/record_file.h"
#include "qmlib/dos_names.h"
#include "qmlib/run_time_error.h"
#include "tools/dump.h"

#ifndef QM_VERSION
#define QM_VERSION "0.0.0"
#endif

namespace {

void Usage(std::ostream& out) {
  out << "Usage: gltool COMMAND [ARGUMENTS]\n"
         "\n"
         "Commands:\n"
         "  dump FILE [--kind KIND]   print every record of a data file as tab-separated text\n"
         "\n"
         "Options:\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "The kind of file comes from its name, or from --kind:\n";
  for (const qm::DumpKind& kind : qm::DumpKinds()) out << "  " << kind.name << "\t" << kind.description << "\n";
}

int Dump(const std::vector<std::string>& args) {
  std::string path;
  std::string kindName;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == "--kind" && k + 1 < args.size()) {
      kindName = args[++k];
    } else if (args[k].rfind("--kind=", 0) == 0) {
      kindName = args[k].substr(7);
    } else if (path.empty() && (args[k].empty() || args[k][0] != '-')) {
      path = args[k];
    } else {
      std::cerr << "gltool dump: unexpected argument '" << args[k] << "'\n";
      return 2;
    }
  }
  if (path.empty()) {
    std::cerr << "gltool dump: no file given\n";
    return 2;
  }
  const qm::DumpKind* kind = kindName.empty() ? qm::DumpKindForFile(path) : qm::FindDumpKind(kindName);
  if (kind == nullptr) {
    std::cerr << "gltool dump: " << (kindName.empty() ? "cannot tell the kind of file '" + path + "'; use --kind"
                                                      : "no such kind '" + kindName + "'")
              << "\n";
    return 2;
  }
  qm::DriveMap drives(qm::PosixEnv(), qm::InstallationHome());
  qm::RecordFiles files(drives, 0);
  files.OpenHostFile(1, kind->recordLength, path, qm::OpenMode::kReadOnly);
  qm::DumpRecords(files, 1, *kind, std::cout);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    Usage(std::cerr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    Usage(std::cout);
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "gltool " << QM_VERSION << "\n";
    return 0;
  }
  try {
    if (args[0] == "dump") return Dump({args.begin() + 1, args.end()});
  } catch (const qm::RunTimeError& e) {
    std::cerr << "gltool: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "gltool: unknown command '" << args[0] << "'\n";
  Usage(std::cerr);
  return 2;
}
