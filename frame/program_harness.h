// Runs the suite's programs the way a person would, through QM and the
// scripted terminal, for program tests: a fixture installation in a
// temporary QM_HOME, a key script, then the screens, the printed output and
// the exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/config_file.h"
#include "qmlib/os/test_dir.h"

namespace qm {

// The lines of a text (printed output, a screen), without their line ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ProgramRun {
  int exitCode = -1;
  std::vector<std::string> screens;  // each the 25 rows joined by "\n"
  std::string printed;               // what went to QM_PRINT
  std::string output;                // standard output and error

  const std::string& LastScreen() const {
    static const std::string none;
    return screens.empty() ? none : screens.back();
  }
  // Every screen, for failure messages.
  std::string AllScreens() const {
    std::string all;
    for (size_t k = 0; k < screens.size(); ++k) all += "--- screen " + std::to_string(k + 1) + "\n" + screens[k];
    return all;
  }
  // True when some screen shows `text`.
  bool Shows(const std::string& text) const {
    for (const std::string& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

class Installation {
 public:
  // A configured installation: QM.SYS with the installation defaults (a
  // directory without one would start with the installation screens).
  explicit Installation(std::string binDir) : bin_(std::move(binDir)) {
    ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\").WriteAtomically(PosixEnv(), dir_ / "QM.SYS");
  }

  const std::string& home() const { return dir_.path(); }
  std::string Path(const std::string& relative) const { return dir_ / relative; }
  void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }

  // Runs `command` (a program of the build's bin directory) with the keys
  // of `keys` (QM_KEYS syntax).
  ProgramRun Run(const std::string& command, const std::vector<std::string>& args, const std::string& keys) {
    const std::string keyFile = dir_ / "keys.txt";
    const std::string screenFile = dir_ / "screens.txt";
    const std::string printFile = dir_ / "printed.txt";
    const std::string outFile = dir_ / "output.txt";
    std::ofstream(keyFile) << keys;
    std::remove(screenFile.c_str());
    std::remove(printFile.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("QM_HOME", home().c_str(), 1);
      setenv("QM_KEYS", keyFile.c_str(), 1);
      setenv("QM_SCREEN", screenFile.c_str(), 1);
      setenv("QM_PRINT", printFile.c_str(), 1);
      if (env_.count("QM_DATE") == 0) setenv("QM_DATE", "03/15/87", 1);
      for (const auto& [name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
      if (env_.count("QM_SESSION") == 0) unsetenv("QM_SESSION");
      const std::string out = outFile;
      freopen(out.c_str(), "w", stdout);
      dup2(fileno(stdout), 2);
      std::vector<std::string> argv{bin_ + "/" + command};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.printed = Slurp(printFile);
    run.output = Slurp(outFile);
    std::istringstream in(Slurp(screenFile));
    std::string line;
    std::string current;
    int rows = -1;
    while (std::getline(in, line)) {
      if (line.rfind("--- screen ", 0) == 0) {
        if (rows >= 0) run.screens.push_back(current);
        current.clear();
        rows = 0;
        continue;
      }
      current += line + "\n";
      ++rows;
    }
    if (rows >= 0) run.screens.push_back(current);
    return run;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string bin_;
  TestDir dir_;
  std::map<std::string, std::string> env_;
};

}  // namespace qm
