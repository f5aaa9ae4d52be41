#pragma once

#include <QLibrary>
#include <QString>

#include <type_traits>

namespace velantis {

// Resolves by name the functions a caller needs from a library opened at run time rather than linked
// (kept out of start-up). Loads the library when made; after the first failure nothing more is
// resolved. The library stays loaded once the QLibrary object is gone: what was made through it can
// still be freed through it.
class LibraryFunctions {
public:
    explicit LibraryFunctions(QLibrary& library) : library_(library), complete_(library.load()) {}

    template <typename Function> void operator()(Function& function, const char* name)
    {
        static_assert(std::is_pointer_v<Function>);
        if (!complete_)
            return;
        function = reinterpret_cast<Function>(library_.resolve(name));
        complete_ = function != nullptr;
        if (!complete_)
            missing_ = QString::fromLatin1(name);
    }

    bool complete() const { return complete_; }
    // Why it is not complete: the library's own error, or the first function it lacks.
    QString failure() const
    {
        return missing_.isEmpty() ? library_.errorString() : missing_ + QStringLiteral(" is missing");
    }

private:
    QLibrary& library_;
    bool complete_;
    QString missing_;
};

} // namespace velantis
