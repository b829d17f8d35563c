// Plays the built game as a player or a script does: a child process with its
// standard streams on pipes (or on files, /dev/full, nothing at all), and a
// deadline so that a game that hangs fails its test instead of the suite.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace oprychy
{

using namespace std::chrono_literals;

// Where the game's standard output goes.
enum class Output {
    Pipe,    // read by the test
    DevFull, // every write fails: the disk is full
    Closed,  // no standard output at all
    Broken,  // a pipe nobody reads any more, SIGPIPE ignored
    Gone,    // a pipe nobody reads any more, SIGPIPE as a shell leaves it
};

// Where the game's standard input comes from.
enum class Input {
    Pipe,       // written by the test
    Connection, // a TCP connection on the loopback, which the test may reset
    Folder,     // a folder, which cannot be read
    DevNull,    // nothing: the end at once
};

struct Result {
    std::string out;
    std::string err;
    int exitCode = -1; // -1 when the game did not exit by itself
    int signal = 0;    // the signal that ended the game, if one did
    bool timedOut = false;
};

// One running game.  Input is sent in pieces; output is collected all along,
// so that neither side can block the other.
class Game
{
  public:
    explicit Game(Output output = Output::Pipe, Input input = Input::Pipe);
    ~Game();
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    void send(std::string_view text);
    void closeInput();
    // Breaks the connection of Input::Connection off (a reset, not an end).
    void resetInput();
    // Waits until standard output holds `expected`, or something else from
    // its first differing byte on, or the game closes it, or the time is up.
    // Returns what has arrived so far.
    const std::string &waitOutput(const std::string &expected, std::chrono::milliseconds limit = 10s);
    // Waits for the game to end, its input left as it is; kills it after `limit`.
    Result wait(std::chrono::milliseconds limit = 60s);
    // Ends the input, then waits.
    Result finish(std::chrono::milliseconds limit = 60s);

  private:
    bool pump(std::chrono::steady_clock::time_point deadline, std::string_view *pending);
    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    Result result_;
};

// The whole game on this input, fed through a pipe.
Result play(std::string_view input, Output output = Output::Pipe, std::chrono::milliseconds limit = 60s);

// Every time limit of the tests, stretched for a slow builder (an emulated
// machine, a traced or loaded one): OPRYCHY_TIME_SCALE, a whole number, 1
// unless it is set; 3 gives each limit three times as long.
std::chrono::milliseconds scaled(std::chrono::milliseconds limit);

// The game under test: the one this build made, unless the environment
// names another (OPRYCHY_GAME), such as a script that starts a game built for
// another machine under its emulator.
std::string gamePath();
// Whether a connection can be made on the loopback here (not so in a
// network namespace of its own, where lo is down).
bool loopback();

// How the game under test ends its lines: "\n", or "\r\n" for a Windows build.
const std::string &newline();
// Text with each "\n" written the way the game under test writes it.
std::string lines(std::string_view text);

} // namespace oprychy
