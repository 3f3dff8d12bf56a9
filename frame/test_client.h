// For tests that run a program's options in process: the frame as it stands
// once the client AB was chosen for March 1987 (what client selection leaves
// behind), so a test starts at the option itself.
#pragma once

#include <string>

#include "frame/frame.h"

namespace qm {

inline constexpr const char* kTestDataPath = "C:\\QM\\DATA\\";

// The installation's paths (C:\QM\ for the programs, C:\QM\DATA\ for every
// data slot), client AB "Acme Supply" with its payroll under the same
// designation, period 0387 and `date` as the system date; `shareMode` 0 is
// single-user.
inline void ChooseTestClient(Frame& f, int shareMode = 0, const std::string& date = "03/31/87") {
  f.files.SetShareMode(shareMode);
  f.ShareMode = shareMode;
  f.DataPath[0] = "C:\\QM\\";
  for (size_t k = 1; k < f.DataPath.size(); ++k) f.DataPath[k] = kTestDataPath;
  f.Designation = "AB";
  f.PayrollDesignation = "AB";
  f.CurrentPeriod = "0387";
  f.SystemDate = date;
  f.CompanyName = "Acme Supply";
  f.ClientState = 2;
}

}  // namespace qm
