#include "features/dashboard/tools/create_video/create_video_tool.h"

#include <QPointer>

#include <chrono>

#include "core/generation/api_service.h"
#include "core/generation/generation_support.h"
#include "features/dashboard/convert_to_jpeg.h"
#include "platform/clock.h"

namespace velantis {

const FileDialogs::ImageOptions CreateVideoTool::kPickOptions{2048, 2048, 85};

CreateVideoTool::CreateVideoTool(Hooks hooks, QObject* parent)
    : DashboardTool(parent), scenarios(builtInScenarios()), models(ApiService::models()),
      hooks_(std::move(hooks))
{
}

CreateVideoTool::~CreateVideoTool() = default;

const QList<CreateVideoTool::ScenarioTile>& CreateVideoTool::builtInScenarios()
{
    static const QList<ScenarioTile> tiles{
        {QStringLiteral("maychaybo"), QStringLiteral("Máy Chạy Bộ"), 0xe566, QStringLiteral("mauchaybo.jpg")},
        {QStringLiteral("studio"), QStringLiteral("Studio Zoom"), 0xe3af, QStringLiteral("studio.jpg")},
        {QStringLiteral("bedroom"), QStringLiteral("Walk & Turn"), 0xefe2, QStringLiteral("bedroom.jpg")},
        {QStringLiteral("mirror"), QStringLiteral("Gương Soi"), 0xe949, QStringLiteral("mirror.jpg")},
    };
    return tiles;
}

QString CreateVideoTool::extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString CreateVideoTool::jpegName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".jpg");
}

void CreateVideoTool::applyBaseDuration(qint64 baseDurationSeconds)
{
    if (durationSeconds == baseDurationSeconds || durationSeconds == 8)
        durationSeconds = baseDurationSeconds;
}

QCoro::Task<void> CreateVideoTool::pickImage()
{
    if (isPickingImage)
        co_return;
    update([this] { isPickingImage = true; });
    const QPointer<CreateVideoTool> self(this);
    co_await Clock::instance().delay(std::chrono::milliseconds(kPickDelayMs));
    if (!self)
        co_return;

    try {
        std::optional<FileDialogs::PickedFile> picked = co_await hooks_.pick(kPickOptions);
        if (self && picked) {
            QByteArray bytes = std::move(picked->bytes);
            QString name = picked->name;
            const QString extension = extensionOf(name);
            bool usable = true;
            if (extension != QLatin1String("jpg") && extension != QLatin1String("jpeg") &&
                extension != QLatin1String("png")) {
                GenerationSupport::debug(QStringLiteral("Converting .") + extension +
                                         QStringLiteral(" to JPEG"));
                std::optional<QByteArray> jpeg = co_await convertToJpegInBackground(bytes);
                if (!self)
                    co_return;
                if (!jpeg) {
                    usable = false;
                    hooks_.showFailure(QStringLiteral("Không thể đọc file ảnh .") + extension);
                } else {
                    bytes = std::move(*jpeg);
                    name = jpegName(name);
                    GenerationSupport::debug(QStringLiteral("Converted to JPEG: %1 bytes").arg(bytes.size()));
                }
            }
            if (usable)
                update([&] {
                    clothingImage = std::move(bytes);
                    clothingFileName = name;
                });
        }
    } catch (...) {
        if (self)
            hooks_.showFailure(QStringLiteral("Lỗi chọn ảnh: ") +
                               GenerationSupport::describe(std::current_exception()));
    }
    if (self)
        update([this] { isPickingImage = false; });
}

} // namespace velantis
