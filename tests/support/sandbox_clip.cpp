/*
 * Writes the sandbox's result video into a temporary directory of its own; a failed write leaves
 * the path empty.
 */
#include "support/sandbox_clip.h"

#include <QFile>

#include "tools/sandbox/media_gateway_service.h"

namespace velantis::test {

// Relies on dir_ being declared before path_, so the directory exists before this writes into it.
SandboxClip::SandboxClip()
    : path_(writeFile(QStringLiteral("generated_video.mp4"), sandbox::MediaGatewayService::resultVideo()))
{
}

QString SandboxClip::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace velantis::test
