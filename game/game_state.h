#pragma once

namespace dravik {

struct GameState {};

}  // namespace dravik
