/*
 * Shows one stored order in a frameless full-screen dialog. The constructor copies the texts that
 * OrderDetail works out (totals by payment kind, member and remarks) onto labels. fillLines then
 * builds one tree row per stored line and keeps each rebuilt line in `lines`, which the reprint
 * receives. Each row's name sits in a read-only QTextEdit. Its height follows its text through
 * slot_contentsChanged, and its width follows column 0 through the tree's event filter. A line
 * that gets a label button holds its rebuilt line as a property, which the button's slot reads
 * back when clicked.
 */
#include "history/POS_Dlg_Recent_Orders_Detail.h"

#include "config/PosConfig.h"
#include "history/OrderDetail.h"
#include "history/StoredOrderPrinting.h"
#include "history/WholeOrderReturn.h"
#include "ui_POS_Dlg_Recent_Orders_Detail.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// Dynamic property under which each label button keeps its line's JSON, so the click slot needs no
// row lookup.
const char *const ORDER_LINE_PROPERTY = "PROPERTY_ORDERLINE";

} // namespace

POS_Dlg_Recent_Orders_Detail::POS_Dlg_Recent_Orders_Detail(const QJsonObject &order)
    : QDialog(nullptr)
    , order(order)
    , ui(std::make_unique<Ui::POS_Dlg_Recent_Orders_Detail_Class>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);
    // The tree's resize events pass through eventFilter, which keeps every name cell as wide as
    // column 0.
    ui->treewg_detailed->installEventFilter(this);

    const OrderDetail::Texts texts = OrderDetail::texts(order);
    ui->txtedt_remarks->setPlainText(texts.remarks);
    ui->lbl_total_amount->setText(texts.totalAmount);
    ui->lbl_odd_amount->setText(texts.oddAmount);
    ui->lbl_ticket_amount->setText(texts.ticket);
    ui->lbl_point_amount->setText(texts.point);
    ui->lbl_cash_amount->setText(texts.cash);
    ui->lbl_bank_amount->setText(texts.bank);
    ui->lbl_card_amount->setText(texts.card);
    ui->lbl_wipe_amount->setText(texts.wipe);
    ui->lbl_discount->setText(texts.discount);
    ui->lbl_alipay_amount->setText(texts.alipay);
    ui->lbl_wechat_amount->setText(texts.wechat);
    ui->lbl_mall_amount->setText(texts.mall);
    ui->lbl_takeout_amount->setText(texts.takeout);
    ui->lbl_prefe_amount->setText(texts.prefeAmount);
    ui->lbl_pay_amount->setText(texts.payAmount);
    ui->lbl_point->setText(texts.addPoint);

    fillLines();

    ui->btn_return->setVisible(texts.returnShown);
    ui->lbl_member_info->setText(texts.memberInfo);
    ui->lbl_remaining_points->setText(texts.memberPoints);
    ui->lbl_balance->setText(texts.memberBalance);
    ui->widget_member->setVisible(texts.memberShown);
}

POS_Dlg_Recent_Orders_Detail::~POS_Dlg_Recent_Orders_Detail() = default;

void POS_Dlg_Recent_Orders_Detail::fillLines()
{
    QTreeWidget *tree = ui->treewg_detailed;
    // Only columns 0 to 4 stretch; column 5, where label buttons sit, is left at its own size.
    for (int column = 0; column <= 4; ++column)
        tree->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    tree->clear();

    // Read once and used for the label-button decision of every line.
    const PosConfig settings = getPosConfig();
    const QJsonArray stored = JsonField::array(order, QStringLiteral("orderLineCreateRequestList"));
    for (const QJsonValue &value : stored) {
        const QJsonObject storedLine = value.toObject();
        // A text edit rather than item text, so that a long name wraps anywhere and its row grows
        // to show all of it.
        auto *name = new QTextEdit(this);
        name->setReadOnly(true);
        name->setStyleSheet(QStringLiteral("QTextEdit\n{\nborder:none;\nbackground-color:"
                                           "transparent;color: rgb(255, 255, 255);}"));
        name->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        name->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        name->setWordWrapMode(QTextOption::WrapAnywhere);
        QFont font(QStringLiteral("微软雅黑"));
        font.setPointSize(12);
        name->setFont(font);
        // Each name's document reports its edits to slot_contentsChanged, which resizes that
        // name's row.
        connect(name->document(), &QTextDocument::contentsChanged, this,
            &POS_Dlg_Recent_Orders_Detail::slot_contentsChanged);

        auto *item = new QTreeWidgetItem;
        item->setText(1, JsonField::text(storedLine, QStringLiteral("quantity")));
        item->setText(2, JsonField::text(storedLine, QStringLiteral("listPrice")));
        item->setText(3, OrderDetail::unitPriceText(storedLine));
        item->setText(4, OrderDetail::amountText(storedLine));
        for (int column = 1; column <= 4; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        tree->addTopLevelItem(item);
        tree->setItemWidget(item, 0, name);
        // Set once the cell is in its row, so that the row takes the name's height.
        name->setPlainText(OrderDetail::nameText(storedLine));

        // The rebuilt line, not the stored JSON, decides the label button and is what the reprint
        // gets. It is appended for every line, with or without a button, so `lines` keeps the row
        // order.
        const OrderLineCreateRequest line = OrderDetail::rebuiltLine(storedLine);
        if (OrderDetail::hasLabelButton(line, settings)) {
            auto *label = new QPushButton(QStringLiteral("打印标签"), this);
            label->setObjectName(QStringLiteral("btn_print_label"));
            label->setFixedSize(80, 50);
            label->setProperty(ORDER_LINE_PROPERTY, line.toJsonObject());
            connect(label, &QPushButton::clicked, this,
                &POS_Dlg_Recent_Orders_Detail::slot_btn_print_label);
            label->show();
            tree->setItemWidget(item, 5, label);
        }
        lines.append(line);
    }

    // The slider and the tree's scroll bar get the same range, the row count, and both start at
    // the top.
    const int rows = tree->topLevelItemCount();
    ui->lbl_item_count->setText(QStringLiteral("订单数：%1").arg(rows));
    ui->verticalSlider->setMaximum(rows);
    ui->verticalSlider->setValue(0);
    tree->verticalScrollBar()->setMaximum(rows);
    tree->verticalScrollBar()->setValue(0);
}

void POS_Dlg_Recent_Orders_Detail::on_btn_cancel_clicked()
{
    // 0 closes without any action, the same result as Esc.
    done(0);
}

void POS_Dlg_Recent_Orders_Detail::on_btn_return_clicked()
{
    // When the return does not go through, the dialog stays open with the remarks as typed.
    if (WholeOrderReturn::run(order, ui->txtedt_remarks->toPlainText()))
        done(1);
}

void POS_Dlg_Recent_Orders_Detail::on_btn_print_clicked()
{
    // Closes with 1 once reprint returns; no outcome of the printing is checked.
    StoredOrderPrinting::reprint(order, lines);
    done(1);
}

void POS_Dlg_Recent_Orders_Detail::on_verticalSlider_valueChanged(int value)
{
    ui->treewg_detailed->verticalScrollBar()->setSliderPosition(value);
}

void POS_Dlg_Recent_Orders_Detail::on_treewg_detailed_itemChanged(QTreeWidgetItem *, int) { }

void POS_Dlg_Recent_Orders_Detail::slot_contentsChanged()
{
    // Only the QTextDocument signals connected in fillLines are handled; any other sender is
    // ignored.
    auto *document = qobject_cast<QTextDocument *>(sender());
    if (!document)
        return;
    // Lays the document out at its current width, so that its size gives the height the wrapped
    // name needs.
    document->adjustSize();
    QTreeWidget *tree = ui->treewg_detailed;
    // Looks for the row whose name widget owns the document that changed, and stops at the first
    // match.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        auto *name = qobject_cast<QTextEdit *>(tree->itemWidget(item, 0));
        if (!name || name->document() != document)
            continue;
        // The document height rounded to whole pixels, e.g. 41.6 becomes 42; the widget is resized
        // only when that differs.
        const int height = qRound(document->size().height());
        if (height != name->height())
            name->setFixedHeight(height);
        // The size hint tells the tree to give the row the name's new height.
        item->setSizeHint(0, QSize(name->width(), name->height()));
        return;
    }
}

void POS_Dlg_Recent_Orders_Detail::slot_btn_print_label()
{
    // Null when the slot is called directly rather than by a button's signal.
    const QObject *button = sender();
    if (!button)
        return;
    StoredOrderPrinting::printLineLabel(
        OrderLineCreateRequest(button->property(ORDER_LINE_PROPERTY).toJsonObject()));
}

bool POS_Dlg_Recent_Orders_Detail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->treewg_detailed && event->type() == QEvent::Resize) {
        QTreeWidget *tree = ui->treewg_detailed;
        // Column 0's width after the header has stretched it to the tree's new size.
        const int width = tree->header()->sectionSize(0);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (QWidget *name = tree->itemWidget(tree->topLevelItem(i), 0))
                name->setFixedWidth(width);
        }
    }
    return false; // the tree handles its resize as ever
}
