/*
 * Runs the sales-by-time report. A timer shortly after construction fills the channel box from the
 * session and starts a pool worker that reads the item and category choices; while it runs,
 * `filling` blocks searches. A search copies the form's filters into a Filter and hands it to a
 * second worker, with `searching` set. The search watcher's finished handler clears `searching`,
 * emits sign_thead_end, shows the rows and removes the grey wait label. While `searching` is set,
 * done and closeEvent refuse to end the dialog. The destructor waits for both workers.
 */
#include "history/POS_Dlg_SaleByTime.h"

#include "config/DeviceConfig.h"
#include "core/clock.h"
#include "core/logging.h"
#include "dialogs/OperationMessageDlg.h"
#include "printing/ReceiptPrinter.h"
#include "session/PosSession.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "ui_POS_Dlg_SaleByTime.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Fills a filter box: "所有" without data, then the choices (text the name, data the id), with a
// completer over the names.
void fillChoices(QComboBox *box, const QVector<CatalogueChoice> &choices, QObject *owner)
{
    box->clear();
    // The leading "all" entry has no item data, so its id reads as an empty string.
    box->addItem(SaleByTime::ALL);
    QStringList names;
    for (const CatalogueChoice &choice : choices) {
        box->addItem(choice.name, choice.id);
        names.append(choice.name);
    }
    // The completer knows only the names, so typing completes against names, never against ids.
    auto *completer = new QCompleter(names, owner);
    box->setCompleter(completer);
}

} // namespace

POS_Dlg_SaleByTime::POS_Dlg_SaleByTime(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::POS_Dlg_SaleByTime_Class>())
{
    ui->setupUi(this);
    // Sorting stays off so the rows keep the order in which sumSales returns them.
    ui->treeWidget->setSortingEnabled(false);
    // The form's default column width reaches only the columns made after it was set; the item
    // number column was there before, and a 13-digit barcode needs the width too.
    QHeaderView *header = ui->treeWidget->header();
    header->resizeSection(0, header->defaultSectionSize());
    connect(&choicesWatcher, &QFutureWatcher<Choices>::finished, this,
        [this] { showChoices(choicesWatcher.result()); });
    connect(&searchWatcher, &QFutureWatcher<Search>::finished, this, [this] {
        const Search search = searchWatcher.result();
        // Cleared before the signal and the row display, so their handlers, and any message box
        // showRows opens, already see the search as ended, and done() works again.
        searching = false;
        emit sign_thead_end();
        showRows(search);
        removeWait();
    });
    // The first load starts 100 ms later from the event loop, not inside the constructor.
    QTimer::singleShot(100, this, &POS_Dlg_SaleByTime::slot_singleShot);
}

POS_Dlg_SaleByTime::~POS_Dlg_SaleByTime()
{
    // A worker still reading holds the pool's database connection of its thread only; it is let
    // finish, its result unread.
    choicesWatcher.waitForFinished();
    searchWatcher.waitForFinished();
}

void POS_Dlg_SaleByTime::slot_singleShot()
{
    // A second initial load is not started while one is running.
    if (filling)
        return;
    showWait(QStringLiteral("查询初始化，请稍后……"));
    ui->combox_channel->clear();
    ui->combox_channel->addItem(SaleByTime::ALL);
    // Channel names come from the session on the GUI thread; only the database reads go to the
    // worker.
    ui->combox_channel->addItems(SaleByTime::channelNames(PosSession::current().getPosDetail()));
    filling = true;
    choicesWatcher.setFuture(QtConcurrent::run([] {
        Choices choices;
        // Categories are read only when the items were read; `result` holds the first failure, and
        // whatever lists were read are still shown.
        choices.result = readItemChoices(posDbConnection(), &choices.items);
        if (choices.result)
            choices.result = readCategoryChoices(posDbConnection(), &choices.categories);
        return choices;
    }));
}

void POS_Dlg_SaleByTime::showChoices(const Choices &choices)
{
    // Cleared first, so searches are allowed again even when the load failed.
    filling = false;
    fillChoices(ui->combox_itemName, choices.items, this);
    fillChoices(ui->combox_categoryName, choices.categories, this);
    const QDateTime now = PosClock::now();
    // Default range: from midnight today up to now.
    ui->dateTimeEdit_start->setDateTime(QDateTime(now.date(), QTime(0, 0)));
    ui->dateTimeEdit_end->setDateTime(now);
    removeWait();
    // The boxes and dates are filled before the failure is reported, with whatever was read.
    if (!choices.result) {
        POS_LOG(QStringLiteral("销量查询初始化失败:") + choices.result.text());
        OperationMessageDlg(QStringLiteral("查询初始化失败"), OperationMessageDlg::Failure).exec();
    }
}

void POS_Dlg_SaleByTime::on_btn_search_clicked()
{
    // A click while either worker runs is ignored.
    if (searching || filling)
        return;
    // The old rows go before the worker starts, so they never mix with the new ones.
    ui->treeWidget->clear();
    showWait(QStringLiteral("数据查询中，请稍后……"));
    SaleByTime::Filter filter;
    const int entry = ui->combox_itemName->currentIndex();
    filter.category = ui->combox_categoryName->currentText();
    filter.itemText = ui->combox_itemName->currentText();
    // pickedItemId gets the selected entry's text and id together with the box's current text.
    filter.itemId = SaleByTime::pickedItemId(ui->combox_itemName->itemText(entry),
        ui->combox_itemName->itemData(entry).toString(), filter.itemText);
    // Only the dates are taken, not the times, so the search covers whole days whatever times the
    // edits show.
    filter.first = ui->dateTimeEdit_start->date();
    filter.last = ui->dateTimeEdit_end->date();
    filter.channel = ui->combox_channel->currentText();

    searching = true;
    // The filter is captured by value, so the worker reads no widget.
    searchWatcher.setFuture(QtConcurrent::run([filter] {
        Search search;
        search.result = SaleByTime::sumSales(posDbConnection(), filter, &search.rows);
        return search;
    }));
}

void POS_Dlg_SaleByTime::showRows(const Search &search)
{
    if (!search.result) {
        POS_LOG(QStringLiteral("销量查询失败:") + search.result.text());
        OperationMessageDlg(QStringLiteral("数据查询失败"), OperationMessageDlg::Failure).exec();
        return;
    }
    // An empty result is reported in a message box, and the tree stays empty.
    if (search.rows.isEmpty()) {
        OperationMessageDlg(QStringLiteral("查无数据"), OperationMessageDlg::Failure).exec();
        return;
    }
    for (const SaleByTime::Row &row : search.rows) {
        auto *item = new QTreeWidgetItem(ui->treeWidget);
        item->setText(0, row.itemNumber);
        item->setText(1, row.itemName);
        item->setText(2, SaleByTime::quantityText(row.quantity));
        item->setText(3, row.categoryName);
        item->setText(4, row.channelName);
    }
}

void POS_Dlg_SaleByTime::on_btn_cancel_clicked()
{
    done(-1);
}

void POS_Dlg_SaleByTime::on_btn_print_clicked()
{
    // Prints the rows as they currently stand in the tree.
    ReceiptPrinter::printSaleByTimeReport(mainTicketPrinterName(), ui->treeWidget);
}

void POS_Dlg_SaleByTime::done(int result)
{
    // Esc reaches here through QDialog::reject, so it is ignored during a search too.
    if (!searching)
        QDialog::done(result);
}

void POS_Dlg_SaleByTime::closeEvent(QCloseEvent *event)
{
    if (searching) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void POS_Dlg_SaleByTime::showWait(const QString &text)
{
    // Removes any earlier label, so at most one covers the dialog at a time.
    removeWait();
    waitLabel = new QLabel(text, this);
    waitLabel->setObjectName(QStringLiteral("lbl_wait"));
    // Covers the dialog's whole area as it is when the label is shown.
    waitLabel->setGeometry(rect());
    waitLabel->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    waitLabel->setAlignment(Qt::AlignCenter);
    waitLabel->setStyleSheet(
        QStringLiteral("#lbl_wait\n{\nbackground-color: rgba(130, 130, 130, 100);\n}\n"));
    waitLabel->show();
    // Raised above the other child widgets so it is drawn over them.
    waitLabel->raise();
}

void POS_Dlg_SaleByTime::removeWait()
{
    // waitLabel is a QPointer: after the delete it reads null, so a second call deletes nothing.
    delete waitLabel.data();
}
