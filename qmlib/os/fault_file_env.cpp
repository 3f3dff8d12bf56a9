/*
 * Wraps the files and the mutating calls of another environment so that a chosen operation fails
 * or crashes. Each mutating call first asks Next, which counts it and either throws, lets it
 * proceed or answers kTear. The count lives in the environment and is shared by all files opened
 * through it, so it numbers operations in the order they happen.
 */
#include "qmlib/os/fault_file_env.h"

#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// Holds a reference to the environment, which must therefore outlive every file it has opened.
class FaultFile final : public File {
 public:
  FaultFile(FaultFileEnv& env, std::unique_ptr<File> base) : env_(env), base_(std::move(base)) {}

  size_t ReadAt(uint64_t offset, uint8_t* buf, size_t n) override {
    // Reads are not counted, so adding one does not shift the operation numbers; they are only
    // refused after a crash.
    if (env_.crashed()) env_.Crash();
    return base_->ReadAt(offset, buf, n);
  }
  void WriteAt(uint64_t offset, const uint8_t* buf, size_t n) override {
    // Next throws before the base file is touched, so an injected failure writes nothing. On a
    // tear with tornBytes 3 and n 10, three bytes are stored before the crash.
    if (env_.Next(Path()) == FaultFileEnv::Outcome::kTear) {
      const size_t part = env_.tornBytes() < n ? env_.tornBytes() : n;
      if (part > 0) base_->WriteAt(offset, buf, part);
      env_.Crash();
    }
    base_->WriteAt(offset, buf, n);
  }
  uint64_t Size() override {
    if (env_.crashed()) env_.Crash();
    return base_->Size();
  }
  const uint8_t* View(uint64_t needed, uint64_t* length) override {
    if (env_.crashed()) env_.Crash();
    return base_->View(needed, length);
  }
  void Forget(uint64_t offset, uint64_t length) override { base_->Forget(offset, length); }
  void Truncate(uint64_t size) override {
    if (env_.Next(Path()) == FaultFileEnv::Outcome::kTear) env_.Crash();
    base_->Truncate(size);
  }
  void Sync() override {
    if (env_.Next(Path()) == FaultFileEnv::Outcome::kTear) env_.Crash();
    base_->Sync();
  }
  bool TryLock(uint64_t start, uint64_t length, bool exclusive) override {
    return base_->TryLock(start, length, exclusive);
  }
  void Unlock(uint64_t start, uint64_t length) override { base_->Unlock(start, length); }
  const std::string& Path() const override { return base_->Path(); }

 private:
  FaultFileEnv& env_;
  std::unique_ptr<File> base_;
};

}  // namespace

FaultFileEnv::Outcome FaultFileEnv::Next(const std::string& path) {
  if (crashed_) Crash();
  ++count_;
  // A refused operation still counts. FailAt(5, number, 2) fails operations 5 and 6 and lets 7
  // through. A failure set for the same operation as a crash wins, and the crash point is then
  // passed.
  if (failAt_ > 0 && count_ >= failAt_ && count_ < failAt_ + failTimes_)
    throw RunTimeError(failNumber_, path, "injected fault");
  if (count_ == crashAt_) return Outcome::kTear;
  return Outcome::kProceed;
}

std::unique_ptr<File> FaultFileEnv::Open(const std::string& path, OpenMode mode) {
  if (crashed_) Crash();
  return std::make_unique<FaultFile>(*this, base_.Open(path, mode));
}

std::unique_ptr<File> FaultFileEnv::CreateExclusive(const std::string& path) {
  if (crashed_) Crash();
  return std::make_unique<FaultFile>(*this, base_.CreateExclusive(path));
}

void FaultFileEnv::SyncDirectory(const std::string& path) {
  if (Next(path) == Outcome::kTear) Crash();
  base_.SyncDirectory(path);
}

void FaultFileEnv::Remove(const std::string& path) {
  if (Next(path) == Outcome::kTear) Crash();
  base_.Remove(path);
}

void FaultFileEnv::Rename(const std::string& from, const std::string& to) {
  if (Next(from) == Outcome::kTear) Crash();
  base_.Rename(from, to);
}

}  // namespace qm
