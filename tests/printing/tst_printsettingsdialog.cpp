// The receipt print settings dialog, driven as a cashier would: what it shows for a stored record
// and what it hands back after 保存 or 取消.
#include "printing/POS_Dlg_Setting_Print.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Only a stored record with this family has the saved family compared exactly; for any other
// record, only a non-empty family is checked.
const QString KNOWN_FAMILY = QStringLiteral("WenQuanYi Zen Hei");

// What the four controls show when the modal dialog opens, before the callback changes anything.
struct Shown
{
    QString family;
    int size = 0;
    QString width;
    int offset = 0;
};

} // namespace

class TestPrintSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void loadAndSave_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QString>("typedWidth"); // empty: left as shown
        QTest::addColumn<int>("typedSize"); // 0: left as shown
        QTest::addColumn<int>("shownSize");
        QTest::addColumn<QString>("shownWidth");
        QTest::addColumn<int>("shownOffset");
        QTest::addColumn<QJsonObject>("saved"); // "fontFamily" checked separately

        // name and categoryIdList have no control in the dialog but must come back unchanged;
        // "fontSzie" is the key the record uses for the font size.
        const QJsonObject kitchen { { "name", "厨房" }, { "fontFamily", KNOWN_FAMILY },
            { "fontSzie", 10 }, { "width", 58 }, { "offset", -5 },
            { "categoryIdList", QJsonArray { "11", "12" } } };
        // The expected saved record is the stored one without fontFamily, which is checked on its
        // own.
        QJsonObject kitchenSaved = kitchen;
        kitchenSaved.remove(QStringLiteral("fontFamily"));
        QTest::newRow("unchanged") << kitchen << "" << 0 << 10 << "58" << -5 << kitchenSaved;

        // An empty record shows size 8, the spin box minimum, the first width item and offset 0;
        // adaptive is saved as width 0.
        QTest::newRow("no font size is 8")
            << QJsonObject {} << "" << 0 << 8 << "自适应" << 0
            << QJsonObject { { "fontSzie", 8 }, { "width", 0 }, { "offset", 0 } };
        // 9.5 is shown and saved as 9: cut, not rounded up to 10.
        QTest::newRow("half points are cut")
            << QJsonObject { { "fontSzie", 9.5 } } << "" << 0 << 9 << "自适应" << 0
            << QJsonObject { { "fontSzie", 9 }, { "width", 0 }, { "offset", 0 } };
        // 40 is clamped to the size maximum of 20 and 150 to the offset maximum of 99, and the
        // clamped values are what is saved.
        QTest::newRow("too large values show the range's end")
            << QJsonObject { { "fontSzie", 40 }, { "offset", 150 } } << "" << 0 << 20 << "自适应"
            << 99 << QJsonObject { { "fontSzie", 20 }, { "width", 0 }, { "offset", 99 } };
        QTest::newRow("too small offset")
            << QJsonObject { { "offset", -150.7 } } << "" << 0 << 8 << "自适应" << -99
            << QJsonObject { { "fontSzie", 8 }, { "width", 0 }, { "offset", -99 } };
        QTest::newRow("80 selects its item")
            << QJsonObject { { "width", 80 } } << "" << 0 << 8 << "80" << 0
            << QJsonObject { { "fontSzie", 8 }, { "width", 80 }, { "offset", 0 } };
        // 76 is in no list item, so it appears as edit text and is saved as 76.
        QTest::newRow("another stored width shows as typed")
            << QJsonObject { { "width", 76 } } << "" << 0 << 8 << "76" << 0
            << QJsonObject { { "fontSzie", 8 }, { "width", 76 }, { "offset", 0 } };
        // Choosing 自适应 over a stored 58 saves width 0.
        QTest::newRow("adaptive chosen")
            << QJsonObject { { "width", 58 } } << "自适应" << 0 << 8 << "58" << 0
            << QJsonObject { { "fontSzie", 8 }, { "width", 0 }, { "offset", 0 } };
        // The shown values are those before the edit; typing then replaces 自适应 with 76 and the
        // size with 12.
        QTest::newRow("76 typed") << QJsonObject {} << "76" << 12 << 8 << "自适应" << 0
                                  << QJsonObject { { "fontSzie", 12 }, { "width", 76 },
                                         { "offset", 0 } };
        // "76mm" is not a plain number and is saved as 0 (adaptive), not as the stored 80.
        QTest::newRow("76mm typed")
            << QJsonObject { { "width", 80 } } << "76mm" << 0 << 8 << "80" << 0
            << QJsonObject { { "fontSzie", 8 }, { "width", 0 }, { "offset", 0 } };
        // A negative typed width is saved as 0 as well.
        QTest::newRow("negative width typed")
            << QJsonObject {} << "-58" << 0 << 8 << "自适应" << 0
            << QJsonObject { { "fontSzie", 8 }, { "width", 0 }, { "offset", 0 } };
        QTest::newRow("name and categories pass through")
            << QJsonObject { { "name", "前台" }, { "categoryIdList", QJsonArray { "3" } } } << "58"
            << 0 << 8 << "自适应" << 0
            << QJsonObject { { "name", "前台" }, { "categoryIdList", QJsonArray { "3" } },
                   { "fontSzie", 8 }, { "width", 58 }, { "offset", 0 } };
    }
    void loadAndSave()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(QString, typedWidth);
        QFETCH(int, typedSize);
        QFETCH(int, shownSize);
        QFETCH(QString, shownWidth);
        QFETCH(int, shownOffset);
        QFETCH(QJsonObject, saved);

        const PrintConfig record(stored);
        POS_Dlg_Setting_Print dialog(record);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("小票打印设置"));
        Shown shown;
        // The callback runs while exec is running modally: it reads the controls first, then edits
        // them, then presses 保存; the answer records any failure inside it.
        auto answer = DialogDriver::onModal<POS_Dlg_Setting_Print>(
            [&](POS_Dlg_Setting_Print *d, DialogDriver::Answer &a) {
                shown = showing(d);
                if (!typedWidth.isEmpty())
                    chooseWidth(d, typedWidth);
                if (typedSize > 0) {
                    auto *size = d->findChild<QSpinBox *>("spinBox_printFontSize");
                    // Selecting all first makes the typed digits replace the shown value instead
                    // of being added to it.
                    size->selectAll();
                    QTest::keyClicks(size, QString::number(typedSize));
                }
                DialogDriver::clickButton(d, "btn_save", a);
            });
        // exec returns 1 after 保存 and 0 after 取消.
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(shown.size, shownSize);
        QCOMPARE(shown.width, shownWidth);
        QCOMPARE(shown.offset, shownOffset);

        QJsonObject result = dialog.config().toJsonObject();
        // take removes fontFamily, so the rest of the record can be compared with saved as a
        // whole.
        const QString family = result.take(QStringLiteral("fontFamily")).toString();
        // A family is saved even when the stored record has none.
        QVERIFY(!family.isEmpty());
        if (stored.value(QStringLiteral("fontFamily")).toString() == KNOWN_FAMILY)
            QCOMPARE(family, KNOWN_FAMILY);
        QCOMPARE(result, saved);
        // The caller's record is its own.
        QCOMPARE(record.toJsonObject(), stored);
    }

    // A family the box does not offer leaves the box's first choice, which is what is saved.
    void unknownFamilyKeepsTheBoxChoice()
    {
        QString initial;
        {
            // This dialog is destroyed at the end of the block, before the second one is built;
            // only its font box's initial text is kept.
            POS_Dlg_Setting_Print plain { PrintConfig() };
            initial
                = plain.findChild<QFontComboBox *>("fontComboBox_printFontFamily")->currentText();
        }
        QVERIFY(!initial.isEmpty());
        POS_Dlg_Setting_Print dialog(PrintConfig(QJsonObject { { "fontFamily", "没有这种字体" } }));
        auto answer = DialogDriver::clickInModal<POS_Dlg_Setting_Print>({ "btn_save" });
        QCOMPARE(dialog.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The unknown family is not saved; the family the box held on its own is.
        QCOMPARE(dialog.config().getFontFamily(), initial);
    }

    void knownFamilyIsShown()
    {
        POS_Dlg_Setting_Print dialog(PrintConfig(QJsonObject { { "fontFamily", KNOWN_FAMILY } }));
        // No exec is needed: the constructor has already filled the controls from the record.
        QCOMPARE(showing(&dialog).family, KNOWN_FAMILY);
    }

    void cancelEndsWithZero()
    {
        const QJsonObject stored { { "name", "前台" }, { "fontSzie", 12 }, { "width", 80 } };
        PrintConfig record(stored);
        POS_Dlg_Setting_Print dialog(record);
        auto answer = DialogDriver::onModal<POS_Dlg_Setting_Print>(
            [](POS_Dlg_Setting_Print *d, DialogDriver::Answer &a) {
                // Changing the width before 取消 checks that the edit does not reach the caller's
                // record.
                chooseWidth(d, QStringLiteral("58"));
                DialogDriver::clickButton(d, "btn_cancel", a);
            });
        QCOMPARE(dialog.exec(), 0);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(record.toJsonObject(), stored);
    }

    void formOffersTheWidthsRangesAndButtons()
    {
        POS_Dlg_Setting_Print dialog { PrintConfig() };
        auto *width = dialog.findChild<QComboBox *>("comboBox_printPaperWidth");
        // Editable, so widths outside the list can be typed, as the 76 rows do.
        QVERIFY(width && width->isEditable());
        QCOMPARE(width->count(), 3);
        QCOMPARE(width->itemText(0), QStringLiteral("自适应"));
        QCOMPARE(width->itemText(1), QStringLiteral("58"));
        QCOMPARE(width->itemText(2), QStringLiteral("80"));
        auto *font = dialog.findChild<QFontComboBox *>("fontComboBox_printFontFamily");
        // Not editable, so only a family the box offers can be shown, which is why an unknown
        // family falls back.
        QVERIFY(font && !font->isEditable());
        auto *size = dialog.findChild<QSpinBox *>("spinBox_printFontSize");
        // These are the ranges the clamping rows of loadAndSave rely on.
        QCOMPARE(size->minimum(), 8);
        QCOMPARE(size->maximum(), 20);
        auto *offset = dialog.findChild<QSpinBox *>("spinBox_printPaperOffset");
        QCOMPARE(offset->minimum(), -99);
        QCOMPARE(offset->maximum(), 99);
        QCOMPARE(dialog.findChild<QPushButton *>("btn_save")->text(), QStringLiteral("保存"));
        QCOMPARE(dialog.findChild<QPushButton *>("btn_cancel")->text(), QStringLiteral("取消"));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    }

private:
    // The object names are the dialog's own; a renamed widget makes findChild return null here.
    static Shown showing(QWidget *dialog)
    {
        Shown shown;
        shown.family
            = dialog->findChild<QFontComboBox *>("fontComboBox_printFontFamily")->currentText();
        shown.size = dialog->findChild<QSpinBox *>("spinBox_printFontSize")->value();
        shown.width = dialog->findChild<QComboBox *>("comboBox_printPaperWidth")->currentText();
        shown.offset = dialog->findChild<QSpinBox *>("spinBox_printPaperOffset")->value();
        return shown;
    }

    // "自适应", "58" and "80" are chosen from the list; anything else is typed over the text.
    static void chooseWidth(QWidget *dialog, const QString &text)
    {
        auto *width = dialog->findChild<QComboBox *>("comboBox_printPaperWidth");
        // findText needs an exact match, so "76mm" or "-58" is typed rather than chosen from the
        // list.
        const int item = width->findText(text);
        if (item >= 0) {
            width->setCurrentIndex(item);
            return;
        }
        // Selecting all makes the typed text replace the current entry, for example turning 自适应
        // into 76.
        width->lineEdit()->selectAll();
        QTest::keyClicks(width->lineEdit(), text);
    }
};

POS_TEST_MAIN(TestPrintSettingsDialog)

#include "tst_printsettingsdialog.moc"
