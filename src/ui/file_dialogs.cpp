/*
 * Holds the process-wide FileDialogs: the one installed by setInstance, or else a fallback whose
 * every call completes at once with nullopt.
 */
#include "ui/file_dialogs.h"

namespace velantis {
namespace {

FileDialogs* installed = nullptr;

class NoDialogs final : public FileDialogs {
public:
    QCoro::Task<std::optional<PickedFile>> pickImage(QWidget*, ImageOptions) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> openFile(QWidget*, QString, Filter) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString, QString, Filter) override
    {
        co_return std::nullopt;
    }
};

} // namespace

FileDialogs& FileDialogs::instance()
{
    static NoDialogs none;
    // The installed pointer is not owned; after setInstance(nullptr), the fallback answers again.
    return installed ? *installed : none;
}

void FileDialogs::setInstance(FileDialogs* dialogs)
{
    installed = dialogs;
}

} // namespace velantis
