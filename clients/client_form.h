// The client register's form: the 19 fields of a client record, each with
// its label and its place on the screen.  The maintenance screens run it
// through the form routines; the client control report prints the same
// fields at the same places.
#pragma once

#include <span>

#include "frame/forms.h"

namespace qm {

inline constexpr int kClientFormFields = 19;
// The check routine every field of the form uses: it accepts everything.
inline constexpr int kAcceptEverything = 1;

// Field i (1-based) edits record field i - 1 of client_fields::kClientFields;
// every field is text with no display format.
std::span<const FormField> ClientFormTable();

}  // namespace qm
