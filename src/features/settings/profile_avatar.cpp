/*
 * Draws a round avatar: a diagonal gradient disc from the theme's primary to its secondary colour,
 * with the name's letter in bold white, under a child NetworkImage of the same size with its
 * corners rounded into a circle. The constructor's statusChanged connection shows the image only
 * while its status is Loaded, so the letter shows through while loading and after a failure.
 * setProfile recomputes the letter and restarts the image only for a new address.
 */
#include "features/settings/profile_avatar.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "features/settings/profile_summary.h"
#include "ui/network_image.h"

namespace velantis {

ProfileAvatar::ProfileAvatar(int diameter, QWidget* parent)
    : QWidget(parent), letter_(ProfileSummary::avatarLetter({})), photo_(new NetworkImage(this))
{
    setFixedSize(diameter, diameter);
    photo_->setObjectName(QStringLiteral("avatarPhoto"));
    photo_->setGeometry(rect());
    // A corner radius of half the diameter turns the square image into a circle, e.g. 48 pixels
    // gives a radius of 24.
    photo_->setCornerRadius(diameter / 2);
    photo_->hide();
    connect(photo_, &NetworkImage::statusChanged, this, [this](NetworkImage::Status status) {
        photo_->setVisible(status == NetworkImage::Status::Loaded);
    });
}

void ProfileAvatar::setProfile(const QString& displayName, const QString& photoUrl)
{
    letter_ = ProfileSummary::avatarLetter(displayName);
    const QUrl url = photoUrl.isEmpty() ? QUrl() : QUrl(photoUrl);
    // An unchanged address keeps an already loaded photo on screen; only a new one hides it until
    // that image reports Loaded.
    if (url != photo_->url()) {
        photo_->hide();
        photo_->setUrl(url);
    }
    update();
}

bool ProfileAvatar::showsPhoto() const
{
    // Both checks are needed: a visible image whose status has since moved away from Loaded does
    // not count, and neither does a loaded one that is still hidden.
    return !photo_->isHidden() && photo_->status() == NetworkImage::Status::Loaded;
}

void ProfileAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, QColor::fromRgba(AppTheme::kPrimary));
    fill.setColorAt(1, QColor::fromRgba(AppTheme::kSecondary));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    QFont font = this->font();
    // The letter is two fifths of the height, in integer pixels, e.g. 20 on a 50-pixel avatar.
    font.setPixelSize(height() * 2 / 5);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, letter_);
}

} // namespace velantis
