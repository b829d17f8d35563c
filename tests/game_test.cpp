// The game as a player meets it: what he types, what he sees, how it ends.
#include "transcript.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace oprychy
{
namespace
{

struct Case {
    const char *name;
    std::string input;
    std::vector<Step> screen; // what standard output shows after the title
    Ending ending = Ending::Death;
};

// A case's name in the test's name.
template <class C> std::string caseName(const testing::TestParamInfo<C> &info)
{
    return info.param.name;
}
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// A whole game: standard output byte for byte, the exit status, and standard
// error, which speaks only when the game cannot go on.
class Games : public testing::TestWithParam<Case>
{
};

TEST_P(Games, PlayToTheEnd)
{
    const Case &c = GetParam();
    const Result r = play(c.input);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(sameText(transcript(c.screen, c.ending), r.out));
    if (c.ending == Ending::Death) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, lines(noThugLine));
    }
}

// Worked games, turn by turn: HP, weapon and the three thugs at the top of
// each turn.  When the input ends, the last choice fights on until death.
const std::vector<Step> exactlyZero{newGame,
                                    T(96, 2, 7, 3, 5),
                                    T(68, 7, 12, 3, 5),
                                    T(63, 5, 12, 3, 8),
                                    T(47, 8, 12, 3, 11),
                                    T(44, 3, 12, 15, 11),
                                    T(0, 11, 12, 15, 26)};
const std::vector<Step> roundAndRound{newGame,
                                      T(96, 2, 7, 3, 5),
                                      T(90, 3, 7, 10, 5),
                                      T(80, 5, 7, 10, 15),
                                      T(66, 7, 22, 10, 15),
                                      T(46, 10, 22, 32, 15),
                                      T(16, 15, 22, 32, 47)};
const std::vector<Step> longest{newGame,
                                T(91, 3, 2, 5, 5),
                                T(81, 5, 2, 7, 5),
                                T(79, 2, 7, 7, 5),
                                T(51, 7, 12, 7, 5),
                                T(46, 5, 12, 7, 12),
                                M,
                                T(100, 12, 24, 7, 12),
                                M,
                                T(100, 24, 36, 7, 12),
                                M,
                                T(100, 36, 48, 7, 12),
                                M,
                                T(100, 48, 60, 7, 12),
                                M,
                                T(100, 12, 60, 7, 19),
                                T(62, 19, 60, 7, 26),
                                T(10, 26, 60, 7, 33),
                                T(3, 7, 60, 67, 33)};
// The longest game's moves, as its seed for the fuzzer holds them: thirteen
// won fights, then the fatal fourteenth, which any thug makes; here, the
// thirteen alone.
const std::string longestChoices = [] {
    const char *const seed = OPRYCHY_SEEDS_DIR "/longest";
    std::ifstream file(seed);
    const std::vector<std::string> moves{std::istream_iterator<std::string>(file), {}};
    if (moves.size() < 2) {
        std::cerr << "no game's moves in " << seed << '\n';
        std::abort();
    }
    std::string won = moves.front();
    for (std::size_t i = 1; i + 1 < moves.size(); ++i)
        won += ' ' + moves[i];
    return won;
}();

INSTANTIATE_TEST_SUITE_P(
    WorkedGames, Games,
    testing::Values(Case{"Thug1ThreeTimesMedkitThenOnToDeath", "1\n1\n1\n", std::vector{newGame} + thug1Then},
                    Case{"HpExactlyZeroIsAlive", "1\n1\n3\n3\n2\n3\n", exactlyZero},
                    Case{"WeakerWeaponThenTooWeakForThug2",
                         "1 1 3 3 2",
                         {newGame, T(96, 2, 7, 3, 5), T(68, 7, 12, 3, 5), T(63, 5, 12, 3, 8),
                          T(47, 8, 12, 3, 11), T(44, 3, 12, 15, 11)}},
                    Case{"SeventhFightKills", "1 2 3 1 2 3 1\n", roundAndRound},
                    Case{"NothingIsReadAfterDeath", "1 2 3 1 2 3 1 3 3 x\n", roundAndRound},
                    Case{"LongestGameDiesAtThug1", longestChoices + " 1\n", longest},
                    Case{"LongestGameDiesAtThug2", longestChoices + " 2\n", longest},
                    Case{"LongestGameDiesAtThug3", longestChoices + " 3\n", longest},
                    Case{"LongestGameInputEndsThug2FightsOn", longestChoices, longest}),
    caseName<Case>);

// Reading the choice: blanks, signs, zeros, what stops a number, and input
// that ends.
INSTANTIATE_TEST_SUITE_P(
    Reading, Games,
    testing::Values(
        Case{"OneWithoutLineFeedSixFights", "1", std::vector{newGame} + thug1Then},
        Case{"PlusSign", "+2\n", std::vector{newGame} + thug2Then},
        Case{"LeadingZero", "02\n", std::vector{newGame} + thug2Then},
        Case{"ManyLeadingZeros", "0000000000000000000000000003\n", std::vector{newGame} + thug3Then},
        Case{"AllSixBlanks", " \t\n\v\f\r\n\n   1\n", std::vector{newGame} + thug1Then},
        Case{"CarriageReturnLineFeed", "1\r\n3\r\n",
             std::vector{newGame, T(96, 2, 7, 3, 5)} + std::vector{T(81, 5, 7, 3, 8), T(65, 8, 7, 3, 11),
                                                                   T(43, 11, 7, 3, 14), T(15, 14, 7, 3, 17)}},
        Case{"TwoNumbersOnALineTwoTurns", "1 3\n",
             std::vector{newGame, T(96, 2, 7, 3, 5)} + std::vector{T(81, 5, 7, 3, 8), T(65, 8, 7, 3, 11),
                                                                   T(43, 11, 7, 3, 14), T(15, 14, 7, 3, 17)}},
        Case{"LettersAfterDigitsLastChoiceStands", "2abc\n1\n", std::vector{newGame} + thug2Then},
        Case{"DecimalPointStopsTheNumber", "1.5\n", std::vector{newGame} + thug1Then},
        Case{"Zero", "0\n1\n", std::vector{newGame, R} + thug1Then},
        Case{"MinusOne", "-1\n1\n", std::vector{newGame, R} + thug1Then},
        Case{"Four", "4\n3\n", std::vector{newGame, R} + thug3Then},
        Case{"MinusZero", "-0\n3", std::vector{newGame, R} + thug3Then},
        Case{"RebukesDoNotRepeatTheTurn", "5 0 -7\n2\n", std::vector{newGame, R, R, R} + thug2Then},
        Case{"SignAloneAfterAChoiceLastChoiceStands", "3\n-\n2\n", std::vector{newGame} + thug3Then}),
    caseName<Case>);

// The 32-bit range, where the game's own rule meets the library's reading:
// the largest number is a number like any other, and no thug; one past it
// is no number, and the choice before it stands, not the limit that the
// library stores in its place.  (Which texts are in the range and which are
// past it, with signs, zeros and digits after, is the library's reading:
// the property test holds the game to it for any mix of them, and the
// page's own reader is held to it in tests/streams_test.cpp.)
INSTANTIATE_TEST_SUITE_P(Range, Games,
                         testing::Values(Case{"LargestIntIsNoThug", "2147483647\n2\n",
                                              std::vector{newGame, R} + thug2Then},
                                         Case{"PastLargestIntLastChoiceStands", "3\n2147483648\n",
                                              std::vector{newGame} + thug3Then}),
                         caseName<Case>);

// No number where a thug number is wanted, and none from before: the game
// ends at once with status 1 and a word on standard error.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, Games,
    testing::Values(
        Case{"EmptyInput", "", {newGame}, Ending::NoNumber},
        Case{"OnlyBlanks", "  \n\t\n", {newGame}, Ending::NoNumber},
        Case{"Letters", "abc\n", {newGame}, Ending::NoNumber},
        Case{"PlusAlone", "+\n", {newGame}, Ending::NoNumber},
        Case{"MinusAlone", "-", {newGame}, Ending::NoNumber},
        Case{"SignThenBlank", "+ 2\n", {newGame}, Ending::NoNumber},
        Case{"NulByte",
             std::string("\0"
                         "1\n",
                         3),
             {newGame},
             Ending::NoNumber},
        Case{"NonAsciiByte",
             "\xc5\x82"
             "1\n",
             {newGame},
             Ending::NoNumber},
        Case{"HexIsZeroThenNothing", "0x2\n", {newGame, R}, Ending::NoNumber},
        Case{"InputEndsAfterAWrongNumber", "7\n", {newGame, R}, Ending::NoNumber},
        Case{"WrongNumberAfterAFight", "2\n0x2\n", {newGame, T(91, 3, 2, 5, 5), R}, Ending::NoNumber}),
    caseName<Case>);

// The screen is there before the game waits: over a pipe kept open, each
// screen arrives in full before the next line is typed.
TEST(Prompt, EachScreenArrivesBeforeTheGameWaits)
{
    Game game;
    std::string shown = lines(titleLine + turn(100, 1, 2, 3, 5));
    ASSERT_TRUE(sameText(shown, game.waitOutput(shown)));
    game.send("1\n");
    shown += lines(turn(96, 2, 7, 3, 5));
    ASSERT_TRUE(sameText(shown, game.waitOutput(shown)));
    game.send("4\n");
    shown += lines(rebukeLine);
    ASSERT_TRUE(sameText(shown, game.waitOutput(shown)));
    game.send("1\n");
    shown += lines(turn(68, 7, 12, 3, 5));
    ASSERT_TRUE(sameText(shown, game.waitOutput(shown)));

    const Result r = game.finish();
    EXPECT_TRUE(sameText(transcript(std::vector{newGame, T(96, 2, 7, 3, 5), R} +
                                    std::vector(thug1Then.begin() + 1, thug1Then.end())),
                         r.out));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
}

// Output that cannot be written is a failure, found before the game would
// wait for a player who cannot see it, and never reported as success.
struct LostOutput {
    const char *name;
    Output output;
    bool inputOpen; // nothing typed yet, the input kept open
};

void PrintTo(const LostOutput &c, std::ostream *os)
{
    *os << c.name;
}

class LostOutputs : public testing::TestWithParam<LostOutput>
{
};

TEST_P(LostOutputs, EndWithStatus1)
{
    const LostOutput &c = GetParam();
    Game game(c.output);
    if (!c.inputOpen)
        game.send("1\n2\n");
    const Result r = c.inputOpen ? game.wait(20s) : game.finish(20s);
    ASSERT_FALSE(r.timedOut) << "the game waited for input it could not ask for";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, lines(lostOutputLine));
}

INSTANTIATE_TEST_SUITE_P(Output, LostOutputs,
                         testing::Values(LostOutput{"DiskFullAtFirstPrompt", Output::DevFull, true},
                                         LostOutput{"DiskFullToTheEnd", Output::DevFull, false},
                                         LostOutput{"ClosedAtFirstPrompt", Output::Closed, true},
                                         LostOutput{"ClosedToTheEnd", Output::Closed, false},
                                         LostOutput{"ReaderGoneAtFirstPrompt", Output::Broken, true},
                                         LostOutput{"ReaderGoneToTheEnd", Output::Broken, false}),
                         caseName<LostOutput>);

// Where the reader has gone and SIGPIPE is left as a shell leaves it, the
// game ends by it, as cat does, and says nothing.  (A Windows build has no
// such signal: there the write fails, as above.)
TEST(LostOutput, ReaderGoneEndsTheGameBySigpipe)
{
    if (newline() != "\n")
        GTEST_SKIP() << "no SIGPIPE on Windows";
    Game game(Output::Gone);
    game.send("1\n2\n");
    const Result r = game.finish(20s);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, SIGPIPE);
    EXPECT_EQ(r.err, "");
}

// A read that fails is no end of the input: the game says so on standard
// error and ends with status 1, before a choice and after one, where the end
// of the input would play on.  The end itself (nothing at all) is no
// failure.
struct LostInput {
    const char *name;
    Input input;
    std::string typed;        // sent before the connection is reset
    std::vector<Step> screen; // what standard output shows by then
    std::string err = lostInputLine;
};

void PrintTo(const LostInput &c, std::ostream *os)
{
    *os << c.name;
}

class LostInputs : public testing::TestWithParam<LostInput>
{
};

TEST_P(LostInputs, EndWithStatus1)
{
    const LostInput &c = GetParam();
    if (c.input == Input::Connection && !loopback())
        GTEST_SKIP() << "no loopback here (a network namespace of its own?): no connection to break off";
    Game game(Output::Pipe, c.input);
    if (c.input == Input::Connection) {
        // The connection breaks off while the game waits for the next choice.
        game.send(c.typed);
        const std::string shown = transcript(c.screen, Ending::NoNumber);
        ASSERT_TRUE(sameText(shown, game.waitOutput(shown)));
        game.resetInput();
    }
    const Result r = game.wait(20s);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(sameText(transcript(c.screen, Ending::NoNumber), r.out));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, lines(c.err));
}

INSTANTIATE_TEST_SUITE_P(
    Input, LostInputs,
    testing::Values(
        LostInput{"AFolder", Input::Folder, "", {newGame}},
        LostInput{"ConnectionResetAtFirstPrompt", Input::Connection, "", {newGame}},
        LostInput{"ConnectionResetAfterAChoice", Input::Connection, "1\n", {newGame, T(96, 2, 7, 3, 5)}},
        LostInput{"DevNullIsTheEndNotAFailure", Input::DevNull, "", {newGame}, noThugLine}),
    caseName<LostInput>);

} // namespace
} // namespace oprychy
