/*
 * Fetches the clerks of a request behind a modal waiting dialog and keeps only those with both an
 * id and a name. getClerkList and shopClerksRequest wrap it for callers that need just the list or
 * the current shop's search. Each failure path logs an excerpt of the reply and shows a one-button
 * message before it returns an empty search.
 */
#include "dialogs/clerklist.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/PosSession.h"

namespace {

void reportClerkFailure(const QString &message, const POS_Http *http)
{
    POS_LOG(message + QStringLiteral(":") + logExcerpt(http->replyText()));
    POS_Dlg_Message(QStringLiteral("提示"), message, QPixmap(), nullptr)
        .show(POS_Dlg_Message::Yes, true);
}

} // namespace

ClerkSearch findClerks(const ClerkFindRequest &request)
{
    POS_Dlg_Http dialog(ClerkFindRequest::methodName(), request.params,
        QStringLiteral("正在获得导购员列表……"), true, nullptr);
    // Any non-zero result of execPost is a failure, and the empty ClerkSearch leaves found false.
    if (dialog.execPost(0) != 0) {
        reportClerkFailure(QStringLiteral("获得导购员列表失败"), dialog.getHttp());
        return ClerkSearch();
    }
    const QJsonArray result
        = dialog.getHttp()->response().value(QStringLiteral("result")).toArray();
    if (result.isEmpty()) {
        reportClerkFailure(QStringLiteral("当前没有导购员"), dialog.getHttp());
        return ClerkSearch();
    }
    ClerkSearch search;
    // found is set before the filter, so a reply whose every element lacks an id or a name still
    // reports found, with no clerks.
    search.found = true;
    for (const QJsonValue &element : result) {
        const Clerk clerk(element.toObject());
        if (!clerk.getUserId().isEmpty() && !clerk.getUserName().isEmpty())
            search.clerks.append(clerk);
    }
    return search;
}

QVector<Clerk> getClerkList(ClerkFindRequest request)
{
    return findClerks(request).clerks;
}

ClerkFindRequest shopClerksRequest()
{
    ClerkFindRequest request;
    request.setShopId(PosSession::current().getPosDetail().getPos().getShopId());
    return request;
}
