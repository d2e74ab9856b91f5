// The game's one random number generator: additive lagged, seeded from the clock on first use.
#pragma once

int rnd(int n);

// Seam for tests: put the generator back to its unseeded start, so that the
// next rnd() seeds it again from the (replaceable) clock of ctimer.
void crandom_reset();
