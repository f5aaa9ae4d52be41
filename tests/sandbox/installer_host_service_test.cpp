// The sandbox's installer host: a stored file, served plainly and behind the Drive-style page that
// the program's confirmation step reads.
#include <gtest/gtest.h>

#include "core/app/drive_confirmation.h"
#include "platform/http_client.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "tools/sandbox/installer_host_service.h"

namespace velantis {
namespace {

class InstallerHostSandbox : public test::SandboxFixture {
protected:
    // Sends through the program's own HttpClient, so responses are read the way the program reads
    // them; target is appended to the sandbox origin.
    HttpResponse get(const QString& target)
    {
        return test::runTask(HttpClient::instance().get(QUrl(sandbox->origin() + target)));
    }
};

TEST_F(InstallerHostSandbox, AStoredFileIsServedPlainlyAndBehindTheConfirmationPage)
{
    const QByteArray bytes("MZ installer bytes");
    HttpRequest store;
    store.method = "POST";
    // confirm=1 stores the file behind the confirmation page, and the answer names the Drive-style
    // path that leads to it.
    store.url = QUrl(sandbox->origin() + "/__admin/installers/put?name=setup-2.1.0.exe&confirm=1");
    store.body = bytes;
    const HttpResponse stored = test::runTask(HttpClient::instance().send(store));
    ASSERT_EQ(stored.status, 200);
    EXPECT_EQ(stored.json()["drivePath"].toString(),
              QStringLiteral("/drive.google.com/uc?id=setup-2.1.0.exe&export=download"));
    EXPECT_EQ(get("/installers/setup-2.1.0.exe").body, bytes);

    const QUrl page(sandbox->origin() + "/drive.google.com/uc?id=setup-2.1.0.exe&export=download");
    // Only the path is requested, but the full page URL is kept, because downloadAddress resolves
    // the next address against it.
    const HttpResponse html = get(page.toString().mid(sandbox->origin().size()));
    ASSERT_EQ(html.status, 200);
    const std::optional<QUrl> next =
        DriveConfirmation::downloadAddress(html.header("content-type"), html.body, page, true);
    ASSERT_TRUE(next.has_value()) << html.body.toStdString();
    EXPECT_EQ(test::runTask(HttpClient::instance().get(*next)).body, bytes);
    // A confirm value other than the one the page issued gives 404.
    EXPECT_EQ(get("/installers/download?id=setup-2.1.0.exe&confirm=wrong").status, 404);

    // With confirmation off, the Drive-style path serves the file itself; a name that climbs out
    // with "../" is refused by put.
    ASSERT_TRUE(sandbox->service<sandbox::InstallerHostService>()->put("plain.exe", bytes, false));
    EXPECT_EQ(get("/drive.google.com/uc?id=plain.exe").body, bytes) << "no page: the file itself";
    EXPECT_FALSE(sandbox->service<sandbox::InstallerHostService>()->put("../x.exe", bytes, false));
    EXPECT_EQ(get("/installers/missing.exe").status, 404);
}

} // namespace
} // namespace velantis
