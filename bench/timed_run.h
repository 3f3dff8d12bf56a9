// Running a program of the suite from a benchmark: environment added,
// output to files, and a time limit after which it is killed (a deadlock
// between workstations ends the run instead of hanging it).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct TimedRun {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point start;
  double seconds = 0;
  int status = 0;
  bool timedOut = false;
  // Ended by itself with this exit code.
  bool ExitedWith(int code) const { return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Starts argv with `env` added (QM_SESSION taken away), stdout and stderr
// to `out`.
inline TimedRun StartRun(const std::vector<std::string>& argv, const Environment& env, const std::string& out) {
  TimedRun run;
  std::fflush(nullptr);
  run.start = std::chrono::steady_clock::now();
  run.pid = ::fork();
  if (run.pid == 0) {
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    ::unsetenv("QM_SESSION");
    if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(out.c_str(), "a", stderr) == nullptr)
      _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  return run;
}

// Waits for `run` until `limitSeconds` after its start, then ends it and
// marks it timed out.
inline void FinishRun(TimedRun& run, double limitSeconds) {
  for (;;) {
    const pid_t got = ::waitpid(run.pid, &run.status, WNOHANG);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
    if (got == run.pid) return;
    if (run.seconds > limitSeconds) {
      // QM passes SIGTERM on to the program it runs.
      run.timedOut = true;
      ::kill(run.pid, SIGTERM);
      for (int waited = 0; waited < 200 && ::waitpid(run.pid, &run.status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (::waitpid(run.pid, &run.status, WNOHANG) == 0) {
        ::kill(run.pid, SIGKILL);
        ::waitpid(run.pid, &run.status, 0);
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

inline TimedRun RunBounded(const std::vector<std::string>& argv, const Environment& env, const std::string& out,
                           double limitSeconds) {
  TimedRun run = StartRun(argv, env, out);
  FinishRun(run, limitSeconds);
  return run;
}

}  // namespace bench
