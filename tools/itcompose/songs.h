// The game's three pieces of music.
#pragma once

#include "score.h"

namespace songs {

score::Piece title();   // Music-0: the title screen
score::Piece chase();   // Music-1: odd levels
score::Piece dash();    // Music-2: even levels

}  // namespace songs
