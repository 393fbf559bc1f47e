#include <string>

#include "game/steps.h"

namespace dravik {

// One item, so the fit rule counts the blank.
void printNumberItem(Console& console, float value) { console.printItem(numberText(value) + " "); }

}  // namespace dravik
