/*
 * Builds the whole preview inside the constructor. The eligible lines go to the promotion service
 * through a blocking HTTP dialog, and PromotionPreview applies and checks the reply before
 * showPreview fills the list. Each row keeps its final line as JSON under LINE_ROLE, so
 * getOrderLines reads the lines back from the tree and not from a separate copy. The result() set
 * during construction tells the caller whether to show the dialog at all; after that the buttons
 * end exec() with 1, -1 or 0.
 */
#include "cart/POS_Dlg_Order_Promotion_Preview.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Order_Promotion_Preview.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The data role under which column 0 of each row keeps that row's whole line as a JSON object.
const int LINE_ROLE = Qt::UserRole + 1;

} // namespace

POS_Dlg_Order_Promotion_Preview::POS_Dlg_Order_Promotion_Preview(
    OrderHeadCreateRequest head, QVector<OrderLineCreateRequest> lines, NativeMember, QWidget *)
    : QDialog(nullptr)
    , POS_Order(head, lines)
    , ui(new Ui::POS_Dlg_Order_Promotion_Preview_Class())
{
    // Starts at 1, meaning a promotion applies; each failure below, and a reply that names no
    // promotion, lowers it to -1 before the caller reads result().
    setResult(1);
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);

    QTreeWidget *list = ui->treewg_detailed;
    // Columns 1 to 5 take 150 of every 1024 pixels of the dialog's width, with integer division: a
    // width of 1280 gives 1280*150/1024 = 187. Column 0 stretches over what is left.
    const int columnWidth = int(width() * 150 / 1024);
    for (int column = 1; column <= 5; ++column)
        list->setColumnWidth(column, columnWidth);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    for (int column = 1; column <= 5; ++column)
        list->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);

    const RetailCheckoutTryRequest request = PromotionPreview::buildRequest(
        PosSession::current().getPosDetail().getPos().getShopId(), lines);
    POS_Dlg_Http call(RetailCheckoutTryRequest::methodName(), request.toJsonObject(),
        QStringLiteral("促销规则匹配中……"), true);
    // Any non-zero result of the call counts as failure: the lines are shown unchanged, and
    // response stays an empty record.
    if (call.execPost(1) != 0) {
        setResult(-1);
        showPreview(PromotionPreview::unchanged(lines));
        return;
    }

    const RetailCheckoutTryResponse reply(call.getHttp()->response());
    const PromotionPreview::Result preview
        = PromotionPreview::apply(lines, reply, PromotionPreview::lookUpLocalGoods);
    // Figures that do not fit the order are no promotion: the order goes on as it was.
    const QString problem = PromotionPreview::checkReply(lines, reply, preview);
    if (!problem.isEmpty()) {
        POS_LOG(QStringLiteral("促销结果无效, 订单按原价结账: ") + problem);
        setResult(-1);
        showPreview(PromotionPreview::unchanged(lines));
        return;
    }
    // Only a reply that passed the checks is kept. A reply with no promotion still has its lines
    // shown, but result() becomes -1.
    response = reply;
    if (!preview.hasPromotion)
        setResult(-1);
    promotionId = preview.promotionId;
    showPreview(preview);
}

POS_Dlg_Order_Promotion_Preview::~POS_Dlg_Order_Promotion_Preview() = default;

void POS_Dlg_Order_Promotion_Preview::showPreview(const PromotionPreview::Result &preview)
{
    QTreeWidget *list = ui->treewg_detailed;
    list->clear();
    const QFont nameFont(QStringLiteral("微软雅黑"), 12);
    for (const PromotionPreview::Row &row : preview.rows) {
        const OrderLineCreateRequest &line = row.line;
        auto *item = new QTreeWidgetItem(list);
        item->setSizeHint(0, QSize(0, 50));

        // A read-only QTextEdit is used in place of item text so that long names wrap anywhere;
        // setItemWidget then places it in the row's first cell.
        auto *name = new QTextEdit(this);
        name->setReadOnly(true);
        name->setStyleSheet(QStringLiteral("QTextEdit\n{\nborder:none;\nbackground-color:"
                                           "transparent;color: rgb(255, 255, 255);}"));
        name->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        name->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        name->setWordWrapMode(QTextOption::WrapAnywhere);
        name->setFont(nameFont);
        // Connected before setPlainText, so the first layout of the name already resizes the box
        // and its row.
        connect(name->document(), &QTextDocument::contentsChanged, this,
            &POS_Dlg_Order_Promotion_Preview::slot_contentsChanged);
        name->setPlainText(row.displayName);
        list->setItemWidget(item, 0, name);

        item->setText(1, decimalText(line.getQuantity(), 0));
        item->setText(2, formatMoney(line.getListPrice()));
        item->setText(3, formatMoney(line.getUnitPrice()));
        item->setText(4, formatMoney(line.getAmount()));
        item->setText(5, decimalText(line.getPoint(), 0) + QStringLiteral("  "));
        for (int column = 1; column <= 5; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // The whole line is stored, promotion marks and gift flag included, so getOrderLines hands
        // back exactly what each row shows.
        item->setData(0, LINE_ROLE, line.toJsonObject());
    }

    // Counts rows, gift lines included, not units.
    ui->lbl_item_count->setText(QStringLiteral("订单数：%1").arg(list->topLevelItemCount()));
    list->scrollToTop();
    ui->lbl_promotionAmount->setText(
        QStringLiteral("促销优惠金额:%1").arg(preview.promotionAmount.text()));
    ui->lbl_totalAmount->setText(QStringLiteral("合计金额:%1").arg(preview.totalAmount.text()));
    ui->lbl_revenueAmount->setText(QStringLiteral("实收金额:%1").arg(preview.revenueAmount.text()));
}

QVector<OrderLineCreateRequest> POS_Dlg_Order_Promotion_Preview::getOrderLines() const
{
    QVector<OrderLineCreateRequest> lines;
    QTreeWidget *list = ui->treewg_detailed;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        lines.append(
            OrderLineCreateRequest(list->topLevelItem(row)->data(0, LINE_ROLE).toJsonObject()));
    return lines;
}

void POS_Dlg_Order_Promotion_Preview::on_btn_ignore_clicked()
{
    done(-1);
}

void POS_Dlg_Order_Promotion_Preview::on_btn_cancel_clicked()
{
    done(0);
}

void POS_Dlg_Order_Promotion_Preview::on_btn_join_clicked()
{
    done(1);
}

void POS_Dlg_Order_Promotion_Preview::slot_contentsChanged()
{
    // The sender is the document of one name box; when the slot is reached any other way, nothing
    // changes.
    auto *document = qobject_cast<QTextDocument *>(sender());
    if (!document)
        return;
    document->adjustSize();
    // The text box is looked for two parents up from the document; if it is not found there, the
    // row keeps its height.
    auto *box
        = document->parent() ? qobject_cast<QTextEdit *>(document->parent()->parent()) : nullptr;
    if (!box)
        return;
    // The box takes the height of the laid-out text, and the row whose first cell holds this box
    // takes the same height, so rows grow with wrapped names.
    const int height = int(document->size().height());
    if (height != box->height())
        box->setFixedHeight(height);
    QTreeWidget *list = ui->treewg_detailed;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        if (list->itemWidget(item, 0) == box) {
            item->setSizeHint(0, QSize(box->width(), box->height()));
            break;
        }
    }
}
