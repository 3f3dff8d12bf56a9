// Program start-up on every menu hop: the time from exec of `QM QLG4` to
// QLG4's first screen with the scripted terminal (an empty key script makes
// the program end at its first key wait, right after writing that screen),
// median over many runs, and the peak memory of the processes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "qm_bench_startup";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const std::string keys = (home / "keys").string();
  const std::string screens = (home / "screens").string();
  std::ofstream(keys) << "# no keys: end at the first screen\n";

  std::vector<double> millis;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("QM_HOME", home.c_str(), 1);
      setenv("QM_KEYS", keys.c_str(), 1);
      setenv("QM_SCREEN", screens.c_str(), 1);
      unsetenv("QM_SESSION");
      if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
      const std::string qm = (bin / "QM").string();
      execl(qm.c_str(), qm.c_str(), "QLG4", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 98) {
      std::fprintf(stderr, "QM QLG4 ended with status %d instead of 98 at its first screen\n", status);
      return 1;
    }
    if (k > 0) millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(millis.begin(), millis.end());
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("QM QLG4 to the first screen: median %.2f ms, fastest %.2f ms, slowest %.2f ms over %zu runs\n",
              millis.empty() ? 0.0 : millis[millis.size() / 2], millis.empty() ? 0.0 : millis.front(),
              millis.empty() ? 0.0 : millis.back(), millis.size());
  std::printf("peak memory of a program: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::filesystem::remove_all(home);
  return 0;
}
