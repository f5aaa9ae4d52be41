#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace velantis {

// Client of the OpenAI-compatible chat-completion service, for text and for vision.
//
// Keys come from GROQ_API_KEY_1..4 (empty ones dropped), read once at first use; when none is set the
// build's fallback key list is used. Requests take keys in turn from one shared round-robin position.
// A text request uses one key and the text model and is never retried; a vision request tries every
// key with every vision model, one after the other, until one answers. Every failure throws
// AppException; with no key at all every call throws a configuration error before any request.
// Keys never appear in a diagnostic line or an error text. UI thread only.
class GroqService final {
public:
    GroqService() = delete;

    // The answer text, trimmed.
    static QCoro::Task<QString> chatCompletion(QString systemPrompt, QString userPrompt, int maxTokens = 2048,
                                               double temperature = 0.7);
    // The answer text, trimmed; throws "Groq vision: tất cả key/model đều thất bại" when all failed.
    static QCoro::Task<QString> visionCompletion(QByteArray imageBytes, QString mimeType,
                                                 QString instruction);
    // An expanded English prompt; type "video" asks for a video prompt, anything else for an image prompt.
    static QCoro::Task<QString> expandPrompt(QString text, QString type);

    static QString baseUrl();
    static QString defaultModel();
    static QStringList visionModels();

    static const QString& videoSystemPrompt();
    static const QString& imageSystemPrompt();

    // Forgets the key list and the round-robin position so that the next call reads the configuration
    // again; `fallbackKeys` replaces the build's fallback list until the next reset.
    static void resetForTesting(std::optional<QStringList> fallbackKeys = std::nullopt);

private:
    static const QStringList& keysInUse();
    static QString nextKey();
};

} // namespace velantis
