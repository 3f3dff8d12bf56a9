// The demo's bank statement import: two bank profiles for the installation
// (a US bank writing MM/DD/YYYY, a European one writing DD.MM.YYYY with
// semicolons and decimal commas), a month's statement of each for the
// retailer RT, and the retailer's rules, which place most rows.
#pragma once

#include <string_view>
#include <vector>

#include "tools/demo_installation.h"

namespace qm {

inline constexpr const char* kDemoUsStatement = "C:\\QM\\RT-USBNK.CSV";
inline constexpr const char* kDemoEuropeanStatement = "C:\\QM\\RT-EUBNK.CSV";
inline constexpr const char* kDemoUsProfile = "First Federal (US)";
inline constexpr const char* kDemoEuropeanProfile = "Banque Europa (EU)";

// The profiles file, the retailer's rules and both statements, dated in
// the month of `date` (MM/DD/YY).
std::vector<DemoFile> DemoBankFiles(std::string_view date);

}  // namespace qm
