/*
 * Checks that a TempRoot sends every Paths folder into its own temporary tree, and that the normal
 * folders come back once it goes out of scope. It also checks that the assets folder follows the
 * executable's location, not the current directory.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/temp_root.h"

namespace velantis {
namespace {

TEST(Paths, RootRedirectsEveryFolderAndResetRestores)
{
    QString documents;
    {
        test::TempRoot root;
        // Read while the root is active, so it is the redirected folder; after the scope ends the
        // real one must differ from it.
        documents = Paths::documentsDir();
        for (auto kind :
             {Paths::Kind::Documents, Paths::Kind::Temporary, Paths::Kind::Downloads, Paths::Kind::Assets}) {
            const QString dir = Paths::dir(kind);
            EXPECT_TRUE(dir.startsWith(root.path())) << dir.toStdString();
            EXPECT_TRUE(QFileInfo(dir).isDir());
            // Each folder is an existing directory under the root, written without a trailing
            // slash.
            EXPECT_FALSE(dir.endsWith(QLatin1Char('/')));
        }
    }
    EXPECT_NE(Paths::documentsDir(), documents);
}

TEST(Paths, AssetsLieBesideTheExecutableNotTheWorkingDirectory)
{
    const QString previous = QDir::currentPath();
    // Moving the working directory first shows that the assets path does not depend on it; the old
    // directory is put back afterwards because EXPECT_EQ does not end the test.
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(Paths::assetsDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets"));
    QDir::setCurrent(previous);
}

} // namespace
} // namespace velantis
