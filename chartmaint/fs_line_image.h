// An F/S line file as a whole, and the changes its maintenance makes.
//
// The file's rules, as the chart listing reads it: records of 32 bytes, a
// line record holds its number 1-99 and its name; filler records (number
// 32001) stand only at the end; the end-marker record follows the last
// record; of two records with one number the later one wins; a record with
// any other number names nothing and is carried as it stands.
//
// The fillers are the file's room to grow: a line added takes the place of
// the first filler (the file grows by a record only when there is none),
// and a line deleted leaves a filler at the end, so the file keeps its
// length.  A new line goes before the first line record with a higher
// number, so a file kept here stays in line order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fs_line_file.h"

namespace qm {

class FsLineImage {
 public:
  using Record = std::array<uint8_t, kFsLineRecordLength>;

  FsLineImage() = default;
  // The records in use (the end marker and anything after it left out).
  explicit FsLineImage(std::vector<Record> records);

  // The file's bytes: the records, then the end-marker record (253, 253
  // and zero bytes).
  std::vector<uint8_t> Bytes() const;
  const std::vector<Record>& Records() const { return records_; }

  // The name of line n (blank-padded), "" when the file does not name it.
  std::string NameOf(int n) const;
  // The lines the file names, in line order, each with its name.
  std::vector<std::pair<int, std::string>> Lines() const;

  void Add(int n, std::string_view name);
  // Renames line n (the record that wins).
  void Rename(int n, std::string_view name);
  // Removes every record of line n.
  void Remove(int n);

 private:
  // k: the records before the fillers at the end.
  int LineRecords() const;

  std::vector<Record> records_;
};

}  // namespace qm
