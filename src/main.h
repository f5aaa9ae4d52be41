#pragma once

#include <QCoroTask>

#include <memory>

namespace velantis {

class ModuleHost;

// The application's start-up, in this order: the default logging rule (debug lines of our own
// velantis.* categories off unless QT_LOGGING_RULES turns them on), the allocator's arena limit, the
// log, the configuration, the media-player library, the cloud back end, the window control (then, not
// awaited, prevent-close and the title), and the root VelantisApp. A failure of the back end or of the
// window control is reported through host->startFailed() and no root is built; the host then ends the
// run.
QCoro::Task<void> main(std::shared_ptr<ModuleHost> host);

} // namespace velantis
