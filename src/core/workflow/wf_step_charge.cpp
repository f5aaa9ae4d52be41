#include "core/workflow/wf_step_charge.h"

namespace velantis {

QString WfStepCharge::text() const
{
    if (outcome == ChargeOutcome::NotConfirmed)
        return QStringLiteral("Chưa xác nhận được khoản trừ xu cho ") + nodeName +
               QStringLiteral(" do mất kết nối. Số dư sẽ được cập nhật khi có mạng.");
    return QStringLiteral("Đã trừ ") + QString::number(price) + QStringLiteral(" xu cho ") + nodeName +
           QStringLiteral(" (đã chạy trước khi dừng)");
}

} // namespace velantis
