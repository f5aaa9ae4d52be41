#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace velantis::test {

// One row of a retry table, for operations that try a second time when the first image is small or
// missing: the result downloads answer `resultSizes` in turn (0: refused), after which the operation
// has sent `tasks` task requests, asked the clock for `waits` (seconds, in order) and given an image
// of `resultSize` bytes, or none.
struct RetryCase {
    const char* name;
    std::vector<qsizetype> resultSizes;
    size_t tasks;
    std::vector<long long> waits;
    std::optional<qsizetype> resultSize;

    friend void PrintTo(const RetryCase& row, std::ostream* out) { *out << row.name; }
};

// Checks what an operation did against its row; a wrong number of tasks is fatal, since callers go
// on to read them (wrap the call in ASSERT_NO_FATAL_FAILURE).
inline void expectRetryOutcome(const RetryCase& row, size_t tasks, const std::vector<long long>& waits,
                               const std::optional<QByteArray>& image)
{
    ASSERT_EQ(tasks, row.tasks);
    EXPECT_EQ(waits, row.waits);
    ASSERT_EQ(image.has_value(), row.resultSize.has_value());
    if (image) {
        EXPECT_EQ(image->size(), *row.resultSize);
    }
}

} // namespace velantis::test
