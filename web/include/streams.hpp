// The few stream operations the game asks for, and nothing more: in the
// page, the C++ library's own streams and their locales would be some
// 100 KB of the download, for a game that reads whole numbers and writes
// text.  Both read and write as the standard streams do; what the game sees
// of them is the same byte for byte, which the game's tests hold against
// the library's own reading.
#pragma once

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstddef>
#include <string_view>

namespace streams {

// Input over a source of bytes: `source.read(buffer, room)` gives up to
// room bytes, and 0 at the end of the input or when it cannot read (errno
// tells which).  Like a standard input stream it fails for good once a
// read yields nothing, and ends at the end of the input.
template <class Source>
class Input {
  public:
    constexpr explicit Input(Source from) : source(from) {}

    [[nodiscard]] bool good() const { return !failed && !ended; }
    [[nodiscard]] bool fail() const { return failed; }
    [[nodiscard]] bool eof() const { return ended; }
    [[nodiscard]] bool bad() const { return false; } // nothing here can break
    explicit operator bool() const { return !failed; }

    // The game flushes its own output before it reads.
    void tie(std::nullptr_t) {}

    // A whole number, the way of `std::istream >> int`: blanks skipped (the
    // C locale's six), a sign, digits, and what stops them left for the
    // next read.  No digits: 0 and failed.  Past the range: the nearest end
    // of it, and failed.  At the end of the input before a number starts,
    // the number is left as it was.
    Input& operator>>(int& number)
    {
        if (!good()) {
            failed = true;
            return *this;
        }
        int c = peek();
        while (c == ' ' || (c >= '\t' && c <= '\r')) {
            next();
            c = peek();
        }
        if (c < 0) {
            failed = ended = true;
            return *this;
        }
        const bool negative = c == '-';
        if (c == '-' || c == '+') {
            next();
            c = peek();
        }
        // Far past the range is as good as just past it.
        constexpr long long past = 1LL + INT_MAX + 1;
        long long magnitude = 0;
        bool digits = false;
        for (; c >= '0' && c <= '9'; next(), c = peek()) {
            digits = true;
            if (magnitude < past)
                magnitude = magnitude * 10 + (c - '0');
        }
        ended = c < 0;
        const long long value = negative ? -magnitude : magnitude;
        if (!digits) {
            number = 0;
            failed = true;
        } else if (value < INT_MIN) {
            number = INT_MIN;
            failed = true;
        } else if (value > INT_MAX) {
            number = INT_MAX;
            failed = true;
        } else {
            number = int(value);
        }
        return *this;
    }

    // What has come from the source and is not read yet.
    [[nodiscard]] std::string_view buffered() const { return {buffer + at, std::size_t(end - at)}; }

  private:
    // The next byte, or -1 when there is none to come.
    int peek()
    {
        if (at == end && !dry) {
            at = 0;
            end = int(source.read(buffer, sizeof buffer));
            dry = end == 0;
        }
        return at < end ? static_cast<unsigned char>(buffer[at]) : -1;
    }
    void next() { ++at; }

    Source source;
    char buffer[1024]{};
    int at = 0, end = 0;
    bool dry = false; // the source has said it has no more
    bool failed = false, ended = false;
};

// Output to a sink of bytes: `sink.write(bytes, size)` says whether all of
// them went out.  What is written waits in a buffer for a flush, or goes
// at once where the stream is unbuffered (standard error).  Once a write
// has failed, the stream stays failed, as a standard stream's badbit does.
template <class Sink>
class Output {
  public:
    constexpr Output(Sink to, bool unbuffered) : sink(to), direct(unbuffered) {}

    Output& operator<<(std::string_view text)
    {
        for (const char c : text)
            put(c);
        return done();
    }
    Output& operator<<(char c)
    {
        put(c);
        return done();
    }
    Output& operator<<(int number)
    {
        char digits[16];
        const auto [last, error] = std::to_chars(digits, digits + sizeof digits, number);
        return *this << std::string_view(digits, std::size_t(last - digits));
    }

    Output& flush()
    {
        if (!failed && size > 0)
            failed = !sink.write(buffer, size);
        size = 0;
        return *this;
    }

    [[nodiscard]] bool fail() const { return failed; }
    explicit operator bool() const { return !failed; }

  private:
    void put(char c)
    {
        if (size == sizeof buffer)
            flush();
        buffer[size++] = c;
    }
    Output& done() { return direct ? flush() : *this; }

    Sink sink;
    bool direct;
    char buffer[1024]{};
    std::size_t size = 0;
    bool failed = false;
};

} // namespace streams
