#include "tools/journal_export.h"

#include <cstdio>
#include <string>

#include "formats/journal_file.h"
#include "qmlib/os/cp437.h"
#include "records/mbf.h"
#include "records/number_text.h"

namespace qm {
namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return s.substr(start);
}

bool Digits(const std::string& s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

std::string Money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

void WriteEntry(const std::string& entry, std::ostream& out) {
  const int source = static_cast<uint8_t>(entry[1]);
  const std::string date = entry.substr(26, 6);
  std::string when = "1900/01/01";
  if (Digits(date)) {
    const int yy = std::stoi(date.substr(4, 2));
    when = std::to_string(yy >= 50 ? 1900 + yy : 2000 + yy) + "/" + date.substr(0, 2) + "/" + date.substr(2, 2);
  }
  std::string code;
  std::string description;
  if (source == 1 || source == 3) {
    const double reference = DecodeMbfSingle(reinterpret_cast<const uint8_t*>(entry.data()) + 2);
    if (reference != 0) code = " (" + Trimmed(StrSingle(reference)) + ")";
    description = entry.substr(6, 20);
  } else {
    description = entry.substr(2, 24);
  }
  description = Trimmed(Cp437ToUtf8(description));
  if (description.empty()) description = "(no description)";
  out << when << code << " " << description << "\n";
  const int pairs = static_cast<uint8_t>(entry[0]);
  for (int k = 0; k < pairs; ++k) {
    const size_t at = static_cast<size_t>(kEntryHeaderLength + kEntryPairLength * k);
    std::string account = Trimmed(Cp437ToUtf8(entry.substr(at, 10)));
    if (account.empty()) account = "(blank)";
    const double amount = DecodeMbfDouble(reinterpret_cast<const uint8_t*>(entry.data()) + at + 10);
    out << "    (" << account << ")  " << Money(amount) << "\n";
  }
  out << "\n";
}

}  // namespace

int ExportJournal(RecordFiles& files, int f, std::ostream& out) {
  int written = 0;
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    for (const std::string& entry : EntriesOf(files.Buffer(f))) {
      WriteEntry(entry, out);
      ++written;
    }
  }
  return written;
}

}  // namespace qm
