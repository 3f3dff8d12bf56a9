#include "formats/fs_sections.h"

#include <span>
#include <sstream>
#include <stdexcept>

#include "qmlib/os/file_util.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
namespace {

// In the order of FsSection's enumerators: both conversions use the enumerator's value as the
// index.
constexpr const char* kNames[] = {"Assets", "Liabilities", "Equity", "Income", "Expenses"};

// At most two digits, so stoi cannot overflow: "07" passes, "" and "100" do not.
bool IsLineNumber(const std::string& s) {
  return !s.empty() && s.size() <= 2 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

const char* FsSectionName(FsSection section) { return kNames[static_cast<int>(section)]; }

std::optional<FsSection> FsSectionNamed(std::string_view name) {
  for (int i = 0; i < 5; ++i)
    if (name == kNames[i]) return static_cast<FsSection>(i);
  return std::nullopt;
}

FsSection FsSectionRules::SectionOf(int fsLine, int first) const {
  for (const FsSectionRange& range : ranges)
    if (fsLine >= range.first && fsLine <= range.last) return range.section;
  if (fsLine < first)
    return fsLine < 20 ? FsSection::kAssets : fsLine < 40 ? FsSection::kLiabilities : FsSection::kEquity;
  return fsLine < first + 10 ? FsSection::kIncome : FsSection::kExpenses;
}

bool FsSectionRules::Names(int fsLine) const {
  for (const FsSectionRange& range : ranges)
    if (fsLine >= range.first && fsLine <= range.last) return true;
  return false;
}

FsSectionRules ParseFsSectionRules(std::string_view text) {
  // An editor may start the file with a byte-order mark (and end its lines
  // with CR LF, which the reading of words skips as blanks).
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  FsSectionRules rules;
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string span, name, extra;
    if (!(words >> span)) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!(words >> name) || (words >> extra)) throw std::runtime_error(where + "write \"FIRST-LAST SECTION\"");
    const std::optional<FsSection> section = FsSectionNamed(name);
    if (!section)
      throw std::runtime_error(where + "the section must be Assets, Liabilities, Equity, Income or Expenses");
    // Without a dash substr takes the whole word, so "40" becomes 40-40; "1-2-3" leaves "2-3" as
    // the end, which is refused.
    const size_t dash = span.find('-');
    const std::string a = span.substr(0, dash), b = dash == std::string::npos ? a : span.substr(dash + 1);
    // The digit checks come first because stoi throws std::invalid_argument on text without a
    // number, which ReadFsSectionRules does not catch.
    if (!IsLineNumber(a) || !IsLineNumber(b) || std::stoi(a) > std::stoi(b))
      throw std::runtime_error(where + "\"" + span + "\" is not an F/S line range such as 1-19");
    rules.ranges.push_back({std::stoi(a), std::stoi(b), *section});
  }
  return rules;
}

FsSectionRules ReadFsSectionRules(RecordFiles& files, std::string_view systemPath) {
  if (!files.FileExists(systemPath, kSectionFileName)) return {};
  const std::vector<uint8_t> bytes = ReadWholeFile(files.env(), files.ResolvePath(systemPath, kSectionFileName));
  try {
    return ParseFsSectionRules(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::runtime_error& e) {
    throw RunTimeError(kErrFileDamaged, std::string(systemPath) + std::string(kSectionFileName), e.what());
  }
}

std::string FsSectionRulesText(const FsSectionRules& rules, int first) {
  std::string text;
  for (int from = 0; from < 100;) {
    const FsSection section = rules.SectionOf(from, first);
    const bool named = rules.Names(from);
    // A run also ends where the file's ranges start or stop placing lines, so that "# rule" holds
    // for the whole run.
    int to = from;
    while (to + 1 < 100 && rules.SectionOf(to + 1, first) == section && rules.Names(to + 1) == named) ++to;
    std::string line =
        std::to_string(from) + (to > from ? "-" + std::to_string(to) : "") + " " + FsSectionName(section);
    if (!named) line += std::string(line.size() < 18 ? 18 - line.size() : 1, ' ') + "# rule";
    text += line + "\n";
    from = to + 1;
  }
  return text;
}

void InstallFsSectionRules(RecordFiles& files, std::string_view systemPath, std::string_view text) {
  // Called only for its exception: it must come before the write, so that a bad text leaves the
  // old file in place.
  ParseFsSectionRules(text);
  WriteFileAtomically(files.env(), files.ResolvePath(systemPath, kSectionFileName),
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<FsSection>> ParseFsSectionNames(std::string_view text) {
  std::vector<FsSection> sections;
  std::istringstream in{std::string(text)};
  for (std::string part; std::getline(in, part, ',');) {
    const size_t from = part.find_first_not_of(' ');
    const size_t to = part.find_last_not_of(' ');
    const std::optional<FsSection> section =
        from == std::string::npos ? std::nullopt : FsSectionNamed(std::string_view(part).substr(from, to - from + 1));
    if (!section) return std::nullopt;
    sections.push_back(*section);
  }
  // getline gives no empty part after a final comma, so "Income," is caught here; testing for no
  // sections first keeps back() off an empty text.
  if (sections.empty() || text.back() == ',') return std::nullopt;
  return sections;
}

}  // namespace qm
