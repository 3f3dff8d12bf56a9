// The pieces QLG425's options share: where the chosen client's files lie,
// and messages of more than one window line.
#pragma once

#include <string_view>

#include "bankimport/import_target.h"
#include "frame/frame.h"

namespace qm {

// The client chosen in the frame, its period and the frame's paths.
ImportTarget TargetOf(const Frame& f);

// `text` in a titled window, broken into lines of the window's width, and
// "Press ENTER to continue ::".
void NoticeLines(Frame& f, std::string_view title, std::string_view text);

}  // namespace qm
