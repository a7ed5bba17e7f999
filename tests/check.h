// A small unit-test harness for the frame's tests. It needs nothing but the
// C library, so that the tests run wherever the programs do, on C
// libraries without a C++ runtime (musl) and in WebAssembly too.
//
//     TEST(Group, Name) { EXPECT_EQ(to_float(...), 5.0f); }
//
// The test program runs every test, or those whose "Group.Name" begins
// with its argument, prints each one's outcome and every failed
// expectation with both values, and exits 1 if one failed.
#pragma once

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace check {

struct test {
    const char *name;
    void (*run)();
    test *next;
};

inline test *&all_tests()
{
    static test *first = nullptr;
    return first;
}

// What a table-driven test is looking at, named in each failure.
inline const char *&row()
{
    static const char *described = nullptr;
    return described;
}

inline int &failures()
{
    static int count = 0;
    return count;
}

struct registration {
    registration(test &t) { t.next = all_tests(), all_tests() = &t; }
};

// How a value is shown in a failure.
inline void show(int v) { std::printf("%d", v); }
inline void show(unsigned v) { std::printf("%u (0x%x)", v, v); }
inline void show(std::uint64_t v) { std::printf("%" PRIu64, v); }
inline void show(bool v) { std::printf("%s", v ? "true" : "false"); }
inline void show(float v)
{
    std::printf("%.9g (bits 0x%08" PRIx32 ")", static_cast<double>(v), std::bit_cast<std::uint32_t>(v));
}
inline void show(const char *v) { std::printf("\"%s\"", v); }

template <class T>
bool same(const T &a, const T &b)
{
    return a == b;
}
inline bool same(const char *a, const char *b) { return std::strcmp(a, b) == 0; }
// Floats are the same when their bits are: -0 is not 0, and a NaN is itself.
inline bool same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

template <class T>
void expect_eq(const T &got, const std::type_identity_t<T> &wanted, const char *what,
               const char *file, int line)
{
    if (same(got, wanted))
        return;
    ++failures();
    std::printf("%s:%d: %s\n", file, line, what);
    if (row() != nullptr)
        std::printf("    in row: %s\n", row());
    std::printf("    got:    ");
    show(got);
    std::printf("\n    wanted: ");
    show(wanted);
    std::printf("\n");
}

inline int run_all(int argc, char **argv)
{
    const char *only = argc > 1 ? argv[1] : "";
    // Registered last first: run them in the order the file has them.
    test *reversed = nullptr;
    for (test *t = all_tests(); t != nullptr;) {
        test *next = t->next;
        t->next = reversed, reversed = t;
        t = next;
    }
    int run = 0, failed = 0;
    for (test *t = reversed; t != nullptr; t = t->next) {
        if (std::strncmp(t->name, only, std::strlen(only)) != 0)
            continue;
        int before = failures();
        row() = nullptr;
        t->run();
        ++run;
        bool ok = failures() == before;
        failed += !ok;
        std::printf("%s %s\n", ok ? "[ passed ]" : "[ FAILED ]", t->name);
        std::fflush(stdout);
    }
    std::printf("%d of %d tests passed\n", run - failed, run);
    return failed != 0 || run == 0;
}

} // namespace check

#define TEST(group, name)                                                                         \
    static void group##_##name();                                                                 \
    static check::test group##_##name##_test = {#group "." #name, group##_##name, nullptr};      \
    static const check::registration group##_##name##_registration(group##_##name##_test);       \
    static void group##_##name()

#define EXPECT_EQ(got, wanted) check::expect_eq((got), (wanted), #got " == " #wanted, __FILE__, __LINE__)
#define EXPECT_TRUE(condition) check::expect_eq(static_cast<bool>(condition), true, #condition, __FILE__, __LINE__)

#define CHECK_MAIN                                                                                \
    int main(int argc, char **argv) { return check::run_all(argc, argv); }
