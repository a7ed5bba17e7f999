// The characters that reads take: standard input, or a text (for tests),
// with one character of look-ahead. The frame reads them itself, one at a
// time, so that every C library reads the same characters with the same
// result (reading.h has how a read works through them).
#pragma once

#include <cstddef>
#include <cstring>

namespace console {

// The characters that reads take, with one character of look-ahead: the
// character that ended a number is given back and met first by what
// follows. Standard input, or a text: a C string, or any bytes, NUL bytes
// too. The end of the input is final: once met, every later read meets it
// again at once, whatever the C library would do after it.
class input {
public:
    constexpr input() = default; // standard input
    explicit input(const char *text) : input(text, std::strlen(text)) {}
    input(const char *bytes, std::size_t size) : begin_(bytes), text_(bytes), end_(bytes + size) {}

    int get(); // the next character (as an unsigned char), or EOF
    void give_back(int c) { back_ = c; }
    // Drops the character given back, if there is one.
    void discard_given_back() { back_ = nothing; }
    // Of a text: how many of its bytes have been taken, the one given back
    // not counted (so the bytes a read took are those between two counts).
    std::size_t taken() const
    {
        return static_cast<std::size_t>(text_ - begin_) - (back_ >= 0 ? 1 : 0);
    }

private:
    int next(); // the next character of the text or of standard input

    static constexpr int nothing = -2;
    const char *begin_ = nullptr;
    const char *text_ = nullptr;
    const char *end_ = nullptr;
    int back_ = nothing;
    bool ended_ = false;
};

// What standard input's reads take their characters from.
input &standard_input();

} // namespace console
