// oprychy - run from the thugs.
//
// Three thugs stand before you.  Pick one by number and fight him to the
// death: beat him and his weapon is yours, maybe a medkit too, but his
// stronger friend comes to avenge him.  Nobody outruns the thugs for long.

#include <array>
#include <cerrno>
#include <iostream>
#include <string_view>

// Where a game starts, and what the medkit does.
constexpr int fullHP = 100;               // hit points at the start, and after a medkit
constexpr int startB = 1;                 // the bare fist the player starts with
constexpr std::array startN{2, 3, 5};     // the thugs' strengths at the start
constexpr int medkitEvery = 6;            // a thug whose strength divides by this carries one
constexpr int thugs = int(startN.size()); // the thugs go by the numbers 1 to 3

// What the game says, word for word.
constexpr std::string_view title = "Uciekaj przed oprychami! Ekran przesuwa sie w dol\\/";
constexpr std::string_view yourHP = "Twoje HP";
constexpr std::string_view yourWeapon = ", twoja bron";
constexpr std::string_view thugsFirst = "Jest 3 oprychow. Pierwszy zadaje ";
constexpr std::string_view thugsSecond = " obrazen drugi ";
constexpr std::string_view thugsThird = ",a trzeci ";
// The rules, and then the prompt, as every turn shows them: a line each.
constexpr std::string_view rulesAndPrompt =
    "Po zabiciu oprycha dostajesz jego bron,\n"
    "ale przybywa jego przyjaciel ktory go pomsci (albo nie pomsci).\n"
    "Oprych moze miec apteczke ktora przejmiesz razem z jego bronia.\n"
    "Kazdy oprych ma tyle HP ile zadaje obrazen, walczymy na smierc i zycie.\n"
    "Wpisz numer oprycha aby z nim walczyc.\n";
constexpr std::string_view rebuke = "Jestes glupi, albo slepy. Nie ma takiego oprycha!";
constexpr std::string_view medkitFound = "Znalazles apteczke!";
constexpr std::string_view gameOver = "Padles. Koniec gry.";

// What goes to standard error when the game cannot go on.
constexpr std::string_view noThug = "oprychy: nie podano numeru oprycha, koniec gry.";
constexpr std::string_view lostOutput = "oprychy: nie mozna pisac na standardowe wyjscie.";
constexpr std::string_view lostInput = "oprychy: nie mozna czytac standardowego wejscia.";

int main()
{
    // The game does all its own flushing: before each wait for the player.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);

    std::cout << title << '\n';

    int HP = fullHP;     // the player's hit points; below 0 he is dead
    int B = startB;      // the weapon in hand: the damage of one blow
    auto N = startN;     // each thug's strength: his blow and his hit points alike
    int temp = 0;        // the last number the player gave; 0 is no thug
    int status = 0;      // how the game ends for the shell
    bool newTurn = true; // show the whole turn; after a rebuke just read again

    for (;;) {
        if (newTurn) {
            std::cout << yourHP << HP << yourWeapon << B << '\n';
            std::cout << thugsFirst << N[0] << thugsSecond << N[1] << thugsThird << N[2] << '\n';
            std::cout << rulesAndPrompt;
        }

        // Ask.  Once the input has failed or ended there is nothing to wait
        // for, and the last choice stands.  If no output gets through, the
        // game is over before it waits for a player who cannot see it.
        if (std::cin.good() && !std::cout.flush())
            break;

        // A whole number, the stream's way: blanks skipped, a sign, digits,
        // and what stops the number left for the next read.  A read that
        // yields nothing leaves the last choice as it was, and the stream
        // stays failed, so no later read waits either.  The stream takes a
        // failed read (a folder, a connection gone) for the end of the
        // input; errno tells them apart, and a failure is no end to play on
        // from.  (A number past the range is no failed read, whatever the
        // library's own reading of it left in errno: ERANGE comes from no
        // read.)
        const bool reading = std::cin.good();
        errno = 0;
        int number = 0;
        const bool read = bool(std::cin >> number);
        if (reading && errno != 0 && errno != ERANGE) {
            std::cout.flush();
            std::cerr << lostInput << '\n';
            status = 1;
            break;
        }
        if (read)
            temp = number;
        else if (temp < 1 || temp > thugs) {
            std::cerr << noThug << '\n';
            status = 1;
            break;
        }
        newTurn = temp >= 1 && temp <= thugs;
        if (!newTurn) {
            std::cout << rebuke << '\n';
            continue;
        }

        // Fight: he hits back once for each of your blows, the last one too.
        const int k = temp - 1;
        const int D = N[k];
        const int blows = 1 + (D - 1) / B;
        HP -= D * blows;
        if (HP < 0) {
            std::cout << gameOver;
            break;
        }
        B = D;
        if (D % medkitEvery == 0) {
            HP = fullHP;
            std::cout << medkitFound << '\n';
        }
        // His friend steps in: the thug before him in the round 3, 1, 2 lends
        // his strength too.
        N[k] = D + N[(k + thugs - 1) % thugs];
    }

    if (!std::cout.flush()) {
        std::cerr << lostOutput << '\n';
        return 1;
    }
    return status;
}
