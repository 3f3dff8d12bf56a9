/*
 * Builds the client form's field table once and hands out a view of it, shared by the screens and
 * the printed report.
 */
#include "clients/client_form.h"

#include <array>

namespace qm {
namespace {

FormField Text(const char* label, int slot, int position, int width) {
  return {label, slot, position, form_kind::kText, 0, width, kAcceptEverything};
}

// A position is row * 100 + column: 1132 is row 11, column 32. The order follows the record's
// fields, not the screen, so a reader going row by row must sort.
std::array<FormField, kClientFormFields> MakeTable() {
  return {
      Text("File Designation", 0, 400, 2),         Text("     Client Name", 1, 500, 40),
      Text("         Contact", 2, 600, 40),        Text("           Phone", 3, 700, 13),
      Text("         Address", 4, 800, 50),        Text("  City,State,Zip", 5, 900, 50),
      Text("    Fiscal Y/E", 6, 1100, 5),          Text("Last G/L Entry", 7, 1200, 8),
      Text("Last P/R Entry", 8, 1300, 8),          Text("Swiftbook File 1", 9, 1132, 20),
      Text("          File 2", 10, 1232, 20),      Text("          File 3", 11, 1332, 20),
      Text("  Other notes ", 12, 1500, 55),        Text("              ", 13, 1600, 55),
      Text("  (Affiliates)", 14, 1700, 55),        Text("System Status field 1", 15, 1900, 10),
      Text("       Status field 2", 16, 2000, 10), Text("User Status field 3", 17, 1941, 10),
      Text("     Status field 4", 18, 2041, 10),
  };
}

}  // namespace

// The static table outlives every caller, so the span and pointers into it stay valid.
std::span<const FormField> ClientFormTable() {
  static const std::array<FormField, kClientFormFields> table = MakeTable();
  return table;
}

}  // namespace qm
