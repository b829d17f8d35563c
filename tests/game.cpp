#include "game.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oprychy
{

namespace
{

// Reads errno, so nothing that may change it can come between the failed call and this one.
void fail(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Both ends of a TCP connection on the loopback: [0] the game's, [1] the
// test's; the step that failed, or nullptr.
const char *connectOnLoopback(int (&ends)[2])
{
    // Set before any step can fail, so a caller can hand both ends to closeFd() whatever the
    // result.
    ends[0] = ends[1] = -1;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const char *failed = nullptr;
    // The port is left 0: bind() picks a free one and getsockname() puts it into address for the
    // connect() below. The listener queues that connection, so one thread can connect first and
    // accept afterwards.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) ||
        ::listen(listener, 1) || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length))
        failed = "listen";
    else if ((ends[1] = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0 ||
             ::connect(ends[1], reinterpret_cast<sockaddr *>(&address), sizeof address))
        failed = "connect";
    else if ((ends[0] = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) < 0)
        failed = "accept";
    if (listener >= 0)
        ::close(listener);
    return failed;
}

void connection(int (&ends)[2])
{
    if (const char *failed = connectOnLoopback(ends)) {
        // closeFd() may overwrite errno, and fail() needs the value from the step that failed.
        const int error = errno;
        closeFd(ends[0]);
        closeFd(ends[1]);
        errno = error;
        fail(failed);
    }
}

} // namespace

bool loopback()
{
    // (A listener binds even where lo is down; only a connection tells.)
    int ends[2];
    const bool up = connectOnLoopback(ends) == nullptr;
    closeFd(ends[0]);
    closeFd(ends[1]);
    return up;
}

std::string gamePath()
{
    const char *game = std::getenv("OPRYCHY_GAME");
    // A variable set to nothing counts as unset.
    return game && *game ? game : OPRYCHY_GAME_PATH;
}

const std::string &newline()
{
    // Worked out once, on the first call. Anything but exactly "crlf" gives "\n".
    static const std::string nl = [] {
        const char *mode = std::getenv("OPRYCHY_NEWLINE");
        return std::string(mode && std::string_view(mode) == "crlf" ? "\r\n" : "\n");
    }();
    return nl;
}

std::string lines(std::string_view text)
{
    std::string s;
    for (char c : text) {
        if (c == '\n')
            s += newline();
        else
            s += c;
    }
    return s;
}

Game::Game(Output output, Input input)
{
    // All these ends are close-on-exec. Otherwise the game would inherit the write end of its own
    // input pipe and never see that input end.
    int in[2], out[2], err[2];
    if (input == Input::Connection)
        connection(in);
    else if (::pipe2(in, O_CLOEXEC))
        fail("pipe");
    if (::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        fail("pipe");
    // Made before fork(), because building a string may allocate, which the child must not do.
    const std::string game = gamePath();

    if (output == Output::Broken || output == Output::Gone) {
        // Nobody will ever read this pipe: the game's first write meets EPIPE.
        closeFd(out[0]);
    }
    pid_ = ::fork();
    if (pid_ < 0)
        fail("fork");
    if (pid_ == 0) {
        // The child: only async-signal-safe calls from here on.  SIGPIPE as
        // a shell leaves it, whatever the test does with its own.
        ::signal(SIGPIPE, SIG_DFL);
        // What is opened here replaces the read end in the child alone, so the dup2() onto 0 below
        // serves every kind of input.
        if (input == Input::Folder || input == Input::DevNull) {
            const int from = ::open(input == Input::Folder ? "/" : "/dev/null", O_RDONLY);
            if (from < 0 || ::dup2(from, in[0]) < 0)
                ::_exit(126);
        }
        // The copies made by dup2() stay open across execl(). A failed step here exits with 126
        // and a failed execl() with 127, which wait() reports as the exit code.
        if (::dup2(in[0], 0) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(126);
        switch (output) {
        case Output::Pipe:
        case Output::Gone:
            if (::dup2(out[1], 1) < 0)
                ::_exit(126);
            break;
        case Output::DevFull: {
            const int full = ::open("/dev/full", O_WRONLY);
            if (full < 0 || ::dup2(full, 1) < 0)
                ::_exit(126);
            break;
        }
        case Output::Closed:
            ::close(1);
            break;
        // An ignored signal stays ignored across execl(), so the write fails with EPIPE instead of
        // ending the game. Gone keeps the default set above.
        case Output::Broken:
            ::signal(SIGPIPE, SIG_IGN);
            if (::dup2(out[1], 1) < 0)
                ::_exit(126);
            break;
        }
        ::execl(game.c_str(), "oprychy", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    // This is -1 for Broken and Gone, so pump() never polls it.
    out_ = out[0];
    err_ = err[0];
    // A full pipe must not stop the test from reading what the game says.
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
    // A game that stops reading must not kill the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

Game::~Game()
{
    // wait() sets pid_ to -1 once the child is reaped. The check matters, as kill() with -1 would
    // signal every process it may.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
}

// One round of waiting: writes what it can of `pending`, reads what has come.
// Returns false once the deadline has passed.
bool Game::pump(std::chrono::steady_clock::time_point deadline, std::string_view *pending)
{
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
        return false;
    pollfd fds[3];
    int n = 0;
    int outAt = -1, errAt = -1, inAt = -1;
    if (out_ >= 0) {
        outAt = n;
        fds[n++] = {out_, POLLIN, 0};
    }
    if (err_ >= 0) {
        errAt = n;
        fds[n++] = {err_, POLLIN, 0};
    }
    if (pending && !pending->empty() && in_ >= 0) {
        inAt = n;
        fds[n++] = {in_, POLLOUT, 0};
    }
    if (n == 0)
        return true;
    // The cast rounds down, so 0.4 ms left becomes 0; the 1 added below makes poll() wait instead
    // of spinning until the deadline.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    const int ready = ::poll(fds, n, int(wait.count()) + 1);
    if (ready < 0 && errno != EINTR)
        fail("poll");
    char buf[1 << 16];
    // A hang-up counts as readable: read() then returns what is left and at last 0, which closes
    // the descriptor and lets the waiting loops end.
    auto drain = [&](int at, int &fd, std::string &into) {
        if (at < 0 || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR)))
            return;
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0)
            into.append(buf, std::size_t(got));
        else if (got == 0 || errno != EINTR)
            closeFd(fd);
    };
    drain(outAt, out_, result_.out);
    drain(errAt, err_, result_.err);
    if (inAt >= 0 && (fds[inAt].revents & (POLLOUT | POLLERR | POLLHUP))) {
        // The descriptor is non-blocking, so a partial write is normal. What was not taken stays
        // in pending for the next round.
        const ssize_t put = ::write(in_, pending->data(), std::min<std::size_t>(pending->size(), 1 << 16));
        if (put > 0)
            pending->remove_prefix(std::size_t(put));
        else if (put < 0 && errno == EPIPE) {
            // The game has stopped reading: the rest of the input is not wanted.
            *pending = {};
            closeFd(in_);
        }
    }
    return true;
}

void Game::send(std::string_view text)
{
    const auto limit = scaled(60s);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Done when the pipe has taken the text, not when the game has read it. With a scale of 3 the
    // limit is 180000 ms and the message says 180 s.
    while (!text.empty() && in_ >= 0)
        if (!pump(deadline, &text))
            throw std::runtime_error("the game took no input for " + std::to_string(limit.count() / 1000) +
                                     " s (OPRYCHY_TIME_SCALE gives a slow machine more)");
}

void Game::closeInput()
{
    closeFd(in_);
}

void Game::resetInput()
{
    // Closed with nothing to linger for: the other end is sent a reset.
    const linger now{1, 0};
    ::setsockopt(in_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    // The reset goes out when the last descriptor of this socket closes; the child's copy went at
    // execl(), being close-on-exec.
    closeFd(in_);
}

const std::string &Game::waitOutput(const std::string &expected, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + scaled(limit);
    const auto &out = result_.out;
    while (out.size() < expected.size() && expected.compare(0, out.size(), out) == 0 && out_ >= 0 &&
           pump(deadline, nullptr)) {
    }
    return out;
}

Result Game::finish(std::chrono::milliseconds limit)
{
    closeInput();
    return wait(limit);
}

Result Game::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + scaled(limit);
    // Streams first, exit status second: a game blocked on a full pipe would never exit. Both
    // loops share one deadline.
    while ((out_ >= 0 || err_ >= 0) && pump(deadline, nullptr)) {
    }
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    while (done == 0 && std::chrono::steady_clock::now() < deadline) {
        ::usleep(1000);
        done = ::waitpid(pid_, &status, WNOHANG);
    }
    if (done == 0) {
        result_.timedOut = true;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    // After a timeout the signal is the SIGKILL sent above, so it is not recorded as the game's
    // own.
    if (WIFEXITED(status))
        result_.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !result_.timedOut)
        result_.signal = WTERMSIG(status);
    return result_;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds limit)
{
    static const long scale = [] {
        const char *given = std::getenv("OPRYCHY_TIME_SCALE");
        char *end = nullptr;
        const long n = given ? std::strtol(given, &end, 10) : 1;
        // "3" turns 10 s into 30 s, while "3x", "0" and an empty value all fall back to 1. Testing
        // given first keeps the null end from being read.
        return given && (*end != '\0' || n < 1) ? 1 : n;
    }();
    return limit * scale;
}

Result play(std::string_view input, Output output, std::chrono::milliseconds limit)
{
    Game game(output);
    // Sending has its own time limit; the caller's covers only the wait after it.
    game.send(input);
    return game.finish(limit);
}

} // namespace oprychy
