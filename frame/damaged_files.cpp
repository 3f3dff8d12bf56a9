#include "frame/damaged_files.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/file_check.h"
#include "frame/frame.h"
#include "qmlib/os/dos_names.h"
#include "qmlib/os/file_util.h"

namespace qm {
namespace {

enum class OnDamage { kNotChecked, kMayGoOn, kStops };

OnDamage WhenDamaged(CheckedFile kind) {
  switch (kind) {
    case CheckedFile::kLedger:
    case CheckedFile::kClientControl:
    case CheckedFile::kBatch:
    case CheckedFile::kJournal:
    case CheckedFile::kFsLines:
      return OnDamage::kMayGoOn;
    case CheckedFile::kReport:
    case CheckedFile::kFieldFile:
    case CheckedFile::kChangeLog:
    case CheckedFile::kEntities:
      return OnDamage::kStops;
    case CheckedFile::kClosing:
    case CheckedFile::kBudget:
    case CheckedFile::kConfig:
      return OnDamage::kNotChecked;
  }
  return OnDamage::kNotChecked;
}

}  // namespace

void CheckBeforeOpening(Frame& f, std::string_view filePath, std::string_view name) {
  // Posting and its recovery open the files they have just checked.
  if (f.RecoveringPosting || f.PostingInProgress) return;
  const std::optional<CheckedFile> kind = CheckedFileKind(name);
  if (!kind || WhenDamaged(*kind) == OnDamage::kNotChecked) return;
  const std::string host = f.files.ResolvePath(filePath, name);
  FileEnv& env = f.files.env();
  if (!env.Exists(host) || env.IsDirectory(host)) return;
  const std::string dosName = JoinDosPath(filePath, name);
  std::string damage;
  const bool clean = RunTrapped(
      &f.trap, [&] { return "checking " + std::string(name); },
      [&] {
        // Read through the file's view where it has one, so a large batch is
        // not copied into memory just to be checked, and let go of the pages
        // afterwards; else read whole.
        std::vector<FileProblem> problems;
        {
          const std::unique_ptr<File> file = env.Open(host, OpenMode::kReadOnly);
          const uint64_t size = file->Size();
          uint64_t length = 0;
          const uint8_t* view = size > 0 ? file->View(size, &length) : nullptr;
          if (view != nullptr && length >= size) {
            problems = CheckDataFile(*kind, name, std::span<const uint8_t>(view, static_cast<size_t>(size)), 2,
                                     /*gaps=*/false);
            file->Forget(0, size);
          } else {
            const std::vector<uint8_t> bytes = ReadWholeFile(env, host);
            problems = CheckDataFile(*kind, name, bytes, 2, /*gaps=*/false);
          }
        }
        if (problems.empty()) return;
        const std::string what = DamageSummary(problems);
        damage = host + "\n" + what;
        if (f.AcceptedDamage.count(damage) != 0) return;
        throw RunTimeError(kErrFileDamaged, dosName, what);
      });
  if (clean) return;
  if (WhenDamaged(*kind) == OnDamage::kStops) throw AbandonWork{};
  // Skipped: the user goes on with the file as it is.
  f.AcceptedDamage.insert(damage);
}

}  // namespace qm
