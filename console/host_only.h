// Included, itself or through another, by every header of the console but
// console/console.h: the game reaches the console through that one header,
// and its build refuses the rest.
#pragma once

#ifdef DRAVIK_GAME
#error "the game reaches the console through console/console.h only"
#endif
