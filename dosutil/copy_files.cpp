/*
 * Asks for pairs of source and destination, builds one COPY line from each and, after a final yes,
 * hands the list to LeaveForDos; nothing is copied here. Each question returns a PairStep, which
 * decides whether the pair goes on, starts again or ends the list.
 */
#include "dosutil/dos_commands.h"

#include "dosutil/dos_prompts.h"

namespace qm {
namespace {

// One part of a COPY pair: F1 ("@") starts the pair again, F2 ("*") ends
// the list.
enum class PairStep { kValue, kRedo, kFinished };

PairStep AskCopyName(Frame& f, std::string_view question, bool allowEmpty, std::string* value) {
  for (;;) {
    const std::string reply = AskInCapitals(f, question);
    f.NextLine();
    if (reply == "@") return PairStep::kRedo;
    if (reply == "*") return PairStep::kFinished;
    if (reply.empty() && allowEmpty) {
      value->clear();
      return PairStep::kValue;
    }
    // Wildcards are the copy's own business; paths come from the drive
    // question.
    std::string plain = reply;
    // The check is given an ordinary letter for each wildcard, so CAB*.GL? is judged as CABX.GLX,
    // while the reply itself is what is stored.
    for (char& c : plain)
      if (c == '*' || c == '?') c = 'X';
    if (!reply.empty() && reply.size() <= kMaxFileName && IsValidDosFileName(plain)) {
      *value = reply;
      return PairStep::kValue;
    }
    f.InvalidEntry(0);
  }
}

PairStep AskCopyDrive(Frame& f, std::string_view question, std::string* value) {
  for (;;) {
    const std::string reply = AskInCapitals(f, question);
    f.NextLine();
    if (reply == "@") return PairStep::kRedo;
    if (reply == "*") return PairStep::kFinished;
    const std::string drive = CheckDriveReply(reply);
    if (!drive.empty()) {
      *value = ResolveDriveEntry(drive);
      return PairStep::kValue;
    }
    f.InvalidEntry(0);
  }
}

}  // namespace

void CopyFiles(Frame& f) {
  CommandQueue queue;
  f.LocateAt(3, 0);
  for (bool finished = false; !finished;) {
    PrintLine(f, std::string(70, '-'));
    std::string sourceName, sourceDrive, targetName, targetDrive;
    PairStep step =
        AskCopyName(f, "What is the SOURCE file name (Enter F1 to redo, F2 when finished) ?", false, &sourceName);
    // Each later question is asked only while the one before it gave a value, so F1 or F2 skips
    // the rest of the pair.
    if (step == PairStep::kValue) step = AskCopyDrive(f, "What is the SOURCE drive ?", &sourceDrive);
    // Only this name may be empty; the copy then keeps the source's name.
    if (step == PairStep::kValue) step = AskCopyName(f, "What is the DESTINATION file name ?", true, &targetName);
    if (step == PairStep::kValue) step = AskCopyDrive(f, "What is the DESTINATION Drive ?", &targetDrive);
    if (step == PairStep::kFinished) finished = true;
    // Ending the list in the middle of a pair drops that pair but keeps the complete ones queued
    // before it.
    if (step != PairStep::kValue) continue;
    queue.push_back("COPY " + JoinDosPath(sourceDrive, sourceName) + " " + JoinDosPath(targetDrive, targetName));
  }
  if (queue.empty()) return;
  f.NextLine();
  f.Print("***** Preparing to copy " + std::to_string(queue.size()) + " file(s) - Enter 'Y' to begin :");
  if (f.AskYes()) LeaveForDos(f, queue);
}

}  // namespace qm
