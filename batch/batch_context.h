// What the batch program keeps between its routines, beside the frame: the
// payroll tables loaded when a client is chosen, validity checking and the
// batch total.  One per program run, passed explicitly.
#pragma once

#include <array>
#include <set>
#include <string>

#include "frame/frame.h"

namespace qm {

struct PayrollTables {
  // The kind of each category letter A-Z (index 1-26): "E" an earning.
  std::array<char, 27> CategoryKind{};
  // The limit of the wages that count as limited wages.
  double WageLimit = 0;
  // For codes 6-20 defined in the code file: the kind of the code's
  // category letter, then the letter ("EA"); empty when not defined.
  std::array<std::string, 21> EDTable{};
  // The number of records of the earning/deduction code file.
  int EDCount = 0;
};

struct BatchContext {
  PayrollTables payroll;
  int ValidityOn = 0;
  double BatchTotal = 0;
  // Lines whose payroll or payables part an interrupted posting applied;
  // they stay as they are until the posting is run again.
  std::set<int> PayrollApplied;
};

// The category kinds and the wage limit from the payroll control file (an
// empty one is deleted again and the tables stay blank); uses file number
// `fileNo` and closes it.
void LoadPayrollControl(Frame& f, PayrollTables& tables, int fileNo);
// EDTable and EDCount from the earning/deduction code file, open as
// `fileNo`.
void LoadEDTable(Frame& f, PayrollTables& tables, int fileNo);

}  // namespace qm
