/*
 * Builds the batch program's menu definition, in which each option but the last is a function
 * taking the Frame, and ties the options and client hooks to one BatchContext holding the payroll
 * control values and the batch total.
 */
#include "batch/batch_program.h"

#include "batch/balance_question.h"
#include "batch/batch_context.h"
#include "batch/batch_entry.h"
#include "batch/batch_listing.h"
#include "batch/batch_total.h"
#include "batch/file_slots.h"
#include "batch/posting.h"
#include "batch/trial_balance.h"
#include "frame/client_selection.h"

namespace qm {

const ProgramDefinition& BatchProgram() {
  // Static, so the lambdas below use it without capturing it and its values last from one menu
  // option to the next. The whole process shares this one context.
  static BatchContext context;
  static const ProgramDefinition program = [] {
    ProgramDefinition p;
    p.name = "QLG422";
    p.version = "4.00";
    p.family = ProgramFamily::kFour;
    p.options = {
        {"Change Client/System Date", ChangeClientSystemDate},
        {"Post/Edit Batch Journal Transactions", [](Frame& f) { EnterBatch(f, context); }},
        {"Print Trial Balance", TrialBalance},
        {"Update General Ledger For Batch Transactions", [](Frame& f) { PostBatchWhenBalanced(f, context); }},
        {"Print Batch Transaction Listing", ListBatch},
        {"Return to Program Menu", nullptr},
    };
    // Payroll control values once the client's ledger is open; the batch
    // total once the client is chosen.
    p.onClientLedgerOpened = [](Frame& f) { LoadPayrollControl(f, context.payroll, kPayrollControlFile); };
    p.onClientChosen = [](Frame& f) { context.BatchTotal = ClientBatchTotal(f); };
    return p;
  }();
  return program;
}

}  // namespace qm
