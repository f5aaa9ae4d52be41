#pragma once

#include <QList>
#include <QString>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Service "chat": an OpenAI-compatible chat-completion endpoint, POST /openai/v1/chat/completions
// (point GROQ_BASE_URL at origin + "/openai/v1"). Any non-empty Bearer key is accepted; none gives 401.
// Answers are deterministic: a garment classification prompt gets one of the offered category ids
// (chosen by a digest of the image), the garment analysis prompt three lines (English, Vietnamese,
// category), any other vision request a fixed description, a query translation a word-for-word English
// rendering, a prompt expansion a fixed expanded prompt around the text, anything else an echo.
// Keeps no state across a restart; remembers each call's key and model for tests.
class ChatCompletionService final : public SandboxService {
public:
    struct Call {
        QString key;
        QString model;
        bool vision = false;
    };

    static constexpr auto kPath = QLatin1StringView("/openai/v1/chat/completions");
    static constexpr auto kVisionDescription = QLatin1StringView(
        "A single garment photographed from the front on a plain light background, evenly lit.");

    QString name() const override { return QStringLiteral("chat"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    void reset() override { calls_.clear(); }

    const QList<Call>& calls() const { return calls_; }

    // The category a classification or analysis of these image bytes answers.
    static QString categoryFor(const QByteArray& image);

private:
    LocalHttpResponse respond(const LocalHttpRequest& request);

    QList<Call> calls_;
    int completions_ = 0;
};

} // namespace velantis::sandbox
