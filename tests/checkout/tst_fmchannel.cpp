// The takeaway channel chooser of the settings: buttons only for the platforms with a usable
// capital account, in the fixed order, chosen and marked as given, the choice read back after
// 确定; and the packing-fee goods list: the current entry, a typed text that names no entry.
#include "checkout/POS_Dlg_Select_FM_Channel.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Gathers the push buttons of the dialog's "gridLayout" in layout order, which is the order the
// chooser placed them. Layout items that hold no widget give a null cast and are skipped. A dialog
// without that grid yields an empty list, which noPlatforms relies on.
QList<QPushButton *> choiceButtons(QWidget *dialog)
{
    QList<QPushButton *> buttons;
    auto *grid = dialog->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    for (int i = 0; grid && i < grid->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(grid->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

// One takeoutList entry: the platform's id, which capital accounts point at through takeoutId, and
// the code the chooser takes in and reads back.
QJsonObject platform(const char *id, const char *code)
{
    return QJsonObject { { "id", id }, { "code", code } };
}

// One capitalAccountList entry tying an account id to a platform id; its takeoutName is what
// platformButtons reads back as the button's tool tip.
QJsonObject account(const char *id, const char *takeoutId, const char *name)
{
    return QJsonObject { { "id", id }, { "takeoutId", takeoutId }, { "takeoutName", name } };
}

} // namespace

class TestFmChannel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> dir;
    // A fresh catalogue per test holding the three goods that fill the packing-fee combo, each
    // shown as NUMBER-NAME, e.g. "PK01-打包袋" for item 5009.
    std::unique_ptr<SeededCatalogue> db;

private slots:
    void init()
    {
        dir = std::make_unique<TempAppDir>();
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        QVERIFY(db->addItem(
            QJsonObject { { "ID", 5001 }, { "NUMBER", "HB01" }, { "NAME", "汉堡" } }, 1));
        QVERIFY(db->addItem(
            QJsonObject { { "ID", 5009 }, { "NUMBER", "PK01" }, { "NAME", "打包袋" } }, 1));
        QVERIFY(db->addItem(
            QJsonObject { { "ID", 5010 }, { "NUMBER", "PK02" }, { "NAME", "纸袋" } }, 1));
        // eleme before meituan in the record, sdg and baidu (account "0") without a usable
        // account, daojia's account id not a number.
        POS_App::instance()->setPosDetail(PosDetail(
            QJsonObject { { "takeoutList",
                              QJsonArray { platform("12", "eleme"), platform("11", "meituan"),
                                  platform("13", "baidu"), platform("14", "sdg"),
                                  platform("15", "daojia"), platform("16", "fmwd") } },
                { "capitalAccountList",
                    QJsonArray { account("9102", "12", "饿了么"), account("9101", "11", "美团外卖"),
                        account("0", "13", "百度外卖"), account("9104", "14", "闪电购"),
                        account("abc", "15", "京东到家"), account("9106", "16", "微店") } } }));
    }

    // Clears the scripted dialog answers first, then drops the catalogue and the directory in the
    // reverse of the order init built them.
    void cleanup()
    {
        DialogDriver::reset();
        db.reset();
        dir.reset();
    }

    void platformButtons()
    {
        POS_Dlg_Select_FM_Channel chooser(
            { QStringLiteral("eleme"), QStringLiteral("sdg") }, QStringLiteral("5009"));
        const QList<QPushButton *> buttons = choiceButtons(&chooser);
        QStringList captions;
        for (QPushButton *button : buttons)
            captions.append(button->toolTip());
        // The record lists eleme, meituan, baidu, sdg, daojia, fmwd; baidu (account "0"), sdg and
        // daojia (account "abc") drop out, and the rest appear as meituan, fmwd, eleme, so the
        // chooser's own order wins over the record's.
        QCOMPARE(captions, (QStringList { "美团外卖", "微店", "饿了么" }));
        QCOMPARE(buttons.at(0)->isChecked(), false);
        QCOMPARE(buttons.at(2)->isChecked(), true);
        auto *mark = buttons.at(2)->findChild<QLabel *>();
        QVERIFY(mark);
        // The mark is a 34 by 34 label pinned to the button's top right corner: its x is the
        // button width minus 34, its y is 0.
        QCOMPARE(mark->size(), QSize(34, 34));
        QCOMPARE(mark->pos(), QPoint(buttons.at(2)->width() - 34, 0));
        QVERIFY(!mark->isHidden());
        QVERIFY(buttons.at(0)->findChild<QLabel *>()->isHidden());
        // sdg was given but has no button, so only eleme is read back.
        QCOMPARE(chooser.getCheckedObjects(), QStringList { "eleme" });
    }

    // Touching buttons chooses several; the marks follow; 确定 gives the codes and the goods.
    void chooseAndAccept()
    {
        // Starts with eleme marked and item 5010 chosen.
        POS_Dlg_Select_FM_Channel chooser({ QStringLiteral("eleme") }, QStringLiteral("5010"));
        auto answer = DialogDriver::onModal<POS_Dlg_Select>(
            [](POS_Dlg_Select *dialog, DialogDriver::Answer &) {
                const QList<QPushButton *> buttons = choiceButtons(dialog);
                // Touching meituan marks it and touching eleme, already marked, unmarks it, so
                // only meituan is left when btn_enter is pressed; exec then returns 1.
                QTest::mouseClick(buttons.at(0), Qt::LeftButton);
                QTest::mouseClick(buttons.at(2), Qt::LeftButton);
                QTest::mouseClick(
                    dialog->findChild<QPushButton *>(QStringLiteral("btn_enter")), Qt::LeftButton);
            });
        QCOMPARE(chooser.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(chooser.getCheckedObjects(), QStringList { "meituan" });
        QVERIFY(!choiceButtons(&chooser).at(0)->findChild<QLabel *>()->isHidden());
        QVERIFY(choiceButtons(&chooser).at(2)->findChild<QLabel *>()->isHidden());
        // The combo was never touched, so the given item 5010 comes back.
        QCOMPARE(chooser.getPackingFeeItemId(), QStringLiteral("5010"));
    }

    void packingFeeItem_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("id");
        QTest::newRow("given item") << "5009"
                                    << ""
                                    << "PK01-打包袋"
                                    << "5009";
        // An id missing from the catalogue falls back to the combo's first entry, HB01 with id
        // 5001.
        QTest::newRow("unmatched id: the first item") << "77"
                                                      << ""
                                                      << "HB01-汉堡"
                                                      << "5001";
        QTest::newRow("typed an item's text") << "5009"
                                              << "PK01-打包袋"
                                              << "PK01-打包袋"
                                              << "5009";
        // Text that matches no entry's full text, here a prefix of "PK01-打包袋", stays as typed and
        // gives an empty id rather than the nearest entry.
        QTest::newRow("typed other text") << "5009"
                                          << "PK0"
                                          << "PK0"
                                          << "";
    }
    void packingFeeItem()
    {
        QFETCH(QString, given);
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(QString, id);
        POS_Dlg_Select_FM_Channel chooser(QStringList(), given);
        auto *combo = chooser.findChild<QComboBox *>(QStringLiteral("comboBox"));
        QVERIFY(combo);
        // Three entries, one per seeded goods item; the box is editable with a completer so an
        // entry can be found by typing.
        QCOMPARE(combo->count(), 3);
        QVERIFY(combo->isEditable());
        QVERIFY(combo->completer());
        QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("label"))->text(),
            QStringLiteral("打包费物料"));
        // Typing goes through the line edit, so currentText reflects the typed text rather than a
        // chosen index.
        if (!typed.isEmpty())
            combo->lineEdit()->setText(typed);
        QCOMPARE(combo->currentText(), current);
        QCOMPARE(chooser.getPackingFeeItemId(), id);
    }

    // A record without platforms shows no button; the goods row is still there.
    void noPlatforms()
    {
        // An empty record replaces the platforms and accounts init set up.
        POS_App::instance()->setPosDetail(PosDetail(QJsonObject()));
        // meituan is asked for but has no button to mark, so nothing is read back.
        POS_Dlg_Select_FM_Channel chooser({ QStringLiteral("meituan") }, QString());
        QVERIFY(choiceButtons(&chooser).isEmpty());
        QVERIFY(chooser.findChild<QComboBox *>(QStringLiteral("comboBox")));
        QVERIFY(chooser.getCheckedObjects().isEmpty());
    }
};

POS_TEST_APP_MAIN(TestFmChannel)
#include "tst_fmchannel.moc"
