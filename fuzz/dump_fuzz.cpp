// Any bytes as a data file of any kind gltool dump knows (the first byte
// chooses the kind: ledger, register, entities, F/S lines, batch, payroll,
// payables, chart change log, field file, report lines, budgets, closing
// entries ...), and as records of odd lengths.
#include <algorithm>
#include <sstream>

#include "fuzz/fuzz_file.h"
#include "tools/dump.h"

using qm::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto kinds = qm::DumpKinds();
  const qm::DumpKind& kind = kinds[data[0] % kinds.size()];
  const int odd = 1 + data[0] % 127;
  // The first 8 records: every change of format a file has (header,
  // records, end marker) in few of them, and thousands of inputs a second.
  const size_t length = std::min(size - 1, static_cast<size_t>(8 * kind.recordLength + 2));
  return qm::fuzz::ReadFile(
      data + 1, length,
      [&](qm::RecordFiles& files, size_t bytes) {
        files.OpenDataFile(3, kind.recordLength, "C:\\D\\", "F", qm::LockMode::kShared);
        std::ostringstream out;
        qm::DumpRecords(files, 3, kind, out);
        files.OpenDataFile(4, odd, "C:\\D\\", "F", qm::LockMode::kShared);
        const int n = files.RecordCount(4);
        Check(n >= 0 && static_cast<size_t>(n) * static_cast<size_t>(odd) <= bytes);
        if (n > 0) files.ReadRecord(4, n);
      },
      /*shared=*/false);
}
