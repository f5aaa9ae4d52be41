/*
 * Builds the message for a step charge that is told on its own. The first sentence comes from the
 * outcome, price, node name and cause; a second, optional sentence says where the result went,
 * based on the library and the kept flag.
 */
#include "core/workflow/wf_step_charge.h"

namespace velantis {

namespace {

// Where the result went, as a sentence of its own; "" when its node on the canvas still shows it.
QString whereText(const WfStepCharge& charge)
{
    // The name is "" for none, but that case returns before the name is used.
    const QString library = WfStepCharge::libraryName(charge.library);
    const bool video = charge.library == WfStepCharge::Library::videoLibrary;
    // Without a library, a kept result needs no sentence, since its node still shows it; only a
    // lost result is mentioned.
    if (charge.library == WfStepCharge::Library::none)
        return charge.kept ? QString() : QStringLiteral("Kết quả không được lưu.");
    if (charge.kept)
        return (video ? QStringLiteral("Video") : QStringLiteral("Ảnh")) + QStringLiteral(" đã lưu vào ") +
               library + QLatin1Char('.');
    return QStringLiteral("Không lưu được ") + (video ? QStringLiteral("video") : QStringLiteral("ảnh")) +
           QStringLiteral(" vào ") + library + QLatin1Char('.');
}

} // namespace

QString WfStepCharge::libraryName(Library library)
{
    switch (library) {
    case Library::gallery:
        return QStringLiteral("Ảnh Xử Lý");
    case Library::videoLibrary:
        return QStringLiteral("Video Đã Tạo");
    case Library::none:
        break;
    }
    return QString();
}

QString WfStepCharge::text() const
{
    QString told;
    // NotConfirmed states no price; every other outcome reads as paid, with the price and whether
    // a stop or a removal cut the run short.
    if (outcome == ChargeOutcome::NotConfirmed) {
        told = QStringLiteral("Chưa xác nhận được khoản trừ xu cho ") + nodeName +
               QStringLiteral(" do mất kết nối. Số dư sẽ được cập nhật khi có mạng.");
    } else {
        told = QStringLiteral("Đã trừ ") + QString::number(price) + QStringLiteral(" xu cho ") + nodeName +
               (cause == Cause::nodeRemoved ? QStringLiteral(" (đã chạy trước khi bị xóa).")
                                            : QStringLiteral(" (đã chạy trước khi dừng)."));
    }
    const QString where = whereText(*this);
    // The second sentence is joined with a single space, and only when there is one.
    return where.isEmpty() ? told : told + QLatin1Char(' ') + where;
}

} // namespace velantis
