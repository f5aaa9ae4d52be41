/*
 * Answers chat-completion requests with fixed, deterministic text for the sandbox. respond rejects
 * a non-POST request, a missing bearer key, or a body without model and messages. For the rest it
 * records the call in calls_ and wraps the text from answerFor in a completion object. answerFor
 * looks at the last system and user messages. An image gets a category from categoryFor's hash,
 * either alone or with the three-line description from descriptions(). Known system prompts get
 * fixed templates around the user text, and a quoted Vietnamese search query goes through
 * translate, which applies dictionary() word by word. Anything else is echoed.
 */
#include "tools/sandbox/chat_completion_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace velantis::sandbox {

namespace {

// The ids the classification and analysis prompts offer, in their order.
const QStringList kCategories{"ao_dai",      "yoga",     "sun_protection", "office",
                              "middle_aged", "homewear", "t_shirt",        "dress"};

// Holds one outfit description per category: the English and Vietnamese lines of the analysis
// reply.
struct Description {
    const char* english;
    const char* vietnamese;
};

// Keyed by the same eight ids as kCategories, so every category categoryFor returns has an entry
// here.
const QHash<QString, Description>& descriptions()
{
    static const QHash<QString, Description> table{
        {"ao_dai",
         {"wearing a flowing lavender silk ao dai with a high mandarin collar and long side slits over white "
          "trousers",
          "Mặc áo dài lụa màu oải hương cổ cao, tà dài xẻ hai bên cùng quần trắng"}},
        {"yoga",
         {"wearing a fitted charcoal yoga set with a racerback sports bra and high-waisted leggings",
          "Mặc bộ đồ tập yoga màu xám than gồm áo bra thể thao và quần legging lưng cao"}},
        {"sun_protection",
         {"wearing a lightweight mint UV-protection jacket with a hood and long thumbhole sleeves",
          "Mặc áo khoác chống nắng màu xanh bạc hà có mũ và tay dài che ngón"}},
        {"office",
         {"wearing a tailored navy blazer over a crisp white shirt with a matching pencil skirt",
          "Mặc áo blazer xanh navy may đo cùng sơ mi trắng và chân váy bút chì"}},
        {"middle_aged",
         {"wearing a loose burgundy silk blouse with a modest round neckline and matching wide trousers",
          "Mặc áo lụa đỏ đô dáng suông cổ tròn kín đáo cùng quần ống rộng"}},
        {"homewear",
         {"wearing a soft pale blue cotton pajama set with a small floral print",
          "Mặc bộ đồ ngủ cotton màu xanh nhạt in hoa nhỏ mềm mại"}},
        {"t_shirt",
         {"wearing a relaxed white cotton t-shirt with a small chest print",
          "Mặc áo thun cotton trắng dáng rộng có in nhỏ trước ngực"}},
        {"dress",
         {"wearing a red midi wrap dress with flutter sleeves and a flowing skirt",
          "Mặc đầm midi màu đỏ dáng quấn với tay bèo và chân váy bay bổng"}},
    };
    return table;
}

// Vietnamese garment and colour words, longest first so that phrases win over their parts.
const QList<std::pair<QString, QString>>& dictionary()
{
    // Sorted once by length, longest first and stably. So "áo khoác" is replaced before "áo" and
    // becomes "jacket", not "shirt" followed by the leftover word.
    static const QList<std::pair<QString, QString>> words = [] {
        QList<std::pair<QString, QString>> list{
            {"áo khoác", "jacket"},  {"áo dài", "ao dai"},
            {"chân váy", "skirt"},   {"đồ bơi", "swimwear"},
            {"áo thun", "t-shirt"},  {"sơ mi", "shirt"},
            {"quần jean", "jeans"},  {"phụ kiện", "accessories"},
            {"túi xách", "handbag"}, {"đồ ngủ", "pajamas"},
            {"giày", "shoes"},       {"đầm", "dress"},
            {"váy", "dress"},        {"áo", "shirt"},
            {"quần", "pants"},       {"đỏ", "red"},
            {"trắng", "white"},      {"đen", "black"},
            {"xanh", "blue"},        {"hồng", "pink"},
            {"vàng", "yellow"},      {"nữ", "women"},
            {"nam", "men"},
        };
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return list;
    }();
    return words;
}

// Canonical decomposition splits accents off letters as non-spacing marks, which are dropped. đ
// and Đ have no separable mark, so they are mapped to d and D by hand.
QString withoutDiacritics(const QString& text)
{
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        plain.append(c == QChar(0x0111) ? QChar(u'd') : c == QChar(0x0110) ? QChar(u'D') : c);
    }
    return plain;
}

// Example: "Áo thun đỏ" lowercases, then "áo thun" (the longer key) becomes "t-shirt" and "đỏ"
// becomes "red", giving "t-shirt red". Words not in the dictionary survive with their accents
// stripped.
QString translate(QString text)
{
    text = text.toLower();
    for (const auto& [vietnamese, english] : dictionary()) {
        // The look-arounds match whole words only. The Unicode option makes \w include accented
        // letters, so a key inside a longer word is left alone.
        const QRegularExpression word(
            QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(vietnamese)),
            QRegularExpression::UseUnicodePropertiesOption);
        text.replace(word, english);
    }
    return withoutDiacritics(text).simplified();
}

// Content is either a plain string or an array of parts. Only the first text part counts, and
// anything else gives empty text.
QString textOf(const QJsonValue& content)
{
    if (content.isString())
        return content.toString();
    for (const QJsonValue& part : content.toArray()) {
        if (part.toObject().value("type").toString() == QLatin1String("text"))
            return part.toObject().value("text").toString();
    }
    return {};
}

// The image of a vision message: the decoded bytes of a data address, else the address itself.
std::optional<QByteArray> imageOf(const QJsonValue& content)
{
    // Only the first image_url part is examined. String content has no array elements, so it
    // yields no image.
    for (const QJsonValue& part : content.toArray()) {
        if (part.toObject().value("type").toString() != QLatin1String("image_url"))
            continue;
        const QString url = part.toObject().value("image_url").toObject().value("url").toString();
        const qsizetype comma = url.indexOf(u',');
        // For a data address, the base64 payload after the first comma is decoded. Any other
        // address is returned as its own bytes, which categoryFor then hashes.
        if (url.startsWith(QLatin1String("data:")) && comma > 0)
            return QByteArray::fromBase64(url.mid(comma + 1).toLatin1());
        return url.toUtf8();
    }
    return std::nullopt;
}

LocalHttpResponse openAiError(int status, const QString& message, const QString& code)
{
    const QJsonObject error{{"message", message}, {"type", "invalid_request_error"}, {"code", code}};
    return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", error}}));
}

// Later messages overwrite earlier ones, so the last system message and the last user message
// decide the reply.
QString answerFor(const QJsonArray& messages)
{
    QString system;
    QJsonValue user;
    for (const QJsonValue& message : messages) {
        const QString role = message.toObject().value("role").toString();
        if (role == QLatin1String("system"))
            system = textOf(message.toObject().value("content"));
        else if (role == QLatin1String("user"))
            user = message.toObject().value("content");
    }
    const QString text = textOf(user);

    // Images are checked first, so a vision request never reaches the prompt-template or
    // translation replies.
    if (const std::optional<QByteArray> image = imageOf(user)) {
        const QString category = ChatCompletionService::categoryFor(*image);
        if (text.startsWith(QLatin1String("Classify this clothing image into EXACTLY ONE category")))
            return category;
        if (text.contains(QLatin1String("Respond with EXACTLY 3 lines"))) {
            const Description& description = descriptions().value(category);
            return QString::fromUtf8(description.english) + u'\n' +
                   QString::fromUtf8(description.vietnamese) + u'\n' + category;
        }
        return ChatCompletionService::kVisionDescription;
    }
    // These templates embed the user text as the subject of a fixed prompt.
    if (system.startsWith(QLatin1String("You are an expert AI video prompt engineer")))
        return QStringLiteral("Cinematic 4K shot of %1, slow dolly-in at eye level on a 35mm lens, shallow "
                              "depth of field, golden hour light, 24fps film look.")
            .arg(text);
    if (system.startsWith(QLatin1String("You are an expert AI image prompt engineer")))
        return QStringLiteral(
                   "Photorealistic editorial photo of %1, shot on Sony A7IV with an 85mm f/1.2 lens, "
                   "soft rim lighting, bokeh background, 8K detail.")
            .arg(text);
    // The query is taken between the first and last single quote: '...'áo dài đỏ'' gives "ao dai
    // red". Without two quotes the request falls through to the echo.
    if (text.startsWith(QLatin1String("Translate this Vietnamese search query to English"))) {
        const qsizetype open = text.indexOf(u'\'');
        const qsizetype close = text.lastIndexOf(u'\'');
        if (open >= 0 && close > open)
            return translate(text.mid(open + 1, close - open - 1));
    }
    // Fallback: the user text, cut to 200 characters.
    return QStringLiteral("Sandbox reply: ") + text.left(200);
}

} // namespace

// Deterministic: the first SHA-1 byte modulo the eight categories picks the answer. A first byte
// of 10 gives index 2, "sun_protection", and the same bytes always get the same category.
QString ChatCompletionService::categoryFor(const QByteArray& image)
{
    const QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Sha1);
    return kCategories.at(quint8(digest.at(0)) % kCategories.size());
}

bool ChatCompletionService::matches(const LocalHttpRequest& request) const
{
    return request.path == kPath;
}

QCoro::Task<LocalHttpResponse> ChatCompletionService::handle(LocalHttpRequest request)
{
    co_return respond(request);
}

LocalHttpResponse ChatCompletionService::respond(const LocalHttpRequest& request)
{
    if (request.method != "POST")
        return openAiError(405, QStringLiteral("Method not allowed"), QStringLiteral("method_not_allowed"));
    const QByteArray authorization = request.header("Authorization");
    // The key is read before the prefix test; mid(7) drops the seven characters of "Bearer ".
    const QString key = QString::fromUtf8(authorization.mid(7)).trimmed();
    if (!authorization.startsWith("Bearer ") || key.isEmpty())
        return openAiError(401, QStringLiteral("Invalid API Key"), QStringLiteral("invalid_api_key"));

    const QJsonObject body = request.json().object();
    const QString model = body.value("model").toString();
    const QJsonArray messages = body.value("messages").toArray();
    if (model.isEmpty() || messages.isEmpty())
        return openAiError(400, QStringLiteral("'model' and a non-empty 'messages' are required"),
                           QStringLiteral("invalid_request"));

    // A call counts as vision when any message carries an image part, not only the last user
    // message.
    const bool vision = std::any_of(messages.begin(), messages.end(), [](const QJsonValue& message) {
        return imageOf(message.toObject().value("content")).has_value();
    });
    // Only requests that pass all the checks are recorded, before the reply is built.
    calls_.append({key, model, vision});

    const QString content = answerFor(messages);
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    const QJsonObject choice{{"index", 0}, {"message", message}, {"finish_reason", "stop"}};
    // Token counts are estimates. Completion tokens are space-separated words, and prompt tokens
    // are body bytes over four, so an 800-byte body counts 200.
    const int completionTokens = int(content.split(u' ', Qt::SkipEmptyParts).size());
    const QJsonObject answer{
        {"id", QStringLiteral("chatcmpl-sandbox-%1").arg(++completions_)},
        {"object", "chat.completion"},
        {"created", QDateTime::currentSecsSinceEpoch()},
        {"model", model},
        {"choices", QJsonArray{choice}},
        {"usage", QJsonObject{{"prompt_tokens", int(request.body.size() / 4)},
                              {"completion_tokens", completionTokens},
                              {"total_tokens", int(request.body.size() / 4) + completionTokens}}},
    };
    return LocalHttpResponse::json(200, QJsonDocument(answer));
}

} // namespace velantis::sandbox
