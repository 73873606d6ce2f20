/*
 * Runs the life of a notice. The constructor fills in the text and picture, centres the notice and
 * starts the display timer. When the timer fires it calls done(1), which starts the fading
 * animations. When they finish, slot_animation closes the dialog with the stored result. An input
 * event sends done(0) instead, and the m_closing flag makes sure only the first of these requests
 * takes effect.
 */
#include "dialogs/OperationMessageDlg.h"

#include "ui_OperationMessageDlg.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {
// The defaults live at file scope and are changed through the static setters. The display time is
// read when a notice is built. The fade time is read only when fading starts, so a change also
// reaches open notices that have not begun to fade.
int noticeDisplayTime = 1500;
int noticeFadeTime = 1500;
// The top edge the notice slides up to while it fades.
const int FADE_END_TOP = 100;
} // namespace

OperationMessageDlg::OperationMessageDlg(const QString &text, int kind, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::OperationMessageDlg)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    ui->widget->setStyleSheet(QStringLiteral(
        "QWidget#widget{border:none;background-color: rgba(76, 76, 76, 150);}"
        "QLabel#label_text{font-size: 12pt;font-family: 微软雅黑;color: rgb(255, 255, 255);}"));

    // The timer is bound to this dialog, so it never fires after the notice is gone.
    QTimer::singleShot(noticeDisplayTime, this, &OperationMessageDlg::slot_singleShot);

    ui->label_text->setText(text);

    QString picture;
    if (kind == Success)
        picture = QStringLiteral(":/OperationMessageDlg/Resources/label_succress.png");
    else if (kind == Failure)
        picture = QStringLiteral(":/OperationMessageDlg/Resources/label_failure.png");
    // A kind other than Success or Failure leaves the image label at zero size, and the text gets
    // all the room.
    if (picture.isEmpty()) {
        ui->label_image->setFixedSize(0, 0);
    } else {
        ui->label_image->setFixedSize(40, 40);
        ui->label_image->setPixmap(QPixmap(picture));
    }

    // Centres the notice on the parent, or on the primary screen when there is no parent. For
    // example, an area of (0, 0, 1024, 768) puts the 300 x 160 notice at (362, 304).
    const QSize size = NOTICE_SIZE;
    setFixedSize(size);
    QRect area;
    if (parent)
        area = parent->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    move(area.x() + (area.width() - size.width()) / 2,
        area.y() + (area.height() - size.height()) / 2);

    setFocusPolicy(Qt::NoFocus);
}

OperationMessageDlg::~OperationMessageDlg() = default;

QSize OperationMessageDlg::noticeSize()
{
    return NOTICE_SIZE;
}

void OperationMessageDlg::setNoticeSize(const QSize &size)
{
    NOTICE_SIZE = size;
}

int OperationMessageDlg::displayTime()
{
    return noticeDisplayTime;
}

void OperationMessageDlg::setDisplayTime(int msecs)
{
    noticeDisplayTime = msecs;
}

int OperationMessageDlg::fadeTime()
{
    return noticeFadeTime;
}

void OperationMessageDlg::setFadeTime(int msecs)
{
    noticeFadeTime = msecs;
}

// The timer, an input event and a second call can all reach this method. The flag lets only the
// first one decide the result. Result 0 closes at once; any other result is stored in m_result for
// slot_animation.
void OperationMessageDlg::done(int result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_result = result;
    if (result == 0) {
        QDialog::done(0);
        return;
    }

    auto *opacity = new QPropertyAnimation(this, "windowOpacity");
    opacity->setDuration(noticeFadeTime);
    opacity->setEasingCurve(QEasingCurve::Linear);
    opacity->setStartValue(1.0);
    opacity->setEndValue(0.0);

    // The size is fixed, so moving the top edge moves the whole notice up.
    QRect end = geometry();
    end.setTop(FADE_END_TOP);
    auto *slide = new QPropertyAnimation(this, "geometry");
    slide->setDuration(noticeFadeTime);
    slide->setEasingCurve(QEasingCurve::Linear);
    slide->setStartValue(geometry());
    slide->setEndValue(end);

    // The group is a child of the dialog and takes over both animations. With KeepWhenStopped it
    // is not deleted when it ends, but goes with the dialog.
    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(opacity);
    group->addAnimation(slide);
    // When both animations end, slot_animation closes the dialog with the stored result.
    connect(group, &QAbstractAnimation::finished, this, &OperationMessageDlg::slot_animation);
    group->start(QAbstractAnimation::KeepWhenStopped);
}

// Any of these events closes the notice before it fades. Once fading has started, done ignores
// them. The event is still passed on to QDialog in every case.
bool OperationMessageDlg::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        done(0);
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void OperationMessageDlg::slot_singleShot()
{
    done(1);
}

void OperationMessageDlg::slot_animation()
{
    // This calls the base class directly, because the overridden done returns early once m_closing
    // is set.
    QDialog::done(m_result);
}

QString NOTICE_STYLE_NAME = QStringLiteral("RURORARE");
// Defined here and read through noticeSize and setNoticeSize; the constructor reads it for every
// new notice.
QSize NOTICE_SIZE(300, 160);
