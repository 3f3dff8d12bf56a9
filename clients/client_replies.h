// What QLG411's prompts accept: the rules that turn a reply into a
// designation, a field number or a month, apart from the screens that ask,
// so that each rule can be read (and tested) on its own.
#pragma once

#include <string_view>

#include "frame/frame.h"

namespace qm {

// The first field the maintenance screens let the user change: field 1,
// the designation, is the register's key.
inline constexpr int kFirstEditableField = 2;

// A designation the register can hold: two characters from "00" to "ZZ"
// in byte order (a small first letter sorts above "ZZ" and is refused).
bool InRegisterRange(std::string_view designation);

// The field the validation prompt's reply names, 2 to 19 and a whole
// number; 0 when it names none (the prompt is asked again).
int EditableFieldOf(const Reply& reply);

// The month a reply to the fiscal year-end question gives, 1 to 12 (a
// fraction rounded half to even); 0 when it is no month.
int FiscalYearEndMonthOf(const Reply& reply);

}  // namespace qm
