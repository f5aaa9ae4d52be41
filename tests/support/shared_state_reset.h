#pragma once

#include <gtest/gtest.h>

namespace velantis::test {

// Puts every process-wide service and static setting back as a fresh process has it, after each test
// (the fixture has been destroyed by then), so that no test sees what an earlier one left behind and
// the order of tests cannot matter. Registered once by the test main. A new shared instance or static
// setting in src/platform or src/core gets its reset here.
class SharedStateReset final : public ::testing::EmptyTestEventListener {
public:
    // What OnTestEnd runs; a fixture may call it too.
    static void resetAll();

private:
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

} // namespace velantis::test
