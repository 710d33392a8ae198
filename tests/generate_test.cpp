#include "app/generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/generate.h"
#include "app/model.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// Row 5 in the oscillation of three equal shares.
const std::string kLowTop = "TOP 9.999999  BIAS-.5       MODIFY .5";
// The bias in row 5 is the one for the next pass, not the one that gave the top. A top of 11.5 is
// 10 + 3 x .5 and comes from bias -.5, while the row already shows -1; the low top comes from bias
// -1 and its row shows -.5.
const std::string kHighTop = "TOP 11.5      BIAS-1        MODIFY .5";

// Rows count from 1, so row 5 is cells[4]. On a row of blanks find_last_not_of gives npos, and
// npos + 1 wraps to 0, so the whole text is erased and the result is empty.
std::string RowOf(const ScreenCells& cells, int row) {
  std::string text;
  for (const Cell& cell : cells[row - 1]) text += static_cast<char>(cell.ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Serves the script's keys and keeps the screen as it stood at each pause
// (the only timed wait), with the pause's length.
class PauseRecorder final : public Device {
 public:
  explicit PauseRecorder(ScriptDevice& keys) : keys_(keys) {}
  void Present(const ScreenCells& cells) override { keys_.Present(cells); }
  std::string PollKey() override { return keys_.PollKey(); }
  std::string WaitKey() override { return keys_.WaitKey(); }
  bool WaitForKey(int milliseconds) override {
    // The screen is copied before the wait is passed on, so the record shows what stood there
    // during the pause and not what the key changed afterwards.
    pauses.push_back({milliseconds, ScreenModel()});
    return keys_.WaitForKey(milliseconds);
  }

  std::vector<std::pair<int, ScreenCells>> pauses;

 private:
  // Borrowed, not owned: the script must outlive the recorder. Keys queued in it after the
  // recorder is installed still reach the program.
  ScriptDevice& keys_;
};

class GenerateTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ProgramVersion = 8.4f;
  }

  // The table counts from 1, so shares[0] goes to EntryTable[1] and slot 0 is left alone. The
  // record count is kept as a float, hence the casts wherever it serves as a count or an index.
  static void Load(const std::vector<float>& shares) {
    TableHeader.records = static_cast<float>(shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) {
      EntryTable[i + 1].result = "Result " + std::to_string(i + 1);
      EntryTable[i + 1].shares = shares[i];
    }
  }

  // Runs passes until one does not go on, at most `limit`; returns the
  // number of passes that ran.
  static int Passes(float& modify, PassResult& result, int limit = 1000) {
    int passes = 0;
    // The test comes after the pass, so at least one pass runs and a limit of 1 means exactly one.
    // Without the limit, shares that oscillate would keep the loop running for ever.
    do {
      result = RunPass(modify);
      ++passes;
    } while (result == PassResult::GoOn && passes < limit);
    return passes;
  }

  // Bounds are stored with fractions and only their whole parts are die values: a last bound of
  // 104.5 gives 104.
  static Ranges TableRanges() {
    Ranges ranges;
    for (int i = 1; i <= static_cast<int>(TableHeader.records); ++i) {
      ranges.emplace_back(static_cast<int>(std::floor(EntryTable[i].low)),
                          static_cast<int>(std::floor(EntryTable[i].high)));
    }
    return ranges;
  }

  // This is the top that row 5 reports. A pass succeeds when the whole part of the top equals the
  // die: with a d10, 10.5 ends the generation and 11.5 does not.
  static float LastHigh() {
    return EntryTable[static_cast<std::size_t>(TableHeader.records)].high;
  }
};

struct RangeCase {
  // Becomes part of the test's name, so it must be unique in its suite and a valid GoogleTest
  // name, which rules out blanks and punctuation.
  const char* name;
  std::vector<float> shares;
  // The smallest share, but at most 100: shares of 1000 and 4000 give 100 here.
  float minShares;
  float die;
  std::string written;  // what the die choice wrote before the screen clear
  int passes;
  // The bias of the successful pass itself, since a pass that succeeds does not move it on.
  float bias;
  Ranges ranges;
};

// GoogleTest prints the parameter of a failing test with this; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
  return out << c.name;
}

class GenerateRangesCase : public GenerateTest,
                           public ::testing::WithParamInterface<RangeCase> {};

// The expected dice are the first of 10, 100, 1000 and so on at which the smallest share is worth
// at least 1. For 70, 25, 5 a d10 gives 5 x 10 / 100 = .5, too little, and a d100 gives 5. For
// 1000 and 4000 the smallest share counts as 100, so a d10 gives only .2 and the die is 100,
// though the real share of 1000 would be worth 2 on a d10.
TEST_P(GenerateRangesCase, FillsTheDie) {
  const RangeCase& c = GetParam();
  Load(c.shares);
  // Row 25 lies outside the viewport, so what the die choice writes there
  // survives the screen clear.
  MoveCursor(25, 1);
  // Must come before the first pass: it chooses the die, sets up the header that the passes work
  // on and returns the first MODIFY.
  float modify = StartGeneration();
  // For the largest die this row still holds 100, the first size written after 10, and not the
  // size finally chosen.
  EXPECT_EQ(RowTrimmed(25), c.written);
  EXPECT_EQ(TableHeader.minShares, c.minShares);
  EXPECT_EQ(TableHeader.die, c.die);

  PassResult result{};
  EXPECT_EQ(Passes(modify, result), c.passes);
  EXPECT_EQ(result, PassResult::Succeeded);
  // An exact comparison works because the bias moves in steps of .5, which a float holds without
  // rounding.
  EXPECT_EQ(TableHeader.bias, c.bias);
  EXPECT_EQ(TableRanges(), c.ranges);
}

// The bias runs 1, .5, 0, -.5, -1, which makes five passes. A single entry ends one pass sooner:
// at -.5 its top is 10 + 1 x .5 = 10.5, whose whole part is already 10, while two entries or more
// would still be at least 1 too high.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, GenerateRangesCase,
    ::testing::Values(
        RangeCase{"Treasure",
                  {70, 25, 5},
                  5,
                  100,
                  " 100",
                  5,
                  -1,
                  {{1, 70}, {71, 95}, {96, 100}}},
        RangeCase{"TenSuffices",
                  {50, 30, 20},
                  20,
                  10,
                  "",
                  5,
                  -1,
                  {{1, 5}, {6, 8}, {9, 10}}},
        RangeCase{"SmallestShareCountsAsHundred",
                  {1000, 4000},
                  100,
                  100,
                  " 100",
                  5,
                  -1,
                  {{1, 20}, {21, 100}}},
        RangeCase{"FractionalShares",
                  {0.5f, 9.5f},
                  0.5f,
                  100,
                  " 100",
                  5,
                  -1,
                  {{1, 5}, {6, 100}}},
        RangeCase{"SingleEntry", {5}, 5, 10, "", 4, -0.5f, {{1, 10}}},
        // The largest die: every whole number up to it is a single.
        RangeCase{"LargestDie",
                  {1, 9999999},
                  1,
                  10000000,
                  " 100",
                  5,
                  -1,
                  {{1, 1}, {2, 10000000}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// An entry adds bias + 1 to its share of the die, so three entries give a top of 100 + 3 x (bias +
// 1): 106 at bias 1, 104.5 at .5, and 100 at -1, where the passes end.
TEST_F(GenerateTest, TreasurePassByPass) {
  Load({70, 25, 5});
  float modify = StartGeneration();
  EXPECT_EQ(TableHeader.totalShares, 100);
  EXPECT_EQ(TableHeader.maxShares, 70);
  // The number of die values for one share, die / totalShares: 100 / 100 here, and 10 / 3 for
  // three shares of 1.
  EXPECT_EQ(TableHeader.one, 1);
  EXPECT_EQ(RowTrimmed(10),
            "If the value of TOP oscillates without producing a result, press "
            "+ or -");
  EXPECT_EQ(RowTrimmed(11),
            "to alter the value of MODIFY. If this still does not help, press "
            "S to stop,");
  EXPECT_EQ(RowTrimmed(12), "re-edit and change some share values.");

  struct Pass {
    std::string header_bias;
    float top;
    float bias_after;
  };
  const std::vector<Pass> passes = {{"Bias:   1.0000", 106, 0.5f},
                                    {"Bias:   0.5000", 104.5f, 0},
                                    {"Bias:   0.0000", 103, -0.5f},
                                    {"Bias:  -0.5000", 101.5f, -1}};
  for (std::size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE("pass " + std::to_string(i + 1));
    EXPECT_EQ(RunPass(modify), PassResult::GoOn);
    // Row 2 shows the bias this pass worked with, while the header already holds the next one.
    EXPECT_NE(Row(2).find(passes[i].header_bias), std::string::npos) << Row(2);
    EXPECT_EQ(LastHigh(), passes[i].top);
    EXPECT_EQ(TableHeader.bias, passes[i].bias_after);
    if (i == 0) {
      EXPECT_EQ(RowTrimmed(5), "TOP 106       BIAS .5       MODIFY .5");
    }
  }
  EXPECT_EQ(RunPass(modify), PassResult::Succeeded);
  EXPECT_EQ(LastHigh(), 100);
  // Row 5 still shows pass 4, because the successful pass writes no new top there.
  EXPECT_EQ(RowTrimmed(5), "TOP 101.5     BIAS-1        MODIFY .5");
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(GenerateTest, SingleEntryEndsHalfAboveTheDie) {
  Load({5});
  float modify = StartGeneration();
  PassResult result{};
  Passes(modify, result);
  EXPECT_EQ(LastHigh(), 10.5f);
}

// At bias -.5 the top is 10 + 3 x .5 = 11.5, too high, so the bias drops to -1. There the thirds
// add up to 9.999999 in single precision, just short of 10, so it rises to -.5 again. Passes 1 to
// 4 bring the bias down; from pass 5 on, the odd passes are low and the even ones high.
TEST_F(GenerateTest, EqualThirdsOscillateWithoutAKey) {
  Load({1, 1, 1});
  float modify = StartGeneration();
  EXPECT_EQ(TableHeader.one, 10.0f / 3.0f);
  PassResult result{};
  EXPECT_EQ(Passes(modify, result, 4), 4);
  for (int pass = 5; pass <= 14; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    ASSERT_EQ(RunPass(modify), PassResult::GoOn);
    const bool low = pass % 2 == 1;
    EXPECT_EQ(RowTrimmed(5), low ? kLowTop : kHighTop);
    EXPECT_EQ(TableHeader.bias, low ? -0.5f : -1.0f);
  }
}

// Pass 6 comes back to the state of pass 4 (bias -.5, MODIFY .5): from
// there the two states are shown in turn, one a frame, each after a wait
// for a key that uses no CPU, and their ranges are the passes' own. + leaves
// the swing at once: the next pass is computed with MODIFY .5005.
TEST_F(GenerateTest, TheSwingShowsItsStatesOneAFrame) {
  Load({1, 1, 1});
  PauseRecorder recorder(device);
  SetDevice(&recorder);
  float modify = StartGeneration();
  PassResult result{};
  EXPECT_EQ(Passes(modify, result, 4), 4);
  // Pass 4 has just left the high state in the table and pass 5 leaves the low one. Both are saved
  // so that the states shown in turn can be compared with computed ones.
  const Ranges high_ranges = TableRanges();
  const float high_top = LastHigh();
  EXPECT_EQ(Passes(modify, result, 1), 1);
  const Ranges low_ranges = TableRanges();
  const float low_top = LastHigh();
  // The five computed passes only poll for a key; a timed wait starts once a state has come back.
  EXPECT_TRUE(recorder.pauses.empty());
  for (int pass = 6; pass <= 11; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    ASSERT_EQ(RunPass(modify), PassResult::GoOn);
    ASSERT_EQ(recorder.pauses.size(), static_cast<std::size_t>(pass - 5));
    // The references point into the vector and hold only until the next pause is recorded, so they
    // are taken anew in each round.
    const auto& [milliseconds, screen] = recorder.pauses.back();
    EXPECT_EQ(milliseconds, kFrameMilliseconds);
    const bool low = pass % 2 == 1;
    EXPECT_EQ(RowOf(screen, 5), low ? kLowTop : kHighTop);
    EXPECT_EQ(LastHigh(), low ? low_top : high_top);
    EXPECT_EQ(TableRanges(), low ? low_ranges : high_ranges);
  }
  // The + ends the seventh pause. The pass after it is computed without a wait, so the count stays
  // at 7.
  Keys({"+"});
  ASSERT_EQ(RunPass(modify), PassResult::GoOn);
  EXPECT_EQ(modify, 0.5005f);
  EXPECT_EQ(RunPass(modify), PassResult::GoOn);
  EXPECT_EQ(recorder.pauses.size(), 7u);
  EXPECT_NE(RowTrimmed(5).find("MODIFY .5005"), std::string::npos)
      << RowTrimmed(5);
}

// Presses a key at the first wait of the swing whose screen has `row` on row
// 5, as a user does who types while that pass is shown, and notes row 5 at
// every wait. The key is waiting at once: the frame must still run out.
class PressWhileShown final : public Device {
 public:
  PressWhileShown(std::string row, std::string key)
      : row_(std::move(row)), key_(std::move(key)) {}
  void Present(const ScreenCells&) override {}
  std::string PollKey() override { return std::exchange(pending_, ""); }
  std::string WaitKey() override {
    ADD_FAILURE() << "the search waited without end";
    return "S";
  }
  bool WaitForKey(int) override {
    shown.push_back(RowOf(ScreenModel(), 5));
    if (!pressed && shown.back() == row_) {
      pending_ = key_;
      pressed = true;
    }
    return !pending_.empty();
  }

  std::vector<std::string> shown;
  bool pressed = false;

 private:
  std::string row_;
  std::string key_;
  std::string pending_;
};

struct SwingPressCase {
  const char* name;
  std::string shown;  // row 5 when - is typed
  bool settles;       // within the next two passes
  std::string next;   // row 5 after the next pass
};

std::ostream& operator<<(std::ostream& out, const SwingPressCase& c) {
  return out << c.name;
}

class SwingPress : public GenerateTest,
                   public ::testing::WithParamInterface<SwingPressCase> {};

// In the swing shown from memory, - typed while a pass is on the screen is
// taken after that pass, at the end of its frame: after the low top MODIFY
// .4995 settles the search two passes later; after the high top it swings on.
TEST_P(SwingPress, TakesTheKeyAfterThePassOnTheScreen) {
  const SwingPressCase& c = GetParam();
  Load({1, 1, 1});
  PressWhileShown user(c.shown, "-");
  SetDevice(&user);
  float modify = StartGeneration();
  PassResult result = PassResult::GoOn;
  for (int pass = 1; pass <= 8 && !user.pressed; ++pass) {
    const auto begin = std::chrono::steady_clock::now();
    result = RunPass(modify);
    ASSERT_EQ(result, PassResult::GoOn);
    if (user.pressed)
      EXPECT_GE(std::chrono::steady_clock::now() - begin,
                std::chrono::milliseconds(kFrameMilliseconds - 1))
          << "the key cut its frame short";
  }
  ASSERT_TRUE(user.pressed) << "no pass showed " << c.shown;
  EXPECT_EQ(modify, 0.4995f);
  EXPECT_EQ(RunPass(modify), PassResult::GoOn);
  EXPECT_EQ(RowTrimmed(5), c.next);
  if (c.settles) {
    EXPECT_EQ(RunPass(modify), PassResult::Succeeded);
    EXPECT_FLOAT_EQ(TableHeader.bias, -0.9995f);
    EXPECT_EQ(TableRanges(), (Ranges{{1, 3}, {4, 6}, {7, 10}}));
  } else {
    EXPECT_EQ(Passes(modify, result, 200), 200);
    EXPECT_EQ(result, PassResult::GoOn);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EqualThirds, SwingPress,
    ::testing::Values(
        SwingPressCase{"AfterTheLowTop", kLowTop, true,
                       "TOP 11.5      BIAS-.9995    MODIFY .4995"},
        SwingPressCase{"AfterTheHighTop", kHighTop, false,
                       "TOP 9.999999  BIAS-.5005    MODIFY .4995"}),
    [](const auto& test) { return test.param.name; });

// A swing that a key typed during the last one began is not shown in step
// with that key: its first frame shows either of its two passes, so a user
// who types at a steady pace does not meet the same pass at every press.
TEST_F(GenerateTest, ASwingThatAKeyBeganStartsAtEitherPass) {
  std::vector<std::string> first_shown;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Load({1, 1, 1});
    PressWhileShown user(kHighTop, "-");
    SetDevice(&user);
    float modify = StartGeneration();
    while (!user.pressed) ASSERT_EQ(RunPass(modify), PassResult::GoOn);
    // Two passes computed with MODIFY .4995, then the swing from memory.
    const std::size_t waits = user.shown.size();
    for (int pass = 1; pass <= 4; ++pass)
      ASSERT_EQ(RunPass(modify), PassResult::GoOn);
    ASSERT_GT(user.shown.size(), waits);
    const std::string& first = user.shown[waits];
    ASSERT_TRUE(first == "TOP 9.999999  BIAS-.5005    MODIFY .4995" ||
                first == "TOP 11.4985   BIAS-1        MODIFY .4995")
        << first;
    first_shown.push_back(first);
    SetDevice(&device);
  }
  EXPECT_NE(std::count(first_shown.begin(), first_shown.end(), first_shown[0]),
            static_cast<long>(first_shown.size()))
      << "every swing began at " << first_shown[0];
}

// Pass 5 has already raised the bias to -.5 with the old MODIFY when the key is taken. Pass 6
// lowers it by .4995 to -.9995, and pass 7 reaches 10 + 3 x .0005 = 10.0015, whose whole part is
// 10.
TEST_F(GenerateTest, MinusAfterTheLowTopSucceedsTwoPassesLater) {
  Load({1, 1, 1});
  Keys({"", "", "", "", "-"});  // taken at the end of pass 5
  float modify = StartGeneration();
  PassResult result{};
  EXPECT_EQ(Passes(modify, result), 7);
  EXPECT_EQ(result, PassResult::Succeeded);
  EXPECT_EQ(modify, 0.4995f);
  EXPECT_FLOAT_EQ(TableHeader.bias, -0.9995f);
  EXPECT_EQ(TableRanges(), (Ranges{{1, 3}, {4, 6}, {7, 10}}));
}

// The bias is already -1 when the key is taken, so pass 5 falls short as before. It goes up to
// -.5005 and comes back to -1, again and again. The row now says MODIFY .4995 and so differs from
// both known rows.
TEST_F(GenerateTest, MinusAfterTheHighTopKeepsOscillating) {
  Load({1, 1, 1});
  Keys({"", "", "", "-"});  // taken at the end of pass 4, which showed 11.5
  float modify = StartGeneration();
  PassResult result{};
  EXPECT_EQ(Passes(modify, result, 500), 500);
  EXPECT_EQ(result, PassResult::GoOn);
  const std::string row = RowTrimmed(5);
  EXPECT_NE(row, kLowTop);
  EXPECT_NE(row, kHighTop);
}

TEST_F(GenerateTest, PlusRaisesModifyForTheNextPass) {
  Load({1, 1, 1});
  Keys({"+"});
  float modify = StartGeneration();
  RunPass(modify);
  EXPECT_EQ(RowTrimmed(5), "TOP 16        BIAS .5       MODIFY .5");
  // The key is taken after the row is drawn: pass 1 still shows .5, and pass 2 is the first to
  // take .5005 off the bias.
  EXPECT_EQ(modify, 0.5005f);
  RunPass(modify);
  // -.0005000234 needs an exponent; the zone advance then reaches column 43.
  EXPECT_EQ(RowTrimmed(5),
            "TOP 14.5      BIAS-5.000234E-04           MODIFY .5005");
}

struct StopCase {
  std::string key;
  // A stop must neither set the flag nor clear it, so both 0 and 1 are tried.
  float generated_before;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) {
  return out << "key " << c.key << ", generated " << c.generated_before;
}

class GenerateStop : public GenerateTest,
                     public ::testing::WithParamInterface<StopCase> {};

TEST_P(GenerateStop, KeepsTheLastPass) {
  Load({70, 25, 5});
  TableGenerated = GetParam().generated_before;
  // The empty poll lets pass 1 go on, and the key is taken at the end of pass 2.
  Keys({"", GetParam().key});
  GenerateRanges();
  EXPECT_EQ(device.KeysLeft(), 0u);
  // Pass 2 ran with bias .5 and had already moved it on.
  EXPECT_EQ(LastHigh(), 104.5f);
  EXPECT_EQ(TableHeader.bias, 0);
  EXPECT_EQ(TableRanges(), (Ranges{{1, 71}, {72, 98}, {99, 104}}));
  EXPECT_EQ(TableGenerated, GetParam().generated_before);
  EXPECT_EQ(RowTrimmed(5), "TOP 104.5     BIAS 0        MODIFY .5");
}

INSTANTIATE_TEST_SUITE_P(UpperAndLower, GenerateStop,
                         ::testing::Values(StopCase{"S", 0}, StopCase{"s", 0},
                                           StopCase{"S", 1}));

// A bias of 0 shows that two passes ran; an end at q would have left it at .5.
TEST_F(GenerateTest, LowerCaseQGoesOn) {
  Load({70, 25, 5});
  Keys({"q", "S"});
  GenerateRanges();
  EXPECT_EQ(TableHeader.bias, 0);
}

TEST_F(GenerateTest, UpperCaseQEndsWithTheScreenCleared) {
  Load({1, 1, 1});
  Keys({"", "", "Q"});
  EXPECT_THROW(GenerateRanges(), ProgramEnd);
  EXPECT_EQ(RowTrimmed(5), "");
  EXPECT_EQ(RowTrimmed(10), "");
}

TEST_F(GenerateTest, SuccessPausesThenOpensTheView) {
  Load({70, 25, 5});
  PauseRecorder recorder(device);
  SetDevice(&recorder);
  // Passes 1 to 4 poll; pass 5 succeeds. PgDn ends the pause and is left
  // for the view, which it leaves.
  Keys({"", "", "", "", keys::kPgDn});
  GenerateRanges();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(TableGenerated, 1);
  ASSERT_FALSE(recorder.pauses.empty());
  const auto& [milliseconds, screen] = recorder.pauses.front();
  EXPECT_EQ(milliseconds, 2000);
  EXPECT_EQ(RowOf(screen, 5), "TOP 101.5     BIAS-1        MODIFY .5");
  EXPECT_EQ(RowOf(screen, 6), "Successful completion");
  // The view drew the table.
  EXPECT_EQ(RowTrimmed(9).substr(0, 7), " 1 - 70");
}

TEST_F(GenerateTest, MinusResolvesTheOscillationThroughToTheView) {
  Load({1, 1, 1});
  // Five entries serve passes 1 to 5 and the empty one pass 6. PgDn then ends the pause after pass
  // 7 and leaves the view.
  Keys({"", "", "", "", "-", "", keys::kPgDn});
  GenerateRanges();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(TableGenerated, 1);
  EXPECT_FLOAT_EQ(TableHeader.bias, -0.9995f);
}

TEST_F(GenerateTest, EachCallStartsAfresh) {
  Load({70, 25, 5});
  // The + leaves MODIFY at .5005 in the first call; if that or the bias carried over, the row
  // checked below would differ.
  Keys({"+", "", "S"});
  GenerateRanges();
  Keys({"", "S"});
  GenerateRanges();
  // A fresh bias of 1 and MODIFY of .5: the same state as after two passes.
  EXPECT_EQ(TableHeader.bias, 0);
  EXPECT_EQ(RowTrimmed(5), "TOP 104.5     BIAS 0        MODIFY .5");
}

struct ErrorCase {
  const char* name;
  std::vector<float> shares;
  int error;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << c.name;
}

class GenerateError : public GenerateTest,
                      public ::testing::WithParamInterface<ErrorCase> {};

// An empty table ends with 11, and a share of 0 or less with 202.
TEST_P(GenerateError, EndsWithARunTimeError) {
  Load(GetParam().shares);
  try {
    GenerateRanges();
    FAIL() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    UncheckedInput, GenerateError,
    ::testing::Values(ErrorCase{"NoEntries", {}, 11},
                      ErrorCase{"AllSharesZero", {0, 0}, 202},
                      ErrorCase{"ShareOfZero", {0, 5}, 202},
                      ErrorCase{"NegativeShare", {-1, 2}, 202}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct RefusalCase {
  const char* name;
  // Result text and shares. The message quotes the text without trailing blanks, and leaves out
  // the brackets when there is none.
  std::vector<std::pair<std::string, float>> entries;
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.name;
}

class GenerateRefusal : public GenerateTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

// A share of 0 or less could never be given a die value: the table is
// refused at once, naming the first such entry, before any die is tried and
// before anything of the model changes.
TEST_P(GenerateRefusal, NamesTheFirstEntryWithoutSharesAndChangesNothing) {
  const auto& entries = GetParam().entries;
  TableHeader.records = static_cast<float>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryTable[i + 1].result = entries[i].first;
    EntryTable[i + 1].shares = entries[i].second;
    // This value, the die, the bias and the cursor row are marks that an early write would change.
    EntryTable[i + 1].high = 7;
  }
  TableHeader.die = 100;
  TableHeader.bias = -1;
  MoveCursor(17, 1);
  try {
    GenerateRanges();
    FAIL() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 202);
    EXPECT_EQ(error.message(), GetParam().message);
    EXPECT_EQ(error.module(), "GENERATE");
  }
  EXPECT_EQ(RowTrimmed(17), "") << "no die was written";
  EXPECT_EQ(CursorRow(), 17);
  EXPECT_EQ(TableHeader.die, 100);
  EXPECT_EQ(TableHeader.bias, -1);
  EXPECT_EQ(TableHeader.totalShares, 0);
  EXPECT_EQ(EntryTable[1].high, 7);
  EXPECT_EQ(TableGenerated, 0);
}

INSTANTIATE_TEST_SUITE_P(
    SharesOfZeroOrLess, GenerateRefusal,
    ::testing::Values(
        RefusalCase{"Zero",
                    {{"Copper coins ", 70},
                     {"Silver coins", 25},
                     {"Gold", 5},
                     {"Dragon hoard ", 0}},
                    "Entry 4 (Dragon hoard) has 0 shares; every result needs "
                    "more than 0"},
        RefusalCase{"FirstOfSeveral",
                    {{"A", 1}, {"B", 0}, {"C", -2}},
                    "Entry 2 (B) has 0 shares; every result needs more than 0"},
        RefusalCase{
            "Negative",
            {{"A", 3}, {"Cursed", -3}},
            "Entry 2 (Cursed) has -3 shares; every result needs more than 0"},
        RefusalCase{
            "NegativeFraction",
            {{"Rare", -0.5f}, {"B", 1}},
            "Entry 1 (Rare) has -.5 shares; every result needs more than 0"},
        RefusalCase{"NoText",
                    {{"A", 1}, {"", 0}},
                    "Entry 2 has 0 shares; every result needs more than 0"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A die above 10,000,000 would give ranges that overlap or leave gaps, as
// singles do not hold every whole number there: the die choice stops, before
// the screen is cleared and before any pass.
TEST_F(GenerateTest, DieAboveTenMillionIsARunTimeError) {
  const struct {
    const char* name;
    // In the second case the total is 10000001, so a share of 1 is worth just under 1 on a
    // d10000000 and a larger die would be needed. With 1 and 9999999 it is worth exactly 1, and
    // the die is accepted.
    std::vector<float> shares;
  } cases[] = {{"shares 1E+20 and 1", {1e20f, 1}},
               {"shares 1 and 10000000", {1, 10000000}},
               {"a tiny share", {1, 1e-30f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one screen, so rows left by the case before would show up in the checks.
    ClearViewport();
    Load(c.shares);
    EntryTable[1].low = 7;
    EntryTable[1].high = 42;
    MoveCursor(4, 1);
    try {
      GenerateRanges();
      ADD_FAILURE() << "no run-time error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 201);
      EXPECT_EQ(
          ErrorMessage(error.number()),
          "Rarest result too rare for an exact table (die above d10000000)");
    }
    // The rows from 4 on. The empty last one shows that the refused size is not written.
    const std::vector<std::string> written = {
        " 100", " 1000", " 10000", " 100000", " 1000000", " 1E+07", ""};
    for (std::size_t i = 0; i < written.size(); ++i)
      EXPECT_EQ(RowTrimmed(4 + static_cast<int>(i)), written[i])
          << "row " << 4 + i;
    // A pass would have put its bias heading in row 2.
    EXPECT_EQ(RowTrimmed(2), "");
    EXPECT_EQ(EntryTable[1].low, 7);
    EXPECT_EQ(EntryTable[1].high, 42);
    EXPECT_EQ(TableGenerated, 0);
  }
}

}  // namespace
