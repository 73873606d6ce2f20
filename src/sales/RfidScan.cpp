#include "sales/RfidScan.h"

#include "core/ids.h"
#include "sales/ItemScanner.h"
#include "storage/goodsqueries.h"

#include <QCoreApplication>

namespace {

const QString READER_FAILED = QStringLiteral("RFID设备异常，请尝试重新插拔设备!");

bool isOrdinaryLine(const OrderLineCreateRequest &line)
{
    return !CartModel::isGroupId(line.getSeparateOrderLineId());
}

} // namespace

RfidScan::RfidScan(SaleState &sale, const ItemScanner &scanner, Screen screen)
    : m_sale(sale)
    , m_scanner(scanner)
    , m_screen(std::move(screen))
{ }

RfidScan::~RfidScan()
{
    if (!m_reader)
        return;
    m_closing = true;
    m_reader->requestInterruption();
    // The reader may be waiting for a reading to be delivered: let it through (it is dropped).
    while (!m_reader->wait(20))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

int RfidScan::countedTags(const CartModel &cart)
{
    int tags = 0;
    for (const OrderLineCreateRequest &line : cart.lines()) {
        if (isOrdinaryLine(line))
            tags += line.getRfIdDeviceIds().size();
    }
    return tags;
}

bool RfidScan::refuseForCoupon()
{
    if (m_sale.orderHead().getPromotionObjectId().toDouble() == 0)
        return false;
    m_screen.showMessage(SalesTexts::couponLocked);
    return true;
}

void RfidScan::toggle()
{
    // A stop under way ends by itself; the key does nothing until then.
    if (m_stopping)
        return;
    if (refuseForCoupon())
        return;
    if (m_reader)
        stop();
    else
        start();
}

void RfidScan::start()
{
    m_sale.setTagScan(SaleState::TagScan::Starting);
    m_screen.paintCaption();

    auto reader = std::make_unique<RFID_EPC>();
    if (!reader->loadLibrary() || !reader->openPort()) {
        reader.reset();
        m_screen.showMessage(READER_FAILED);
        m_sale.setTagScan(SaleState::TagScan::Idle);
        m_screen.paintCaption();
        return;
    }
    const int generation = ++m_generation;
    if (m_screen.connectReader)
        m_screen.connectReader(reader.get());
    else
        connect(reader.get(), &RFID_EPC::sign_rfidItem, this, &RfidScan::slot_rfidItem,
            Qt::BlockingQueuedConnection);
    connect(
        reader.get(), &QThread::finished, this, [this, generation] { readerEnded(generation); },
        Qt::QueuedConnection);
    m_reader = std::move(reader);
    m_reader->start();

    CartModel &cart = m_sale.cart();
    for (int row = cart.count() - 1; row >= 0; --row) {
        if (isOrdinaryLine(cart.line(row)))
            cart.removeLine(row);
    }
}

void RfidScan::stop()
{
    // The reader ends after its current cycle; readerEnded finishes the stop then. Readings it
    // still delivers meanwhile are taken as before.
    m_stopping = true;
    m_reader->requestInterruption();
}

void RfidScan::readerEnded(int generation)
{
    if (!m_reader || generation != m_generation)
        return; // an older reader's end
    m_stopping = false;
    toIdle();
}

void RfidScan::toIdle()
{
    m_reader->wait();
    m_reader.reset();
    m_sale.setTagScan(SaleState::TagScan::Idle);
    m_screen.refreshTotals();
}

void RfidScan::slot_rfidItem(const RFIDItem &item)
{
    if (m_closing)
        return;
    const QString &tag = item.tagCode;
    CartModel &cart = m_sale.cart();
    // A tag stays in the field and is reported every cycle: the repeat must cost nothing.
    for (int row = 0; row < cart.count(); ++row) {
        const OrderLineCreateRequest line = cart.line(row);
        if (isOrdinaryLine(line) && line.getRfIdDeviceIds().contains(tag))
            return;
    }

    const QJsonArray rows = findItemsByNumber(item.itemNumber);
    if (rows.size() != 1)
        return;
    OrderLineCreateRequest line = m_scanner.addOrderLine(rows.first().toObject(), m_sale.member());
    if (idValue(line.getItemId()) == 0)
        return;
    // Checked before the tag is recorded anywhere, so a refused tag counts for nothing.
    if (refuseForCoupon())
        return;

    QStringList tags { tag };
    for (int row = 0; row < cart.count(); ++row) {
        OrderLineCreateRequest target = cart.line(row);
        if (!isOrdinaryLine(target) || target.getItemId() != line.getItemId())
            continue;
        tags = target.getRfIdDeviceIds();
        tags.append(tag);
        target.setRfIdDeviceIds(tags);
        cart.refreshOrderLine(row, target);
    }
    line.setRfIdDeviceIds(tags);
    m_screen.addLine(line);
    m_sale.setTagScan(SaleState::TagScan::Counting, countedTags(cart));
}
