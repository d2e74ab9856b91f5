// The game's one random number generator: additive lagged, seeded from the clock on first use.
#include "crandom.h"

#include <cstdint>
#include <cstring>

#include "ctimer.h"

static constexpr int TABLE = 55;
static constexpr int LAG = 20;

// Every reset starts from this table, and seeding only adds to it.
static const uint32_t initial[TABLE] = {
    3951096678u, 1141277249u, 2480103125u, 2918265741u, 1623394207u, 3702559054u, 271834918u,
    3350812066u, 1907457412u, 559402783u,  4117703291u, 1398219503u, 2775190240u, 845613924u,
    3194882016u, 1563020987u, 2209946171u, 3862191843u, 697521390u,  1284773005u, 4005217771u,
    2638419052u, 171950463u,  3519022908u, 1049384476u, 2925860139u, 3387726590u, 612047981u,
    1846203390u, 4230966325u, 2356678014u, 987305712u,  3096134453u, 1733880626u, 2565203009u,
    428913074u,  3773309140u, 1976542388u, 2830911745u, 1167238609u, 3639447210u, 753820915u,
    2093617732u, 4069985106u, 1472035619u, 3267941524u, 2711460387u, 318857210u,  1580412993u,
    3925163878u, 2442856105u, 1089903746u, 3486079213u, 2010358867u, 806417302u};

static uint32_t a[TABLE];
static int i1, i2;
static int rand_inited;
static bool table_ready;

// Restores the table and indices and marks the generator unseeded. table_ready lets the first
// seed() do this itself.
void crandom_reset() {
  memcpy(a, initial, sizeof a);
  i1 = i2 = 0;
  rand_inited = 0;
  table_ready = true;
}

// Chains the clock value through the table with 32-bit wraparound, so one reading changes all 55
// entries. The start index comes from a[0] mod 55, and the lagged index is 20 ahead: 50 gives 15.
static void seed() {
  if (!table_ready) crandom_reset();
  uint32_t t = (uint32_t)get_rough_time();
  a[0] += t;
  for (int i = 1; i < TABLE; i++) {
    t = a[i - 1] * 1001u + t * 999u;
    a[i] += t;
  }
  i1 = (int)(a[0] % TABLE);
  i2 = (i1 + LAG) % TABLE;
  rand_inited = 1;
}

// n must be at least 1. The sum is stored back in place, the low bit is dropped, and the result
// falls in 0 to n-1.
int rnd(int n) {
  if (!rand_inited) seed();
  uint32_t v = a[i1] + a[i2];
  a[i1] = v;
  i1 = (i1 + 1) % TABLE;
  i2 = (i2 + 1) % TABLE;
  return (int)((v >> 1) % (uint32_t)n);
}
