/*
 * Decides at start what a state file becomes: a missing or blank file starts a new seeded state, a
 * loadable one is loaded, and anything else is renamed aside before a new start. The rename comes
 * first, so startNew() never runs while the old file could still be overwritten.
 */
#include "tools/sandbox/state_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "tools/sandbox/deployment_seed.h"
#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {

namespace {

// Files over 4096 bytes never count as blank. An unreadable file is not blank either, so it goes
// on to loadState() and, when that fails, is moved aside.
bool holdsNothing(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Blanks only, such as a file made ready with touch.
    return in.size() <= 4096 && in.readAll().trimmed().isEmpty();
}

QString asideName(const QString& file)
{
    // The time has one-second resolution; another broken file in the same second gets -2, -3, … so
    // an earlier aside file is never replaced.
    const QString base = file + QStringLiteral(".broken-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1").arg(n);
    return candidate;
}

} // namespace

StateFile::Opening StateFile::open(Sandbox& sandbox, const QString& file)
{
    if (!QFileInfo::exists(file) || holdsNothing(file)) {
        startNew(sandbox);
        return {Outcome::New, {}};
    }
    if (sandbox.loadState(file))
        return {Outcome::Loaded, {}};
    const QString aside = asideName(file);
    if (!QFile::rename(file, aside))
        return {Outcome::Refused, {}};
    startNew(sandbox);
    return {Outcome::MovedAside, aside};
}

void StateFile::startNew(Sandbox& sandbox)
{
    sandbox.reset();
    if (DocumentService* documents = sandbox.service<DocumentService>())
        DeploymentSeed::apply(*documents);
}

} // namespace velantis::sandbox
