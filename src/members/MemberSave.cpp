/*
 * Saves the member form in a fixed order: the fields are checked, the address is written, then the
 * member is created or updated. A new member may then take the next card number, get a transaction
 * password and book a first deposit. Every cloud call and every message goes through the screen.
 * Between presses the object keeps the member, replaced by the created one after a creation, and
 * the id of an address it created, so a retry after a failed member creation updates that address
 * instead of creating another.
 */
#include "members/MemberSave.h"

#include "core/credentials.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "members/MemberRechargeRules.h"
#include "records/MemberRequests.h"

#include <QJsonArray>

using namespace MemberFormRules;

namespace {

const QString ADDRESS_FAILED = QStringLiteral("获取会员地址失败");
const QString MEMBER_FAILED = QStringLiteral("会员操作失败");
const QString PASSWORD_EMPTY = QStringLiteral("交易密码不能为空,请设置！");
const QString PASSWORD_FAILED = QStringLiteral("交易密码设置失败\n");

// Keeps blank form entries out of the object instead of sending empty strings.
void insertIfNotEmpty(QJsonObject &object, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        object.insert(key, text);
}

} // namespace

MemberSave::MemberSave(Screen &screen, const Terminal &terminal, const RechargeRule &rule,
    const NativeMember &member, const QJsonObject &location)
    : m_screen(screen)
    , m_terminal(terminal)
    , m_rule(rule)
    , m_member(member)
    , m_location(location)
{ }

bool MemberSave::isStored(const NativeMember &member)
{
    // A member counts as stored only with a non-zero id; a member without one is created rather
    // than updated.
    return member.hasId() && isNonZeroId(member.getId());
}

QJsonObject MemberSave::memberObject(
    const MemberFormFields &form, bool stored, const Terminal &terminal)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), form.name);
    object.insert(QStringLiteral("levelId"), form.levelId);
    object.insert(QStringLiteral("sourceTypeId"), form.sourceTypeId);
    object.insert(QStringLiteral("shopId"), terminal.shopId);
    object.insert(QStringLiteral("email"), form.mail);
    object.insert(QStringLiteral("mobilePhone"), form.phone);
    object.insert(QStringLiteral("isActive"), true);
    object.insert(QStringLiteral("isInvoiced"), form.invoiced);
    // vocationId is left out when it is zero, so an unset choice is not sent.
    if (isNonZeroId(form.vocationId))
        object.insert(QStringLiteral("vocationId"), form.vocationId);
    // isOpenCard and shiftType go only with a new member; for a stored member the card is opened
    // through openMemberCard.
    if (!stored)
        object.insert(QStringLiteral("isOpenCard"), form.cardBox);
    if (form.cardBox) {
        // Bank wins when both tenders are set; with neither, no payMethod is sent.
        if (form.bank)
            object.insert(QStringLiteral("payMethod"), QStringLiteral("BANK"));
        else if (form.cash)
            object.insert(QStringLiteral("payMethod"), QStringLiteral("CASH"));
        insertIfNotEmpty(object, QStringLiteral("cardNumber"), form.cardNumber);
        insertIfNotEmpty(object, QStringLiteral("cardBalance"), form.deposit);
    }
    // Female wins when both are set, and with neither the sex is left out; birthdateType is always
    // sent, Gregorian unless lunar is chosen.
    if (form.female)
        object.insert(QStringLiteral("sex"), QStringLiteral("F"));
    else if (form.male)
        object.insert(QStringLiteral("sex"), QStringLiteral("M"));
    if (!stored)
        object.insert(QStringLiteral("shiftType"), terminal.shiftType);
    insertIfNotEmpty(object, QStringLiteral("paperType"), form.paperType);
    insertIfNotEmpty(object, QStringLiteral("paperNumber"), form.certificateNumber);
    insertIfNotEmpty(object, QStringLiteral("birthYear"), form.birthYear);
    insertIfNotEmpty(object, QStringLiteral("birthMonth"), form.birthMonth);
    insertIfNotEmpty(object, QStringLiteral("birthDate"), form.birthDay);
    object.insert(QStringLiteral("birthdateType"),
        form.lunar ? QStringLiteral("LUNAR") : QStringLiteral("GREGORIAN"));
    insertIfNotEmpty(object, QStringLiteral("remark"), form.remark);
    return object;
}

QJsonObject MemberSave::addressObject(const MemberFormFields &form)
{
    QJsonObject object;
    // The country is a fixed id and name when chosen, and each lower level is sent only with its
    // id, its name going along with it.
    if (form.countryChosen) {
        object.insert(QStringLiteral("countryId"), QStringLiteral("86"));
        object.insert(QStringLiteral("countryName"), QStringLiteral("中国"));
    }
    if (!form.provinceId.isEmpty()) {
        object.insert(QStringLiteral("provinceId"), form.provinceId);
        object.insert(QStringLiteral("provinceName"), form.provinceName);
    }
    if (!form.cityId.isEmpty()) {
        object.insert(QStringLiteral("cityId"), form.cityId);
        object.insert(QStringLiteral("cityName"), form.cityName);
    }
    if (!form.districtId.isEmpty()) {
        object.insert(QStringLiteral("districtId"), form.districtId);
        object.insert(QStringLiteral("districtName"), form.districtName);
    }
    insertIfNotEmpty(object, QStringLiteral("address"), form.address);
    return object;
}

MemberSave::Result MemberSave::save(MemberFormFields &form, int nextCardNumberState)
{
    // check answers a refusal text or nothing, and nothing is written before it passes.
    if (const std::optional<QString> refusal = check(form, m_rule)) {
        tell(*refusal);
        return Result::Stay;
    }
    const std::optional<QString> locationId = writeAddress(form);
    if (!locationId)
        return Result::Stay;
    // The address is written first because the member record names it by locationId.
    return writeMember(form, *locationId, nextCardNumberState);
}

void MemberSave::tell(const QString &text)
{
    m_screen.showMessage(QStringLiteral("提示"), text);
}

bool MemberSave::passwordMissing(const MemberFormFields &form)
{
    // This matters only when the password box is ticked; a password of blanks counts as empty.
    if (!form.passwordBox || !form.password.trimmed().isEmpty())
        return false;
    tell(PASSWORD_EMPTY);
    return true;
}

std::optional<QString> MemberSave::writeAddress(MemberFormFields &form)
{
    QJsonObject address = addressObject(form);
    const bool storedAddress
        = isStored(m_member) && m_member.hasLocationId() && isNonZeroId(m_member.getLocationId());
    QString method;
    QString waitText;
    // An update needs both a stored member and its non-zero location id; a stored member without
    // one gets a new address as if it were new.
    if (storedAddress) {
        // Without the record the form loaded, an update would name no record at all.
        if (!jsonHasValue(m_location, QStringLiteral("id"))) {
            tell(QStringLiteral("会员地址未能读取,请关闭后重新打开再保存"));
            return std::nullopt;
        }
        // The card is opened before the address call, and the address write goes on whatever the
        // opening gives.
        if (!m_member.getIsOpenCard())
            openMemberCard(form);
        address.insert(QStringLiteral("id"), m_location.value(QStringLiteral("id")));
        method = QStringLiteral("api.pos.foundation.location.update");
        waitText = QStringLiteral("会员更新中……");
    } else {
        if (passwordMissing(form))
            return std::nullopt;
        // A first attempt creates the address; after a member creation has failed, the remembered
        // id turns the next attempt into an update of the same record.
        if (m_createdLocationId.isEmpty()) {
            method = QStringLiteral("api.pos.foundation.location.create");
        } else {
            address.insert(QStringLiteral("id"), m_createdLocationId);
            method = QStringLiteral("api.pos.foundation.location.update");
        }
        waitText = QStringLiteral("会员创建中……");
    }

    const Call call = m_screen.callCloud(method, address, waitText);
    // A reply that arrived but lists errors also counts as a failure.
    if (!call.ok() || call.errorCount > 0) {
        POS_LOG(memberCallFailure(ADDRESS_FAILED, call));
        tell(QStringLiteral("会员创建失败\n") + call.errorMessage);
        return std::nullopt;
    }
    if (storedAddress)
        return m_member.getLocationId();
    // Only the first creation's reply is read; if it lacks a string id, the empty id is returned
    // and the next press creates the address again.
    if (m_createdLocationId.isEmpty()) {
        const QJsonValue id = call.response.value(QStringLiteral("location"))
                                  .toObject()
                                  .value(QStringLiteral("id"));
        m_createdLocationId = id.isString() ? id.toString() : QString();
    }
    return m_createdLocationId;
}

MemberSave::Result MemberSave::writeMember(
    MemberFormFields &form, const QString &locationId, int nextCardNumberState)
{
    const bool stored = isStored(m_member);
    QJsonObject object = memberObject(form, stored, m_terminal);
    object.insert(QStringLiteral("locationId"), locationId);
    // isCheckCardNumber is always sent as true.
    object.insert(QStringLiteral("isCheckCardNumber"), true);
    if (stored)
        object.insert(QStringLiteral("id"), m_member.getId());
    const Call call = stored
        ? m_screen.callCloud(QStringLiteral("api.pos.membership.member.update"), object,
            QStringLiteral("会员更新中……"))
        : m_screen.callCloud(QStringLiteral("api.pos.membership.member.create"), object,
            QStringLiteral("会员创建中……"));
    if (!call.ok()) {
        POS_LOG(memberCallFailure(MEMBER_FAILED, call));
        tell(MEMBER_FAILED + QLatin1Char('\n') + call.errorMessage);
        return Result::Stay;
    }
    // An update with no errors ends here. One that reports errors goes on down the creation path
    // and counts only if the reply carries a member with a non-zero id.
    if (stored && call.errorCount == 0) {
        tell(QStringLiteral("会员更新成功！"));
        return Result::Saved;
    }
    const NativeMember created(call.response.value(QStringLiteral("member")).toObject());
    if (!jsonHasValue(call.response, QStringLiteral("member")) || !isStored(created)) {
        POS_LOG(memberCallFailure(MEMBER_FAILED, call));
        tell(MEMBER_FAILED + QLatin1Char('\n') + call.errorMessage);
        return Result::Stay;
    }

    if (nextCardNumberState == 1) {
        // Moves the cloud's card-number sequence past the number the form showed.
        NextMemberNumberGetRequest take;
        take.setIsOnlyRead(false);
        // Nothing waits on this call's answer, and a failure here does not undo the created
        // member.
        m_screen.callQuietly(take.method, take.toJsonObject(), nullptr);
    }
    // From here on the object holds the created member, so a later press updates it. The
    // remembered address id is cleared because the member now names that address.
    m_member = created;
    m_member.setCardNumber(form.cardNumber);
    m_member.setIsNewCreateMember(true);
    m_createdLocationId.clear();

    // Only a missing password stops the save; other password failures are told and the member
    // stays saved.
    if (form.passwordBox && !setTransactionPassword(form))
        return Result::Stay;
    tell(QStringLiteral("会员创建成功！"));

    // A deposit that cannot be read counts as zero and books nothing.
    const Money deposit = readDeposit(form.deposit).value_or(Money());
    // Only a card opened in this form takes a first deposit.
    if (form.cardBox && deposit.isPositive())
        recharge(form, deposit, true);
    return Result::Saved;
}

bool MemberSave::setTransactionPassword(const MemberFormFields &form)
{
    if (passwordMissing(form))
        return false;
    MemberFindRequest find;
    find.setIds({ m_member.getId() });
    // The password is set on the member's user id, which is read from a fresh lookup of the
    // created member.
    const Call found
        = m_screen.callCloud(find.method, find.toJsonObject(), QStringLiteral("获取会员信息中……"));
    if (!found.ok()) {
        tell(PASSWORD_FAILED + found.errorMessage);
        return true;
    }
    const QJsonArray members = found.response.value(QStringLiteral("result")).toArray();
    // This needs an open card, a non-empty password and exactly one member found; otherwise the
    // failure is told but the save still counts.
    if (!form.cardBox || form.password.isEmpty() || members.size() != 1) {
        tell(PASSWORD_FAILED + found.errorMessage);
        return true;
    }
    UserTransactionPasswordUpdateRequest update;
    update.setTenantId(m_terminal.tenantId);
    update.setId(NativeMember(members.at(0).toObject()).getUserId());
    // Only the digest of the password as typed travels.
    update.setTransactionPassword(utf8PasswordDigest(form.password));
    const Call updated = m_screen.callCloud(
        update.method, update.toJsonObject(), QStringLiteral("交易密码创建中……"));
    if (!updated.ok())
        tell(PASSWORD_FAILED + updated.errorMessage);
    return true;
}

void MemberSave::openMemberCard(const MemberFormFields &form)
{
    // A deposit above the limit stops the card opening itself, not only the recharge.
    if (isAboveLimit(form.deposit)) {
        tell(MemberRechargeRules::ABOVE_LIMIT_TEXT);
        return;
    }
    MemberCardCreateRequest card;
    card.setCardNumber(form.cardNumber);
    card.setMemberId(m_member.getId());
    const Call call
        = m_screen.callCloud(card.method, card.toJsonObject(), QStringLiteral("会员开卡中……"));
    if (!call.ok()) {
        tell(QStringLiteral("会员开卡失败\n") + call.errorMessage);
        return;
    }
    tell(QStringLiteral("会员开卡成功\n") + call.errorMessage);
    const Money deposit = readDeposit(form.deposit).value_or(Money());
    // This deposit books with no points and no gift, and the recharge keys the slip reads from the
    // member are left as they were.
    if (deposit.isPositive())
        recharge(form, deposit, false);
}

void MemberSave::recharge(const MemberFormFields &form, Money deposit, bool first)
{
    MembershipNewRechargeRequest request;
    request.setAmount(deposit);
    request.setPoint(first ? rechargePoints(deposit, m_rule) : QStringLiteral("0"));
    request.setMemberId(m_member.getId());
    request.setCurrencyCode(QStringLiteral("CNY"));
    request.setDateId(m_terminal.dateId);
    request.setShiftType(m_terminal.shiftType);
    if (first) {
        if (const std::optional<Money> gift = rechargeGift(deposit, m_rule))
            request.setGiftAmount(*gift);
    }
    QString tender;
    // With neither cash nor bank chosen, the request carries no pay method or account, and the
    // tender in the log line is empty.
    if (form.cash || form.bank) {
        tender = form.cash ? QStringLiteral("CASH") : QStringLiteral("BANK");
        request.setPayMethod(tender);
        request.setCapitalAccountId(
            form.cash ? m_terminal.cashAccountId : m_terminal.bankAccountId);
        request.setCapitalAccountType(tender);
        if (first)
            m_member.setRechargeType(form.cash ? QStringLiteral("现金") : QStringLiteral("银行"));
    }
    request.setIsInvoiced(form.invoiced);
    request.setShopId(m_terminal.shopId);

    const Call call
        = m_screen.callCloud(request.method, request.toJsonObject(), QStringLiteral("充值中……"));
    // Each outcome is only told, and an unknown one is also logged. Nothing is sent again, since
    // the request carries nothing that identifies the recharge.
    switch (judgeRecharge(call.code, call.replyBytes)) {
    case RechargeOutcome::Booked:
        // Only the first deposit leaves its amount and points on the member for the slip.
        if (first) {
            tell(QStringLiteral("会员充值成功\n")
                + QStringLiteral("充值金额%1,获取积分:%2").arg(form.deposit, request.getPoint()));
            m_member.setRechargeAmount(deposit);
            m_member.setAddPoint(request.getPoint().toDouble());
        } else {
            tell(QStringLiteral("会员充值成功\n") + call.errorMessage);
        }
        return;
    case RechargeOutcome::Refused:
        tell(QStringLiteral("会员充值失败\n") + call.errorMessage);
        return;
    case RechargeOutcome::Unknown:
        POS_LOG(QStringLiteral("会员充值结果未知(%1): 会员%2, %3分, %4")
                    .arg(call.code)
                    .arg(m_member.getId())
                    .arg(deposit.fen())
                    .arg(tender));
        tell(RECHARGE_UNKNOWN_TEXT);
        return;
    }
}
