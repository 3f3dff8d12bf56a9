// Month start speed: 75 clients of 1,000 accounts each, each with a
// closing-entry file (ten entries, half of them reversing) and a fully
// posted batch of 200 lines, started as the selected-clients mode of QLG421
// does it (CreateClientMonth for each client in list order) on the real
// file system: every new ledger written under a temporary name, synced,
// renamed and its directory synced; the closing entries re-armed through
// their log; the batch deleted.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/batch_file.h"
#include "formats/closing_file.h"
#include "formats/ledger_file.h"
#include "frame/in_process_frame.h"
#include "monthend/month_start.h"
#include "qmlib/os/test_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kClients = 75;
constexpr int kAccounts = 1000;

std::string Designation(int k) { return std::string(1, static_cast<char>('A' + k / 10)) + std::to_string(k % 10); }

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Ledger() {
  std::vector<uint8_t> out(qm::kLedgerRecordLength, ' ');
  for (int a = 0; a < kAccounts; ++a) {
    qm::AccountRecord r;
    r.bytes.fill(' ');
    r.SetStatus(1);
    r.SetAccountNumber(std::to_string(100000 + a));
    r.SetAccountName("Account");
    r.SetPeriodActivity(a);
    r.SetBalance(a * 3);
    r.SetUnclosedBalance(a * 3);
    r.SetExtraAmount1(0);
    r.SetExtraAmount2(0);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

std::vector<uint8_t> Closing() {
  std::vector<uint8_t> out;
  const qm::ClosingEntry blank = qm::ClosingEntry::BlankSlot();
  for (int r = 1; r <= qm::ClosingRecordOf(10); ++r) out.insert(out.end(), blank.bytes.begin(), blank.bytes.end());
  for (int n = 1; n <= 10; ++n) {
    qm::ClosingEntry e = qm::ClosingEntry::New(n, n % 2 == 0 ? 'R' : 'C', 'M', "Entry");
    e.SetLine(1, "100001", 10);
    e.SetLine(2, "100002", -10);
    e.SetLines(2);
    e.MarkPosted("03/31/87");
    e.To(out.data() + static_cast<size_t>(qm::ClosingRecordOf(n) - 1) * qm::kClosingRecordLength);
  }
  return out;
}

std::vector<uint8_t> Batch() {
  std::vector<uint8_t> out;
  for (int k = 0; k < 200; ++k) {
    qm::BatchLine line = qm::BatchLine::Blank();
    line.SetLineAccount("100001");
    line.SetPosted('Y');
    out.insert(out.end(), line.bytes.begin(), line.bytes.end());
  }
  std::vector<uint8_t> marker(qm::kBatchRecordLength, ' ');
  marker[0] = marker[1] = qm::kEndMarkerByte;
  out.insert(out.end(), marker.begin(), marker.end());
  return out;
}

}  // namespace

int main() {
  qm::TestDir dir;
  const fs::path data = fs::path(dir.path()) / "C" / "QM" / "DATA";
  fs::create_directories(data);
  const std::vector<uint8_t> ledger = Ledger(), closing = Closing(), batch = Batch();
  for (int k = 0; k < kClients; ++k) {
    Write(data / ("C" + Designation(k) + "0387.GL1"), ledger);
    Write(data / ("C" + Designation(k) + ".GL7"), closing);
    Write(data / ("C" + Designation(k) + ".GL6"), batch);
  }
  qm::FrameRig rig(qm::PosixEnv(), qm::PosixEnv(), dir.path(), dir / "SESSION");
  qm::Frame& f = rig.Start("");
  for (std::string& path : f.DataPath) path = "C:\\QM\\DATA\\";
  f.SystemDate = "03/31/87";
  f.CurrentPeriod = "0387";

  const auto start = std::chrono::steady_clock::now();
  int created = 0;
  for (int k = 0; k < kClients; ++k) {
    qm::MonthStartClient client;
    client.designation = Designation(k);
    qm::CreateClientMonth(f, client);
    created += client.created && client.batchDeleted ? 1 : 0;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("month_start: %d clients of %d accounts (closing entries re-armed, posted batches deleted): %.3f s\n",
              created, kAccounts, seconds);
  return created == kClients ? 0 : 1;
}
