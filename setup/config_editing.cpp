/*
 * Loads, saves and publishes the configuration that the screens edit through a shared
 * ConfigEditing. Reload fills st.config from a file, a screen changes that copy, and Write puts it
 * on disk before the session takes it over. The remaining routines print text and ask questions.
 */
#include "setup/config_editing.h"

#include "qmlib/os/run_time_error.h"
#include "qmlib/services/items.h"

namespace qm {

int UserNumber(const Frame& f) { return f.lib.ItemValue(items::kNetworkUser); }

std::string StandardPath(const Frame& f) { return ConfigFilePath(f.drives.home(), 0); }
std::string OwnPath(const Frame& f) { return ConfigFilePath(f.drives.home(), UserNumber(f)); }

bool OwnFileInUse(Frame& f) {
  // For user 0 both paths name the same file, so the number has to be tested as well.
  return UserNumber(f) > 0 && ConfigFile::Load(f.drives.env(), OwnPath(f)).state == ConfigState::kLoaded;
}

bool Reload(Frame& f, ConfigEditing& st) {
  // A user without a usable file of his own starts from the standard one; Write goes by st.own
  // alone and so creates his.
  const std::string path = st.own && OwnFileInUse(f) ? OwnPath(f) : StandardPath(f);
  const ConfigLoad load = ConfigFile::Load(f.drives.env(), path);
  if (load.state == ConfigState::kLoaded) {
    st.config = load.config;
    return true;
  }
  Message(f, "{16}The configuration file cannot be used:|" +
                 (load.why.empty() ? path + " holds no records" : load.why) + "|Press ENTER to continue ::");
  return false;
}

void Write(Frame& f, ConfigEditing& st) {
  const std::string path = st.own ? OwnPath(f) : StandardPath(f);
  f.CurrentFile = path;
  RunTrapped(
      &f.trap, [] { return std::string("writing the configuration"); },
      [&] { st.config.WriteAtomically(f.drives.env(), path); });
  // Set after the write, so an error that escapes it leaves the session's settings alone.
  st.changed = true;
  PublishConfiguration(f.lib, st.config);
  f.DataPath[0] = st.config.ProgramPath();
  f.DataPath[1] = st.config.DataPath();
  f.LeftMargin = st.config.HorizontalTab();
}

void Lines(Frame& f, int row, std::initializer_list<std::string_view> lines) {
  f.LocateAt(row, 0);
  for (const std::string_view line : lines) {
    f.Print(line);
    f.NextLine();
  }
}

void Highlighted(Frame& f, std::string_view text) {
  f.SetHighlightColours();
  f.Print(text);
  f.SetColours();
}

bool WantsChange(Frame& f, int row, std::string_view question) {
  f.LocateAt(row, 0);
  f.Print(question);
  return f.AskYes();
}

Reply AskAt(Frame& f, int row, std::string_view question, int fieldColumn, int length) {
  f.LocateAt(row, 0);
  // Callers ask again on the same row, where a refused reply would otherwise remain.
  f.ClearToEndOfLine();
  f.Print(question);
  return f.InputField({row, fieldColumn}, length);
}

void Message(Frame& f, std::string_view text) { f.AskInWindow(text); }

}  // namespace qm
