#include "orders/SaleState.h"

#include "core/helpers.h"

SaleState::SaleState(QObject *parent)
    : QObject(parent)
    , m_member(QString())
    , m_clerk(QString())
{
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

void SaleState::clearOrder()
{
    setOrderHead(OrderHeadCreateRequest());
    m_cart.clear();
}

void SaleState::clearSale()
{
    setClerk(Clerk());
    clearOrder();
    setMember(NativeMember());
}

QString SaleState::countText() const
{
    return decimalText(totals().count, 2);
}
