/*
 * Stacks three children over one fixed square: a NetworkImage, a centred BusySpinner and an error
 * label. It shows at most one of them, according to the image's status. showStatus runs once after
 * setUrl in the constructor and again on each statusChanged. It maps Loaded to the image, Loading
 * or Empty to the spinner, and Failed to the error label. No layout is used, so the children's
 * geometry is set once.
 */
#include "features/credits/qr_image_box.h"

#include <QLabel>
#include <QStackedLayout>

#include "core/theme/app_theme.h"
#include "ui/busy_spinner.h"
#include "ui/network_image.h"
#include "ui/text_styles.h"

namespace velantis {

QrImageBox::QrImageBox(const QUrl& url, int side, QWidget* parent)
    : QWidget(parent), image_(new NetworkImage(this)),
      spinner_(new BusySpinner(40, QColor::fromRgba(AppTheme::kPrimary), this)), error_(nullptr)
{
    setObjectName(QStringLiteral("qrImageBox"));
    setFixedSize(side, side);
    image_->setObjectName(QStringLiteral("qrImage"));
    image_->setFit(NetworkImage::Fit::Contain);
    // The image and the error label both cover the whole square; the box's size is fixed, so this
    // never needs redoing.
    image_->setGeometry(rect());
    spinner_->setObjectName(QStringLiteral("qrSpinner"));
    spinner_->setFixedSize(40, 40);
    // Centres the spinner: with a side of 200 it goes to (80, 80).
    spinner_->move((side - spinner_->width()) / 2, (side - spinner_->height()) / 2);
    auto* error = new QLabel(QStringLiteral("Lỗi tải QR"), this);
    error->setObjectName(QStringLiteral("qrError"));
    error->setAlignment(Qt::AlignCenter);
    error->setGeometry(rect());
    TextStyles::apply(error, 14, QFont::Medium, QColor::fromRgba(0xFFE53935));
    error_ = error;
    // Connected before setUrl, so a status change raised while the address is set is not missed.
    connect(image_, &NetworkImage::statusChanged, this, &QrImageBox::showStatus);
    image_->setUrl(url);
    // Sets the starting visibility, since setUrl may leave the status unchanged and emit nothing.
    showStatus();
}

bool QrImageBox::isSpinning() const
{
    // isVisibleTo(this) reports the spinner's own state even while the box itself is hidden.
    return spinner_->isVisibleTo(this);
}

bool QrImageBox::showsError() const
{
    return error_->isVisibleTo(this);
}

void QrImageBox::showStatus()
{
    const NetworkImage::Status status = image_->status();
    image_->setVisible(status == NetworkImage::Status::Loaded);
    // Empty counts as loading, so the spinner shows before any result is known.
    spinner_->setVisible(status == NetworkImage::Status::Loading || status == NetworkImage::Status::Empty);
    error_->setVisible(status == NetworkImage::Status::Failed);
}

} // namespace velantis
