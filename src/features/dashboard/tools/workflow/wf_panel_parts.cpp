/*
 * Factory functions for the property panel's small widgets; each returns a new widget parented to
 * the caller's widget, either a styled QLabel or one of the private classes here that paint
 * themselves with QPainter and WfIcons. The buttons are plain QAbstractButton subclasses, so
 * callers connect clicked or toggled themselves, and each paint reads the current checked,
 * pressed, enabled or hover state.
 */
#include "features/dashboard/tools/workflow/wf_panel_parts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "ui/colors.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

// Takes the font by value and returns the copy with the given pixel size and weight; the int
// weight is cast to QFont::Weight.
QFont sized(QFont font, int pixelSize, int weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The heading's gold bar is painted left of its label.
class SectionTitle final : public QWidget {
public:
    SectionTitle(const QString& text, QWidget* parent) : QWidget(parent)
    {
        auto* label = new QLabel(text, this);
        TextStyles::apply(label, 10, QFont::Bold, QColor::fromRgba(WfPanelParts::kGrey));
        auto* row = new QHBoxLayout(this);
        // The label starts 10 in, after the 3-wide bar and a 7 gap.
        row->setContentsMargins(kBarWidth + 7, 0, 0, 0);
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 3x12 bar is vertically centred; its gold runs from top to bottom.
        const QRectF bar(0, (height() - kBarHeight) / 2.0, kBarWidth, kBarHeight);
        QLinearGradient gold(bar.topLeft(), bar.bottomLeft());
        gold.setColorAt(0, QColor::fromRgba(AppTheme::kPrimary));
        gold.setColorAt(1, QColor::fromRgba(WfPanelParts::kGoldLight));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawRoundedRect(bar, 1.5, 1.5);
    }

private:
    static constexpr int kBarWidth = 3;
    static constexpr int kBarHeight = 12;
};

class IconView final : public QWidget {
public:
    // Fixed square of the given size; it ignores the mouse, so clicks reach the widget beneath.
    IconView(const QString& name, const QColor& color, int size, QWidget* parent)
        : QWidget(parent), name_(name), color_(color)
    {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        WfIcons::paint(painter, name_, rect(), color_);
    }

private:
    QString name_;
    QColor color_;
};

class IconButton final : public QAbstractButton {
public:
    // Four pixels of padding on every side: size 16 gives a 24x24 button, the icon at (4, 4).
    IconButton(const QString& name, const QColor& color, int size, QWidget* parent)
        : QAbstractButton(parent), name_(name), color_(color), size_(size)
    {
        setFixedSize(size + 8, size + 8);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint round backdrop in the icon's colour while the pointer is over the button.
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Colors::tint(color_, 0.1));
            painter.drawEllipse(rect());
        }
        WfIcons::paint(painter, name_, QRectF(4, 4, size_, size_), color_);
    }
    // Entering and leaving repaint so the hover backdrop, read from underMouse() during paint,
    // appears and disappears.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString name_;
    QColor color_;
    int size_;
};

class ExpandButton final : public QAbstractButton {
public:
    explicit ExpandButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("AI Mở Rộng"));
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        setFont(sized(font(), 12, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, width(), 0);
        fill.setColorAt(0, QColor::fromRgba(0xFF6A1B9A));
        fill.setColorAt(1, QColor::fromRgba(0xFF9C27B0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Fill opacity is 0.45 when disabled, 0.8 while pressed and 1 otherwise.
        painter.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.8 : 1.0);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Icon, 6 gap and text are centred as one group: width 200 with text 80 gives left (200 -
        // 101) / 2 = 49.5.
        const double left = (width() - (kIcon + 6 + textWidth)) / 2.0;
        WfIcons::paint(painter, QStringLiteral("auto_awesome"),
                       QRectF(left, (height() - kIcon) / 2.0, kIcon, kIcon), Qt::white);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left + kIcon + 6, 0, textWidth + 2, height()), Qt::AlignVCenter, text());
    }

private:
    static constexpr int kIcon = 15;
};

class CheckRow final : public QAbstractButton {
public:
    // Checkable, so each click flips its checked state.
    CheckRow(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setFixedHeight(28);
        setCursor(Qt::PointingHandCursor);
        setFont(sized(font(), 12, QFont::Normal));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An 18-square box at x 1, vertically centred: on the 28-high row its top is 5.
        const QRectF box(1, (height() - kBox) / 2.0, kBox, kBox);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(AppTheme::kPrimary));
            painter.drawRoundedRect(box, 4, 4);
            WfIcons::paint(painter, QStringLiteral("check"), box.adjusted(2, 2, -2, -2), Qt::white);
        } else {
            painter.setPen(QPen(QColor::fromRgba(0xFFBDBDBD), 1.5));
            painter.setBrush(Qt::white);
            // Inset by half the 1.5 pen so the unchecked outline stays inside the box.
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        painter.setPen(QColor::fromRgba(AppTheme::kText));
        // The text starts 9 past the box and uses the rest of the width.
        painter.drawText(QRectF(box.right() + 9, 0, width() - box.right() - 9, height()), Qt::AlignVCenter,
                         text());
    }

private:
    static constexpr int kBox = 18;
};

} // namespace

QWidget* WfPanelParts::sectionTitle(const QString& text, QWidget* parent)
{
    return new SectionTitle(text, parent);
}

QLabel* WfPanelParts::label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    TextStyles::apply(label, 11, QFont::Medium, QColor::fromRgba(kGrey));
    return label;
}

// A word-wrapped label with a light fill and rounded border.
QLabel* WfPanelParts::infoBox(const QString& text, QWidget* parent)
{
    auto* box = new QLabel(text, parent);
    box->setWordWrap(true);
    box->setObjectName(QStringLiteral("wfInfoBox"));
    // No selector: callers may rename the box.
    box->setStyleSheet(
        QStringLiteral("QLabel { background:#F7F5F1; border:1px solid #E8E4DD; border-radius:8px; "
                       "padding:8px 10px; color:#4A4A4A; }"));
    TextStyles::apply(box, 11, QFont::Normal, QColor::fromRgba(0xFF4A4A4A));
    return box;
}

QWidget* WfPanelParts::icon(const QString& name, const QColor& color, int size, QWidget* parent)
{
    return new IconView(name, color, size, parent);
}

QAbstractButton* WfPanelParts::iconButton(const QString& name, const QColor& color, int size, QWidget* parent)
{
    return new IconButton(name, color, size, parent);
}

QAbstractButton* WfPanelParts::expandButton(QWidget* parent)
{
    return new ExpandButton(parent);
}

QAbstractButton* WfPanelParts::checkRow(const QString& text, QWidget* parent)
{
    return new CheckRow(text, parent);
}

} // namespace velantis
