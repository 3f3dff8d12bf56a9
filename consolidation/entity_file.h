// The consolidation entity file "CONSOL.GL4": every consolidation entity of
// the installation, in the system path.  Records of 256 bytes.
//
// Record 1 is a header that nothing reads.  The entities are records 2 to
// the last entity record, in ascending order of EntityNumber (50 to 99) with
// no gap; after them come free records whose EntityNumber is 32001 (the rest
// of a free record is whatever the record held before).  An entity groups up
// to 20 member clients, each with a percentage of ownership; after
// validation the members fill places 1 to MemberCount without a gap, every
// percentage there is 1 to 100, and every later place is empty (designation
// blanks, percentage 0).
//
// The designation place is 6 characters wide, though the screen takes 2 (a
// client's designation).  The name is stored followed by "*", as a ledger's
// company name is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ledger_file.h"
#include "records/record_file.h"
#include "records/record_format.h"

namespace qm {

constexpr int kEntityRecordLength = 256;
inline constexpr const char* kEntityFileName = "CONSOL.GL4";
constexpr int kFreeEntityNumber = 32001;
constexpr int kMaxMembers = 20;
constexpr int kLowestEntity = 50;
constexpr int kHighestEntity = 99;
constexpr int kEntityNameWidth = 30;
constexpr int kMemberDesignationWidth = 6;

inline bool IsEntityNumber(double n) { return n >= kLowestEntity && n <= kHighestEntity; }

namespace entity_fields {
constexpr int MemberDesignationAt(int j) { return 33 + 8 * (j - 1); }
constexpr int MemberPercentAt(int j) { return 39 + 8 * (j - 1); }
constexpr Field Designation(std::string_view name, int j) {
  return {name, MemberDesignationAt(j), kMemberDesignationWidth, FieldKind::kText};
}
constexpr Field Percent(std::string_view name, int j) { return {name, MemberPercentAt(j), 2, FieldKind::kInt16}; }

inline constexpr Field kEntityNumber{"EntityNumber", 0, 2, FieldKind::kInt16};
inline constexpr Field kEntityName{"EntityName", 2, kEntityNameWidth, FieldKind::kText};
inline constexpr Field kMemberCount{"MemberCount", 32, 1, FieldKind::kByte};
inline constexpr Field kUnused{"Unused193", 193, 63, FieldKind::kRaw};

// In record order: the number, the name, the count, then designation and
// percentage of member 1, of member 2, ... of member 20, then the unused
// bytes.  Index 2j + 1 is member j's designation, 2j + 2 its percentage.
inline constexpr Field kEntityFields[] = {
    kEntityNumber,
    kEntityName,
    kMemberCount,
    Designation("MemberDesignation1", 1),
    Percent("MemberPercent1", 1),
    Designation("MemberDesignation2", 2),
    Percent("MemberPercent2", 2),
    Designation("MemberDesignation3", 3),
    Percent("MemberPercent3", 3),
    Designation("MemberDesignation4", 4),
    Percent("MemberPercent4", 4),
    Designation("MemberDesignation5", 5),
    Percent("MemberPercent5", 5),
    Designation("MemberDesignation6", 6),
    Percent("MemberPercent6", 6),
    Designation("MemberDesignation7", 7),
    Percent("MemberPercent7", 7),
    Designation("MemberDesignation8", 8),
    Percent("MemberPercent8", 8),
    Designation("MemberDesignation9", 9),
    Percent("MemberPercent9", 9),
    Designation("MemberDesignation10", 10),
    Percent("MemberPercent10", 10),
    Designation("MemberDesignation11", 11),
    Percent("MemberPercent11", 11),
    Designation("MemberDesignation12", 12),
    Percent("MemberPercent12", 12),
    Designation("MemberDesignation13", 13),
    Percent("MemberPercent13", 13),
    Designation("MemberDesignation14", 14),
    Percent("MemberPercent14", 14),
    Designation("MemberDesignation15", 15),
    Percent("MemberPercent15", 15),
    Designation("MemberDesignation16", 16),
    Percent("MemberPercent16", 16),
    Designation("MemberDesignation17", 17),
    Percent("MemberPercent17", 17),
    Designation("MemberDesignation18", 18),
    Percent("MemberPercent18", 18),
    Designation("MemberDesignation19", 19),
    Percent("MemberPercent19", 19),
    Designation("MemberDesignation20", 20),
    Percent("MemberPercent20", 20),
    kUnused,
};
inline constexpr int DesignationSlot(int j) { return 2 * j + 1; }
inline constexpr int PercentSlot(int j) { return 2 * j + 2; }

// Record 1: nothing in it has a meaning.
inline constexpr Field kHeaderFields[] = {{"Unused0", 0, kEntityRecordLength, FieldKind::kRaw}};
}  // namespace entity_fields

inline constexpr RecordFormat kEntityRecordFormat{"EntityRecord", kEntityRecordLength, entity_fields::kEntityFields};
inline constexpr RecordFormat kEntityHeaderFormat{"EntityHeader", kEntityRecordLength, entity_fields::kHeaderFields};

struct EntityRecord {
  std::array<uint8_t, kEntityRecordLength> bytes{};

  // Entity `number` with everything else cleared: a blank name, no members
  // (designations blank, percentages 0), the unused bytes blank.
  static EntityRecord New(int number);
  static EntityRecord From(const uint8_t* record);
  void To(uint8_t* record) const;

  int EntityNumber() const { return GetInt16(bytes.data()); }
  void SetEntityNumber(int n) { PutInt16(bytes.data(), n); }
  // The stored 30 characters, "*" and all.
  std::string EntityNameField() const { return GetField(bytes.data(), entity_fields::kEntityName); }
  // The name as shown: the text before the first "*" (all 30 characters
  // when there is none).
  std::string EntityName() const;
  // Stores the name followed by "*" (cut to 30 characters).
  void SetEntityName(std::string_view name);
  int MemberCount() const { return bytes[static_cast<size_t>(entity_fields::kMemberCount.offset)]; }
  void SetMemberCount(int n) {
    bytes[static_cast<size_t>(entity_fields::kMemberCount.offset)] = static_cast<uint8_t>(n);
  }
  // Member j, 1-based: the designation place as stored (6 characters) and
  // the percentage.
  std::string MemberDesignation(int j) const;
  int MemberPercent(int j) const;
  void SetMember(int j, std::string_view designation, int percent);
  void ClearMember(int j) { SetMember(j, "", 0); }

  // Validation: going through places 1 to 20 in order, a member whose
  // percentage is 1 to 100 moves to the next free place from the front;
  // every other place is emptied; MemberCount becomes the members kept.
  void CompactMembers();
};

// The designation under which member j's files are found: the designation
// place with every character of code 47 ("/") or below removed, blanks
// included.
std::string MemberFileDesignation(const EntityRecord& entity, int j);

// The entity file open as file number f of `files`.
class EntityFile {
 public:
  EntityFile(RecordFiles& files, int f) : files_(files), f_(f) {}

  // Finds the last entity record: the record before the first one from 2 on
  // whose number is 32001, or the last record of the file (1 when there is
  // no entity).  Kept until the next insert or delete through this object.
  int FindLastEntity();
  int LastEntity() const { return last_; }

  // Binary search of records 2 to the last entity record: found at
  // `record`, or not found with `record` where the number would go.
  SearchResult FindEntity(int number);
  EntityRecord ReadEntity(int r);
  void WriteEntity(int r, const EntityRecord& entity);
  // Inserts at place p (from FindEntity): the records p to the last entity
  // move one record further (over a free record after them, when there is
  // one), written with the new record in one run.
  void InsertEntity(const EntityRecord& entity, int p);
  // Deletes the entity at record p: the records after it move one record
  // towards the start, and the last entity record becomes a free record
  // (number 32001, the rest as it was).
  void DeleteEntity(int p);

 private:
  RecordFiles& files_;
  int f_;
  int last_ = 1;
};

}  // namespace qm
