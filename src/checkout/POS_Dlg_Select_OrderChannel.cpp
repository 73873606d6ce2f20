/*
 * Builds the order-channel choice from the session's terminal record. Each channel becomes a
 * button that carries the channel's JSON, and the checked button's JSON is turned back into an
 * OrderChannel.
 */
#include "checkout/POS_Dlg_Select_OrderChannel.h"

#include "session/PosSession.h"

#include <QButtonGroup>

namespace {

// The list is read from the current session each time it is called, so the buttons follow the
// record held when the dialog is built.
QVector<OrderChannel> orderChannels()
{
    return PosSession::current().getPosDetail().getOrderChannelList();
}

} // namespace

POS_Dlg_Select_OrderChannel::POS_Dlg_Select_OrderChannel(
    const OrderChannel &current, QWidget *parent)
    : POS_Dlg_Select(QStringLiteral("订单来源"), false, parent)
    , current(current)
{
    // Open while the buttons are made, so that no button unchecks an earlier one.
    group->setExclusive(false);
    for (const OrderChannel &channel : orderChannels())
        createButton(channel.getName(), channel.toJsonObject(), channel.getId() == current.getId());
    // The group is set back to exclusive after the loop, so the cashier's later clicks leave only
    // one channel chosen.
    group->setExclusive(true);
}

POS_Dlg_Select_OrderChannel::~POS_Dlg_Select_OrderChannel() = default;

OrderChannel POS_Dlg_Select_OrderChannel::getCheckedOrderChannel() const
{
    const QJsonValue value = firstCheckedValue();
    return value.isUndefined() ? OrderChannel() : OrderChannel(value.toObject());
}
