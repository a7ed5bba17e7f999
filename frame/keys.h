// How many bytes make one key, by the rules a terminal sends keys by.
//
// A key is one byte, or:
//   - an escape sequence: CSI (ESC [, parameter bytes 0x30 to 0x3F,
//     intermediate bytes 0x20 to 0x2F, a final byte 0x40 to 0x7E), the
//     Linux console's F1 to F5 (ESC [ [ and a letter A to E), or SS3
//     (ESC O, parameter bytes, a final byte);
//   - ESC and one more key, as Alt sends it: ESC and a character, ESC and
//     a UTF-8 character, ESC and an escape sequence (Alt+arrow: ESC ESC [ A);
//   - a UTF-8 character: a lead byte and as many continuation bytes
//     (10xxxxxx) as it announces and actually follow.
// Esc alone is a key once nothing follows it in time. A byte that cannot
// start or continue a key (a continuation byte alone, 0xC0, 0xFF) is a key
// of its own, and the first byte that does not belong to the key is not
// part of it.
#pragma once

namespace console::keys {

inline constexpr int none = -1;
inline constexpr int esc = 0x1B;

inline bool is_continuation(int b) { return (b & 0xC0) == 0x80; }
inline bool is_utf8_lead(int b) { return b >= 0xC2 && b <= 0xF4; }

// Each function below takes the rest of one kind of key from next, a
// callable that gives the next byte of the input, or none when no byte
// comes in time. Each returns the first byte it took that does not belong
// to the key, or none.

template <class Next>
int rest_of_utf8(int lead, Next &next)
{
    for (int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1; more > 0; --more) {
        int b = next();
        if (b == none || !is_continuation(b))
            return b;
    }
    return none;
}

// After ESC [ or ESC O: parameter bytes (and, for CSI, intermediate
// bytes) up to the final byte, however many there are.
template <class Next>
int rest_of_sequence(int lowest, Next &next)
{
    for (;;) {
        int b = next();
        if (b == none || (b >= 0x40 && b <= 0x7E))
            return none;
        if (b < lowest || b > 0x3F)
            return b;
    }
}

template <class Next>
int rest_of_csi(Next &next)
{
    int b = next();
    if (b == '[') { // the Linux console's F1 to F5
        b = next();
        return b == none || (b >= 'A' && b <= 'E') ? none : b;
    }
    if (b == none || (b >= 0x40 && b <= 0x7E))
        return none;
    if (b < 0x20 || b > 0x3F)
        return b;
    return rest_of_sequence(0x20, next);
}

template <class Next>
int rest_of_escape(Next &next)
{
    int b = next();
    if (b == esc) { // Alt and an escape sequence, or Alt+Esc
        b = next();
        if (b == '[')
            return rest_of_csi(next);
        if (b == 'O')
            return rest_of_sequence(0x30, next);
        return b;
    }
    if (b == '[')
        return rest_of_csi(next);
    if (b == 'O')
        return rest_of_sequence(0x30, next);
    if (is_utf8_lead(b))
        return rest_of_utf8(b, next);
    if (b == none || b < 0x80)
        return none; // Esc alone, or Alt and an ASCII key
    return b;
}

// Takes the rest of the key whose first byte is first.
template <class Next>
int take_rest(int first, Next next)
{
    if (first == esc)
        return rest_of_escape(next);
    if (is_utf8_lead(first))
        return rest_of_utf8(first, next);
    return none;
}

} // namespace console::keys
