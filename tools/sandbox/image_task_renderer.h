#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace velantis::sandbox {

// The sandbox's stand-in for a generated image: the reference images side by side over a gradient
// and the first words of the prompt written underneath, so that a person (or a test) can see which
// inputs went into a task. A null reference (not fetched or not decodable) is drawn as an empty
// frame. The caption needs a QGuiApplication (without one it is left out). Pure function of its
// inputs.
class ImageTaskRenderer final {
public:
    static constexpr int kPromptWords = 8;

    // "9:16" at resolution "1k" gives 576x1024; the longer side is 1024 for "1k", 1536 otherwise.
    // An unreadable aspect ratio counts as 1:1.
    static QSize canvasSize(const QString& aspectRatio, const QString& resolution);

    // The first kPromptWords words of the prompt ("…" appended when there were more).
    static QString caption(const QString& prompt);

    static QImage render(const QList<QImage>& references, const QString& prompt, const QSize& size);
    static QByteArray renderPng(const QList<QImage>& references, const QString& prompt, const QSize& size);
};

} // namespace velantis::sandbox
