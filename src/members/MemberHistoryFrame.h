// The frame of a member's paged history lists: a head bar of column titles over the list and a
// paging bar. The list's kind decides its call, its columns and its rows (MemberHistory); the
// dialog classes below are the three kinds. The first page is asked for while the dialog is built,
// so its waiting dialog and any message come before the list shows.
#pragma once

#include "dialogs/PagedDialog.h"
#include "members/DialogMemberScreen.h"
#include "members/MemberHistory.h"

#include <QDialog>
#include <QVector>
#include <memory>

class QLabel;

namespace Ui {
class MemberHistoryFrame;
}

class MemberHistoryFrame : public PagedDialog, private DialogMemberScreen
{
    Q_OBJECT

public:
    ~MemberHistoryFrame() override;

protected:
    MemberHistoryFrame(MemberHistory::Kind kind, const QString &memberId, const QString &formName,
        const QString &title, QWidget *parent);

    void resizeEvent(QResizeEvent *event) override;

protected slots:
    void on_lineEdit_pageCount_returnPressed();
    void on_lineEdit_pageNumber_returnPressed();

private:
    // Asks for the page; a page that could not be had leaves the footer as it was.
    void findByPage(int pageNumber) override;

    MemberHistory::Kind m_kind;
    QString m_memberId;
    std::unique_ptr<Ui::MemberHistoryFrame> ui;
    QVector<QLabel *> m_headLabels;
};

// The member's balance history: recharges, spending and adjustments of the stored value.
class POS_Dlg_Detail : public MemberHistoryFrame
{
    Q_OBJECT

public:
    explicit POS_Dlg_Detail(const QString &memberId, QWidget *parent = nullptr);
};

// The member's points history.
class POS_Dlg_VIP_PointSearch : public MemberHistoryFrame
{
    Q_OBJECT

public:
    explicit POS_Dlg_VIP_PointSearch(const QString &memberId, QWidget *parent = nullptr);
};

// The member's orders.
class POS_Dlg_VIP_SpendSearch : public MemberHistoryFrame
{
    Q_OBJECT

public:
    explicit POS_Dlg_VIP_SpendSearch(const QString &memberId, QWidget *parent = nullptr);
};
