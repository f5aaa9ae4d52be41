#pragma once

namespace velantis {

// The C library's allocator, as this program uses it. Every video player runs a dozen threads, and
// glibc gives each thread that allocates an arena of its own (up to eight per core) that keeps what
// was freed in it after the thread ends: with players made and released as the video history scrolls
// and is entered again, the process grew by megabytes a visit. Called once at start-up, before the
// first player; does nothing where the C library is not glibc, or when MALLOC_ARENA_MAX was given.
class MemoryArenas final {
public:
    static constexpr int kMostArenas = 2;

    static void limit();
};

} // namespace velantis
