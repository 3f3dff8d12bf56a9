// QLG901: a program in the shape.
#include "good/good_program.h"

int main() { return qm::RunProgram(qm::GoodProgram(), qm::OpenTerminal); }
