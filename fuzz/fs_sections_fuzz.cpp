// Any bytes as a section file (FSSECT.TXT), the first byte choosing the
// first income-statement line: it reads or is refused with a message, and
// what reads, written out as `gltool sections` writes it, reads back
// placing every F/S line as before; and as a report line's list of
// section names.
#include <stdexcept>
#include <string>

#include "formats/fs_sections.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int first = data[0] % 100;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)qm::ParseFsSectionNames(text);
  qm::FsSectionRules rules;
  try {
    rules = qm::ParseFsSectionRules(text);
  } catch (const std::runtime_error& e) {
    Check(std::string(e.what()).rfind("line ", 0) == 0);
    return 0;
  }
  const qm::FsSectionRules written = qm::ParseFsSectionRules(qm::FsSectionRulesText(rules, first));
  for (int fs = 0; fs < 100; ++fs) Check(written.SectionOf(fs, first) == rules.SectionOf(fs, first));
  return 0;
}
