// The member history lists as the cashier pages through them, against the fake cloud's member
// accounts.
#include "members/MemberHistoryFrame.h"
#include "support/dialogdriver.h"
#include "support/fakememberaccounts.h"
#include "support/membercloud.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <time.h>

namespace {

// One member id, used for every list and request in these tests.
const QString MEMBER = QStringLiteral("880001");

// Row i has a debit of i, so the debit column and the serial number both identify a row: row 1
// shows 1.00 and serial 1.
QJsonArray balanceRows(int count)
{
    QJsonArray rows;
    for (int i = 1; i <= count; ++i)
        rows.append(QJsonObject { { "transactionTime", "1765584000000" }, { "debit", i },
            { "balance", 100 + i }, { "sourceType", "RECHARGE" } });
    return rows;
}

} // namespace

class TestMemberHistoryForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;
    // Built from the cloud owned by m_env, and reset before it in cleanup.
    std::unique_ptr<FakeMemberAccounts> m_accounts;

    // Texts of one column across all top-level rows of the list's tree.
    static QStringList column(QWidget *form, int column)
    {
        const auto *tree = namedChild<QTreeWidget>(form, "treeWidget");
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(column));
        return texts;
    }
    // Page field, total and page count as shown.
    static QStringList bar(QWidget *form)
    {
        return { namedChild<QLineEdit>(form, "lineEdit_pageNumber")->text(),
            namedChild<QLabel>(form, "label_totalCount")->text(),
            namedChild<QLabel>(form, "label_pageTotalNumber")->text() };
    }
    // Page numbers of every request made with a method, in the order the cloud recorded them.
    QVector<int> pagesAsked(const QString &method) const
    {
        QVector<int> pages;
        for (const FakeCloud::Request &request : m_env->cloud.requests(method))
            pages.append(request.param("pageNumber").toInt());
        return pages;
    }
    // Sets the field's text and presses Return on it, as a cashier would.
    static void typeAndEnter(QWidget *form, const char *field, const QString &text)
    {
        auto *edit = namedChild<QLineEdit>(form, field);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        // A fixed zone at UTC+8 keeps the shown times stable, as in the widgetless history test.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        TestSetup::logToDailyFile();
    }

    void init()
    {
        // A fresh environment for each test, with 25 balance rows for the member: three pages of
        // 10.
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        m_accounts = std::make_unique<FakeMemberAccounts>(m_env->cloud, m_env->members());
        m_accounts->setBalanceRows(MEMBER, balanceRows(25));
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_accounts.reset();
        m_env.reset();
    }

    void opensOnTheFirstPage()
    {
        POS_Dlg_Detail list(MEMBER);
        // The dialog fetches its first page while it is built, so the request is there right after
        // construction.
        const FakeCloud::Request asked
            = m_env->cloud.lastRequest(FakeMemberAccounts::BALANCE_ROWS_METHOD);
        QCOMPARE(asked.param("memberId"), MEMBER);
        QCOMPARE(asked.param("pageNumber"), QStringLiteral("1"));
        QCOMPARE(asked.param("pageSize"), QStringLiteral("10"));
        QCOMPARE(list.objectName(), QStringLiteral("POS_Dlg_Detail"));
        QCOMPARE(bar(&list), (QStringList { "1", "25", "3" }));
        // Serial 1, debit 1.00 and the RECHARGE type text come from the first of the rows set in
        // init.
        QCOMPARE(column(&list, 0).first(), QStringLiteral("1"));
        QCOMPARE(column(&list, 2).first(), QStringLiteral("1.00"));
        QCOMPARE(column(&list, 4).first(), QStringLiteral("充值"));
        QCOMPARE(column(&list, 1).first(), QStringLiteral("2025-12-13 08:00:00"));
    }

    void pagesWithTheControls()
    {
        POS_Dlg_Detail list(MEMBER);
        list.show();
        // Next goes to page 2, with serials from 11; end then goes to page 3, rows 21 to 25.
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_next"), Qt::LeftButton);
        QCOMPARE(bar(&list), (QStringList { "2", "25", "3" }));
        QCOMPARE(column(&list, 0).mid(0, 2), (QStringList { "11", "12" }));
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_end"), Qt::LeftButton);
        QCOMPARE(column(&list, 0), (QStringList { "21", "22", "23", "24", "25" }));
        // On the last page next and end send nothing.
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_next"), Qt::LeftButton);
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_end"), Qt::LeftButton);
        // A page size typed and entered on page 3 asks for page 3 of that size.
        typeAndEnter(&list, "lineEdit_pageCount", "5");
        QCOMPARE(column(&list, 0), (QStringList { "11", "12", "13", "14", "15" }));
        QCOMPARE(bar(&list), (QStringList { "3", "25", "5" }));
        // 99 is held to the last page, 5.
        typeAndEnter(&list, "lineEdit_pageNumber", "99");
        QCOMPARE(bar(&list), (QStringList { "5", "25", "5" }));
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_first"), Qt::LeftButton);
        // First goes to page 1; previous on page 1 then sends nothing.
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_previous"), Qt::LeftButton);
        // The two presses on the last page and previous on page 1 add no request, leaving 1, 2, 3,
        // 3, 5, 1.
        QCOMPARE(pagesAsked(FakeMemberAccounts::BALANCE_ROWS_METHOD),
            (QVector<int> { 1, 2, 3, 3, 5, 1 }));
        QCOMPARE(
            m_env->cloud.lastRequest(FakeMemberAccounts::BALANCE_ROWS_METHOD).param("pageSize"),
            QStringLiteral("5"));
    }

    // The buttons follow the footer's page state: figures written over its labels change nothing.
    void pagingFollowsTheStateNotTheLabels()
    {
        POS_Dlg_Detail list(MEMBER);
        list.show();
        // Overwriting the labels with 1 page and 0 rows does not stop next, and the bar is redrawn
        // from the real figures.
        namedChild<QLabel>(&list, "label_pageTotalNumber")->setText("1");
        namedChild<QLabel>(&list, "label_totalCount")->setText("0");
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_next"), Qt::LeftButton);
        QCOMPARE(bar(&list), (QStringList { "2", "25", "3" }));
        namedChild<QLabel>(&list, "label_totalCount")->setText("0");
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_end"), Qt::LeftButton);
        QCOMPARE(bar(&list), (QStringList { "3", "25", "3" }));
        // Three requests only: the opening page, then pages 2 and 3.
        QCOMPARE(pagesAsked(FakeMemberAccounts::BALANCE_ROWS_METHOD), (QVector<int> { 1, 2, 3 }));
    }

    void aRefusedPageSizeSendsNothing()
    {
        POS_Dlg_Detail list(MEMBER);
        list.show();
        // The answer is set up before the action that raises the message box, so the driver can
        // close it.
        auto notice = DialogDriver::answerMessage();
        typeAndEnter(&list, "lineEdit_pageCount", "201");
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->text, QStringLiteral("每页单据数量最多为200张,请重新设置!"));
        // Only the opening request was sent; the rows are cleared while the bar keeps its figures.
        QCOMPARE(m_env->cloud.requests(FakeMemberAccounts::BALANCE_ROWS_METHOD).size(), 1);
        QVERIFY(column(&list, 0).isEmpty());
        QCOMPARE(bar(&list), (QStringList { "1", "25", "3" }));
    }

    void aFailedPageKeepsThePagingBar()
    {
        POS_Dlg_Detail list(MEMBER);
        list.show();
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_next"), Qt::LeftButton);
        // From here on the balance method answers with HTTP status 502.
        m_env->cloud.failWithHttpStatus(FakeMemberAccounts::BALANCE_ROWS_METHOD, 502);
        auto failed = DialogDriver::answerMessage();
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_next"), Qt::LeftButton);
        QVERIFY2(failed->ok(), qPrintable(failed->failure));
        QCOMPARE(failed->text, QStringLiteral("查询消费情况失败"));
        // The failed page empties the rows but keeps page 2 and its total in the bar.
        QVERIFY(column(&list, 0).isEmpty());
        QCOMPARE(bar(&list), (QStringList { "2", "25", "3" }));
        // Paging goes on from the figures kept.
        m_env->cloud.clearFailures();
        QTest::mouseClick(namedChild<QPushButton>(&list, "btn_next"), Qt::LeftButton);
        QCOMPARE(bar(&list), (QStringList { "3", "25", "3" }));
    }

    void aFirstPageThatFailedStillOpens()
    {
        // The failure is set before the dialog exists, since the first page is fetched while it is
        // built.
        m_env->cloud.failWithErrors(
            FakeMemberAccounts::POINT_ROWS_METHOD, QStringLiteral("服务忙"));
        auto failed = DialogDriver::answerMessage();
        POS_Dlg_VIP_PointSearch list(MEMBER);
        QVERIFY2(failed->ok(), qPrintable(failed->failure));
        QCOMPARE(failed->text, QStringLiteral("查询积分情况失败"));
        // With nothing received the bar shows page 1, no rows and one page.
        QCOMPARE(bar(&list), (QStringList { "1", "0", "1" }));
    }

    void pointsAndSpendingShowTheirRows()
    {
        m_accounts->setPointRows(MEMBER,
            { QJsonObject { { "debit", 30 }, { "balance", 230 },
                { "createUser", QJsonObject { { "name", "张三" } } } } });
        POS_Dlg_VIP_PointSearch points(MEMBER);
        QCOMPARE(points.windowTitle(), QStringLiteral("积分查询"));
        QCOMPARE(column(&points, 2), QStringList { "30.00" });
        QCOMPARE(column(&points, 4), QStringList { "张三" });
        // One point row gives a total of one row and one page.
        QCOMPARE(bar(&points), (QStringList { "1", "1", "1" }));

        QJsonArray orders;
        for (int i = 0; i < 25; ++i)
            orders.append(QJsonObject { { "revenueAmount", 128.5 }, { "type", "FREE" } });
        m_accounts->setOrderRows(MEMBER, orders);
        // Twenty-five orders make three pages of 10, and FREE shows its own type text.
        POS_Dlg_VIP_SpendSearch spending(MEMBER);
        QCOMPARE(spending.objectName(), QStringLiteral("POS_Dlg_VIP_SpendSearch"));
        QCOMPARE(bar(&spending), (QStringList { "1", "25", "3" })); // the total as a number
        QCOMPARE(column(&spending, 2).first(), QStringLiteral("128.50"));
        QCOMPARE(column(&spending, 4).first(), QStringLiteral("赠送"));
    }
};

POS_TEST_MAIN(TestMemberHistoryForm)
#include "tst_memberhistoryform.moc"
