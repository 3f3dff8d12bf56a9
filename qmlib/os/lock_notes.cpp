/*
 * Keeps a small text file that tells other processes which locked files this one holds, and reads
 * theirs to name the holder of a refused lock. Held and Released count the takings of each path in
 * held_, and Write turns that map into the note, or removes the note when the map is empty.
 * HolderOf goes the other way: it lists the directory, takes the process number from each name,
 * drops notes of ended processes and searches the rest for the path. A process-wide set of live
 * objects lets an exit handler delete notes whose destructors never run.
 */
#include "qmlib/os/lock_notes.h"

#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <vector>

#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

std::string NowHoursMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  return text;
}

// The process a note belongs to: L<pid>-<n>.LCK; 0 when the name is no
// note's.
long NoteOwner(const std::string& name) {
  // The shortest note name, such as L7-1.LCK, has eight characters.
  if (name.size() < 8 || name[0] != 'L' || name.compare(name.size() - 4, 4, ".LCK") != 0) return 0;
  const size_t dash = name.find('-');
  if (dash == std::string::npos) return 0;
  // In L4242-1.LCK the dash is at 5, so four characters from 1 on give 4242.
  const std::string digits = name.substr(1, dash - 1);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atol(digits.c_str());
}

int gNotesMade = 0;

// The notes of this process, removed when it exits: a program ends with
// exit() from deep inside (Ctrl-C, keys run out), past every destructor.
// (Never destroyed: exit handlers may run after static destructors.)
std::set<LockNotes*>& LiveNotes() {
  static auto* live = new std::set<LockNotes*>;
  return *live;
}

void RemoveLiveNotes() {
  // Unlinks directly, not through the env; for an object that holds nothing there is no file and
  // the call has no effect.
  for (LockNotes* notes : LiveNotes()) ::unlink(notes->NotePath().c_str());
}

// The holder text of a note's bytes when it names `hostPath`, else "".
std::string Holding(const std::string& note, const std::string& hostPath) {
  std::istringstream in(note);
  std::string user, program, activity, line;
  // Fewer than three lines, as in a damaged file, count as naming no holder.
  if (!std::getline(in, user) || !std::getline(in, program) || !std::getline(in, activity)) return "";
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    // The whole rest of the line must equal the path, so a longer path that starts the same does
    // not match.
    if (tab == std::string::npos || line.substr(tab + 1) != hostPath) continue;
    std::string what = program;
    if (!activity.empty()) what += ", " + activity;
    return "in use at workstation " + user + " (" + what + ", since " + line.substr(0, tab) + ")";
  }
  return "";
}

}  // namespace

LockNotes::LockNotes(FileEnv& env, std::string directory, int user, std::string program)
    : env_(env),
      directory_(std::move(directory)),
      notePath_(directory_ + "/L" + std::to_string(::getpid()) + "-" + std::to_string(++gNotesMade) + ".LCK"),
      user_(user),
      program_(std::move(program)) {
  // A static local, so the handler is registered once however many objects are made.
  static const bool registered = std::atexit(RemoveLiveNotes) == 0;
  (void)registered;
  LiveNotes().insert(this);
}

LockNotes::~LockNotes() {
  LiveNotes().erase(this);
  if (held_.empty()) return;
  // Emptied first, since Write removes the note when nothing is held.
  held_.clear();
  Write();
}

std::unique_ptr<LockNotes> LockNotes::ForSession(FileEnv& env, int user) {
  const char* session = std::getenv("QM_SESSION");
  if (session == nullptr || *session == '\0') return nullptr;
  const std::string path(session);
  const size_t slash = path.rfind('/');
  // A session path without a slash lies in the current directory.
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  return std::make_unique<LockNotes>(env, directory, user, program_invocation_short_name);
}

void LockNotes::SetActivity(std::string activity) {
  if (activity == activity_) return;
  activity_ = std::move(activity);
  // With nothing held there is no note to rewrite; the next Held writes the new activity.
  if (!held_.empty()) Write();
}

void LockNotes::Held(const std::string& hostPath) {
  HeldFile& file = held_[hostPath];
  // A new entry starts at 0, so just the first taking sets the time and writes the note; later
  // ones raise the count and keep the time.
  if (file.times++ > 0) return;
  file.since = NowHoursMinutes();
  Write();
}

void LockNotes::Released(const std::string& hostPath) {
  const auto it = held_.find(hostPath);
  // A path not held is ignored. One taken twice goes from 2 to 1 here and stays in the note.
  if (it == held_.end() || --it->second.times > 0) return;
  held_.erase(it);
  Write();
}

// A note is only a help to whoever is refused: failing to keep it never
// stops the work that holds the lock.
void LockNotes::Write() {
  try {
    if (held_.empty()) {
      if (env_.Exists(notePath_)) env_.Remove(notePath_);
      return;
    }
    std::string text = std::to_string(user_) + "\n" + program_ + "\n" + activity_ + "\n";
    for (const auto& [path, file] : held_) text += file.since + "\t" + path + "\n";
    // Renamed into place, so a reader never sees half a note. It is not synced: a power cut ends
    // the process too, and its note need not outlive it.
    WriteFileAtomically(env_, notePath_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                        Durability::kWholeFile);
  } catch (const RunTimeError&) {
  }
}

std::string LockNotes::HolderOf(const std::string& hostPath) {
  std::vector<std::string> names;
  try {
    names = env_.ListDirectory(directory_);
  } catch (const RunTimeError&) {
    return "";
  }
  for (const std::string& name : names) {
    const long pid = NoteOwner(name);
    // Skips foreign files and every note of this process, including those of its other LockNotes
    // objects.
    if (pid == 0 || pid == ::getpid()) continue;
    const std::string path = directory_ + "/" + name;
    // Inside the loop, so that a note that vanishes or cannot be read does not end the search
    // through the others.
    try {
      // Checked before reading, so that a killed process is not reported as the holder.
      if (ProcessEnded(pid)) {
        env_.Remove(path);
        continue;
      }
      const std::vector<uint8_t> bytes = ReadWholeFile(env_, path);
      const std::string holder = Holding(std::string(bytes.begin(), bytes.end()), hostPath);
      if (!holder.empty()) return holder;
    } catch (const RunTimeError&) {
      // Gone meanwhile: its holder let go.
    }
  }
  return "";
}

}  // namespace qm
