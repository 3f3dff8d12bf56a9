// The state of one batch entry session and its field readers; used only by
// batch_entry.cpp (the screen and the line loop) and entry_fields.cpp (the
// fields of a line).
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_context.h"
#include "batch/file_slots.h"
#include "formats/batch_file.h"
#include "frame/frame.h"
#include "frame/lookups.h"
#include "records/record_format.h"

namespace qm::batch_entry {

// The entry area: lines are typed from row 9 down to row 22, then the area
// scrolls.
constexpr int kFirstRow = 9;
constexpr int kLastRow = 22;

// Field columns.
constexpr int kLineColumn = 0;
constexpr int kSourceColumn = 5;
constexpr int kDateColumn = 10;
constexpr int kReferenceColumn = 19;
constexpr int kDescriptionColumn = 26;
constexpr int kAccountColumn = 51;
constexpr int kAmountColumn = 63;
constexpr int kMarkColumn = 79;

// F1 at any field: the line is dropped and nothing is written.
struct LineVoided {};

class EntrySession {
 public:
  EntrySession(Frame& f, BatchContext& context);

  // The fixed part of the screen, the validity question and the entry area.
  void DrawScreen();
  // Reads and writes lines until ESC leaves the option.
  [[noreturn]] void Run();

 private:
  // --- the line loop (batch_entry.cpp) ---
  // Reads one line; false when it was refused (a posted line).
  bool ReadLine();
  void WriteLine();
  void VoidLine();
  void NextRow();
  void ClearRow();
  void ShowTotals();
  void ShowJETotal();
  void ShowBatchTotal();

  // --- the fields (entry_fields.cpp) ---
  bool ReadLineNumber();
  void StartNewLine(int lineNo);
  bool StartExistingLine(int lineNo);
  void ReadSource();
  void ReadDate();
  void ReadReference();
  void ReadDescription();
  bool ResolveVendor(const Reply& reply);
  bool ResolveEmployee(const Reply& reply);
  bool PersonNotFound(PersonKind kind, double value, const SearchResult& search);
  bool TakeDescription(const Reply& reply);
  void ReadAccount();
  bool TakeAccount(const Reply& reply);
  bool ApplyEDCode(int n, const std::string& typed);
  std::string VendorAccount();
  bool AccountValid();
  void ReadAmount();

  // Shows a field's value in its columns.
  void ShowSource();
  void ShowDate();
  void ShowReference();
  void ShowDescription();
  void ShowAccount();
  void ShowMark(bool memo);
  void ShowAmount(double value, bool memo, bool credit);
  void ShowExistingLine();
  void ShowLineLabel(char kind);

  // A reply to the field at `column` of the current row; F1 voids the line.
  Reply Ask(int column, int length);
  void ClearField(int column);
  // ENTER copies the field from the prior line; F2 copies it and every later
  // field of the line data, and the later fields are no longer asked.  True
  // when the reply was one of these.
  bool Repeated(const std::string& reply, const Field& field);
  void At(int row, int column, std::string_view text);
  bool CarriesReference() const;

  Frame& f_;
  BatchContext& context_;
  int currentRow_ = kFirstRow;
  int lineNo_ = 0;
  bool newLine_ = true;
  bool autoRepeat_ = false;
  std::string priorLine_;  // the line data ENTER and F2 repeat
  BatchLine defaults_;
  BatchLine line_;
  double oldAmount_ = 0;
  int debitCredit_ = 1;
  std::string entryPeriod_;
  double jeTotal_ = 0;
  // What validity checking shows in the description's place while the
  // amount is typed: the account's name or the payroll code's description.
  std::string accountText_;
};

// The line data a payroll line passes on to the next line: the description
// cut before its "/NN" earning/deduction code.
std::string WithoutPayrollCode(const BatchLine& line);

}  // namespace qm::batch_entry
