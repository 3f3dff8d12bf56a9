/*
 * Plays a key script to the program and, when a screen file is named, appends the screen to it at
 * each wait for a key. The script is read and parsed whole before FromFiles builds the terminal,
 * so a bad script fails at set-up. From then on WaitKey drives the work, moving the two counters
 * in state_ that State() hands on.
 */
#include "qmlib/screen/scripted_terminal.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm {
namespace {

std::string SystemError() { return std::strerror(errno); }

// Writes all of `text`, going on after partial writes and interruptions.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure too; otherwise the loop could spin for ever.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<Key> LoadKeyScript(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TerminalSetupError("QM_KEYS: cannot open " + path + ": " + SystemError());
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may overwrite errno.
      const std::string why = SystemError();
      ::close(fd);
      throw TerminalSetupError("QM_KEYS: cannot read " + path + ": " + why);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  try {
    return ParseKeyScript(text);
  } catch (const KeyScriptError& e) {
    throw TerminalSetupError("QM_KEYS: " + path + " " + e.what());
  }
}

ScriptedTerminal::ScriptedTerminal(std::vector<Key> keys, const TerminalState& state, const std::string& screenFile,
                                   KeysOut keysOut)
    : keys_(std::move(keys)), state_(state), screenFile_(screenFile), keysOut_(keysOut) {
  // screenFd_ stays -1, which tells WaitKey and the destructor that there is no file.
  if (screenFile_.empty()) return;
  // Appending without truncating keeps the screens already in the file.
  screenFd_ = ::open(screenFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (screenFd_ < 0) throw TerminalSetupError("QM_SCREEN: cannot open " + screenFile_ + ": " + SystemError());
}

std::unique_ptr<ScriptedTerminal> ScriptedTerminal::FromFiles(const std::string& keyFile, const std::string& screenFile,
                                                              const TerminalState& state) {
  auto terminal = std::make_unique<ScriptedTerminal>(LoadKeyScript(keyFile), state, screenFile);
  const char* columns = std::getenv("QM_COLUMNS");
  // Text that is not a number gives 0, which SetColumns raises to 80; 300 becomes 255.
  if (columns != nullptr && *columns != '\0') terminal->SetColumns(std::atoi(columns));
  return terminal;
}

void ScriptedTerminal::SetColumns(int columns) {
  columns_ = std::clamp(columns, Screen::kColumns, Screen::kMaxColumns);
}

ScriptedTerminal::~ScriptedTerminal() {
  if (screenFd_ >= 0) ::close(screenFd_);
}

void ScriptedTerminal::AppendScreen(const Screen& screen) {
  const std::string text = "--- screen " + std::to_string(state_.screenNumber) + " ---\n" + screen.Dump();
  if (!WriteAll(screenFd_, text))
    EndProgram(kExitBadScript, "QM_SCREEN: cannot write " + screenFile_ + ": " + SystemError());
}

Key ScriptedTerminal::WaitKey(const Screen& screen) {
  // Counted before the screen is written, so a state starting at 0 labels its first screen 1, and
  // counted even without a file.
  ++state_.screenNumber;
  if (screenFd_ >= 0) AppendScreen(screen);
  // Checked only after the screen is written, so the file shows where the script ended. The
  // position may start past the end, hence >=.
  if (state_.keyPosition >= keys_.size()) {
    const std::string message = "QM_KEYS: the key script has ended (" + std::to_string(keys_.size()) +
                                " keys) at screen " + std::to_string(state_.screenNumber);
    if (keysOut_ == KeysOut::kThrow) throw KeysRanOut(message);
    EndProgram(kExitKeysRanOut, message);
  }
  return keys_[state_.keyPosition++];
}

}  // namespace qm
