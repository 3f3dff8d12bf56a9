#include "frame/lookups.h"

#include "formats/payroll_files.h"
#include "frame/file_slots.h"
#include "records/number_text.h"
#include "records/picture.h"

namespace qm {
namespace {

// The rows inside a lookup's window.
constexpr int kLookupRows = 15;

// The paging loop shared by the lookups.  `first` is the lowest record the
// listing shows (it wraps from the end of the file back to it), `page` the
// line count at which the listing pauses; `show` prints the record in the
// buffer when it is one to show.  Lines are counted for every record read,
// shown or not.
template <typename Show>
void ListingLoop(Frame& f, int fileNo, int start, int first, int page, Show show) {
  const int count = f.files.RecordCount(fileNo);
  // A file without records to show: the window only waits to be closed.
  const bool listing = count >= first;
  int record = start;
  int line = 2;
  for (;;) {
    while (listing) {
      while (record < first) record += count;
      if (record > count) record = first;
      f.files.ReadRecord(fileNo, record);
      show();
      ++line;
      if (line < page) {
        ++record;
        continue;
      }
      line = 0;
      break;
    }
    for (;;) {
      const int key = f.WaitKey().code;
      if (key == key_codes::kEscape || key == key_codes::kEnter || key == key_codes::kF1) {
        f.CloseWindow();
        return;
      }
      if (listing && (key > 20 || key == key_codes::kPageUp)) {
        record -= 21;  // back over this page and the one before: twelve records follow
        f.ScrollWindow(1);
        line = -1;
        break;
      }
      if (listing && ((key >= 16 && key <= 19) || key == key_codes::kPageDown)) {
        ++record;  // eleven records follow
        break;
      }
    }
  }
}

SearchResult FindPerson(Frame& f, int fileNo, double value, double highest, bool readDeductions) {
  SearchResult result{false, 0, 0};
  const int count = f.files.RecordCount(fileNo);
  if (count == 0 || value < 1 || value > highest) return result;
  int low = 0;
  int high = count + 1;
  for (;;) {
    const int mid = static_cast<int>(RoundHalfEven((low + high) * 0.5));
    result.last = low;
    if (high - low == 1) {
      result.record = high;
      return result;
    }
    f.files.ReadRecord(fileNo, mid);
    const int number = GetInt16(f.files.Buffer(fileNo));
    if (number < value) {
      low = mid;
    } else if (number > value) {
      high = mid;
    } else {
      if (readDeductions) f.files.ReadRecord(5, mid);
      return {true, mid, low};
    }
  }
}

}  // namespace

void AccountLookup(Frame& f, std::string_view number, const SearchResult& search) {
  f.OpenWindow("General Ledger Account Lookup", kLookupRows);
  f.SetColours();
  f.Print("The account number entered *" + std::string(number) + "*   ");
  f.NextLine();
  f.Print("   is invalid.  You may PageUp/Down       ");
  f.NextLine();
  f.Print("   for near matches." + std::string(22, ' '));
  ListingLoop(f, kLedgerFile, search.last - 2, 2, 11, [&] {
    const AccountRecord account = AccountRecord::From(f.files.Buffer(kLedgerFile));
    if (!account.InUse()) return;
    f.NextLine();
    f.Print(account.AccountNumber() + "  " + account.AccountName());
  });
}

void PersonLookup(Frame& f, PersonKind kind, double value, const SearchResult& search) {
  const bool employee = kind == PersonKind::kEmployee;
  const int fileNo = static_cast<int>(kind);
  f.OpenWindow(employee ? "Payroll Employee Lookup      " : "Vendor Account Lookup        ", kLookupRows);
  f.SetColours();
  std::string typed = StrDouble(value);
  typed.resize(std::max<size_t>(typed.size(), 10), ' ');
  f.Print("The " + std::string(employee ? "employee" : " vendor ") + " number entered *" + typed.substr(0, 10) + "*  ");
  f.NextLine();
  f.Print("   is invalid.  You may PageUp/Down       ");
  f.NextLine();
  f.Print("   for near matches." + std::string(22, ' '));
  const int page = std::min(11, f.files.RecordCount(fileNo) - 1);
  // Employee and vendor files have no header record, so the listing wraps
  // to record 1 (the account listing wraps to record 2, past the header).
  ListingLoop(f, fileNo, search.last - 2, 1, page, [&] {
    const uint8_t* record = f.files.Buffer(fileNo);
    const int number = GetInt16(record);
    if (number >= kNoPersonNumber) return;
    f.NextLine();
    const std::string shown = FormatPicture("#####", number);
    if (employee) {
      f.Print(shown + std::string(6, ' ') + GetField(record, payroll_fields::kEmployeeName) + std::string(5, ' '));
    } else {
      f.Print(shown + std::string(3, ' ') + GetField(record, payroll_fields::kVendorName) + std::string(3, ' '));
    }
  });
}

SearchResult FindEmployee(Frame& f, double value) { return FindEmployeeIn(f, 2, value); }

SearchResult FindEmployeeIn(Frame& f, int fileNo, double value) { return FindPerson(f, fileNo, value, 32000, true); }

SearchResult FindVendor(Frame& f, double value) { return FindPerson(f, 4, value, 26999, false); }

}  // namespace qm
