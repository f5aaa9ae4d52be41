// The built program, run as a separate process the way a user starts it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "velantis/build_settings.h"

namespace {

QString builtProgram()
{
    return QDir(QStringLiteral(VELANTIS_BIN_DIR)).absoluteFilePath(QStringLiteral("velantis"));
}

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The documents folder follows HOME unless an XDG setting points elsewhere.
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
}

// A log line: the clock time in brackets, then the message.
bool matches(const QString& messagePattern, const QString& line)
{
    return QRegularExpression(QStringLiteral("\\A\\[\\d\\d:\\d\\d:\\d\\d\\] ") + messagePattern +
                              QStringLiteral("\\z"))
        .match(line)
        .hasMatch();
}

TEST(VelantisProcessTest, WithoutItsModuleEndsWithOneAndSaysWhy)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("velantis"));
    ASSERT_TRUE(QFile::copy(builtProgram(), copy));

    QProcess process;
    process.setProcessEnvironment(programEnvironment(dir.path()));
    process.setWorkingDirectory(dir.path());
    process.start(copy, {});
    ASSERT_TRUE(process.waitForFinished(60000));

    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Failed to load the application module")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QDir(dir.path()).absoluteFilePath(QStringLiteral("data/app.so"))))
        << errors.toStdString();
}

TEST(VelantisProcessTest, StartedFromAnotherFolderShowsItsWindowAfterTheFreshLog)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString logPath = QDir(documents).filePath(QStringLiteral("velantis_log.txt"));
    {
        QFile old(logPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a line of the previous run\n");
    }

    QProcessEnvironment env = programEnvironment(home);
    env.insert(QStringLiteral("VELANTIS_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    // The working directory holds no module: the program must find its own beside itself.
    process.setWorkingDirectory(dir.path());
    process.start(builtProgram(), {QStringLiteral("--an-argument-it-ignores")});
    ASSERT_TRUE(process.waitForStarted(30000));

    static const QRegularExpression firstFrame(QStringLiteral("^first-frame-ms-since-epoch=(\\d+)$"),
                                               QRegularExpression::MultilineOption);
    QString errors;
    while (!firstFrame.match(errors).hasMatch() && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        errors += QString::fromUtf8(process.readAllStandardError());
    }
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(30000);
    errors += QString::fromUtf8(process.readAllStandardError());

    ASSERT_TRUE(running) << errors.toStdString();
    EXPECT_EQ(errors.count(firstFrame), 1);

    const QString apiKey = QString::fromUtf8(velantis::build::kFirebaseApiKey);
    if (!apiKey.isEmpty()) {
        EXPECT_FALSE(errors.contains(apiKey));
    }

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(content.contains(QStringLiteral("previous run")));
    if (!apiKey.isEmpty()) {
        EXPECT_FALSE(content.contains(apiKey));
    }
    const QStringList lines = content.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(matches(QStringLiteral("LogService initialized: .*velantis_log\\.txt"), lines[0]))
        << lines[0].toStdString();
    EXPECT_TRUE(matches(QStringLiteral("ENV loaded: \\d+ keys"), lines[1])) << lines[1].toStdString();
}

} // namespace
