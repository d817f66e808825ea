// The speaker's tone queue and the bell.
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace zumbrix::testing {
namespace {

// Plays tones against the host's simulated clock and compares the events it records, each stamped
// in tenths of a millisecond. Durations count ticks of 1/18.2 second, so one tick is 54.945 ms and
// a tone that waited for it is stamped 549. GoogleTest builds a new fixture for each test, so no
// tone carries over.
class Speaker : public ::testing::Test, public ServicesFixture {};

TEST_F(Speaker, ASecondToneWaitsForTheFirstAndTheCallerGoesOn) {
  sv.Sound(440, 1);
  EXPECT_EQ(host.clockMs, 0);  // the first call returns at once
  sv.Sound(880, 1);
  EXPECT_NEAR(host.clockMs, 1000 / 18.2, 1e-9);  // about one tick later
  EXPECT_EQ(host.events, (std::vector<std::string>{"0 tone 440 1", "549 tone 880 1"}));
}

TEST_F(Speaker, DurationZeroSilencesAtOnceWhateverTheFrequency) {
  sv.Sound(440, 18.2);
  // 20 Hz with a duration of 1 fails with 5; a duration of zero gets past that check.
  sv.Sound(20, 0);
  EXPECT_EQ(host.events.back(), "0 quiet");
  sv.Sound(440, 1);  // nothing left to wait for
  EXPECT_EQ(host.clockMs, 0);
}

TEST_F(Speaker, BadTonesFailBeforeAnythingSounds) {
  const std::pair<double, double> bad[] = {{20, 1},   {36, 1},        {-440, 1},
                                           {440, -1}, {440, 65535.5}, {440, 70000}};
  for (const auto& tone : bad)
    EXPECT_EQ(FailureOf([&] { sv.Sound(tone.first, tone.second); }), 5)
        << tone.first << " " << tone.second;
  EXPECT_EQ(FailureOf([&] { sv.Sound(32768, 1); }), 6);  // not a 16-bit number at all
  // Just inside both limits: 36 fails but 37 passes, and 65535.5 fails but 65535.4 passes.
  EXPECT_EQ(FailureOf([&] { sv.Sound(37, 65535.4); }), 0);
  EXPECT_EQ(FailureOf([&] { sv.Sound(40000, 0); }), 0);
  EXPECT_EQ(host.events.front(), "0 fail 5");
}

TEST_F(Speaker, DurationsAreTracedInTheirShortestForm) {
  sv.Sound(100, 0.5);
  sv.Sound(30000, 2.25);
  EXPECT_EQ(host.events[0], "0 tone 100 0.5");
  EXPECT_EQ(host.events[1].substr(host.events[1].find(' ')), " tone 30000 2.25");
}

TEST_F(Speaker, BeepWaitsForTheToneThatIsPlaying) {
  sv.Sound(1000, 18.2);
  sv.Beep();
  EXPECT_NEAR(host.clockMs, 1000, 1e-9);
  EXPECT_EQ(host.events.back(), "10000 beep");
}

}  // namespace
}  // namespace zumbrix::testing
