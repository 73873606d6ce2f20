/*
 * Draws the gesture grid and turns pointer events into PatternLock calls. A press starts a path at
 * the circle under the pointer. Each move over a circle enters it and paints a fixed dot and
 * segment into m_drawing. A release asks PatternLock for a verdict that either closes the dialog
 * or resets the drawing. m_basePicture holds the empty grid, painted once in the constructor, and
 * m_drawing is a copy of it that collects the path. paintEvent shows m_drawing and, while a line
 * is open, the loose segment from the last circle to the pointer.
 */
#include "login/POS_Dlg_Graphical_Lock.h"

#include "ui_POS_Dlg_Graphical_Lock.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

const QColor CYAN(0, 255, 255);

} // namespace

LockPoint::LockPoint(int index, int dx, int dy)
    : m_index(index)
    , m_rect(dx + 80 + 160 * (index % 3), dy + 160 + 160 * (index / 3), 80, 80)
{ }

QPoint LockPoint::center() const
{
    return QPoint(m_rect.left() + m_rect.width() / 2, m_rect.top() + m_rect.height() / 2);
}

bool LockPoint::contains(const QPoint &position) const
{
    const double rx = m_rect.width() / 2.0;
    const double ry = m_rect.height() / 2.0;
    const double x = (position.x() - (m_rect.left() + rx)) / rx;
    const double y = (position.y() - (m_rect.top() + ry)) / ry;
    // This is a normalised ellipse test. A point 30 pixels right of and 30 below the centre of an
    // 80 x 80 circle gives 0.75 squared twice, 1.125, so it lies outside the circle though inside
    // the rectangle.
    return x * x + y * y <= 1.0;
}

POS_Dlg_Graphical_Lock::POS_Dlg_Graphical_Lock(
    const QString &account, const QString &mode, QWidget *parent)
    : QDialog(parent)
    , m_lock(account, PatternLock::modeOf(mode))
    , ui(new Ui::POS_Dlg_Graphical_Lock_Class)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The grid is laid out for the full-screen size, known before the window shows.
    if (const QScreen *screen = this->screen())
        resize(screen->geometry().size());
    setWindowState(Qt::WindowFullScreen);

    ui->lbl_user->setText(account);
    ui->lbl_prompt->clear();
    ui->lbl_user->move((width() - ui->lbl_user->width()) / 2, ui->lbl_user->y());
    ui->lbl_prompt->move((width() - ui->lbl_prompt->width()) / 2, ui->lbl_prompt->y());

    m_group = new QButtonGroup(this);
    // The group is non-exclusive, so no button stays checked. Button ids 1 to 9 follow the list
    // order, while grid indices run 0 to 8.
    m_group->setExclusive(false);
    const QList<QPushButton *> buttons = { ui->btn_num_1, ui->btn_num_2, ui->btn_num_3,
        ui->btn_num_4, ui->btn_num_5, ui->btn_num_6, ui->btn_num_7, ui->btn_num_8, ui->btn_num_9 };
    for (int i = 0; i < buttons.size(); ++i) {
        m_group->addButton(buttons.at(i), i + 1);
        buttons.at(i)->installEventFilter(this);
        buttons.at(i)->hide();
    }
    connect(
        m_group, &QButtonGroup::idClicked, this, &POS_Dlg_Graphical_Lock::slot_group_btn_clicked);

    const int offset = (width() - 560) / 2;
    m_basePicture = QPixmap(size());
    // Translucent black over the window's translucent background dims the screen behind the grid.
    m_basePicture.fill(QColor(0, 0, 0, 150));
    {
        QPainter painter(&m_basePicture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(CYAN, 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int i = 0; i < 9; ++i) {
            // A dy of 100 puts the top row's rectangles at y 260.
            m_points.append(LockPoint(i, offset, 100));
            painter.drawEllipse(m_points.last().rect());
        }
    }
    m_drawing = m_basePicture;

    const QRect six = m_points.at(6).rect();
    const QRect seven = m_points.at(7).rect();
    // The two links sit 30 pixels under the bottom row's first and second circles.
    ui->lbl_forget->move(six.left(), six.bottom() + 1 + 30);
    ui->lbl_account->move(seven.left() - 20, seven.bottom() + 1 + 30);

    if (PatternLock::modeOf(mode) == PatternLock::Save)
        ui->lbl_account->hide();
    ui->lbl_prompt->setText(m_lock.prompt());
    ui->lbl_forget->hide();
}

POS_Dlg_Graphical_Lock::~POS_Dlg_Graphical_Lock() = default;

int POS_Dlg_Graphical_Lock::circleAt(const QPoint &position) const
{
    for (const LockPoint &point : m_points) {
        if (point.contains(position))
            return point.index();
    }
    return -1;
}

void POS_Dlg_Graphical_Lock::resetDrawing()
{
    m_drawing = m_basePicture;
}

void POS_Dlg_Graphical_Lock::mousePressEvent(QMouseEvent *event)
{
    resetDrawing();
    const int circle = circleAt(event->pos());
    // PatternLock is told of every press, even one off the grid (-1), but only a press on a circle
    // starts a line.
    m_lock.press(circle);
    if (circle < 0)
        return;
    ui->lbl_prompt->setText(m_lock.prompt());
    m_lineStart = m_points.at(circle).center();
    m_lineEnd = m_lineStart;
    m_drawingLine = true;
}

void POS_Dlg_Graphical_Lock::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawingLine)
        return;
    const int circle = circleAt(event->pos());
    if (circle >= 0) {
        m_lock.enter(circle);
        const LockPoint &point = m_points.at(circle);
        m_lineEnd = point.center();
        QPainter painter(&m_drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CYAN);
        // The dot is the circle inset by 20 on each side, 40 x 40 here. The segment becomes part
        // of m_drawing, so it survives later moves.
        painter.drawEllipse(point.rect().adjusted(20, 20, -20, -20));
        painter.setPen(QPen(CYAN, 10, Qt::SolidLine));
        painter.drawLine(m_lineStart, m_lineEnd);
        m_lineStart = m_lineEnd;
    } else {
        // Off the circles only the loose end follows the pointer; nothing is fixed until another
        // circle is entered.
        m_lineEnd = event->pos();
    }
    update();
}

void POS_Dlg_Graphical_Lock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_drawing);
    if (m_drawingLine) {
        painter.setPen(QPen(CYAN, 10, Qt::SolidLine));
        painter.drawLine(m_lineStart, m_lineEnd);
    }
}

void POS_Dlg_Graphical_Lock::mouseReleaseEvent(QMouseEvent *)
{
    m_drawingLine = false;
    switch (m_lock.release()) {
    case PatternLock::Saved:
    case PatternLock::Matched:
        done(1);
        return;
    // A first drawing that still needs confirming and a wrong one clear the path. Differs,
    // SaveFailed and Nothing leave it painted under the new prompt.
    case PatternLock::DrawAgain:
    case PatternLock::Wrong:
        resetDrawing();
        break;
    case PatternLock::Differs:
    case PatternLock::SaveFailed:
    case PatternLock::Nothing:
        break;
    }
    ui->lbl_prompt->setText(m_lock.prompt());
    update();
}

bool POS_Dlg_Graphical_Lock::eventFilter(QObject *watched, QEvent *event)
{
    // The circle buttons are hidden (the grid is painted), so this rarely sees anything.
    if (event->type() == QEvent::HoverMove) {
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            m_drawingLine = true;
            m_lineStart = widget->mapTo(this, static_cast<QHoverEvent *>(event)->pos());
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_drawingLine = false;
    }
    return QDialog::eventFilter(watched, event);
}

void POS_Dlg_Graphical_Lock::slot_group_btn_clicked(int) { }

void POS_Dlg_Graphical_Lock::on_lbl_forget_linkActivated(const QString &) { }

void POS_Dlg_Graphical_Lock::on_lbl_account_linkActivated(const QString &)
{
    done(-1);
}
