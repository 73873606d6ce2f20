/*
 * Numeric pad dialog whose behaviour is set by an integer mode. The mode picks a regular
 * expression that each new text must match, decides whether the first key replaces the starting 0,
 * and switches on the walk-in key and a length limit. The pad types into the caller's QLineEdit
 * when one is given, and into its own field otherwise. Tapped keys, and digits from keyPressEvent,
 * change that text through inputKey. With a parent, enter and cancel only emit sign_confirm and
 * sign_cancel; without one they end exec() with 1 or -1.
 */
#include "dialogs/POS_Dlg_Keyboard2.h"

#include "ui_POS_Dlg_Keyboard2.h"

#include <QKeyEvent>

namespace {

const QString WALK_IN = QStringLiteral("散客");
// The held-order number is short.
const int SHORT_NUMBER_LENGTH = 5;

QString patternForMode(int mode)
{
    // Modes 1, 2 and 4 accept digits only. Modes 3 and 8 accept an amount with at most two
    // decimals: 12.5 passes and 12.345 does not. Any mode not listed has no pattern.
    switch (mode) {
    case 1:
    case 2:
    case 4:
        return QStringLiteral("^\\d+$");
    case 3:
    case 8:
        return QStringLiteral("^[-|+]?\\d*([.]\\d{0,2})?$");
    case 5:
        // 5 and 100 pass; 0, 101 and 007 do not.
        return QStringLiteral("^([1-9]\\d?|100)$");
    default:
        return QString();
    }
}

} // namespace

POS_Dlg_Keyboard2::POS_Dlg_Keyboard2(int mode, QWidget *parent, const QString &caption1,
    const QString &caption2, const QString &caption3, const QString &prompt, QLineEdit *target)
    : QDialog(parent)
    , m_mode(mode)
    , ui(new Ui::POS_Dlg_Keyboard2_Class)
{
    ui->setupUi(this);
    // Digits typed on a keyboard must reach the pad as they are, never through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->ldt_show->setAttribute(Qt::WA_InputMethodEnabled, false);

    m_entry = target ? target : ui->ldt_show;
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);

    ui->lbl_prompt->hide();
    ui->lbl_prompt->setText(prompt);
    const QList<QPair<QLabel *, QString>> captions
        = { { ui->lbl_p1, caption1 }, { ui->lbl_p2, caption2 }, { ui->lbl_p3, caption3 } };
    for (const auto &caption : captions) {
        caption.first->setText(caption.second);
        caption.first->setVisible(!caption.second.isEmpty());
    }

    const QString pattern = patternForMode(mode);
    if (!pattern.isEmpty())
        m_pattern = QRegularExpression(QRegularExpression::anchoredPattern(pattern));
    // In mode 1 the dot key is relabelled, and a tap on it ends the dialog with the walk-in text.
    if (mode == 1)
        ui->btn_dot->setText(WALK_IN);
    if (mode == 6)
        ui->ldt_show->setMaxLength(SHORT_NUMBER_LENGTH);

    ui->btn_enter->setFocus();
    ui->btn_num00->hide();
    // The 00 key is hidden before the panel is measured, so the dialog takes exactly the panel's
    // size.
    ui->widgetMain->adjustSize();
    setFixedSize(ui->widgetMain->size());
}

POS_Dlg_Keyboard2::~POS_Dlg_Keyboard2() = default;

void POS_Dlg_Keyboard2::setText(const QString &text)
{
    m_entry->setText(text);
}

void POS_Dlg_Keyboard2::offerText(const QString &text)
{
    m_entry->setText(text);
    // The whole text is selected, so the first key or backspace removes it through dropSelection.
    m_entry->selectAll();
}

void POS_Dlg_Keyboard2::dropSelection()
{
    QString text = m_entry->text();
    // Cuts out the selected span. If nothing is left, the field falls back to 0 and the next key
    // counts as the first again; for example, 12.50 fully selected gives 0.
    text.remove(m_entry->selectionStart(), m_entry->selectedText().size());
    if (text.isEmpty()) {
        entryStarted = false;
        text = QStringLiteral("0");
    }
    m_entry->setText(text);
}

QString POS_Dlg_Keyboard2::text() const
{
    return m_entry->text();
}

bool POS_Dlg_Keyboard2::firstKeyReplacesZero() const
{
    return m_mode == 1 || m_mode == 4 || m_mode == 7;
}

bool POS_Dlg_Keyboard2::passes(const QString &candidate) const
{
    // With no pattern, every candidate passes.
    return m_pattern.pattern().isEmpty() || m_pattern.match(candidate).hasMatch();
}

void POS_Dlg_Keyboard2::inputKey(const QString &key)
{
    // An offered text goes first, as typing over a selection does.
    if (m_entry->hasSelectedText())
        dropSelection();
    const QString current = m_entry->text();
    const QString zero = QStringLiteral("0");

    // A second dot is refused. On a lone 0 the dot is added only if the pattern allows it: 0.
    // passes in mode 3 and is refused in mode 2.
    if (key == QLatin1String(".")) {
        if (current.contains(QLatin1Char('.')))
            return;
        if (current == zero) {
            if (passes(current + key))
                m_entry->insert(key);
            return;
        }
    } else if (current == zero && !entryStarted) {
        // In modes 1, 4 and 7 any first key, even 0 or 00, replaces the 0 without a pattern check.
        // Elsewhere, 7 replaces the 0, while 0 and 00 leave it as it is.
        if (firstKeyReplacesZero()) {
            m_entry->setText(key);
            entryStarted = true;
        } else if (key != zero && key != QLatin1String("00")) {
            m_entry->setText(key);
        }
        return;
    }

    // The key goes in only if the text with the key appended still passes. In mode 5, 10 accepts 0
    // to make 100, but 100 refuses any further digit.
    if (passes(current + key))
        m_entry->insert(key);
}

void POS_Dlg_Keyboard2::reject()
{
    // Any reject() goes through the cancel button, so with a parent it becomes sign_cancel and
    // without one done(-1).
    ui->btn_cancel->click();
}

void POS_Dlg_Keyboard2::on_btn_cancel_clicked()
{
    if (parentWidget())
        emit sign_cancel();
    else
        done(-1);
}

void POS_Dlg_Keyboard2::on_btn_reset_clicked()
{
    // The next key counts as the first again.
    entryStarted = false;
    m_entry->setText(QStringLiteral("0"));
}

void POS_Dlg_Keyboard2::on_btn_Backspace_clicked()
{
    if (m_entry->hasSelectedText()) {
        dropSelection();
        return;
    }
    QString text = m_entry->text();
    // Removes the last character, not the one before the cursor; a field left empty becomes 0.
    text.chop(1);
    if (text.isEmpty()) {
        entryStarted = false;
        text = QStringLiteral("0");
    }
    m_entry->setText(text);
}

void POS_Dlg_Keyboard2::on_btn_num00_clicked()
{
    inputKey(QStringLiteral("00"));
}

void POS_Dlg_Keyboard2::on_btn_num0_clicked()
{
    inputKey(QStringLiteral("0"));
}

void POS_Dlg_Keyboard2::on_btn_num1_clicked()
{
    inputKey(QStringLiteral("1"));
}

void POS_Dlg_Keyboard2::on_btn_num2_clicked()
{
    inputKey(QStringLiteral("2"));
}

void POS_Dlg_Keyboard2::on_btn_num3_clicked()
{
    inputKey(QStringLiteral("3"));
}

void POS_Dlg_Keyboard2::on_btn_num4_clicked()
{
    inputKey(QStringLiteral("4"));
}

void POS_Dlg_Keyboard2::on_btn_num5_clicked()
{
    inputKey(QStringLiteral("5"));
}

void POS_Dlg_Keyboard2::on_btn_num6_clicked()
{
    inputKey(QStringLiteral("6"));
}

void POS_Dlg_Keyboard2::on_btn_num7_clicked()
{
    inputKey(QStringLiteral("7"));
}

void POS_Dlg_Keyboard2::on_btn_num8_clicked()
{
    inputKey(QStringLiteral("8"));
}

void POS_Dlg_Keyboard2::on_btn_num9_clicked()
{
    inputKey(QStringLiteral("9"));
}

void POS_Dlg_Keyboard2::on_btn_dot_clicked()
{
    if (m_mode == 1) {
        // The walk-in key: a sale without a member, whatever was typed.
        m_entry->setText(WALK_IN);
        // Ends with 1 even when there is a parent, whereas enter with a parent only emits.
        done(1);
        return;
    }
    inputKey(QStringLiteral("."));
}

void POS_Dlg_Keyboard2::on_btn_enter_clicked()
{
    if (parentWidget())
        emit sign_confirm(m_entry->text());
    else
        done(1);
}

void POS_Dlg_Keyboard2::on_ldt_show_textChanged(QString text)
{
    // Only the pad's own field feeds this signal; edits to a caller's target do not.
    emit sign_showNum(text);
}

void POS_Dlg_Keyboard2::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Key 7 clicks btn_num7 found under ui->widget, so a typed digit takes the same path as a
        // tapped one. If no such button exists, the key does nothing.
        const QString name = QStringLiteral("btn_num%1").arg(key - Qt::Key_0);
        if (QPushButton *digit = ui->widget->findChild<QPushButton *>(name))
            digit->click();
        return;
    }
    switch (key) {
    case Qt::Key_Period:
        ui->btn_dot->click();
        return;
    case Qt::Key_Backspace:
        ui->btn_Backspace->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui->btn_enter->click();
        return;
    case Qt::Key_Escape:
        // With a parent, Escape closes the parent's whole window instead of emitting sign_cancel.
        if (parentWidget())
            parentWidget()->window()->close();
        else
            ui->btn_cancel->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void POS_Dlg_Keyboard2::resizeEvent(QResizeEvent *event)
{
    // Hidden caption lines make the panel, and so the pad, shorter.
    QDialog::resizeEvent(event);
    setFixedSize(ui->widgetMain->size());
}
