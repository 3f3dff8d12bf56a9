// A choice list from a fixed set of texts, for the client programs' menus
// within menus.
#pragma once

#include <initializer_list>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// Shows `question` with the numbered `texts` (at most 15) and returns the
// number chosen, 0 when nothing was chosen.  ESC leaves for the menu.
inline int ChooseFrom(Frame& f, std::string_view question, std::initializer_list<const char*> texts) {
  f.ChoiceQuestion = std::string(question);
  for (std::string& choice : f.Choice) choice.clear();
  size_t k = 1;
  for (const char* text : texts)
    if (k < f.Choice.size()) f.Choice[k++] = text;
  f.AskChoice();
  return f.LibValue > 0 ? static_cast<int>(f.InputValue) : 0;
}

}  // namespace qm
