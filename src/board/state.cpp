// The state of the boards and of the match.
#include "board/state.h"

