/*
 * Turns a Google Drive confirmation page into the download address its form would submit to.
 * downloadAddress() checks the content type and the form marker, then pulls the action, id,
 * confirm and optional uuid values out with regular expressions. It unescapes the action and tests
 * it with isAllowedAction(), then rebuilds the query from the values, each unescaped and
 * percent-encoded. Each step returns nothing on failure instead of throwing.
 */
#include "core/app/drive_confirmation.h"

#include <QRegularExpression>

#include "platform/ip_address.h"

namespace velantis {
namespace {

std::optional<QString> firstCapture(const QString& body, const QString& pattern)
{
    // Only the first match counts, so if a field repeats, its earliest value in the page wins; the
    // pattern is compiled on every call.
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(body);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString queryValue(const QString& captured)
{
    // Entities are resolved before encoding, so "a&amp;b" becomes "a%26b" and cannot add a
    // parameter of its own.
    return QString::fromLatin1(QUrl::toPercentEncoding(DriveConfirmation::unescapeHtml(captured)));
}

bool isLoopback(const QString& host)
{
    // "localhost" is matched by name; any other host goes to IpAddress.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return IpAddress(host).isLoopback();
}

} // namespace

bool DriveConfirmation::isDriveAddress(const QString& address)
{
    // A plain substring test: an address that holds the Drive host name anywhere, even in its path
    // or query, counts.
    return address.contains(QLatin1String(kDriveHost));
}

QString DriveConfirmation::unescapeHtml(const QString& text)
{
    // Decimal references of up to 7 digits, hex references of up to 6 and named references of
    // letters only; a reference without its semicolon stays as text.
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z]+);"));
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QString name = match.captured(1);
        // The replacement starts as the whole match, so an unknown name keeps its original
        // spelling.
        QString replacement = match.captured(0);
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
            bool ok = false;
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Code 0, values above 0x10FFFF and surrogates stay as written: "&#65;" becomes "A",
            // while "&#xD800;" is kept.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t character = code;
                replacement = QString::fromUcs4(&character, 1);
            }
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        }
        result += replacement;
    }
    result += text.mid(from);
    return result;
}

bool DriveConfirmation::isAllowedAction(const QUrl& action, const QUrl& page, bool loopbackAllowed)
{
    // An action carrying user information, and a relative action with no host, are refused
    // outright.
    if (!action.isValid() || !action.userInfo().isEmpty() || action.host().isEmpty())
        return false;
    const QString host = action.host().toLower();
    // The host must be google.com itself or end in ".google.com", so "drive.google.com" passes and
    // "notgoogle.com" does not; the port must be 443, written or implied.
    if (action.scheme() == QLatin1String("https") && action.port(443) == 443 &&
        (host == QLatin1String("google.com") || host.endsWith(QLatin1String(".google.com"))))
        return true;
    // The loopback case needs the flag, plus the same scheme, host and port as the page. port(-1)
    // compares the ports as written, so a page on localhost:8080 accepts only actions on 8080.
    return loopbackAllowed && action.scheme() == QLatin1String("http") && isLoopback(host) &&
           page.scheme() == action.scheme() && page.host().compare(host, Qt::CaseInsensitive) == 0 &&
           page.port(-1) == action.port(-1);
}

std::optional<QUrl> DriveConfirmation::downloadAddress(const QByteArray& contentType, const QByteArray& body,
                                                       const QUrl& page, bool loopbackAllowed)
{
    const QString html = QString::fromUtf8(body);
    // The id="download-form" marker is matched literally, double quotes included.
    if (!contentType.contains("text/html") || !html.contains(QLatin1String("id=\"download-form\"")))
        return std::nullopt;
    const std::optional<QString> action = firstCapture(html, QStringLiteral(R"re(action="([^"]+)")re"));
    const std::optional<QString> id =
        firstCapture(html, QStringLiteral(R"re(name="id"\s+value="([^"]+)")re"));
    const std::optional<QString> confirm =
        firstCapture(html, QStringLiteral(R"re(name="confirm"\s+value="([^"]+)")re"));
    const std::optional<QString> uuid =
        firstCapture(html, QStringLiteral(R"re(name="uuid"\s+value="([^"]+)")re"));
    if (!action || !id || !confirm)
        return std::nullopt;
    // StrictMode makes a malformed action invalid, and isAllowedAction() then refuses it.
    const QUrl target(unescapeHtml(*action), QUrl::StrictMode);
    if (!isAllowedAction(target, page, loopbackAllowed))
        return std::nullopt;
    // As a browser submits a GET form: the action's own query and fragment give way to the form's fields.
    QString address = target.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded) +
                      QStringLiteral("?id=") + queryValue(*id) + QStringLiteral("&export=download&confirm=") +
                      queryValue(*confirm);
    if (uuid)
        address += QStringLiteral("&uuid=") + queryValue(*uuid);
    // The assembled text is already fully encoded, so it is parsed as encoded bytes; in strict
    // mode, malformed text gives an invalid QUrl.
    return QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
}

} // namespace velantis
