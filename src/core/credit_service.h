#pragma once

// Temporary stand-in until the credit service lands: only the lock flag the gate mirrors.

namespace velantis {

class CreditService final {
public:
    static CreditService& instance();

    bool isLocked = false;

private:
    CreditService() = default;
};

}  // namespace velantis
