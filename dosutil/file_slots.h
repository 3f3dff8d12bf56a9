// The file numbers QLG4DOS opens: none.  The utilities work on the mapped
// drives' files by name and write the command batch whole; the program only
// closes every numbered file (slot 0: all of them) before it ends to DOS.
#pragma once

namespace qm {

// CloseDataFile(kAllFiles) closes every open file.
inline constexpr int kAllFiles = 0;

}  // namespace qm
