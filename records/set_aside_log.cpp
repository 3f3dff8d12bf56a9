/*
 * Judges a posting log against the data files in the same directory, group by group.
 * CompareSetAsideLog parses the group at a byte offset, hands it to Describe for one line of text,
 * and steps on by the group's size. Describe has Compare look at each record image and picks the
 * wording from the counts. One FilesBeside serves the whole run, so later groups are judged
 * against the bytes already read for earlier ones.
 */
#include "records/set_aside_log.h"

#include <algorithm>
#include <map>
#include <optional>

#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"
#include "records/posting_log_read.h"

namespace qm {
namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

std::string_view LastComponent(std::string_view dosName) {
  // The colon counts as a separator too, so "C:L.GL1" gives "L.GL1".
  const size_t slash = dosName.find_last_of("\\:/");
  return slash == std::string_view::npos ? dosName : dosName.substr(slash + 1);
}

// "4-6, 9": the numbers in order, runs joined.
std::string Ranges(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  // A repeated number would break a run, since the test below wants a step of exactly one: 4, 4, 5
  // would read "4, 4-5" instead of "4-5".
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string text;
  for (size_t k = 0; k < numbers.size();) {
    size_t end = k + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[k]);
    if (end - k > 1) text += "-" + std::to_string(numbers[end - 1]);
    k = end;
  }
  return text;
}

// The files beside the log, read once each, by their names in any case.
class FilesBeside {
 public:
  // The list is made from dir_, not from the moved-from parameter, so dir_ must stay declared
  // before entries_.
  FilesBeside(FileEnv& env, std::string dir) : env_(env), dir_(std::move(dir)), entries_(env.ListDirectory(dir_)) {}

  // The file's bytes, or nullptr when there is no such file.
  const std::vector<uint8_t>* Bytes(std::string_view dosName) {
    const std::string name(LastComponent(dosName));
    auto cached = read_.find(name);
    if (cached == read_.end()) {
      std::optional<std::vector<uint8_t>> bytes;
      const auto entry =
          std::find_if(entries_.begin(), entries_.end(), [&](const std::string& e) { return EqualNoCase(e, name); });
      if (entry != entries_.end()) bytes = ReadWholeFile(env_, dir_ + "/" + *entry);
      // A missing file is stored as an empty optional, so it is not looked for again. Map entries
      // stay put when others are added, which keeps the returned pointers good as long as this
      // object lives.
      cached = read_.emplace(name, std::move(bytes)).first;
    }
    return cached->second ? &*cached->second : nullptr;
  }

 private:
  FileEnv& env_;
  std::string dir_;
  std::vector<std::string> entries_;
  std::map<std::string, std::optional<std::vector<uint8_t>>> read_;
};

// Describe uses these values as indexes into its four counters, so order and number must match
// there.
enum class Found { kNew, kOld, kNeither, kUnknown };

Found Compare(FilesBeside& files, const PostingLogImage& image) {
  const std::vector<uint8_t>* bytes = image.whole ? files.Bytes(image.name) : nullptr;
  if (bytes == nullptr || image.length <= 0 || image.record < 1) return Found::kUnknown;
  // Zeros stand in for what the file does not reach. Record 2 of length 128 starts at byte 128; a
  // file of 200 bytes fills 72 bytes of it and leaves 56 zero.
  std::vector<uint8_t> record(static_cast<size_t>(image.length), 0);
  const size_t at = static_cast<size_t>(image.record - 1) * record.size();
  if (at < bytes->size())
    std::copy_n(bytes->begin() + static_cast<long>(at), std::min(record.size(), bytes->size() - at), record.begin());
  if (HoldsImage(image, record.data(), false)) return Found::kNew;
  if (HoldsImage(image, record.data(), true)) return Found::kOld;
  return Found::kNeither;
}

std::string Describe(FilesBeside& files, const PostingLogGroup& group, int number) {
  std::vector<int> lines = group.markers;
  int found[4] = {};
  for (const PostingLogImage& image : group.images) {
    // The record number of a .GL6 image is its batch line. It may repeat a marker, as Ranges drops
    // duplicates.
    if (EndsWithNoCase(image.name, ".GL6")) lines.push_back(image.record);
    ++found[static_cast<int>(Compare(files, image))];
  }
  std::string text = "group " + std::to_string(number);
  if (!lines.empty()) text += " (batch lines " + Ranges(lines) + ")";
  const int known = found[0] + found[1] + found[2];
  if (found[3] > 0 && known == 0) return text + ": its records cannot be compared with the files";
  // One image that cannot be compared rules out both clear answers: two new and one unknown give
  // "partly applied (2 of 3 ...)".
  if (found[0] == known && found[3] == 0) return text + ": applied";
  if (found[1] == known && found[3] == 0) return text + ": not applied";
  return text + ": partly applied (" + std::to_string(found[0]) + " of " + std::to_string(known + found[3]) +
         " records as the log left them)";
}

}  // namespace

bool IsSetAsideLogName(std::string_view name) {
  const size_t dot = name.rfind('.');
  // Four is the dot and three characters after it; a dot in first place leaves no stem.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot != 4) return false;
  return (name[dot + 1] == 'L' || name[dot + 1] == 'l') && name[dot + 2] >= '0' && name[dot + 2] <= '9' &&
         name[dot + 3] >= '0' && name[dot + 3] <= '9';
}

std::vector<std::string> CompareSetAsideLog(FileEnv& env, const std::string& logHost) {
  std::vector<std::string> lines;
  const std::vector<uint8_t> bytes = ReadWholeFile(env, logHost);
  const size_t slash = logHost.find_last_of('/');
  FilesBeside files(env, slash == std::string::npos ? "." : logHost.substr(0, slash));
  size_t at = 0;
  int number = 0;
  // Read as far as the groups go, a damaged one included as far as it can
  // be read: the damage is why the log was set aside.
  while (at + posting_log::kGroupHeader <= bytes.size()) {
    const PostingLogGroup group = ParsePostingLogGroup(bytes, at, /*lenient=*/true);
    // The least size also makes the offset grow on every pass, so the loop ends. An invalid group
    // that still yielded images or markers is described.
    if (group.size < posting_log::kGroupHeader + posting_log::kCrcBytes ||
        (!group.valid && group.images.empty() && group.markers.empty()))
      break;
    lines.push_back(Describe(files, group, ++number));
    at += group.size;
  }
  if (at < bytes.size()) lines.push_back("from byte " + std::to_string(at) + " on the log cannot be read");
  if (lines.empty()) lines.push_back("it holds no group");
  return lines;
}

}  // namespace qm
