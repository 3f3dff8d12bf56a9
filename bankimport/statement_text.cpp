/*
 * Turns a statement's raw bytes into CSV records. Decode first converts the whole file to UTF-8,
 * so the splitter meets a single encoding; then a character loop builds one record at a time with
 * two flags: inside a quoted field, and just behind its closing quote. Both passes count newlines
 * so that an error or a record can name its line. On an error no records are returned.
 */
#include "bankimport/statement_text.h"

#include "qmlib/os/cp437.h"
#include "records/byte_text.h"

namespace qm {

namespace {

// The characters Windows-1252 puts at 0x80-0x9F (0 where it has none).
constexpr char32_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The whole file as UTF-8, or the line of the first byte the encoding
// cannot read.
bool Decode(std::string_view bytes, TextEncoding encoding, std::string& text, std::string& error) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  int line = 1;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte == '\n') ++line;
    if (encoding == TextEncoding::kUtf8) {
      size_t next = at;
      if (!DecodeUtf8(bytes, next)) {
        error = "line " + std::to_string(line) + ": the byte " + Hex(&byte, 1) +
                " is not UTF-8 (is the profile's encoding right?)";
        return false;
      }
      text.append(bytes.substr(at, next - at));
      at = next;
      continue;
    }
    char32_t c = byte;
    // Bytes outside this range equal their code points, as 0xE9 is U+00E9. Within it an encoding
    // other than Windows-1252 gets 0 and is refused below.
    if (byte >= 0x80 && byte < 0xA0) c = encoding == TextEncoding::kWindows1252 ? kWindows1252High[byte - 0x80] : 0;
    if (c == 0 && byte != 0) {
      error = "line " + std::to_string(line) + ": the byte " + Hex(&byte, 1) + " is no character of " +
              EncodingName(encoding);
      return false;
    }
    AppendUtf8(text, c);
    ++at;
  }
  return true;
}

// A line of separators alone has several fields and is kept.
bool EmptyRecord(const CsvRecord& r) { return r.fields.size() == 1 && r.fields[0].empty(); }

}  // namespace

CsvRead ReadStatementCsv(std::string_view bytes, TextEncoding encoding, char separator) {
  CsvRead read;
  if (bytes.size() > kLargestStatementBytes) {
    read.error = "the file is larger than 8 MB: no bank statement";
    return read;
  }
  std::string text;
  if (!Decode(bytes, encoding, text, read.error)) return read;
  int line = 1;
  CsvRecord record{1, {std::string()}};
  bool quoted = false;      // inside a quoted field
  bool afterQuote = false;  // a quoted field just closed
  int quoteLine = 0;
  auto endRecord = [&]() {
    if (!EmptyRecord(record)) read.records.push_back(std::move(record));
    // At a newline, line was raised before this call, so it is already the next record's. The one
    // empty field keeps fields.back() valid.
    record = CsvRecord{line, {std::string()}};
    afterQuote = false;
  };
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      if (c == '"') {
        // A doubled quote is one quote of text: ""PAINT"" inside a quoted field reads as "PAINT".
        if (k + 1 < text.size() && text[k + 1] == '"') {
          record.fields.back() += '"';
          ++k;
        } else {
          quoted = false;
          afterQuote = true;
        }
      } else {
        if (c == '\n') ++line;
        record.fields.back() += c;
      }
      continue;
    }
    if (c == separator) {
      record.fields.emplace_back();
      afterQuote = false;
    } else if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      ++line;
      endRecord();
    } else if (afterQuote) {
      read.error = "line " + std::to_string(line) + ": text after a closing quote (is the separator right?)";
      read.records.clear();
      return read;
    } else if (c == '"' && record.fields.back().empty()) {
      // A quote opens a field just when nothing stands before it; in 5" PIPE it is ordinary text.
      quoted = true;
      quoteLine = line;
    } else {
      record.fields.back() += c;
    }
  }
  // By now line may have run on to the end of the file, so the message names the line of the
  // opening quote.
  if (quoted) {
    read.error = "line " + std::to_string(quoteLine) + ": a quote that is never closed";
    read.records.clear();
    return read;
  }
  // Takes a last line without a newline; after a final newline the record is empty and dropped.
  endRecord();
  return read;
}

}  // namespace qm
