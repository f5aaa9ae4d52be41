#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace velantis::test {

// A text as a service must send it: worded pieces that must match character for character, and gaps
// where the wording is the implementer's own, each with the shape its text must still have. A gap
// holds at least one character and never stands beside another gap.
class ExpectedText {
public:
    using Shape = std::function<bool(const QString&)>;

    ExpectedText() = default;
    ExpectedText(const QString& text);
    ExpectedText(const char* utf8);

    static ExpectedText gap(QString what, Shape fits);

    friend ExpectedText operator+(ExpectedText left, const ExpectedText& right);

    // "" when `actual` is this text; otherwise where and how it differs, readable on one screen.
    QString mismatch(const QString& actual) const;

    // The text with each gap shown as ⟨what⟩.
    QString describe() const;

private:
    struct Piece {
        QString text; // the wording, or what a gap stands for
        Shape fits;   // set for a gap only
    };

    QList<Piece> pieces_;
};

} // namespace velantis::test
