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

// The numbers of a text, each as it is written.
list<string> numbers_of(const string &text)
{
    list<string> numbers;
    for (const piece &p : pieces_of(text))
        if (p.number)
            numbers.push_back(p.text);
    return numbers;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A text without its spaces, tabs and line ends, but for one space where
// they stood between two digits, which keeps two numbers apart. With ends,
// for each character kept, where the text goes on after it.
string squeezed(const string &text, list<std::size_t> *ends = nullptr)
{
    string kept;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_blank(text[i])) {
            kept += text[i++];
            if (ends != nullptr)
                ends->push_back(i);
            continue;
        }
        while (i < text.size() && is_blank(text[i]))
            ++i;
        if (!kept.empty() && is_digit(kept.back()) && i < text.size() && is_digit(text[i])) {
            kept += ' ';
            if (ends != nullptr)
                ends->push_back(i);
        }
    }
    return kept;
}

string lower_case(const string &text)
{
    string lower = text;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (lower[i] >= 'A' && lower[i] <= 'Z')
            lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
    return lower;
}

// Only letters and digits, in lower case.
string letters_of(const string &text)
{
    string kept;
    for (char c : lower_case(text))
        if ((c >= 'a' && c <= 'z') || is_digit(c))
            kept += c;
    return kept;
}

bool has_non_ascii(const string &text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// A terminal's control sequences (ESC [ ... a letter, ESC and one
// character), which a solution that clears the screen writes: taken out.
string without_terminal_codes(const string &text, bool &found)
{
    string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            kept += text[i];
            continue;
        }
        found = true;
        if (i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !((text[i] >= '@' && text[i] <= '~') && text[i] != '['))
                ++i;
        } else if (i + 1 < text.size()) {
            ++i;
        }
    }
    return kept;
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
    if (squeezed(e.text) == squeezed(w.text))
        return verdict::kind::spacing;
    return verdict::kind::wrong;
}

// The pause's kind, from what follows a dialogue.
pause_kind pause_of(const string &rest, const string &text_of_pause)
{
    if (trimmed(rest).empty())
        return pause_kind::none;
    string from = rest.substr(std::min(rest.find_first_not_of(" \t\r\n"), rest.size()));
    if (!text_of_pause.empty() && trimmed(from) == text_of_pause && lines_of(from).size() == 1)
        return pause_kind::same;
    return pause_kind::other;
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

// The first line of the dialogue that is not right, and how: spacing where
// it is the same squeezed.
verdict first_difference_of(const list<line> &want, const list<line> &got, std::size_t lines)
{
    verdict v;
    for (std::size_t i = 0; i < want.size() && i < lines; ++i) {
        if (i >= got.size())
            return {verdict::kind::wrong, i + 1, want[i].text, "", 1, true, false};
        verdict::kind is = line_verdict(want[i], got[i]);
        if (is > v.is)
            v = {is, i + 1, want[i].text, got[i].text, first_difference(want[i].text, got[i].text),
                 false, false};
        if (is == verdict::kind::wrong)
            break;
    }
    return v;
}

// Where only the words differ, what they are most like.
text_hint hint_of(const string &dialogue, const string &prompts, const string &body)
{
    if (has_non_ascii(body))
        return text_hint::accents;
    string want = squeezed(dialogue), got = squeezed(body);
    if (lower_case(got).same(0, lower_case(want)))
        return text_hint::capitals;
    if (letters_of(body).same(0, letters_of(dialogue)))
        return text_hint::punctuation;
    string results = dialogue.same(0, prompts) ? dialogue.substr(prompts.size()) : dialogue;
    if (letters_of(body).find(letters_of(results)) != string::npos &&
        letters_of(body).find(letters_of(prompts)) == string::npos)
        return text_hint::missing_prompt;
    return text_hint::none;
}

// Whether the numbers of the results are all there, as the exercise
// writes them: the solution's last numbers are the results', and before
// them there are no more than its prompts hold.
bool numbers_right(const string &dialogue, const string &prompts, const string &body)
{
    string results = dialogue.same(0, prompts) ? dialogue.substr(prompts.size()) : dialogue;
    list<string> want = numbers_of(results), got = numbers_of(body);
    if (want.empty() || got.size() < want.size() ||
        got.size() - want.size() > numbers_of(prompts).size())
        return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!(got[got.size() - want.size() + i] == want[i]))
            return false;
    return true;
}

} // namespace

string trimmed(const string &text)
{
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == string::npos ? "" : text.substr(0, end + 1);
}

compared compare(const string &expected, const string &pause, const string &prompts,
                 const string &written)
{
    compared result;
    string dialogue = expected;
    if (!pause.empty() && dialogue.size() >= pause.size() &&
        dialogue.same(dialogue.size() - pause.size(), pause))
        dialogue.resize(dialogue.size() - pause.size());

    string body = without_terminal_codes(written, result.terminal_codes);
    // A pause's text ahead of the end is the pause still: the command
    // processor's pause (system("pause")) writes at once, while the
    // solution's own output to a pipe waits in its buffer until it ends.
    // At a console, where the user meets it, it comes in its place.
    string text_of_pause = trimmed(pause);
    bool moved = false;
    if (std::size_t at = body.rfind(text_of_pause);
        !text_of_pause.empty() && at != string::npos && trimmed(body.substr(at)) != text_of_pause) {
        body.erase(at, body.same(at, pause) ? pause.size() : text_of_pause.size());
        moved = true;
    }
    list<line> want = lines_of(dialogue), got = lines_of(body);
    verdict &v = result.dialogue;

    // The dialogue written as the program writes it, but for spaces and
    // line ends: what follows it is the solution's pause.
    list<std::size_t> ends;
    string got_squeezed = squeezed(body, &ends), want_squeezed = squeezed(dialogue);
    if (got_squeezed.same(0, want_squeezed) &&
        (want_squeezed.empty() || got_squeezed.size() == want_squeezed.size() ||
         !(is_digit(want_squeezed.back()) && is_digit(got_squeezed[want_squeezed.size()])))) {
        std::size_t cut = want_squeezed.empty() ? 0 : ends[want_squeezed.size() - 1];
        string rest = body.substr(cut);
        pause_kind kind = moved ? pause_kind::same : pause_of(rest, text_of_pause);
        string from = rest.substr(std::min(rest.find_first_not_of(" \t\r\n"), rest.size()));
        bool rest_is_pause = moved ? trimmed(rest).empty()
                                   : kind != pause_kind::other || looks_like_a_pause(from);
        if (rest_is_pause) {
            result.pause = kind;
            bool exact = body.same(0, dialogue);
            if (exact) {
                string after = body.substr(dialogue.size());
                exact = moved ? after.empty() : pause_of(after, text_of_pause) == kind;
            }
            if (!exact) {
                v = first_difference_of(want, got, want.size());
                v.is = verdict::kind::spacing;
                if (v.line == 0) // every line the same: the difference is after the last
                    v = {verdict::kind::spacing, want.size(), want.empty() ? "" : want.back().text,
                         got.size() >= want.size() && !want.empty() ? got[want.size() - 1].text : "",
                         1, false, false};
            }
            return result;
        }
    }

    // Not so: the first line that differs shows where. The solution's
    // dialogue is then taken as as many lines as the program's; what
    // comes after them is its pause.
    std::size_t in_dialogue = 0;
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
        in_dialogue += got[i].text.size() + (got[i].ended ? 1 : 0);
    string rest = body.substr(std::min(in_dialogue, body.size()));
    result.pause = moved ? pause_kind::same : pause_of(rest, text_of_pause);
    const bool rest_is_pause = moved || result.pause == pause_kind::none ||
                               result.pause == pause_kind::same || looks_like_a_pause(rest);
    if (!rest_is_pause)
        result.pause = pause_kind::none;
    v = first_difference_of(want, got, want.size());
    if (v.is != verdict::kind::wrong && !rest.empty() && !rest_is_pause) {
        list<line> more = lines_of(rest);
        v = {verdict::kind::wrong, want.size() + 1, "", more[0].text, 1, false, true};
    }
    if (v.is != verdict::kind::wrong) // right line by line, but not as a whole
        v.is = verdict::kind::wrong;
    if (numbers_right(dialogue, prompts, body)) {
        v.is = verdict::kind::text;
        result.hint = hint_of(dialogue, prompts, body);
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
