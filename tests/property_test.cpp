// Whatever is typed, the game ends, and every turn on the way keeps the
// game's laws.  The inputs are random mixes of the hard pieces: signs alone,
// hex, numbers past the 32-bit range, bytes that are no text, line ends of
// every kind.  The seed is printed on failure; OPRYCHY_SEED repeats a run.
#include "transcript.hpp"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace oprychy
{
namespace
{

constexpr int runs = 300;

// The thug numbers stand twice, so that games get somewhere before they end.
const std::array pieces{std::string("1"),
                        std::string("2"),
                        std::string("3"),
                        std::string("1"),
                        std::string("2"),
                        std::string("3"),
                        std::string("0"),
                        std::string("-1"),
                        std::string("4"),
                        std::string("+2"),
                        std::string("02"),
                        std::string("-0"),
                        std::string("+"),
                        std::string("-"),
                        std::string("0x2"),
                        std::string("2147483647"),
                        std::string("2147483648"),
                        std::string("-2147483649"),
                        std::string("123456789012345678901234567890"),
                        std::string("0000000000003"),
                        std::string("abc"),
                        std::string("3x"),
                        std::string(1, '\0'),
                        std::string("\xff"),
                        std::string("\xc5\x82"),
                        std::string("1.5")};
const std::array gaps{std::string(" "),  std::string("\n"), std::string("\r\n"),   std::string("\t"),
                      std::string("\f"), std::string("\v"), std::string("  \n\n"), std::string("")};

std::string randomInput(std::mt19937 &random)
{
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), gap(0, gaps.size() - 1);
    std::string input;
    for (int n = length(random); n > 0; --n)
        input += pieces[piece(random)] + gaps[gap(random)];
    return input;
}

struct Shown {
    int HP, B;
    std::array<int, 3> N;
};

// Reads the screens back out of a transcript and checks them against the
// game's laws on the way.
class Reader
{
  public:
    explicit Reader(std::string text) : text_(std::move(text)) {}

    bool take(std::string_view s)
    {
        if (text_.compare(at_, s.size(), s) != 0)
            return false;
        at_ += s.size();
        return true;
    }
    int number()
    {
        const std::size_t from = at_;
        while (at_ < text_.size() && at_ - from < 4 && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        EXPECT_GT(at_, from) << "a number was expected at byte " << from;
        return at_ > from ? std::stoi(text_.substr(from, at_ - from)) : -1;
    }
    std::optional<Shown> turn()
    {
        Shown s{};
        if (!take("Twoje HP"))
            return std::nullopt;
        s.HP = number();
        EXPECT_TRUE(take(", twoja bron"));
        s.B = number();
        EXPECT_TRUE(take("\nJest 3 oprychow. Pierwszy zadaje "));
        s.N[0] = number();
        EXPECT_TRUE(take(" obrazen drugi "));
        s.N[1] = number();
        EXPECT_TRUE(take(",a trzeci "));
        s.N[2] = number();
        EXPECT_TRUE(take("\n" + rulesAndPrompt));
        return s;
    }
    bool atEnd() const { return at_ == text_.size(); }
    std::size_t at() const { return at_; }

  private:
    std::string text_;
    std::size_t at_ = 0;
};

// The transcript with its line ends as the game writes them on Linux.
std::string unixLines(const std::string &out)
{
    if (newline() == "\n")
        return out;
    std::string s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        EXPECT_FALSE(out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) << "a bare line feed";
        s += out[i];
    }
    return s;
}

void checkGame(const std::string &input)
{
    const Result r = play(input, Output::Pipe, 20s);
    ASSERT_FALSE(r.timedOut);
    Reader screen(unixLines(r.out));
    ASSERT_TRUE(screen.take(titleLine));

    std::optional<Shown> before;
    bool medkit = false;
    int turns = 0;
    for (;;) {
        const auto now = screen.turn();
        ASSERT_TRUE(now) << "a turn was expected at byte " << screen.at();
        ++turns;
        ASSERT_LE(turns, 14) << "a 14th fight was survived";
        EXPECT_GE(now->HP, 0);
        EXPECT_LE(now->HP, 100);
        EXPECT_GE(now->B, 1);
        for (int n : now->N) {
            EXPECT_GE(n, 2);
            EXPECT_LE(n, 122);
        }
        if (!before) {
            EXPECT_EQ(now->HP, 100);
            EXPECT_EQ(now->B, 1);
            EXPECT_EQ(now->N, (std::array{2, 3, 5}));
        } else {
            // One thug was fought: his friend is stronger, the others stay,
            // and his weapon is now the player's.
            int risen = 0;
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(now->N[k], before->N[k]) << "a thug grew weaker";
                if (now->N[k] != before->N[k]) {
                    ++risen;
                    EXPECT_EQ(now->B, before->N[k]) << "the weapon is not the beaten thug's";
                }
            }
            EXPECT_EQ(risen, 1);
            if (medkit) {
                EXPECT_EQ(now->HP, 100);
            }
        }
        before = now;

        while (screen.take(rebukeLine)) {
        }
        if (screen.atEnd()) {
            EXPECT_EQ(r.exitCode, 1) << "the game stopped without its last words";
            EXPECT_EQ(r.err, lines(noThugLine));
            return;
        }
        if (screen.take(gameOverText)) {
            EXPECT_TRUE(screen.atEnd()) << "the game wrote on after its end";
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            return;
        }
        medkit = screen.take(medkitLine);
    }
}

TEST(AnyInput, EndsAndKeepsTheLaws)
{
    const char *given = std::getenv("OPRYCHY_SEED");
    const unsigned seed =
        given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    for (int run = 0; run < runs && !HasFailure(); ++run) {
        const std::string input = randomInput(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (OPRYCHY_SEED=" + std::to_string(seed) + "), run " +
                     std::to_string(run) + ", input " + testing::PrintToString(input));
        checkGame(input);
    }
}

} // namespace
} // namespace oprychy
