/*
 * Builds the dialog shown after a failed create-video run from a ResumePrompt, and turns its two
 * buttons into an answer. The constructor lays out a title row, an apology, a green box for the
 * completed step when there is one, a red box with the failed step and the error, the question and
 * the buttons. ask() opens a new dialog, waits for its answer and keeps that answer only when it
 * is a bool.
 */
#include "features/dashboard/tools/create_video/resume_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/app_button.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/text_styles.h"

namespace velantis {
namespace {

// Fixed width of the body; every wrapping label breaks its lines within it.
constexpr int kWidth = 440;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kRed = 0xFFE53935;

// A rounded box on a faint fill of its colour.
QFrame* tintedBox(QWidget* parent, QRgb colour, const QString& name)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    const QColor c = QColor::fromRgba(colour);
    // The selector names the box by its object name so that the fill and rounding stay on the
    // frame; without it, the style sheet would also reach the labels inside. The fill's alpha is
    // 26 of 255, about a tenth of the colour's opacity.
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2, %3, %4, 26); border-radius: 10px; }")
                           .arg(name)
                           .arg(c.red())
                           .arg(c.green())
                           .arg(c.blue()));
    return box;
}

// A wrapping 13 px label in the box's own colour. Only the weight sets the lines apart: Medium for
// the completed step, Bold for the failed step and Normal for the error.
QLabel* boxText(QWidget* parent, const QString& text, QRgb colour, int weight)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    TextStyles::apply(label, 13, weight, QColor::fromRgba(colour));
    return label;
}

} // namespace

// The two buttons are made in the initialiser list with body() as their parent. ModalDialog is
// built first, so body() already exists at that point.
ResumeDialog::ResumeDialog(QWidget* parent, const CreateVideoTool::ResumePrompt& prompt)
    : ModalDialog(parent), cancel_(new AppButton(QStringLiteral("Hủy"), AppButton::Style::Text, body())),
      continue_(new AppButton(QStringLiteral("Tiếp tục"), AppButton::Style::Primary, body()))
{
    setObjectName(QStringLiteral("resumeDialog"));
    setBarrierDismissible(false);
    body()->setFixedWidth(kWidth);

    auto* icon = new QLabel(body());
    icon->setPixmap(IconFont::icon(Glyph::kWarning, QColor::fromRgba(AppTheme::kPrimary), 26).pixmap(26, 26));
    auto* title = new QLabel(QStringLiteral("Có sự cố"), body());
    TextStyles::apply(title, 20, QFont::Bold, QColor::fromRgba(AppTheme::kText));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);

    auto* apology = new QLabel(QStringLiteral("Xin lỗi vì đã có sự cố trong quá trình tạo video."), body());
    apology->setWordWrap(true);
    TextStyles::apply(apology, 14, QFont::Normal, QColor::fromRgba(TextStyles::kGrey));

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addLayout(titleRow);
    layout->addWidget(apology);

    // Without a completed line, no green box is made and completed_ keeps its nullptr, so
    // completedLabel() returns nullptr.
    if (prompt.completed) {
        QFrame* done = tintedBox(body(), kGreen, QStringLiteral("resumeCompletedBox"));
        completed_ = boxText(done, *prompt.completed, kGreen, QFont::Medium);
        completed_->setObjectName(QStringLiteral("resumeCompleted"));
        auto* doneLayout = new QVBoxLayout(done);
        doneLayout->setContentsMargins(12, 10, 12, 10);
        doneLayout->addWidget(completed_);
        layout->addWidget(done);
    }

    QFrame* failed = tintedBox(body(), kRed, QStringLiteral("resumeErrorBox"));
    failedStep_ = boxText(failed, prompt.failedStep, kRed, QFont::Bold);
    failedStep_->setObjectName(QStringLiteral("resumeFailedStep"));
    error_ = boxText(failed, prompt.error, kRed, QFont::Normal);
    error_->setObjectName(QStringLiteral("resumeError"));
    // The error text can be selected with the mouse, so the user can copy it.
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(12, 10, 12, 10);
    failedLayout->setSpacing(4);
    failedLayout->addWidget(failedStep_);
    failedLayout->addWidget(error_);
    layout->addWidget(failed);

    auto* question = new QLabel(QStringLiteral("Bạn có muốn tiếp tục từ bước đã lỗi không?"), body());
    question->setWordWrap(true);
    TextStyles::apply(question, 14, QFont::Normal, QColor::fromRgba(AppTheme::kText));
    layout->addWidget(question);

    cancel_->setObjectName(QStringLiteral("resumeCancel"));
    cancel_->setLabelColor(QColor::fromRgba(TextStyles::kGrey));
    cancel_->setCompact(true);
    continue_->setObjectName(QStringLiteral("resumeContinue"));
    continue_->setCompact(true);
    continue_->setCornerRadius(10);
    // A white play glyph, 18 px, beside "Tiếp tục".
    continue_->setIconPainter(
        [](QPainter& painter, const QRectF& area) {
            IconFont::paint(painter, Glyph::kPlayArrow, area, Qt::white);
        },
        18);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch pushes both buttons to the right edge, with "Hủy" before "Tiếp tục".
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(continue_);
    layout->addSpacing(8);
    layout->addLayout(actions);

    // The buttons finish the dialog with a bool: false from "Hủy" and true from "Tiếp tục".
    connect(cancel_, &AppButton::clicked, this, [this] { finishWith(false); });
    connect(continue_, &AppButton::clicked, this, [this] { finishWith(true); });
}

QCoro::Task<std::optional<bool>> ResumeDialog::ask(QWidget* parent, CreateVideoTool::ResumePrompt prompt)
{
    const QVariant answer = co_await ModalDialog::answer(new ResumeDialog(parent, prompt));
    // Any answer that is not a bool becomes none.
    if (answer.typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return answer.toBool();
}

} // namespace velantis
