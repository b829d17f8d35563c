// What a player sees, built from the game's texts and the state of each turn,
// so that a test reads like the game: a turn with HP 96, weapon 2 and thugs
// 7, 3 and 5, then a medkit, then death.
#pragma once

#include "game.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace oprychy
{

// Where the game did not write what was wanted: the first line that differs,
// numbered, with the two lines before it, on both sides; never two whole
// transcripts.  (A line is shown to its line feed, which is the \n at its
// end; one that runs on without one is said to.)
inline testing::AssertionResult sameText(const std::string &wanted, const std::string &got)
{
    if (wanted == got)
        return testing::AssertionSuccess();
    const auto at = std::size_t(std::mismatch(wanted.begin(), wanted.end(), got.begin(), got.end()).first -
                                wanted.begin());
    const auto line = 1 + std::size_t(std::count(wanted.begin(), wanted.begin() + long(at), '\n'));
    // Back to the start of that line, and of the two before it: the two
    // sides are the same up to there.
    auto lineStart = [&](std::size_t from) {
        const auto p = from == 0 ? std::string::npos : wanted.rfind('\n', from - 1);
        return p == std::string::npos ? 0 : p + 1;
    };
    auto start = lineStart(at);
    auto first = line;
    for (int back = 0; back < 2 && start > 0; ++back, --first)
        start = lineStart(start - 1);
    auto show = [&](const std::string &text) {
        std::string shown;
        auto begin = start;
        auto n = first;
        for (; n <= line + 1 && begin < text.size(); ++n) {
            auto end = text.find('\n', begin);
            const bool whole = end != std::string::npos;
            end = whole ? end + 1 : text.size();
            std::string piece = text.substr(begin, std::min<std::size_t>(end - begin, 240));
            if (whole)
                piece.back() = '$';
            shown += "  " + std::to_string(n) + (n == line ? " > " : " : ") + piece + "\n";
            begin = end;
        }
        if (n <= line + 1)
            shown += "  " + std::to_string(n) + (n == line ? " > " : " : ") + "(the end of the text)\n";
        return shown;
    };
    return testing::AssertionFailure()
           << "the text differs at line " << line << ", byte " << at << " (" << wanted.size()
           << " bytes wanted, " << got.size() << " written; $ is a line feed)\n"
           << "wanted:\n"
           << show(wanted) << "written:\n"
           << show(got);
}

// The game's texts, as the player reads them.
inline const std::string titleLine = "Uciekaj przed oprychami! Ekran przesuwa sie w dol\\/\n";
inline const std::string rulesAndPrompt =
    "Po zabiciu oprycha dostajesz jego bron,\n"
    "ale przybywa jego przyjaciel ktory go pomsci (albo nie pomsci).\n"
    "Oprych moze miec apteczke ktora przejmiesz razem z jego bronia.\n"
    "Kazdy oprych ma tyle HP ile zadaje obrazen, walczymy na smierc i zycie.\n"
    "Wpisz numer oprycha aby z nim walczyc.\n";
inline const std::string rebukeLine = "Jestes glupi, albo slepy. Nie ma takiego oprycha!\n";
inline const std::string medkitLine = "Znalazles apteczke!\n";
inline const std::string gameOverText = "Padles. Koniec gry.";
inline const std::string noThugLine = "oprychy: nie podano numeru oprycha, koniec gry.\n";
inline const std::string lostOutputLine = "oprychy: nie mozna pisac na standardowe wyjscie.\n";
inline const std::string lostInputLine = "oprychy: nie mozna czytac standardowego wejscia.\n";

// One thing that happens on the screen.
struct Step {
    enum Kind { Turn, Rebuke, Medkit } kind;
    int HP = 0, B = 0, first = 0, second = 0, third = 0;
};

// A turn begins: the player has HP and weapon B, the thugs these strengths.
inline Step T(int HP, int B, int first, int second, int third)
{
    return {Step::Turn, HP, B, first, second, third};
}
inline const Step R{Step::Rebuke}; // "no such thug"
inline const Step M{Step::Medkit}; // a medkit was found

// The screen of one turn.
inline std::string turn(int HP, int B, int first, int second, int third)
{
    return "Twoje HP" + std::to_string(HP) + ", twoja bron" + std::to_string(B) +
           "\nJest 3 oprychow. Pierwszy zadaje " + std::to_string(first) + " obrazen drugi " +
           std::to_string(second) + ",a trzeci " + std::to_string(third) + "\n" + rulesAndPrompt;
}

enum class Ending { Death, NoNumber };

// Everything the game writes to standard output, from the title on, in the
// line ends of the game under test.
inline std::string transcript(const std::vector<Step> &steps, Ending ending = Ending::Death)
{
    std::string s = titleLine;
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Turn:
            s += turn(step.HP, step.B, step.first, step.second, step.third);
            break;
        case Step::Rebuke:
            s += rebukeLine;
            break;
        case Step::Medkit:
            s += medkitLine;
            break;
        }
    }
    if (ending == Ending::Death)
        s += gameOverText;
    return lines(s);
}

inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first turn of every game.
inline const Step newGame = T(100, 1, 2, 3, 5);

// The turns after the first of the games that go on with one thug to the end,
// as when the input ends after choosing him: each fight meets him stronger by
// the thug before him in the round 3, 1, 2.
inline const std::vector<Step> thug1Then{T(96, 2, 7, 3, 5),    T(68, 7, 12, 3, 5),  M,
                                         T(100, 12, 17, 3, 5), T(66, 17, 22, 3, 5), T(22, 22, 27, 3, 5)};
inline const std::vector<Step> thug2Then{T(91, 3, 2, 5, 5),  T(81, 5, 2, 7, 5),   T(67, 7, 2, 9, 5),
                                         T(49, 9, 2, 11, 5), T(27, 11, 2, 13, 5), T(1, 13, 2, 15, 5)};
inline const std::vector<Step> thug3Then{T(75, 5, 2, 3, 8), T(59, 8, 2, 3, 11), T(37, 11, 2, 3, 14),
                                         T(9, 14, 2, 3, 17)};

} // namespace oprychy
