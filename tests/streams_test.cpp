// The page's streams (web/include/streams.hpp) against the C++ library's
// own: whatever a player types, a read of a whole number must give the
// same number, the same failed and ended states and leave the same bytes
// for the next read as `std::cin >> int` does.  Every input of up to seven
// characters over a few digits, both signs, every blank, a letter and the
// end of the input is tried, read after read until the stream fails, and
// then once more (OPRYCHY_STREAMS_LONGEST: up to fewer).
#include "../web/include/streams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Bytes from a string, at most `chunk` a read, as a pipe may hand them;
// `at` is how far the stream has taken them.
struct Text {
    std::string_view text;
    std::size_t chunk;
    std::size_t *at;

    std::size_t read(char *bytes, std::size_t room) const
    {
        const std::size_t size = std::min({room, chunk, text.size() - *at});
        std::memcpy(bytes, text.data() + *at, size);
        *at += size;
        return size;
    }
};

// What one read gave: the number (where a read yields none, it is left as
// it was: `untouched`), the stream's states, and how many bytes it left
// unread.
struct Step {
    int number;
    bool fail, eof, bad;
    std::size_t unread;
    bool operator==(const Step &) const = default;
};
constexpr int untouched = 777;

std::string shown(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char escaped[8];
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7f) {
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string shown(const Step &step)
{
    std::ostringstream out;
    out << step.number << (step.fail ? " fail" : "") << (step.eof ? " eof" : "") << (step.bad ? " bad" : "")
        << ", " << step.unread << " unread";
    return out.str();
}

// Reads until the stream fails, and once more after: what the library's
// own `>> int` does.
std::vector<Step> libraryReads(std::istringstream &in, std::string_view text)
{
    in.clear();
    in.str(std::string(text));
    std::vector<Step> steps;
    for (bool failed = false; !failed;) {
        failed = in.fail();
        int number = untouched;
        in >> number;
        const std::streamsize left = in.rdbuf()->in_avail();
        steps.push_back(
            {number, in.fail(), in.eof(), in.bad(), std::size_t(std::max<std::streamsize>(0, left))});
    }
    return steps;
}

// The same reads of the page's streams.
std::vector<Step> pageReads(std::string_view text, std::size_t chunk)
{
    std::size_t at = 0;
    streams::Input in(Text{text, chunk, &at});
    std::vector<Step> steps;
    for (bool failed = false; !failed;) {
        failed = in.fail();
        int number = untouched;
        in >> number;
        steps.push_back({number, in.fail(), in.eof(), in.bad(), in.buffered().size() + (text.size() - at)});
    }
    return steps;
}

// The first read where the two differ, said with the input; empty when
// they agree.
std::string difference(std::string_view text, const std::vector<Step> &library, const std::vector<Step> &page)
{
    for (std::size_t i = 0; i < std::max(library.size(), page.size()); ++i) {
        if (i < library.size() && i < page.size() && library[i] == page[i])
            continue;
        std::ostringstream out;
        out << "input " << shown(text) << ", read " << i + 1
            << ":\n  library: " << (i < library.size() ? shown(library[i]) : "(no such read)")
            << "\n  page:    " << (i < page.size() ? shown(page[i]) : "(no such read)");
        return out.str();
    }
    return {};
}

// What a player may type: digits, both signs, the six blanks, a letter.
constexpr std::string_view symbols = "019+- \t\n\v\f\ra";
// Every input up to seven symbols long, or as long as OPRYCHY_STREAMS_LONGEST
// says (2 to 7): the build with the sanitizers, which look for undefined
// behaviour and not for a difference, takes six, which reach every path of
// the reader in a fourteenth of the time (the numbers at the ends of the
// range are tried below, in full, everywhere).
const std::size_t longest = [] {
    const char *told = std::getenv("OPRYCHY_STREAMS_LONGEST");
    return told && *told ? std::clamp<std::size_t>(std::strtoul(told, nullptr, 10), 2, 7) : std::size_t{7};
}();

// Every input of up to `longest` symbols that begins with `start`.
class EveryShortInput : public testing::TestWithParam<std::string>
{
};

TEST_P(EveryShortInput, ReadsAsTheLibraryDoes)
{
    const std::string &start = GetParam();
    std::istringstream library;
    std::string text = start;
    std::size_t tried = 0;
    // The symbols after `start` as an odometer, each wheel one symbol
    // longer than the last: every length from start's own up to longest.
    std::vector<std::size_t> wheels;
    for (;;) {
        // (A byte at a time: the stream's buffer runs dry inside every
        // number and every blank.)
        const std::string failure = difference(text, libraryReads(library, text), pageReads(text, 1));
        ASSERT_TRUE(failure.empty()) << failure << "\n  (the page's stream had a byte at a time)";
        ++tried;
        // The next input: the same length with the last wheel turned, or
        // one symbol longer.
        std::size_t i = wheels.size();
        while (i > 0 && wheels[i - 1] + 1 == symbols.size()) {
            wheels[i - 1] = 0;
            --i;
        }
        if (i > 0) {
            ++wheels[i - 1];
        } else {
            if (start.size() + wheels.size() == longest)
                break;
            wheels.assign(wheels.size() + 1, 0);
        }
        text.resize(start.size());
        for (const std::size_t wheel : wheels)
            text += symbols[wheel];
    }
    std::size_t expected = 0;
    for (std::size_t n = start.size(), each = 1; n <= longest; ++n, each *= symbols.size())
        expected += each;
    EXPECT_EQ(tried, expected);
}

// The inputs by their first two symbols, so that they run side by side;
// the empty input and those of one symbol with them.
std::vector<std::string> starts()
{
    std::vector<std::string> all;
    for (const char first : symbols)
        for (const char second : symbols)
            all.push_back({first, second});
    return all;
}
INSTANTIATE_TEST_SUITE_P(TwoSymbols, EveryShortInput, testing::ValuesIn(starts()), [](const auto &test) {
    // A name of letters and digits: a digit as itself, another symbol as
    // a letter of its own.
    std::string name;
    for (const char c : test.param) {
        const std::size_t at = symbols.find(c);
        name += at < 3 ? c : char('a' + at);
    }
    return name;
});
TEST(ShortestInputs, ReadAsTheLibraryDoes)
{
    std::istringstream library;
    std::vector<std::string> texts{""};
    for (const char c : symbols)
        texts.push_back({c});
    for (const std::string &text : texts) {
        const std::string failure = difference(text, libraryReads(library, text), pageReads(text, 1024));
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

// At both ends of the range and past them (far past, and by a digit more),
// with leading zeros and blanks.
struct Number {
    std::string_view text;
    int number; // what the read gives
    bool fails; // past the range: the nearest end of it, and failed
};
constexpr std::array numbers{
    Number{"2147483647", INT_MAX, false},
    Number{"+2147483647", INT_MAX, false},
    Number{"2147483648", INT_MAX, true},
    Number{"4294967296", INT_MAX, true},
    Number{"9223372036854775807", INT_MAX, true},
    Number{"9223372036854775808", INT_MAX, true},
    Number{"18446744073709551616", INT_MAX, true},
    Number{"99999999999999999999999999999", INT_MAX, true},
    Number{"21474836470", INT_MAX, true},
    Number{"+21474836479", INT_MAX, true},
    Number{"-2147483648", INT_MIN, false},
    Number{"-2147483649", INT_MIN, true},
    Number{"-9223372036854775808", INT_MIN, true},
    Number{"-9223372036854775809", INT_MIN, true},
    Number{"-99999999999999999999999999999", INT_MIN, true},
    Number{"-21474836480", INT_MIN, true},
    Number{"-2147483648999", INT_MIN, true},
    Number{"-0", 0, false},
    Number{"+0", 0, false},
};

class AtTheEnds : public testing::TestWithParam<Number>
{
};

TEST_P(AtTheEnds, ReadAsTheLibraryDoes)
{
    const Number &n = GetParam();
    const std::string_view sign = n.text.substr(0, n.text.find_first_of("0123456789"));
    const std::string_view digits = n.text.substr(sign.size());
    std::istringstream library;
    for (const std::string_view zeros : {"", "0", "0000000000000000000000"})
        for (const std::string_view before : {"", " ", "\t\n\v\f\r "})
            for (const std::string_view after : {"", " ", "\n", "a", "\n3\n", "-1"}) {
                const std::string text = std::string(before) + std::string(sign) + std::string(zeros) +
                                         std::string(digits) + std::string(after);
                const std::vector<Step> page = pageReads(text, 1024);
                ASSERT_FALSE(page.empty());
                EXPECT_EQ(page[0].number, n.number) << shown(text);
                EXPECT_EQ(page[0].fail, n.fails) << shown(text);
                const std::vector<Step> expected = libraryReads(library, text);
                for (const auto &failure :
                     {difference(text, expected, page), difference(text, expected, pageReads(text, 1))})
                    EXPECT_TRUE(failure.empty()) << failure;
            }
}
INSTANTIATE_TEST_SUITE_P(Range, AtTheEnds, testing::ValuesIn(numbers), [](const auto &test) {
    std::string name;
    for (const char c : test.param.text)
        name += c == '-' ? "minus" : c == '+' ? "plus" : std::string(1, c);
    return name;
});

// Bytes a player may send that are no part of a number: a number stops
// there, and the next read fails on them.
TEST(OtherBytes, ReadAsTheLibraryDoes)
{
    std::istringstream library;
    for (const std::string_view text :
         {std::string_view("1\0"
                           "2",
                           3),
          std::string_view("\x80"
                           "1"),
          std::string_view("1\xff"),
          std::string_view("\xc2\xa0"
                           "1"),
          std::string_view("0x1A"), std::string_view("1e5"), std::string_view("+-1"), std::string_view("--1"),
          std::string_view("1,000"), std::string_view("1.5")}) {
        const std::string failure = difference(text, libraryReads(library, text), pageReads(text, 1024));
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

// Written bytes, for the output's tests; `open` says whether they still
// get through.
struct Written {
    std::string *bytes;
    bool open = true;
    bool write(const char *data, std::size_t size) const
    {
        if (open)
            bytes->append(data, size);
        return open;
    }
};

TEST(Output, WritesTextAndNumbersAsTheLibraryDoes)
{
    std::string page;
    streams::Output out(Written{&page}, false);
    std::ostringstream library;
    for (const int number : {INT_MIN, -100, -1, 0, 1, 9, 10, 2147483, INT_MAX}) {
        out << std::string_view("Twoje HP") << number << ',' << '\n';
        library << std::string_view("Twoje HP") << number << ',' << '\n';
    }
    EXPECT_EQ(page, "") << "nothing goes out before a flush";
    EXPECT_TRUE(bool(out.flush()));
    EXPECT_EQ(page, library.str());
}

TEST(Output, LongerThanItsBufferGoesOutWholeAndInOrder)
{
    std::string page, expected;
    streams::Output out(Written{&page}, false);
    for (int i = 0; i < 2000; ++i) {
        out << i << ' ';
        expected += std::to_string(i) + ' ';
    }
    out.flush();
    EXPECT_EQ(page, expected);
}

TEST(Output, UnbufferedGoesOutAtOnce)
{
    std::string page;
    streams::Output err(Written{&page}, true);
    err << std::string_view("oprychy: ");
    EXPECT_EQ(page, "oprychy: ");
    err << '\n';
    EXPECT_EQ(page, "oprychy: \n");
}

TEST(Output, AFailedWriteFailsTheStreamForGood)
{
    std::string page;
    streams::Output out(Written{&page, false}, false);
    out << std::string_view("Padles.");
    EXPECT_FALSE(bool(out.flush()));
    EXPECT_FALSE(bool(out.flush())) << "a stream that failed stays failed";
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(page, "");
}

} // namespace
