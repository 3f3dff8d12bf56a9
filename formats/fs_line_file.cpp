#include "formats/fs_line_file.h"

namespace qm {
namespace {

constexpr int kFirstLine = 1;
constexpr int kLastLine = 99;
constexpr size_t kMissingLine = 0;
constexpr size_t kNoLine = 100;

// Opens one of the two files for reading when it exists and holds records;
// returns its record count (0 when not opened).  A file that is missing is
// left missing: the listing writes nothing, so it creates nothing either.
int OpenIfItHoldsRecords(RecordFiles& files, int f, const std::string& path, const std::string& name) {
  if (!files.FileExists(path, name)) return 0;
  files.OpenDataFile(f, kFsLineRecordLength, path, name, LockMode::kShared, OpenMode::kReadOnly);
  // "Skip" in the error dialog leaves the file unopened: go on without it.
  if (!files.IsOpen(f)) return 0;
  const int count = files.RecordCount(f);
  if (count == 0) files.CloseDataFile(f);
  return count;
}

std::string MissingLineText(FsLineSource source, int lastLineRecord) {
  const char* suffix = "File present)";
  if (lastLineRecord > 0) suffix = source == FsLineSource::kCommon ? "in common file)" : "in client file)";
  return PadText(std::string("(No F/S Line ") + suffix, kFsLineNameLength);
}

}  // namespace

std::string ClientFsLineFileName(std::string_view prefix, std::string_view designation) {
  return std::string(prefix) + std::string(designation) + "LN.GL3";
}

std::string CommonFsLineFileName(std::string_view prefix) { return std::string(prefix) + "LN.GL3"; }

const std::string& FsLineTexts::TextFor(int lineNumber) const {
  if (lineNumber < kFirstLine || lineNumber > kLastLine) return text_[kNoLine];
  const std::string& name = text_[static_cast<size_t>(lineNumber)];
  return name.empty() ? text_[kMissingLine] : name;
}

FsLineTexts LoadFsLineTexts(RecordFiles& files, int f, const FsLineFiles& where) {
  FsLineTexts texts;
  int count = OpenIfItHoldsRecords(files, f, where.clientPath, where.clientName);
  if (count > 0) {
    texts.source_ = FsLineSource::kClient;
  } else {
    count = OpenIfItHoldsRecords(files, f, where.commonPath, where.commonName);
    if (count > 0) texts.source_ = FsLineSource::kCommon;
  }
  if (count > 0) {
    // The last line record: step back over the fillers at the end.
    int k = count;
    for (; k >= 1; --k) {
      files.ReadRecord(f, k);
      if (!IsFillerRecord(files.Buffer(f))) break;
    }
    for (int r = 1; r <= k; ++r) {
      files.ReadRecord(f, r);
      const uint8_t* record = files.Buffer(f);
      const int n = LineNumberOf(record);
      if (n >= kFirstLine && n <= kLastLine)
        texts.text_[static_cast<size_t>(n)] = GetField(record, fs_line_fields::kLineName);
    }
    texts.lastLineRecord_ = k;
    files.CloseDataFile(f);
  }
  texts.text_[kMissingLine] = MissingLineText(texts.source_, texts.lastLineRecord_);
  texts.text_[kNoLine] = std::string(kFsLineNameLength, ' ');
  return texts;
}

}  // namespace qm
