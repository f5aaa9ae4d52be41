/*
 * Compares a sent text with an ExpectedText in one pass and turns the first difference into a
 * message that locates it and shows the text around it. Literal pieces are matched character by
 * character. A gap takes whatever lies between its start and the next piece's wording, and that
 * text is then checked against the gap's shape.
 */
#include "expected_text.h"

#include <algorithm>
#include <utility>

namespace velantis::test {
namespace {

// This many characters are shown before the marked point, and twice as many after it.
constexpr qsizetype kContext = 50;
// How much of the wording after a gap is searched for to find where the gap ends.
constexpr qsizetype kAnchor = 40;

QString visible(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
}

// The text around `at`, the point marked with ▶.
QString around(const QString& text, qsizetype at)
{
    // With at = 120: from = 70, so a leading "…", characters 70–119, ▶ and characters 120–219
    // follow, and a closing "…" only when the text goes on past 220.
    const qsizetype from = std::max<qsizetype>(0, at - kContext);
    return (from > 0 ? QStringLiteral("…") : QString()) + visible(text.mid(from, at - from)) +
           QStringLiteral("▶") + visible(text.mid(at, 2 * kContext)) +
           (at + 2 * kContext < text.size() ? QStringLiteral("…") : QString());
}

QString position(const QString& text, qsizetype at)
{
    const QString before = text.left(at);
    return QStringLiteral("line ") + QString::number(before.count(QLatin1Char('\n')) + 1) +
           QStringLiteral(", column ") + QString::number(at - before.lastIndexOf(QLatin1Char('\n')));
}

} // namespace

ExpectedText::ExpectedText(const QString& text)
{
    // An empty wording adds no piece, so no empty literal ever sits in the list.
    if (!text.isEmpty())
        pieces_.append({text, {}});
}

ExpectedText::ExpectedText(const char* utf8) : ExpectedText(QString::fromUtf8(utf8))
{
}

ExpectedText ExpectedText::gap(QString what, Shape fits)
{
    ExpectedText expected;
    expected.pieces_.append({std::move(what), std::move(fits)});
    return expected;
}

ExpectedText operator+(ExpectedText left, const ExpectedText& right)
{
    for (const ExpectedText::Piece& piece : right.pieces_) {
        // Adjacent literals merge into one piece, so the wording after a gap is the whole run up
        // to the next gap, and mismatch searches for its first kAnchor characters.
        if (!piece.fits && !left.pieces_.isEmpty() && !left.pieces_.last().fits)
            left.pieces_.last().text += piece.text;
        else
            left.pieces_.append(piece);
    }
    return left;
}

QString ExpectedText::describe() const
{
    QString text;
    for (const Piece& piece : pieces_)
        text += piece.fits ? QStringLiteral("⟨") + piece.text + QStringLiteral("⟩") : piece.text;
    return text;
}

QString ExpectedText::mismatch(const QString& actual) const
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        if (!piece.fits) {
            qsizetype same = 0;
            while (same < piece.text.size() && at + same < actual.size() &&
                   actual[at + same] == piece.text[same])
                ++same;
            if (same == piece.text.size()) {
                at += same;
                continue;
            }
            return QStringLiteral("differs at ") + position(actual, at + same) +
                   QStringLiteral(":\n  expected: ") + around(piece.text, same) +
                   QStringLiteral("\n  sent:     ") + around(actual, at + same);
        }

        qsizetype end = actual.size();
        if (i + 1 < pieces_.size()) {
            const QString anchor = pieces_[i + 1].text.left(kAnchor);
            // Searching from at + 1 makes the gap take at least one character. The first
            // occurrence wins, so anchor wording that also appears inside the gap's own text ends
            // the gap early.
            end = actual.indexOf(anchor, at + 1);
            if (end < 0)
                return QStringLiteral("after the ") + piece.text + QStringLiteral(" (from ") +
                       position(actual, at) + QStringLiteral(") nothing goes on with «") + visible(anchor) +
                       QStringLiteral("»; sent there: ") + around(actual, at);
        }
        const QString filled = actual.mid(at, end - at);
        // Only a last gap can be empty here, when nothing of `actual` is left after the previous
        // piece.
        if (filled.isEmpty() || !piece.fits(filled))
            return QStringLiteral("the ") + piece.text + QStringLiteral(" at ") + position(actual, at) +
                   QStringLiteral(" has not the shape it must have: «") + visible(filled) +
                   QStringLiteral("»");
        at = end;
    }
    if (at < actual.size())
        return QStringLiteral("the sent text goes on after its end, at ") + position(actual, at) +
               QStringLiteral(": ") + around(actual, at);
    return {};
}

} // namespace velantis::test
