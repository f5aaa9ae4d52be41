#include "ui/modal_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/soft_shadow.h"

namespace velantis {
namespace {

constexpr int kShadowMargin = 24;
constexpr int kCornerRadius = 20;

} // namespace

ModalDialog::ModalDialog(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      body_(new QWidget(this)), shadow_(kCornerRadius, 10, QColor(0, 0, 0, 70), QPointF(0, 4))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    body_->setObjectName(QStringLiteral("dialogBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    layout->addWidget(body_);
}

ModalDialog::~ModalDialog()
{
    result_.resolve(answer_);
}

QCoro::Task<QVariant> ModalDialog::answer(ModalDialog* dialog)
{
    const AsyncResult<QVariant> result = dialog->result_;
    dialog->open();
    co_return co_await result;
}

void ModalDialog::finishWith(QVariant answer)
{
    answer_ = std::move(answer);
    accept();
}

void ModalDialog::done(int code)
{
    QDialog::done(code);
    result_.resolve(answer_);
}

void ModalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }
}

void ModalDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    shadow_.paint(painter, card);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, QColor::fromRgba(AppTheme::kSurface));
}

} // namespace velantis
