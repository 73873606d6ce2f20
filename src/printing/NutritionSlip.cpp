/*
 * Prints the nutrition slip: order number and time, a larger title, a table of the nutrients in
 * NUTRIENTS read from the service's JSON, a source line, a QR code of the order's report link and
 * a hint to scan it. The link comes from the deploy setting's host (nutritionReportHost), the
 * tenant number and the order's reference id. encodeQrSymbol fills a QrEncoder, and paintQrSymbol
 * draws its modules into a square whose side nutritionCodeSide computes. A link or code that
 * cannot be made only drops the code, and this is logged.
 */
#include "printing/NutritionSlip.h"

#include "config/PosConfig.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "core/placement.h"
#include "printing/PrintFrame.h"
#include "printing/QrEncoder.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipSections.h"
#include "session/PosSession.h"

#include <QPainter>
#include <QUrlQuery>
#include <memory>

namespace {

struct NutrientRow
{
    const char *name; // with its unit in brackets
    const char *key; // the amount; the share is key + "Percent"
    // Energy prints as a whole number; every other nutrient prints with two decimals.
    int decimals;
    // This is printed in the unit column, apart from the bracketed unit that name carries.
    const char *unit;
};

const NutrientRow NUTRIENTS[] = {
    { "能量(kcal)", "Energy", 0, "kcal" },
    { "蛋白质(g)", "Protein", 2, "g" },
    { "脂肪(g)", "Fat", 2, "g" },
    { "不饱和脂肪酸(g)", "Ufa", 2, "g" },
    { "碳水化合物(g)", "Carbohydrate", 2, "g" },
    { "膳食纤维(g)", "Df", 2, "g" },
    { "总维生素A(μgRE)", "Va", 2, "μgRE" },
    { "硫胺素(mg)", "Thiamine", 2, "mg" },
    { "核黄素(mg)", "Riboflavin", 2, "mg" },
    { "叶酸(μg)", "Fa", 2, "μg" },
    { "维生素C(mg)", "Vc", 2, "mg" },
    { "维生素E(mg)", "Ve", 2, "mg" },
    { "钙(mg)", "Ca", 2, "mg" },
    { "钾(mg)", "Ka", 2, "mg" },
    { "钠(mg)", "Na", 2, "mg" },
    { "铁(mg)", "Fe", 2, "mg" },
};

const int QUIET_ZONE = 4; // modules of white around the symbol
// Wrapping anywhere lets long names and numbers break mid-word in their narrow columns.
const int WRAP_LEFT = Qt::TextWrapAnywhere | Qt::AlignLeft;
const int WRAP_RIGHT = Qt::TextWrapAnywhere | Qt::AlignRight;

void printTable(PrintFrame &frame, const QJsonObject &nutrition)
{
    // The item column gets 3.4 parts, and the amount, unit and share columns get 2.2 each.
    const auto columns = columnSpans(frame.paperWidth(), { 3.4, 2.2, 2.2, 2.2 });
    frame.row(0,
        { { columns[0], 0, QStringLiteral("项目") },
            { columns[1], Qt::AlignRight, QStringLiteral("数值") },
            { columns[2], Qt::AlignRight, QStringLiteral("单位") },
            { columns[3], Qt::AlignRight, QStringLiteral("占每日摄入量") } });
    frame.separator();
    for (const NutrientRow &nutrient : NUTRIENTS) {
        // The key reads both values: "Energy" reads "Energy" and "EnergyPercent".
        const QString key = QString::fromLatin1(nutrient.key);
        // The row ends below its tallest cell, so a name wrapped in its narrow column pushes the
        // next row down while the numbers stay on the first line.
        frame.row(0,
            { { columns[0], WRAP_LEFT, QString::fromUtf8(nutrient.name) },
                { columns[1], WRAP_RIGHT,
                    nutrientAmountText(JsonField::number(nutrition, key), nutrient.decimals) },
                { columns[2], WRAP_RIGHT, QString::fromUtf8(nutrient.unit) },
                { columns[3], WRAP_RIGHT,
                    nutrientShareText(
                        JsonField::number(nutrition, key + QStringLiteral("Percent"))) } });
    }
    frame.separator();
}

// The QR code of the order's report page, 70 % of the paper wide; nothing when it cannot be made.
void printReportCode(PrintFrame &frame, const ReceiptPrinter &receipt)
{
    const PosSession &session = PosSession::current();
    const QUrl link = nutritionReportLink(nutritionReportHost(session.getDebug()),
        session.getPassport().getTenantNumber(), receipt.orderHead.getReferenceId());
    // An empty host yields a default QUrl, which is empty, so the slip then prints without the
    // code.
    if (!link.isValid() || link.isEmpty()) {
        POS_LOG(QStringLiteral("营养报告地址无效,营养小票不印二维码"));
        return;
    }
    // Too large for the stack of a print handler.
    const auto encoder = std::make_unique<QrEncoder>();
    // An empty link and one too long for the symbol both end here with the same log line.
    if (!encodeQrSymbol(*encoder, link.toEncoded())) {
        POS_LOG(QStringLiteral("营养报告地址过长,营养小票不印二维码"));
        return;
    }
    // The figure's square is as wide as the code side computed from the paper width.
    const int side = nutritionCodeSide(frame.paperWidth());
    frame.figure(QSize(side, side), [&encoder](QPainter &painter, const QRect &square) {
        paintQrSymbol(painter, square, *encoder);
    });
}

} // namespace

QString nutritionReportHost(bool debug)
{
    // The value is trimmed so that stray spaces in the setting do not spoil the authority. An
    // empty value makes nutritionReportLink answer an invalid URL.
    return Deploy::value(
        debug ? QStringLiteral("nutrition/reportTestHost") : QStringLiteral("nutrition/reportHost"))
        .trimmed();
}

QUrl nutritionReportLink(
    const QString &host, const QString &tenantNumber, const QString &orderHeadId)
{
    // Without a host there is no link at all, rather than a URL with only a path.
    if (host.isEmpty())
        return QUrl();
    QUrl link;
    link.setScheme(QStringLiteral("https"));
    // StrictMode refuses a host that QUrl would otherwise repair, which leaves the link invalid so
    // that the next check catches it.
    link.setAuthority(host, QUrl::StrictMode);
    link.setPath(QStringLiteral("/vorlane/mobile/lunda/nutrition"));
    // An authority such as "user@host" parses, so user info and an empty host are refused here,
    // and only a plain host with an optional port gets through.
    if (!link.isValid() || link.host().isEmpty() || !link.userInfo().isEmpty())
        return QUrl();
    QUrlQuery query;
    // Encoding every reserved character keeps a "&" or "=" inside an id from starting a new query
    // item: "a&b" is sent as "a%26b".
    const auto encoded
        = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    query.addQueryItem(QStringLiteral("tenantNumber"), encoded(tenantNumber));
    query.addQueryItem(QStringLiteral("orderHeadId"), encoded(orderHeadId));
    link.setQuery(query);
    return link;
}

bool encodeQrSymbol(QrEncoder &encoder, const QByteArray &text)
{
    // Empty text is refused before the encoder is called.
    return !text.isEmpty() && encoder.encode(3, 0, true, -1, text.constData(), text.size());
}

void paintQrSymbol(QPainter &painter, const QRectF &square, const QrEncoder &encoder)
{
    painter.save();
    // Antialiasing is off so that module edges stay hard and abutting runs do not blend into grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    const int size = encoder.symbolSize;
    // The square spans the symbol plus a quiet zone on each side. For example, a 25-module symbol
    // in a 132-pixel square gives 132 / (25 + 8) = 4 pixels per module.
    const qreal module = square.width() / (size + 2 * QUIET_ZONE);
    const QPointF origin = square.topLeft() + QPointF(QUIET_ZONE * module, QUIET_ZONE * module);
    for (int y = 0; y < size; ++y) {
        // One rectangle per run of dark modules, so no seam shows between neighbours.
        for (int x = 0; x < size; ++x) {
            // The encoder's modules are indexed column first, [x][y].
            if (!encoder.modules[x][y])
                continue;
            int end = x + 1;
            // end moves right past the dark run to the first light module or the symbol's edge.
            while (end < size && encoder.modules[end][y])
                ++end;
            painter.fillRect(QRectF(origin.x() + x * module, origin.y() + y * module,
                                 (end - x) * module, module),
                Qt::black);
            // x jumps to end, a module known to be light or past the edge, and the loop's ++x then
            // steps beyond it.
            x = end;
        }
    }
    painter.restore();
}

int nutritionCodeSide(int paperWidth)
{
    // int() truncates: a width of 181 gives 126.7, which becomes a box of 126 before aspectRect
    // fits the square in it.
    const int box = int(paperWidth * 0.7);
    return aspectRect(QRect(0, 0, box, box), 600, 600).width();
}

QString nutrientAmountText(double amount, int decimals)
{
    return decimalText(amount, decimals);
}

QString nutrientShareText(double share)
{
    // The share is a fraction, so it is scaled by 100 and printed without decimals.
    return decimalText(share * 100, 0) + QLatin1Char('%');
}

bool drawNutritionReceipt(
    const ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &nutrition)
{
    PrintFrameSetup setup;
    setup.documentName = QStringLiteral("nutrition");
    PrintFrame frame(printerName, getPosConfig().getMainPrint(),
        QStringLiteral("营养小票(订单 %1)").arg(receipt.orderHead.getOrderNumber()), setup);
    if (!frame.isActive())
        return false;

    frame.nextLine(QStringLiteral("订单号:%1").arg(receipt.orderHead.getOrderNumber()),
        WRAP_LEFT | Qt::AlignTop);
    frame.sameLine(printTimeText(), WRAP_RIGHT | Qt::AlignTop);
    // The title is 6 points above the base size for this line only.
    frame.withPointSize(frame.basePointSize() + 6, [&] {
        frame.nextLine(QStringLiteral("本单整体搭配摄入量"),
            Qt::TextWrapAnywhere | Qt::AlignTop | Qt::AlignHCenter);
    });
    // Two empty lines of space under the title.
    frame.row(0, { { ColumnSpan { 0, frame.paperWidth() }, 0, QStringLiteral("\n\n") } });
    printTable(frame, nutrition);
    frame.nextLine(QStringLiteral("数据来自中国居民膳食指南"), Qt::AlignHCenter);
    // The hint below is printed even when the code was left out.
    printReportCode(frame, receipt);
    frame.nextLine(QStringLiteral("扫二维码，获得更详细的营养小报告"), Qt::AlignHCenter);
    return frame.end();
}
