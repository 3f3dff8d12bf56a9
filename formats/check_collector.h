// What the checks of formats/file_check.h share while they walk a file:
// the problems found so far (up to a limit) and the shape of the records.
// Only the check files include it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_check.h"

namespace qm::file_checks {

// The chart change log and the consolidation entity file belong to their
// programs (chartmaint/change_log.h, consolidation/entity_file.h, which
// declare them field by field); the checks read them at these lengths.
constexpr int kChangeLogRecordLength = 128;
constexpr int kEntityFileRecordLength = 256;

class Collector {
 public:
  Collector(std::string_view file, size_t limit) : file_(file), limit_(limit) {}
  bool Full() const { return problems_.size() >= limit_; }
  void Add(long record, std::string what) {
    if (problems_.size() < limit_) problems_.push_back(FileProblem{file_, record, std::move(what)});
  }
  // An amount field: named with its bytes when it cannot be an amount.
  void Amount(long record, const uint8_t* p, std::string_view field, bool single = false);
  std::vector<FileProblem> Take() { return std::move(problems_); }

 private:
  std::string file_;
  size_t limit_;
  std::vector<FileProblem> problems_;
};

// The whole records of the file; the size problem when there is a part
// of one left over.
size_t WholeRecords(Collector& c, std::span<const uint8_t> bytes, int length);

// Short-record files end with the end-marker record: the count of lines
// before it (every whole record when it is missing, as the file layer reads
// them).
size_t LinesBeforeMarker(Collector& c, std::span<const uint8_t> bytes, int length, size_t whole);

// The checks of the files beyond the posting (file_check_kinds.cpp).
void CheckClosingFile(Collector& c, std::span<const uint8_t> bytes);
void CheckBudgetFile(Collector& c, std::span<const uint8_t> bytes);
void CheckReportFile(Collector& c, std::span<const uint8_t> bytes);
void CheckFieldFile(Collector& c, std::span<const uint8_t> bytes);
void CheckChangeLog(Collector& c, std::span<const uint8_t> bytes);
void CheckEntityFile(Collector& c, std::span<const uint8_t> bytes);
void CheckConfigFile(Collector& c, std::span<const uint8_t> bytes);

}  // namespace qm::file_checks
