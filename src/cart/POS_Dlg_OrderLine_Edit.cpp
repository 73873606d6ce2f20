/*
 * Edits one cart line through an OrderLineEditor, which holds the line's state and rules. The
 * dialog passes each input to the editor and redraws from it in showState whenever the editor
 * emits changed. The count, price and discount fields, the number pad, the discount step buttons,
 * the remark buttons, the check boxes and the coupon buttons all end in editor calls. showState
 * writes back with signals blocked, so its own updates do not loop into the editor. OK asks the
 * editor to accept the custom remark and the checked coupon and closes with 1 only when it agrees;
 * getOrderLines then returns the editor's lines.
 */
#include "cart/POS_Dlg_OrderLine_Edit.h"

#include "cart/CouponEntry.h"
#include "cart/OrderLineEditor.h"
#include "dialogs/CToolTip.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_OrderLine_Edit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QJsonArray>
#include <QKeyEvent>
#include <QRegExpValidator>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

namespace {

// Whether the number pad shows; kept for the next dialog while the till runs.
bool keypadVisible = false;

// A held discount button first steps after FIRST_STEP_MS, then every REPEAT_STEP_MS.
const int FIRST_STEP_MS = 600;
const int REPEAT_STEP_MS = 200;

const QString REMARK_ID_PROPERTY = QStringLiteral("PROPERTY_ID_STRING");
using CouponEntry::COUPON_PROPERTY;
// eventFilter reads its tooltip text from this property; a watched object without it gets no
// tooltip handling.
const char TOOLTIP_PROPERTY[] = "PERPORTY_TOOLTIP";

QVector<Requirement> presetRemarks()
{
    return PosSession::current().getPosDetail().getRequirementList();
}

void showText(QLineEdit *edit, const QString &text, bool readOnly)
{
    // The field's signals are blocked so text written from the editor does not come back through
    // textChanged.
    const QSignalBlocker blocker(edit);
    // Equal text is not written again, so a field being typed into keeps its cursor and selection.
    if (edit->text() != text)
        edit->setText(text);
    edit->setReadOnly(readOnly);
}

} // namespace

POS_Dlg_OrderLine_Edit::POS_Dlg_OrderLine_Edit(
    OrderLineCreateRequest line, QVector<OrderLineCreateRequest> cartLines, NativeMember member)
    : QDialog(nullptr)
    , ui(new Ui::POS_Dlg_OrderLine_Edit_Class())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);

    // The editor is a child of the dialog. It gets the line, the cart lines, the member, the
    // preset remarks and the session's coupon definitions.
    editor = new OrderLineEditor(line, cartLines, member, presetRemarks(),
        PosSession::current().getCouponDefinitions(), this);

    ui->lbl_name->setText(editor->itemName());
    ui->lbl_origan_price->setText(editor->listPriceText());
    if (editor->showsMemberPrice())
        ui->lbl_priceType->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/price_member.png"))
                                         .scaled(29, 18, Qt::KeepAspectRatio));

    const QString decimalPattern
        = QStringLiteral("^(([0-9]|([1-9][0-9]{0,9}))((\\.[0-9]{1,2})?))$");
    // The discount field takes whole numbers from 0 to 100. The price field, and the count field
    // when the line is not counted whole, take up to ten integer digits with no leading zero and
    // at most two decimals: 12.35 passes, but 012 and 1.234 do not.
    ui->ldt_discount->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("100|[1-9]\\d|0")), this));
    ui->ldt_count->setValidator(new QRegExpValidator(
        QRegExp(editor->countsWhole() ? QStringLiteral("[1-9][0-9]+$") : decimalPattern), this));
    ui->ldt_sale_price->setValidator(new QRegExpValidator(QRegExp(decimalPattern), this));

    createRemarkButtons();

    ui->ldt_count->setFocus(Qt::OtherFocusReason);
    ui->wg_keyboard->setVisible(keypadVisible);
    ui->btn_keyboard->setChecked(keypadVisible);
    for (int digit = 0; digit <= 9; ++digit) {
        auto *button = findChild<QPushButton *>(QStringLiteral("btn_num_%1").arg(digit));
        connect(
            button, &QPushButton::clicked, this, &POS_Dlg_OrderLine_Edit::slot_btn_number_clicked);
    }

    // The form's btn_remark and btn_coupon are deleted and their pointers nulled; the remark and
    // coupon buttons shown are made in code.
    delete ui->btn_remark;
    ui->btn_remark = nullptr;
    delete ui->btn_coupon;
    ui->btn_coupon = nullptr;
    couponGroup = new QButtonGroup(this);
    // The group is non-exclusive, and slot_buttonGroup_buttonClicked unchecks the others itself.
    // This lets a touch clear the checked coupon and lets a refused click be undone.
    couponGroup->setExclusive(false);
    connect(couponGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
        &POS_Dlg_OrderLine_Edit::slot_buttonGroup_buttonClicked);
    const Coupons::Offer offer = editor->couponOffer();
    for (int k = 0; k < offer.buttons.size(); ++k)
        addCouponButton(offer.buttons.at(k), offer.checked.at(k));

    // Locked prices disable the whole left panel.
    ui->wg_left->setEnabled(!editor->pricesLocked());
    // Enter means OK (the pad and the remark buttons never take it).
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Coupon buttons added later by number turn off autoDefault themselves in addCouponButton.
    ui->btn_ok->setDefault(true);

    discountTimer = new QTimer(this);
    discountTimer->setObjectName(QStringLiteral("discountTimer"));
    connect(discountTimer, &QTimer::timeout, this, &POS_Dlg_OrderLine_Edit::slot_discountTimerOut);

    connect(editor, &OrderLineEditor::changed, this, &POS_Dlg_OrderLine_Edit::showState);
    // The first showState fills every field from the editor before any input.
    showState();
}

POS_Dlg_OrderLine_Edit::~POS_Dlg_OrderLine_Edit() = default;

QVector<OrderLineCreateRequest> POS_Dlg_OrderLine_Edit::getOrderLines() const
{
    return editor->orderLines();
}

void POS_Dlg_OrderLine_Edit::addCouponButton(const CouponDefinition &definition, bool checked)
{
    auto *button = new QPushButton(this);
    // getSelectedCoupon later rebuilds the coupon from this JSON.
    button->setProperty(COUPON_PROPERTY, QVariant(definition.toJsonObject()));
    button->setFixedSize(170, 50);
    // Member and bearer coupons get the lighter background.
    const QString background = Coupons::isMemberOrBearerKind(definition)
        ? QStringLiteral("rgb(220, 220, 220)")
        : QStringLiteral("rgb(180, 180, 180)");
    button->setStyleSheet(
        QStringLiteral("QPushButton{font: 16px \"微软雅黑\"; border: none; color: black; "
                       "background-color: %1;} QPushButton:pressed{background-color: rgb(190, "
                       "190, 190);} QPushButton:checked{color: #f0f0f0; background-color: "
                       "#58626c;}")
            .arg(background));
    button->setAutoDefault(false);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setChecked(checked);
    const QString name = button->fontMetrics().elidedText(
        definition.getName(), Qt::ElideRight, button->width() - 50);
    button->setText(name + QLatin1Char('\n') + Coupons::lineButtonBenefit(definition));
    button->setAttribute(Qt::WA_Hover);
    // Hover events, together with the dialog's event filter, drive the custom tooltip from
    // TOOLTIP_PROPERTY.
    button->installEventFilter(this);
    button->setProperty(TOOLTIP_PROPERTY, definition.getName());
    const int n = ui->gl_coupon->count();
    // Three buttons to a row, in the order they are added.
    ui->gl_coupon->addWidget(button, n / 3, n % 3);
    couponGroup->addButton(button);
    couponButtons.append(button);
}

CouponDefinition POS_Dlg_OrderLine_Edit::getSelectedCoupon() const
{
    for (QPushButton *button : couponButtons) {
        const QVariant value = button->property(COUPON_PROPERTY);
        // The first checked button in couponButtons order wins.
        if (button->isChecked() && !value.isNull())
            return CouponDefinition(value.toJsonObject());
    }
    return CouponDefinition(QString());
}

bool POS_Dlg_OrderLine_Edit::eventFilter(QObject *watched, QEvent *event)
{
    const QString tip = watched->property(TOOLTIP_PROPERTY).toString();
    if (!tip.isEmpty()) {
        // A ToolTip event shows CToolTip at the cursor and HoverLeave hides it. The event still
        // goes on to QDialog::eventFilter.
        if (event->type() == QEvent::ToolTip)
            CToolTip::instance()->showTip(tip, QCursor::pos());
        else if (event->type() == QEvent::HoverLeave)
            CToolTip::instance()->hide();
    }
    return QDialog::eventFilter(watched, event);
}

void POS_Dlg_OrderLine_Edit::slot_buttonGroup_buttonClicked(QAbstractButton *button)
{
    // The click has already toggled the button in the non-exclusive group. For a line whose count
    // is not whole, the button is unticked again and a message explains why.
    if (!editor->countsWhole()) {
        button->setChecked(false);
        POS_Dlg_Message(QStringLiteral("提示"), Coupons::notWholeCountMessage())
            .show(POS_Dlg_Message::Yes, true);
        return;
    }
    // Otherwise every other coupon is unticked, leaving this one checked, or none if this click
    // cleared it.
    for (QPushButton *other : qAsConst(couponButtons)) {
        if (other != button)
            other->setChecked(false);
    }
}

void POS_Dlg_OrderLine_Edit::on_ledt_input_returnPressed()
{
    const CloudResult reply = CouponEntry::find(ui->ledt_input);
    const Coupons::Lookup lookup
        = Coupons::lineLookup(PosSession::current(), !reply.ok(), reply.result(),
            CouponEntry::shownCoupons(couponButtons), editor->cartLines(), editor->originalLine());
    CouponEntry::apply(lookup, ui->ledt_input,
        [this](const CouponDefinition &coupon) { addCouponButton(coupon, true); });
    // The Enter goes on to the dialog's default button (OK) after this slot.
    entryEnter = true;
    // The flag is cleared on the next pass of the event loop, so only the Enter that started this
    // lookup is swallowed by on_btn_ok_clicked.
    QTimer::singleShot(0, this, [this] { entryEnter = false; });
}

void POS_Dlg_OrderLine_Edit::createRemarkButtons()
{
    const QVector<Requirement> presets = editor->presetRemarks();
    const QString style = QStringLiteral(
        "QPushButton{font: 16px \"微软雅黑\"; border: none; color: black; background-color: "
        "rgb(220, 220, 220);} QPushButton:pressed{background-color: rgb(190, 190, 190);} "
        "QPushButton:checked{color: #f0f0f0; background-color: #58626c;}");
    // Button k mirrors preset k. slot_btn_remark_clicked maps back with remarkButtons.indexOf,
    // which depends on this order.
    for (int k = 0; k < presets.size(); ++k) {
        auto *button = new QPushButton(presets.at(k).getName(), this);
        button->setProperty(qPrintable(REMARK_ID_PROPERTY), presets.at(k).getId());
        button->setFixedSize(170, 40);
        button->setCheckable(true);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(style);
        button->setChecked(editor->isRemarkChecked(k));
        ui->gridLayout->addWidget(button, k / 3, k % 3);
        connect(
            button, &QPushButton::clicked, this, &POS_Dlg_OrderLine_Edit::slot_btn_remark_clicked);
        remarkButtons.append(button);
    }
    ui->ledt_custom_remark->setText(editor->initialCustomRemark());
    const int next = remarkButtons.size();
    // The custom-remark field takes the next cell after the buttons: with 5 presets it goes to row
    // 1, column 2.
    ui->gridLayout->addWidget(ui->ledt_custom_remark, next / 3, next % 3);
}

void POS_Dlg_OrderLine_Edit::showState()
{
    showText(ui->ldt_discount, editor->discountText(), editor->discountReadOnly());
    showText(ui->ldt_sale_price, editor->priceText(), editor->priceReadOnly());
    // The count field is never read-only.
    showText(ui->ldt_count, editor->countText(), false);
    ui->lbl_amount->setText(editor->amountText());
    ui->lbl_point->setText(editor->pointText());

    const OrderLineEditor::Box amount = editor->amountBox();
    const OrderLineEditor::Box point = editor->pointBox();
    {
        // The signals are blocked so setting the boxes does not call the toggled slots and feed
        // the editor its own state.
        const QSignalBlocker amountBlocker(ui->checkBox_amount);
        const QSignalBlocker pointBlocker(ui->checkBox_point);
        ui->checkBox_amount->setChecked(amount.checked);
        ui->checkBox_amount->setEnabled(amount.enabled);
        ui->checkBox_point->setChecked(point.checked);
        ui->checkBox_point->setEnabled(point.enabled);
    }
    ui->lbl_coupon->setVisible(editor->couponColumnVisible());
    ui->wg_coupon->setVisible(editor->couponColumnVisible());
}

bool POS_Dlg_OrderLine_Edit::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        QLineEdit *field = nullptr;
        // F1, F3 and F4 jump to the count, price and discount fields with their text selected, so
        // typing replaces it. The event is consumed.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_F1:
            field = ui->ldt_count;
            break;
        case Qt::Key_F3:
            field = ui->ldt_sale_price;
            break;
        case Qt::Key_F4:
            field = ui->ldt_discount;
            break;
        default:
            break;
        }
        if (field) {
            field->selectAll();
            field->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::event(event);
}

void POS_Dlg_OrderLine_Edit::on_btn_free_clicked()
{
    editor->gift();
}

void POS_Dlg_OrderLine_Edit::on_btn_close_clicked()
{
    done(-1);
}

void POS_Dlg_OrderLine_Edit::on_btn_ok_clicked()
{
    // Enter in the coupon number entry belongs to the entry, also once the lookup's waiting dialog
    // has taken the focus away from it.
    if (ui->ledt_input->hasFocus() || std::exchange(entryEnter, false))
        return;
    // Any result other than Accepted shows its message and leaves the dialog open for another try.
    switch (editor->accept(ui->ledt_custom_remark->text(), getSelectedCoupon())) {
    case OrderLineEditor::OkResult::Accepted:
        done(1);
        break;
    case OrderLineEditor::OkResult::NotEnoughPoints:
        POS_Dlg_Message(QStringLiteral("提示"), QStringLiteral("会员积分不够, 请检查后重试！"))
            .show(POS_Dlg_Message::Yes, true);
        break;
    case OrderLineEditor::OkResult::CouponNeedsWholeCount:
        POS_Dlg_Message(QStringLiteral("提示"), Coupons::notWholeCountMessage())
            .show(POS_Dlg_Message::Yes, true);
        break;
    }
}

void POS_Dlg_OrderLine_Edit::on_ldt_discount_textChanged(QString text)
{
    // Each text change goes to the editor. Because showText blocks these signals when the editor
    // writes back, they carry only the cashier's input.
    editor->setDiscountText(text);
}

void POS_Dlg_OrderLine_Edit::on_ldt_sale_price_textChanged(QString text)
{
    editor->setPriceText(text);
}

void POS_Dlg_OrderLine_Edit::on_ldt_sale_price_textEdited(QString text)
{
    // textEdited fires for user edits, pad keys included, but not for setText, so priceTyped sees
    // only typed prices.
    editor->priceTyped(text);
}

void POS_Dlg_OrderLine_Edit::on_ldt_count_textChanged(QString text)
{
    editor->setCountText(text);
}

void POS_Dlg_OrderLine_Edit::slot_btn_remark_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    // The index matches the preset order that createRemarkButtons keeps.
    editor->setRemarkChecked(remarkButtons.indexOf(button), button && button->isChecked());
}

void POS_Dlg_OrderLine_Edit::on_btn_keyboard_clicked()
{
    // The choice is kept in keypadVisible for the next dialog.
    keypadVisible = ui->btn_keyboard->isChecked();
    ui->wg_keyboard->setVisible(keypadVisible);
}

void POS_Dlg_OrderLine_Edit::sendKey(int key, const QString &text)
{
    QWidget *target = focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

void POS_Dlg_OrderLine_Edit::slot_btn_number_clicked()
{
    const QString name = sender() ? sender()->objectName() : QString();
    if (name.isEmpty())
        return;
    // The digit is the last character of the object name: btn_num_7 gives '7', and Qt::Key_0 + 7
    // is Qt::Key_7.
    const QChar digit = name.back();
    sendKey(Qt::Key_0 + digit.digitValue(), QString(digit));
}

void POS_Dlg_OrderLine_Edit::on_btn_dot_clicked()
{
    sendKey(Qt::Key_Period, QStringLiteral("."));
}

void POS_Dlg_OrderLine_Edit::on_btn_backspace_clicked()
{
    sendKey(Qt::Key_Backspace, QString());
}

void POS_Dlg_OrderLine_Edit::on_btn_add_clicked()
{
    // The count changes through the editor, and its changed signal then makes showState show the
    // new count.
    editor->increaseCount();
}

void POS_Dlg_OrderLine_Edit::on_btn_sub_clicked()
{
    editor->decreaseCount();
}

void POS_Dlg_OrderLine_Edit::startDiscountStepping(int direction)
{
    // A press arms the timer with the long first interval. direction is 1 for up, 2 for down and 0
    // when idle.
    discountRepeated = false;
    discountDirection = direction;
    discountTimer->setInterval(FIRST_STEP_MS);
    discountTimer->start();
}

void POS_Dlg_OrderLine_Edit::stopDiscountStepping(bool up)
{
    discountTimer->stop();
    // A release before the first timeout counts as a single nudge; after held steps the release
    // adds nothing. Holding for 1.1 s steps at 600, 800 and 1000 ms, three steps in all.
    if (!discountRepeated)
        editor->nudgeDiscount(up);
    discountDirection = 0;
    discountRepeated = false;
}

void POS_Dlg_OrderLine_Edit::on_btn_discountAdd_pressed()
{
    startDiscountStepping(1);
}

void POS_Dlg_OrderLine_Edit::on_btn_discountAdd_released()
{
    stopDiscountStepping(true);
}

void POS_Dlg_OrderLine_Edit::on_btn_discountSub_pressed()
{
    startDiscountStepping(2);
}

void POS_Dlg_OrderLine_Edit::on_btn_discountSub_released()
{
    stopDiscountStepping(false);
}

void POS_Dlg_OrderLine_Edit::slot_discountTimerOut()
{
    // A timeout after the release is ignored.
    if (discountDirection == 0)
        return;
    discountRepeated = true;
    editor->stepDiscount(discountDirection == 1);
    // Restarting with REPEAT_STEP_MS shortens the interval after the first step.
    discountTimer->start(REPEAT_STEP_MS);
}

void POS_Dlg_OrderLine_Edit::on_checkBox_amount_toggled(bool checked)
{
    // Only user toggles reach this slot, since showState blocks the boxes' signals.
    editor->setAmountChecked(checked);
}

void POS_Dlg_OrderLine_Edit::on_checkBox_point_toggled(bool checked)
{
    editor->setPointChecked(checked);
}
