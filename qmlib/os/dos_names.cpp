#include "qmlib/os/dos_names.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Dropping '\r' as well lets a drive table with DOS line ends be read.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// The added slash makes the match end at a component boundary: "/h/C2/X" is not inside "/h/C". The
// directory must not be empty, since its last character is read.
bool IsInside(const std::string& path, const std::string& dir) {
  if (path == dir) return true;
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string InstallationHome() {
  // A variable that is set but empty counts as unset, here and for the two below.
  if (const char* home = std::getenv("QM_HOME"); home != nullptr && *home != '\0') return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::string(xdg) + "/quillmark";
  const char* user = std::getenv("HOME");
  return std::string(user != nullptr && *user != '\0' ? user : ".") + "/.local/share/quillmark";
}

bool IsValidDosNamePart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (const char ch : part) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c >= 127) return false;
    if (std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr) return false;
  }
  return true;
}

bool IsValidDosFileName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (const std::string_view piece : {base, extension})
    for (const char c : piece) {
      const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      if (!letterOrDigit && std::strchr("$%'-_@~`!(){}^#&", c) == nullptr) return false;
    }
  return true;
}

std::string JoinDosPath(std::string_view path, std::string_view name) {
  if (path.empty()) return std::string(name);
  std::string out(path);
  if (out.back() != '\\' && out.back() != ':' && out.back() != '/') out += '\\';
  out += name;
  return out;
}

DriveMap::DriveMap(FileEnv& env, std::string home) : env_(env), home_(std::move(home)) {
  while (home_.size() > 1 && home_.back() == '/') home_.pop_back();
  const std::string table = home_ + "/DRIVES";
  if (!env_.Exists(table) || env_.IsDirectory(table)) return;
  auto file = env_.Open(table, OpenMode::kReadOnly);
  const uint64_t size = file->Size();
  // An oversized table is ignored as a whole, which leaves every letter on its default directory.
  if (size > 1 << 20) return;  // not a drive table
  std::string text(static_cast<size_t>(size), '\0');
  file->ReadAt(0, reinterpret_cast<uint8_t*>(text.data()), text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    // Moved on before the checks below, so that a line skipped with continue still advances the
    // loop.
    pos = end + 1;
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = Trim(std::string_view(line).substr(0, equals));
    if (key.size() != 1) continue;
    const char letter = Upper(key[0]);
    if (letter < 'A' || letter > 'Z') continue;
    std::string dir = Trim(std::string_view(line).substr(equals + 1));
    if (dir.empty()) continue;
    // With home "/home", the entry "rel/dir/" becomes "/home/rel/dir/" and then loses its last
    // slash.
    if (dir[0] != '/') dir = home_ + "/" + dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // A later line for the same letter replaces an earlier one.
    drives_[static_cast<size_t>(letter - 'A')] = dir;
  }
}

std::string DriveMap::DriveDirectory(char letter) const {
  const char up = Upper(letter);
  if (up < 'A' || up > 'Z') throw RunTimeError(kErrBadFileName, std::string(1, letter), "no such drive");
  const std::string& mapped = drives_[static_cast<size_t>(up - 'A')];
  return mapped.empty() ? home_ + "/" + up : mapped;
}

std::string DriveMap::CanonicalRoot(char drive, const std::string& root) const {
  // A directory that is not there yet is looked at again next time.  Should
  // it be swapped for another (a link moved) while a program runs, the
  // names resolved in it no longer lie inside the one found here and are
  // refused: the check stays on the safe side.
  const auto index = static_cast<size_t>(Upper(drive) - 'A');
  {
    const std::lock_guard<std::mutex> held(canonicalRoots_->lock);
    const std::string& known = canonicalRoots_->roots[index];
    if (!known.empty()) return known;
  }
  std::string canonical = env_.Canonical(root);
  if (env_.IsDirectory(root)) {
    const std::lock_guard<std::mutex> held(canonicalRoots_->lock);
    canonicalRoots_->roots[index] = canonical;
  }
  return canonical;
}

// Why a kept listing may answer.  A name is always looked at as written
// first: that is one request, and it sees every file another workstation
// made under the name the programs build, which is how every program of
// every workstation names what it makes.  The listing only finds a name in
// other letters, and another workstation's files in other letters come
// from a copy off a DOS disk, not from the programs.  So a listing read
// once a run and kept up to date with the run's own changes answers the
// questions whose usual answer is "not there" (a mark, a log, a new month's
// ledger, a file about to be made) without a directory read each; and the
// one answer that would be wrong for want of a fresh look, "file not found"
// for a file the work needs, is given only after a fresh look (the
// record-file layer asks for one then).  An entry a listing found is looked
// at before it is used, so one deleted since is never taken.
DriveMap::Found DriveMap::Find(std::string_view dosName, Listing listing) const {
  const std::string original(dosName);
  std::string_view rest = dosName;
  char drive = 'C';
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  const std::string root = DriveDirectory(drive);

  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '\\' || rest[i] == '/') {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.empty()) throw RunTimeError(kErrBadFileName, original, "no file name");

  Found found{root, FileEnv::Entry::kDirectory};
  std::string& path = found.path;
  // Names hold no "." or "..": only a symbolic link below the drive's
  // directory can lead out of it, so the whole path is resolved (a look at
  // every component's links) only when one of them is a link.
  bool throughLink = false;
  for (const std::string_view part : parts) {
    if (!IsValidDosNamePart(part)) throw RunTimeError(kErrBadFileName, original, "not a DOS file name");
    std::string chosen(part);
    FileEnv::Entry entry = env_.EntryAt(path + "/" + chosen);
    if (entry == FileEnv::Entry::kNone) {
      const std::optional<std::string> other = listings_->OtherSpelling(path, part, listing == Listing::kFresh);
      if (other) {
        entry = env_.EntryAt(path + "/" + *other);
        if (entry != FileEnv::Entry::kNone) {
          chosen = *other;
        } else {
          listings_->Gone(path + "/" + *other);
        }
      }
    }
    if (entry == FileEnv::Entry::kLink) throughLink = true;
    path += "/" + chosen;
    found.entry = entry;
  }

  if (throughLink && !IsInside(env_.Canonical(path), CanonicalRoot(drive, root)))
    throw RunTimeError(kErrBadFileName, original, "outside its drive's directory");
  return found;
}

}  // namespace qm
