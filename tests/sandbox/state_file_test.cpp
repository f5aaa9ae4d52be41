// The state file at start: a new state is seeded, a saved one comes back as it was, and one that
// cannot be loaded is moved aside (never overwritten) while the sandbox starts as new.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tools/sandbox/document_service.h"
#include "tools/sandbox/sandbox.h"
#include "tools/sandbox/state_file.h"

namespace velantis::sandbox {
namespace {

// Returns the signupBonus field of config/credit_costs, or an empty object when that document is
// missing.
QJsonObject signupBonus(const Sandbox& sandbox)
{
    return sandbox.service<DocumentService>()
        ->document("config/credit_costs")
        .value_or(QJsonObject())
        .value("signupBonus")
        .toObject();
}

// ASSERT_TRUE in a void helper returns from the helper only; the test goes on and fails later on
// the content it reads.
void write(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// Returns empty bytes when the file cannot be opened, so a missing file compares as empty.
QByteArray read(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Each case opens a state file on a new sandbox and checks that the state was replaced and seeded,
// whatever the outcome.
TEST(StateFile, MissingOrBlankFilesStartNewAndBrokenOnesAreMovedAside)
{
    const struct {
        const char* name;
        std::optional<QByteArray> content; // none: no file
        StateFile::Outcome outcome;
    } cases[] = {
        {"no file", std::nullopt, StateFile::Outcome::New},
        {"empty file", QByteArray(), StateFile::Outcome::New},
        {"blanks only", QByteArray(" \n\t\n"), StateFile::Outcome::New},
        {"not JSON", QByteArray("not json"), StateFile::Outcome::MovedAside},
        {"cut short", QByteArray(R"({"format": "velantis-sandbox-state", "services": )"),
         StateFile::Outcome::MovedAside},
        {"another format", QByteArray(R"({"format": "other", "services": {}})"),
         StateFile::Outcome::MovedAside},
        // Deeper than the JSON reader goes, as states written before the depth limit could be.
        {"nested too deep", QByteArray(2000, '[') + QByteArray(2000, ']'), StateFile::Outcome::MovedAside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("state.json");
        if (c.content)
            write(file, *c.content);
        auto sandbox = Sandbox::createDefault();
        // A document placed before opening shows that open drops the existing state instead of
        // seeding on top of it.
        sandbox->service<DocumentService>()->setDocument("leftover/doc", {});

        const StateFile::Opening opening = StateFile::open(*sandbox, file);

        EXPECT_EQ(opening.outcome, c.outcome);
        // Both New and MovedAside seed the default configuration.
        EXPECT_EQ(signupBonus(*sandbox), (QJsonObject{{"integerValue", "50"}}));
        EXPECT_FALSE(sandbox->service<DocumentService>()->document("leftover/doc"));
        if (c.outcome == StateFile::Outcome::MovedAside) {
            EXPECT_FALSE(QFile::exists(file));
            // The moved file is named after the original plus ".broken-" and a suffix, and the
            // original path is left free.
            EXPECT_TRUE(opening.movedTo.startsWith(file + ".broken-")) << opening.movedTo.toStdString();
            // The bytes are moved unchanged, the empty file included.
            EXPECT_EQ(read(opening.movedTo), *c.content);
        } else {
            EXPECT_TRUE(opening.movedTo.isEmpty());
        }
    }
}

TEST(StateFile, ASavedStateKeepsTheOperatorsChangesAndSecondFailuresGetTheirOwnName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    auto first = Sandbox::createDefault();
    ASSERT_EQ(StateFile::open(*first, file).outcome, StateFile::Outcome::New);
    ASSERT_TRUE(first->service<DocumentService>()->setDocument(
        "config/credit_costs", {{"signupBonus", QJsonObject{{"integerValue", "7"}}}}));
    // Deleting a seeded document shows that a loaded state is not seeded again, since config/plans
    // stays gone after loading.
    ASSERT_TRUE(first->service<DocumentService>()->deleteDocument("config/plans"));
    ASSERT_TRUE(first->saveState(file));

    auto second = Sandbox::createDefault();
    EXPECT_EQ(StateFile::open(*second, file).outcome, StateFile::Outcome::Loaded);
    EXPECT_EQ(signupBonus(*second), (QJsonObject{{"integerValue", "7"}}));
    EXPECT_FALSE(second->service<DocumentService>()->document("config/plans"));

    // Two broken files within the same second keep both.
    QStringList aside;
    // Two broken files are moved aside one after the other, quickly enough to fall in the same
    // second; each needs its own name so neither overwrites the other.
    for (const QByteArray& broken : {QByteArray("{"), QByteArray("[")}) {
        write(file, broken);
        const StateFile::Opening opening = StateFile::open(*second, file);
        ASSERT_EQ(opening.outcome, StateFile::Outcome::MovedAside);
        aside.append(opening.movedTo);
    }
    ASSERT_EQ(aside.size(), 2);
    EXPECT_NE(aside[0], aside[1]);
    EXPECT_EQ(read(aside[0]), "{");
    EXPECT_EQ(read(aside[1]), "[");
}

TEST(StateFile, IsRefusedWhenABrokenFileCannotBeMovedAside)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/state.json";
    write(file, "not json");
    // Without write permission on the folder, renaming inside it should fail.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // The probe rename tells whether this account can rename anyway. If it can, the test cannot be
    // made to fail, so permissions are restored and it is skipped.
    if (QFile::rename(file, file + ".probe")) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this account may rename in a read-only folder";
    }
    auto sandbox = Sandbox::createDefault();
    // When the broken file cannot be moved aside, open refuses rather than start new over it.
    EXPECT_EQ(StateFile::open(*sandbox, file).outcome, StateFile::Outcome::Refused);
    // Write permission is restored before the checks, so the temporary folder can be removed
    // afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(read(file), "not json");
}

} // namespace
} // namespace velantis::sandbox
