/*
 * Finds an account in the open ledger, decodes the journal pairs that name it into a list of
 * postings, then pages that list on the screen and prints it on request. The menu loop opens the
 * ledger and hands a number over only when its record is in use; other numbers go to the lookup.
 * The journal is read in full once per inquiry and closed before the first page is drawn, so
 * screen and printout work from the same list in memory. The opening balance is derived from the
 * ledger record and carried through every running total.
 */
#include "chartmaint/account_inquiry.h"

#include <algorithm>

#include "chartmaint/chart_image.h"
#include "chartmaint/file_slots.h"
#include "formats/fs_line_file.h"
#include "formats/journal_file.h"
#include "frame/client_selection.h"
#include "frame/lookups.h"
#include "records/mbf.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm {
namespace {

constexpr int kFirstListRow = 8;
// A full page ends on row 20, which leaves row 21 for the total line above the prompt on row 22.
constexpr int kListRows = 13;  // rows 8-20
constexpr int kPromptRow = 22;
// The last position holds the sign: a minus for a negative amount, a blank otherwise, so the width
// stays the same.
constexpr const char* kAmountPicture = "$$#,###,###.##-";

const char* const kSources[] = {"  ", "CK", "AR", "PR", "CR", "JE", "CE", "  "};

// The range check keeps a source byte from the journal from indexing outside the table; such a
// code shows as two blanks.
std::string SourceName(int source) { return source >= 1 && source <= 7 ? kSources[source] : "  "; }

// Zero means the entry carries no reference; six blanks keep the later columns in place.
std::string ReferenceText(double reference) {
  if (reference == 0) return std::string(6, ' ');
  return FormatPicture("######", reference);
}

// One line of the listing, 78 characters:
// date, source, reference, description, amount, running total.
std::string PostingLine(const AccountPosting& p) {
  return p.date + "  " + SourceName(p.source) + " " + ReferenceText(p.reference) + "  " + PadText(p.description, 24) +
         " " + FormatPicture(kAmountPicture, p.amount) + " " + FormatPicture(kAmountPicture, p.runningTotal);
}

const std::string kColumns = "  Date   Src   Ref  Description                       Amount    Running Total";

// "030187" becomes "03/01/87"; a shorter text is padded to the same eight characters instead of
// being cut up.
std::string DateText(std::string_view mmddyy) {
  if (mmddyy.size() < 6) return PadText(mmddyy, 8);
  return std::string(mmddyy.substr(0, 2)) + "/" + std::string(mmddyy.substr(2, 2)) + "/" +
         std::string(mmddyy.substr(4, 2));
}

// PrintInquiry takes these lines by index 0 to 3, and ShowPage puts them on rows 2 to 5, so adding
// or removing one affects both.
std::vector<std::string> MasterLines(Frame& f, const AccountRecord& a) {
  const FsLineFiles where{f.DataPath[1], ClientFsLineFileName(f.FilePrefix, f.Designation), f.DataPath[0],
                          CommonFsLineFileName(f.FilePrefix)};
  const std::string caption = LoadFsLineTexts(f.files, kFsLineFile, where).TextFor(a.FsLine());
  std::string sd(1, a.SdCode());
  return {
      "Account : " + a.AccountNumber() + "  " + a.AccountName() + "   S/D : " + sd,
      "F/S Line: " + a.FsLineText() + "  " + WithoutTrailingBlanks(caption),
      "Balance : " + FormatPicture(Frame::MoneyFormat, a.Balance()) +
          "   Period Activity : " + FormatPicture(Frame::MoneyFormat, a.PeriodActivity()),
      "Unclosed: " + FormatPicture(Frame::MoneyFormat, a.UnclosedBalance()) +
          "   Last Entry Date : " + a.LastEntryDate(),
  };
}

// The postings of the period's journal, or none when there is no journal.
std::vector<AccountPosting> ReadPostings(Frame& f, const std::string& number, double opening) {
  const DataFileLocation journal = DataFileName(f, DataFile::kJournal);
  const std::string& path = JournalPath(f);
  if (!f.files.FileExists(path, journal.name)) return {};
  f.CurrentFile = journal.name;
  f.files.OpenDataFile(kJournalFile, kJournalRecordLength, path, journal.name, LockMode::kShared, OpenMode::kReadOnly);
  if (!f.files.IsOpen(kJournalFile)) return {};
  // The postings hold their own copies of the text and amounts, so they stay valid after the
  // journal is closed.
  std::vector<AccountPosting> postings = PostingsToAccount(f.files, kJournalFile, number, opening);
  f.files.CloseDataFile(kJournalFile);
  return postings;
}

void PrintInquiry(Frame& f, const std::vector<std::string>& master, const std::vector<AccountPosting>& postings,
                  double opening) {
  f.ReportTitle = "Account Inquiry";
  f.ReportWidth = 80;
  // The four master lines become one heading, separated by carriage returns; the unused headings
  // are cleared so that text set earlier does not print here.
  f.ReportHeading[1] = master[0] + "\r" + master[1] + "\r" + master[2] + "\r" + master[3] + "\r";
  f.ReportHeading[2] = kColumns;
  f.ReportHeading[3].clear();
  f.ReportHeading[4].clear();
  f.BeginReport();
  for (const AccountPosting& p : postings) {
    f.ReportLine(PostingLine(p));
    f.CountPrinted();
  }
  f.ReportLine("");
  f.ReportLine(PostingsTotalLine(postings, opening));
  f.CountListed();
  f.EjectPage();
  f.EndReport();
}

void ShowPage(Frame& f, const std::vector<std::string>& master, const std::vector<AccountPosting>& postings,
              double opening, size_t first) {
  f.ClearScreen();
  f.ChoiceQuestion = "Account Inquiry";
  f.ShowTitle();
  for (size_t k = 0; k < master.size(); ++k) {
    f.LocateAt(2 + static_cast<int>(k), 1);
    f.Print(master[k]);
  }
  f.LocateAt(kFirstListRow - 1, 1);
  f.Print(kColumns);
  if (postings.empty()) {
    f.LocateAt(kFirstListRow + 1, 1);
    f.Print("No postings to this account in the journal of period " + f.CurrentPeriod + ".");
  }
  // `first` is the index of the page's top posting; the row is counted from it, so each page
  // starts again at row 8.
  for (size_t k = first; k < postings.size() && k < first + kListRows; ++k) {
    f.LocateAt(kFirstListRow + static_cast<int>(k - first), 1);
    f.Print(PostingLine(postings[k]));
  }
  // Only the last page gets the total line, directly under its last posting. With 14 postings and
  // `first` at 13, the posting is on row 8 and the total on row 9.
  if (first + kListRows >= postings.size() && !postings.empty()) {
    f.LocateAt(kFirstListRow + static_cast<int>(std::min<size_t>(postings.size() - first, kListRows)), 1);
    f.Print(PostingsTotalLine(postings, opening));
  }
  f.LocateAt(kPromptRow, 1);
  // The empty list needs its own text, since the formula would give "1-0 of 0".
  const std::string shown = postings.empty() ? "0 of 0"
                                             : std::to_string(first + 1) + "-" +
                                                   std::to_string(std::min(first + kListRows, postings.size())) +
                                                   " of " + std::to_string(postings.size());
  f.Print("Postings " + shown + ".  PgUp/PgDn: page   P: print   ENTER: done ");
}

}  // namespace

// The result refers to a string inside the frame's DataPath, so it is valid only as long as that
// element is.
const std::string& JournalPath(const Frame& f) {
  const std::string& slot = f.DataPath[static_cast<size_t>(DataFileName(f, DataFile::kJournal).slot)];
  return slot.empty() ? f.DataPath[1] : slot;
}

std::string PostingsTotalLine(const std::vector<AccountPosting>& postings, double opening) {
  double sum = 0;
  for (const AccountPosting& p : postings) sum += p.amount;
  const std::string count =
      "Total of " + std::to_string(postings.size()) + (postings.size() == 1 ? " posting" : " postings");
  // The count ends where the descriptions end, one blank before the sum;
  // a count too long for its place pushes the sums right rather than
  // being cut.
  constexpr size_t kAmountAt = 46;  // where a posting line's amount starts
  // "Total of 2 postings" has 19 characters, so 46 - 19 - 1 gives 26 leading blanks. The test
  // comes before the subtraction because the unsigned result would wrap round for a long count.
  const size_t lead = count.size() + 1 <= kAmountAt ? kAmountAt - count.size() - 1 : 0;
  return std::string(lead, ' ') + count + " " + FormatPicture(kAmountPicture, sum) + " " +
         FormatPicture(kAmountPicture, postings.empty() ? opening : postings.back().runningTotal);
}

std::vector<AccountPosting> PostingsToAccount(RecordFiles& files, int f, std::string_view account, double opening) {
  // Padding makes the comparison cover the whole number field, so "100" does not match "1000".
  const std::string key = PaddedAccountNumber(account);
  std::vector<AccountPosting> out;
  double total = opening;
  const int n = files.RecordCount(f);
  for (int r = 1; r <= n; ++r) {
    files.ReadRecord(f, r);
    for (const std::string& entry : EntriesOf(files.Buffer(f))) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
      // The pair count drives the loop below with no length check there, so it relies on EntriesOf
      // handing over whole entries.
      const int pairs = bytes[0];
      const int source = bytes[1];
      AccountPosting header;
      header.source = source;
      // Sources 1 and 3 use bytes 2-5 for the reference and the next 20 for the description; the
      // others use all 24 for the description. Either way the date starts at byte 26.
      if (source == 1 || source == 3) {
        header.reference = DecodeMbfSingle(bytes + 2);
        header.description = entry.substr(6, 20);
      } else {
        header.description = entry.substr(2, 24);
      }
      header.date = DateText(entry.substr(26, 6));
      header.journalRecord = r;
      for (int k = 0; k < pairs; ++k) {
        const size_t at = static_cast<size_t>(kEntryHeaderLength + kEntryPairLength * k);
        if (entry.compare(at, kAccountNumberLength, key) != 0) continue;
        // Each matching pair gets its own copy of the entry's header, so an entry that names the
        // account twice yields two postings.
        AccountPosting p = header;
        p.amount = DecodeMbfDouble(bytes + at + kAccountNumberLength);
        // Only matching pairs move the total: from an opening 5000, amounts of -1200 and 300 give
        // 3800 and then 4100.
        total += p.amount;
        p.runningTotal = total;
        out.push_back(p);
      }
    }
  }
  return out;
}

void ShowAccountInquiry(Frame& f, std::string_view number) {
  LedgerFile ledger(f.files, kLedgerFile);
  const SearchResult at = ledger.FindAccount(number);
  if (!at.found) return;
  const AccountRecord account = ledger.ReadAccount(at.record);
  const std::vector<std::string> master = MasterLines(f, account);
  // A balance of 4100 with period activity of -900 gives an opening balance of 5000. The last
  // running total comes back to the balance when the journal's pairs add up to the period
  // activity.
  const double opening = account.Balance() - account.PeriodActivity();
  const std::vector<AccountPosting> postings = ReadPostings(f, account.AccountNumber(), opening);
  size_t first = 0;
  for (;;) {
    ShowPage(f, master, postings, opening, first);
    const KeyPress press = f.WaitKey();
    const int key = press.code;
    if (key == key_codes::kCtrlC) f.AbortProgram();
    // ESC leaves for the menu unless the program holds it back; then it
    // ends the inquiry like ENTER.
    f.LeaveOnKey(key);
    if (key == key_codes::kEnter || key == key_codes::kF1 || key == key_codes::kEscape) return;
    // Pages move in whole steps of 13 and only while a posting lies beyond: with 20 postings
    // `first` goes from 0 to 13 and stays there.
    if (key == key_codes::kPageDown && first + kListRows < postings.size()) first += kListRows;
    // The comparison stops the unsigned index from wrapping below zero on the first page.
    if (key == key_codes::kPageUp) first = first >= static_cast<size_t>(kListRows) ? first - kListRows : 0;
    // A character key arrives with no special code, so the letter is looked at only then. After
    // printing, the loop redraws the same page.
    if (key == key_codes::kNone && (press.value == 'P' || press.value == 'p'))
      PrintInquiry(f, master, postings, opening);
  }
}

void AccountInquiry(Frame& f) {
  EnsureClient(f);
  const DataFileLocation ledger = DataFileName(f, DataFile::kLedger);
  f.CurrentFile = ledger.name;
  // Opened once, before the loop, because both the search here and ShowAccountInquiry read the
  // ledger through this file number.
  f.files.OpenDataFile(kLedgerFile, kLedgerRecordLength, f.DataPath[static_cast<size_t>(ledger.slot)], ledger.name,
                       LockMode::kShared, OpenMode::kReadOnly);
  for (;;) {
    f.ClearScreen();
    f.ChoiceQuestion = "Account Inquiry";
    f.ShowTitle();
    f.LocateAt(3, 0);
    f.Print("What is the Account Number ? ");
    const Reply reply = f.InputLine();
    if (reply.empty()) return;
    const std::string number = reply.text;
    LedgerFile file(f.files, kLedgerFile);
    const SearchResult at = file.FindAccount(number);
    // Finding the number is not enough: the record must also be in use, or the lookup is shown
    // with the search result. Both ways lead back to the number prompt.
    if (at.found && file.ReadAccount(at.record).InUse())
      ShowAccountInquiry(f, number);
    else
      AccountLookup(f, number, at);
  }
}

}  // namespace qm
