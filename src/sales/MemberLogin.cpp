/*
 * Attaches a member to the sale through the cloud and the MemberScreen callbacks, and also
 * registers, recharges and logs members out. login keeps a fixed order: online check, keyword,
 * member search, choice among several matches, the carried-over figures, the card check,
 * getMemberExtendInf (detail, coupons, level and point rule), the completion check and the
 * transaction password. Only a member that passes every step is set on the sale. Each refusal
 * after the keyword goes through refuse(), which reprices the cart for the member already
 * attached. Member levels, coupon definitions and the point rule are kept in session caches, so
 * later logins skip those calls.
 */
#include "sales/MemberLogin.h"

#include "config/DeviceConfig.h"
#include "core/credentials.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "members/MemberDialogs.h"
#include "printing/ReceiptPrinter.h"
#include "records/LoginRecords.h"
#include "records/MemberRequests.h"
#include "session/PosSession.h"
#include "session/memberlevels.h"

const QString MemberLogin::NOT_FOUND_TEXT = QStringLiteral("查找无此会员,请重新输入卡号!");
const QString MemberLogin::WRONG_PASSWORD_TEXT = QStringLiteral("交易密码不正确,是否重新输入?");
const QString MemberLogin::PASSWORD_FAILED_TEXT
    = QStringLiteral("交易密码验证失败,无法登录会员,请稍后重试!");
const QString MemberLogin::MEMBER_ONLY_TEXT = QStringLiteral("将移除订单中只允许会员购买的商品!");

namespace {

const QString WALK_IN_KEYWORD = QStringLiteral("散客");

// The key as the source holds it; a key the source lacks is taken away, so that no figure of
// another member stays behind.
void copyKey(const QJsonObject &source, QJsonObject &target, const QString &key)
{
    // Example: a source without "addPoint" removes that key from the target, so a value from an
    // earlier record cannot stay behind.
    if (source.contains(key))
        target.insert(key, source.value(key));
    else
        target.remove(key);
}

} // namespace

MemberScreen::~MemberScreen() = default;

MemberLogin::MemberLogin(SaleState &sale, MemberScreen &screen)
    : m_sale(sale)
    , m_screen(screen)
{ }

QVector<NativeMember> MemberLogin::keptMembers(const QJsonArray &result, const QString &keyword)
{
    // Filtering is left to membersMatching; login treats more than one kept member as a choice and
    // none as not found.
    return membersMatching(result, keyword);
}

QString MemberLogin::cardRefusal(const NativeMember &member)
{
    if (!member.getIsOpenCard())
        return QString();
    if (member.getIsCardHold())
        return QStringLiteral("会员已挂失，无法使用！");
    if (member.hasIsActive() && !member.getIsActive())
        return QStringLiteral("会员卡已失效,无法使用!");
    if (member.hasIsCardActive() && !member.getIsCardActive())
        return QStringLiteral("会员卡未激活,无法使用!");
    if (member.hasIsActive() && !member.getIsCardActive())
        return QStringLiteral("会员卡未激活,无法使用!");
    return QString();
}

QString MemberLogin::completionRefusal(const NativeMember &member)
{
    // Checked in the order level, balance, point; only the first missing figure is reported, with
    // the same retry advice appended.
    const QString retry = QStringLiteral(",请尝试点击结算重新获取,获取成功后才能进行结算操作！！");
    if (!member.hasLevel())
        return QStringLiteral("会员等级获取失败") + retry;
    if (!member.hasBalance())
        return QStringLiteral("会员余额获取失败") + retry;
    if (!member.hasPoint())
        return QStringLiteral("会员积分获取失败") + retry;
    return QString();
}

MemberLogin::Outcome MemberLogin::login(const std::optional<NativeMember> &registered)
{
    // Offline returns before any dialog or cloud call.
    if (!m_screen.checkOnline())
        return Outcome::Offline;

    QString keyword;
    if (registered) {
        // A registered member is looked up by its card number, without asking the cashier.
        keyword = registered->getCardNumber();
    } else {
        const std::optional<QString> typed = m_screen.askKeyword();
        // Cancelling, or typing the walk-in keyword, returns without touching the sale and without
        // repricing.
        if (!typed || *typed == WALK_IN_KEYWORD)
            return Outcome::Cancelled;
        keyword = *typed;
    }

    MembersSearchRequest search;
    search.setType(QStringLiteral("ALL"));
    search.setKeyword(keyword);
    const CloudResult found = m_screen.callCloud(search, QStringLiteral("会员信息获取中……"), true);
    if (!found.ok())
        return refuse();

    const QJsonArray result = found.response.value(QStringLiteral("result")).toArray();
    QVector<NativeMember> kept = keptMembers(result, keyword);
    if (kept.size() > 1) {
        const std::optional<NativeMember> chosen = m_screen.chooseMember(kept);
        // A choice without a non-zero id counts as cancelled.
        if (!chosen || idValue(chosen->getId()) == 0)
            return Outcome::Cancelled;
        kept = { *chosen };
    }
    if (kept.isEmpty()) {
        // The reply holds other people's names and phones: only its size goes to the log.
        POS_LOG_TIGHT(QStringLiteral("会员模糊查询失败:返回%1个会员,无一匹配").arg(result.size()));
        m_screen.showMessage(NOT_FOUND_TEXT);
        return Outcome::NotFound;
    }

    // A member just registered brings its first top-up; the cloud's figures replace the rest.
    NativeMember member = kept.first();
    const QJsonObject source
        = registered ? registered->toJsonObject() : m_sale.member().toJsonObject();
    // The figures come from the fresh registration, or else from the member currently attached;
    // the detail call later overwrites point and balance again.
    for (const char *key : { "point", "balance", "rechargeAmount", "addPoint" })
        copyKey(source, member.json, QLatin1String(key));

    const QString cardProblem = cardRefusal(member);
    if (!cardProblem.isEmpty()) {
        m_screen.showMessage(cardProblem);
        return refuse();
    }

    // When the detail call fails, this returns an empty record, which the completion check below
    // then refuses.
    member = getMemberExtendInf(member);
    const QString incomplete = completionRefusal(member);
    if (!incomplete.isEmpty()) {
        m_screen.showMessage(incomplete);
        return refuse();
    }

    if (!passwordAccepted(member))
        return refuse();

    if (registered) {
        printRechargeSlip(member);
        // The slip is printed only for a member that came through registerMember, and the
        // new-member flag is cleared after it.
        member.setIsNewCreateMember(false);
    }
    m_sale.setMember(member);
    // Priced with the copy stored in the sale, so the cart sees exactly the member the sale holds.
    m_sale.cart().priceForMember(m_sale.member());
    return Outcome::Attached;
}

// The member attached before stays, and the cart is priced for it again.
MemberLogin::Outcome MemberLogin::refuse()
{
    m_sale.cart().priceForMember(m_sale.member());
    return Outcome::Refused;
}

bool MemberLogin::passwordAccepted(const NativeMember &member)
{
    using Verdict = TransactionPasswordVerifyRequest::Verdict;
    // The request class reduces each call's code, error text and reply to Accepted, Unknown or a
    // refusal.
    const auto verdictOf = [](const CloudResult &call) {
        return TransactionPasswordVerifyRequest::judge(call.code, call.errorMessage, call.response);
    };

    TransactionPasswordVerifyRequest verify;
    verify.setUserId(member.getUserId());
    // A probe password is sent first, to learn whether the member has a transaction password at
    // all.
    verify.setTransactionPassword(TransactionPasswordVerifyRequest::probePassword());
    const Verdict probe
        = verdictOf(m_screen.callCloud(verify, QStringLiteral("交易信息获取中……"), false));
    if (probe == Verdict::Accepted)
        return true; // no transaction password set
    // Without the cloud's clear word the member does not get in.
    if (probe == Verdict::Unknown) {
        m_screen.showMessage(PASSWORD_FAILED_TEXT);
        return false;
    }

    // Loops until the password is accepted, the cloud gives no clear answer, or the cashier
    // cancels the pad or declines to retry.
    for (;;) {
        const std::optional<QString> password = m_screen.askPassword();
        if (!password)
            return false;
        // Only the digest of the typed password is sent.
        verify.setTransactionPassword(utf8PasswordDigest(*password));
        const Verdict answer
            = verdictOf(m_screen.callCloud(verify, QStringLiteral("交易密码验证中……"), false));
        if (answer == Verdict::Accepted)
            return true;
        if (answer == Verdict::Unknown) {
            m_screen.showMessage(PASSWORD_FAILED_TEXT);
            return false;
        }
        if (!m_screen.askYesNo(WRONG_PASSWORD_TEXT))
            return false;
    }
}

void MemberLogin::printRechargeSlip(const NativeMember &member)
{
    const PosSession &session = PosSession::current();
    const PosDetail terminal = session.getPosDetail();
    NativeMember slipMember = member;
    slipMember.setRemainBalance(member.getBalance());
    // The slip shows whole points, both as the point and as the remaining point.
    const double points = roundToInt(member.getPoint());
    slipMember.setPoint(points);
    slipMember.setRemainPoint(points);
    ReceiptPrinter receipt;
    receipt.setShopName(terminal.getShop().getName());
    receipt.setShopCode(terminal.getShop().getCode());
    receipt.setCashierName(session.getPassport().getUserName());
    receipt.setMember(slipMember);
    // Empty: the system's default printer. The member is attached whatever the printer does.
    if (!receipt.printRechargeReceipt(
            mainTicketPrinterName(), terminal.getTemplate().toJsonObject()))
        POS_LOG(QStringLiteral("充值小票未打印: 会员 ") + member.getCardNumber());
}

NativeMember MemberLogin::getMemberExtendInf(NativeMember member)
{
    MemberDetailGetRequest detailRequest;
    detailRequest.setId(member.getId());
    const CloudResult detail
        = m_screen.callCloud(detailRequest, QStringLiteral("会员详细信息获取中……"), true);
    if (!detail.ok()) {
        // The member is replaced by an empty record, so the completeness checks fail for it.
        member = NativeMember(QJsonObject());
    } else {
        copyKey(detail.response, member.json, QStringLiteral("point"));
        copyKey(detail.response, member.json, QStringLiteral("balance"));
        const QVector<CouponEntity> coupons = MemberDetail(detail.response).getCouponEntityList();
        PosSession &session = PosSession::current();
        // When the member holds coupons but the session has no coupon definitions, the definitions
        // are fetched again, and they are kept only if that call succeeds.
        if (!coupons.isEmpty() && session.getCouponDefinitions().isEmpty()) {
            m_screen.showMessage(QStringLiteral("优惠券基础数据异常，将重新更新优惠券数据，"
                                                "如果优惠券仍无法使用，请联系管理员"));
            CouponDefinitionFindRequest definitions;
            definitions.setPageSize(QStringLiteral("0"));
            const CloudResult found
                = m_screen.callCloud(definitions, QStringLiteral("优惠券基础数据更新中……"), false);
            if (found.ok())
                session.setCouponDefinitions(JsonField::recordList<CouponDefinition>(
                    found.response.value(QStringLiteral("result")).toArray()));
        }
        // Stored even when empty: coupons used up since the last look are no longer offered.
        member.replaceCouponEntityList(coupons);
    }

    const QString levelId = member.getLevelId();
    // The level comes from the cached list when the list holds this id; otherwise the whole list
    // is fetched and cached, and the level is set from it.
    if (hasMemberLevel(levelId)) {
        member.setLevel(getMemberLevel(levelId));
    } else {
        const CloudResult levels = m_screen.callCloud(
            MemberLevelListGetRequest(), QStringLiteral("会员等级获取中……"), false);
        if (!levels.ok()) {
            POS_LOG_TIGHT(QStringLiteral(":") + levels.replyText());
            // Returned without the level set here and without a point rule; the failure is only
            // logged.
            return member;
        }
        setMemberLevels(JsonField::recordList<MemberLevel>(
            levels.response.value(QStringLiteral("levels")).toArray()));
        member.setLevel(getMemberLevel(levelId));
    }

    // A cached point rule with a non-zero id is reused; otherwise the rule is fetched and cached
    // for the session.
    if (idValue(PosSession::current().pointRuleCache.getId()) != 0) {
        member.setPointRule(PosSession::current().pointRuleCache);
    } else {
        const CloudResult rule = m_screen.callCloud(
            PointRuleGetRequest(), QStringLiteral("会员积分规则获取中……"), false);
        if (!rule.ok()) {
            POS_LOG_TIGHT(QStringLiteral(":") + rule.replyText());
            // The member comes back without a point rule; of the checks shown, only the held-order
            // completion check requires one.
            return member;
        }
        PosSession::current().pointRuleCache
            = PointRule(rule.response.value(QStringLiteral("pointRule")).toObject());
        member.setPointRule(PosSession::current().pointRuleCache);
    }
    return member;
}

MemberLogin::Outcome MemberLogin::registerMember(MemberDialogs &dialogs)
{
    if (!m_screen.checkOnline())
        return Outcome::Offline;
    // The new record is marked as newly created until login has printed its recharge slip.
    std::optional<NativeMember> registered = dialogs.registerMember();
    if (!registered)
        return Outcome::Cancelled;
    registered->setIsNewCreateMember(true);
    return login(registered);
}

bool MemberLogin::recharge(MemberDialogs &dialogs)
{
    const NativeMember member = m_sale.member();
    // There is nothing to recharge without an attached member, and a cancelled or failed dialog
    // also returns false.
    if (member.getId().isEmpty() || !dialogs.recharge(member))
        return false;
    const NativeMember completed = getMemberExtendInf(member);
    // A failed detail call (shown in its waiting dialog) would leave a record without the
    // member: the member stays attached as it was.
    if (!completed.hasBalance() || !completed.hasPoint())
        return false;
    m_sale.setMember(completed);
    return true;
}

int MemberLogin::logout()
{
    // The member is cleared before the notice and the repricing, so priceForEverybody works on a
    // sale with no member; its return value is passed on.
    m_sale.setMember(NativeMember(QJsonObject()));
    if (m_sale.cart().hasMemberOnlyLines())
        m_screen.showMessage(MEMBER_ONLY_TEXT);
    return m_sale.cart().priceForEverybody();
}
