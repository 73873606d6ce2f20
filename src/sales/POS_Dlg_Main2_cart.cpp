// The sales screen's cart side: the cart view's operations and slots, the function keys and the
// input line with its search and scan. Each hands the work to the cart model, its view or the
// item scanner; what is left here is showing their results.
#include "sales/POS_Dlg_Main2.h"

#include "cart/POS_Dlg_OrderHead_Edit.h"
#include "cart/POS_Dlg_OrderLine_Edit.h"
#include "cart/POS_Dlg_Order_Operate.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "devices/CustomerDisplay.h"
#include "devices/LedDisplay.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Message.h"
#include "orders/OrderCoupon.h"
#include "sales/CartReturnHandOver.h"
#include "sales/CartView.h"
#include "sales/HeldOrders.h"
#include "sales/ItemScanner.h"
#include "sales/RfidScan.h"
#include "sales/SalesHeldOrderScreen.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Main2.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>

#include <optional>

namespace {

const QString HINT_TITLE = QStringLiteral("提示");

// Every hint uses the same title and a single Yes button, and blocks until the cashier closes it.
void showHint(const QString &text)
{
    POS_Dlg_Message(HINT_TITLE, text).show(POS_Dlg_Message::Yes, true);
}

// Runs a number pad for a line key (mode, then its caption lines and prompt); the entry when the
// cashier confirmed it. The window takes the keyboard back afterwards.
std::optional<QString> padEntry(QWidget *window, int mode, const QStringList &texts)
{
    // Missing caption lines come out of texts.value() as empty strings, so callers pass only the
    // lines they need.
    POS_Dlg_Keyboard2 pad(
        mode, nullptr, texts.value(0), texts.value(1), texts.value(2), texts.value(3));
    const int result = pad.exec();
    // The window is activated whether the pad was confirmed or cancelled, so the key handling
    // returns to it in both cases.
    window->activateWindow();
    // Only an exec result of 1 counts as confirmed; any other result means the cashier cancelled.
    if (result != 1)
        return std::nullopt;
    return pad.text();
}

// The captions of the price and discount pads: the goods, the list price, the question.
QStringList linePadCaptions(const OrderLineCreateRequest &line, const QString &question)
{
    // Three captions: the item name, the list price as money text, and the question.
    // editLineDiscount appends a fourth line to these.
    return { QStringLiteral("商品:   ") + line.getItemName(),
        QStringLiteral("原价:   ") + formatMoney(line.getListPrice()), question };
}

} // namespace

// Reads the config on each call, so a changed setting reaches the cart the next time the tree or
// the totals are refreshed. Returns the cart's own flag after setting it.
bool POS_Dlg_Main2::applySplitOrdersSetting()
{
    m_sale.cart().setSplitOrdersEnabled(getPosConfig().getIsEnableSeparateLine());
    return m_sale.cart().splitOrdersEnabled();
}

void POS_Dlg_Main2::refreshOrderTree(OrderLineCreateRequest line, bool newRow, bool select)
{
    // Unchecks the input key and runs its handler as a click would, so each cart change leaves the
    // input line in scan mode.
    ui->btn_input->setChecked(false);
    on_btn_input_clicked();
    applySplitOrdersSetting();
    // The cart merges or appends the line and returns the row it touched; a negative row means
    // there is nothing to scroll to or select.
    const int row = m_sale.cart().refreshOrderTree(line, newRow, m_cartView->selection());
    if (row >= 0) {
        m_cartView->scrollTo(row);
        if (select)
            m_cartView->select(row);
    }
    refreshOrderAmount();
    // Called after the totals so that split-order child rows added by the refresh are shown open.
    ui->treeWidget->expandAll();
}

void POS_Dlg_Main2::refreshOrderLine(QTreeWidgetItem *item, OrderLineCreateRequest line)
{
    // The tree item is turned into a cart row index; the cart model does the update.
    m_sale.cart().refreshOrderLine(m_cartView->indexOf(item), line);
}

void POS_Dlg_Main2::refreshOrderAmount()
{
    // Both amount labels first show the payable amount; the discount-member branch below then
    // replaces the total label's text.
    const CartTotals totals = m_sale.cart().totals();
    const QString amount = totals.amount.text();
    ui->lbl_total_amount_value->setText(amount);
    ui->lbl_revenue_amount_value->setText(amount);
    // A member level that discounts shows the list total struck through beside the amount; with
    // no goods in the cart there is nothing to strike.
    const MemberLevel level = m_sale.member().getLevel();
    // A member id of 0 means no member is logged in. Outside this branch the label and the flag
    // keep whatever visibility they already had.
    if (idValue(m_sale.member().getId()) != 0 && level.hasDiscountRate()
        && level.getPricingMethod() == QLatin1String("DISCOUNT_RATE")) {
        ui->lbl_total_amount_value->setText(totals.listAmount.text());
        const bool goods = m_sale.cart().count() > 0;
        ui->lbl_total_amount_value->setVisible(goods);
        ui->lbl_member_amount_flag->setVisible(goods);
    }
    ui->lbl_total_count_value->setText(m_sale.countText());

    if (isSecondDisplayEnabled()) {
        // The customer display gets the whole sale and the selected row, so it can mark the same
        // line as the cart view.
        if (CustomerDisplay *display = customerDisplay())
            display->updateOrderList(m_sale, m_cartView->selectedRow());
    }
    const QString ledPort = ledDisplayPortName();
    if (!ledPort.isEmpty())
        showSaleOnLedDisplay(ledPort, m_sale);

    // Split subtotals and the recorded-tag caption are refreshed only when split orders are
    // enabled, after the config has been applied again.
    if (applySplitOrdersSetting()) {
        m_sale.cart().refreshSplitSubtotals();
        m_sale.showRecordedTags();
    }
}

OrderLineCreateRequest POS_Dlg_Main2::addOrderLine(const QJsonObject &row) const
{
    // The scanner builds the line at the current member's prices. An item id of 0 in the result
    // means the row was refused, and the error code then holds the text to show.
    return m_scanner->addOrderLine(row, m_sale.member());
}

// Returns true after telling the cashier, so every editing path can simply return. While a coupon
// is applied, the line prices and the order amount must stay as the coupon set them.
bool POS_Dlg_Main2::refuseCartEdit()
{
    if (!orderUsesCoupon())
        return false;
    showHint(SalesTexts::couponLocked);
    activateWindow();
    return true;
}

// A touched goods tile.
void POS_Dlg_Main2::addGoodsRow(const QJsonObject &row)
{
    const OrderLineCreateRequest line = addOrderLine(row);
    // Shows the refusal text and leaves the cart untouched.
    if (idValue(line.getItemId()) == 0) {
        showHint(line.getErrorCode());
        activateWindow();
        return;
    }
    refreshOrderTree(line, false, true);
}

void POS_Dlg_Main2::on_treeWidget_itemSelectionChanged()
{
    // Every click leaves at most one row selected, though the cart toggles rows.
    if (ui->treeWidget->selectedItems().size() <= 1)
        return;
    // Clears the selection and reselects only the current item, which keeps the single-row rule in
    // one place for every selection change.
    ui->treeWidget->clearSelection();
    if (QTreeWidgetItem *current = ui->treeWidget->currentItem())
        current->setSelected(true);
}

void POS_Dlg_Main2::on_treeWidget_itemClicked(QTreeWidgetItem *pItem, int column)
{
    // Only the first column of a top-level row opens the editor; child rows (those with a parent)
    // and other columns are ignored.
    if (column != 0 || !pItem || pItem->parent())
        return;
    if (refuseCartEdit())
        return;
    const int row = m_cartView->indexOf(pItem);
    // The editor receives the clicked line together with all lines of the cart and the member, and
    // returns the lines that replace that row.
    POS_Dlg_OrderLine_Edit editor(m_sale.cart().line(row), m_sale.cart().lines(), m_sale.member());
    if (editor.exec() == 1) {
        m_sale.cart().putBackEditedLines(row, editor.getOrderLines());
        refreshOrderAmount();
    }
    activateWindow();
    // The row is reselected after the modal editor, whether or not it was confirmed.
    m_cartView->select(row);
}

void POS_Dlg_Main2::slot_order_line_deleted()
{
    // The sender may be something other than a button, in which case button is null.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (refuseCartEdit()) {
        // Unchecks the refused delete button so it does not stay pressed.
        if (button)
            button->setChecked(false);
        return;
    }
    // The view decides what the press removes and returns whether the cart changed; the totals are
    // refreshed only then.
    if (m_cartView->pressDelete(button))
        refreshOrderAmount();
}

void POS_Dlg_Main2::makeRfidScan()
{
    RfidScan::Screen screen;
    // The scan's callbacks run window code: hints, adding lines through refreshOrderTree (merge,
    // scroll, select), the totals, and an immediate repaint of the scan key.
    screen.showMessage = [this](const QString &text) {
        showHint(text);
        activateWindow();
    };
    screen.addLine
        = [this](const OrderLineCreateRequest &line) { refreshOrderTree(line, false, true); };
    screen.refreshTotals = [this] { refreshOrderAmount(); };
    screen.paintCaption = [this] { ui->btn_rfid_scan->repaint(); };
    // Readings are routed through the window's slot_rfidItem. The blocking queued connection holds
    // the reader thread until the GUI thread has handled the reading.
    screen.connectReader = [this](RFID_EPC *reader) {
        connect(reader, &RFID_EPC::sign_rfidItem, this, &POS_Dlg_Main2::slot_rfidItem,
            Qt::BlockingQueuedConnection);
    };
    // The scan works on the same sale and scanner as the window and takes ownership of the
    // callbacks.
    m_rfidScan = std::make_unique<RfidScan>(m_sale, *m_scanner, std::move(screen));
}

void POS_Dlg_Main2::on_btn_rfid_scan_clicked()
{
    // Further clicks and F9 presses are ignored until the start or the stop is done.
    const QSignalBlocker blocker(ui->btn_rfid_scan);
    // The blocker is released when the function returns, once toggle has started the reader or
    // asked it to stop.
    m_rfidScan->toggle();
}

void POS_Dlg_Main2::slot_rfidItem(RFIDItem item)
{
    // m_rfidScan exists only after makeRfidScan; a reading that arrives before then is dropped.
    if (m_rfidScan)
        m_rfidScan->slot_rfidItem(item);
}

void POS_Dlg_Main2::returnOrder(bool part)
{
    // The hand-over gets the sale and a callback that uploads pending records once the program is
    // idle.
    CartReturnHandOver handOver({ m_sale, [this] { m_uploads.uploadPendingWhenIdle(); } });
    // Only a stored return empties the cart; any other outcome leaves the screen as it was.
    if (handOver.run(part) != CartReturnHandOver::ReturnStored)
        return;
    // The totals and the LED display follow the emptied cart.
    refreshOrderAmount();
    showNextCustomer();
}

void POS_Dlg_Main2::on_btn_edit_order_clicked()
{
    // The dialog's exec result is the chosen operation's code; it is passed on after the window
    // has been activated again.
    const int code = POS_Dlg_Order_Operate(nullptr).exec();
    activateWindow();
    runOrderOperation(code);
}

void POS_Dlg_Main2::runOrderOperation(int code)
{
    switch (code) {
    case POS_Dlg_Order_Operate::Discount:
        orderDiscount();
        return;
    case POS_Dlg_Order_Operate::Hold:
        holdOrder();
        return;
    case POS_Dlg_Order_Operate::Clear:
        clearOrderAfterQuestion();
        return;
    case POS_Dlg_Order_Operate::ReturnPart:
    case POS_Dlg_Order_Operate::ReturnAll:
        // Both return codes share one path, and the flag tells them apart: ReturnPart gives true,
        // ReturnAll gives false.
        returnOrder(code == POS_Dlg_Order_Operate::ReturnPart);
        return;
    case POS_Dlg_Order_Operate::Coupon:
        applyOrderCoupon();
        return;
    // Any other code, including a closed dialog, does nothing.
    default:
        return;
    }
}

void POS_Dlg_Main2::orderDiscount()
{
    // Points are compared with a small tolerance because they are floating-point; any amount above
    // 0.001 blocks the whole-order discount.
    if (m_sale.cart().usedPointsTotal() > 0.001) {
        showHint(QStringLiteral("当前订单有使用积分兑换商品，不能进行整单折扣！"));
        activateWindow();
        return;
    }
    // A whole-order coupon's prices and amount stay together until the order is cleared.
    if (m_sale.cart().isEmpty() || refuseCartEdit())
        return;
    // The pad gets two caption lines: the question and the accepted range.
    const std::optional<QString> entry = padEntry(
        this, 5, { QStringLiteral("请输入折扣"), QStringLiteral("输入1-100之间的整数") });
    // A cancelled pad or an entry of "0" leaves the order as it is.
    if (!entry || *entry == QLatin1String("0"))
        return;
    m_sale.cart().discountWholeOrder(entry->toInt());
    refreshOrderAmount();
}

// The cart and the order head go; the member and the clerk stay.
void POS_Dlg_Main2::clearOrderAfterQuestion()
{
    const int answer = POS_Dlg_Message(QStringLiteral("清空订单"), QStringLiteral("确认清空订单？"))
                           .show(POS_Dlg_Message::YesNo, true);
    activateWindow();
    if (answer != POS_Dlg_Message::Yes)
        return;
    // The totals are refreshed after clearing, so the labels and the displays show the empty
    // order.
    m_sale.clearOrder();
    refreshOrderAmount();
}

void POS_Dlg_Main2::applyOrderCoupon()
{
    // A non-empty text means the cart holds lines that already carry a discount, and the coupon is
    // refused with that text.
    const QString discounted = OrderCoupon::discountedLineRefusal(m_sale.cart());
    if (!discounted.isEmpty()) {
        showHint(discounted);
        activateWindow();
        return;
    }
    POS_Dlg_OrderHead_Edit dialog(m_sale.orderHead(), m_sale.member());
    const int result = dialog.exec();
    activateWindow();
    if (result != 1)
        return;
    // The coupon is applied to a copy of the order head, so a refusal leaves the sale's head
    // unchanged; the copy is stored only on success.
    OrderHeadCreateRequest head = m_sale.orderHead();
    const OrderCoupon::Result applied
        = OrderCoupon::apply(m_sale.cart(), head, dialog.getOrderHead());
    if (applied.refused()) {
        showHint(applied.message);
        activateWindow();
        return;
    }
    m_sale.setOrderHead(head);
    refreshOrderAmount();
}

void POS_Dlg_Main2::holdOrder()
{
    const PosSession &session = PosSession::current();
    const QString userId = session.getPassport().getUserId();
    // The screen receives the shift, the user, a way to look up member details and a way to log
    // the member out by clicking the logout key.
    SalesHeldOrderScreen screen(
        m_shiftType, userId,
        [this](const NativeMember &member) { return getMemberExtendInf(member); },
        [this] { ui->btn_member_logout->click(); });
    // When a held order is taken back into a cart that has lines, the last line is selected.
    if (HeldOrders(m_sale, screen, m_shiftType, userId).holdOrder()
            == HeldOrders::Outcome::TakenBack
        && !m_sale.cart().isEmpty())
        m_cartView->select(m_sale.cart().count() - 1);
    // Totals, focus and the held-order count are refreshed for every outcome of the hold screen.
    refreshOrderAmount();
    activateWindow();
    refreshHeldOrderCount();
}

void POS_Dlg_Main2::on_btn_separate_clicked()
{
    applySplitOrdersSetting();
    // The new split group gets a fresh id; the tree is expanded only when the cart really split.
    if (m_sale.cart().splitOrder(newId()))
        ui->treeWidget->expandAll();
}

void POS_Dlg_Main2::keyPressEvent(QKeyEvent *event)
{
    // The row is read before the switch. Line keys F1 to F4 need a selected row; with none (-1)
    // the key is swallowed.
    const int row = m_cartView->selectedRow();
    switch (event->key()) {
    case Qt::Key_Space:
        ui->btn_jiezhang->click();
        return;
    case Qt::Key_F9:
        if (ui->btn_rfid_scan->isVisible()) {
            ui->btn_rfid_scan->click();
            return;
        }
        // A hidden key falls through to the input line like any other key.
        break;
    case Qt::Key_F11:
        if (ui->btn_separate->isVisible()) {
            ui->btn_separate->click();
            return;
        }
        break;
    case Qt::Key_F1:
        if (row >= 0)
            editLineQuantity(row);
        return;
    case Qt::Key_F2:
        if (row >= 0)
            removeCartLine(row);
        return;
    case Qt::Key_F3:
        if (row >= 0)
            editLinePrice(row);
        return;
    case Qt::Key_F4:
        if (row >= 0)
            editLineDiscount(row);
        return;
    case Qt::Key_F5:
        orderDiscount();
        return;
    case Qt::Key_F6:
        holdOrder();
        return;
    case Qt::Key_F7:
        ui->btn_member_login->click();
        return;
    case Qt::Key_F10:
        if (ui->wg_clerk->isVisible()) {
            ui->btn_clerk_login->click();
            return;
        }
        break;
    case Qt::Key_Backspace: {
        // The window has the focus, so Backspace is passed on as a copy of the event for the input
        // line to edit its own text.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(ui->ldt_input, &copy);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Emitting the signal directly runs the scan, exactly as pressing Return in the input line
        // would.
        emit ui->ldt_input->returnPressed();
        return;
    case Qt::Key_Tab:
    case Qt::Key_F12:
        ui->btn_input->setChecked(!ui->btn_input->isChecked());
        // Tab and F12 flip between search and scan mode, running the same handler as a click.
        on_btn_input_clicked();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The count check keeps moveCartRow from taking a remainder by zero.
        if (m_sale.cart().count() > 0)
            moveCartRow(event->key() == Qt::Key_Down);
        return;
    case Qt::Key_Escape:
        ui->btn_close->click();
        return;
    default:
        break;
    }
    // Keys not handled above add their text to the input line.
    feedInputLine(event->text());
}

void POS_Dlg_Main2::editLineQuantity(int row)
{
    if (refuseCartEdit())
        return;
    const std::optional<QString> entry = padEntry(this, 2, { QStringLiteral("请输入数量") });
    // A cancelled pad or a quantity of "0" is ignored; otherwise the entry is passed on as a
    // double.
    if (!entry || *entry == QLatin1String("0"))
        return;
    m_sale.cart().setLineQuantity(row, entry->toDouble());
    refreshOrderAmount();
}

void POS_Dlg_Main2::editLinePrice(int row)
{
    if (refuseCartEdit())
        return;
    const std::optional<QString> entry
        = padEntry(this, 3, linePadCaptions(m_sale.cart().line(row), QStringLiteral("请输入价格")));
    // The price is set only when the entry parses as money; a cancelled or unreadable entry leaves
    // the line unchanged.
    const std::optional<Money> price = entry ? Money::parse(*entry) : std::nullopt;
    if (!price)
        return;
    m_sale.cart().setLinePrice(row, *price);
    refreshOrderAmount();
}

void POS_Dlg_Main2::editLineDiscount(int row)
{
    if (refuseCartEdit())
        return;
    // The pad gets four captions: the item, the list price, the question and the accepted range.
    const std::optional<QString> entry = padEntry(this, 5,
        linePadCaptions(m_sale.cart().line(row), QStringLiteral("请输入折扣"))
            << QStringLiteral("输入1-99之间的整数"));
    if (!entry || *entry == QLatin1String("0"))
        return;
    m_sale.cart().setLineDiscount(row, entry->toInt());
    refreshOrderAmount();
}

void POS_Dlg_Main2::removeCartLine(int row)
{
    if (refuseCartEdit())
        return;
    m_sale.cart().removeLine(row);
    refreshOrderAmount();
}

void POS_Dlg_Main2::moveCartRow(bool down)
{
    const int count = m_sale.cart().count();
    // With no selection (-1) the move starts from row 0.
    const int selected = qMax(0, m_cartView->selectedRow());
    // The selection wraps around. With 3 rows, moving down from row 2 gives (2+1)%3 = 0; moving up
    // from row 0 gives (3+0-1)%3 = 2.
    m_cartView->select(down ? (selected + 1) % count : (count + selected - 1) % count);
}

void POS_Dlg_Main2::setInputTextColour(const QColor &colour)
{
    QPalette palette = ui->ldt_input->palette();
    // Setting the colour for all colour groups keeps it the same whether or not the line has the
    // focus.
    palette.setColor(QPalette::All, QPalette::Text, colour);
    ui->ldt_input->setPalette(palette);
}

// Typed and scanned characters go to the input line; a status text (anything but plain
// characters) gives way to the first key.
void POS_Dlg_Main2::feedInputLine(const QString &keyText)
{
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\x20-\\x7F]*")));
    QLineEdit *line = ui->ldt_input;
    if (!plain.match(line->text()).hasMatch()) {
        setInputTextColour(Qt::black);
        line->setText(keyText);
    } else {
        // Appends to plain text: "12" followed by the key text "3" gives "123". Keys with no text
        // leave the line as it is.
        line->setText(line->text() + keyText);
    }
}

void POS_Dlg_Main2::on_ldt_input_textChanged(QString text)
{
    // An emptied line drops any red colour left by a failed scan.
    if (text.isEmpty())
        setInputTextColour(Qt::black);
    else if (ui->btn_input->isChecked())
        searchItems(text);
}

void POS_Dlg_Main2::on_ldt_input_returnPressed()
{
    // In search mode Return does nothing; the search already follows the typed text.
    if (!ui->btn_input->isChecked())
        scanItem(ui->ldt_input->text());
}

void POS_Dlg_Main2::searchItems(const QString &text)
{
    // Rows of an earlier keystroke that come after those of a later one are not shown, nor rows
    // that come after the line was left or changed.
    const quint64 search = ++m_searches;
    m_scanner->searchItems(
        text, goodsPerPage(), this, [this, search, text](const QJsonArray &rows) {
            // The answer is also dropped when search mode was left or the text changed since the
            // request was made.
            if (search == m_searches && ui->btn_input->isChecked() && ui->ldt_input->text() == text)
                showSearchResult(rows);
        });
}

void POS_Dlg_Main2::showSearchResult(const QJsonArray &rows)
{
    if (rows.isEmpty()) {
        // No match puts a status text on the input line instead of emptying the goods page.
        showInputStatus(SalesTexts::noSearchMatch);
        return;
    }
    // Search results are no page of a sub-category, so the page buttons leave them alone.
    const QList<QListWidgetItem *> selected = ui->listWidget_subclass->selectedItems();
    if (!selected.isEmpty())
        selected.first()->setSelected(false);
    GoodsRows goods;
    goods.reserve(rows.size());
    for (const QJsonValue &row : rows)
        goods.append(GoodsRow(row.toObject()));
    // The rows are wrapped into goods tiles and shown as one page.
    showItemPage(goods);
}

void POS_Dlg_Main2::scanItem(const QString &code)
{
    // The scanner is told whether the order uses a coupon, so it can answer CouponLocked instead
    // of adding the line.
    const ScanResult result = m_scanner->scanItem(code, m_sale.member(), orderUsesCoupon());
    switch (result.outcome) {
    case ScanResult::CouponLocked:
    case ScanResult::Refused:
        showHint(result.text);
        activateWindow();
        return;
    case ScanResult::NotFound:
        // NotFound leaves the input line showing the scanner's text in red.
        showInputStatus(result.text);
        setInputTextColour(Qt::red);
        return;
    case ScanResult::Duplicate:
        // A duplicate scan replaces the line's palette and then sets the text colour to red,
        // before showing the status text.
        ui->ldt_input->setPalette(QPalette(QColor(0, 0, 6), Qt::red));
        setInputTextColour(Qt::red);
        showInputStatus(result.text);
        return;
    case ScanResult::Accepted:
        // An accepted line goes through refreshOrderTree, which merges it, selects it and
        // refreshes the totals; the status text is shown afterwards.
        refreshOrderTree(result.line, false, true);
        showInputStatus(result.text);
        return;
    }
}
