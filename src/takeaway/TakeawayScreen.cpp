// The takeaway commit's screen in the till: its notices and messages in the till's dialogs, its
// cloud calls behind the checkout's waiting dialog.
#include "takeaway/TakeawayCommit.h"

#include "checkout/FinishingScreen.h"
#include "dialogs/OperationMessageDlg.h"
#include "dialogs/POS_Dlg_Message.h"

namespace {

class ProductionScreen : public TakeawayCommit::Screen
{
public:
    void notice(const QString &text) override
    {
        OperationMessageDlg(text, OperationMessageDlg::Failure, nullptr).exec();
    }
    void message(const QString &text) override
    {
        POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Yes, true);
    }
    CloudResult callCloud(const QString &method, const QJsonObject &params, const QString &waitText,
        int timeoutMs) override
    {
        return FinishingScreen(nullptr).callCloud(method, params, waitText, timeoutMs);
    }
};

} // namespace

TakeawayCommit::Screen &TakeawayCommit::productionScreen()
{
    static ProductionScreen screen;
    return screen;
}
