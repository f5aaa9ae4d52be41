#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "features/dashboard/tools/one_click_services.h"

namespace velantis {

class DashboardTool;

// The run every one-click image tool shares, after its own input checks: the balance is read (a
// second press meanwhile starts nothing); a balance below the price only sets the status "Không đủ
// xu! Cần P xu."; otherwise busy with the start status (the result cleared unless kept); the
// generation; the size floor (below it the run fails with the floor's message); the deduction for
// the user who started the run; the gallery save, not awaited; the result, status "" and a green
// snack. Any exception sets "Lỗi: " + its printed form and charges nothing. A deduction refused
// while the account is locked delivers nothing: no result, no gallery file, "Lỗi: Tài khoản đã bị
// khóa"; any other refusal delivers as usual. A charge that could not be confirmed delivers too, with
// notConfirmedText() as the status. The busy flag is cleared at the end.
//
// Once the tool is gone (the dashboard closed) the run ends at its next change of the tool's
// fields: what comes before it still happens, nothing after it. The generation's own steps throw
// Gone at such a point. UI thread only.
class OneClickRun final {
public:
    OneClickRun() = delete;

    // Thrown by a step that finds its tool gone before a change it would make.
    struct Gone {};

    // The tool's fields the run changes; touched only while the tool lives.
    struct Fields {
        bool& busy;
        QString& status;
        std::optional<QByteArray>& result;
        bool& readingBalance;
    };

    struct Plan {
        QString type; // the deduction type, also what the price is looked up by
        QString startStatus;
        bool keepResult = false; // the previous result stays on screen during the run
        std::function<QCoro::Task<std::optional<QByteArray>>()> generate;
        qsizetype floor = 0; // an answer shorter than this fails; none fails too
        QString floorMessage;
        // After the floor: may replace the answer (a refinement).
        std::function<QCoro::Task<QByteArray>(QByteArray)> refine;
        // The food tool's: a tool gone when the image arrives is not charged.
        bool stopIfGoneBeforeCharge = false;
        std::optional<QString> galleryKind;
        QString doneMessage;
    };

    static QCoro::Task<void> run(DashboardTool* tool, Fields fields, OneClickServices services, Plan plan);

    // The platform's picker without limits or conversion: the file's bytes, or none when cancelled
    // (or unreadable, which is printed).
    static QCoro::Task<std::optional<QByteArray>> pickImage(OneClickServices services);

    // The save dialog with `title`, the proposed name prefix + "_" + milliseconds since 1970 + ".jpg"
    // and the image type of `extensions`; the chosen path receives `bytes` unchanged. True when written.
    static QCoro::Task<bool> saveCopy(OneClickServices services, QByteArray bytes, QString title,
                                      QString prefix, QStringList extensions);

    // "Không đủ xu! Cần " + price + " xu."
    static QString shortBalanceText(qint64 price);
    static QString lockedText();
};

} // namespace velantis
