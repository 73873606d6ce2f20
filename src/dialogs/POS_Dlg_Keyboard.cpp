/*
 * Floating keyboard that types by sending Windows virtual-key strokes through
 * Platform::sendKeyEvent, so the keys land in whichever window holds the focus. The keyboard and
 * its bubble are made non-activating. The constructor wires both pages' keys, sizes the window for
 * the starting page and then clicks close, which collapses it to the icon and stores the page size
 * in savedSize. One event filter on the icon, the keyboard and its parent tells taps from drags
 * through the shared mouseState, shows or hides the keyboard as the parent activates, and opens
 * the exit menu on a right-button release. Each key press shows the bubble above the key, and its
 * release hides it.
 */
#include "dialogs/POS_Dlg_Keyboard.h"
#include "ui_POS_Dlg_Keyboard.h"

#include "platform/keysynth.h"
#include "platform/platform.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Windows virtual-key codes of the keys the keyboard sends.
enum VirtualKey : int {
    VkBack = 0x08,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkCapital = 0x14,
    VkSpace = 0x20,
    // Digit keys are VkDigit0 + n, so VkDigit0 + 7 is the 7 key; the letter keys pass their
    // uppercase character, 'A' to 'Z', as the key code.
    VkDigit0 = 0x30,
    VkDigit5 = 0x35,
    // VkMultiply and VkAdd are the numeric keypad's * and + keys, so they need no shift.
    VkMultiply = 0x6A,
    VkAdd = 0x6B,
    VkOem1 = 0xBA, // ;
    VkOemComma = 0xBC,
    VkOemMinus = 0xBD,
    VkOemPeriod = 0xBE,
    VkOem2 = 0xBF, // /
    VkOem4 = 0xDB, // [
    VkOem5 = 0xDC, // backslash
    VkOem6 = 0xDD, // ]
    VkOem7 = 0xDE, // '
};

// Size of the collapsed window, which is also the geometry given to the icon button.
const QSize iconSize(60, 60);
const QSize bubbleSize(60, 70);
// A remembered width above this re-opens the letter page, otherwise the number page.
constexpr int letterPageMinimumWidth = 801;

// One stroke: the key goes down and comes up at once; nothing stays held while a key is held.
void sendStroke(int virtualKey)
{
    Platform::sendKeyEvent(virtualKey, false);
    Platform::sendKeyEvent(virtualKey, true);
}

void sendShifted(int virtualKey)
{
    // Shift is held only around the one stroke and is released before returning, so no later key
    // comes out shifted.
    Platform::sendKeyEvent(VkShift, false);
    sendStroke(virtualKey);
    Platform::sendKeyEvent(VkShift, true);
}

} // namespace

// Starts idle. A press on any watched object sets it to 1, and a move after that sets it to 2.
int POS_Dlg_Keyboard::mouseState = 0;

POS_Dlg_Keyboard::POS_Dlg_Keyboard(bool numberPage, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Keyboard_Class)
{
    setObjectName(QStringLiteral("POS_Dlg_Keyboard"));
    // Focus requested for the keyboard goes to the parent window instead.
    setFocusProxy(parent);
    ui->setupUi(this);

    // The field being typed into keeps the focus: this window is never activated.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Creates the native window now, with the non-activating flags already set, before the first
    // show.
    winId();

    // The icon and the bubble leave the layout: the icon is placed by hand inside the collapsed
    // window, and the bubble becomes a separate window further down.
    ui->vl_main->removeWidget(ui->btn_key_pan);
    ui->vl_main->removeWidget(ui->btn_click_show);
    ui->btn_key_pan->hide();
    ui->btn_click_show->hide();
    ui->btn_key_pan->move(0, 0);

    // Presses and moves on the icon, on the keyboard and on the parent all reach eventFilter; the
    // parent also supplies the activation events that show and hide the keyboard.
    ui->btn_key_pan->installEventFilter(this);
    installEventFilter(this);
    if (parent)
        parent->installEventFilter(this);

    // Space, enter and close appear on both pages (the ...2 buttons), and each pair shares one
    // slot.
    connect(ui->btn_space, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_space_clicked);
    connect(ui->btn_space2, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_space_clicked);
    connect(ui->btn_enter, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_enter_clicked);
    connect(ui->btn_enter2, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_enter_clicked);
    connect(ui->btn_close, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_close_clicked);
    connect(ui->btn_close2, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_close_clicked);
    connect(
        ui->btn_letter, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_letter_clicked);
    connect(
        ui->btn_number, &QPushButton::clicked, this, &POS_Dlg_Keyboard::slot_btn_number_clicked);

    // The digit row of the letter page shares the number page's digit slots.
    const struct
    {
        QPushButton *key;
        void (POS_Dlg_Keyboard::*pressed)();
        void (POS_Dlg_Keyboard::*released)();
    } digitRow[] = {
        { ui->btn_letter_0, &POS_Dlg_Keyboard::on_btn_0_pressed,
            &POS_Dlg_Keyboard::on_btn_0_released },
        { ui->btn_letter_1, &POS_Dlg_Keyboard::on_btn_1_pressed,
            &POS_Dlg_Keyboard::on_btn_1_released },
        { ui->btn_letter_2, &POS_Dlg_Keyboard::on_btn_2_pressed,
            &POS_Dlg_Keyboard::on_btn_2_released },
        { ui->btn_letter_3, &POS_Dlg_Keyboard::on_btn_3_pressed,
            &POS_Dlg_Keyboard::on_btn_3_released },
        { ui->btn_letter_4, &POS_Dlg_Keyboard::on_btn_4_pressed,
            &POS_Dlg_Keyboard::on_btn_4_released },
        { ui->btn_letter_5, &POS_Dlg_Keyboard::on_btn_5_pressed,
            &POS_Dlg_Keyboard::on_btn_5_released },
        { ui->btn_letter_6, &POS_Dlg_Keyboard::on_btn_6_pressed,
            &POS_Dlg_Keyboard::on_btn_6_released },
        { ui->btn_letter_7, &POS_Dlg_Keyboard::on_btn_7_pressed,
            &POS_Dlg_Keyboard::on_btn_7_released },
        { ui->btn_letter_8, &POS_Dlg_Keyboard::on_btn_8_pressed,
            &POS_Dlg_Keyboard::on_btn_8_released },
        { ui->btn_letter_9, &POS_Dlg_Keyboard::on_btn_9_pressed,
            &POS_Dlg_Keyboard::on_btn_9_released },
    };
    // Each letter-page digit gets both slots, so it sends the same stroke, follows the shift
    // latch, and shows and hides the bubble as the number-page digit does.
    for (const auto &digit : digitRow) {
        connect(digit.key, &QPushButton::pressed, this, digit.pressed);
        connect(digit.key, &QPushButton::released, this, digit.released);
    }

    // The page is picked before sizing, because on expand the width of savedSize alone decides the
    // page again.
    showPage(numberPage);
    setFixedSize(pageSize(numberPage, getScreenFactor()));

    // The bubble is a window of its own so that it can stand above the keyboard's top edge. Like
    // the keyboard it must never be activated, or the field being typed into would lose the focus.
    QPushButton *bubble = ui->btn_click_show;
    bubble->setAttribute(Qt::WA_TranslucentBackground);
    bubble->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    bubble->setAttribute(Qt::WA_ShowWithoutActivating);
    bubble->setFixedSize(bubbleSize);
    bubble->move(0, 0);

    mousePressed = false;
    // click() runs slot_btn_close_clicked at once, so savedSize holds the starting page's size and
    // the first tap on the icon reopens that page.
    ui->btn_close->click(); // remembers the page size and ends as the icon
}

POS_Dlg_Keyboard::~POS_Dlg_Keyboard() = default;

double POS_Dlg_Keyboard::screenFactorFor(const QSize &desktopSize, int logicalDpiX)
{
    // Either side alone is enough: 1024 x 600 and 1366 x 768 both get 0.8, while 1920 x 1080 at
    // 144 DPI gets 1.5.
    if (desktopSize.width() == 1024 || desktopSize.height() == 768)
        return 0.8;
    return logicalDpiX / 96.0;
}

double POS_Dlg_Keyboard::getScreenFactor()
{
    const QDesktopWidget *desktop = QApplication::desktop();
    return screenFactorFor(desktop->size(), desktop->logicalDpiX());
}

QSize POS_Dlg_Keyboard::pageSize(bool numberPage, double factor)
{
    // At 0.8 the number page is 320 x 400 and the letter page is 819 x 360, since 819.2 is
    // truncated.
    const QSize base = numberPage ? QSize(400, 500) : QSize(1024, 450);
    return QSize(static_cast<int>(base.width() * factor), static_cast<int>(base.height() * factor));
}

void POS_Dlg_Keyboard::showPressedKey(QObject *key)
{
    // Anything that is not a button, or a button with no parent widget, leaves the bubble as it
    // is; sender() is null when a slot is called directly.
    auto *button = qobject_cast<QAbstractButton *>(key);
    if (!button || !button->parentWidget())
        return;
    QPushButton *bubble = ui->btn_click_show;
    // Only two offsets are added to the window position: the key within its parent widget, and
    // that parent within the window.
    const QPoint keyPosition = pos() + button->parentWidget()->pos() + button->pos();
    // A 100-wide key at x 200 puts the 60-wide bubble at x 220; the bubble's bottom edge sits on
    // the key's top edge, 70 above it.
    const int x = keyPosition.x() + (button->width() - bubble->width()) / 2;
    const int y = keyPosition.y() - bubble->height();
    bubble->move(x, y);
    bubble->setText(button->text());
    bubble->setVisible(true);
    bubble->raise();
    bubble->show();
}

bool POS_Dlg_Keyboard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // A press anywhere may start a drag. mousePressEvent records the offset, and returning false
    // still lets the button under the press receive it.
    case QEvent::MouseButtonPress:
        mouseState = 1;
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The right button opens the exit menu, and the release goes no further.
        if (mouse->button() == Qt::RightButton) {
            showExitMenu();
            return true;
        }
        // After a move, the release only ends the drag and is swallowed, so the key or icon that
        // was dragged is not clicked.
        if (mouseState == 2) {
            mouseReleaseEvent(mouse);
            return true;
        }
        // A tap without movement on the icon: the release is consumed and click() expands the
        // keyboard through on_btn_key_pan_clicked.
        if (mouseState == 1 && watched == ui->btn_key_pan) {
            ui->btn_key_pan->click(); // a tap without movement opens the keyboard
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        // Moves with no press seen first are ignored; mouseMoveEvent also checks the left button
        // and mousePressed.
        if (mouseState == 1 || mouseState == 2) {
            mouseState = 2;
            mouseMoveEvent(static_cast<QMouseEvent *>(event));
        }
        return false;
    case QEvent::WindowActivate:
        // The keyboard follows its parent window: it is shown when the parent activates and hidden
        // when the parent deactivates.
        if (watched == parent())
            show();
        return false;
    case QEvent::WindowDeactivate:
        if (watched == parent())
            hide();
        return false;
    default:
        return false;
    }
}

void POS_Dlg_Keyboard::showExitMenu()
{
    // QPointer turns null if the menu or the action is destroyed during the nested loop of exec(),
    // and the deleteLater calls below are then skipped.
    QPointer<QMenu> menu = new QMenu(this);
    QPointer<QAction> exitAction = new QAction(QStringLiteral("退出"), this);
    connect(exitAction, &QAction::triggered, this, &POS_Dlg_Keyboard::slot_menu_exit);
    menu->addAction(exitAction);
    // Blocks in a local event loop until the menu closes.
    menu->exec(QCursor::pos());
    // The menu goes as well: a menu left among the children would pop up again when the
    // keyboard expands and shows its children.
    if (exitAction)
        exitAction->deleteLater();
    if (menu)
        menu->deleteLater();
}

void POS_Dlg_Keyboard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    mousePressed = true;
    // A press at global (500, 300) on a window at (400, 250) stores (100, 50), so the window keeps
    // that offset from the finger while it moves.
    dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void POS_Dlg_Keyboard::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    mousePressed = false;
}

void POS_Dlg_Keyboard::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mousePressed)
        return;
    // The whole window moves even when the drag began on a key or on the icon, because eventFilter
    // forwards their moves here.
    move(event->globalPos() - dragOffset);
    event->accept();
}

void POS_Dlg_Keyboard::slot_menu_exit()
{
    // Ends the whole process through Platform with exit code 0, not only this window.
    Platform::exitProcess(0);
}

void POS_Dlg_Keyboard::pressKey(int virtualKey)
{
    sendStroke(virtualKey);
    // sender() is the button whose pressed signal called this slot, so the bubble shows that
    // button's caption.
    showPressedKey(sender());
}

void POS_Dlg_Keyboard::pressDigit(int virtualKey)
{
    // The shift latch applies to the digits only, and stays on until shift is tapped again.
    if (ui->btn_shift->isChecked())
        sendShifted(virtualKey);
    else
        sendStroke(virtualKey);
    showPressedKey(sender());
}

void POS_Dlg_Keyboard::releaseKey()
{
    ui->btn_click_show->hide();
}

// A key that acts when it goes down and hides the bubble when it comes up.
#define POS_PRESS_KEY(name, pressAction)                                                           \
    void POS_Dlg_Keyboard::on_##name##_pressed()                                                   \
    {                                                                                              \
        pressAction;                                                                               \
    }                                                                                              \
    void POS_Dlg_Keyboard::on_##name##_released()                                                  \
    {                                                                                              \
        releaseKey();                                                                              \
    }

// No shift is sent, so whether a letter comes out upper or lower case follows the system caps-lock
// state.
POS_PRESS_KEY(btn_A, pressKey('A'))
POS_PRESS_KEY(btn_S, pressKey('S'))
POS_PRESS_KEY(btn_D, pressKey('D'))
POS_PRESS_KEY(btn_F, pressKey('F'))
POS_PRESS_KEY(btn_G, pressKey('G'))
POS_PRESS_KEY(btn_H, pressKey('H'))
POS_PRESS_KEY(btn_J, pressKey('J'))
POS_PRESS_KEY(btn_K, pressKey('K'))
POS_PRESS_KEY(btn_L, pressKey('L'))
POS_PRESS_KEY(btn_Z, pressKey('Z'))
POS_PRESS_KEY(btn_X, pressKey('X'))
POS_PRESS_KEY(btn_C, pressKey('C'))
POS_PRESS_KEY(btn_V, pressKey('V'))
POS_PRESS_KEY(btn_B, pressKey('B'))
POS_PRESS_KEY(btn_N, pressKey('N'))
POS_PRESS_KEY(btn_M, pressKey('M'))
POS_PRESS_KEY(btn_Q, pressKey('Q'))
POS_PRESS_KEY(btn_W, pressKey('W'))
POS_PRESS_KEY(btn_E, pressKey('E'))
POS_PRESS_KEY(btn_R, pressKey('R'))
POS_PRESS_KEY(btn_T, pressKey('T'))
POS_PRESS_KEY(btn_Y, pressKey('Y'))
POS_PRESS_KEY(btn_U, pressKey('U'))
POS_PRESS_KEY(btn_I, pressKey('I'))
POS_PRESS_KEY(btn_O, pressKey('O'))
POS_PRESS_KEY(btn_P, pressKey('P'))
POS_PRESS_KEY(btn_bracket_L, pressKey(VkOem4))
POS_PRESS_KEY(btn_bracket_R, pressKey(VkOem6))
POS_PRESS_KEY(btn_backslash, pressKey(VkOem5))
POS_PRESS_KEY(btn_semicolon, pressKey(VkOem1))
POS_PRESS_KEY(btn_quote, pressKey(VkOem7))
POS_PRESS_KEY(btn_comma, pressKey(VkOemComma))
POS_PRESS_KEY(btn_period, pressKey(VkOemPeriod))
POS_PRESS_KEY(btn_slash, pressKey(VkOem2))
POS_PRESS_KEY(btn_backspace, pressKey(VkBack))

void POS_Dlg_Keyboard::on_btn_capsLock_pressed()
{
    // Toggles the system caps lock, then reads its new state back through Platform to relabel the
    // key.
    sendStroke(VkCapital);
    ui->btn_capsLock->setText(
        Platform::capsLockToggled() ? QStringLiteral("小写") : QStringLiteral("大写"));
    showPressedKey(sender());
}

void POS_Dlg_Keyboard::on_btn_capsLock_released()
{
    releaseKey();
}

void POS_Dlg_Keyboard::slot_btn_space_clicked()
{
    sendStroke(VkSpace);
    showPressedKey(sender()); // stays up after the key: space has no release action
}

void POS_Dlg_Keyboard::slot_btn_space2_clicked()
{
    slot_btn_space_clicked();
}

void POS_Dlg_Keyboard::slot_btn_enter_clicked()
{
    // Enter acts on click and shows no bubble.
    sendStroke(VkReturn);
}

void POS_Dlg_Keyboard::slot_btn_enter2_clicked()
{
    slot_btn_enter_clicked();
}

void POS_Dlg_Keyboard::slot_btn_close_clicked()
{
    // Every direct child is hidden, including the pages, the bubble and any leftover menu; the
    // icon then fills the window.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    ui->btn_key_pan->setGeometry(QRect(QPoint(0, 0), iconSize));
    ui->btn_key_pan->show();
    // The size is stored before shrinking, so savedSize is the size of the page in use, which
    // on_btn_key_pan_clicked restores.
    savedSize = size();
    setFixedSize(iconSize);
}

void POS_Dlg_Keyboard::slot_btn_close2_clicked()
{
    close();
}

void POS_Dlg_Keyboard::slot_btn_letter_clicked()
{
    // Switching pages reads the screen factor again, so the size follows the current desktop.
    showPage(false);
    setFixedSize(pageSize(false, getScreenFactor()));
}

void POS_Dlg_Keyboard::slot_btn_number_clicked()
{
    showPage(true);
    setFixedSize(pageSize(true, getScreenFactor()));
}

void POS_Dlg_Keyboard::on_btn_shift_clicked()
{
    // The button's own checked state is the shift latch.
}

// Digits go through pressDigit, so the shift latch turns them into shifted strokes.
POS_PRESS_KEY(btn_0, pressDigit(VkDigit0))
POS_PRESS_KEY(btn_1, pressDigit(VkDigit0 + 1))
POS_PRESS_KEY(btn_2, pressDigit(VkDigit0 + 2))
POS_PRESS_KEY(btn_3, pressDigit(VkDigit0 + 3))
POS_PRESS_KEY(btn_4, pressDigit(VkDigit0 + 4))
POS_PRESS_KEY(btn_5, pressDigit(VkDigit0 + 5))
POS_PRESS_KEY(btn_6, pressDigit(VkDigit0 + 6))
POS_PRESS_KEY(btn_7, pressDigit(VkDigit0 + 7))
POS_PRESS_KEY(btn_8, pressDigit(VkDigit0 + 8))
POS_PRESS_KEY(btn_9, pressDigit(VkDigit0 + 9))
POS_PRESS_KEY(btn_period2, pressKey(VkOemPeriod))
POS_PRESS_KEY(btn_plus, pressKey(VkAdd))
POS_PRESS_KEY(btn_minus, pressKey(VkOemMinus))
POS_PRESS_KEY(btn_backspace2, pressKey(VkBack))
POS_PRESS_KEY(btn_star, pressKey(VkMultiply))
POS_PRESS_KEY(btn_slash2, pressKey(VkOem2))

void POS_Dlg_Keyboard::on_btn_percent_pressed()
{
    sendShifted(VkDigit5); // "%" on a US layout, latch or not
    showPressedKey(sender());
}

void POS_Dlg_Keyboard::on_btn_percent_released()
{
    releaseKey();
}

#undef POS_PRESS_KEY

void POS_Dlg_Keyboard::on_btn_key_pan_clicked()
{
    // Windows among the children (the bubble, a menu) are not part of the expanded keyboard.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            child->show();
    }
    ui->btn_click_show->hide();
    ui->btn_key_pan->hide();
    ui->btn_key_pan->setGeometry(QRect(QPoint(0, 0), iconSize));
    setFixedSize(savedSize);
    // The stored width picks the page: 320 (the number page at 0.8) and 800 (the number page at
    // 2.0) both give the number page, while 819 gives the letter page.
    showPage(savedSize.width() < letterPageMinimumWidth);
}

void POS_Dlg_Keyboard::showPage(bool numberPage)
{
    // Exactly one page is visible at a time.
    ui->wg_letter->setVisible(!numberPage);
    ui->wg_number->setVisible(numberPage);
}
