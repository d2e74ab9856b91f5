// The train's steering decision: tile rules, look-ahead, early turns,
// reflectors, teleporters and the wreck animation.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "field.h"
#include "game.h"
#include "sound.h"
#include "support.h"

namespace {

// Compass directions in clockwise order, as (vdir, hdir); rows grow downwards.
const char *const kNames[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
const int kV[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kH[8] = {0, 1, 1, 1, 0, -1, -1, -1};

int dir_of(const std::string &name) {
  for (int d = 0; d < 8; d++)
    if (name == kNames[d]) return d;
  ADD_FAILURE() << "no direction called " << name;
  return 0;
}

std::string name_of(int v, int h) {
  for (int d = 0; d < 8; d++)
    if (kV[d] == v && kH[d] == h) return kNames[d];
  return "(" + std::to_string(v) + "," + std::to_string(h) + ")";
}

int left_of(int d) { return (d + 7) % 8; }
int right_of(int d) { return (d + 1) % 8; }
int turned(int d, int pref) { return pref ? right_of(d) : left_of(d); }
int reverse_of(int d) { return (d + 4) % 8; }

std::vector<std::string> words(const char *text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Whether a list of direction names (or "all") holds d.
bool listed(const char *list, int d) {
  for (const std::string &w : words(list))
    if (w == "all" || w == kNames[d]) return true;
  return false;
}

int code(char c) {
  const char *p = strchr(symbols, c);
  EXPECT_NE(p, nullptr) << c;
  return p ? int(p - symbols) : TILE_EMPTY;
}

class Steering : public ::testing::Test {
 protected:
  void SetUp() override {
    sounddisabled = 1;
    record_sounds();
    fill('.');
  }
  void TearDown() override { stop_recording_sounds(); }

  static void fill(char c) {
    for (int y = 1; y <= FIELD_HEIGHT; y++)
      for (int x = 1; x <= FIELD_WIDTH; x++) field_set(y, x, code(c));
  }
  static void put(int y, int x, char c) { field_set(clipy(y), clipx(x), code(c)); }
  // The tile beside (y, x) in direction d.
  static void put_beside(int y, int x, int d, char c) { put(y + kV[d], x + kH[d], c); }

  // The train has just arrived on (y, x) travelling in direction d.
  static void arrive(int y, int x, int d, int pref) {
    train = {};
    train.y = y;
    train.x = x;
    train.vdir = kV[d];
    train.hdir = kH[d];
    train.turnpref = pref;
    train.starty = 1;
    train.startx = 1;
  }

  // One decision; the working flags must be clear again afterwards.
  static void decide() {
    sounds.clear();
    orienttrain();
    EXPECT_EQ(train.teleported, 0);
    EXPECT_EQ(train.reflected, 0);
  }

  static std::string heading() { return name_of(train.vdir, train.hdir); }
};

// ---------------------------------------------------------------------------
// Tile rules

// Leaving direction by arrival direction N, NE, E, SE, S, SW, W, NW; "crash"
// wrecks the train.  One string where the preference does not matter.
struct TileRule {
  char tile;
  const char *left;
  const char *right;
};

const TileRule kTileRules[] = {
    {'-', "crash E E E crash W W W", nullptr},
    {'|', "N N crash S S S crash N", nullptr},
    {'/', "NE NE NE crash SW SW SW crash", nullptr},
    {'\\', "NW crash SE SE SE crash NW NW", nullptr},
    {'*', "N NE E SE S SW W NW", nullptr},
    {'+', "N N E E S S W W", "N E E S S W W N"},
    {'x', "NW NE NE SE SE SW SW NW", "NE NE SE SE SW SW NW NW"},
    {'v', "NW crash crash S crash S crash crash", "NE crash crash S crash S crash crash"},
    {'^', "crash N crash crash SE crash crash N", "crash N crash crash SW crash crash N"},
    {'>', "crash E crash E crash crash SW crash", "crash E crash E crash crash NW crash"},
    {'<', "crash crash NE crash crash W crash W", "crash crash SE crash crash W crash W"},
    {'$', "crash crash crash crash crash crash crash crash", nullptr},
    // A lone teleporter keeps the train, so only its turn shows.
    {'#', "N N E E S S W W", "N E E S S W W N"},
    // Nothing should push a train onto a reflector; if it happens, the train
    // is wrecked there as on the start marker that the reflector replaced.
    {'@', "crash crash crash crash crash crash crash crash", nullptr},
    {'.', "crash crash crash crash crash crash crash crash", nullptr},
};

TEST_F(Steering, EveryTileRuleForEveryArrivalAndPreference) {
  ASSERT_EQ(std::size(kTileRules), size_t(NUM_TILE_CODES));
  // Stars all around accept every direction, so the look-ahead never turns.
  fill('*');
  for (const TileRule &rule : kTileRules) {
    put(10, 10, rule.tile);
    for (int pref = 0; pref < 2; pref++) {
      std::vector<std::string> expect = words(pref && rule.right ? rule.right : rule.left);
      ASSERT_EQ(expect.size(), 8u) << rule.tile;
      for (int d = 0; d < 8; d++) {
        SCOPED_TRACE(std::string("tile ") + rule.tile + " arriving " + kNames[d] +
                     (pref ? " preferring right" : " preferring left"));
        arrive(10, 10, d, pref);
        decide();
        EXPECT_EQ(train.y, 10);
        EXPECT_EQ(train.x, 10);
        EXPECT_EQ(train.turnpref, pref);
        if (expect[d] == "crash") {
          EXPECT_EQ(train.crashed, 1);
          EXPECT_EQ(heading(), kNames[d]) << "a wreck keeps its direction";
          EXPECT_EQ(sounds, std::vector<int>{SND_WRECK}) << "a wreck is heard, once";
        } else {
          EXPECT_EQ(train.crashed, 0);
          EXPECT_EQ(heading(), expect[d]);
          EXPECT_TRUE(sounds.empty());
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Look-ahead

// Directions in which a train may not enter each tile; "reverse" for the
// reflector, which sends it back.
struct Refusal {
  char tile;
  const char *refused;
};

const Refusal kRefusals[] = {
    {'-', "N S"},          {'|', "E W"},          {'/', "SE NW"},
    {'\\', "NE SW"},       {'*', ""},             {'+', ""},
    {'x', ""},             {'v', "NE E S W NW"},  {'^', "N E SE SW W"},
    {'>', "N E S SW NW"},  {'<', "N NE SE S W"},  {'$', "all"},
    {'#', ""},             {'@', "reverse"},      {'.', "all"},
};

TEST_F(Steering, LookAheadAcceptsRefusesOrReversesByNextTile) {
  ASSERT_EQ(std::size(kRefusals), size_t(NUM_TILE_CODES));
  for (const Refusal &r : kRefusals) {
    for (int d = 0; d < 8; d++)
      for (int pref = 0; pref < 2; pref++) {
        SCOPED_TRACE(std::string("heading ") + kNames[d] + " towards " + r.tile +
                     (pref ? " preferring right" : " preferring left"));
        // Stars everywhere else: both early turns would be possible.
        fill('*');
        put_beside(10, 10, d, r.tile);
        arrive(10, 10, d, pref);
        decide();
        EXPECT_EQ(train.crashed, 0);
        EXPECT_EQ(train.y, 10);
        EXPECT_EQ(train.x, 10);
        if (std::string(r.refused) == "reverse") {
          EXPECT_EQ(heading(), kNames[reverse_of(d)]);
          EXPECT_EQ(sounds, std::vector<int>{SND_REFLECT});
        } else if (listed(r.refused, d)) {
          EXPECT_EQ(heading(), kNames[turned(d, pref)]) << "early turn to the preferred side";
          EXPECT_TRUE(sounds.empty());
        } else {
          EXPECT_EQ(heading(), kNames[d]);
          EXPECT_TRUE(sounds.empty());
        }
      }
  }
}

// Directions that each tile carries straight through: what an early turn
// needs of the tile that it turns towards.
struct Carried {
  char tile;
  const char *dirs;
};

const Carried kCarried[] = {
    {'-', "E W"},   {'|', "N S"},          {'/', "NE SW"}, {'\\', "NW SE"}, {'*', "all"},
    {'+', "N E S W"}, {'x', "NE SE SW NW"}, {'v', ""},      {'^', ""},       {'>', ""},
    {'<', ""},      {'$', ""},             {'#', ""},      {'@', ""},       {'.', ""},
};

TEST_F(Steering, EarlyTurnNeedsTheSideTileToCarryTheTurnedDirection) {
  ASSERT_EQ(std::size(kCarried), size_t(NUM_TILE_CODES));
  for (const Carried &c : kCarried)
    for (int d = 0; d < 8; d++)
      for (int pref = 0; pref < 2; pref++)
        for (bool preferred_side : {true, false}) {
          int side = preferred_side ? pref : !pref;
          int want = turned(d, side);
          SCOPED_TRACE(std::string("heading ") + kNames[d] + ", " + c.tile + " at the " +
                       kNames[want] + (pref ? ", preferring right" : ", preferring left"));
          // Open ground ahead and on the side not under test.
          fill('*');
          put_beside(10, 10, d, '.');
          put_beside(10, 10, turned(d, !side), '.');
          put_beside(10, 10, want, c.tile);
          arrive(10, 10, d, pref);
          decide();
          EXPECT_EQ(train.crashed, 0);
          EXPECT_EQ(heading(), listed(c.dirs, want) ? kNames[want] : kNames[d]);
          EXPECT_TRUE(sounds.empty());
        }
}

TEST_F(Steering, DashTowardsOpenGroundTurnsOntoSlashAtTheNorthEast) {
  for (int pref = 0; pref < 2; pref++) {
    SCOPED_TRACE(pref ? "preferring right" : "preferring left");
    fill('.');
    put(10, 10, '-');
    put(9, 11, '/');
    put(8, 12, '/');
    arrive(10, 10, dir_of("E"), pref);
    decide();
    EXPECT_EQ(heading(), "NE");
    // Then it enters the diagonal going on NE.
    train.y = 9;
    train.x = 11;
    decide();
    EXPECT_EQ(train.crashed, 0);
    EXPECT_EQ(heading(), "NE");
  }
}

TEST_F(Steering, StarsOnBothDiagonalsLetThePreferenceDecide) {
  put(10, 10, '-');
  put(9, 11, '*');
  put(11, 11, '*');
  arrive(10, 10, dir_of("E"), 0);
  decide();
  EXPECT_EQ(heading(), "NE");
  arrive(10, 10, dir_of("E"), 1);
  decide();
  EXPECT_EQ(heading(), "SE");
}

TEST_F(Steering, NothingUsableAheadWrecksTheTrainOnTheOpenGround) {
  put(10, 10, '-');
  put(9, 11, '|');  // bars carry N and S, not NE
  put(11, 11, '/');  // a slash carries NE and SW, not SE
  arrive(10, 10, dir_of("E"), 1);
  decide();
  EXPECT_EQ(train.crashed, 0);
  EXPECT_EQ(heading(), "E");
  EXPECT_TRUE(sounds.empty()) << "no wreck yet";
  train.x = 11;
  decide();
  EXPECT_EQ(train.crashed, 1);
  EXPECT_EQ(train.y, 10);
  EXPECT_EQ(train.x, 11);
  EXPECT_EQ(sounds, std::vector<int>{SND_WRECK});
}

TEST_F(Steering, TeleporterAttractsOnlyFromStraightAhead) {
  for (int pref = 0; pref < 2; pref++) {
    SCOPED_TRACE(pref ? "preferring right" : "preferring left");
    fill('.');
    put(10, 10, '-');
    put(9, 11, '#');
    put(11, 11, '#');
    arrive(10, 10, dir_of("E"), pref);
    decide();
    EXPECT_EQ(heading(), "E") << "no early turn onto a teleporter";

    // Straight ahead a teleporter is entered even with stars to both sides.
    fill('.');
    put(10, 10, '-');
    put(10, 11, '#');
    put(9, 11, '*');
    put(11, 11, '*');
    arrive(10, 10, dir_of("E"), pref);
    decide();
    EXPECT_EQ(heading(), "E");
    EXPECT_TRUE(sounds.empty());
  }
}

TEST_F(Steering, LookAheadAndEarlyTurnsWrapAroundTheEdges) {
  // Column 32 eastwards looks at column 1 of the same row.
  put(10, 32, '-');
  put(9, 1, '/');
  arrive(10, 32, dir_of("E"), 1);
  decide();
  EXPECT_EQ(heading(), "NE");

  fill('.');
  put(10, 32, '-');
  put(10, 1, '-');
  arrive(10, 32, dir_of("E"), 1);
  decide();
  EXPECT_EQ(heading(), "E");

  fill('.');
  put(10, 32, '-');
  put(10, 1, '@');
  put(10, 31, '-');
  arrive(10, 32, dir_of("E"), 1);
  decide();
  EXPECT_EQ(heading(), "W");
  EXPECT_EQ(sounds, std::vector<int>{SND_REFLECT});

  // Row 1 northwards looks at row 32.
  fill('.');
  put(1, 5, '|');
  put(32, 4, '\\');
  arrive(1, 5, dir_of("N"), 0);
  decide();
  EXPECT_EQ(heading(), "NW");
}

// ---------------------------------------------------------------------------
// Reflectors

TEST_F(Steering, ReflectorAheadSendsTheTrainBack) {
  put(10, 9, '-');
  put(10, 10, '-');
  put(10, 11, '@');
  arrive(10, 10, dir_of("E"), 1);
  decide();
  EXPECT_EQ(train.crashed, 0);
  EXPECT_EQ(train.y, 10);
  EXPECT_EQ(train.x, 10);
  EXPECT_EQ(heading(), "W");
  EXPECT_EQ(sounds, std::vector<int>{SND_REFLECT});
}

TEST_F(Steering, SecondReflectorBehindLeadsToAnEarlyTurnOrAStop) {
  struct Case {
    int pref;
    char sw, nw;  // tiles at the south-west and north-west of the train
    const char *expect;
  };
  const Case cases[] = {
      {0, '/', '\\', "SW"}, {1, '/', '\\', "NW"},  // the preferred side first
      {1, '/', '.', "SW"},  {0, '.', '\\', "NW"},  // then the other
      {0, '.', '.', "W"},   {1, '|', '-', "W"},    // neither: it heads into the reflector
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pref ? "right, " : "left, ") + c.sw + " " + c.nw);
    fill('.');
    put(10, 9, '@');
    put(10, 10, '-');
    put(10, 11, '@');
    put(11, 9, c.sw);
    put(9, 9, c.nw);
    arrive(10, 10, dir_of("E"), c.pref);
    decide();
    EXPECT_EQ(train.crashed, 0);
    EXPECT_EQ(heading(), c.expect);
    EXPECT_EQ(sounds, std::vector<int>{SND_REFLECT}) << "one reversal, one sound";
  }
  // After a stop the next move puts the train on the reflector, which wrecks it.
  train.x = 9;
  decide();
  EXPECT_EQ(train.crashed, 1);
  EXPECT_EQ(sounds, std::vector<int>{SND_WRECK});
}

TEST_F(Steering, ReflectorOnAVBranchSendsTheTrainDownTheStem) {
  put(10, 10, 'v');
  put(9, 11, '@');
  put(11, 10, '|');
  arrive(10, 10, dir_of("N"), 1);
  decide();
  EXPECT_EQ(train.crashed, 0);
  EXPECT_EQ(heading(), "S");
  EXPECT_EQ(sounds, std::vector<int>{SND_REFLECT});
}

// ---------------------------------------------------------------------------
// Teleporters

TEST_F(Steering, TeleportScanGoesRightThenUpwardsRowByRow) {
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> teleporters;  // the first is the train's
    int y, x;                                      // where it comes out
  };
  const Case cases[] = {
      {"own row first, to the right", {{16, 16}, {16, 20}, {15, 17}}, 16, 20},
      {"own row wraps at column 32", {{16, 16}, {16, 3}, {15, 17}}, 16, 3},
      {"then the row above, from the train's column", {{16, 16}, {15, 16}, {15, 15}}, 15, 16},
      {"row below is last, from the train's column", {{16, 16}, {17, 15}, {17, 17}}, 17, 17},
      {"above row 1 comes row 32", {{1, 1}, {2, 1}, {32, 32}}, 32, 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fill('*');
    for (auto [y, x] : c.teleporters) put(y, x, '#');
    arrive(c.teleporters[0].first, c.teleporters[0].second, dir_of("E"), 1);
    decide();
    EXPECT_EQ(train.crashed, 0);
    EXPECT_EQ(train.y, c.y);
    EXPECT_EQ(train.x, c.x);
    EXPECT_EQ(heading(), "E");
    EXPECT_EQ(sounds, std::vector<int>{SND_TELEPORT});
  }
}

TEST_F(Steering, SingleTeleporterKeepsTheTrainSilently) {
  fill('*');
  put(5, 7, '#');
  arrive(5, 7, dir_of("SE"), 0);
  decide();
  EXPECT_EQ(train.y, 5);
  EXPECT_EQ(train.x, 7);
  EXPECT_EQ(heading(), "E");
  EXPECT_TRUE(sounds.empty());
}

TEST_F(Steering, DiagonalArrivalLeavesTheExitStraightOnThePreferredSide) {
  for (int pref = 0; pref < 2; pref++) {
    fill('*');
    put(20, 5, '#');
    put(8, 30, '#');
    arrive(20, 5, dir_of("NE"), pref);
    decide();
    EXPECT_EQ(train.y, 8);
    EXPECT_EQ(train.x, 30);
    EXPECT_EQ(heading(), pref ? "E" : "N");
    EXPECT_EQ(sounds, std::vector<int>{SND_TELEPORT});
  }
}

TEST_F(Steering, ReflectorAtATeleporterExitSendsTheTrainBackIntoTheNetwork) {
  fill('*');
  put(10, 10, '#');  // entry
  put(10, 20, '#');  // first exit, with a reflector straight ahead
  put(10, 21, '@');
  put(10, 25, '#');  // next in scan order from the first exit
  arrive(10, 10, dir_of("E"), 1);
  decide();
  EXPECT_EQ(train.crashed, 0);
  EXPECT_EQ(train.y, 10);
  EXPECT_EQ(train.x, 25);
  EXPECT_EQ(heading(), "W");
  EXPECT_EQ(sounds, (std::vector<int>{SND_TELEPORT, SND_REFLECT, SND_TELEPORT}));
}

// ---------------------------------------------------------------------------
// Wreck animation

TEST_F(Steering, WreckAnimationStopsThenShowsTheSecondFrame) {
  arrive(10, 10, dir_of("SW"), 1);
  explodetrain();  // not wrecked: nothing happens
  EXPECT_EQ(heading(), "SW");
  EXPECT_EQ(train.turnpref, 1);

  train.crashed = 1;
  explodetrain();
  EXPECT_EQ(train.vdir, 0);
  EXPECT_EQ(train.hdir, 0);
  EXPECT_EQ(train.turnpref, 0);
  explodetrain();
  EXPECT_EQ(train.turnpref, 1);
  for (int i = 0; i < 3; i++) explodetrain();
  EXPECT_EQ(train.vdir, 0);
  EXPECT_EQ(train.hdir, 0);
  EXPECT_EQ(train.turnpref, 1);
  EXPECT_EQ(train.crashed, 1);
  EXPECT_EQ(train.y, 10);
  EXPECT_EQ(train.x, 10);

  // A stopped train that is not wrecked keeps its frame.
  train.crashed = 0;
  train.turnpref = 0;
  explodetrain();
  EXPECT_EQ(train.turnpref, 0);
  EXPECT_TRUE(sounds.empty()) << "the animation is silent: the wreck sounds where the steering makes it";
}

// ---------------------------------------------------------------------------
// Guards on the indices of the rule tables

// What the steering looks up must be a table index; anything else is a fault
// in the game, stopped at once with the condition that failed.
TEST_F(Steering, EveryTableIndexIsGuarded) {
  struct Case {
    const char *what;
    void (*set_up)();
    const char *condition;
  } cases[] = {
      {"a standing train",
       [] {
         arrive(5, 5, 0, 1);
         train.vdir = train.hdir = 0;
       },
       "dir >= 0 && dir < NUM_DIRS"},
      {"a turn preference of 2", [] { arrive(5, 5, dir_of("E"), 2); },
       "train.turnpref == 0 || train.turnpref == 1"},
      {"the tile under the train",
       [] {
         field_set(5, 5, NUM_TILE_CODES);
         arrive(5, 5, dir_of("E"), 1);
       },
       "tile >= 0 && tile < NUM_TILE_CODES"},
      {"the next tile",
       [] {
         field_set(5, 6, -1);
         arrive(5, 5, dir_of("E"), 1);
       },
       "tile >= 0 && tile < NUM_TILE_CODES"},
      // Open ground ahead makes the train look beside it for an early turn.
      {"the tile of an early turn",
       [] {
         field_set(6, 6, 99);
         arrive(5, 5, dir_of("E"), 1);
       },
       "tile >= 0 && tile < NUM_TILE_CODES"},
  };
  for (const Case &c : cases) {
    fill('.');
    put(5, 5, '-');
    c.set_up();
    EXPECT_DEATH(orienttrain(), failed_assertion(c.condition)) << c.what;
  }
}

}  // namespace
