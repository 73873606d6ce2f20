// The goods-category binding dialog over a seeded category table, driven as a shop owner would:
// the ticks it opens with, ticking big and sub classes, and the id list it hands back.
#include "printing/POS_Dlg_Print_Bind_Kind.h"
#include "support/dialogdriver.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Looks a list up by its object name among the dialog's children; findChild yields null when no
// child has that name, and the callers below dereference the result directly.
QListWidget *list(QWidget *dialog, const char *name)
{
    return dialog->findChild<QListWidget *>(QLatin1String(name));
}

// The dialog's two lists: big classes here, and in subClasses the sub classes of whichever big
// class is selected (for example 碳酸饮料 and 果汁 while 饮料 is selected).
QListWidget *bigClasses(QWidget *dialog)
{
    return list(dialog, "listWidget_big_class");
}

QListWidget *subClasses(QWidget *dialog)
{
    return list(dialog, "listWidget_sub_class");
}

// Each row's item widget is a QPushButton whose text is the category name; the scan returns the
// first row with that text, or null when no row matches or a row's widget is not a QPushButton.
QPushButton *textButton(QListWidget *rows, const QString &name)
{
    for (int row = 0; row < rows->count(); ++row) {
        auto *button = qobject_cast<QPushButton *>(rows->itemWidget(rows->item(row)));
        if (button && button->text() == name)
            return button;
    }
    return nullptr;
}

// The tick box is a child QPushButton named "btn_check" inside the name button, so a null name
// button yields null here too.
QPushButton *checkBox(QListWidget *rows, const QString &name)
{
    QPushButton *text = textButton(rows, name);
    return text ? text->findChild<QPushButton *>("btn_check") : nullptr;
}

// The rows as "name" or "name+" when ticked, and "[name]" when selected.
QStringList rows(QListWidget *rows)
{
    // Every row is read as carrying both buttons: the name button's checked state marks the
    // selected row and the child box's marks the tick, so a selected, ticked 零食 reads "[零食+]".
    QStringList shown;
    for (int row = 0; row < rows->count(); ++row) {
        auto *text = qobject_cast<QPushButton *>(rows->itemWidget(rows->item(row)));
        auto *check = text->findChild<QPushButton *>("btn_check");
        QString entry = text->text() + (check->isChecked() ? "+" : "");
        if (text->isChecked())
            entry = '[' + entry + ']';
        shown.append(entry);
    }
    return shown;
}

} // namespace

// Each test gets a fresh temporary application directory seeded by init, so ticks made in one test
// never reach the next.
class TestBindKindDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The directory is created before the catalogue is seeded so the seeded categories land in
        // it; noCategories relies on this by swapping in an empty directory.
        m_dir.reset(new TempAppDir);
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.ok(), qPrintable(catalogue.error()));
        // Ids 1 and 2 have parent 0 and list as big classes with 11, 12 and 21, 22 beneath them;
        // 3, given no parent, also lists as a big class and has no sub classes.
        QVERIFY(catalogue.addCategory(1, "饮料", 0, 1));
        QVERIFY(catalogue.addCategory(11, "碳酸饮料", 1));
        QVERIFY(catalogue.addCategory(12, "果汁", 1));
        QVERIFY(catalogue.addCategory(2, "零食", 0, 2));
        QVERIFY(catalogue.addCategory(21, "薯片", 2));
        QVERIFY(catalogue.addCategory(22, "饼干", 2));
        QVERIFY(catalogue.addCategory(3, "水果"));
    }
    void cleanup()
    {
        // The driver is reset before the directory is released.
        DialogDriver::reset();
        m_dir.reset();
    }

    void opensWith_data()
    {
        // bound is the id list the dialog opens with; big and sub are the expected rows in the
        // rows() notation.
        QTest::addColumn<QStringList>("bound");
        QTest::addColumn<QStringList>("big");
        QTest::addColumn<QStringList>("sub");

        QTest::newRow("nothing bound: first big class selected")
            << QStringList {} << QStringList { "[饮料]", "零食", "水果" }
            << QStringList { "碳酸饮料", "果汁" };
        // 22 is a sub class of 零食, so 零食 opens ticked while the first big class 饮料 stays selected
        // and its sub classes stay unticked.
        QTest::newRow("big class ticked through one bound sub class")
            << QStringList { "22" } << QStringList { "[饮料]", "零食+", "水果" }
            << QStringList { "碳酸饮料", "果汁" };
        // 12 ticks 果汁 and through it 饮料; 3 is a big class without sub classes and is ticked
        // directly.
        QTest::newRow("bound sub class shown ticked")
            << QStringList { "12", "3" } << QStringList { "[饮料+]", "零食", "水果+" }
            << QStringList { "碳酸饮料", "果汁+" };
    }
    void opensWith()
    {
        QFETCH(QStringList, bound);
        QFETCH(QStringList, big);
        QFETCH(QStringList, sub);
        POS_Dlg_Print_Bind_Kind dialog(bound);
        QCOMPARE(rows(bigClasses(&dialog)), big);
        QCOMPARE(rows(subClasses(&dialog)), sub);
        // Opening alone leaves the list exactly as given, order included.
        QCOMPARE(dialog.boundIds(), bound);
    }

    // Ticking a big class never selected selects it and ticks all its sub classes.
    void tickingABigClass()
    {
        // "999" matches no category and is carried through to the result untouched.
        POS_Dlg_Print_Bind_Kind dialog({ "999" });
        checkBox(bigClasses(&dialog), "零食")->click();
        // The click both selects 零食 and ticks its two sub classes; the third click ticks them
        // again after the second cleared them.
        QCOMPARE(rows(bigClasses(&dialog)), (QStringList { "饮料", "[零食+]", "水果" }));
        QCOMPARE(rows(subClasses(&dialog)), (QStringList { "薯片+", "饼干+" }));
        checkBox(bigClasses(&dialog), "零食")->click();
        QCOMPARE(rows(subClasses(&dialog)), (QStringList { "薯片", "饼干" }));
        checkBox(bigClasses(&dialog), "零食")->click();
        finish(dialog, "btn_ok", 1);
        // New ids go in front of the old ones: the big class first, then its sub classes in the
        // reverse of their row order (22 before 21).
        QCOMPARE(dialog.boundIds(), (QStringList { "2", "22", "21", "999" }));
    }

    // A sub class ticks its big class while any sub class is ticked; the others stay as they are.
    void subClassesDriveTheBigClass()
    {
        POS_Dlg_Print_Bind_Kind dialog({});
        // Ticking a sub class selects its row and selects and ticks its big class 饮料.
        checkBox(subClasses(&dialog), "果汁")->click();
        QCOMPARE(rows(bigClasses(&dialog)), (QStringList { "[饮料+]", "零食", "水果" }));
        QCOMPARE(rows(subClasses(&dialog)), (QStringList { "碳酸饮料", "[果汁+]" }));
        // The name selects the row and toggles its box.
        textButton(subClasses(&dialog), "碳酸饮料")->click();
        // Selection moves to 碳酸饮料 while 果汁 keeps its tick.
        QCOMPARE(rows(subClasses(&dialog)), (QStringList { "[碳酸饮料+]", "果汁+" }));
        checkBox(subClasses(&dialog), "果汁")->click();
        // Clicking a box selects its row, so the selection ends on 碳酸饮料.
        checkBox(subClasses(&dialog), "碳酸饮料")->click();
        // Once no sub class is ticked, 饮料 loses its tick but stays selected.
        QCOMPARE(rows(bigClasses(&dialog)), (QStringList { "[饮料]", "零食", "水果" }));
        QCOMPARE(rows(subClasses(&dialog)), (QStringList { "[碳酸饮料]", "果汁" }));
    }

    // Switching big classes keeps the ticks of the one left.
    void collectedOnSwitching()
    {
        POS_Dlg_Print_Bind_Kind dialog({ "999" });
        checkBox(bigClasses(&dialog), "饮料")->click();
        // 水果 has no sub classes, so selecting it empties the sub-class list.
        textButton(bigClasses(&dialog), "水果")->click();
        QCOMPARE(rows(subClasses(&dialog)), QStringList {});
        // The ticks of 饮料 are collected on leaving it: 12 and 11 are already in front of 999, but
        // the big class id 1 is not yet there.
        QCOMPARE(dialog.boundIds(), (QStringList { "12", "11", "999" }));
        textButton(bigClasses(&dialog), "饮料")->click();
        QCOMPARE(rows(subClasses(&dialog)), (QStringList { "碳酸饮料+", "果汁+" }));
        finish(dialog, "btn_ok", 1);
        // Only on OK does the ticked big class id 1 join the list, ahead of its sub classes.
        QCOMPARE(dialog.boundIds(), (QStringList { "1", "12", "11", "999" }));
    }

    // Ids already bound are not added again; unticked ones go, unknown ones stay.
    void newIdsInFrontNeverTwice()
    {
        // 11 is bound beforehand, so ticking 果汁 adds 12 and 1 but not 11 a second time; 3 starts
        // ticked, and clicking 水果 removes it.
        POS_Dlg_Print_Bind_Kind dialog({ "11", "999", "3" });
        checkBox(subClasses(&dialog), "果汁")->click();
        checkBox(bigClasses(&dialog), "水果")->click();
        finish(dialog, "btn_ok", 1);
        QCOMPARE(dialog.boundIds(), (QStringList { "1", "12", "11", "999" }));
    }

    void cancel()
    {
        POS_Dlg_Print_Bind_Kind dialog({ "11" });
        checkBox(subClasses(&dialog), "果汁")->click();
        // exec must return 0; the ticked 果汁 is not checked against the list.
        finish(dialog, "btn_cancel", 0);
    }

    void noCategories()
    {
        // The seeded directory is released before its empty replacement is made.
        m_dir.reset();
        m_dir.reset(new TempAppDir);
        POS_Dlg_Print_Bind_Kind dialog({ "5" });
        QCOMPARE(bigClasses(&dialog)->count(), 0);
        QCOMPARE(subClasses(&dialog)->count(), 0);
        finish(dialog, "btn_ok", 1);
        // With no categories at all, the unknown id "5" is still handed back.
        QCOMPARE(dialog.boundIds(), QStringList { "5" });
    }

private:
    void finish(POS_Dlg_Print_Bind_Kind &dialog, const QString &button, int result)
    {
        // The click is armed before exec because exec blocks until the modal dialog closes; the
        // answer is checked afterwards so a click that could not be made reports its failure text.
        auto answer = DialogDriver::clickInModal<POS_Dlg_Print_Bind_Kind>({ button });
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
    }

    std::unique_ptr<TempAppDir> m_dir;
};

POS_TEST_MAIN(TestBindKindDialog)

#include "tst_bindkinddialog.moc"
