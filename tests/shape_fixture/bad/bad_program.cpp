#include "bad/bad_program.h"
