#include "features/dashboard/tools/create_video/create_video_panel.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {

// The upload card: a dashed frame with a glyph and a hint, or the chosen photo cropped to fill.
class GarmentCard final : public QWidget {
public:
    explicit GarmentCard(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("garmentUploadCard"));
        setFixedSize(240, 300);
        setCursor(Qt::PointingHandCursor);
    }

    void setPicture(const QImage& picture, bool busy)
    {
        picture_ = picture;
        busy_ = busy;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(area, 16, 16);
        painter.fillPath(shape, Qt::white);
        if (!picture_.isNull()) {
            painter.setClipPath(shape);
            const QSize scaled = picture_.size().scaled(area.size().toSize(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(area.center().x() - scaled.width() / 2.0,
                                area.center().y() - scaled.height() / 2.0, scaled.width(), scaled.height());
            painter.drawImage(target, picture_);
            painter.setClipping(false);
        } else {
            QPen dashed(QColor::fromRgba(AppTheme::kPrimary), 1.5, Qt::DashLine);
            painter.setPen(dashed);
            painter.drawPath(shape);
            IconFont::paint(painter, 0xe43e, QRectF(area.center().x() - 24, area.center().y() - 44, 48, 48),
                            QColor::fromRgba(AppTheme::kPrimary));
            QFont font;
            font.setPixelSize(13);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(TextStyles::kGrey));
            painter.drawText(QRectF(area.left(), area.center().y() + 12, area.width(), 40), Qt::AlignHCenter,
                             busy_ ? QStringLiteral("Đang mở ảnh...")
                                   : QStringLiteral("Tải ảnh trang phục lên"));
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
    QImage picture_;
    bool busy_ = false;
};

CreateVideoPanel::CreateVideoPanel(CreateVideoTool& tool, QWidget* parent)
    : QWidget(parent), tool_(tool), card_(new GarmentCard([&tool] { tool.pickImage(); }, this)),
      fileName_(new QLabel(this))
{
    setObjectName(QStringLiteral("createVideoPanel"));
    auto* heading = new QLabel(QStringLiteral("Tạo Video"), this);
    TextStyles::apply(heading, 22, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* note = new QLabel(
        QStringLiteral("Biểu mẫu tạo video chưa có trong phiên bản này; ảnh trang phục đã chọn được ngay."),
        this);
    note->setWordWrap(true);
    TextStyles::apply(note, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));
    fileName_->setObjectName(QStringLiteral("garmentFileName"));
    TextStyles::apply(fileName_, 12, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addWidget(card_);
    layout->addWidget(fileName_);
    layout->addStretch(1);

    connect(&tool_, &CreateVideoTool::changed, this, &CreateVideoPanel::sync);
    sync();
}

QWidget* CreateVideoPanel::uploadCard() const
{
    return card_;
}

void CreateVideoPanel::sync()
{
    // Decoded again only when the photo changed, and at the card's size: a picked photo can be large.
    const QByteArray bytes = tool_.clothingImage.value_or(QByteArray());
    if (bytes.constData() != shownBytes_.constData() || bytes.size() != shownBytes_.size()) {
        shownBytes_ = bytes;
        QBuffer buffer(&shownBytes_);
        QImageReader reader(&buffer);
        const QSize full = reader.size();
        if (full.isValid())
            reader.setScaledSize(
                full.scaled(card_->size() * 2, Qt::KeepAspectRatioByExpanding).boundedTo(full));
        picture_ = bytes.isEmpty() ? QImage() : reader.read();
    }
    card_->setPicture(picture_, tool_.isPickingImage);
    fileName_->setText(tool_.clothingFileName.value_or(QString()));
}

} // namespace velantis
