// How a read takes its characters: the frame reads them itself, one at a
// time, so that every C library reads the same characters with the same
// result. reading.cpp has the rules.
#pragma once

#include <cstddef>
#include <cstring>

namespace console {

// The characters that reads take, with one character of look-ahead: the
// character that ended a number is given back and met first by what
// follows. Standard input, or a text (for tests): a C string, or any bytes,
// NUL bytes too. The end of the input is final: once met, every later read
// meets it again at once, whatever the C library would do after it.
class input {
public:
    constexpr input() = default; // standard input
    explicit input(const char *text) : input(text, std::strlen(text)) {}
    input(const char *bytes, std::size_t size) : text_(bytes), end_(bytes + size) {}

    int get(); // the next character (as an unsigned char), or EOF
    void give_back(int c) { back_ = c; }
    bool has_given_back() const { return back_ != nothing; }

private:
    static constexpr int nothing = -2;
    const char *text_ = nullptr;
    const char *end_ = nullptr;
    int back_ = nothing;
    bool ended_ = false;
};

// One read with a scanf format whose conversions are %d and %f, filling
// targets (an int or a float each, in the format's order) from left to
// right from in. It stops at the first conversion or literal character
// that does not match.
void read_from(input &in, const char *format, void *const *targets);

// Drops what was typed ahead on standard input: the character the last
// read stopped at, and every character after it for as long as ready()
// says that one is there without waiting.
void drop_typed_ahead(bool (*ready)());

} // namespace console
