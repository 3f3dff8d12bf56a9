// Starting a client ledger: the ledger file of a new client for the current
// period, built from scratch out of the template ledger, or by replicating
// the chart of accounts of an existing client with every amount cleared.
#pragma once

#include <string>
#include <vector>

#include "formats/ledger_file.h"
#include "frame/frame.h"
#include "qmlib/os/file_env.h"

namespace qm {

// The template ledger, in the data path, whose record 1 seeds the header of
// a chart started from scratch; the work ledger, in the system path, where
// that chart is assembled.
inline constexpr const char* kTemplateLedgerName = "STARTFIL.GL1";
inline constexpr const char* kWorkLedgerName = "WORKFILE.GL1";

// A header of blanks and zero bytes: every text field blank, every other
// byte zero (so the amounts that account records take from it read as 0).
// It serves when the template ledger is missing or empty.
LedgerHeader BlankTemplateHeader();

// Writes the template ledger shipped with an installation at `hostPath`
// (normally the data path's STARTFIL.GL1): one record, the blank template
// header.  Creates the directory when needed; replaces an existing file.
void WriteTemplateLedger(FileEnv& env, const std::string& hostPath);
// The bytes of the template ledger shipped with an installation.
std::vector<uint8_t> TemplateLedgerBytes();

// Menu entry "Start Client Ledger Files".  Refuses a target whose ledger
// exists and a source without a usable ledger, and never leaves an empty or
// half-copied ledger behind.  The new client becomes the current client and
// the user goes on to the master-data editor.
void StartClientLedger(Frame& f);

}  // namespace qm
