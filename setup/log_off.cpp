/*
 * Lets the user replace the message and the batch lines used when someone leaves the master menu.
 * Both screens show the current values first, change st.config only after the input is complete,
 * and then call Write once. Leaving early therefore changes nothing.
 */
#include "setup/config_screens.h"

#include <array>

#include "setup/config_editing.h"

namespace qm {
void LogOffMessageScreen(Frame& f, ConfigEditing& st) {
  Lines(f, 3,
        {"This option allows you to change the message shown when a user leaves",
         "the Quillmark system from the master menu (at most 80 characters)."});
  f.LocateAt(7, 0);
  f.Print("The current message is : ");
  f.LocateAt(8, 2);
  Highlighted(f, st.config.LogOffMessage());
  for (;;) {
    f.LocateAt(11, 0);
    f.ClearToEndOfLine();
    f.Print("The new message should be : ");
    f.LocateAt(12, 2);
    f.ClearToEndOfLine();
    const Reply reply = f.InputLine();
    // ENTER or a command key leaves before the configuration is touched, so an empty message
    // cannot be entered here.
    if (reply.empty() || reply.IsCommand()) return;
    // A message of exactly the maximum length is accepted; one character more is refused and asked
    // again.
    if (reply.text.size() > static_cast<size_t>(kLogOffMessageMax)) {
      f.InvalidEntry(3);
      continue;
    }
    st.config.SetLogOffMessage(reply.text);
    Write(f, st);
    return;
  }
}

void LogOffBatchScreen(Frame& f, ConfigEditing& st) {
  static const char* const kLabels[kLogOffBatchLineCount] = {
      "Line One   : ", "Line Two   : ", "Line Three : ", "Line Four  : ", "Line Five  : ",
      "Line Six   : ", "Line Seven : ", "Line Eight : ", "Line Nine  : ", "Line Ten   : "};
  Lines(f, 3,
        {"This option allows you to change the batch lines executed when a user",
         "leaves the Quillmark system from the master menu.", "", "The current configuration is :"});
  for (int n = 1; n <= kLogOffBatchLineCount; ++n) {
    f.LocateAt(8 + n, 2);
    f.Print(kLabels[n - 1] + st.config.LogOffBatchLine(n));
  }
  if (!WantsChange(f, 20, "Do you want to change the configuration ? ")) return;
  std::array<Reply, kLogOffBatchLineCount> replies;
  // The fields are all read before one is stored, on the same rows as the current lines.
  for (int n = 1; n <= kLogOffBatchLineCount; ++n) replies[static_cast<size_t>(n - 1)] = f.InputField({8 + n, 46}, 30);
  for (int n = 1; n <= kLogOffBatchLineCount; ++n) {
    const Reply& reply = replies[static_cast<size_t>(n - 1)];
    // A command key at a field leaves that line as it was.
    if (!reply.IsCommand()) st.config.SetLogOffBatchLine(n, reply.text);
  }
  Write(f, st);
}

}  // namespace qm
