/*
 * Queries the cloud's order report one page at a time. findByPage reads and checks the form,
 * resolves a typed member to an id and builds the request with OrdersReport. It posts that request
 * behind a waiting box and hands the reply to showPage, which fills the footer and the tree. The
 * resolved member id is cached as a property on the member field and cleared whenever its text
 * changes, so one typed text is looked up only once. The constructor fills the shift and clerk
 * boxes and loads page 1 for today.
 */
#include "history/POS_Dlg_OrdersReport.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "core/ReportPaging.h"
#include "core/clock.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/POS_Dlg_User_List.h"
#include "dialogs/clerklist.h"
#include "history/OrdersReport.h"
#include "history/RecentOrders.h"
#include "records/MemberRequests.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_OrdersReport.h"

#include <QJsonArray>
#include <QLabel>

namespace {

// Dynamic property on the member line edit that holds the id resolved for its current text.
const char *const MEMBER_ID = "memberId";

void tell(const QString &title, const QString &text)
{
    POS_Dlg_Message(title, text, QPixmap(), nullptr).show(POS_Dlg_Message::Yes, true);
}

} // namespace

POS_Dlg_OrdersReport::POS_Dlg_OrdersReport(QWidget *parent)
    : PagedDialog(ReportPaging::Presses::Always, parent) // every press asks for a page
    , ui(std::make_unique<Ui::POS_Dlg_OrdersReport>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Popup); // with the dialog bits: a tool window
    ui->comboBox_shiftType->addItems(RecentOrders::shiftFilterNames());
    setUpFooter();
    footer().reset();
    const QDateTime now = PosClock::now();
    ui->dateEdit_startDate->setDateTime(now);
    ui->dateEdit_stopDate->setDateTime(now);

    ClerkFindRequest clerks;
    clerks.setPageNumber(0);
    clerks.setPageSize(0);
    clerks.setShopId(PosSession::current().getPosDetail().getPos().getShopId());
    // The "所有" entry means no salesperson filter, and findByPage compares the box's text against
    // it. Every other entry carries its clerk's JSON as item data, from which the id is read.
    ui->comboBox_salesPerson->addItem(QStringLiteral("所有"));
    for (const Clerk &clerk : getClerkList(clerks))
        ui->comboBox_salesPerson->addItem(clerk.getUserName(), clerk.toJsonObject());
    // Opens on page 1 with both dates set to today.
    findByPage(1);
}

POS_Dlg_OrdersReport::~POS_Dlg_OrdersReport() = default;

void POS_Dlg_OrdersReport::findByPage(int page)
{
    footer().setPage(page);
    // The tree is cleared first, so a query that stops on a check or a failed call leaves the list
    // empty.
    ui->treeWidget->clear();
    footer().clear();

    OrdersReport::Query query;
    // Writes the accepted size into query.pageSize; a non-empty return is the refusal text.
    const QString refused = ReportPaging::checkPageSize(footer().sizeText(), &query.pageSize);
    if (!refused.isEmpty()) {
        // Shown without the box's logging: a typing slip, not a failure.
        POS_Dlg_Message(QStringLiteral("提示"), refused, QPixmap(), nullptr).exec();
        // The message box took the focus; this brings the report window back to the front.
        activateWindow();
        return;
    }
    query.start = ui->dateEdit_startDate->date();
    query.stop = ui->dateEdit_stopDate->date();
    // Equal dates are accepted and query that one day.
    if (query.start > query.stop) {
        tell(QStringLiteral("错误"), QStringLiteral("起始日期不能大于终止日期, 请检查后重试!"));
        return;
    }
    query.shiftName = ui->comboBox_shiftType->currentText();
    // An empty or whitespace-only member field sends no member filter, and memberId stays empty.
    // Otherwise the query stops when the text cannot be resolved to one member.
    if (!ui->lineEdit_member->text().trimmed().isEmpty() && !resolveMember(&query.memberId))
        return;
    query.salesPersonChosen = ui->comboBox_salesPerson->currentText() != QStringLiteral("所有");
    if (query.salesPersonChosen)
        query.salesPersonId
            = Clerk(ui->comboBox_salesPerson->currentData().toJsonObject()).getUserId();
    query.orderNumber = ui->lineEdit_orderNumber->text();
    const PosDetail detail = PosSession::current().getPosDetail();
    query.posId = detail.getPos().getId();
    query.operatingUnitId = detail.getShop().getOperatingUnitId();
    query.pageNumber = page;

    const OrderReportFindRequest request = OrdersReport::buildRequest(query);
    POS_Dlg_Http wait(OrderReportFindRequest::methodName(), request.params,
        QStringLiteral("正在查询订单信息..."), true, nullptr);
    // Any non-zero result ends the query with a message and leaves the list empty.
    if (wait.execPost(0) != 0) {
        tell(QStringLiteral("提示"), QStringLiteral("查询订单信息失败!"));
        return;
    }
    showPage(wait.getHttp()->response());
}

void POS_Dlg_OrdersReport::showPage(const QJsonObject &reply)
{
    // Size and page are read from the footer again, and readPage clamps a page beyond the last.
    // For example, total 25 with size 10 gives 3 pages, so a requested page 5 shows as page 3
    // while the rows stay those returned.
    const int size = footer().typedSize();
    const OrdersReport::Page page = OrdersReport::readPage(reply, size, footer().typedPage());
    footer().showPage(page.pageNumber, page.total, size);
    if (page.rows.isEmpty()) {
        ui->stackedWidget->setCurrentWidget(ui->page_empty);
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->page_list);
    for (int i = 0; i < page.rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(ui->treeWidget);
        fillItem(item, page.rows.at(i));
        // Column 0 gets the serial number running across pages, worked out from the page number,
        // size and row index.
        item->setText(0, QString::number(ReportPaging::serialNumber(page.pageNumber, size, i)));
    }
}

void POS_Dlg_OrdersReport::fillItem(QTreeWidgetItem *item, OrderReport row)
{
    // The whole row is kept under UserRole + 1 on column 0, beside the texts of columns 1 to 9.
    item->setData(0, Qt::UserRole + 1, row.toJsonObject());
    const QStringList texts = OrdersReport::rowTexts(row);
    for (int column = 0; column < texts.size(); ++column)
        item->setText(column + 1, texts.at(column));
}

bool POS_Dlg_OrdersReport::resolveMember(QString *memberId)
{
    const QString text = ui->lineEdit_member->text();
    *memberId = ui->lineEdit_member->property(MEMBER_ID).toString();
    if (!memberId->isEmpty())
        return true; // this text was looked up by an earlier query

    MembersSearchRequest request;
    request.setType(QStringLiteral("ALL"));
    // Searches with type "ALL"; membersMatching then narrows the result array against the same
    // typed text.
    request.setKeyword(text);
    POS_Dlg_Http wait(MembersSearchRequest::methodName(), request.params,
        QStringLiteral("会员信息获取中..."), true, nullptr);
    if (wait.execPost(1) != 0) {
        tell(QStringLiteral("失败"), QStringLiteral("查询会员信息失败!"));
        return false;
    }
    QVector<NativeMember> kept = membersMatching(
        wait.getHttp()->response().value(QStringLiteral("result")).toArray(), text);
    if (kept.isEmpty()) {
        tell(QStringLiteral("失败"), QStringLiteral("会员不存在!"));
        return false;
    }
    // When there are several matches the cashier picks one. Cancelling, or picking a member whose
    // id is not a non-zero number, ends the query without a message.
    if (kept.size() > 1) {
        POS_Dlg_User_List choice(kept, nullptr);
        if (choice.exec() != 1)
            return false;
        const NativeMember chosen = choice.selectedMember();
        if (!OrdersReport::isUsableChoice(chosen))
            return false;
        kept = { chosen };
    }
    *memberId = kept.first().getId();
    // Cached so the next query with unchanged text skips the search.
    ui->lineEdit_member->setProperty(MEMBER_ID, *memberId);
    return true;
}

void POS_Dlg_OrdersReport::on_btn_search_clicked()
{
    // Search keeps the page typed in the footer rather than going back to page 1.
    findByPage(footer().typedPage());
}

void POS_Dlg_OrdersReport::on_lineEdit_member_textChanged(const QString &)
{
    ui->lineEdit_member->setProperty(MEMBER_ID, QString());
}

void POS_Dlg_OrdersReport::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The header labels sit above the tree in column order, so after each resize every tree column
    // takes its label's width.
    const QList<QLabel *> heads { ui->label_serialNumber, ui->label_orderTime, ui->label_shiftType,
        ui->label_orderNumber, ui->label_type, ui->label_clerkAndCashier, ui->label_member,
        ui->label_amountAndPoint, ui->label_paidAmount, ui->label_mark };
    for (int column = 0; column < heads.size(); ++column)
        ui->treeWidget->setColumnWidth(column, heads.at(column)->width());
}
