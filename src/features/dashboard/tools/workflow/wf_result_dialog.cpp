/*
 * Builds a modal dialog entirely in its constructor from one node's output. With no bytes it shows
 * an empty message; for a video node, a round video icon with the byte size; otherwise a picture
 * whose box size is read from the image header and whose decoding runs in a ScaledPicture, with a
 * spinner until it is ready. For blueprints that store their result, three status rows are made
 * and showLibrarySave shows the one matching the node's library save state, again on every
 * WfState::changed. The card is 420 wide unless a picture widens it, capped by the parent window.
 */
#include "features/dashboard/tools/workflow/wf_result_dialog.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "core/workflow/wf_media_kind.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/tools/workflow/wf_icons.h"
#include "features/dashboard/tools/workflow/wf_panel_parts.h"
#include "ui/app_button.h"
#include "ui/busy_spinner.h"
#include "ui/colors.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/scaled_picture.h"
#include "ui/text_styles.h"

namespace velantis {

namespace {

// Card margin on the left, top and right; also part of the picture's height budget.
constexpr int kPadding = 20;
constexpr QRgb kGreen = 0xFF2E7D32;
constexpr QRgb kGrey = 0xFF7A7A7A;
constexpr QRgb kRed = 0xFFC62828;
// Spinner side; a picture of unknown size gets a box at least three times this, 96 × 96.
constexpr int kSpinnerSize = 32;

// An icon from the workflow table drawn into a label.
QLabel* iconLabel(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    // A name with no glyph in the table leaves the label blank but still sized, so the row keeps
    // its spacing.
    if (const char16_t glyph = WfIcons::glyph(name))
        label->setPixmap(IconFont::icon(glyph, color, size).pixmap(size, size));
    return label;
}

// The type's icon in a box tinted with its colour.
class IconBox final : public QWidget {
public:
    // side is the box, iconSize the painted icon; round draws a gradient circle and ignores
    // radius.
    IconBox(const QString& icon, const QColor& color, int side, int iconSize, double radius, bool round,
            QWidget* parent)
        : QWidget(parent), icon_(icon), color_(color), iconSize_(iconSize), radius_(radius), round_(round)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (round_) {
            // Diagonal gradient from the stronger tint at the top left to the weaker at the bottom
            // right.
            QLinearGradient fill(0, 0, width(), height());
            fill.setColorAt(0, Colors::tint(color_, 0.15));
            fill.setColorAt(1, Colors::tint(color_, 0.05));
            painter.setBrush(fill);
            painter.drawEllipse(rect());
        } else {
            painter.setBrush(Colors::tint(color_, 0.12));
            painter.drawRoundedRect(rect(), radius_, radius_);
        }
        // The icon is centred: a 56 icon in a 120 box starts at 32 on each axis.
        const QRectF area((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
        WfIcons::paint(painter, icon_, area, color_);
    }

private:
    QString icon_;
    QColor color_;
    int iconSize_;
    double radius_;
    bool round_;
};

} // namespace

QString WfResultDialog::sizeText(qsizetype bytes)
{
    // Bytes divided twice by 1024, one decimal: 1572864 bytes give "1.5 MB".
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString WfResultDialog::saveFailedText()
{
    return QStringLiteral("Không lưu được vào thư viện");
}

WfResultDialog::WfResultDialog(QWidget* parent, std::shared_ptr<WfNode> node)
    : ModalDialog(parent), node_(node)
{
    setObjectName(QStringLiteral("wfResultDialog"));
    setCardRadius(16);
    const QColor color = node->blueprint.color;
    QWidget* card = body();
    // Without a parent widget the limits are the kMax constants; otherwise the window less 48 on
    // each axis, capped by them: a 600 × 500 window gives 552 × 452.
    const QSize window = parentWidget() ? parentWidget()->size() : QSize(kMaxWidth, kMaxHeight);
    const int maxWidth = std::min(kMaxWidth, window.width() - 48);
    const int maxHeight = std::min(kMaxHeight, window.height() - 48);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconBox(node->blueprint.icon, color, 32, 16, 8, false, card));
    auto* title = new QLabel(QStringLiteral("Kết quả - ") + node->blueprint.name, card);
    title->setObjectName(QStringLiteral("wfResultTitle"));
    TextStyles::apply(title, 15, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    header->addWidget(title, 1);
    auto* close = new AppButton(QString(), AppButton::Style::Text, card);
    close->setObjectName(QStringLiteral("wfResultClose"));
    close->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kClose, area, QColor::fromRgba(kGrey));
        },
        18);
    close->setCompact(true);
    close->setHorizontalPadding(6);
    header->addWidget(close);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(kPadding, kPadding, kPadding, 12);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addSpacing(14);

    // A null and an empty output both count as no result.
    const bool hasBytes = node->outputBytes && !node->outputBytes->isEmpty();
    int width = 420;
    if (!hasBytes) {
        auto* empty = new QLabel(QStringLiteral("Không có dữ liệu kết quả"), card);
        empty->setObjectName(QStringLiteral("wfResultEmpty"));
        TextStyles::apply(empty, 12, QFont::Normal, QColor::fromRgba(kGrey));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        layout->addWidget(empty);
    } else if (WfMediaKind::isVideoNode(*node)) {
        layout->addWidget(new IconBox(QStringLiteral("videocam"), color, 120, 56, 60, true, card), 0,
                          Qt::AlignHCenter);
        layout->addSpacing(16);
        auto* done = new QLabel(QStringLiteral("Video đã tạo thành công"), card);
        done->setObjectName(QStringLiteral("wfResultVideoText"));
        TextStyles::apply(done, 16, QFont::DemiBold, QColor::fromRgba(AppTheme::kText));
        layout->addWidget(done, 0, Qt::AlignHCenter);
        layout->addSpacing(6);
        auto* size = new QLabel(sizeText(node->outputBytes->size()), card);
        size->setObjectName(QStringLiteral("wfResultSize"));
        TextStyles::apply(size, 13, QFont::Normal, QColor::fromRgba(kGrey));
        layout->addWidget(size, 0, Qt::AlignHCenter);
    } else {
        // Scaled to fit what is left of the dialog's height. Only the header is read here: the
        // decode runs on a worker.
        const QSize room(maxWidth - 2 * kPadding, maxHeight - 2 * kPadding - 32 - 14 - 14 - 20 - 8 - 40);
        QBuffer buffer;
        buffer.setData(*node->outputBytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        QSize stored = reader.size();
        // A stored orientation that turns the picture by 90° swaps width and height, so the box
        // matches the upright picture.
        if (stored.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
            stored.transpose();
        // Fitted into the room keeping its aspect, but never enlarged: 2000 × 1000 becomes 760 ×
        // 380, while 400 × 300 stays 400 × 300 instead of growing to 760 × 570.
        QSize shown = stored.scaled(room, Qt::KeepAspectRatio);
        if (stored.isValid() && stored.width() < shown.width())
            shown = stored;
        auto* image = new QLabel(card);
        image->setObjectName(QStringLiteral("wfResultPicture"));
        image->setAlignment(Qt::AlignCenter);
        // When the header gives no valid size, the label only gets a minimum size and the card
        // keeps its base width.
        if (shown.isValid()) {
            image->setFixedSize(shown);
            // The card widens to the picture plus padding on both sides: a 760-wide picture gives
            // 800.
            width = std::max(width, shown.width() + 2 * kPadding);
        } else {
            image->setMinimumSize(kSpinnerSize * 3, kSpinnerSize * 3);
        }
        auto* spinner = new BusySpinner(kSpinnerSize, color, image);
        spinner->setObjectName(QStringLiteral("wfResultSpinner"));
        auto* spinnerPlace = new QHBoxLayout(image);
        spinnerPlace->setContentsMargins(0, 0, 0, 0);
        spinnerPlace->addWidget(spinner, 0, Qt::AlignCenter);
        auto* picture = new ScaledPicture(Qt::KeepAspectRatio, image);
        connect(picture, &ScaledPicture::ready, image, [image, picture, spinner] {
            spinner->hide();
            QPixmap pixmap = QPixmap::fromImage(picture->image());
            // The pixmap takes the label's device pixel ratio, so a picture decoded in device
            // pixels is shown at its logical size.
            pixmap.setDevicePixelRatio(image->devicePixelRatioF());
            image->setPixmap(pixmap);
        });
        const QSize bound = shown.isValid() ? shown : room;
        // The decode bound is the shown size, or the whole room when unknown, times the device
        // pixel ratio: at ratio 2 a 400 × 300 box decodes up to 800 × 600.
        picture->setBytes(*node->outputBytes, bound * image->devicePixelRatioF());
        layout->addWidget(image, 0, Qt::AlignHCenter);
    }

    // The status rows exist only when there are bytes and the blueprint stores its result;
    // otherwise saved_ stays null.
    if (hasBytes && WfMediaKind::storesResult(node->blueprint.id)) {
        layout->addSpacing(14);
        saved_ = new QWidget(card);
        saved_->setObjectName(QStringLiteral("wfResultSaved"));
        auto* row = new QHBoxLayout(saved_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(iconLabel(QStringLiteral("check_circle"), QColor::fromRgba(kGreen), 14, saved_));
        auto* saved = new QLabel(QStringLiteral("Đã tự động lưu vào thư viện"), saved_);
        TextStyles::apply(saved, 11, QFont::Medium, QColor::fromRgba(kGreen));
        row->addWidget(saved);
        layout->addWidget(saved_, 0, Qt::AlignHCenter);
        saving_ = new QLabel(QStringLiteral("Đang lưu vào thư viện..."), card);
        saving_->setObjectName(QStringLiteral("wfResultSaving"));
        TextStyles::apply(saving_, 11, QFont::Medium, QColor::fromRgba(kGrey));
        layout->addWidget(saving_, 0, Qt::AlignHCenter);
        saveFailed_ = new QLabel(saveFailedText(), card);
        saveFailed_->setObjectName(QStringLiteral("wfResultSaveFailed"));
        TextStyles::apply(saveFailed_, 11, QFont::Medium, QColor::fromRgba(kRed));
        layout->addWidget(saveFailed_, 0, Qt::AlignHCenter);
        // Sets the rows' visibility at once, before any change arrives.
        showLibrarySave();
        // The save ends after the run, often while this is open.
        connect(&WfState::instance(), &WfState::changed, this, &WfResultDialog::showLibrarySave);
    }
    layout->addSpacing(8);
    auto* closeText = new AppButton(QStringLiteral("Đóng"), AppButton::Style::Text, card);
    closeText->setObjectName(QStringLiteral("wfResultCloseText"));
    closeText->setCompact(true);
    closeText->setLabelColor(QColor::fromRgba(kGrey));
    layout->addWidget(closeText, 0, Qt::AlignHCenter);

    // The width is clamped to the window's limit: on a 400-wide window the 420 base width becomes
    // 352.
    card->setFixedWidth(std::min(width, maxWidth));
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(closeText, &QAbstractButton::clicked, this, [this] { reject(); });
}

void WfResultDialog::showLibrarySave()
{
    // No status rows were built for this node.
    if (!saved_)
        return;
    const WfNode::LibrarySave state = node_->librarySave;
    // Each row shows only for its own state; any other state hides all three.
    saved_->setVisible(state == WfNode::LibrarySave::saved);
    saving_->setVisible(state == WfNode::LibrarySave::pending);
    saveFailed_->setVisible(state == WfNode::LibrarySave::failed);
}

} // namespace velantis
