// Any bytes as the client register: the searches and the damage checks.
#include "formats/client_control.h"
#include "formats/file_check.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool sound =
      qm::CheckDataFile(qm::CheckedFile::kClientControl, "F", std::span<const uint8_t>(data, size), 5).empty();
  return qm::fuzz::ReadFile(data, size, [&](qm::RecordFiles& files, size_t) {
    files.OpenDataFile(2, qm::kClientRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
    qm::ClientControlFile control(files, 2);
    const int n = files.RecordCount(2);
    for (const char* key : {"AB", "  ", "ZZ", "0"}) {
      const qm::SearchResult r = control.FindClient(key);
      Check(r.record >= 1 && r.record <= n + 1);
    }
    // In a sound register every client is found where it is.
    if (sound)
      for (int r = 2; r <= n && r < 12; ++r) {
        const qm::ClientRecord c = control.ReadClient(r);
        if (c.IsDeleted()) continue;
        Check(control.FindClient(c.Designation()).found);
      }
  });
}
