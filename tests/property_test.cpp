// Whatever is typed, the game ends, and it plays the game that was typed.
//
// An oracle reads each input on its own, with the standard library's own
// reading (an istringstream, >> into an int, until the first read that
// yields nothing), and says which thug each turn must fight and how many
// rebukes come before it, and whether the game must end by the player's
// death or for want of a thug number.  The transcript is then read back,
// turn by turn, and every turn is checked against the rules of a fight.
//
// The inputs are random mixes of the hard pieces: signs alone, hex, numbers
// at and past both ends of the 32-bit range, zeros before them, bytes that
// are no text, line ends of every kind.  The seed is printed on failure;
// OPRYCHY_SEED repeats a run and OPRYCHY_RUNS sets how many inputs are tried.
// OPRYCHY_REPLAY names a folder whose files are played the same way (the
// fuzzer's finds); by default the fuzzer's seeds are.
#include "transcript.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>

namespace oprychy
{
namespace
{

constexpr int defaultRuns = 300;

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
                        std::string("+0"),
                        std::string("-00"),
                        std::string("-0003"),
                        std::string("+"),
                        std::string("-"),
                        std::string("0x2"),
                        std::string("2147483647"),
                        std::string("2147483648"),
                        std::string("-2147483648"),
                        std::string("-2147483649"),
                        std::string("21474836470"),
                        std::string("-21474836480"),
                        std::string("-2147483648999"),
                        std::string("0000000000002147483647"),
                        std::string("-0000000000002147483648"),
                        std::string("-00000000000021474836480"),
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

// The oracle: every number the input yields, read by the standard library,
// up to the first read that yields none.
std::vector<int> numbersIn(const std::string &input)
{
    std::istringstream in(input);
    std::vector<int> numbers;
    for (int n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// What a prompt leads to: rebukes for the wrong numbers, then a fight with a
// thug, or, when no number comes and no thug was chosen, the end of the game.
struct Answer {
    int rebukes = 0;
    std::optional<int> thug; // 1 to 3
};

class Player
{
  public:
    explicit Player(std::vector<int> numbers) : numbers_(std::move(numbers)) {}
    Answer answer()
    {
        Answer a;
        for (;;) {
            if (next_ == numbers_.size()) {
                // No more numbers: the last choice stands, if there is one.
                if (last_ >= 1 && last_ <= 3)
                    a.thug = last_;
                return a;
            }
            last_ = numbers_[next_++];
            if (last_ >= 1 && last_ <= 3) {
                a.thug = last_;
                return a;
            }
            ++a.rebukes;
        }
    }

  private:
    std::vector<int> numbers_;
    std::size_t next_ = 0;
    int last_ = 0; // nothing read yet
};

struct Shown {
    int HP, B;
    std::array<int, 3> N;
};

// Reads the screens back out of a transcript.
class Screen
{
  public:
    explicit Screen(std::string text) : text_(std::move(text)) {}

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
        EXPECT_GT(at_, from) << "a number was expected" << here();
        return at_ > from ? std::stoi(text_.substr(from, at_ - from)) : -1;
    }
    std::optional<Shown> turn()
    {
        Shown s{};
        if (!take("Twoje HP"))
            return std::nullopt;
        s.HP = number();
        EXPECT_TRUE(take(", twoja bron")) << here();
        s.B = number();
        EXPECT_TRUE(take("\nJest 3 oprychow. Pierwszy zadaje ")) << here();
        s.N[0] = number();
        EXPECT_TRUE(take(" obrazen drugi ")) << here();
        s.N[1] = number();
        EXPECT_TRUE(take(",a trzeci ")) << here();
        s.N[2] = number();
        EXPECT_TRUE(take("\n" + rulesAndPrompt)) << here();
        return s;
    }
    int rebukes()
    {
        int n = 0;
        while (take(rebukeLine))
            ++n;
        return n;
    }
    bool atEnd() const { return at_ == text_.size(); }
    std::size_t at() const { return at_; }
    // What the game wrote where the reading has come to: the line before,
    // and what follows, a line feed shown as $.
    std::string here() const
    {
        std::size_t from = at_;
        for (int back = 0; back < 2 && from > 0; ++back) {
            const auto p = text_.rfind('\n', from - 1);
            from = p == std::string::npos ? 0 : p;
        }
        if (from > 0)
            ++from;
        std::string shown = text_.substr(from, at_ - from) + " <here> " + text_.substr(at_, 160);
        for (char &c : shown)
            if (c == '\n')
                c = '$';
        return "; the game wrote, at byte " + std::to_string(at_) + ": " + shown;
    }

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
    Screen screen(unixLines(r.out));
    ASSERT_TRUE(screen.take(titleLine));
    Player player(numbersIn(input));

    auto now = screen.turn();
    ASSERT_TRUE(now) << "no first turn";
    EXPECT_EQ(now->HP, 100);
    EXPECT_EQ(now->B, 1);
    EXPECT_EQ(now->N, (std::array{2, 3, 5}));
    for (int fight = 1;; ++fight) {
        const Answer a = player.answer();
        ASSERT_EQ(screen.rebukes(), a.rebukes) << "rebukes before fight " << fight << screen.here();
        if (!a.thug) {
            EXPECT_TRUE(screen.atEnd()) << "the game went on with no thug chosen" << screen.here();
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, lines(noThugLine));
            return;
        }
        ASSERT_LE(fight, 14) << "a 14th fight was survived";

        // The fight by the rules: he strikes back once for each of the
        // player's blows, the last one too.
        const int k = *a.thug - 1;
        const int D = now->N[k];
        const int damage = D * (1 + (D - 1) / now->B);
        if (damage > now->HP) {
            EXPECT_TRUE(screen.take(gameOverText))
                << "fight " << fight << " with thug " << k + 1 << " should kill" << screen.here();
            EXPECT_TRUE(screen.atEnd()) << "the game wrote on after its end" << screen.here();
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            return;
        }
        const bool medkit = D % 6 == 0;
        EXPECT_EQ(screen.take(medkitLine), medkit) << "medkit after fight " << fight << screen.here();
        const auto after = screen.turn();
        ASSERT_TRUE(after) << "fight " << fight << " with thug " << k + 1
                           << " is survived, but no turn follows" << screen.here();
        EXPECT_EQ(after->HP, medkit ? 100 : now->HP - damage) << "HP after fight " << fight << screen.here();
        EXPECT_EQ(after->B, D) << "the weapon is not the beaten thug's" << screen.here();
        for (int j = 0; j < 3; ++j) {
            // His friend comes in, stronger by the thug before him in the
            // round 3, 1, 2; the others stay.
            EXPECT_EQ(after->N[j], j == k ? D + now->N[(k + 2) % 3] : now->N[j])
                << "thug " << j + 1 << " after fight " << fight << " with thug " << k + 1 << screen.here();
        }
        now = after;
    }
}

int runsWanted()
{
    const char *given = std::getenv("OPRYCHY_RUNS");
    return given && *given ? std::atoi(given) : defaultRuns;
}

TEST(AnyInput, PlaysTheGameTyped)
{
    const char *given = std::getenv("OPRYCHY_SEED");
    const unsigned seed =
        given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    const int runs = runsWanted();
    for (int run = 0; run < runs && !HasFailure(); ++run) {
        const std::string input = randomInput(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (OPRYCHY_SEED=" + std::to_string(seed) + "), run " +
                     std::to_string(run) + ", input " + testing::PrintToString(input));
        checkGame(input);
    }
}

// Files of input played the same way: the fuzzer's seeds, or the inputs it
// kept (OPRYCHY_REPLAY).  Every file is played, and each disagreement is
// reported with its file.
TEST(AnyInput, PlaysTheGameInEachFile)
{
    const char *given = std::getenv("OPRYCHY_REPLAY");
    const std::filesystem::path folder = given && *given ? given : OPRYCHY_SEEDS_DIR;
    int played = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.txt")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), {}};
        SCOPED_TRACE("input file " + entry.path().string() + ": " + testing::PrintToString(input));
        checkGame(input);
        ++played;
    }
    EXPECT_GT(played, 0) << "no input in " << folder;
    std::cout << "played " << played << " inputs from " << folder << '\n';
}

} // namespace
} // namespace oprychy
