// The file numbers QLG4SYS opens its files as.  The configuration itself is
// read and written whole, not as numbered files; only the first
// installation's open-files test opens numbered files, fourteen at once.
#pragma once

namespace qm {

// TEST02 to TEST15 open as files 1 to 14.
inline constexpr int kFirstTestFile = 1;
inline constexpr int kTestFileCount = 14;

}  // namespace qm
