#include "features/dashboard/tools/tool_placeholder.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

class Glyph final : public QWidget {
public:
    Glyph(char16_t icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(AppTheme::kPrimary);
        fill.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        IconFont::paint(painter, icon_, QRectF(18, 18, 36, 36), QColor::fromRgba(AppTheme::kPrimary));
    }

private:
    char16_t icon_;
};

} // namespace

ToolPlaceholder::ToolPlaceholder(char16_t icon, const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toolPlaceholder"));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("toolPlaceholderTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    TextStyles::apply(heading, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* line = new QLabel(message(), this);
    line->setObjectName(QStringLiteral("toolPlaceholderMessage"));
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    TextStyles::apply(line, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->addStretch(1);
    layout->addWidget(new Glyph(icon, this), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addWidget(line);
    layout->addStretch(2);
}

QString ToolPlaceholder::message()
{
    return QStringLiteral("Công cụ này chưa có trong phiên bản này.");
}

} // namespace velantis
