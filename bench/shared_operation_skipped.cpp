// Built in place of the shared-operation benchmark where libfuse3 is not
// installed (scripts/install-deps installs it when it can).
#include <cstdio>

int main() {
  std::printf("shared operation through a simulated share: skipped (libfuse3-dev is not installed)\n");
  return 0;
}
