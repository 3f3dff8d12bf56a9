// A choice list from a fixed set of texts (menus within menus, report
// choices).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/frame.h"

namespace qm {

// What a typed number below 1 is in a choice list.
enum class BelowOne {
  kInvalid,   // an invalid entry, asked again (most lists)
  kAnswered,  // Frame::kChoseBelowOne, for a list whose program leaves on it
};

// Shows `question` with the numbered `texts` (at most 15) and returns the
// number chosen (1..count), 0 when nothing was chosen, or with
// BelowOne::kAnswered Frame::kChoseBelowOne.  ESC leaves for the menu.
template <typename Texts>
int ChooseFrom(Frame& f, std::string_view question, const Texts& texts, BelowOne belowOne = BelowOne::kInvalid) {
  f.ChoiceQuestion = std::string(question);
  for (std::string& choice : f.Choice) choice.clear();
  size_t k = 1;
  for (const auto& text : texts)
    if (k < f.Choice.size()) f.Choice[k++] = text;
  return f.AskChoice(belowOne == BelowOne::kAnswered);
}

inline int ChooseFrom(Frame& f, std::string_view question, std::initializer_list<const char*> texts,
                      BelowOne belowOne = BelowOne::kInvalid) {
  return ChooseFrom<std::initializer_list<const char*>>(f, question, texts, belowOne);
}

}  // namespace qm
