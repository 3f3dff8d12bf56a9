#include "tools/dump.h"

#include <charconv>
#include <cstring>

#include "chartlist/fs_line_file.h"
#include "ledger/client_control.h"
#include "ledger/ledger_file.h"
#include "qmlib/cp437.h"

namespace qm {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool HasExtension(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext &&
         name[name.size() - ext.size() - 1] == '.';
}

bool IsLedgerName(std::string_view name) { return HasExtension(name, "GL1"); }
bool IsClientControlName(std::string_view name) { return HasExtension(name, "GL0"); }
bool IsFsLineName(std::string_view name) { return HasExtension(name, "GL3"); }

const RecordFormat* ClassifyLedger(int r, const uint8_t*) {
  return r == 1 ? &kLedgerHeaderFormat : &kAccountRecordFormat;
}

const RecordFormat* ClassifyClient(int, const uint8_t* record) {
  return ClientRecord::From(record).IsDeleted() ? nullptr : &kClientRecordFormat;
}

const RecordFormat* ClassifyFsLine(int, const uint8_t* record) {
  return IsFillerRecord(record) ? &kFsFillerRecordFormat : &kFsLineRecordFormat;
}

constexpr DumpKind kKinds[] = {
    {"ledger", "ledger file (*.GL1): header and account records", kLedgerRecordLength, IsLedgerName,
     ClassifyLedger},
    {"control", "client control file (CONTROL.GL0)", kClientRecordLength, IsClientControlName,
     ClassifyClient},
    {"fslines", "F/S line file (*.GL3): line records and fillers", kFsLineRecordLength, IsFsLineName,
     ClassifyFsLine},
};

bool Printable(const uint8_t* p, int width) {
  for (int k = 0; k < width; ++k)
    if (p[k] < 32 || p[k] == 127 || p[k] == 255) return false;
  return true;
}

std::string Hex(const uint8_t* p, int width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (int k = 0; k < width; ++k) {
    out += kDigits[p[k] >> 4];
    out += kDigits[p[k] & 15];
  }
  return out;
}

std::string Decimal(double v) {
  if (v == 0) return "0";
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

void HeaderLine(const RecordFormat* format, std::ostream& out) {
  out << "#record";
  if (format == nullptr) {
    out << "\tKind\n";
    return;
  }
  for (const Field& field : format->fields) out << '\t' << field.name;
  out << '\n';
}

}  // namespace

std::span<const DumpKind> DumpKinds() { return kKinds; }

const DumpKind* FindDumpKind(std::string_view kindName) {
  for (const DumpKind& kind : kKinds)
    if (kind.name == kindName) return &kind;
  return nullptr;
}

const DumpKind* DumpKindForFile(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (const DumpKind& kind : kKinds)
    if (kind.matches(name)) return &kind;
  return nullptr;
}

std::string DumpValue(const uint8_t* record, const Field& field) {
  const uint8_t* p = field.in(record);
  switch (field.kind) {
    case FieldKind::kByte: return std::to_string(p[0]);
    case FieldKind::kInt16: return std::to_string(GetInt16(p));
    case FieldKind::kMbfDouble:
    case FieldKind::kMbfSingle: return Decimal(GetMbfField(record, field));
    case FieldKind::kText:
    case FieldKind::kRaw: break;
  }
  if (!Printable(p, field.width)) return Hex(p, field.width);
  return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(field.width)));
}

void DumpRecords(RecordFiles& files, int f, const DumpKind& kind, std::ostream& out) {
  const int count = files.RecordCount(f);
  const RecordFormat* current = nullptr;
  bool started = false;
  for (int r = 1; r <= count; ++r) {
    files.ReadRecord(f, r);
    const uint8_t* record = files.Buffer(f);
    const RecordFormat* format = kind.classify(r, record);
    if (!started || format != current) HeaderLine(format, out);
    started = true;
    current = format;
    out << r;
    if (format == nullptr) {
      out << "\tDeleted\n";
      continue;
    }
    for (const Field& field : format->fields) out << '\t' << DumpValue(record, field);
    out << '\n';
  }
  if (kind.recordLength < 128) {
    files.ReadRecord(f, count + 1);
    const uint8_t* record = files.Buffer(f);
    if (record[0] == kEndMarkerByte && record[1] == kEndMarkerByte) {
      out << "#record\tKind\n" << count + 1 << "\tEndMarker\n";
    }
  }
}

}  // namespace qm
