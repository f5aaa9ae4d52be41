#pragma once

#include <QString>
#include <QWidget>

#include "ui/soft_shadow.h"

namespace velantis {

// A version in a rounded pill: grey for the installed version; gold with a new-release icon and a
// gold glow for the offered one.
class VersionBadge final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Installed, Offered };

    VersionBadge(const QString& text, Kind kind, QWidget* parent = nullptr);
    QString text() const { return text_; }
    Kind kind() const { return kind_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QRectF pill() const;

    QString text_;
    Kind kind_;
    SoftShadow glow_;
};

} // namespace velantis
