/*
 * Keeps the client register sorted by designation and stamps posting dates into it. FindClient
 * supplies the record numbers that the other operations work with. Inserts and deletes shift
 * records one at a time through the file's buffer, where each ReadRecord leaves the bytes for the
 * WriteRecord after it.
 */
#include "formats/client_control.h"

#include <cstring>

namespace qm {

namespace cf = client_fields;

ClientRecord ClientRecord::Blank() {
  ClientRecord c;
  c.bytes.fill(' ');
  return c;
}

ClientRecord ClientRecord::From(const uint8_t* record) {
  ClientRecord c;
  std::memcpy(c.bytes.data(), record, c.bytes.size());
  return c;
}

void ClientRecord::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

// A byte comparison, so a lower-case designation also counts as deleted: "a" is 97, above "Z" at
// 90.
bool ClientRecord::IsDeleted() const { return std::memcmp(bytes.data(), "ZZ", 2) > 0; }

SearchResult ClientControlFile::FindClient(std::string_view designation) {
  char key[2] = {' ', ' '};
  std::memcpy(key, designation.data(), designation.size() < 2 ? designation.size() : 2);
  const int n = files_.RecordCount(f_);
  int low = 0;
  int high = n + 1;
  for (;;) {
    const int mid = (low + high) / 2;
    // With the bounds adjacent, mid equals low, the last record below the key, so the client
    // belongs at mid + 1. An empty file gives place 1.
    if (high - low == 1) return {false, mid + 1, mid};
    files_.ReadRecord(f_, mid);
    const int order = std::memcmp(key, files_.Buffer(f_) + cf::kDesignation.offset, 2);
    if (order > 0) {
      low = mid;
    } else if (order < 0) {
      high = mid;
    } else {
      return {true, mid, mid};
    }
  }
}

ClientRecord ClientControlFile::ReadClient(int r) {
  files_.ReadRecord(f_, r);
  return ClientRecord::From(files_.Buffer(f_));
}

void ClientControlFile::InsertClient(const ClientRecord& client, int p) {
  const int n = files_.RecordCount(f_);
  // The position p plays no part for the first client.
  if (n == 0) {
    client.To(files_.Buffer(f_));
    files_.WriteRecord(f_, 2);
    ClientRecord placeholder = client;
    placeholder.SetDesignation("  ");
    placeholder.To(files_.Buffer(f_));
    files_.WriteRecord(f_, 1);
    return;
  }
  // Runs from the end downwards so that no record is overwritten before it has moved: with n = 3
  // and p = 2, record 3 goes to 4, then 2 to 3.
  for (int j = n; j >= p; --j) {
    files_.ReadRecord(f_, j);
    files_.WriteRecord(f_, j + 1);
  }
  client.To(files_.Buffer(f_));
  files_.WriteRecord(f_, p);
}

void ClientControlFile::DeleteClient(int p) {
  const int n = files_.RecordCount(f_);
  // Record 1, the placeholder, is never deleted; a number out of range is ignored without an
  // error.
  if (p < 2 || p > n) return;
  for (int j = p; j < n; ++j) {
    files_.ReadRecord(f_, j + 1);
    files_.WriteRecord(f_, j);
  }
  files_.ReadRecord(f_, n);
  std::memset(files_.Buffer(f_) + cf::kDesignation.offset, 255, 2);
  files_.WriteRecord(f_, n);
}

bool ClientControlFile::RecordPostingDates(std::string_view designation, std::string_view date, bool payroll) {
  const SearchResult at = FindClient(designation);
  // A blank designation matches the placeholder in record 1, which is no client.
  if (!at.found || at.record < 2) return false;
  files_.ReadRecord(f_, at.record);
  files_.LockRecord(f_, at.record);
  PutField(files_.Buffer(f_), cf::kLastGlEntry, date);
  if (payroll) PutField(files_.Buffer(f_), cf::kLastPrEntry, date);
  files_.WriteRecord(f_, at.record);
  files_.UnlockRecord(f_);
  return true;
}

}  // namespace qm
