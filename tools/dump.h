// `gltool dump`: every record of a data file as tab-separated text.
//
// The first column is the record number.  Each run of records of one kind is
// preceded by a line that begins with "#" and names the columns: "#record"
// and the field names of the format.  Texts print as stored, trailing blanks
// included (CP437 shown as UTF-8); binary numbers print in decimal so that
// they read back as exactly the same value (shortest round-trip form, no
// exponent); a field holding no printable text prints as hex bytes after
// "0x".  End markers and deleted slots are rows of their own, of the kind
// "EndMarker" or "Deleted".
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

// What gltool knows about one kind of data file.
struct DumpKind {
  std::string_view name;         // the --kind value
  std::string_view description;  // for --help
  int recordLength;
  // True when a file name (upper case, no directory) is of this kind.
  bool (*matches)(std::string_view name);
  // The format of record r; nullptr makes it a "Deleted" row.
  const RecordFormat* (*classify)(int r, const uint8_t* record);
};

std::span<const DumpKind> DumpKinds();
// The kind named by --kind, or the kind a file name says; nullptr if none.
const DumpKind* FindDumpKind(std::string_view kindName);
const DumpKind* DumpKindForFile(std::string_view path);

// One field as the dump prints it.
std::string DumpValue(const uint8_t* record, const Field& field);
// Dumps file f of `files`, already open with the kind's record length.
void DumpRecords(RecordFiles& files, int f, const DumpKind& kind, std::ostream& out);

}  // namespace qm
