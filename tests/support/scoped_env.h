#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace velantis::test {

// Holds an environment variable for the life of the object: sets it (or unsets it, given none), or
// only remembers it, and puts back what was there before, set or not.
class ScopedEnv final {
public:
    explicit ScopedEnv(const char* name) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
    }
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : ScopedEnv(name) { set(value); }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::optional<QByteArray>& value) const
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

} // namespace velantis::test
