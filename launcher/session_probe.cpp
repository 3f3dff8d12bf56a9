// QMPROBE: a stand-in program for the tests of QM.  Started like every
// program of the suite, it loads the session named by QM_SESSION and prints
// what it holds: every item that is not "" and 0, as
//   item ITEM.SUB=VALUE|TEXT
// (bytes outside printable ASCII written \xNN), every shared byte that is
// not 0, as  shared OFFSET=VALUE, and the terminal state.  Without a valid
// session it prints the three lines of a missing library and exits 99.
#include <cstdio>
#include <iostream>
#include <string>

#include "qmlib/os/file_env.h"
#include "qmlib/services/session.h"

int main() {
  std::string why;
  const auto session = qm::Session::FromEnvironment(qm::PosixEnv(), &why);
  if (!session) {
    qm::PrintMissingLibraryMessage(std::cout);
    std::cerr << why << "\n";
    return qm::kExitNoLibrary;
  }
  std::cout << "session=" << session->path() << "\n";
  for (int item = 1; item <= qm::kSessionItems; ++item) {
    for (int sub = 0; sub < qm::kSessionSubCodes; ++sub) {
      const std::string text = session->ItemText(item, sub);
      const int value = session->ItemValue(item, sub);
      if (text.empty() && value == 0) continue;
      std::cout << "item " << item << "." << sub << "=" << value << "|";
      for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c < 127 && c != '\\') {
          std::cout << ch;
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          std::cout << hex;
        }
      }
      std::cout << "\n";
    }
  }
  for (int offset = qm::kSharedAreaLowest; offset < qm::kSharedAreaLowest + qm::kSharedAreaSize; ++offset)
    if (const int b = session->SharedByte(offset); b != 0) std::cout << "shared " << offset << "=" << b << "\n";
  std::cout << "keys=" << session->keyPosition << " screens=" << session->screenNumber << "\n";
  return 0;
}
