// For tests of the rules a program applies to a reply: the Reply the frame
// returns when `text` is typed and ENTER ends it.
#pragma once

#include <string>

#include "frame/frame.h"
#include "records/number_text.h"

namespace qm {

// The command flag covers ENTER alone; a test of F1's "@" or F2's "*" sets
// it itself.
inline Reply Typed(const std::string& text) {
  Reply reply;
  reply.text = text;
  reply.value = ReplyValue(text);
  reply.command = text.empty();
  return reply;
}

}  // namespace qm
