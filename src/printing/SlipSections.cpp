/*
 * Helpers that several slip drawers call in turn on one open PrintFrame. The title, time, tail and
 * report sections add lines in the order they are called. The separate-line helpers order an
 * order's lines and mark where each group ends before those lines are printed. Times come from
 * PosClock, and shop and clerk names come from the current PosSession.
 */
#include "printing/SlipSections.h"

#include "core/Money.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "printing/PrintFrame.h"
#include "records/TerminalRecords.h"
#include "session/PosSession.h"

#include <algorithm>

namespace {
// One format for order and print times, so both read alike on every slip.
const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

QString printTimeText()
{
    return PosClock::now().toString(TIME_FORMAT);
}

void printTitleBlock(
    PrintFrame &frame, const QJsonObject &billSettings, const QString &orderNumber, bool large)
{
    frame.blankLines(PrintTemplate(billSettings).getBillBlankLines());
    if (large) {
        frame.withPointSize(25, [&] {
            frame.nextLine(QStringLiteral("餐号:%1").arg(mealNumber(orderNumber)), Qt::AlignRight);
        });
    }
    const int titleFlags = Qt::TextWrapAnywhere | Qt::AlignTop | Qt::AlignHCenter;
    // A key is printed only when the template holds a non-null value for it, and the title always
    // comes before the header.
    for (const char *key : { "billTitle", "billHeader" }) {
        if (!JsonField::has(billSettings, QLatin1String(key)))
            continue;
        const QString text = JsonField::text(billSettings, QLatin1String(key));
        if (large)
            frame.withPointSize(17, [&] { frame.nextLine(text, titleFlags); });
        else
            frame.nextLine(text, titleFlags);
    }
}

void printOrderAndPrintTime(
    PrintFrame &frame, const QJsonObject &billSettings, const OrderHeadCreateRequest &head)
{
    if (JsonField::boolean(billSettings, QStringLiteral("isBillTime"))) {
        const QDateTime orderTime = parseDateTime(head.getOrderTime());
        frame.nextLine(QStringLiteral("订单时间：%1").arg(orderTime.toString(TIME_FORMAT)));
    }
    frame.nextLine(QStringLiteral("打印时间：%1").arg(printTimeText()));
}

void printReceiptTail(PrintFrame &frame, const QJsonObject &billSettings)
{
    if (JsonField::has(billSettings, QStringLiteral("billFooter")))
        frame.nextLine(JsonField::text(billSettings, QStringLiteral("billFooter")),
            Qt::TextWrapAnywhere | Qt::AlignHCenter);
    if (!PrintTemplate(billSettings).getQrcodeImageUrl().isEmpty())
        frame.qrImage();
    // A missing or non-whole "billFooterLines" reads as 0 through JsonField::wholeNumber.
    frame.paperFeed(JsonField::wholeNumber(billSettings, QStringLiteral("billFooterLines")));
    frame.shopLocation();
}

void printReportTitle(PrintFrame &frame, const QString &title)
{
    frame.withPointSize(
        17, [&] { frame.nextLine(title, Qt::TextWrapAnywhere | Qt::AlignTop | Qt::AlignHCenter); });
    const PosSession &session = PosSession::current();
    frame.nextLine(QStringLiteral("门店:%1").arg(session.getPosDetail().getShop().getName()));
}

void printClerkAndTime(PrintFrame &frame)
{
    const PosSession &session = PosSession::current();
    frame.nextLine(QStringLiteral("制单员:%1").arg(session.getPassport().getUserName()));
    frame.nextLine(QStringLiteral("打印时间:%1").arg(printTimeText()));
}

bool isSeparateLine(const OrderLineCreateRequest &line)
{
    return idValue(line.getSeparateOrderLineId()) != 0;
}

void putSeparateLinesFirst(QVector<OrderLineCreateRequest> &lines)
{
    // stable_partition keeps the original order inside both halves: [A separate, B, C separate]
    // becomes [A, C, B].
    std::stable_partition(lines.begin(), lines.end(), isSeparateLine);
}

bool endsSeparateGroup(const QVector<OrderLineCreateRequest> &lines, int index)
{
    const OrderLineCreateRequest &line = lines.at(index);
    if (!isSeparateLine(line))
        return false;
    // Only the next line is compared. For separate ids [7, 7, 9], index 1 ends the group of 7 and
    // index 2 ends the group of 9.
    return index + 1 == lines.size()
        || lines.at(index + 1).getSeparateOrderLineId() != line.getSeparateOrderLineId();
}

QString couponLineText(const OrderLineCreateRequest &line)
{
    const QString couponType = line.getPromotionObjectType();
    // The line needs a promotion object id and one of the two coupon types; any other line gets
    // the empty text that callers skip.
    if (!line.hasPromotionObjectId()
        || (couponType != QLatin1String("COUPON_DEFINITION")
            && couponType != QLatin1String("COUPON_ENTITY")))
        return QString();
    // With a list price of 1200 fen and a unit price of 1000 fen, the reduction is -200 fen, so a
    // discount prints as a negative amount in Money's text form.
    const Money reduction = line.unitPriceToFen() - line.listPriceToFen();
    return QStringLiteral("%1:%2").arg(line.getPromotionObjectName(), reduction.text());
}
