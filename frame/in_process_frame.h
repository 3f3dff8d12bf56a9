// A frame run in process for tests: an in-memory file system (drive C is
// /h/C), a fresh session, and a scripted terminal whose screens go to a
// file, so a test can call the frame's routines or a program's options
// directly and read what they showed and wrote.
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

class InProcessFrameTest : public ::testing::Test {
 protected:
  InProcessFrameTest() : drives_(env_, "/h"), session_(Session::Create("/h/S")) {}

  // A new terminal typing `keys` (QM_KEYS syntax; they must not run out,
  // or the test process ends with code 98), its library and frame.
  Frame& StartFrame(const std::string& keys, bool keepScreens = true) {
    frame_.reset();
    lib_.reset();
    terminal_ = std::make_unique<ScriptedTerminal>(ParseKeyScript(keys), TerminalState{},
                                                   keepScreens ? dir_ / "screens" : std::string());
    lib_ = std::make_unique<Library>(session_, env_, *terminal_);
    frame_ = std::make_unique<Frame>(*lib_, drives_, program_);
    return *frame_;
  }

  TestDir dir_;
  MemFileEnv env_;
  DriveMap drives_;
  Session session_;
  ProgramDefinition program_;
  std::unique_ptr<ScriptedTerminal> terminal_;
  std::unique_ptr<Library> lib_;
  std::unique_ptr<Frame> frame_;
};

}  // namespace qm
