#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <vector>

#include "support/log_capture.h"
#include "support/scripted_http_server.h"
#include "support/virtual_clock.h"

namespace velantis::test {

// Every AiService test runs on a virtual clock against one scripted loopback server that stands in
// for the image task service (/zarvo), the media gateway (/gw) and the image host (/host), with
// routes that succeed by default. Image host uploads whose bytes start with "FAIL" are refused.
class AiServiceFixture : public ::testing::Test {
protected:
    static constexpr qsizetype kResultImageBytes = 2000;
    static constexpr qsizetype kVideoBytes = 3000;

    void SetUp() override;

    QString url(const QString& path) const { return server.origin() + path; }

    // The waits asked of the clock, in seconds.
    std::vector<long long> waitSeconds() const { return clock.waitSeconds(); }
    static std::vector<long long> repeated(long long seconds, int times);
    static std::vector<long long> concat(std::initializer_list<std::vector<long long>> parts);

    // Whether `line` was written to the debug console (whatever its category).
    bool logged(const QString& line) const;
    // The first console line that contains `text`, or "".
    QString loggedContaining(const QString& text) const { return log.lineContaining(text); }

    // The JSON body of a recorded request.
    static QJsonObject bodyOf(const ScriptedHttpServer::Received& received);

    // The task creation requests, in arrival order.
    std::vector<ScriptedHttpServer::Received> creates() const;
    // The bytes behind each reference address of a task creation request, in the order sent.
    QList<QByteArray> referencesOf(const ScriptedHttpServer::Received& create) const;
    // The result downloads answer these sizes in turn, filled with 'A', then 'B' and so on; a size
    // of 0 is a refused download.
    void resultSizes(const std::vector<qsizetype>& sizes);

    VirtualClock clock;
    ScopedClock scopedClock{clock};
    ScriptedHttpServer server;
    LogCapture log;

    // Folder of every image host upload, in arrival order; the hosted bytes by path.
    QStringList uploadFolders;
    QMap<QString, QByteArray> hosted;
};

} // namespace velantis::test
