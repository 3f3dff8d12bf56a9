// Adding, changing and deleting clients.
//
// Every operation starts at the designation prompt and comes back to it
// when one client is done; an empty reply ends the operation and shows the
// list of operations again.  New clients are inserted in designation order
// (the first one also as the placeholder record 1); deleted clients leave a
// slot marked with two bytes 255 at the end of the file, which never
// shrinks.
#include "clients/client_maintenance.h"

#include <string>

#include "clients/client_form.h"
#include "clients/client_ledgers.h"
#include "clients/client_replies.h"
#include "clients/file_slots.h"
#include "formats/client_control.h"
#include "frame/ask_choice.h"
#include "frame/client_selection.h"
#include "frame/forms.h"
#include "records/binary_fields.h"

namespace qm {
namespace {

constexpr int kAdd = 1;
constexpr int kChange = 2;
constexpr int kDelete = 3;
constexpr int kWorkAreaRow = 2;  // below the title
constexpr int kValidationRow = 22;
constexpr int kSkipHintRow = 23;
// Deleting needs more than the placeholder and two clients.
constexpr int kFewestRecordsToDelete = 4;
// A ledger of the header and one account may go with its client.
constexpr int kMostLedgerRecordsToDelete = 2;

const char* const kOperationTitles[] = {"", "Add Clients to Control File", "Change Clients", "Delete Clients"};

// The register open as file 7 and the client record on the form.  Not
// copyable: the form points into `client`.
struct Register {
  explicit Register(Frame& frame)
      : f(frame),
        control(frame.files, kControlFile),
        client(ClientRecord::Blank()),
        form(frame, ClientFormTable(), client_fields::kClientFields, client.bytes.data()) {
    form.Hooks[kAcceptEverything] = [](Frame&, Form&, int, Reply&) { return false; };
  }
  Register(const Register&) = delete;
  Register& operator=(const Register&) = delete;

  Frame& f;
  ClientControlFile control;
  ClientRecord client;
  Form form;
};

// Lets ESC end a reply without leaving for the menu while it lives.
class EscapeStaysHere {
 public:
  explicit EscapeStaysHere(Frame& f) : f_(f), saved_(f.NoAbandon) { f_.NoAbandon = 1; }
  ~EscapeStaysHere() { f_.NoAbandon = saved_; }
  EscapeStaysHere(const EscapeStaysHere&) = delete;
  EscapeStaysHere& operator=(const EscapeStaysHere&) = delete;

 private:
  Frame& f_;
  int saved_;
};

void ClearWorkArea(Frame& f) {
  f.LocateAt(kWorkAreaRow, 0);
  f.ClearToEndOfScreen();
}

void StartOperation(Frame& f, int operation) {
  f.ClearScreen();
  f.ChoiceQuestion = kOperationTitles[operation];
  f.ShowTitle();
  f.ScrollTop = kWorkAreaRow;
  f.SetScrollTop();
}

// The designation prompt: "" when the user typed nothing (or, where
// `escapeEnds`, pressed ESC).  Refuses replies that are not two characters
// from "00" to "ZZ", and those no file name can hold.
std::string AskDesignation(Frame& f, bool escapeEnds) {
  for (;;) {
    f.NextLine();
    f.NextLine();
    f.Print("What is the Client file designation ? ");
    Reply reply;
    if (escapeEnds) {
      EscapeStaysHere guard(f);
      reply = f.InputLine();
      if (reply.key == key_codes::kEscape) return "";
    } else {
      reply = f.InputLine();
    }
    const std::string d = reply.text;
    if (d.empty()) return "";
    if (!InRegisterRange(d)) {
      f.AskInWindow("> Requires 2 uppercase characters <");
    } else if (!IsValidDesignation(d)) {
      f.InvalidEntry(0);
    } else {
      return d;
    }
  }
}

// A designation that is on file, asked until one is: its record number, or
// 0 when the user typed nothing.
int AskClientOnFile(Register& r) {
  for (;;) {
    const std::string d = AskDesignation(r.f, false);
    if (d.empty()) return 0;
    const SearchResult at = r.control.FindClient(d);
    if (at.found) return at.record;
    r.f.AskInWindow("No Matches found.");
  }
}

void ShowForm(Register& r) {
  ClearWorkArea(r.f);
  r.form.RunForm(FormMode::kShow);
}

// The validation prompt: true when the user accepts the form, false when
// F1 abandons it.  A field number from 2 to 19 edits that field first.
bool Validate(Register& r) {
  Frame& f = r.f;
  for (;;) {
    f.LocateAt(kValidationRow, 0);
    f.ClearToEndOfScreen();
    f.Print("*** Press ENTER to VALIDATE the above (Enter the # to CHANGE a field) : ");
    const Reply reply = f.InputLine();
    if (reply.empty()) return true;
    if (reply == "@") return false;
    if (const int field = EditableFieldOf(reply)) r.form.EnterField(field);
  }
}

// --- add ------------------------------------------------------------------------

void ShowAlreadySetUp(Register& r, int record) {
  const ClientRecord existing = r.control.ReadClient(record);
  r.f.NextLine();
  r.f.Print("This Client is already set up as : " + existing.Get(client_fields::kClientName));
  r.f.InvalidEntry(0);
}

// A designation not on file yet and where it goes; nothing when the user
// typed nothing or pressed ESC.
bool AskNewDesignation(Register& r, std::string* d, SearchResult* at) {
  for (;;) {
    *d = AskDesignation(r.f, true);
    if (d->empty()) return false;
    *at = r.control.FindClient(*d);
    if (!at->found) return true;
    ShowAlreadySetUp(r, at->record);
  }
}

// Fills the form of a new client: every field but the designation in turn,
// F2 skipping to the validation.
void EnterNewClient(Register& r, const std::string& d) {
  r.client = ClientRecord::Blank();
  r.client.SetDesignation(d);
  ShowForm(r);
  r.f.PrintCentredOnClearLineAt(kSkipHintRow, "Press F2 to skip to validation :");
  r.form.RunForm(FormMode::kEnter, kFirstEditableField);
}

void AddClients(Register& r) {
  StartOperation(r.f, kAdd);
  for (;;) {
    std::string d;
    SearchResult at{};
    if (!AskNewDesignation(r, &d, &at)) return;
    EnterNewClient(r, d);
    if (Validate(r)) r.control.InsertClient(r.client, at.record);
    StartOperation(r.f, kAdd);
  }
}

// --- change -----------------------------------------------------------------

// Warns when the client has no ledger for the period; false when the user
// answers F1 to leave the client alone.
bool AcceptWithoutLedger(Register& r) {
  const std::string name = PeriodLedgerName(r.f, r.client.Designation());
  if (LedgerRecordCount(r.f, kRegisterLedgerFile, name) >= 2) return true;
  return r.f.AskInWindow("{Note}This Client has no G/L file ...") != "@";
}

// One client changed under its record lock, or left as it was.
void ChangeClient(Register& r, int record) {
  RecordFiles& files = r.f.files;
  files.ReadRecord(kControlFile, record);
  files.LockRecord(kControlFile, record);
  r.client = ClientRecord::From(files.Buffer(kControlFile));
  if (AcceptWithoutLedger(r)) {
    ShowForm(r);
    if (Validate(r)) {
      r.client.To(files.Buffer(kControlFile));
      files.WriteRecord(kControlFile, record);
    }
  }
  files.UnlockRecord(kControlFile);
}

void ChangeClients(Register& r) {
  StartOperation(r.f, kChange);
  for (;;) {
    const int record = AskClientOnFile(r);
    if (record == 0) return;
    ChangeClient(r, record);
    StartOperation(r.f, kChange);
  }
}

// --- delete -----------------------------------------------------------------

bool ConfirmDelete(Register& r) {
  ShowForm(r);
  r.f.LocateAt(kValidationRow, 5);
  r.f.Print("*** Do you want to DELETE this Client ? ");
  return r.f.AskYes();
}

void DeleteClients(Register& r) {
  StartOperation(r.f, kDelete);
  for (;;) {
    if (r.f.files.RecordCount(kControlFile) < kFewestRecordsToDelete) return;
    const int record = AskClientOnFile(r);
    if (record == 0) return;
    r.client = r.control.ReadClient(record);
    const std::string ledger = PeriodLedgerName(r.f, r.client.Designation());
    if (LedgerRecordCount(r.f, kRegisterLedgerFile, ledger) > kMostLedgerRecordsToDelete) {
      r.f.InvalidEntry(0);
      // The reason, on the hint line above the message.
      r.f.LocateAt(kSkipHintRow, 0);
      r.f.ClearToEndOfLine();
      r.f.PrintCentredAt(kSkipHintRow, "Client " + TrimTrailingBlanks(r.client.Designation()) +
                                           " has a general ledger (" + ledger + ") and cannot be deleted.");
      continue;
    }
    if (ConfirmDelete(r)) r.control.DeleteClient(record);
    StartOperation(r.f, kDelete);
  }
}

// --- the loop -------------------------------------------------------------------

int ChooseOperation(Frame& f) {
  f.ClearScreen();
  return ChooseFrom(f, "What do you want to do", {"Add Clients to Control File", "Change Clients", "Delete Clients"});
}

}  // namespace

namespace {

// Opening the register creates it when there is none; one that is still
// empty when the user leaves (nothing was added) is removed again, however
// the option ends, so no empty register is left behind.
class NewRegisterGuard {
 public:
  explicit NewRegisterGuard(Frame& f) : f_(f), existed_(f.files.FileExists(f.DataPath[0], kClientControlName)) {}
  ~NewRegisterGuard() {
    if (existed_) return;
    try {
      if (f_.files.IsOpen(kControlFile) && f_.files.RecordCount(kControlFile) == 0)
        f_.files.DeleteDataFile(kControlFile, f_.DataPath[0], kClientControlName);
    } catch (...) {
      // Leaving anyway: an empty register is harmless, only untidy.
    }
  }
  NewRegisterGuard(const NewRegisterGuard&) = delete;
  NewRegisterGuard& operator=(const NewRegisterGuard&) = delete;

 private:
  Frame& f_;
  bool existed_;
};

}  // namespace

void MaintainClients(Frame& f) {
  f.CurrentFile = kClientControlName;
  const NewRegisterGuard guard(f);
  f.files.OpenDataFile(kControlFile, kClientRecordLength, f.DataPath[0], kClientControlName, LockMode::kAlone);
  Register r(f);
  for (;;) {
    int operation = ChooseOperation(f);
    if (operation == 0) return;
    if (operation != kAdd && f.files.RecordCount(kControlFile) == 0) {
      f.AskInWindow("Cannot Change/Delete since no file exists.");
      operation = kAdd;
    }
    f.files.LockDataFile(kControlFile, operation == kChange ? LockMode::kPosting : LockMode::kAlone);
    if (operation == kAdd) AddClients(r);
    if (operation == kChange) ChangeClients(r);
    if (operation == kDelete) DeleteClients(r);
  }
}

}  // namespace qm
