// Workstations of one installation on an in-memory file system, for the
// chart maintenance's tests: each a frame for client AB in March 1987 with
// its own terminal typing its own keys, on the shared data files.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ledger_test_util.h"
#include "frame/frame.h"
#include "frame/test_client.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {

inline constexpr const char* kData = "/h/C/QM/DATA/";
inline constexpr const char* kLedgerName = "CAB0387.GL1";

struct Workstation {
  std::unique_ptr<DriveMap> drives;
  std::unique_ptr<Session> session;
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Library> lib;
  std::unique_ptr<Frame> frame;
  std::string screenFile;

  // Everything the terminal showed, screen after screen.
  std::string Screens() const {
    std::ifstream in(screenFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

class ChartFixture {
 public:
  ChartFixture() {
    env.MakeDirectories("/h/C/QM/DATA");
    env.MakeDirectories("/h/S");
  }

  void Ledger(const std::vector<TestAccount>& accounts, int emptySlots) {
    env.SetContents(std::string(kData) + kLedgerName, LedgerBytes(MakeHeader("Acme Supply"), accounts, emptySlots));
  }
  std::vector<uint8_t> File(const std::string& name) const { return env.Contents(std::string(kData) + name); }
  void SetFile(const std::string& name, std::vector<uint8_t> bytes) {
    env.SetContents(std::string(kData) + name, std::move(bytes));
  }

  // A workstation on `on` typing `keys` (which must end in ESC, or the
  // test process ends when they run out); share mode 0 is single-user.
  Workstation& Start(FileEnv& on, const std::string& keys, int shareMode = 0) {
    auto w = std::make_unique<Workstation>();
    const std::string n = std::to_string(stations_.size() + 1);
    w->screenFile = dir_ / ("screens" + n);
    w->drives = std::make_unique<DriveMap>(on, "/h");
    w->session = std::make_unique<Session>(Session::Create("/h/S/S" + n + ".SES"));
    w->terminal = std::make_unique<ScriptedTerminal>(ParseKeyScript(keys), TerminalState{}, w->screenFile);
    w->lib = std::make_unique<Library>(*w->session, env, *w->terminal);
    w->frame = std::make_unique<Frame>(*w->lib, *w->drives, program);
    ChooseTestClient(*w->frame, shareMode);
    stations_.push_back(std::move(w));
    return *stations_.back();
  }

  // Runs `option` until the keys' ESC leaves it, then closes every file as
  // the menu loop does.
  template <typename Option>
  static void RunToEscape(Frame& f, Option option) {
    try {
      option(f);
    } catch (const AbandonWork&) {
    }
    f.files.CloseDataFile(0);
  }

  MemFileEnv env;
  ProgramDefinition program;

 private:
  TestDir dir_;
  std::vector<std::unique_ptr<Workstation>> stations_;
};

}  // namespace qm
