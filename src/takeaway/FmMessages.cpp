/*
 * Builds the till's outgoing messages and reads an incoming order's id: reply sets status and text
 * by outcome, storeInfo fills the announcement (date as yyyyMMdd, store id falling back to the
 * shop id), and logFmId reads pay_id's fm_id.
 */
#include "takeaway/FmMessages.h"

#include <QDate>

namespace FmMessages {

FM_Response reply(bool processed)
{
    FM_Response response;
    // A processed order is answered with an empty msg; only a failure carries text.
    response.setMsg(processed ? QString(QLatin1String("")) : QStringLiteral("POS提交订单失败"));
    response.setStatusCode(processed ? STATUS_OK : STATUS_FAILED);
    return response;
}

FM_Put_store_info storeInfo(const QDate &today, const QString &storeIdSetting,
    const QString &shopId, const QString &operatorId, const QString &posId)
{
    FM_Store_info info;
    info.setBusinessDate(today.toString(QStringLiteral("yyyyMMdd")));
    info.setStoreId(storeIdSetting.isEmpty() ? shopId : storeIdSetting);
    info.setOperatorId(operatorId);
    info.setPosId(posId);
    FM_Put_store_info message;
    message.setFmCmd(QStringLiteral("put_store_info"));
    message.setFmVer(QStringLiteral("1.0"));
    message.setStoreInfo(info);
    return message;
}

QString logFmId(const FM_Put_order &message)
{
    return message.getPayId().getFmId();
}

} // namespace FmMessages
