// The preset remarks picker: its rows from the 'remarks' setting with the chosen ones marked,
// ticking by click, Space and Return, moving with Up and Down (wrapping, nothing on an empty
// list), and what it hands back.
#include "cart/GoodsRemarks.h"
#include "cart/POS_Dlg_Goods_Remarks.h"
#include "core/helpers.h"
#include "storage/PosSettingTable.h"
#include "storage/posdbsetup.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

QJsonObject remark(const QString &id, const QString &name)
{
    return QJsonObject { { "id", id }, { "name", name } };
}

const QJsonArray PRESETS { remark("1", "少糖"), remark("2", "加奶"), remark("3", "去冰") };

QTreeWidget *rows(const POS_Dlg_Goods_Remarks &dialog)
{
    return dialog.findChild<QTreeWidget *>("treeWidget_remarks");
}

// Row names with "*" for a marked row, and ">" before the current one.
QStringList shown(const POS_Dlg_Goods_Remarks &dialog)
{
    QStringList texts;
    QTreeWidget *list = rows(dialog);
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        texts << QString::fromLatin1(item == list->currentItem() ? ">" : "") + item->text(1)
                + QString::fromLatin1(item->icon(2).isNull() ? "" : "*");
    }
    return texts;
}

} // namespace

class TestGoodsRemarks : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

    void usePresets(const QJsonArray &presets)
    {
        PosSettingTable table;
        QVERIFY(table.setValue(QStringLiteral("remarks"), jsonArrayToString(presets), "1"));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(preparePosDatabase());
    }
    void cleanup()
    {
        DialogDriver::reset();
        m_dir.reset();
    }

    void toggleAndWrap()
    {
        // Two entries share id "2" under different names, so the next steps show that toggle
        // matches on the id and not on the name.
        QJsonArray chosen { remark("2", "加奶"), remark("2", "旧名") };
        // An id not yet chosen is appended at the end with the name given, and toggle returns true
        // because the id is now chosen.
        QCOMPARE(GoodsRemarks::toggle(chosen, "1", "少糖"), true);
        QCOMPARE(
            chosen, QJsonArray({ remark("2", "加奶"), remark("2", "旧名"), remark("1", "少糖") }));
        // An equal entry takes every entry of its id along.
        QCOMPARE(GoodsRemarks::toggle(chosen, "2", "加奶"), false);
        QCOMPARE(chosen, QJsonArray({ remark("1", "少糖") }));
        QVERIFY(GoodsRemarks::isChosen(chosen, "1"));
        QVERIFY(!GoodsRemarks::isChosen(chosen, "2"));

        // The arguments are current row, row count and downward. From the last row (2 of 3) Down
        // gives 0, and from 0 Up gives 2. With no current row (-1), Down lands on the first row
        // and Up on the last. With no rows at all, both give -1.
        QCOMPARE(GoodsRemarks::wrappedRow(2, 3, true), 0);
        QCOMPARE(GoodsRemarks::wrappedRow(0, 3, false), 2);
        QCOMPARE(GoodsRemarks::wrappedRow(-1, 3, true), 0);
        QCOMPARE(GoodsRemarks::wrappedRow(-1, 3, false), 2);
        QCOMPARE(GoodsRemarks::wrappedRow(-1, 0, true), -1);
        QCOMPARE(GoodsRemarks::wrappedRow(-1, 0, false), -1);
    }

    void rowsFromTheSetting()
    {
        usePresets(PRESETS);
        // The second argument's "NAME" becomes the goods-name label.
        POS_Dlg_Goods_Remarks dialog(
            QJsonArray { remark("3", "去冰") }, QJsonObject { { "NAME", "拿铁" } }, nullptr);
        QCOMPARE(dialog.findChild<QLabel *>("lbl_goods_name")->text(), QStringLiteral("拿铁"));
        // Only id "3" is in the initial choice, so only 去冰 has the mark. No entry has ">", so no
        // row is current when the dialog opens.
        QCOMPARE(shown(dialog), QStringList({ "少糖", "加奶", "去冰*" }));
        QTreeWidget *list = rows(dialog);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("无"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("备注"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("选择"));
        // Each row keeps its preset id as a string in column 1 under Qt::UserRole.
        QCOMPARE(list->topLevelItem(1)->data(1, Qt::UserRole).toString(), QStringLiteral("2"));
    }

    // Clicks, Space and Return tick and untick; 确认 hands the choice back.
    void tickAndConfirm()
    {
        usePresets(PRESETS);
        POS_Dlg_Goods_Remarks dialog(QJsonArray { remark("3", "去冰") }, QJsonObject(), nullptr);
        QTreeWidget *list = rows(dialog);
        // The handler runs once dialog.exec shows the dialog. It captures list from the outer
        // dialog, which is the same object as shownDialog.
        auto answer = DialogDriver::onModal<POS_Dlg_Goods_Remarks>(
            [list](POS_Dlg_Goods_Remarks *shownDialog, DialogDriver::Answer &answer) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(0)).center());
                QTest::keyClick(shownDialog, Qt::Key_Down); // to the second row
                QTest::keyClick(shownDialog, Qt::Key_Space);
                QTest::keyClick(shownDialog, Qt::Key_Down);
                // Trace: the click ticks 少糖 and makes row 0 current, Space on row 1 ticks 加奶, and
                // Return on row 2 unticks 去冰 because it started chosen. Return does not close the
                // dialog; only btn_OK does.
                QTest::keyClick(shownDialog, Qt::Key_Return); // the third row goes
                // The rows are read inside the handler, while the dialog is still shown, so the
                // text keeps the current-row marker.
                answer.text = shown(*shownDialog).join(QLatin1Char(' '));
                DialogDriver::clickButton(shownDialog, QStringLiteral("btn_OK"), answer);
            });
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, QStringLiteral("少糖* 加奶* >去冰"));
        // The result lists 少糖 before 加奶, in the order they were ticked, because toggle appends.
        QCOMPARE(dialog.getRemarks(), QJsonArray({ remark("1", "少糖"), remark("2", "加奶") }));
    }

    void upAndDownWrap()
    {
        usePresets(PRESETS);
        POS_Dlg_Goods_Remarks dialog(QJsonArray(), QJsonObject(), nullptr);
        // With no current row, Up goes to the last row, as wrappedRow(-1, 3, false) gives 2.
        QTest::keyClick(&dialog, Qt::Key_Up);
        QCOMPARE(shown(dialog), QStringList({ "少糖", "加奶", ">去冰" }));
        QTest::keyClick(&dialog, Qt::Key_Down);
        QCOMPARE(shown(dialog), QStringList({ ">少糖", "加奶", "去冰" }));
        QTest::keyClick(&dialog, Qt::Key_Up);
        QCOMPARE(shown(dialog), QStringList({ "少糖", "加奶", ">去冰" }));
        // Moving the current row ticks nothing.
        QCOMPARE(dialog.getRemarks(), QJsonArray());

        // An empty list: the keys do nothing.
        usePresets(QJsonArray());
        // This dialog is built after the setting was rewritten empty, so it reads no presets.
        POS_Dlg_Goods_Remarks empty(QJsonArray(), QJsonObject(), nullptr);
        QTest::keyClick(&empty, Qt::Key_Down);
        QTest::keyClick(&empty, Qt::Key_Up);
        QTest::keyClick(&empty, Qt::Key_Space);
        QCOMPARE(rows(empty)->topLevelItemCount(), 0);
        QCOMPARE(empty.getRemarks(), QJsonArray());
    }

    // In the "escape" row the key is pressed; in any other row the value is the object name of the
    // button to click.
    void escapeAndCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel") << "btn_cancel";
    }

    void escapeAndCancel()
    {
        QFETCH(QString, how);
        POS_Dlg_Goods_Remarks dialog(QJsonArray(), QJsonObject(), nullptr);
        auto answer = DialogDriver::onModal<POS_Dlg_Goods_Remarks>(
            [how](POS_Dlg_Goods_Remarks *shownDialog, DialogDriver::Answer &answer) {
                if (how == QLatin1String("escape"))
                    QTest::keyClick(shownDialog, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(shownDialog, how, answer);
            });
        QCOMPARE(dialog.exec(), 0);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // After either way out, no widget may still hold the keyboard grab.
        QVERIFY(!QWidget::keyboardGrabber());
    }
};

POS_TEST_APP_MAIN(TestGoodsRemarks)

#include "tst_goodsremarks.moc"
