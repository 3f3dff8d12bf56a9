/*
 * Lays out the client form as a constant table, built at the first request and handed out as a
 * view that callers share.
 */
#include "clients/client_form.h"

#include <array>

namespace qm {
namespace {

FormField Text(const char* label, int slot, ScreenPosition position, int width) {
  return {label, slot, position, FormKind::kText, 0, width, kAcceptEverything};
}

std::array<FormField, kClientFormFields> MakeTable() {
  // Slots run from 0 in table order, so a field's slot is also its index here. Labels are padded
  // with blanks to one width within each block, which lines up the values below each other: 16
  // characters on rows 4 to 9, for instance.
  return {
      Text("File Designation", 0, {4, 0}, 2),         Text("     Client Name", 1, {5, 0}, 40),
      Text("         Contact", 2, {6, 0}, 40),        Text("           Phone", 3, {7, 0}, 13),
      Text("         Address", 4, {8, 0}, 50),        Text("  City,State,Zip", 5, {9, 0}, 50),
      Text("    Fiscal Y/E", 6, {11, 0}, 5),          Text("Last G/L Entry", 7, {12, 0}, 8),
      Text("Last P/R Entry", 8, {13, 0}, 8),          Text("Swiftbook File 1", 9, {11, 32}, 20),
      Text("          File 2", 10, {12, 32}, 20),     Text("          File 3", 11, {13, 32}, 20),
      Text("  Other notes ", 12, {15, 0}, 55),        Text("              ", 13, {16, 0}, 55),
      Text("  (Affiliates)", 14, {17, 0}, 55),        Text("System Status field 1", 15, {19, 0}, 10),
      Text("       Status field 2", 16, {20, 0}, 10), Text("User Status field 3", 17, {19, 41}, 10),
      Text("     Status field 4", 18, {20, 41}, 10),
  };
}

}  // namespace

std::span<const FormField> ClientFormTable() {
  // Static, because the returned span only points at the array and must outlive the call.
  static const std::array<FormField, kClientFormFields> table = MakeTable();
  return table;
}

}  // namespace qm
