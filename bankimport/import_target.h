// Where an import reads and writes: the client's files by their DOS
// directories and names, as QLG425 names them from the frame and gltool
// from the installation's configuration.
#pragma once

#include <string>

namespace qm {

struct ImportTarget {
  std::string designation;  // "RT"
  std::string period;       // MMYY, the ledger's and the journal's month
  std::string systemDate;   // MM/DD/YY: the sidecar's date of the import
  std::string programPath;  // C:\QM\: the installation's bank profiles
  std::string ledgerPath;   // the ledger's directory
  std::string dataPath;     // the batch's, the journal's, the rules' and the sidecar's

  std::string LedgerName() const { return "C" + designation + period + ".GL1"; }
  std::string JournalName() const { return "C" + designation + period + ".GL2"; }
  std::string BatchName() const { return "C" + designation + ".GL6"; }
  std::string RulesName() const { return "C" + designation + ".GLR"; }
  std::string SidecarName() const { return "C" + designation + ".GLI"; }
  // The posting log beside the batch: an append interrupted by a crash is
  // completed from it by whatever opens the batch next, as a posting is.
  std::string LogName() const { return "C" + designation + ".GLP"; }
};

}  // namespace qm
