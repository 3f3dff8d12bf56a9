// A choice list from a fixed set of texts (menus within menus, report
// choices).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// Shows `question` with the numbered `texts` (at most 15) and returns the
// number chosen, 0 when nothing was chosen.  ESC leaves for the menu.
// The number may lie outside 1..count when typed; callers check it.
template <typename Texts>
int ChooseFrom(Frame& f, std::string_view question, const Texts& texts) {
  f.ChoiceQuestion = std::string(question);
  for (std::string& choice : f.Choice) choice.clear();
  size_t k = 1;
  for (const auto& text : texts)
    if (k < f.Choice.size()) f.Choice[k++] = text;
  return f.AskChoice();
}

inline int ChooseFrom(Frame& f, std::string_view question, std::initializer_list<const char*> texts) {
  return ChooseFrom<std::initializer_list<const char*>>(f, question, texts);
}

}  // namespace qm
