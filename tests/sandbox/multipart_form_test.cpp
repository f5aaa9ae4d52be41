/*
 * Checks MultipartForm::parse on single-part bodies. Every header of a part is kept and looked up
 * without regard to case, and the name, filename and content type come from the part's headers.
 * Malformed input makes parse return no form at all, rather than a form with the bad part dropped.
 */
#include <gtest/gtest.h>

#include "tools/sandbox/multipart_form.h"

namespace velantis::sandbox {
namespace {

const QByteArray kType = "multipart/form-data; boundary=b0";

// Wraps the given header lines in one part whose data is "bytes", followed by the closing
// delimiter, so only the headers differ between cases.
QByteArray body(const QByteArray& partHeaders)
{
    return "--b0\r\n" + partHeaders + "\r\n\r\nbytes\r\n--b0--\r\n";
}

TEST(MultipartForm, KeepsEveryPartHeaderAndReadsTheDisposition)
{
    const auto form = MultipartForm::parse(
        kType, body("Content-Disposition: form-data; name=\"file\"; filename=\"a%22b.jpg\"\r\n"
                    "content-type: image/jpeg\r\nX-Extra: 1"));
    ASSERT_TRUE(form);
    ASSERT_EQ(form->parts().size(), 1);
    const MultipartForm::Part& part = form->parts().first();
    EXPECT_EQ(part.name, "file");
    // The filename is kept as written; a percent escape such as %22 is not decoded.
    EXPECT_EQ(part.fileName, QStringLiteral("a%22b.jpg"));
    EXPECT_EQ(part.contentType, "image/jpeg");
    // Header lookup ignores case, and a header that is absent reads as an empty value.
    EXPECT_EQ(part.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(part.header("x-extra"), "1");
    EXPECT_TRUE(part.header("Missing").isEmpty());
    EXPECT_EQ(part.data, "bytes");
}

TEST(MultipartForm, RefusesMalformedParts)
{
    struct Case {
        const char* name;
        QByteArray contentType;
        QByteArray body;
    };
    // In each case the whole body is refused: a stray line with no colon, a part with no name, a
    // content type with no boundary, or a body that never reaches its closing delimiter.
    const QList<Case> cases{
        {"header line without a colon", kType, body("Content-Disposition: form-data; name=\"a\"\r\nstray")},
        {"part without a name", kType, body("Content-Disposition: form-data; filename=\"x\"")},
        {"no boundary", "multipart/form-data", body("Content-Disposition: form-data; name=\"a\"")},
        {"no closing delimiter", kType, "--b0\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MultipartForm::parse(c.contentType, c.body).has_value());
    }
}

} // namespace
} // namespace velantis::sandbox
