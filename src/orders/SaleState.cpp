/*
 * Keeps the sale's state and signals only real changes: records are compared by their JSON form,
 * so setting an equal record emits nothing. Every cart signal, whether row insertion, change,
 * removal or clear, is forwarded as linesChanged. The clears nest, clearSale calling
 * clearOrderAndMember calling clearOrder, and each emits only for the values it actually changes.
 */
#include "orders/SaleState.h"

#include "core/helpers.h"

SaleState::SaleState(QObject *parent)
    : QObject(parent)
    , m_member(QString())
    , m_clerk(QString())
{
    // All three cart signals are forwarded to the one linesChanged signal.
    for (auto signal : { &CartModel::rowInserted, &CartModel::rowChanged, &CartModel::rowRemoved })
        connect(&m_cart, signal, this, &SaleState::linesChanged);
    connect(&m_cart, &CartModel::cleared, this, &SaleState::linesChanged);
}

void SaleState::setOrderHead(const OrderHeadCreateRequest &head)
{
    if (head.toJsonObject() == m_orderHead.toJsonObject())
        return;
    m_orderHead = head;
    emit orderHeadChanged();
}

void SaleState::setMember(const NativeMember &member)
{
    if (member.toJsonObject() == m_member.toJsonObject())
        return;
    m_member = member;
    emit memberChanged();
}

void SaleState::setClerk(const Clerk &clerk)
{
    if (clerk.toJsonObject() == m_clerk.toJsonObject())
        return;
    m_clerk = clerk;
    emit clerkChanged();
}

bool SaleState::chooseNumberSlip(const QString &slip)
{
    // Blanks-only entries are refused, but an accepted slip is kept as typed, e.g. " 12" keeps its
    // blank.
    if (slip.trimmed().isEmpty())
        return false;
    if (m_numberSlip != slip) {
        m_numberSlip = slip;
        emit numberSlipChanged();
    }
    return true;
}

void SaleState::chooseTakeAway()
{
    const QString takeAway = QStringLiteral("-1");
    if (m_numberSlip == takeAway)
        return;
    m_numberSlip = takeAway;
    emit numberSlipChanged();
}

void SaleState::clearNumberSlip()
{
    // An unset slip is already cleared, so no signal.
    if (!m_numberSlip)
        return;
    m_numberSlip.reset();
    emit numberSlipChanged();
}

void SaleState::setPrintReceipt(bool on)
{
    if (on == m_printReceipt)
        return;
    m_printReceipt = on;
    emit printReceiptChanged();
}

void SaleState::setTagScan(TagScan scan, int tags)
{
    // Both parts are compared, so a new count alone still emits tagScanChanged.
    if (scan == m_tagScan && tags == m_shownTags)
        return;
    m_tagScan = scan;
    m_shownTags = tags;
    emit tagScanChanged();
}

void SaleState::showRecordedTags()
{
    // While counting, the running scan's own count stays on the button.
    if (m_tagScan != TagScan::Counting)
        setTagScan(TagScan::Idle, m_cart.rfidTagCount());
}

QString SaleState::tagScanCaption() const
{
    switch (m_tagScan) {
    case TagScan::Starting:
        return QStringLiteral("扫描中[F9停止]");
    case TagScan::Counting:
        return QStringLiteral("停止扫描[%1]").arg(m_shownTags);
    case TagScan::Idle:
        break;
    }
    // Idle with -1 gives "扫描", idle with 3 gives "扫描[3]"; Starting ignores the count.
    return m_shownTags < 0 ? QStringLiteral("扫描") : QStringLiteral("扫描[%1]").arg(m_shownTags);
}

void SaleState::clearOrder()
{
    setOrderHead(OrderHeadCreateRequest());
    clearNumberSlip();
    m_cart.clear();
}

void SaleState::clearOrderAndMember()
{
    clearOrder();
    setMember(NativeMember());
}

void SaleState::clearSale()
{
    setClerk(Clerk());
    clearOrderAndMember();
}

QString SaleState::countText() const
{
    return decimalText(totals().count, 2);
}
