// Changes to several record files made safe against a crash at any point.
//
// A group of changes (a number of posted batch lines, say) is collected as
// records as they will be (after-images; alone on the files, a record that
// only had a few bytes set keeps just those, see SetBytes, and the records
// of a file held in memory are changed in its copy, see HoldInMemory) with
// what they were before (before-images, which alone on the files the files
// still hold), and then:
//   1. the group is appended to the posting log with a checksum and made
//      durable (fdatasync);
//   2. the records are written to their files, under the record locks the
//      group took, and the files are made durable;
//   3. the group is marked done in the log.
// A crash before 1 completes leaves a torn group at the end of the log,
// which nothing of reached the data files.  A crash after 1 leaves a group
// not marked done; Recover(), run before anything reads the files again,
// writes its after-images again.  Writing an after-image is idempotent, so a
// crash during recovery is safe too.  A record that holds neither its
// before- nor its after-image in shared operation was changed by another
// workstation since; recovery leaves it alone and says so.
//
// Groups are appended only once the one before is marked done, so every
// group but the last was done, whatever its state field says.  A group
// whose checksum fails, or a log that ends short, is never thrown away
// unseen: the records it names are compared with the files.  All still
// holding their before-images: nothing of it was written, and it is cut
// off.  All holding their after-images (and the whole group readable): it
// was written, and it is marked done.  Anything else, or too little left to
// tell, is the run-time error kErrLogDamaged; every file is left as it is
// until the user sets the log aside (SetAside).
//
// The log's layout is records/posting_log_format.h; record_transaction.cpp
// collects a group, record_transaction_write.cpp commits it, and
// record_transaction_recovery.cpp recovers.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/record_file.h"

namespace qm {

struct PostingLogImage;
struct PostingLogGroup;

class RecordTransaction {
 public:
  // The log is `logName` in the DOS directory `logPath`.
  RecordTransaction(RecordFiles& files, std::string logPath, std::string logName);
  ~RecordTransaction();
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;

  struct Recovery {
    int groupsApplied = 0;     // groups written again
    int groupsDiscarded = 0;   // a torn or damaged end that never reached the files
    int groupsMarkedDone = 0;  // damaged groups found written already
    int recordsLeft = 0;       // records changed by another workstation since
    std::vector<int> markers;  // the markers of every group that counts, in order
    bool Changed() const { return groupsApplied + groupsDiscarded + groupsMarkedDone > 0; }
  };
  // Applies every complete group not marked done, using file number
  // `spareFile` (closed again).  No log: nothing to do.  Throws
  // RunTimeError kErrLogDamaged (file: the log) when the log is damaged in
  // a way the files cannot settle.
  Recovery Recover(int spareFile);
  // True when the log exists and holds anything but groups marked done: a
  // few small reads, for checking before every open.
  bool NeedsRecovery();
  // The same for the log at a host path (gltool check).
  static bool NeedsRecovery(FileEnv& env, const std::string& hostPath);
  // Renames the log to a free name beside it (CAB.GLP to CAB.L01, CAB.L02,
  // ...) and returns the new DOS name; the files stay as they are.
  std::string SetAside();

  // Record r of the open file f as this group sees it: its own change, else
  // read from the file now (in shared operation under the record lock,
  // held until the group is written, when `lock` is true).  The bytes may
  // be changed in place; Changed() has them written with the group.
  uint8_t* Record(int f, int r, bool lock = true);
  // Record() with its lock taken without waiting while the group holds
  // others: when another workstation has the record, the group so far is
  // committed first (releasing its locks), and only then is the lock waited
  // for.  For work that has changed nothing of its current step yet.
  uint8_t* RecordCommittingFirst(int f, int r);
  // Record r of file f for reading only: the group's own change, else the
  // file's record (valid until the next read of file f).  Takes no lock and
  // keeps nothing, so scanning a file costs no memory.
  const uint8_t* Peek(int f, int r);
  // Shared operation: records `records` of file f (ascending, each once)
  // taken into the group at once, as Record() of each would: the span they
  // lie in locked in one request and held until the group is written, and
  // their bytes read a piece at a time (records close to one another in one
  // read).  Record() then finds them without asking the server again, and
  // writing the group fills the gaps between changed records from the
  // pieces read here (read under the span's lock, they are the file's), so
  // the changed records of a piece go out in one write.  When another
  // workstation holds part of the span, the group so far is committed first
  // and the span then waited for, as RecordCommittingFirst does.  Alone on
  // the files it does nothing: records are read in place as asked for.
  void Prefetch(int f, const std::vector<int>& records);
  // Groups committed so far (a caller keeping work for the group it is in
  // sees when one was written under it).
  uint64_t GroupsCommitted() const { return groupsCommitted_; }
  // How long the last group's writing kept its record locks: from the start
  // of its commit (the log written and synced, the records written) to the
  // locks let go, before the files are synced.
  std::chrono::steady_clock::duration LastLockedWrite() const { return lastLockedWrite_; }
  void Changed(int f, int r);
  // Sets n bytes (at most 255) at `offset` of record r of file f, as
  // Record(f, r, false), a copy and Changed would.  Alone on the files, a
  // record of the file the group has not read keeps only the bytes, not a
  // copy of the record: a posting run flags every line of a batch.
  void SetBytes(int f, int r, size_t offset, const uint8_t* bytes, size_t n);
  // Records of file f, counting those the group appends.
  int RecordCount(int f);
  // Alone on the files, keeps the records file f holds now in memory,
  // whole, until Finish or Release: a record is then changed where it lies
  // there (no copy per group), and a group writes its runs from there.  For
  // a file that most groups of a long run change all over (the ledger of a
  // posting).  Shared, nothing is held.
  void HoldInMemory(int f);
  void Release(int f);
  // Puts file f in lock mode `mode` for the group and back to `after` once
  // the group is written.
  void HoldFileLock(int f, LockMode mode, LockMode after);
  void AddMarker(int value);
  // A marker that stands for the work's state at the end of the group (the
  // journal's merging position, say): each call replaces the one before in
  // the same group, and it is logged after the group's other markers.
  void SetStateMarker(int value) {
    stateMarker_ = value;
    hasStateMarker_ = true;
  }
  bool Empty() const { return entries_.empty() && markers_.empty() && !hasStateMarker_; }
  // Steps 1-3 above.  Once a commit has failed, later ones write nothing.
  void Commit();
  // The work is complete: the log is removed.
  void Finish();
  // Changed records in the group (to decide when to commit).
  size_t Changes() const { return changes_; }
  // Images live in chunks of this size.
  static constexpr size_t kChunkBytes = 1 << 16;
  // The memory the group's records take (to decide when to commit).
  size_t MemoryUsed() const { return chunk_ * kChunkBytes + chunkUsed_ + entries_.size() * sizeof(Entry); }

 private:
  // In single-user operation the group keeps no before-images: nobody else
  // writes the files, so each file holds them until the group is written,
  // and the log takes them from there.
  // Images live in chunks that are kept from group to group, so pointers
  // handed out stay valid until the commit and a group allocates nothing
  // once the first has run.
  // A record SetBytes changed without a copy is a patch: `after` holds
  // uint16 offset | uint8 length | the bytes, and the file holds the rest.
  struct Entry {
    uint8_t* after;
    uint8_t* before;  // shared operation only; nullptr for a record the group appends
    int32_t r;
    uint16_t length;
    uint8_t f;
    bool changed : 1;
    bool locked : 1;
    bool existed : 1;  // in the file when the group read it
    bool patch : 1;
    bool held : 1;  // `after` lies in the file's copy held in memory
  };
  // File f's records held in memory (HoldInMemory), or nullptr.
  uint8_t* HeldRecord(int f, int r);
  Entry* Find(int f, int r);
  // A patch made a whole record in the group (for reading it or changing
  // more of it).
  void Materialize(Entry& e);
  static size_t PatchOffset(const Entry& e) { return static_cast<size_t>(e.after[0] | (e.after[1] << 8)); }
  void Index(int f, int r, size_t k);
  uint8_t* Allocate(size_t n);
  // Ready for the next group once this one is written.
  void ResetGroup();

  // Committing a group (record_transaction_write.cpp): steps 1-3 above.
  using ChangedEntries = std::vector<const Entry*>;
  void CommitGroup();
  std::vector<const Entry*> SortedChanges() const;
  std::string LogHostPath() const;
  // 1. Appends the group to the log and makes it durable; returns its size.
  uint64_t LogGroup(const ChangedEntries& changed);
  // Appends the group to the log at logEnd_; returns its size.  In three
  // phases: the ranges that change, the entries (and runs) made of them,
  // their bytes.
  uint64_t WriteGroup(const ChangedEntries& changed);
  void CollectRanges(const ChangedEntries& changed);
  uint64_t PlanEntries(const ChangedEntries& changed, uint32_t* count);
  void EncodeGroup(const ChangedEntries& changed, uint64_t size, uint32_t count);
  void EncodeEntry(uint8_t* p, const ChangedEntries& changed, size_t k, size_t end, size_t oldAt, bool newFile) const;
  // The ranges in which `after` differs from `before` (n bytes at `base` of
  // the record), appended to ranges_.
  void DiffRanges(const uint8_t* before, const uint8_t* after, size_t n, size_t base = 0);
  // Where entry k's ranges begin in ranges_.
  size_t RangeStart(size_t k) const { return k == 0 ? size_t{0} : size_t{rangeEnds_[k - 1]}; }
  // The new bytes of entry e at `offset` of its record.
  static const uint8_t* NewBytes(const Entry& e, size_t offset);
  bool OneRange(const ChangedEntries& changed, size_t k) const;
  size_t RunEnd(const ChangedEntries& changed, size_t k, size_t oldAt) const;
  size_t OldBytesOf(const ChangedEntries& changed, size_t k, size_t end) const;
  size_t EntryBytes(const ChangedEntries& changed, size_t k, size_t end, bool newFile) const;
  // 2. Writes the records to their files.
  void ApplyEntries(const ChangedEntries& changed);
  size_t WriteHeldRun(const ChangedEntries& changed, size_t k, ErrorTrap* trap);
  size_t WriteRun(const ChangedEntries& changed, size_t k, ErrorTrap* trap, std::vector<uint8_t>& run);
  void ReleaseLocks();
  // Records first.. of file f as one of the group's prefetched pieces holds
  // them (count records), or nullptr when no piece holds them all.
  const uint8_t* Prefetched(int f, int first, int count) const;

  // Recovery (record_transaction_recovery.cpp).
  enum class Holds { kBefore, kAfter, kBoth, kNeither, kUnknown };
  // Whether a damaged last group was written (it is marked done) or never
  // reached the files (cut off); anything else throws kErrLogDamaged.
  bool SettleTail(const PostingLogGroup& last, int spareFile, Recovery& result);
  void CompleteGroups(std::vector<PostingLogGroup>& groups, bool tailFollows, File& log, int spareFile,
                      Recovery& result);
  Holds Compare(const PostingLogImage& image, int spareFile);
  Holds CompareNow(const PostingLogImage& image, int spareFile);
  // Closes the file Compare keeps open in `spareFile` between records of
  // one file (a tail of a hundred thousand records is one open, not one
  // an entry).
  void CloseCompared(int spareFile);
  void Apply(std::vector<PostingLogImage>& images, int spareFile, Recovery* result);
  void ApplyToFile(int f, const std::vector<PostingLogImage>& images, size_t k, size_t end, Recovery* result);

  RecordFiles& files_;
  std::string logPath_;
  std::string logName_;
  std::unique_ptr<File> log_;
  uint64_t logEnd_ = 0;
  bool logCreated_ = false;
  bool doneUnsynced_ = false;
  std::vector<Entry> entries_;
  std::vector<std::vector<uint32_t>> flat_ = std::vector<std::vector<uint32_t>>(kMaxDataFiles + 1);
  // The lowest and highest record of each file in its flat table (0, 0:
  // none).
  std::vector<std::pair<int, int>> flatSpan_ = std::vector<std::pair<int, int>>(kMaxDataFiles + 1);
  std::unordered_map<uint64_t, size_t> index_;
  std::vector<int> markers_;
  int stateMarker_ = 0;
  bool hasStateMarker_ = false;
  // The highest record the group changed in each file (0: none).
  std::vector<int> highestChanged_ = std::vector<int>(kMaxDataFiles + 1);
  // HoldInMemory: each file's records (held_[f]) and how many.
  std::vector<std::unique_ptr<uint8_t[]>> held_ = std::vector<std::unique_ptr<uint8_t[]>>(kMaxDataFiles + 1);
  std::vector<int> heldCount_ = std::vector<int>(kMaxDataFiles + 1);
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  size_t chunk_ = 0;      // the chunk in use
  size_t chunkUsed_ = 0;  // bytes used in it
  std::vector<uint8_t> encoded_;
  // WriteGroup's scratch: the (offset, length) ranges of every changed
  // record, where each record's ranges end, and their old bytes.
  std::vector<std::pair<uint16_t, uint16_t>> ranges_;
  std::vector<uint32_t> rangeEnds_;
  std::vector<std::pair<size_t, size_t>> runs_;  // the entries [first, end) logged as one run
  std::vector<uint8_t> oldBytes_;
  std::string compared_;  // the file Compare holds open in the spare slot ("" none)
  int comparedLength_ = 0;
  std::vector<std::pair<int, LockMode>> fileLocks_;  // (file, mode after)
  std::vector<int> lockedFiles_;                     // files keeping record locks for the group
  size_t changes_ = 0;
  bool failed_ = false;
  uint64_t groupsCommitted_ = 0;
  std::chrono::steady_clock::time_point commitBegun_{};
  std::chrono::steady_clock::duration lastLockedWrite_{};
  // Prefetch's pieces in this group: (file, first record, records, offset
  // of their bytes in prefetchBytes_).
  struct Piece {
    int f, first, count;
    size_t at;
  };
  std::vector<Piece> pieces_;
  std::vector<uint8_t> prefetchBytes_;
};

}  // namespace qm
