// Two workstations post into one ledger at the same moment, one the batch
// and the other the closing entries, on real files with real locks: every
// amount of both reaches the ledger and the journal.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "batch/batch_context.h"
#include "batch/posting.h"
#include "closing/closing_posting.h"
#include "closing/closing_test_fixture.h"
#include "formats/batch_file.h"
#include "qmlib/os/lock_protocol.h"
#include "qmlib/os/test_dir.h"

namespace qm {
namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One workstation: its own session, terminal, library and frame, sharing
// the files; a lock the other holds is simply asked for again.
struct Workstation {
  Workstation(const std::string& home, const std::string& keys, int user)
      : drives(PosixEnv(), home),
        session(Session::Create(home + "/S/S" + std::to_string(user) + ".SES")),
        terminal(ParseKeyScript(keys), TerminalState{}, ""),
        lib(session, PosixEnv(), terminal) {
    program.trapCases = [](Frame&, const RunTimeError& error, ErrorChoice* choice) {
      if (error.number() != kErrFileLocked && error.number() != kErrRecordLocked) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      *choice = ErrorChoice::kRetry;
      return true;
    };
    frame = std::make_unique<Frame>(lib, drives, program);
    Frame& f = *frame;
    f.files.SetShareMode(user);
    f.ShareMode = user;
    f.DataPath[0] = "C:\\QM\\";
    for (size_t k = 1; k <= 10; ++k) f.DataPath[k] = "C:\\QM\\DATA\\";
    f.Designation = "AB";
    f.PayrollDesignation = "AB";
    f.CurrentPeriod = "0387";
    f.SystemDate = "03/31/87";
    f.CompanyName = "Acme Supply";
    f.ClientState = 2;
  }

  ProgramDefinition program;
  DriveMap drives;
  Session session;
  ScriptedTerminal terminal;
  Library lib;
  std::unique_ptr<Frame> frame;
};

TEST(ClosingWorkstationsTest, ABatchAndClosingEntriesPostedAtOnceLoseNothing) {
  TestDir dir;
  const std::string data = dir / "C/QM/DATA/";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(dir / "S");
  ClosingFixture model;  // the ledger and the register, copied to disk
  Write(data + "CAB0387.GL1", model.File("CAB0387.GL1"));
  Write(dir / "C/QM/CONTROL.GL0", model.env.Contents("/h/C/QM/CONTROL.GL0"));

  // The batch: 60 lines of supplies paid in cash, 1.00 to 60.00.
  std::vector<uint8_t> batch;
  double batchTotal = 0;
  for (int k = 1; k <= 30; ++k) {
    for (const bool debit : {true, false}) {
      BatchLine line = BatchLine::Blank();
      line.SetEntryDate("03/31/87");
      line.SetDescription("Supplies " + std::to_string(k));
      line.SetLineAccount(debit ? "6100" : "1000");
      line.SetAmount(debit ? k : -k);
      batch.insert(batch.end(), line.bytes.begin(), line.bytes.end());
    }
    batchTotal += k;
  }
  batch.push_back(kEndMarkerByte);
  batch.push_back(kEndMarkerByte);
  batch.resize(batch.size() + kBatchRecordLength - 2, 0);
  Write(data + "CAB.GL6", batch);

  // 40 closing entries on the same two accounts, 0.01 to 0.40 each.
  std::vector<uint8_t> closing(81 * kClosingRecordLength);
  double closingTotal = 0;
  for (int r = 1; r <= 81; ++r) ClosingEntry::BlankSlot().To(closing.data() + (r - 1) * kClosingRecordLength);
  for (int n = 1; n <= 40; ++n) {
    const double amount = n / 100.0;
    TestEntry(n, 'C', 'M', "Accrual", {{"6100", amount}, {"1000", -amount}})
        .To(closing.data() + (ClosingRecordOf(n) - 1) * kClosingRecordLength);
    closingTotal += amount;
  }
  Write(data + "CAB.GL7", closing);

  BatchContext context;
  std::thread batchPosting([&] {
    Workstation w(dir.path(), "N<ENTER><ENTER>N<ENTER><ENTER><ENTER>", 1);
    UpdateLedger(*w.frame, context);
    w.frame->files.CloseDataFile(0);
  });
  std::thread closingPosting([&] {
    Workstation w(dir.path(), "<ENTER><ENTER><ENTER>", 2);
    PostClosingEntries(*w.frame, ClosingRun::kClosing);
    w.frame->files.CloseDataFile(0);
  });
  batchPosting.join();
  closingPosting.join();

  const std::vector<uint8_t> ledger = Read(data + "CAB0387.GL1");
  const AccountRecord cash = AccountRecord::From(ledger.data() + (ClosingFixture::kCash - 1) * 128);
  const AccountRecord supplies = AccountRecord::From(ledger.data() + (ClosingFixture::kSupplies - 1) * 128);
  EXPECT_NEAR(supplies.Balance(), batchTotal + closingTotal, 1e-6);
  EXPECT_NEAR(supplies.PeriodActivity(), batchTotal + closingTotal, 1e-6);
  EXPECT_NEAR(cash.Balance(), 5000 - batchTotal - closingTotal, 1e-6);

  // The journal: every batch line pair merged into its entry, every closing
  // entry one entry of its own, whatever the order they came in.
  const std::vector<uint8_t> journal = Read(data + "CAB0387.GL2");
  int closingEntries = 0;
  double journalTotal = 0;
  for (size_t at = 0; at + kJournalRecordLength <= journal.size(); at += kJournalRecordLength) {
    for (const std::string& e : EntriesOf(journal.data() + at)) {
      if (e[1] == kClosingSource) ++closingEntries;
      for (int p = 0; p < e[0]; ++p) {
        const double amount = DecodeMbfDouble(reinterpret_cast<const uint8_t*>(e.data()) + 36 + 18 * p + 10);
        if (amount > 0) journalTotal += amount;
      }
    }
  }
  EXPECT_EQ(closingEntries, 40);
  EXPECT_NEAR(journalTotal, batchTotal + closingTotal, 1e-6);
  const std::vector<uint8_t> entries = Read(data + "CAB.GL7");
  for (int n = 1; n <= 40; ++n)
    EXPECT_EQ(ClosingEntry::From(entries.data() + (ClosingRecordOf(n) - 1) * kClosingRecordLength).NotYetPosted(), 0)
        << n;
}

}  // namespace
}  // namespace qm
