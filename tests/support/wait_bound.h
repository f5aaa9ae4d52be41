#pragma once

namespace velantis::test {

// The bound of a wait for a condition: one a passing run never nears, on a busy machine included. A
// wait that reaches it has found a fault, not a slow machine.
constexpr int kWaitMs = 60000;

} // namespace velantis::test
