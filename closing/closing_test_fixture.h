// A client AB with a small ledger, a client register and closing entries,
// on an in-memory file system (or any file interface over it), and the
// frame to run the closing-entry options with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/client_control.h"
#include "formats/closing_file.h"
#include "formats/journal_file.h"
#include "formats/ledger_test_util.h"
#include "frame/frame.h"
#include "frame/test_client.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {

// An entry set up as the add screen saves it.
inline ClosingEntry TestEntry(int n, char type, char period, const std::string& text,
                              const std::vector<std::pair<std::string, double>>& lines) {
  ClosingEntry e = ClosingEntry::New(n, type, period, text);
  for (size_t i = 0; i < lines.size(); ++i) e.SetLine(static_cast<int>(i) + 1, lines[i].first, lines[i].second);
  e.SetLines(static_cast<int>(lines.size()));
  e.SetLastDate("030187");
  return e;
}

// The constructor puts the ledger and the register into env, Entries adds the closing entries, and
// Start builds a frame that works on them. The readers further down fetch the files from env again
// at each call, so they show the state after the code under test has run. Screen needs a Start
// before it, because lib is null until then.
class ClosingFixture {
 public:
  static constexpr const char* kData = "/h/C/QM/DATA/";
  // Records 2.. of the ledger: 1000 2000 2100 3000 6000 6100.
  static constexpr int kCash = 2;
  static constexpr int kPayable = 3;
  static constexpr int kAccrued = 4;
  static constexpr int kCapital = 5;
  static constexpr int kWages = 6;
  static constexpr int kSupplies = 7;

  // The opening balances 5000, -1000 and -4000 add up to zero: debits are positive, credits
  // negative. A test that posts balanced entries can therefore expect the ledger to stay at zero
  // in total.
  explicit ClosingFixture(int fiscalYearEnd = 12) {
    ::setenv("QM_PRINT", kPrintFile, 1);
    env.MakeDirectories("/h/C/QM/DATA");
    env.MakeDirectories("/h/S");
    LedgerHeader header = MakeHeader("Acme Supply");
    header.SetFiscalYearEndMonth(fiscalYearEnd);
    env.SetContents(std::string(kData) + "CAB0387.GL1", LedgerBytes(header,
                                                                    {{"1000", "Cash in bank", 5000},
                                                                     {"2000", "Accounts payable", -1000},
                                                                     {"2100", "Accrued wages", 0},
                                                                     {"3000", "Capital", -4000},
                                                                     {"6000", "Wages", 0},
                                                                     {"6100", "Office supplies", 0}},
                                                                    3));
    ClientRecord client = ClientRecord::Blank();
    client.SetDesignation("AB");
    client.Set(client_fields::kClientName, "Acme Supply");
    // The register gets two records: first a copy of the client with a blank designation, then AB
    // itself. AB thus stands in record 2, not in record 1.
    ClientRecord placeholder = client;
    placeholder.SetDesignation("  ");
    std::vector<uint8_t> control(2 * kClientRecordLength);
    placeholder.To(control.data());
    client.To(control.data() + kClientRecordLength);
    env.SetContents("/h/C/QM/CONTROL.GL0", control);
  }

  // The closing-entry file: record r of `slots` at r (missing ones blank).
  void Entries(const std::vector<std::pair<int, ClosingEntry>>& slots) {
    // The highest record number sets the length of the file. Slots at 2 and 5 give five records,
    // with 1, 3 and 4 blank; no slots give an empty file. Record numbers must be 1 or more, since
    // r - 1 is used as an offset, and of two slots with the same number the later one stands.
    int last = 0;
    for (const auto& [r, e] : slots) last = std::max(last, r);
    std::vector<uint8_t> bytes(static_cast<size_t>(last) * kClosingRecordLength);
    const ClosingEntry blank = ClosingEntry::BlankSlot();
    for (int r = 1; r <= last; ++r) blank.To(bytes.data() + (r - 1) * kClosingRecordLength);
    for (const auto& [r, e] : slots) e.To(bytes.data() + (r - 1) * kClosingRecordLength);
    env.SetContents(std::string(kData) + "CAB.GL7", bytes);
  }

  // A frame for the client AB on `date`, typing `keys`, on `on`.
  Frame& Start(FileEnv& on, const std::string& keys, const std::string& date = "03/31/87", int shareMode = 0) {
    // A second Start replaces the objects of the first. The frame is built on lib and drives, and
    // lib on session and terminal, so these two go first, before anything beneath them is
    // replaced.
    frame.reset();
    lib.reset();
    drives = std::make_unique<DriveMap>(on, "/h");
    session = std::make_unique<Session>(Session::Create("/h/S/S1.SES"));
    session->SetItem(20, 0, "0", 0);
    // Clears the screens of an earlier Start, so that AllScreens and Shows speak of this run
    // alone. On the first Start there is nothing to remove, and the result is ignored.
    std::remove((dir / "screens").c_str());
    terminal = std::make_unique<ScriptedTerminal>(ParseKeyScript(keys), TerminalState{}, dir / "screens");
    // Only the drive map goes over `on`; the library is given env itself. Since File, Entry and
    // Printed read env too, `on` must pass its writes through to env for a test to see them.
    lib = std::make_unique<Library>(*session, env, *terminal);
    frame = std::make_unique<Frame>(*lib, *drives, program);
    Frame& f = *frame;
    ChooseTestClient(f, shareMode, date);
    f.LastPrintLine = 60;
    return f;
  }
  Frame& Start(const std::string& keys, const std::string& date = "03/31/87") { return Start(env, keys, date); }

  std::string Screen() { return lib->screen().Dump(); }
  // Every screen the run waited on.
  std::string AllScreens() const {
    // If no screen file exists, the stream yields nothing and the result is an empty string.
    std::ifstream in(dir / "screens");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Finds text that was on any recorded screen, even if it was overwritten later; Screen gives
  // just the current one.
  bool Shows(const std::string& text) const { return AllScreens().find(text) != std::string::npos; }
  // What was printed (QM_PRINT, on the in-memory drive).
  std::string Printed() const {
    if (!env.Exists(kPrintFile)) return "";
    const std::vector<uint8_t> bytes = env.Contents(kPrintFile);
    return std::string(bytes.begin(), bytes.end());
  }
  static constexpr const char* kPrintFile = "/h/PRN.TXT";

  std::vector<uint8_t> File(const std::string& name) const { return env.Contents(std::string(kData) + name); }
  bool Exists(const std::string& name) const { return env.Exists(std::string(kData) + name); }
  // Records count from 1 and are 128 bytes long, so r = 2, the cash account, starts at byte 128.
  // The ledger must hold record r, as no bound is checked here.
  AccountRecord Account(int r) const { return AccountRecord::From(File("CAB0387.GL1").data() + (r - 1) * 128); }
  int ClosingRecords() const { return static_cast<int>(File("CAB.GL7").size() / kClosingRecordLength); }
  ClosingEntry Entry(int r) const {
    return ClosingEntry::From(File("CAB.GL7").data() + (r - 1) * kClosingRecordLength);
  }
  std::vector<std::string> Journal() const {
    std::vector<std::string> entries;
    if (!Exists("CAB0387.GL2")) return entries;
    const std::vector<uint8_t> j = File("CAB0387.GL2");
    // Takes whole records only, in file order; a short tail would be passed over. One record can
    // hold several entries, which are added one by one.
    for (size_t at = 0; at + kJournalRecordLength <= j.size(); at += kJournalRecordLength)
      for (const std::string& e : EntriesOf(j.data() + at)) entries.push_back(e);
    return entries;
  }

  TestDir dir;
  mutable MemFileEnv env;
  ProgramDefinition program;
  // Members are destroyed in reverse order of declaration, so frame goes before lib, and lib
  // before the terminal, session and drives. Keep this order when adding members.
  std::unique_ptr<DriveMap> drives;
  std::unique_ptr<Session> session;
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Library> lib;
  std::unique_ptr<Frame> frame;
};

}  // namespace qm
