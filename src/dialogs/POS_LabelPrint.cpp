/*
 * Searches local goods for shelf labels and prints them. findByPage asks ShelfLabelSearch for one
 * page of goods matching the number and name fields, passes the total to the footer and adds one
 * row per item, with a tick box in column 0 and the item's JSON object kept on the row. Printing
 * gathers the objects of the ticked rows, loads the template once, checks for a default printer
 * and prints one label per object, counting failures. The footer buttons call findByPage with
 * their target page; the search button always asks for page 1.
 */
#include "dialogs/POS_LabelPrint.h"

#include "core/helpers.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "printing/PrintLabel.h"
#include "printing/PrintTarget.h"
#include "printing/ShelfLabelSearch.h"
#include "ui_POS_LabelPrint.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QJsonObject>

namespace {

const QString TEMPLATE_PATH = QStringLiteral("./PrintLabel.xml");

void tell(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Ok, true);
}

// Formats a numeric field with two decimals; a missing or non-numeric key reads 0.00.
QString priceCell(const QJsonObject &item, const char *key)
{
    return QString::number(item.value(QLatin1String(key)).toDouble(), 'f', 2);
}

} // namespace

POS_LabelPrint::POS_LabelPrint(QWidget *parent)
    : PagedDialog(ReportPaging::Presses::OnlyWhenTheyMove, parent)
    , ui(new Ui::POS_LabelPrint_Class)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->treeWidget->clear();
    ui->treeWidget->setColumnWidth(0, 60);
    setUpFooter();
    footer().reset();
    // Validators bound what can be typed: pages 1 to 1000, page sizes 0 to 1000.
    ui->lineEdit_pageNumber->setValidator(new QIntValidator(1, 1000, this));
    ui->lineEdit_pageCount->setValidator(new QIntValidator(0, 1000, this));
}

POS_LabelPrint::~POS_LabelPrint() = default;

void POS_LabelPrint::findByPage(int page)
{
    ui->treeWidget->clear();
    // The size is read as typed now, so an edited size field takes effect on the next search or
    // page move.
    const int pageSize = footer().typedSize();
    const ShelfLabelPage found
        = findShelfLabelPage(ui->ledt_number->text(), ui->ledt_name->text(), page, pageSize);
    // The footer is updated before the result is checked, so a failed search still shows the page
    // asked for and the total returned. A total above INT_MAX is clamped to fit the footer's int.
    footer().showPage(page, int(qMin<qint64>(found.total, INT_MAX)), pageSize);
    if (!found.result) {
        POS_LOG(QStringLiteral("标签商品查询失败: ") + found.result.text());
        tell(QStringLiteral("查询商品失败: %1").arg(found.result.text()));
        return;
    }
    for (const QJsonObject &item : found.items) {
        auto *row = new QTreeWidgetItem;
        row->setText(1, item.value(QLatin1String("NUMBER")).toString());
        row->setText(2, item.value(QLatin1String("NAME")).toString());
        row->setText(3, item.value(QLatin1String("UOM")).toString());
        row->setText(4, priceCell(item, "UNIT_PRICE"));
        row->setText(5, priceCell(item, "MEMBER_PRICE1"));
        row->setText(6, priceCell(item, "MEMBER_PRICE2"));
        row->setText(7, item.value(QLatin1String("BRAND_NAME")).toString());
        row->setText(8, item.value(QLatin1String("PLACE_OF_ORIGIN")).toString());
        // The whole item is kept on the row; on_btn_print_clicked reads it back for the label.
        row->setData(0, Qt::UserRole, item);
        ui->treeWidget->addTopLevelItem(row);

        auto *tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("cb_item"));
        tick->setFixedSize(60, 40);
        tick->setStyleSheet(QStringLiteral(
            "QCheckBox::indicator:unchecked{image:url(:/POS/Resource/check_normal.png);}"
            "QCheckBox::indicator:checked{image:url(:/POS/Resource/check_press.png);}"));
        connect(tick, &QCheckBox::clicked, this, &POS_LabelPrint::slot_item_cb_clicked);
        ui->treeWidget->setItemWidget(row, 0, tick);
    }
}

void POS_LabelPrint::on_btn_search_clicked()
{
    findByPage(1);
}

void POS_LabelPrint::on_btn_print_clicked()
{
    QVector<QJsonObject> ticked;
    for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ui->treeWidget->topLevelItem(i);
        // qobject_cast gives null for a row without a tick box, so that row is skipped.
        const auto *tick = qobject_cast<QCheckBox *>(ui->treeWidget->itemWidget(row, 0));
        if (tick && tick->isChecked())
            ticked.append(row->data(0, Qt::UserRole).toJsonObject());
    }
    if (ticked.isEmpty()) {
        tell(QStringLiteral("请先选择商品!"));
        return;
    }
    const PrintLabel label(TEMPLATE_PATH, QStringLiteral("TTP-224"));
    if (!label.isLoaded()) {
        tell(label.loadError());
        return;
    }
    if (PrintTarget::current().defaultPrinterName().isEmpty()) {
        tell(QStringLiteral("没有默认打印机,标签未打印"));
        return;
    }
    // A failed label does not stop the rest; only the count is reported, as in 1 of 3.
    int failed = 0;
    for (const QJsonObject &item : qAsConst(ticked)) {
        if (!label.printItemLabel(item, QString()))
            ++failed;
    }
    if (failed > 0)
        tell(QStringLiteral("%1张标签打印失败(共%2张)").arg(failed).arg(ticked.size()));
}

void POS_LabelPrint::on_btn_cancel_clicked()
{
    done(0);
}

void POS_LabelPrint::slot_item_cb_clicked() { }
