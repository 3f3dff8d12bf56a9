// The session: the resident library's memory, kept in a file.
//
// One session lives from `QM` to the end of the chain of programs it starts.
// Its file's host path travels in the environment as QM_SESSION; every
// program loads it at start-up, and the library layer saves it after each
// stored item or shared-area byte, so the next program in the chain sees
// what this one left.  A session holds:
//
//   - configuration items 1-40, each with sub-codes 0-3 (item 16: sub-code 0
//     the program/system path, 1 the data path).  An item is a text of up to
//     255 CP437 bytes and an integer value, stored together exactly as given:
//     readers of integer items (13, 20-22, 28, ...) use the value, readers of
//     text items the text.  Items or sub-codes outside these ranges read as
//     "" and 0; storing them does nothing.
//
//   - the shared byte area, addressed by the signed offsets the programs pass
//     (their base is SharedBase = -3280, so SharedBase - 300 is -3580).  Any
//     offset from -4096 to +4095 holds a byte; others read 0 and writes to
//     them do nothing.  What `QM` puts there when a session starts:
//       SharedBase - 79 - i   colour i of the configuration (i = 1..10)
//       SharedBase - 70, -71  the two characters of the default designation
//       SharedBase - 35 - i   master-menu switch i (i = 1..30), the character
//       91, 92, 93            current text foreground, background and highlight
//                             (configuration colours 4, 5 and 6), read by the
//                             programs' colour setting
//       SharedBase - 91..-93  the same three colours, which the DOS-utility
//                             program resets
//     Everything else starts at 0 (SharedBase - 300: no client locked).
//
//   - the terminal state that one key script shares across the chain: how
//     many keys have been read and how many screens have been written.
//
// File layout (little-endian, fixed size kSessionFileSize):
//   0      8      magic "QMSESS01"
//   8      4      format version (1)
//   12     160 x  items in the order item 1 sub 0..3, item 2 sub 0..3, ...:
//          260      1 byte text length, 255 bytes text (unused bytes 0),
//                   4 bytes signed value
//   41612  8192   shared area, offset -4096 first
//   49804  8      keys read
//   49812  8      screens written
//   49820  4      CRC-32 (IEEE, as zlib computes it) of bytes 0-49819
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmlib/os/file_env.h"
#include "qmlib/os/file_util.h"

namespace qm {

// Exit code of a program started without a valid session.
constexpr int kExitNoLibrary = 99;

constexpr int kSessionItems = 40;
constexpr int kSessionSubCodes = 4;
constexpr size_t kSessionItemTextMax = 255;
constexpr int kSharedAreaLowest = -4096;
constexpr int kSharedAreaSize = 8192;
constexpr size_t kSessionFileSize = 49824;

// The three lines a program prints when it finds no valid session (the
// resident library "is not present"), each on its own line.
void PrintMissingLibraryMessage(std::ostream& out);

class Session {
 public:
  // The programs' base of the shared area.
  static constexpr int kSharedBase = -3280;

  // A fresh session to be saved at `path`: every item "" and 0, every
  // shared byte 0, no keys read, no screens written.
  static Session Create(std::string path);

  // The session saved at `path`.  Returns nullopt, and the reason in `why`
  // (when not null), for a file that is missing, empty, truncated, of the
  // wrong size or version, not a session file, or damaged (checksum).
  static std::optional<Session> Load(FileEnv& env, const std::string& path, std::string* why);

  // The session named by QM_SESSION, as Load; nullopt when it is unset.
  static std::optional<Session> FromEnvironment(FileEnv& env, std::string* why);

  // Writes the whole session atomically (WriteFileAtomically): one write of
  // kSessionFileSize bytes, a sync and a rename.
  void Save(FileEnv& env) const;

  const std::string& path() const { return path_; }

  std::string ItemText(int item, int sub = 0) const;
  int ItemValue(int item, int sub = 0) const;
  // Stores text (cut to 255 bytes) and value together.
  void SetItem(int item, int sub, std::string_view text, int value);

  uint8_t SharedByte(int offset) const;
  void SetSharedByte(int offset, uint8_t value);

  // The terminal state: keys read from the key script so far and screens
  // written so far in this session.
  uint64_t keyPosition = 0;
  uint64_t screenNumber = 0;

 private:
  struct Item {
    std::string text;
    int32_t value = 0;
  };

  explicit Session(std::string path);
  static int ItemIndex(int item, int sub);
  std::vector<uint8_t> Encode() const;

  std::string path_;
  std::vector<Item> items_;
  std::vector<uint8_t> shared_;
};

}  // namespace qm
