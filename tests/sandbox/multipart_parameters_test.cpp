// Parameters of a part's Content-Disposition and of the body's Content-Type: a quoted value is read to
// its closing quote, so text inside quotes never becomes another parameter.
#include <gtest/gtest.h>

#include "tools/sandbox/multipart_form.h"

namespace velantis::sandbox {
namespace {

TEST(MultipartParameters, QuotedValuesNeverBecomeOtherParameters)
{
    // A null name marks a body that must be refused; a null fileName means the part has no
    // filename at all.
    const struct {
        const char* disposition;
        const char* name;     // nullptr: the body is refused
        const char* fileName; // nullptr: none
    } cases[] = {
        {R"(form-data; name="x;filename="; filename="real.png")", "x;filename=", "real.png"},
        {R"(form-data; filename="a;name=evil"; name="file")", "file", "a;name=evil"},
        {R"(form-data; name="note; filename=\"fake.png\"")", "note; filename=\\", nullptr},
        {R"(form-data; name=file; filename=plain.png)", "file", "plain.png"},
        {R"(form-data; NAME="f"; FileName="C:\dir\a.png")", "f", R"(C:\dir\a.png)"},
        {R"(form-data; name="f"; filename="first.png"; filename="second.png")", "f", "first.png"},
        {R"(form-data;name="f";filename="")", "f", ""},
        {R"(form-data; name="f"; filename="never closed)", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disposition);
        const auto form = MultipartForm::parse("multipart/form-data; boundary=b0",
                                               QByteArray("--b0\r\nContent-Disposition: ") + c.disposition +
                                                   "\r\n\r\nbytes\r\n--b0--\r\n");
        if (!c.name) {
            EXPECT_FALSE(form.has_value());
            continue;
        }
        ASSERT_TRUE(form.has_value());
        ASSERT_EQ(form->parts().size(), 1);
        EXPECT_EQ(form->parts().first().name, QString::fromUtf8(c.name));
        EXPECT_EQ(form->parts().first().fileName,
                  c.fileName ? std::optional(QString::fromUtf8(c.fileName)) : std::nullopt);
    }
}

// The boundary comes from the Content-Type's own boundary parameter, never from text inside
// another parameter's quoted value. A quoted boundary is accepted, and the media type and
// parameter name match in any case.
TEST(MultipartParameters, TheBoundaryIsTheContentTypesOwnParameter)
{
    const QByteArray body = "--real\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nA\r\n--real--\r\n";
    for (const QByteArray& type :
         {QByteArray(R"(multipart/form-data; charset="x;boundary=evil"; boundary=real)"),
          QByteArray(R"(multipart/form-data; boundary="real")"),
          QByteArray(R"(Multipart/Form-Data; BOUNDARY=real)")}) {
        SCOPED_TRACE(type.toStdString());
        const auto form = MultipartForm::parse(type, body);
        ASSERT_TRUE(form.has_value());
        ASSERT_NE(form->part("a"), nullptr);
        EXPECT_EQ(form->part("a")->data, "A");
    }
    // A boundary whose quote is never closed refuses the body.
    EXPECT_FALSE(MultipartForm::parse(R"(multipart/form-data; boundary="real)", body).has_value());
}

} // namespace
} // namespace velantis::sandbox
