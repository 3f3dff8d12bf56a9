// A posting log cut anywhere and followed by any bytes (a torn
// write, a damaged tail): recovery must neither fail nor apply anything but
// whole groups whose checksum holds, and a second recovery must find
// nothing left to do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"
#include "records/record_file.h"
#include "records/record_transaction.h"

namespace {

constexpr const char* kLog = "/h/C/D/CAB.GLP";
constexpr const char* kLedger = "/h/C/D/CAB0387.GL1";

// The log of two groups changing a ledger, as a posting run writes it.
std::vector<uint8_t> ValidLog() {
  qm::MemFileEnv env;
  env.SetContents(kLedger, std::vector<uint8_t>(4 * 128, ' '));
  qm::DriveMap drives(env, "/h");
  qm::RecordFiles files(drives, 0);
  files.OpenDataFile(1, 128, "C:\\D\\", "CAB0387.GL1", qm::LockMode::kPosting);
  qm::RecordTransaction tx(files, "C:\\D\\", "CAB.GLP");
  for (int group = 0; group < 2; ++group) {
    for (int r = 2; r <= 4; ++r) {
      std::memset(tx.Record(1, r), 'a' + group, 128);
      tx.Changed(1, r);
    }
    tx.AddMarker(group + 1);
    tx.Commit();
  }
  return env.Contents(kLog);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> valid = ValidLog();
  if (size < 2) return 0;
  // Bytes 0-1: where the valid log is cut (15 bits) and the share mode.
  const size_t cut = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1] & 0x7F) << 8)) % (valid.size() + 1);
  const int shareMode = data[1] >> 7;
  std::vector<uint8_t> log(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(cut));
  log.insert(log.end(), data + 2, data + size);
  {
    qm::MemFileEnv env;
    env.SetContents(kLog, log);
    env.SetContents(kLedger, std::vector<uint8_t>(4 * 128, ' '));
    qm::DriveMap drives(env, "/h");
    qm::RecordFiles files(drives, shareMode);
    qm::RecordTransaction tx(files, "C:\\D\\", "CAB.GLP");
    try {
      tx.Recover(14);
      const std::vector<uint8_t> ledger = env.Contents(kLedger);
      // Each account record is whole: blanks, or one group's image.
      for (size_t r = 1; r < 4; ++r) {
        const uint8_t first = ledger[r * 128];
        for (size_t k = 0; k < 128; ++k)
          if (ledger[r * 128 + k] != first) std::abort();
      }
      if (tx.Recover(14).groupsApplied != 0) std::abort();
    } catch (const qm::RunTimeError&) {
      // A log naming files that cannot be used is a clear error.
    }
  }
  return 0;
}
