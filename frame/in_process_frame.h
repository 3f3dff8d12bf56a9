// A frame run in process for tests: a session, a scripted terminal and a
// frame over a file system the test chooses (in memory, or a fault-injecting
// wrapper of it), so a test can call the frame's routines or a program's
// options directly and read what they showed and wrote.  Keys that run out
// throw KeysRanOut, which fails the one test instead of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frame/frame.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/test_dir.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {

// The pieces of one in-process run.  `dataEnv` holds the drives (drive C is
// HOME/C), `sessionEnv` the session file; they differ when a test injects
// faults into the data files only.
struct FrameRig {
  FrameRig(FileEnv& dataEnv, FileEnv& sessionFiles, const std::string& home, const std::string& sessionPath)
      : drives(dataEnv, home), sessionEnv(sessionFiles), session(Session::Create(sessionPath)) {}

  // A new terminal typing `keys` (QM_KEYS syntax), its library and frame;
  // screens are appended to `screenFile` when it is not empty.
  Frame& Start(const std::string& keys, const std::string& screenFile = "") {
    frame.reset();
    lib.reset();
    terminal = std::make_unique<ScriptedTerminal>(ParseKeyScript(keys), TerminalState{}, screenFile,
                                                  ScriptedTerminal::KeysOut::kThrow);
    lib = std::make_unique<Library>(session, sessionEnv, *terminal);
    frame = std::make_unique<Frame>(*lib, drives, program);
    return *frame;
  }

  DriveMap drives;
  FileEnv& sessionEnv;
  Session session;
  ProgramDefinition program;
  std::unique_ptr<ScriptedTerminal> terminal;
  std::unique_ptr<Library> lib;
  std::unique_ptr<Frame> frame;
};

class InProcessFrameTest : public ::testing::Test {
 protected:
  InProcessFrameTest() : rig_(env_, env_, "/h", "/h/S") {}

  // A new terminal typing `keys`, its library and frame.
  Frame& StartFrame(const std::string& keys, bool keepScreens = true) {
    return rig_.Start(keys, keepScreens ? dir_ / "screens" : std::string());
  }

  TestDir dir_;
  MemFileEnv env_;
  FrameRig rig_;
  // Short names for what the tests read.
  ProgramDefinition& program_ = rig_.program;
  Session& session_ = rig_.session;
  DriveMap& drives_ = rig_.drives;
  std::unique_ptr<ScriptedTerminal>& terminal_ = rig_.terminal;
  std::unique_ptr<Library>& lib_ = rig_.lib;
  std::unique_ptr<Frame>& frame_ = rig_.frame;
};

}  // namespace qm
