// conferir's own strings and lists, kept in memory from malloc. Where the
// programs are built against musl there is no C++ library to link
// (cmake/musl.cmake): conferir needs none either, so nothing here calls
// one (no operator new, no exceptions). Running out of memory ends
// conferir with a sentence and status 2, as a usage error does.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <utility>

namespace conferir {

[[noreturn]] void out_of_memory();

// A block of at least bytes, in place of block (which may be null), its
// bytes kept.
void *regrown(void *block, std::size_t bytes);

// A list of T, growing at its end.
template <class T>
class list {
public:
    list() = default;
    list(std::initializer_list<T> items)
    {
        for (const T &item : items)
            push_back(item);
    }
    template <class Iterator>
    list(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }
    list(const list &other)
    {
        for (const T &item : other)
            push_back(item);
    }
    list(list &&other) noexcept { swap(other); }
    list &operator=(list other) noexcept
    {
        swap(other);
        return *this;
    }
    ~list()
    {
        clear();
        std::free(items_);
    }

    void push_back(T item)
    {
        if (size_ == room_)
            make_room(room_ == 0 ? 8 : room_ * 2);
        new (items_ + size_) T(std::move(item));
        ++size_;
    }
    void clear()
    {
        while (size_ > 0)
            items_[--size_].~T();
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T &operator[](std::size_t i) { return items_[i]; }
    const T &operator[](std::size_t i) const { return items_[i]; }
    T *data() { return items_; }
    T &back() { return items_[size_ - 1]; }
    const T &back() const { return items_[size_ - 1]; }
    T *begin() { return items_; }
    T *end() { return items_ + size_; }
    const T *begin() const { return items_; }
    const T *end() const { return items_ + size_; }

private:
    void swap(list &other) noexcept
    {
        std::swap(items_, other.items_);
        std::swap(size_, other.size_);
        std::swap(room_, other.room_);
    }
    // Items are moved one by one, not copied as bytes: a T may point into itself.
    void make_room(std::size_t room)
    {
        T *bigger = static_cast<T *>(regrown(nullptr, room * sizeof(T)));
        for (std::size_t i = 0; i < size_; ++i) {
            new (bigger + i) T(std::move(items_[i]));
            items_[i].~T();
        }
        std::free(items_);
        items_ = bigger;
        room_ = room;
    }

    T *items_ = nullptr;
    std::size_t size_ = 0, room_ = 0;
};

// A string of characters C (char: bytes, UTF-8 where they are words;
// wchar_t: Windows' own), which may hold a NUL, and is always followed by
// one, for the C functions that take it. Its operations are those of
// std::basic_string that conferir uses, named as there and doing as they
// do there.
template <class C>
class basic_string {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    basic_string() : chars_(static_cast<C *>(regrown(nullptr, first_room * sizeof(C)))), room_(first_room)
    {
        chars_[0] = C(0);
    }
    basic_string(const C *chars) : basic_string() { append(chars, length_of(chars)); }
    basic_string(const C *chars, std::size_t count) : basic_string() { append(chars, count); }
    basic_string(std::size_t count, C c) : basic_string() { append(count, c); }
    basic_string(const basic_string &other) : basic_string() { append(other.data(), other.size()); }
    basic_string(basic_string &&other) noexcept : basic_string() { swap(other); }
    basic_string &operator=(basic_string other) noexcept
    {
        swap(other);
        return *this;
    }
    ~basic_string() { std::free(chars_); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const C *data() const { return chars_; }
    C *data() { return chars_; }
    const C *c_str() const { return chars_; }
    C &operator[](std::size_t i) { return chars_[i]; }
    const C &operator[](std::size_t i) const { return chars_[i]; }
    C back() const { return chars_[size_ - 1]; }
    const C *begin() const { return data(); }
    const C *end() const { return data() + size_; }
    C *begin() { return data(); }
    C *end() { return data() + size_; }

    basic_string &append(const C *chars, std::size_t count)
    {
        if (count >= npos / 4 / sizeof(C))
            out_of_memory();
        std::size_t at = size_;
        resize(size_ + count);
        for (std::size_t i = 0; i < count; ++i)
            chars_[at + i] = chars[i];
        return *this;
    }
    basic_string &append(std::size_t count, C c)
    {
        std::size_t at = size_;
        resize(size_ + count);
        for (std::size_t i = 0; i < count; ++i)
            chars_[at + i] = c;
        return *this;
    }
    basic_string &assign(const C *chars, std::size_t count)
    {
        clear();
        return append(chars, count);
    }
    basic_string &operator+=(const basic_string &more) { return append(more.data(), more.size()); }
    basic_string &operator+=(const C *more) { return append(more, length_of(more)); }
    basic_string &operator+=(C c) { return append(1, c); }
    void push_back(C c) { append(1, c); }
    void pop_back() { resize(size_ - 1); }
    void clear() { resize(0); }

    // size characters, the new ones NUL.
    void resize(std::size_t size)
    {
        if (size >= npos / 4 / sizeof(C))
            out_of_memory(); // as much as could ever be had
        if (size + 1 > room_) {
            std::size_t room = room_ > first_room ? room_ : first_room;
            while (room < size + 1)
                room *= 2;
            chars_ = static_cast<C *>(regrown(chars_, room * sizeof(C)));
            room_ = room;
        }
        for (std::size_t i = size_; i <= size; ++i)
            chars_[i] = C(0);
        size_ = size;
        chars_[size_] = C(0);
    }
    basic_string &erase(std::size_t at, std::size_t count = npos)
    {
        if (count > size_ - at)
            count = size_ - at;
        for (std::size_t i = at; i + count < size_; ++i)
            chars_[i] = chars_[i + count];
        resize(size_ - count);
        return *this;
    }
    basic_string &insert(std::size_t at, std::size_t count, C c)
    {
        basic_string after = substr(at);
        resize(at);
        append(count, c);
        return *this += after;
    }

    basic_string substr(std::size_t from, std::size_t count = npos) const
    {
        if (from > size_)
            from = size_;
        if (count > size_ - from)
            count = size_ - from;
        return basic_string(data() + from, count);
    }

    std::size_t find(C c, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < size_; ++i)
            if (chars_[i] == c)
                return i;
        return npos;
    }
    std::size_t find(const basic_string &part, std::size_t from = 0) const
    {
        for (std::size_t i = from; i + part.size() <= size_; ++i)
            if (same(i, part))
                return i;
        return npos;
    }
    std::size_t rfind(const basic_string &part) const
    {
        for (std::size_t i = size_ + 1; i-- > 0;)
            if (i + part.size() <= size_ && same(i, part))
                return i;
        return npos;
    }
    std::size_t rfind(C c) const
    {
        for (std::size_t i = size_; i-- > 0;)
            if (chars_[i] == c)
                return i;
        return npos;
    }
    std::size_t find_first_of(const C *set, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < size_; ++i)
            if (in(chars_[i], set))
                return i;
        return npos;
    }
    std::size_t find_last_of(const C *set) const
    {
        for (std::size_t i = size_; i-- > 0;)
            if (in(chars_[i], set))
                return i;
        return npos;
    }
    std::size_t find_first_not_of(const C *set, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < size_; ++i)
            if (!in(chars_[i], set))
                return i;
        return npos;
    }
    std::size_t find_last_not_of(const C *set) const
    {
        for (std::size_t i = size_; i-- > 0;)
            if (!in(chars_[i], set))
                return i;
        return npos;
    }
    // Whether part stands at at.
    bool same(std::size_t at, const basic_string &part) const
    {
        if (at > size_ || part.size() > size_ - at)
            return false;
        for (std::size_t i = 0; i < part.size(); ++i)
            if (chars_[at + i] != part[i])
                return false;
        return true;
    }

    friend bool operator==(const basic_string &a, const basic_string &b)
    {
        return a.size() == b.size() && a.same(0, b);
    }
    friend bool operator!=(const basic_string &a, const basic_string &b) { return !(a == b); }
    // In the order of the characters' codes, shorter first where one begins the other.
    friend bool operator<(const basic_string &a, const basic_string &b)
    {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return a.size() < b.size();
    }
    friend bool operator>=(const basic_string &a, const basic_string &b) { return !(a < b); }
    friend basic_string operator+(basic_string a, const basic_string &b) { return a += b; }
    friend basic_string operator+(basic_string a, const C *b) { return a += b; }
    friend basic_string operator+(basic_string a, C b) { return a += b; }
    friend basic_string operator+(const C *a, const basic_string &b) { return basic_string(a) += b; }

private:
    static std::size_t length_of(const C *chars)
    {
        std::size_t n = 0;
        while (chars[n] != C(0))
            ++n;
        return n;
    }
    static bool in(C c, const C *set)
    {
        for (; *set != C(0); ++set)
            if (*set == c)
                return true;
        return false;
    }
    void swap(basic_string &other) noexcept
    {
        std::swap(chars_, other.chars_);
        std::swap(size_, other.size_);
        std::swap(room_, other.room_);
    }

    static constexpr std::size_t first_room = 16;
    C *chars_;
    std::size_t size_ = 0, room_;
};

using string = basic_string<char>;
using wide_string = basic_string<wchar_t>;

// The whole number text begins with (blanks, a minus or not, digits), as
// atoll reads it, and where its digits end; 0 where it has none. conferir
// reads its whole numbers so rather than with the C library's strtol and
// scanf families, which glibc 2.38 and newer redirect to functions of
// their own, so that a package built there would need that glibc.
inline long long number_of(const char *text, const char **end = nullptr)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool minus = *text == '-';
    if (minus || *text == '+')
        ++text;
    unsigned long long magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        magnitude = magnitude * 10 + static_cast<unsigned>(*text - '0');
    if (end != nullptr)
        *end = text;
    return minus ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

// A whole number in decimals.
inline string decimal(long long number)
{
    char digits[24];
    char *at = digits + sizeof digits;
    *--at = '\0';
    // Its magnitude as unsigned, which holds that of the most negative too.
    unsigned long long rest = number < 0 ? 0 - static_cast<unsigned long long>(number)
                                         : static_cast<unsigned long long>(number);
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (number < 0)
        *--at = '-';
    return at;
}

} // namespace conferir
