#include "verdict.h"

#include <algorithm>

namespace conferir {

namespace {

struct line {
    string text; // without its line end
    bool ended;       // it has one
};

list<line> lines_of(const string &text)
{
    list<line> lines;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == string::npos) {
            lines.push_back({text.substr(from), false});
            break;
        }
        lines.push_back({text.substr(from, end - from), true});
        from = end + 1;
    }
    return lines;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A line as its text and its numbers, each number in a piece of its own:
// an optional minus, digits, and a point with digits after it.
struct piece {
    bool number;
    string text;
};

list<piece> pieces_of(const string &text)
{
    list<piece> pieces;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        if (text[i] == '-' && i + 1 < text.size() && is_digit(text[i + 1]))
            ++i;
        if (is_digit(text[i])) {
            while (i < text.size() && is_digit(text[i]))
                ++i;
            if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1]))
                for (++i; i < text.size() && is_digit(text[i]); ++i) {
                }
            pieces.push_back({true, text.substr(start, i - start)});
            continue;
        }
        i = start;
        string words;
        while (i < text.size() && !is_digit(text[i]) &&
               !(text[i] == '-' && i + 1 < text.size() && is_digit(text[i + 1]))) {
            if (text[i] != ' ')
                words += text[i];
            ++i;
        }
        pieces.push_back({false, words});
    }
    return pieces;
}

// A number's digits, its point left out, without leading zeros ("0" for
// zero), and its sign; and how many decimals it has.
struct units {
    bool negative;
    string digits;
    std::size_t decimals;
};

units units_of(const string &number)
{
    units u = {number[0] == '-', "", 0};
    std::size_t point = number.find('.');
    u.decimals = point == string::npos ? 0 : number.size() - point - 1;
    for (char c : number)
        if (is_digit(c))
            u.digits += c;
    std::size_t first = u.digits.find_first_not_of("0");
    u.digits = first == string::npos ? "0" : u.digits.substr(first);
    if (u.digits == "0")
        u.negative = false; // -0.00 is as far from 0.01 as 0.00 is
    return u;
}

bool at_least(const string &a, const string &b)
{
    return a.size() != b.size() ? a.size() > b.size() : a >= b;
}

// a - b, for a at least b, as digits without leading zeros.
string difference(string a, string b)
{
    b.insert(0, a.size() - b.size(), '0');
    int borrow = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        int d = (a[i] - '0') - (b[i] - '0') - borrow;
        borrow = d < 0;
        a[i] = static_cast<char>('0' + d + 10 * borrow);
    }
    std::size_t first = a.find_first_not_of("0");
    return first == string::npos ? "0" : a.substr(first);
}

// Whether two numbers of as many decimals differ by at most one unit of
// their last digit.
bool within_one_unit(const string &x, const string &y)
{
    units a = units_of(x), b = units_of(y);
    if (a.decimals != b.decimals)
        return false;
    if (a.negative != b.negative) // across zero: each must be 0 or 1 unit
        return (a.digits == "0" || a.digits == "1") && (b.digits == "0" || b.digits == "1") &&
               !(a.digits == "1" && b.digits == "1");
    string apart = at_least(a.digits, b.digits) ? difference(a.digits, b.digits)
                                                     : difference(b.digits, a.digits);
    return apart == "0" || apart == "1";
}

bool rounding_only(const string &expected, const string &written)
{
    list<piece> a = pieces_of(expected), b = pieces_of(written);
    if (a.size() != b.size())
        return false;
    bool a_number_differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].number != b[i].number)
            return false;
        if (!a[i].number && a[i].text != b[i].text)
            return false;
        if (a[i].number && a[i].text != b[i].text) {
            if (!within_one_unit(a[i].text, b[i].text))
                return false;
            a_number_differs = true;
        }
    }
    return a_number_differs;
}

std::size_t first_difference(const string &a, const string &b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i + 1;
}

verdict::kind line_verdict(const line &e, const line &w)
{
    if (e.text == w.text && e.ended == w.ended)
        return verdict::kind::right;
    if (trimmed(e.text) == trimmed(w.text))
        return verdict::kind::spacing;
    if (rounding_only(trimmed(e.text), trimmed(w.text)))
        return verdict::kind::rounding;
    return verdict::kind::wrong;
}

// Whether what follows the dialogue is a pause's text: one line that asks
// for a key, in Portuguese or in English.
bool looks_like_a_pause(const string &rest)
{
    list<line> lines = lines_of(rest);
    if (lines.size() != 1)
        return false;
    string lower = lines[0].text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower.find("tecla") != string::npos || lower.find("key") != string::npos;
}

} // namespace

string trimmed(const string &text)
{
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == string::npos ? "" : text.substr(0, end + 1);
}

compared compare(const string &expected, const string &pause, const string &written)
{
    compared result;
    string dialogue = expected;
    if (!pause.empty() && dialogue.size() >= pause.size() &&
        dialogue.same(dialogue.size() - pause.size(), pause))
        dialogue.resize(dialogue.size() - pause.size());

    // A pause's text ahead of the end is the pause still: the command
    // processor's pause (system("pause")) writes at once, while the
    // solution's own output to a pipe waits in its buffer until it ends.
    // At a console, where the user meets it, it comes in its place.
    string body = written;
    string text_of_pause = trimmed(pause);
    bool moved = false;
    if (std::size_t at = body.rfind(text_of_pause);
        !text_of_pause.empty() && at != string::npos && trimmed(body.substr(at)) != text_of_pause) {
        body.erase(at, body.same(at, pause) ? pause.size() : text_of_pause.size());
        moved = true;
    }

    // The solution's dialogue is as many lines as the program's; what
    // comes after it is its pause.
    list<line> want = lines_of(dialogue), got = lines_of(body);
    std::size_t in_dialogue = 0;
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
        in_dialogue += got[i].text.size() + (got[i].ended ? 1 : 0);
    string rest = body.substr(std::min(in_dialogue, body.size()));
    if (moved)
        result.pause = pause_kind::same;
    else if (rest.empty())
        result.pause = pause_kind::none;
    else if (!text_of_pause.empty() && trimmed(rest) == text_of_pause && lines_of(rest).size() == 1)
        result.pause = pause_kind::same;
    else if (looks_like_a_pause(rest))
        result.pause = pause_kind::other;
    const bool rest_is_pause = !moved && result.pause != pause_kind::none;

    verdict &v = result.dialogue;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (i >= got.size()) {
            v = {verdict::kind::wrong, i + 1, want[i].text, "", 1, true, false};
            return result;
        }
        verdict::kind is = line_verdict(want[i], got[i]);
        if (is > v.is)
            v = {is, i + 1, want[i].text, got[i].text, first_difference(want[i].text, got[i].text),
                 false, false};
        if (is == verdict::kind::wrong)
            return result;
    }
    if (!rest.empty() && !rest_is_pause) {
        list<line> more = lines_of(rest);
        v = {verdict::kind::wrong, want.size() + 1, "", more[0].text, 1, false, true};
    }
    return result;
}

string shown(const string &line)
{
    static const char hex[] = "0123456789abcdef";
    string text;
    for (char each : line) {
        auto c = static_cast<unsigned char>(each);
        if (c == '\t')
            text += "\\t";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c < 0x20 || c >= 0x7F)
            text += string("\\x") + hex[c >> 4] + hex[c & 15];
        else
            text += static_cast<char>(c);
    }
    return text;
}

} // namespace conferir
