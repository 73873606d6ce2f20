/*
 * Shows the shop's stock from the cloud page by page. The constructor loads the operating units of
 * the shop's legal entity and their storerooms into the two filter boxes, setting loadFailed when
 * either call fails so that exec returns 0 without showing. findByPage and the print button both
 * build their request from filter(), which combines the form with the ids kept from loading.
 * Choosing another operating unit refills the storeroom box from the kept storerooms. The print
 * button shows only while a real storeroom is chosen.
 */
#include "history/POS_Dlg_Query_Inventory.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "config/DeviceConfig.h"
#include "core/ReportPaging.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "history/StockQuery.h"
#include "printing/ReceiptPrinter.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Query_Inventory.h"

#include <QJsonArray>

namespace {

// First entry of both boxes; as the current text it means no filter.
const QString ALL = QStringLiteral("所有");
const QString STOCK_FAILED = QStringLiteral("查询库存失败");

void addEntry(QComboBox *box, const QJsonObject &row)
{
    box->addItem(row.value(QStringLiteral("name")).toString(), row);
}

QString idOfEntry(const QComboBox *box)
{
    // "所有" gives an empty id; any other entry gives the "id" of the JSON row stored as its item
    // data.
    if (box->currentText() == ALL)
        return QString();
    return box->currentData().toJsonObject().value(QStringLiteral("id")).toString();
}

} // namespace

POS_Dlg_Query_Inventory::POS_Dlg_Query_Inventory(QWidget *parent)
    : PagedDialog(ReportPaging::Presses::OnlyWhenTheyMove, parent)
    , ui(std::make_unique<Ui::POS_Dlg_Query_Inventory>())
{
    ui->setupUi(this);
    setUpFooter();
    setWindowFlags(windowFlags() | Qt::Popup); // with the dialog bits: a tool window
    ui->comboBox_storeroom->addItem(ALL);
    ui->comboBox_operatingUnit->addItem(ALL);
    // Hidden until a storeroom is chosen: the storeroom index handler shows it for any index above
    // 0.
    ui->btn_print->setVisible(false);
    ui->widget_listHead->hide(); // the list's own header shows the titles
    // Both lists load before the window shows. When one fails, the rest of the setup is skipped
    // and exec returns 0 at once.
    loadLists();
    if (loadFailed)
        return;
    ui->treeWidget->clear();
    footer().reset();
}

POS_Dlg_Query_Inventory::~POS_Dlg_Query_Inventory() = default;

void POS_Dlg_Query_Inventory::loadLists()
{
    PosSession &session = PosSession::current();
    const QString shopUnitId = session.getPosDetail().getShop().getOperatingUnitId();

    // Operating units are loaded first because the storeroom list is narrowed to the unit ids
    // found here.
    POS_Dlg_Http units(OperatingUnitFindRequest::methodName(), OperatingUnitFindRequest().params,
        QStringLiteral("正在获得经营单元列表……"), true, nullptr);
    if (units.execPost(0) != 0) {
        loadFailed = true;
        reportFailure(QStringLiteral("获得经营单元列表失败"), units.getHttp());
        return;
    }
    const StockQuery::Units found = StockQuery::unitsOfShop(
        units.getHttp()->response().value(QStringLiteral("result")).toArray(), shopUnitId);
    // Kept for filter(), which adds the legal entity and the unit ids to every stock request.
    legalEntityId = found.legalEntityId;
    operatingUnitIds = found.ids;
    for (const QJsonObject &row : found.rows)
        addEntry(ui->comboBox_operatingUnit, row);

    StoreroomSearchRequest request;
    request.setPageSize(0); // every storeroom in the one reply
    POS_Dlg_Http rooms(StoreroomSearchRequest::methodName(), request.params,
        QStringLiteral("正在获得库房列表……"), true, nullptr);
    if (rooms.execPost(0) != 0) {
        loadFailed = true;
        reportFailure(QStringLiteral("获得库房列表失败"), rooms.getHttp());
        return;
    }
    // Kept whole so that changing the operating unit can refill the storeroom box without another
    // call.
    storerooms = StockQuery::storeroomsOf(
        rooms.getHttp()->response().value(QStringLiteral("result")).toArray(), operatingUnitIds);
    for (const QJsonObject &row : qAsConst(storerooms))
        addEntry(ui->comboBox_storeroom, row);
}

void POS_Dlg_Query_Inventory::reportFailure(const QString &message, const POS_Http *http)
{
    // The log line carries an excerpt of the reply text; the cashier sees only the message.
    POS_LOG(message + QStringLiteral(":") + logExcerpt(http->replyText()));
    POS_Dlg_Message(QStringLiteral("提示"), message, QPixmap(), nullptr)
        .show(POS_Dlg_Message::Yes, true);
}

int POS_Dlg_Query_Inventory::exec()
{
    if (loadFailed) {
        // Sets the result to 0 too, without ever starting the dialog's event loop.
        done(0);
        return 0;
    }
    return QDialog::exec();
}

int POS_Dlg_Query_Inventory::checkedPageSize()
{
    int size = 0;
    const QString refused = ReportPaging::checkPageSize(footer().sizeText(), &size);
    if (refused.isEmpty())
        return size;
    // Shown without the box's logging: a typing slip, not a failure.
    POS_Dlg_Message(QStringLiteral("提示"), refused, QPixmap(), nullptr).exec();
    activateWindow();
    // Callers treat 0 as a refusal and stop.
    return 0;
}

StockQuery::Filter POS_Dlg_Query_Inventory::filter() const
{
    StockQuery::Filter filter;
    filter.itemName = ui->lineEdit_itemName->text();
    filter.itemNumber = ui->lineEdit_itemNumber->text();
    filter.storeroomId = idOfEntry(ui->comboBox_storeroom);
    filter.unitId = idOfEntry(ui->comboBox_operatingUnit);
    filter.legalEntityId = legalEntityId;
    filter.shopUnitIds = operatingUnitIds;
    return filter;
}

void POS_Dlg_Query_Inventory::findByPage(int page)
{
    // Cleared first, so a refused size or a failed call leaves the list empty.
    ui->treeWidget->clear();
    const int size = checkedPageSize();
    if (size == 0)
        return;
    const ItemBalanceReportFindRequest request = StockQuery::pageRequest(filter(), size, page);
    POS_Dlg_Http wait(ItemBalanceReportFindRequest::methodName(), request.params,
        QStringLiteral("正在查询库存……"), true, nullptr);
    if (wait.execPost(0) != 0) {
        reportFailure(STOCK_FAILED, wait.getHttp());
        return;
    }
    const QJsonObject reply = wait.getHttp()->response();
    // The footer shows the requested page as it is, and a missing or non-integer totalCount counts
    // as 0.
    footer().showPage(page, reply.value(QStringLiteral("totalCount")).toInt(0), size);

    const QVector<ItemBalanceReport> rows
        = ItemBalanceReport::fromJsonArray(reply.value(QStringLiteral("result")).toArray());
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(ui->treeWidget);
        // Column 0 is the serial number across pages; columns from 1 on take StockQuery's texts in
        // order.
        item->setText(0, QString::number(ReportPaging::serialNumber(page, size, i)));
        const QStringList texts = StockQuery::rowTexts(rows.at(i));
        for (int column = 0; column < texts.size(); ++column)
            item->setText(column + 1, texts.at(column));
    }
}

void POS_Dlg_Query_Inventory::on_btn_search_clicked()
{
    // A new search always starts from page 1.
    findByPage(1);
}

void POS_Dlg_Query_Inventory::on_comboBox_operatingUnit_currentTextChanged(const QString &)
{
    // Clearing and re-adding "所有" moves the index through -1 to 0. That fires the index handler,
    // which hides the print button until a storeroom is chosen again.
    ui->comboBox_storeroom->clear();
    ui->comboBox_storeroom->addItem(ALL);
    for (const QJsonObject &row :
        StockQuery::storeroomsOfUnit(storerooms, idOfEntry(ui->comboBox_operatingUnit)))
        addEntry(ui->comboBox_storeroom, row);
}

void POS_Dlg_Query_Inventory::on_comboBox_storeroom_currentIndexChanged(int index)
{
    // Index 0 is "所有" and -1 an empty box, so printing is offered only for a single storeroom.
    ui->btn_print->setVisible(index > 0);
}

void POS_Dlg_Query_Inventory::on_btn_print_clicked()
{
    // The page size is checked even though printRequest does not take it, so a refused size blocks
    // printing as well.
    if (checkedPageSize() == 0)
        return;
    const ItemBalanceReportFindRequest request = StockQuery::printRequest(filter());
    POS_Dlg_Http wait(ItemBalanceReportFindRequest::methodName(), request.params,
        QStringLiteral("正在查询库存……"), true, nullptr);
    if (wait.execPost(0) != 0) {
        reportFailure(STOCK_FAILED, wait.getHttp());
        return;
    }
    const QVector<ItemBalanceReport> rows = ItemBalanceReport::fromJsonArray(
        wait.getHttp()->response().value(QStringLiteral("result")).toArray());
    // An empty reply prints nothing.
    if (rows.isEmpty())
        return;
    ReceiptPrinter::printInventory(mainTicketPrinterName(), rows);
}

void POS_Dlg_Query_Inventory::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Listed in column order; each tree column takes the width of the header label above it.
    const QList<QLabel *> heads { ui->label_serialNumber, ui->label_itemName, ui->label_itemNumber,
        ui->label_categoryName, ui->label_uom, ui->label_quantityOnhand,
        ui->label_operatingUnitName, ui->label_storeroom, ui->label_inventoryOrg };
    for (int column = 0; column < heads.size(); ++column)
        ui->treeWidget->setColumnWidth(column, heads.at(column)->width());
}
