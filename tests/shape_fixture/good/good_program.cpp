#include "good/good_program.h"
