/*
 * Connects the sales screen's link with the aggregator, reports whether that link is accepted, and
 * runs the delivery-platform chooser. An accepted choice is checked against the terminal record
 * and written to "pos2.config" at once. The POS settings object in memory is shared with that
 * write, so a failed save puts back its earlier value.
 */
#include "settings/TakeawaySettings.h"

#include "config/PosConfig.h"
#include "core/ids.h"
#include "orders/paymentmethod.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"
#include "session/TakeawayLink.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsForm.h"

#include <QHostAddress>

namespace {

// A platform counts as maintained when the takeout capital account found for it in the terminal
// detail has a nonzero id.
bool hasCapitalAccount(const QString &platform)
{
    const PosSession &session = PosSession::current();
    const QJsonObject detail = session.getPosDetail().toJsonObject();
    return idValue(findTakeoutCapitalAccount(detail, platform).getId()) != 0;
}

} // namespace

TakeawayLink *connectTakeaway()
{
    SalesScreenServices *screen = salesScreenServices();
    if (!screen)
        return nullptr;
    if (TakeawayLink *link = screen->getFM()) {
        // As the sales screen connects it; the link takes the port from the settings itself.
        link->connectFM(QHostAddress(QHostAddress::LocalHost), 6667);
        // Null here tells the caller that no new link was made, so it keeps following the link it
        // already has.
        return nullptr;
    }
    return screen->createFM();
}

TakeawayLink *takeawayLink()
{
    SalesScreenServices *screen = salesScreenServices();
    return screen ? screen->getFM() : nullptr;
}

bool takeawayLoggedIn()
{
    const TakeawayLink *link = takeawayLink();
    return link && link->isConnected();
}

QString takeawayStateText(bool loggedIn)
{
    return loggedIn ? QStringLiteral("状态：已登录") : QStringLiteral("状态：未登录");
}

QString chooseTakeawayChannels(SettingsDialogs &dialogs)
{
    PosConfig record = getPosConfig();
    const std::optional<TakeawayChannelChoice> choice
        = dialogs.chooseTakeawayChannels(record.getFmChannelList(), record.getPackingFeeItemId());
    if (!choice)
        return QString();
    // Every chosen platform is checked before anything is stored, and the first one without an
    // account refuses the whole choice; an empty platform list passes this check.
    for (const QString &platform : choice->codes) {
        if (!hasCapitalAccount(platform))
            return QStringLiteral("当前设置的vu渠道在资金账户中没有维护，请先维护后再启用！");
    }
    // Platforms are checked before the packing-fee goods, so a choice failing both shows only the
    // platform message.
    if (idValue(choice->packingFeeItemId) == 0)
        return QStringLiteral("没有维护配送费物料,请先设置后再启用！");

    // The record is only changed once both checks pass.
    record.setPackingFeeItemId(choice->packingFeeItemId);
    record.setFmChannelList(choice->codes);
    // The snapshot is taken just before the write, so a failed write can put the settings in
    // memory back to what they were.
    const QJsonObject stored = POS_SETTINGS_OBJECT;
    QString copy;
    const bool saved = saveConfigFile(record, &copy);
    // The notice is built whether or not the write succeeded, so a copy kept before a failed write
    // is still reported, on a new line after the failure.
    const QString kept = keptCopyNotice(QStringLiteral("pos2.config"), copy);
    if (!saved) {
        // Memory keeps agreeing with the file.
        POS_SETTINGS_OBJECT = stored;
        const QString failed = QStringLiteral("设置文件“pos2.config”无法写入，vu渠道未保存。");
        return kept.isEmpty() ? failed : failed + QLatin1Char('\n') + kept;
    }
    return kept;
}
