#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "features/dashboard/tools/one_click_services.h"
#include "features/dashboard/tools/pts_ai/stroke.h"

namespace velantis {

// The paid part of one photo tool run, after the workspace's checks: the photo (masked by the
// strokes, off the UI thread, when there are any), the request, the size floor, the charge to the
// user who started the run, and the awaited gallery save under "pts_" + tool id. Everything it needs
// is held by value and it touches no screen, so a run whose workspace has gone still charges and
// saves.
//
// Outcome: `result` holds the image whenever one was paid for or delivered; `message` is what the
// workspace shows ("" for a clean success). Strokes that cannot be applied to the photo end the run
// before the request, with unappliedMaskText() and no result. A failure before the charge gives
// "Lỗi: " + its printed form and no result; a charge refused while the account is locked gives no result and
// "Lỗi: Tài khoản đã bị khóa"; any other refusal delivers. An unconfirmed charge delivers and says
// notConfirmedText(). A failed save keeps the result and says "Lỗi: " + the failure, on a line under
// notConfirmedText() when the charge was not confirmed either. UI thread only.
class PtsRun final {
public:
    PtsRun() = delete;

    static constexpr qsizetype kSmallestResult = 5000;

    struct Request {
        QString toolId;
        QString toolName;
        std::optional<QByteArray> photo;
        QList<Stroke> strokes;
        QString instruction;
        QString uid;
    };

    struct Outcome {
        std::optional<QByteArray> result;
        QString message;
    };

    static QCoro::Task<Outcome> execute(OneClickServices services, Request request);

    static QString invalidResultMessage() { return QStringLiteral("Kết quả không hợp lệ, thử lại nhé"); }
    static QString unappliedMaskText()
    {
        return QStringLiteral("Không áp dụng được vùng chọn lên ảnh này, chưa trừ xu");
    }
};

} // namespace velantis
