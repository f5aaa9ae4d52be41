/*
 * Tests the sandbox's image host through two routes: the program's own upload and download
 * clients, and raw multipart requests. The fixture builds multipart bodies with boundary B and
 * posts them to the upload path, so the host's own checks are reached without the client. Stored
 * images are read straight from the service to confirm folder and size. The cases cover a small
 * picture coming back byte for byte, a large one arriving shrunk as JPEG, refusals carrying the
 * host's error texts, and pictures surviving a save and reload of sandbox state.
 */
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "core/generation/ai_service.h"
#include "core/generation/cloudinary_service.h"
#include "generation_sandbox.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "tools/sandbox/image_host_service.h"

namespace velantis::sandbox {
namespace {

using velantis::test::runTask;

// Encodes a solid-colour image of the given size in the given Qt format. When padTo exceeds the
// encoded size, zero bytes are appended, so the data passes a size threshold while still starting
// with a valid image header. A flat colour compresses very small, which is why padding is needed
// to reach the threshold at all.
QByteArray picture(int width, int height, const char* format, qsizetype padTo = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // Padding only ever grows the data: a padTo of 0, or one below the encoded size, leaves the
    // bytes unchanged.
    if (bytes.size() < padTo)
        bytes.append(QByteArray(padTo - bytes.size(), '\0'));
    return bytes;
}

// Each field becomes its own part. The file part is added only when file is non-null, so a default
// QByteArray gives a body with no file part, while an empty but non-null array still adds one. The
// boundary B must match the one named in upload's Content-Type.
QByteArray multipart(const QList<std::pair<QByteArray, QByteArray>>& fields, const QByteArray& file)
{
    QByteArray body;
    for (const auto& [name, value] : fields)
        body += "--B\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    if (!file.isNull()) {
        body += "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n" +
                file + "\r\n";
    }
    // The closing delimiter "--B--" ends the body; a parser that expects it would refuse a body
    // without it.
    return body + "--B--\r\n";
}

class ImageHostSandboxTest : public test::GenerationSandboxTest {
protected:
    // The result is dereferenced without a check, so the sandbox must have an ImageHostService
    // registered.
    ImageHostService& host() { return *sandbox->service<ImageHostService>(); }

    test::HttpResult upload(const QList<std::pair<QByteArray, QByteArray>>& fields, const QByteArray& file)
    {
        return http->send("POST", "/v1_1/velantis/image/upload", multipart(fields, file),
                          {{"Content-Type", "multipart/form-data; boundary=B"}});
    }
};

TEST_F(ImageHostSandboxTest, UploadedPictureIsServedBackUnchangedAtItsAddress)
{
    const QByteArray bytes = picture(64, 48, "PNG");
    // The address must have the sandbox origin, the upload path with a "v" version segment, the
    // folder as its own segment, and an extension that follows the PNG that was sent.
    const std::optional<QString> address = runTask(CloudinaryService::uploadImage(bytes, "velantis-ref"));
    ASSERT_TRUE(address.has_value());
    EXPECT_TRUE(address->startsWith(sandbox->origin() + "/res/velantis/image/upload/v"))
        << address->toStdString();
    EXPECT_TRUE(address->contains(QStringLiteral("/velantis-ref/")));
    EXPECT_TRUE(address->endsWith(QStringLiteral(".png")));
    // A small picture is stored and served exactly as sent, with no re-encoding.
    EXPECT_EQ(runTask(AiService::downloadImage(*address)), bytes);

    ASSERT_EQ(host().images().size(), 1u);
    // images() iterates as key/value pairs; with exactly one stored picture, begin()->second is
    // that picture's record.
    const ImageHostService::StoredImage& stored = host().images().begin()->second;
    EXPECT_EQ(stored.folder, QStringLiteral("velantis-ref"));
    EXPECT_EQ(stored.width, 64);
    EXPECT_EQ(stored.height, 48);
}

TEST_F(ImageHostSandboxTest, LargePictureArrivesShrunkAsJpeg)
{
    // A 3000×2000 picture padded past kCompressThreshold is re-encoded before upload. The expected
    // 1920×1280 keeps the 3:2 ratio: 3000 scales to 1920 by a factor of 0.64, and 2000 × 0.64 =
    // 1280.
    const QByteArray big = picture(3000, 2000, "PNG", CloudinaryService::kCompressThreshold + 1);
    const std::optional<QString> address = runTask(CloudinaryService::uploadImage(big, "velantis-video"));
    ASSERT_TRUE(address.has_value());
    EXPECT_TRUE(address->endsWith(QStringLiteral(".jpg")));
    const QImage served = QImage::fromData(runTask(AiService::downloadImage(*address)));
    EXPECT_EQ(served.size(), QSize(1920, 1280));
}

TEST_F(ImageHostSandboxTest, RefusalsUseTheHostsTextsAndTheClientLogsThem)
{
    velantis::test::LogCapture capture;
    // The client turns the host's 400 into nullopt and logs the status together with the host's
    // JSON error body, which the capture then finds.
    EXPECT_EQ(runTask(CloudinaryService::uploadImage("not a picture", "velantis-ref")), std::nullopt);
    EXPECT_FALSE(
        capture.lineContaining(R"(Cloudinary: upload FAILED 400: {"error":{"message":"Invalid image file"}})")
            .isEmpty());

    // Each case is posted raw, bypassing the client, so every host check is hit on its own.
    struct Case {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> fields;
        QByteArray file;
        QString message;
    };
    const QByteArray png = picture(4, 4, "PNG");
    const QList<Case> cases{
        {"no preset", {{"folder", "f"}}, png, "Upload preset must be specified when using unsigned upload"},
        {"empty preset",
         {{"upload_preset", ""}},
         png,
         "Upload preset must be specified when using unsigned upload"},
        {"no file", {{"upload_preset", "p"}}, QByteArray(), "Missing required parameter - file"},
        {"folder climbing up", {{"upload_preset", "p"}, {"folder", "a/../b"}}, png, "Invalid folder"},
        {"too large",
         {{"upload_preset", "p"}},
         QByteArray(ImageHostService::kMaxFileBytes + 1, 'x'),
         "File size too large. Got 10485761. Maximum is 10485760."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::HttpResult result = upload(c.fields, c.file);
        EXPECT_EQ(result.status, 400);
        EXPECT_EQ(result.errorMessage(), c.message);
    }
    // None of the refused uploads stored anything, and an address that was never issued answers
    // 404.
    EXPECT_TRUE(host().images().empty());
    EXPECT_EQ(http->send("GET", "/res/velantis/image/upload/v1/nothing.png").status, 404);
}

TEST_F(ImageHostSandboxTest, PicturesSurviveARestartThroughTheStateFile)
{
    const QByteArray bytes = picture(10, 20, "JPEG");
    const std::optional<QString> address = runTask(CloudinaryService::uploadImage(bytes, "workflow-images"));
    ASSERT_TRUE(address.has_value());
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    ASSERT_TRUE(sandbox->saveState(file));

    // The restarted sandbox listens on its own origin, so only the path of the old address is
    // replayed against it. FullyEncoded keeps any escapes exactly as they were issued.
    auto restarted = Sandbox::createDefault();
    ASSERT_TRUE(restarted->start());
    ASSERT_TRUE(restarted->loadState(file));
    test::SandboxHttp second(restarted->origin());
    const test::HttpResult served = second.send("GET", QUrl(*address).path(QUrl::FullyEncoded));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, bytes);
}

} // namespace
} // namespace velantis::sandbox
