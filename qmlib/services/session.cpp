/*
 * Turns a session's items, shared bytes and two counters into one fixed-size file image and back.
 * Item and shared-byte access goes through a range check that maps the caller's numbers to a
 * vector index, so a request out of range never touches the vectors. Save encodes the whole state
 * and hands it to WriteFileAtomically. Load checks size, magic, checksum and version before it
 * fills a new Session, so a refused file gives a reason and no half-filled object.
 */
#include "qmlib/services/session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "qmlib/os/crc32.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

constexpr char kMagic[8] = {'Q', 'M', 'S', 'E', 'S', 'S', '0', '1'};
constexpr uint32_t kVersion = 1;
constexpr size_t kItemSize = 1 + kSessionItemTextMax + 4;
// Each offset builds on the one before, so a changed size moves everything after it, and the
// static_assert stops the build until kSessionFileSize agrees: 12 + 260 * 160 = 41612, and so on
// up to 49820 + 4 = 49824.
constexpr size_t kItemsAt = 12;
constexpr size_t kSharedAt = kItemsAt + kItemSize * kSessionItems * kSessionSubCodes;
constexpr size_t kKeysAt = kSharedAt + kSharedAreaSize;
constexpr size_t kScreensAt = kKeysAt + 8;
constexpr size_t kCrcAt = kScreensAt + 8;
static_assert(kCrcAt + 4 == kSessionFileSize);

// Shifting, rather than copying the integer's memory, keeps the file little-endian on any host:
// 258 is written as 2, 1, 0, 0.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
void PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

void SetWhy(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

}  // namespace

void PrintMissingLibraryMessage(std::ostream& out) {
  out << "Error: the Quillmark interrupt is not present.\n"
      << "Execute QM to set it up.\n"
      << "or verify that QMLIB.exe is in the search path.\n";
  out.flush();
}

Session::Session(std::string path)
    : path_(std::move(path)),
      items_(static_cast<size_t>(kSessionItems * kSessionSubCodes)),
      shared_(static_cast<size_t>(kSharedAreaSize), 0) {}

Session Session::Create(std::string path) { return Session(std::move(path)); }

int Session::ItemIndex(int item, int sub) {
  if (item < 1 || item > kSessionItems || sub < 0 || sub >= kSessionSubCodes) return -1;
  // The sub-codes of one item lie side by side: item 16, sub-code 1 gives 15 * 4 + 1 = 61. Encode
  // and Load walk the vector in this order, so another formula would change what saved files mean.
  return (item - 1) * kSessionSubCodes + sub;
}

std::string Session::ItemText(int item, int sub) const {
  const int i = ItemIndex(item, sub);
  return i < 0 ? std::string() : items_[static_cast<size_t>(i)].text;
}

int Session::ItemValue(int item, int sub) const {
  const int i = ItemIndex(item, sub);
  return i < 0 ? 0 : items_[static_cast<size_t>(i)].value;
}

void Session::SetItem(int item, int sub, std::string_view text, int value) {
  const int i = ItemIndex(item, sub);
  if (i < 0) return;
  Item& slot = items_[static_cast<size_t>(i)];
  // The view carries its length, so zero bytes inside the text are kept. The cut to 255 is what
  // lets Encode store the length in one byte.
  slot.text.assign(text.substr(0, kSessionItemTextMax));
  slot.value = value;
}

uint8_t Session::SharedByte(int offset) const {
  // Widened before the subtraction, so that where long is wider than int an offset near the int
  // limit cannot overflow. Offset -3580 becomes index 516.
  const long at = static_cast<long>(offset) - kSharedAreaLowest;
  return at < 0 || at >= kSharedAreaSize ? 0 : shared_[static_cast<size_t>(at)];
}

void Session::SetSharedByte(int offset, uint8_t value) {
  const long at = static_cast<long>(offset) - kSharedAreaLowest;
  if (at >= 0 && at < kSharedAreaSize) shared_[static_cast<size_t>(at)] = value;
}

std::vector<uint8_t> Session::Encode() const {
  std::vector<uint8_t> out(kSessionFileSize, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  PutU32(out.data() + 8, kVersion);
  for (size_t i = 0; i < items_.size(); ++i) {
    uint8_t* p = out.data() + kItemsAt + i * kItemSize;
    const Item& item = items_[i];
    p[0] = static_cast<uint8_t>(item.text.size());
    if (!item.text.empty()) std::memcpy(p + 1, item.text.data(), item.text.size());
    PutU32(p + 1 + kSessionItemTextMax, static_cast<uint32_t>(item.value));
  }
  std::memcpy(out.data() + kSharedAt, shared_.data(), shared_.size());
  PutU64(out.data() + kKeysAt, keyPosition);
  PutU64(out.data() + kScreensAt, screenNumber);
  // Has to come last, since it covers all the bytes before it.
  PutU32(out.data() + kCrcAt, Crc32(out.data(), kCrcAt));
  return out;
}

// The session stands for the resident library's memory, which a power cut
// loses anyway (the next start makes a new session): it is replaced whole,
// so the next program never reads half of it, without waiting for the disk
// at every stored item.
void Session::Save(FileEnv& env) const { WriteFileAtomically(env, path_, Encode(), Durability::kWholeFile); }

std::optional<Session> Session::Load(FileEnv& env, const std::string& path, std::string* why) {
  const std::string name = "session file " + path;
  std::vector<uint8_t> bytes;
  try {
    if (!env.Exists(path)) {
      SetWhy(why, name + " is missing");
      return std::nullopt;
    }
    auto file = env.Open(path, OpenMode::kReadOnly);
    const uint64_t size = file->Size();
    if (size == 0) {
      SetWhy(why, name + " is empty");
      return std::nullopt;
    }
    if (size != kSessionFileSize) {
      SetWhy(why, name + (size < kSessionFileSize ? " is truncated" : " is too long") + " (" + std::to_string(size) +
                      " bytes, a session file has " + std::to_string(kSessionFileSize) + ")");
      return std::nullopt;
    }
    bytes.resize(kSessionFileSize);
    if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) {
      SetWhy(why, name + " is truncated");
      return std::nullopt;
    }
  } catch (const RunTimeError& e) {
    // An environment error becomes an ordinary refusal; exceptions of other types still reach the
    // caller.
    SetWhy(why, name + " cannot be read: " + e.what());
    return std::nullopt;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    SetWhy(why, name + " is not a session file");
    return std::nullopt;
  }
  // Comes after the magic, so that a foreign file of the right size is not called damaged, and
  // before the version, so that a version is reported only from bytes that match their checksum.
  if (GetU32(bytes.data() + kCrcAt) != Crc32(bytes.data(), kCrcAt)) {
    SetWhy(why, name + " is damaged (checksum mismatch)");
    return std::nullopt;
  }
  if (const uint32_t version = GetU32(bytes.data() + 8); version != kVersion) {
    SetWhy(why, name + " has format version " + std::to_string(version) + ", expected " + std::to_string(kVersion));
    return std::nullopt;
  }

  // The file does not hold its own path, so the session takes the one it was read from and later
  // saves go back there.
  Session s(path);
  for (size_t i = 0; i < s.items_.size(); ++i) {
    const uint8_t* p = bytes.data() + kItemsAt + i * kItemSize;
    // The length byte is at most 255, so the text read stays inside its slot.
    s.items_[i].text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
    s.items_[i].value = static_cast<int32_t>(GetU32(p + 1 + kSessionItemTextMax));
  }
  std::memcpy(s.shared_.data(), bytes.data() + kSharedAt, s.shared_.size());
  s.keyPosition = GetU64(bytes.data() + kKeysAt);
  s.screenNumber = GetU64(bytes.data() + kScreensAt);
  return s;
}

std::optional<Session> Session::FromEnvironment(FileEnv& env, std::string* why) {
  const char* path = std::getenv("QM_SESSION");
  if (path == nullptr || *path == '\0') {
    SetWhy(why, "QM_SESSION is not set");
    return std::nullopt;
  }
  return Load(env, path, why);
}

}  // namespace qm
