#include "qmlib/services/print_service.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qmlib/os/run_time_error.h"

extern char** environ;

namespace qm {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: tolower is undefined for negative values, which bytes above 127 become where
  // char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The carriage return is included so that a map file with Windows line ends reads the same.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// A CUPS queue name: printable, no blank, "/", "#" or quote, at most 127.
bool IsQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == '/' || c == '#' || c == '\'' || c == '"' || c == '\\') return false;
  }
  return true;
}

// Words of the title: runs of letters and digits.
void AppendWords(std::string& out, std::string_view text) {
  bool inWord = false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (!inWord && !out.empty()) out += '-';
      out += c;
      inWord = true;
    } else {
      inWord = false;
    }
  }
}

[[noreturn]] void QueueFailed(const std::string& queue, const std::string& why) {
  throw RunTimeError(kErrDeviceIO, "printer queue " + queue, why);
}

// Closes its descriptor on every way out, also when QueueFailed throws; -1 means there is nothing
// to close.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The print service's options that fit a text on the paper, as the PDF
// renderer fits its font: a text wider than 80 columns goes landscape,
// with as many characters an inch as its widest line needs across the 10
// printable inches and as many lines an inch as its longest page needs
// down the 7.5 (never fewer than the service's own 10 and 6).  A text 80
// columns wide takes the queue's defaults.
std::vector<std::string> PaperOptionsFor(std::string_view text) {
  size_t widest = 0;
  size_t longest = 0;
  size_t column = 0;
  size_t lines = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      ++lines;
      column = 0;
    } else if (c == '\f') {
      longest = std::max(longest, lines);
      lines = 0;
      column = 0;
    } else if ((u & 0xC0) != 0x80) {  // a character, not a UTF-8 continuation byte
      widest = std::max(widest, ++column);
    }
  }
  longest = std::max(longest, lines);
  if (widest <= 80) return {};
  const size_t cpi = std::max<size_t>(10, (widest + 9) / 10);
  const size_t lpi = std::max<size_t>(6, (longest * 2 + 14) / 15);
  return {"-o", "landscape", "-o", "cpi=" + std::to_string(cpi), "-o", "lpi=" + std::to_string(lpi)};
}

}  // namespace

// Writes to out only when it returns true. Keywords match in any case and blanks around the text
// are ignored.
bool ParsePrintDestination(std::string_view text, PrintDestination* out) {
  const std::string t = Trim(text);
  const std::string lower = Lower(t);
  if (lower == "spool") {
    *out = PrintDestination{};
    return true;
  }
  if (lower == "pdf") {
    *out = PrintDestination{PrintDestination::kPdf, ""};
    return true;
  }
  // The name is taken from the text before lowering, so "LP:Laser2" keeps its capital. A bare
  // "lp:" leaves an empty name and is refused.
  if (lower.rfind("lp:", 0) == 0 && IsQueueName(std::string_view(t).substr(3))) {
    *out = PrintDestination{PrintDestination::kQueue, t.substr(3)};
    return true;
  }
  return false;
}

// QM_PRINTER wins when it holds a valid destination. Otherwise the PRINTERS file is searched for a
// line "device = destination", with device names compared in any case.
PrintDestination ChoosePrintDestination(FileEnv& env, const std::string& home, std::string_view device) {
  PrintDestination d;
  const char* fixed = std::getenv("QM_PRINTER");
  if (fixed != nullptr && *fixed != '\0' && ParsePrintDestination(fixed, &d)) return d;
  const std::string path = home + "/PRINTERS";
  if (!env.Exists(path)) return {};
  std::string text;
  try {
    auto file = env.Open(path, OpenMode::kReadOnly);
    // At most 65536 bytes are read; entries beyond that are not seen.
    const uint64_t size = std::min<uint64_t>(file->Size(), 1 << 16);
    text.resize(size);
    // Shrinks the text to what was really read, so no zero bytes are left at its end.
    text.resize(file->ReadAt(0, reinterpret_cast<uint8_t*>(text.data()), text.size()));
  } catch (const RunTimeError&) {
    return {};  // an unreadable map is no map: reports stay in the spool
  }
  const std::string wanted = Lower(Trim(device));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Lets a last line without a line end count as well.
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    if (Lower(Trim(std::string_view(line).substr(0, eq))) != wanted) continue;
    // A matching line with an unusable destination is passed over, and a later line for the same
    // device may still apply.
    if (ParsePrintDestination(std::string_view(line).substr(eq + 1), &d)) return d;
  }
  return {};
}

// The local time comes first, so names sort by time. Designation "AB", period "0387" and title
// "Trial Balance" add "-AB-0387-Trial-Balance".
std::string SpoolStem(std::time_t when, std::string_view designation, std::string_view period, std::string_view title) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string stem = stamp;
  AppendWords(stem, designation);
  AppendWords(stem, period);
  const size_t before = stem.size();
  AppendWords(stem, title);
  // The title had no letter or digit, so a fixed word keeps the name complete.
  if (stem.size() == before) stem += "-Report";
  return stem;
}

std::string NewSpoolFile(FileEnv& env, const std::string& dir, const std::string& stem, std::string_view ext) {
  env.MakeDirectories(dir);
  for (int n = 1;; ++n) {
    const std::string path = dir + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(ext);
    if (CreateIfFree(env, path)) return path;
  }
}

bool CreateIfFree(FileEnv& env, const std::string& path) {
  // Not a look and then a creation: a name another workstation took in
  // between would be one file written by both.
  try {
    env.CreateExclusive(path);
    return true;
  } catch (const RunTimeError& e) {
    if (e.number() != kErrFileAlreadyExists) throw;
    return false;
  }
}

std::string SendToPrintQueue(const std::string& queue, std::string_view title, std::string_view text) {
  // The text goes through an unlinked temporary file, so lp reading it
  // never blocks on (or breaks) a pipe of ours.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp")) + "/qmprintXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Fd input;
  input.fd = ::mkstemp(name.data());
  if (input.fd < 0) QueueFailed(queue, std::string("no temporary file: ") + std::strerror(errno));
  ::unlink(name.data());
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(input.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) QueueFailed(queue, std::string("cannot write the temporary file: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  ::lseek(input.fd, 0, SEEK_SET);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) QueueFailed(queue, std::string("no pipe: ") + std::strerror(errno));
  Fd readEnd, writeEnd;
  readEnd.fd = out[0];
  writeEnd.fd = out[1];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 2);
  const std::string titleText(title);
  std::vector<std::string> args = {"lp", "-d", queue, "-t", titleText};
  for (std::string& option : PaperOptionsFor(text)) args.push_back(std::move(option));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    if (spawned == ENOENT) QueueFailed(queue, "the print service is not installed (no lp command)");
    QueueFailed(queue, std::string("cannot start lp: ") + std::strerror(spawned));
  }
  ::close(writeEnd.fd);
  writeEnd.fd = -1;
  std::string said;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (said.size() < 4096) said.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string first = Trim(said.substr(0, said.find('\n')));
  // posix_spawnp reports a missing program as exit code 127 of the child
  // on some systems.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && first.empty())
    QueueFailed(queue, "the print service is not installed (no lp command)");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    QueueFailed(queue, "lp -d " + queue + " failed" + (first.empty() ? std::string() : ": " + first));
  return first;
}

}  // namespace qm
