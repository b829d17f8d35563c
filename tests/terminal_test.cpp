// A real terminal: the game in a pseudo-terminal, typed at like a player
// types.  The terminal echoes what is typed and ends each line in CR LF.
// And the game as the app menu starts it, through its launcher, in a
// terminal window that waits for Enter at the end.
#include "transcript.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>

namespace oprychy
{
namespace
{

std::string onTerminal(const std::string &text)
{
    std::string s;
    for (char c : text)
        s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return s;
}

class PseudoTerminal : public testing::Test
{
  protected:
    // The game itself, or the script that starts it under an emulator (which
    // passes the terminal on to it).
    virtual std::string program() { return gamePath(); }
    virtual std::string skipReason() { return {}; }
    // How it is started: the command, the folder it starts in ("" for this
    // one) and the PATH it has ("" for this one).
    virtual std::vector<std::string> command(const std::string &path) { return {path}; }
    virtual std::string folder() { return {}; }
    virtual std::string path() { return {}; }

    void SetUp() override
    {
        if (newline() != "\n")
            GTEST_SKIP() << "a Windows game run under wine has no pseudo-terminal of its own";
        const std::string program = this->program();
        if (program.empty())
            GTEST_SKIP() << skipReason();
        const std::vector<std::string> words = command(program);
        std::vector<char *> argv;
        for (const auto &word : words)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        const std::string where = folder();
        const std::string searched = path();
        // A build root may have no pseudo-terminal to give (no /dev/pts in a
        // chroot or a container): there is no terminal to test in then.
        int player = -1;
        if (::openpty(&master_, &player, nullptr, nullptr, nullptr) != 0)
            GTEST_SKIP() << "no pseudo-terminal here (" << std::strerror(errno)
                         << ": a build root without /dev/pts?): no terminal to play in";
        pid_ = ::fork();
        if (pid_ != 0)
            ::close(player);
        ASSERT_GE(pid_, 0) << "fork failed: " << std::strerror(errno);
        if (pid_ == 0) {
            ::close(master_);
            if (::login_tty(player) != 0)
                ::_exit(125);
            if (!where.empty() && ::chdir(where.c_str()) != 0)
                ::_exit(126);
            if (!searched.empty())
                ::setenv("PATH", searched.c_str(), 1);
            ::signal(SIGINT, SIG_DFL);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            ::close(master_);
    }

    // Everything the terminal has shown, once it shows `expected` and then
    // `more` bytes, or as soon as it shows something else, or after ten
    // seconds, or when the game is gone.
    const std::string &screen(const std::string &expected, std::size_t more = 0)
    {
        return screenWhile([&] {
            return shown_.size() < expected.size() + more &&
                   expected.compare(0, shown_.size(), shown_, 0, expected.size()) == 0;
        });
    }
    // The same, while `waiting` says so.
    template <typename Waiting> const std::string &screenWhile(Waiting waiting)
    {
        const auto deadline = std::chrono::steady_clock::now() + scaled(10s);
        while (waiting() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[4096];
            const ssize_t got = ::read(master_, buf, sizeof buf);
            if (got <= 0 && errno != EINTR)
                break; // the game is gone: the terminal reads as EIO
            if (got > 0)
                shown_.append(buf, std::size_t(got));
        }
        return shown_;
    }
    void type(std::string_view keys)
    {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    bool running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The exit status, or -1 when a signal ended it (signal_ says which).
    int exitStatus()
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + scaled(10s);
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            ::usleep(1000);
        if (done != pid_)
            return -1;
        pid_ = -1;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int signal_ = 0;
    std::string shown_;
};

TEST_F(PseudoTerminal, PlayerTypesThenPressesCtrlD)
{
    // Before anything is typed, the first screen is there.
    std::string expected = onTerminal(titleLine + turn(100, 1, 2, 3, 5));
    ASSERT_TRUE(sameText(expected, screen(expected)));

    type("1\n");
    expected += onTerminal("1\n" + turn(96, 2, 7, 3, 5));
    ASSERT_TRUE(sameText(expected, screen(expected)));

    type("9\n");
    expected += onTerminal("9\n" + rebukeLine);
    ASSERT_TRUE(sameText(expected, screen(expected)));

    type("3\n");
    expected += onTerminal("3\n" + turn(81, 5, 7, 3, 8));
    ASSERT_TRUE(sameText(expected, screen(expected)));

    // Ctrl-D at the prompt ends the input: thug 3 fights on until the end.
    type("\x04");
    expected +=
        onTerminal(turn(65, 8, 7, 3, 11) + turn(43, 11, 7, 3, 14) + turn(15, 14, 7, 3, 17) + gameOverText);
    ASSERT_TRUE(sameText(expected, screen(expected, 1)));
    EXPECT_EQ(exitStatus(), 0);
}

// The launcher of the app menu's entry, beside the game in this build as it
// is beside the game once installed.  It starts the game it lies beside, so
// it tests only this build's game, not one under an emulator.
class LauncherWindow : public PseudoTerminal, public testing::WithParamInterface<std::pair<std::string, int>>
{
  protected:
    std::string program() override { return std::getenv("OPRYCHY_GAME") ? "" : OPRYCHY_LAUNCHER_PATH; }
    std::string skipReason() override { return "the launcher starts the game of this build only"; }
};

const std::string closeWithEnter = "\r\nNaciśnij Enter, aby zamknąć okno.";
// A player's pause: he reads the end before he presses Enter, and the
// window is still there when he does.
constexpr auto playerReads = 300ms;

// What the player types, and how the game ends for the shell.
INSTANTIATE_TEST_SUITE_P(Games, LauncherWindow,
                         testing::Values(std::pair<std::string, int>{"1\n\x04", 0},
                                         std::pair<std::string, int>{"x\n", 1}));

TEST_P(LauncherWindow, WaitsForEnterAfterTheGame)
{
    const auto &[keys, status] = GetParam();
    const std::string firstScreen = titleLine + turn(100, 1, 2, 3, 5);
    std::string expected = onTerminal(firstScreen);
    ASSERT_TRUE(sameText(expected, screen(expected)));

    type(keys);
    if (status == 0) // thug 1 to the end, after Ctrl-D ended the input
        expected +=
            onTerminal("1\n" + transcript(std::vector{newGame} + thug1Then).substr(firstScreen.size()));
    else // no thug was ever named
        expected += onTerminal("x\n" + noThugLine);
    expected += closeWithEnter;
    ASSERT_TRUE(sameText(expected, screen(expected)));

    // The end stays on the screen until the player presses Enter, even when
    // the game's input has ended; then the window closes with the game's status.
    std::this_thread::sleep_for(playerReads);
    EXPECT_TRUE(running()) << "the window closed without waiting for Enter";
    type("\n");
    expected += "\r\n";
    ASSERT_TRUE(sameText(expected, screen(expected, 1)));
    EXPECT_EQ(exitStatus(), status);
}

// The launcher, started as players and their desktops start it.
class Launcher : public LauncherWindow
{
  protected:
    void SetUp() override
    {
        // A folder of the player's own, with a program called oprychy in it
        // that is not the game.
        // (Under TMPDIR, where the builder keeps what tests leave.)
        std::string name = (std::filesystem::temp_directory_path() / "oprychy-launcher-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        home_ = name;
        const std::string impostor = home_ + "/oprychy";
        FILE *f = std::fopen(impostor.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("#!/bin/sh\necho 'not the game'\n", f);
        std::fclose(f);
        ::chmod(impostor.c_str(), 0755);
        LauncherWindow::SetUp();
    }
    void TearDown() override
    {
        LauncherWindow::TearDown();
        if (!home_.empty())
            std::filesystem::remove_all(home_);
    }
    std::string folder() override { return home_; }
    std::string home_;

    // The first screen, then thug 1 and Ctrl-D: the game to its end.
    void playsTheGame()
    {
        const std::string firstScreen = titleLine + turn(100, 1, 2, 3, 5);
        std::string expected = onTerminal(firstScreen);
        ASSERT_TRUE(sameText(expected, screen(expected)));
        type("1\n\x04");
        expected +=
            onTerminal("1\n" + transcript(std::vector{newGame} + thug1Then).substr(firstScreen.size())) +
            closeWithEnter;
        ASSERT_TRUE(sameText(expected, screen(expected)));
        // An Enter the moment the words stand is the one they ask for.
        type("\n");
        EXPECT_EQ(exitStatus(), 0);
    }
    // Everything the terminal has shown, once it shows `text`.
    const std::string &screenUntil(const std::string &text)
    {
        return screenWhile([&] { return shown_.find(text) == std::string::npos; });
    }
};

// Through a link of the player's own (~/bin/graj), from his own folder.
class ThroughALink : public Launcher
{
    std::vector<std::string> command(const std::string &launcher) override
    {
        link_ = home_ + "/graj";
        EXPECT_EQ(::symlink(launcher.c_str(), link_.c_str()), 0);
        return {link_};
    }
    std::string link_;
};
TEST_F(ThroughALink, FindsTheGameBesideItsOwnFile)
{
    playsTheGame();
}

// "bash oprychy-okno", the shell finding it in PATH, from a folder that has
// a program called oprychy.
class ByNameInPath : public Launcher
{
    std::vector<std::string> command(const std::string &) override { return {"bash", "oprychy-okno"}; }
    std::string path() override
    {
        const std::string launcher = OPRYCHY_LAUNCHER_PATH;
        return launcher.substr(0, launcher.rfind('/')) + ":/usr/bin:/bin";
    }
};
TEST_F(ByNameInPath, FindsTheGameNotTheCurrentFolders)
{
    playsTheGame();
}

// Keys typed ahead during the game are not the Enter that closes the window.
TEST_F(Launcher, TypedAheadIsNotTheClosingEnter)
{
    const std::string firstScreen = titleLine + turn(100, 1, 2, 3, 5);
    std::string expected = onTerminal(firstScreen);
    ASSERT_TRUE(sameText(expected, screen(expected)));
    // (The terminal echoes every key as it comes, the two Enters too, before
    // the game has read its first line.)
    type("1\n\x04\n\n");
    expected +=
        onTerminal("1\n\n\n" + transcript(std::vector{newGame} + thug1Then).substr(firstScreen.size())) +
        closeWithEnter;
    ASSERT_TRUE(sameText(expected, screenUntil(closeWithEnter)));
    std::this_thread::sleep_for(playerReads);
    EXPECT_TRUE(running()) << "an Enter typed during the game closed the window";
    type("\n");
    EXPECT_EQ(exitStatus(), 0);
}

// Ctrl-C ends the game, not the window; after Enter the launcher ends by the
// same signal, as the game did.
TEST_F(Launcher, CtrlCEndsTheGameNotTheWindow)
{
    const std::string firstScreen = onTerminal(titleLine + turn(100, 1, 2, 3, 5));
    ASSERT_TRUE(sameText(firstScreen, screen(firstScreen)));
    type("\x03");
    const auto &shown = screenUntil(closeWithEnter);
    EXPECT_NE(shown.find(closeWithEnter), std::string::npos) << shown;
    std::this_thread::sleep_for(playerReads);
    EXPECT_TRUE(running()) << "Ctrl-C closed the window with the game";
    type("\n");
    EXPECT_EQ(exitStatus(), -1);
    EXPECT_EQ(signal_, SIGINT);
}

} // namespace
} // namespace oprychy
