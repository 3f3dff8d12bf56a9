/*
 * Reads and changes entity records and keeps the entity file sorted and without gaps. EntityRecord
 * works on a 256-byte image, and EntityFile moves such images through the shared record buffer of
 * its file number. FindLastEntity has to run first, because the search, insert and delete all rely
 * on last_, which starts at 1, meaning no entities. FindEntity then supplies the place for
 * InsertEntity, and inserting or deleting adjusts last_.
 */
#include "consolidation/entity_file.h"

#include <cstring>
#include <vector>

namespace qm {
namespace {

namespace ef = entity_fields;

// Expects j from 1 to 20: member 1 has slots 3 and 4, member 20 has slots 41 and 42.
const Field& DesignationField(int j) { return ef::kEntityFields[ef::DesignationSlot(j)]; }
const Field& PercentField(int j) { return ef::kEntityFields[ef::PercentSlot(j)]; }

}  // namespace

EntityRecord EntityRecord::New(int number) {
  EntityRecord e;
  e.bytes.fill(' ');
  e.SetEntityNumber(number);
  e.SetMemberCount(0);
  for (int j = 1; j <= kMaxMembers; ++j) e.ClearMember(j);
  return e;
}

EntityRecord EntityRecord::From(const uint8_t* record) {
  EntityRecord e;
  std::memcpy(e.bytes.data(), record, e.bytes.size());
  return e;
}

void EntityRecord::To(uint8_t* record) const { std::memcpy(record, bytes.data(), bytes.size()); }

std::string EntityRecord::EntityName() const {
  std::string name = EntityNameField();
  const size_t star = name.find('*');
  if (star != std::string::npos) name.resize(star);
  return name;
}

// A name of 30 characters or more loses its star to the cut, and EntityName then returns the whole
// field.
void EntityRecord::SetEntityName(std::string_view name) {
  std::string stored(name);
  stored += '*';
  PutField(bytes.data(), ef::kEntityName, stored);
}

std::string EntityRecord::MemberDesignation(int j) const { return GetField(bytes.data(), DesignationField(j)); }

int EntityRecord::MemberPercent(int j) const { return GetInt16(PercentField(j).in(bytes.data())); }

void EntityRecord::SetMember(int j, std::string_view designation, int percent) {
  PutField(bytes.data(), DesignationField(j), designation);
  PutInt16(PercentField(j).in(bytes.data()), percent);
}

void EntityRecord::CompactMembers() {
  int kept = 0;
  for (int j = 1; j <= kMaxMembers; ++j) {
    const int percent = MemberPercent(j);
    const std::string designation = MemberDesignation(j);
    // Place j is read before it is cleared, and kept never passes j, so a member moving forward
    // cannot overwrite one not yet read. Percentages 0, 60, 101, 40 end as 60 and 40 in places 1
    // and 2, with a count of 2.
    ClearMember(j);
    if (percent >= 1 && percent <= 100) SetMember(++kept, designation, percent);
  }
  SetMemberCount(kept);
}

std::string MemberFileDesignation(const EntityRecord& entity, int j) {
  std::string d;
  for (const char c : entity.MemberDesignation(j))
    if (static_cast<uint8_t>(c) > '/') d += c;
  return d;
}

int EntityFile::FindLastEntity() {
  const int n = files_.RecordCount(f_);
  last_ = n < 1 ? 1 : n;
  for (int r = 2; r <= n; ++r) {
    files_.ReadRecord(f_, r);
    if (GetInt16(files_.Buffer(f_)) == kFreeEntityNumber) {
      last_ = r - 1;
      break;
    }
  }
  return last_;
}

// Keeps the number above record low and below record high; both starting bounds lie outside the
// entities and are not read. With 50, 60, 70 in records 2 to 4, a search for 65 reads records 3
// and 4 and returns place 4.
SearchResult EntityFile::FindEntity(int number) {
  int low = 1;
  int high = last_ + 1;
  int mid = 0;
  while (high - low > 1) {
    mid = (low + high) / 2;
    files_.ReadRecord(f_, mid);
    const int at = GetInt16(files_.Buffer(f_));
    if (number > at) {
      low = mid;
    } else if (number < at) {
      high = mid;
    } else {
      return {true, mid, mid};
    }
  }
  return {false, high, mid};
}

EntityRecord EntityFile::ReadEntity(int r) {
  files_.ReadRecord(f_, r);
  return EntityRecord::From(files_.Buffer(f_));
}

// Leaves last_ alone, so it suits rewriting an existing entity, not adding one.
void EntityFile::WriteEntity(int r, const EntityRecord& entity) {
  entity.To(files_.Buffer(f_));
  files_.WriteRecord(f_, r);
}

void EntityFile::InsertEntity(const EntityRecord& entity, int p) {
  // With last_ 6 and p 4, records 4 to 6 move to 5 to 7. At p = last_ + 1 nothing moves and only
  // the new record is written.
  const int moved = last_ - p + 1;
  std::vector<uint8_t> run(static_cast<size_t>(moved + 1) * kEntityRecordLength);
  entity.To(run.data());
  for (int k = 0; k < moved; ++k) {
    files_.ReadRecord(f_, p + k);
    std::memcpy(run.data() + static_cast<size_t>(k + 1) * kEntityRecordLength, files_.Buffer(f_), kEntityRecordLength);
  }
  files_.WriteRecords(f_, p, moved + 1, run.data());
  ++last_;
}

void EntityFile::DeleteEntity(int p) {
  const int moved = last_ - p;
  std::vector<uint8_t> run(static_cast<size_t>(moved + 1) * kEntityRecordLength);
  for (int k = 0; k <= moved; ++k) {
    // The final round reads the last entity a second time, to become the free record. With last_ 6
    // and p 4 the reads are 5, 6, 6, written to 4, 5, 6.
    files_.ReadRecord(f_, p + k + (k < moved ? 1 : 0));
    std::memcpy(run.data() + static_cast<size_t>(k) * kEntityRecordLength, files_.Buffer(f_), kEntityRecordLength);
  }
  // The last entity record stays as it was but for its number.
  PutInt16(run.data() + static_cast<size_t>(moved) * kEntityRecordLength, kFreeEntityNumber);
  files_.WriteRecords(f_, p, moved + 1, run.data());
  --last_;
}

}  // namespace qm
