#include "features/dashboard/tools/workflow/wf_panel_actions.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "core/generation/generation_support.h"
#include "core/generation/groq_service.h"
#include "core/imaging/convert_to_jpeg.h"
#include "core/workflow/wf_image_source.h"
#include "core/workflow/wf_node.h"
#include "core/workflow/wf_open_controller.h"
#include "core/workflow/wf_state.h"
#include "features/dashboard/picture_check.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen.h"
#include "features/dashboard/tools/workflow/workflow_builder_screen_state.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"
#include "ui/worker_thread.h"

namespace velantis {

namespace {

void printLine(const QString& line)
{
    qDebug().noquote() << line;
}

void tell(const QPointer<WorkflowBuilderScreenState>& screen, const QString& text)
{
    if (screen)
        screen->showSnack(text);
}

QString tooLargeText()
{
    return QStringLiteral("Ảnh quá lớn (tối đa 25MB)");
}

// The expansions waiting for their answer, by node and key.
std::vector<std::pair<const WfNode*, QString>>& expanding()
{
    static std::vector<std::pair<const WfNode*, QString>> requests;
    return requests;
}

// Marks one expansion as waiting for as long as it lives, and tells the graph when it ends so that
// the panel shows its button live again.
class ExpansionMark final {
public:
    ExpansionMark(const WfNode* node, QString key) : entry_(node, std::move(key))
    {
        expanding().push_back(entry_);
    }
    ~ExpansionMark()
    {
        auto& requests = expanding();
        const auto at = std::find(requests.begin(), requests.end(), entry_);
        if (at != requests.end())
            requests.erase(at);
        WfState::instance().notifyNodeChanged();
    }
    ExpansionMark(const ExpansionMark&) = delete;
    ExpansionMark& operator=(const ExpansionMark&) = delete;

private:
    std::pair<const WfNode*, QString> entry_;
};

} // namespace

QStringList WfPanelActions::imageExtensions()
{
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("gif")};
}

QStringList WfPanelActions::keptExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
}

QString WfPanelActions::failureText(const std::exception_ptr& error)
{
    QString text = describeFailure(error);
    const QString prefix = QStringLiteral("Exception: ");
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

QCoro::Task<void> WfPanelActions::aiExpandPrompt(QPointer<WorkflowBuilderScreenState> screen,
                                                 std::shared_ptr<WfNode> node, QString key)
{
    const QString text = node->config.value(key).toString();
    if (text.isEmpty()) {
        tell(screen, QStringLiteral("Nhập ít nhất vài từ để AI mở rộng"));
        co_return;
    }
    if (isExpanding(*node, key))
        co_return;
    const ExpansionMark mark(node.get(), key);
    tell(screen, QStringLiteral("✨ AI đang mở rộng prompt..."));
    const QString kind =
        node->blueprint.id == QLatin1String("gen_video") ? QStringLiteral("video") : QStringLiteral("image");
    QString expanded;
    try {
        expanded = co_await GroqService::expandPrompt(text, kind);
    } catch (...) {
        tell(screen, QStringLiteral("❌ AI expand thất bại: ") + failureText(std::current_exception()));
        co_return;
    }
    // Typed while the request ran: the user's words win over the answer to older ones.
    if (node->config.value(key).toString() != text) {
        tell(screen, QStringLiteral("Đã giữ nội dung bạn vừa nhập; kết quả AI không được chèn"));
        co_return;
    }
    node->config.insert(key, expanded);
    tell(screen, QStringLiteral("✨ Prompt đã được AI mở rộng!"));
}

bool WfPanelActions::isExpanding(const WfNode& node, const QString& key)
{
    const auto& requests = expanding();
    return std::find(requests.begin(), requests.end(), std::pair<const WfNode*, QString>(&node, key)) !=
           requests.end();
}

void WfPanelActions::refusePick(const QPointer<WorkflowBuilderScreenState>& screen, const QString& text)
{
    if (screen)
        SnackBar::open(screen->screen(), text, SnackBar::Kind::Red);
}

QCoro::Task<void> WfPanelActions::pickImageForNode(QPointer<WorkflowBuilderScreenState> screen,
                                                   std::shared_ptr<WfNode> node)
{
    if (!screen || screen->editGate().refuseAttempt())
        co_return;
    const FileDialogs::Filter filter{QStringLiteral("Ảnh"), imageExtensions()};
    const std::optional<QString> path =
        co_await FileDialogs::instance().openFile(screen->screen(), QStringLiteral("Chọn ảnh"), filter);
    if (!path || path->isEmpty())
        co_return;
    constexpr qint64 cap = WfImageSource::kMaxBytes;
    // Refused before reading: the whole file would otherwise be held in memory.
    if (QFileInfo(*path).size() > cap) {
        tell(screen, tooLargeText());
        co_return;
    }
    const QString refusal = PictureCheck::refusal(QFileInfo(*path).fileName());
    std::optional<QByteArray> read;
    // Named: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    const std::function<void()> readFile = [&read, file = *path] {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return;
        // One byte past the cap tells a file that grew since it was measured.
        QByteArray bytes = source.read(cap + 1);
        if (source.error() == QFileDevice::NoError)
            read = std::move(bytes);
    };
    co_await WorkerThread::run(readFile);
    if (!read) {
        refusePick(screen, refusal);
        co_return;
    }
    if (read->size() > cap) {
        tell(screen, tooLargeText());
        co_return;
    }
    QByteArray bytes = std::move(*read);
    const QString extension = path->mid(path->lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (keptExtensions().contains(extension)) {
        if (!co_await PictureCheck::decodesInBackground(bytes)) {
            refusePick(screen, refusal);
            co_return;
        }
    } else {
        printLine(QStringLiteral("Workflow: converting .") + extension + QStringLiteral(" → JPEG..."));
        std::optional<QByteArray> jpeg;
        try {
            jpeg = co_await convertToJpegInBackground(bytes);
        } catch (...) {
            jpeg.reset();
        }
        // Raw bytes that do not decode would only fail the run later.
        if (!jpeg) {
            refusePick(screen, refusal);
            co_return;
        }
        bytes = std::move(*jpeg);
        printLine(QStringLiteral("Workflow: converted to JPEG ") + QString::number(bytes.size()) +
                  QStringLiteral(" bytes"));
    }
    // An open that began while the dialog was up would replace the node with its own: the choice is
    // refused as it would have been at the start.
    if (screen ? screen->editGate().refuseAttempt() : WfOpenController::instance().isLoading())
        co_return;
    node->outputBytes = std::move(bytes);
    node->filePath = *path;
    WfState::instance().notifyNodeChanged();
}

} // namespace velantis
