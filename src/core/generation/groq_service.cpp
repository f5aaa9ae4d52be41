/*
 * Sends chat-completion requests to an OpenAI-compatible endpoint, either plain text or an image
 * passed inline as a base64 data URL. Both read their keys through keysInUse, which reads
 * GROQ_API_KEY_1..4 once and caches them in a function-local KeyState; the build's fallback list,
 * or the one a test installs through resetForTesting, is used only when that list is empty.
 * chatCompletion takes one key by advancing the shared round-robin position through nextKey, while
 * visionCompletion walks all keys from that position and moves it past the key that answered. Each
 * successful answer is read by answerContent, which takes the first choice's message content.
 */
#include "core/generation/groq_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include "core/app/env_loader.h"
#include "core/generation/generation_support.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "velantis/build_settings.h"

namespace velantis {

namespace {

Q_LOGGING_CATEGORY(lcGroq, "velantis.groq")

using namespace std::chrono_literals;

// Text requests get 60 s; each single attempt in the vision loop gets its own 120 s.
constexpr auto kChatTimeout = 60s;
constexpr auto kVisionTimeout = 120s;

// apiKeys stays unset until the first read and then keeps the configured keys even when there are
// none; fallbackOverride holds what a test installs; fallbackKeys caches the list used when
// apiKeys is empty.
struct KeyState {
    std::optional<QStringList> apiKeys;
    std::optional<QStringList> fallbackOverride;
    std::optional<QStringList> fallbackKeys;
    qsizetype keyIndex = 0; // kept below the key count
};

KeyState& keyState()
{
    // One instance, created on first use, holds all key state for the process; nothing locks it,
    // so concurrent access from other threads is not guarded.
    static KeyState state;
    return state;
}

// An unset variable gives the fallback; a variable set to an empty string is returned empty, which
// keysInUse then skips.
QString setting(const QString& key, const QString& fallback)
{
    return EnvLoader::instance()[key].value_or(fallback);
}

// Splits on commas, trims, and drops blank entries: " a, ,b " gives ["a", "b"].
QStringList splitKeyList(const QString& text)
{
    QStringList keys;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString key = part.trimmed();
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

AppException noKeyError()
{
    return AppException(QStringLiteral("Groq: chưa cấu hình API key (GROQ_API_KEY_1..4)"));
}

// A request that got no usable answer at all: time-out, network, refused scheme, oversized answer.
bool isTransportFailure(const HttpResponse& response)
{
    // A non-200 status that also carries an error is not counted here; it goes to the status
    // checks instead.
    return response.status == 0 || (response.status == 200 && response.error != HttpError::None);
}

// choices[0].message.content of a 200 answer, trimmed.
QString answerContent(const QByteArray& body)
{
    // A body that is not JSON, has no choices or has an empty array yields null values down this
    // chain instead of throwing, so every such case ends at the isString check below.
    const QJsonArray choices =
        QJsonDocument::fromJson(body).object().value(QStringLiteral("choices")).toArray();
    const QJsonValue content =
        choices.at(0).toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
    // The detail goes only to the debug console; the exception carries the general BadAnswer kind.
    if (!content.isString())
        throw GenerationSupport::unreadableAnswer(QStringLiteral("Groq: the answer has no message content"));
    return content.toString().trimmed();
}

HttpHeaders authHeaders(const QString& key)
{
    // The key appears only in this header; the vision log line prints the key's position, not the
    // key.
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toUtf8()}};
}

QUrl completionsUrl()
{
    // The base address is read from the settings on each call, not cached.
    return QUrl(GroqService::baseUrl() + QStringLiteral("/chat/completions"));
}

} // namespace

QString GroqService::baseUrl()
{
    return setting(QStringLiteral("GROQ_BASE_URL"), QStringLiteral("https://api.groq.com/openai/v1"));
}

QString GroqService::defaultModel()
{
    return setting(QStringLiteral("GROQ_MODEL_1"), QStringLiteral("openai/gpt-oss-120b"));
}

QStringList GroqService::visionModels()
{
    // Three entries, tried in this order for each key; the first and third defaults name the same
    // model, so with no overrides that model gets two attempts per key.
    return {
        setting(QStringLiteral("GROQ_VISION_MODEL_1"),
                QStringLiteral("meta-llama/llama-4-scout-17b-16e-instruct")),
        setting(QStringLiteral("GROQ_VISION_MODEL_2"),
                QStringLiteral("meta-llama/llama-4-maverick-17b-128e-instruct-fp8")),
        setting(QStringLiteral("GROQ_VISION_MODEL_3"),
                QStringLiteral("meta-llama/llama-4-scout-17b-16e-instruct")),
    };
}

const QStringList& GroqService::keysInUse()
{
    KeyState& state = keyState();
    // The configured keys are read once; later setting changes are seen only after resetForTesting
    // clears the cache.
    if (!state.apiKeys) {
        QStringList keys;
        // A gap is allowed: with only keys 1 and 3 set, the list has two entries in that order.
        for (int i = 1; i <= 4; ++i) {
            const QString key = setting(QStringLiteral("GROQ_API_KEY_%1").arg(i), QString());
            if (!key.isEmpty())
                keys.append(key);
        }
        state.apiKeys = keys;
    }
    // Configured keys win outright; the fallback is consulted only when all four are unset or
    // empty.
    if (!state.apiKeys->isEmpty())
        return *state.apiKeys;
    // The build list is split once and cached; an override from resetForTesting is used as given,
    // without splitting or trimming.
    if (!state.fallbackKeys)
        state.fallbackKeys = state.fallbackOverride
                                 ? *state.fallbackOverride
                                 : splitKeyList(QString::fromUtf8(build::kGroqFallbackKeys));
    // May be empty; callers turn that into the configuration error.
    return *state.fallbackKeys;
}

QString GroqService::nextKey()
{
    const QStringList& keys = keysInUse();
    if (keys.isEmpty())
        throw noKeyError();
    KeyState& state = keyState();
    // With 3 keys at position 2 this returns keys[2] and wraps the position to 0.
    const QString key = keys.at(state.keyIndex % keys.size());
    state.keyIndex = (state.keyIndex + 1) % keys.size();
    return key;
}

void GroqService::resetForTesting(std::optional<QStringList> fallbackKeys)
{
    KeyState& state = keyState();
    // Replacing the whole struct also drops both cached lists and sets the position back to 0.
    state = KeyState();
    state.fallbackOverride = std::move(fallbackKeys);
}

QCoro::Task<QString> GroqService::chatCompletion(QString systemPrompt, QString userPrompt, int maxTokens,
                                                 double temperature)
{
    // The key is taken before anything else, so a missing key throws before any request, and the
    // position advances even when the request then fails.
    const QString key = nextKey();

    QJsonArray messages;
    // An empty system prompt sends the user message alone.
    if (!systemPrompt.isEmpty())
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                    {QStringLiteral("content"), systemPrompt}});
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), userPrompt}});
    const QJsonObject body{
        {QStringLiteral("model"), defaultModel()},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("temperature"), temperature},
        {QStringLiteral("max_tokens"), maxTokens},
    };

    const HttpResponse response = co_await HttpClient::instance().postJson(
        completionsUrl(), QJsonDocument(body), authHeaders(key), kChatTimeout);
    // No retry here: a time-out or network failure throws at once with the user-facing transport
    // text.
    if (isTransportFailure(response))
        GenerationSupport::throwTransportFailure(response, QStringLiteral("Groq"));
    if (response.status != 200) {
        // The response body goes only to the Groq logging category; the thrown message carries
        // just the status.
        qCDebug(lcGroq).noquote()
            << QStringLiteral("Groq error %1: %2").arg(response.status).arg(response.printableBody());
        throw GenerationSupport::statusFailure(response.status,
                                               QStringLiteral("Groq API error %1").arg(response.status));
    }
    co_return answerContent(response.body);
}

QCoro::Task<QString> GroqService::visionCompletion(QByteArray imageBytes, QString mimeType,
                                                   QString instruction)
{
    // The MIME type is used as given in the data URL, e.g. "data:image/jpeg;base64,...".
    const QString imageUrl = QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
                             QString::fromLatin1(imageBytes.toBase64());
    const QStringList models = visionModels();
    // A copy, so the list stays intact across the awaits below even if resetForTesting replaces
    // the cached one.
    const QStringList keys = keysInUse();
    const qsizetype n = keys.size();
    if (n == 0)
        throw noKeyError();

    const QJsonArray content{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                    {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), imageUrl}}}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), instruction}},
    };
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), content}}};

    for (qsizetype i = 0; i < n; ++i) {
        // The start is read afresh for each key, so if another request moves the shared position
        // during an await, the keys this walk tries next shift with it.
        const qsizetype position = (keyState().keyIndex + i) % n;
        const QString& key = keys.at(position);
        // Every model is tried with one key before the next key: with 2 keys and 3 models at most
        // 6 requests go out, one after another.
        for (const QString& model : models) {
            qCDebug(lcGroq).noquote()
                << QStringLiteral("Groq vision: key#%1 model=%2").arg(position).arg(model);
            const QJsonObject body{
                {QStringLiteral("model"), model},
                {QStringLiteral("messages"), messages},
                {QStringLiteral("max_tokens"), 1024},
                {QStringLiteral("temperature"), 0.3},
            };
            const HttpResponse response = co_await HttpClient::instance().postJson(
                completionsUrl(), QJsonDocument(body), authHeaders(key), kVisionTimeout);
            // Unlike chatCompletion, transport failures and error statuses are only logged, and
            // the next model or key is tried.
            if (isTransportFailure(response)) {
                qCDebug(lcGroq).noquote()
                    << QStringLiteral("Groq vision exception model=%1: %2").arg(model, response.errorText);
                continue;
            }
            if (response.status != 200) {
                qCDebug(lcGroq).noquote() << QStringLiteral("Groq vision error %1 with model=%2: %3")
                                                 .arg(response.status)
                                                 .arg(model, response.printableBody(200));
                continue;
            }
            try {
                const QString answer = answerContent(response.body);
                KeyState& state = keyState();
                // Moves the shared position one past the key that answered: with 4 keys, position
                // 1 and success at i = 2 (key 3), it becomes (1 + 2 + 1) % 4 = 0.
                state.keyIndex = (state.keyIndex + i + 1) % n;
                co_return answer;
            } catch (const AppException& error) {
                qCDebug(lcGroq).noquote()
                    << QStringLiteral("Groq vision exception model=%1: %2").arg(model, error.message());
            }
        }
    }
    // Reached only when every key-model pair failed; the individual reasons are only in the debug
    // log.
    throw AppException(QStringLiteral("Groq vision: tất cả key/model đều thất bại"));
}

QCoro::Task<QString> GroqService::expandPrompt(QString text, QString type)
{
    // Only exactly "video" picks the video prompt; "Video" or any other value gets the image
    // prompt.
    const QString& systemPrompt = type == QLatin1String("video") ? videoSystemPrompt() : imageSystemPrompt();
    // Goes through chatCompletion with 300 tokens and temperature 0.8, so it uses one key and is
    // not retried.
    co_return co_await chatCompletion(systemPrompt, text, 300, 0.8);
}

const QString& GroqService::videoSystemPrompt()
{
    // Built once on first call and kept for the process, so the returned reference stays valid.
    static const QString prompt =
        QStringList{
            QStringLiteral("You are an expert AI video prompt engineer using the 5W1H framework."),
            QStringLiteral("Given a short description, expand it into a detailed, cinematic prompt."),
            QString(),
            QStringLiteral("Apply 5W1H:"),
            QStringLiteral("- WHO: Main subject with visual details (appearance, clothing, expression)"),
            QStringLiteral("- WHAT: Action, movement, gesture in detail"),
            QStringLiteral("- WHERE: Scene, environment, background elements"),
            QStringLiteral("- WHEN: Time of day, lighting (golden hour, blue hour, studio lighting, neon)"),
            QStringLiteral("- WHY: Emotional intent, narrative, atmosphere"),
            QStringLiteral("- HOW: Camera & technique details:"),
            QStringLiteral(
                "  · Camera angle: low angle, eye level, bird's eye, dutch angle, over-the-shoulder"),
            QStringLiteral("  · Camera movement: slow pan, dolly zoom, tracking shot, crane shot, steadicam"),
            QStringLiteral("  · Lens: 24mm wide-angle, 35mm, 50mm standard, 85mm portrait, 135mm telephoto"),
            QStringLiteral("  · Depth of field: shallow DOF (bokeh f/1.4), deep focus"),
            QStringLiteral("  · Resolution: 4K, 8K cinematic"),
            QStringLiteral("  · Frame rate: 24fps film, 60fps smooth, 120fps slow-motion"),
            QStringLiteral("  · Color grading: teal and orange, desaturated, vintage film, high contrast"),
            QStringLiteral("  · Style: cinematic, photorealistic, anamorphic lens flare"),
            QString(),
            QStringLiteral("Rules:"),
            QStringLiteral("- Write in English only"),
            QStringLiteral("- Keep under 150 words"),
            QStringLiteral("- Be specific, cinematic, visually rich"),
            QStringLiteral("- Include at least 2 camera/lens/technique details"),
            QStringLiteral("- Output ONLY the expanded prompt, no explanations or labels"),
        }
            .join(QLatin1Char('\n'));
    return prompt;
}

const QString& GroqService::imageSystemPrompt()
{
    // Built once on first call, like the video prompt, and returned by reference.
    static const QString prompt =
        QStringList{
            QStringLiteral("You are an expert AI image prompt engineer using the 5W1H framework."),
            QStringLiteral("Given a short description, expand it into a detailed, professional prompt."),
            QString(),
            QStringLiteral("Apply 5W1H:"),
            QStringLiteral("- WHO: Main subject with visual characteristics"),
            QStringLiteral("- WHAT: Action, pose, expression, outfit details"),
            QStringLiteral("- WHERE: Background, setting, environment"),
            QStringLiteral("- WHEN: Lighting (soft rim lighting, cinematic, golden hour, studio strobe)"),
            QStringLiteral("- WHY: Mood, emotion, artistic intent"),
            QStringLiteral("- HOW: Technical & artistic details:"),
            QStringLiteral("  · Camera: shot on Sony A7IV, Canon R5, Hasselblad"),
            QStringLiteral("  · Lens: 85mm f/1.2, 35mm wide-angle, 50mm standard"),
            QStringLiteral("  · Style: photorealistic, 3D render, watercolor painting, editorial fashion"),
            QStringLiteral("  · Technique: bokeh, HDR, lens flare, motion blur, tilt-shift"),
            QStringLiteral("  · Resolution: 8K, ultra realistic, fine art, editorial quality"),
            QStringLiteral("  · Color: vibrant, moody, pastel, high contrast black and white"),
            QString(),
            QStringLiteral("Rules:"),
            QStringLiteral("- Write in English only"),
            QStringLiteral("- Keep under 100 words"),
            QStringLiteral("- Include at least 2 camera/lens/technique details"),
            QStringLiteral("- Be specific and artistic"),
            QStringLiteral("- Output ONLY the expanded prompt, no explanations or labels"),
        }
            .join(QLatin1Char('\n'));
    return prompt;
}

} // namespace velantis
