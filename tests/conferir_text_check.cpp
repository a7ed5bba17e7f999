// conferir's own strings and lists (conferir/text.h) against the C++
// library's, whose operations they are named and meant to do as: the same
// random operations on both, every result compared. Built where there is a
// C++ library to link (not for musl, for which conferir has its own).
//
//     conferir_text_check [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text.h"

namespace {

unsigned long long state = 2008;

// splitmix64: the same rounds on every system.
unsigned long long next()
{
    unsigned long long z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

// A short text of a few letters, NUL and a byte beyond ASCII among them,
// so that finds meet both what they look for and what they do not.
std::string random_text(std::size_t most)
{
    static const char letters[] = {'a', 'b', ' ', '\n', '\0', '\xc3'};
    std::string text;
    for (std::size_t n = below(most + 1); n > 0; --n)
        text += letters[below(sizeof letters)];
    return text;
}

conferir::string ours(const std::string &s) { return conferir::string(s.data(), s.size()); }
std::string theirs(const conferir::string &s) { return std::string(s.data(), s.size()); }

int failures = 0;

void expect(bool same, const char *what, std::size_t round)
{
    if (!same && failures++ < 20)
        std::printf("round %zu: %s differs from the C++ library's\n", round, what);
}

void strings(std::size_t round)
{
    std::string reference = random_text(12);
    conferir::string tested = ours(reference);
    for (int step = 0; step < 8; ++step) {
        std::string part = random_text(3);
        std::size_t at = below(reference.size() + 2);
        std::size_t count = below(6);
        switch (below(8)) {
        case 0:
            reference += part;
            tested += ours(part);
            break;
        case 1:
            if (at <= reference.size()) {
                reference.erase(at, count);
                tested.erase(at, count);
            }
            break;
        case 2:
            if (at <= reference.size()) {
                reference.insert(at, count, 'x');
                tested.insert(at, count, 'x');
            }
            break;
        case 3:
            reference.resize(below(reference.size() + 1));
            tested.resize(reference.size());
            break;
        case 4:
            if (at <= reference.size()) {
                expect(theirs(tested.substr(at, count)) == reference.substr(at, count), "substr", round);
                expect(theirs(tested.substr(at)) == reference.substr(at), "substr to the end", round);
            }
            break;
        case 5:
            expect(tested.find(ours(part), at) == reference.find(part, at), "find", round);
            expect(tested.rfind(ours(part)) == reference.rfind(part), "rfind", round);
            if (!part.empty()) {
                expect(tested.find(part[0], at) == reference.find(part[0], at), "find of a character", round);
                expect(tested.rfind(part[0]) == reference.rfind(part[0]), "rfind of a character", round);
            }
            break;
        case 6: {
            std::string set = part;
            set.erase(std::remove(set.begin(), set.end(), '\0'), set.end()); // a C string
            expect(tested.find_first_of(set.c_str(), at) == reference.find_first_of(set.c_str(), at),
                   "find_first_of", round);
            expect(tested.find_last_of(set.c_str()) == reference.find_last_of(set.c_str()), "find_last_of", round);
            expect(tested.find_first_not_of(set.c_str(), at) == reference.find_first_not_of(set.c_str(), at),
                   "find_first_not_of", round);
            expect(tested.find_last_not_of(set.c_str()) == reference.find_last_not_of(set.c_str()),
                   "find_last_not_of", round);
            break;
        }
        default:
            if (at <= reference.size())
                expect(tested.same(at, ours(part)) == (reference.compare(at, part.size(), part) == 0 &&
                                                       at + part.size() <= reference.size()),
                       "same", round);
            expect((tested == ours(part)) == (reference == part), "==", round);
            break;
        }
        expect(theirs(tested) == reference, "the text", round);
        expect(tested.c_str()[tested.size()] == '\0', "the NUL after it", round);
        conferir::string copied = tested, moved = static_cast<conferir::string &&>(copied);
        expect(theirs(moved) == reference, "a copy, moved", round);
    }
}

void lists(std::size_t round)
{
    std::vector<std::string> reference;
    conferir::list<conferir::string> tested;
    for (std::size_t n = below(40); n > 0; --n) {
        std::string item = random_text(5);
        reference.push_back(item);
        tested.push_back(ours(item));
    }
    conferir::list<conferir::string> copied = tested;
    conferir::list<conferir::string> moved = static_cast<conferir::list<conferir::string> &&>(copied);
    bool same = moved.size() == reference.size() && tested.size() == reference.size();
    for (std::size_t i = 0; same && i < reference.size(); ++i)
        same = theirs(moved[i]) == reference[i] && theirs(tested[i]) == reference[i];
    expect(same, "a list", round);
    moved.clear();
    expect(moved.empty() && tested.size() == reference.size(), "a list cleared", round);
}

// A whole number's text, as conferir reads its options and draws: blanks,
// a sign or none, up to 18 digits, then what may follow; against strtoll,
// the number and where it ends.
void numbers(std::size_t round)
{
    static const char *const starts[] = {"", " ", "\t ", "-", "+", " -", "--", "x"};
    static const char *const ends[] = {"", " 7", "x", ".5", "/3"};
    std::string text = starts[below(8)];
    for (std::size_t n = below(19); n > 0; --n)
        text += static_cast<char>('0' + below(10));
    text += ends[below(5)];
    const char *end = nullptr;
    char *their_end = nullptr;
    long long number = conferir::number_of(text.c_str(), &end);
    long long their_number = std::strtoll(text.c_str(), &their_end, 10);
    // Where strtoll reads no number it leaves the end at the start; ours
    // is past what it skipped. The number is 0 either way.
    bool none = their_end == text.c_str();
    expect(number == their_number && (none ? number == 0 : end == their_end), "number_of, against strtoll", round);
}

} // namespace

int main(int argc, char **argv)
{
    std::size_t rounds = argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10)) : 20000;
    for (std::size_t round = 0; round < rounds; ++round) {
        strings(round);
        lists(round);
        numbers(round);
    }
    std::printf("%zu rounds, %d differences\n", rounds, failures);
    return failures == 0 ? 0 : 1;
}
