// The unlock gesture window: a full-screen three by three grid of circles through which the user
// draws a path. In "LOCK_SAVE" the path is drawn twice and kept for the account; in "LOCK_LOGIN" a
// drawn path is checked against the account's. The rules are PatternLock's; this window paints the
// grid and feeds it the pointer. Nothing in the till opens it at present.
// exec(): 1 saved or matched, -1 when "使用账号登录" was chosen, 0 when rejected (Escape).
#pragma once

#include "login/PatternLock.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <memory>

class QButtonGroup;

namespace Ui {
class POS_Dlg_Graphical_Lock_Class;
}

// One circle of the grid: its index (0 to 8, row by row from the top left) and its 80 x 80
// rectangle.
class LockPoint
{
public:
    LockPoint(int index = 0, int dx = 0, int dy = 0);

    int index() const { return m_index; }
    QRect rect() const { return m_rect; }
    QPoint center() const;
    // Inside the ellipse inscribed in the rectangle.
    bool contains(const QPoint &position) const;

private:
    int m_index;
    QRect m_rect;
};

class POS_Dlg_Graphical_Lock : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Graphical_Lock(const QString &account, const QString &mode, QWidget *parent = nullptr);
    ~POS_Dlg_Graphical_Lock() override;

    // Always empty, on purpose. The account's stored password digest is what the offline login
    // compares with; handing it to whoever draws the right gesture would let a gesture stand in
    // for the password and read a credential out of the local store. A match yields only the
    // result 1 for the account (PatternLock), and nothing opens the gesture login at present.
    QString getPassword() const { return QString(); }

    const QVector<LockPoint> &lockPoints() const { return m_points; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void slot_group_btn_clicked(int i);
    void on_lbl_forget_linkActivated(const QString &link);
    void on_lbl_account_linkActivated(const QString &link);

private:
    int circleAt(const QPoint &position) const;
    void resetDrawing();

    QButtonGroup *m_group = nullptr;
    PatternLock m_lock;
    QPixmap m_basePicture;
    QPixmap m_drawing;
    QVector<LockPoint> m_points;
    bool m_drawingLine = false;
    QPoint m_lineStart;
    QPoint m_lineEnd;
    std::unique_ptr<Ui::POS_Dlg_Graphical_Lock_Class> ui;
};
