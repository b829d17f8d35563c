// Mountains of input: the game reads them through without storing them, and
// gives the same game as a short input would.
#include "transcript.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace oprychy
{
namespace
{

struct Flood {
    const char *name;
    std::string first; // sent first, then
    std::string piece; // this, `times` times over, and then
    int times;
    std::string last;
    // The game it must give: made when its test runs, not when the table
    // is (a million rebukes are 24 MB, which every test of this program,
    // and every game it starts, would carry).
    std::vector<Step> (*screen)();
    Ending ending = Ending::Death;
};

void PrintTo(const Flood &c, std::ostream *os)
{
    *os << c.name;
}
std::string floodName(const testing::TestParamInfo<Flood> &info)
{
    return info.param.name;
}

std::string mixedBlanks()
{
    std::string s;
    for (int i = 0; i < 1 << 20; ++i)
        s += " \t\n "[(i * 7 + i / 3) % 4];
    return s;
}

std::vector<Step> rebukes(int n)
{
    return std::vector<Step>(std::size_t(n), R);
}

class Floods : public testing::TestWithParam<Flood>
{
};

TEST_P(Floods, SameGameAsEver)
{
    const Flood &c = GetParam();
    Game game;
    game.send(c.first);
    // The pieces go out a megabyte at a time, as a pipe from a file would bring them.
    const int perChunk = std::max(1, (1 << 20) / int(c.piece.size()));
    std::string chunk;
    for (int i = 0; i < perChunk; ++i)
        chunk += c.piece;
    int left = c.times;
    for (; left >= perChunk; left -= perChunk)
        game.send(chunk);
    for (; left > 0; --left)
        game.send(c.piece);
    game.send(c.last);
    const Result r = game.finish(300s);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(sameText(transcript(c.screen(), c.ending), r.out));
    EXPECT_EQ(r.exitCode, c.ending == Ending::Death ? 0 : 1);
    EXPECT_EQ(r.err, c.ending == Ending::Death ? "" : lines(noThugLine));
}

INSTANTIATE_TEST_SUITE_P(
    LargeInputs, Floods,
    testing::Values(Flood{"ThreeHundredMegabytesOfBlanksThenOne", "", mixedBlanks(), 300, "1\n",
                          [] { return std::vector{newGame} + thug1Then; }},
                    Flood{"MillionLeadingZerosStillThree", "", std::string(1'000'000, '0'), 1, "3\n",
                          [] { return std::vector{newGame} + thug3Then; }},
                    Flood{"TenMillionDigitsIsNoNumber", "", std::string(1'000'000, '9'), 10, "\n1\n",
                          [] { return std::vector{newGame}; }, Ending::NoNumber},
                    Flood{"MillionWrongNumbersMillionRebukes", "", "4\n", 1'000'000, "2\n",
                          [] { return std::vector{newGame} + rebukes(1'000'000) + thug2Then; }},
                    Flood{"MillionNumbersPastTheRangeAfterAChoice", "3\n", "99999999999 ", 1'000'000, "2\n",
                          [] { return std::vector{newGame} + thug3Then; }}),
    floodName);

} // namespace
} // namespace oprychy
