// A game source that reaches past the console's seam: its build must fail.
#include "console/text_screen.h"
