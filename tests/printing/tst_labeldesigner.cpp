// The order-line label designer, driven as a shop owner would: what it shows for a stored record,
// the true-scale preview, dragging the three texts inside it, and what it hands back after 保存 or
// 取消.
#include "printing/POS_Dlg_Label_Print2.h"
#include "printing/PrintFrame.h"
#include "support/dialogdriver.h"
#include "support/testsetup.h"

#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Looks a child up by object name anywhere under the dialog; callers cast and use the result
// unchecked, so every name passed must exist in the form.
QWidget *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<QWidget *>(QLatin1String(name));
}

QString lineText(QWidget *dialog, const char *name)
{
    return static_cast<QLineEdit *>(child(dialog, name))->text();
}

int spinValue(QWidget *dialog, const char *name)
{
    return static_cast<QSpinBox *>(child(dialog, name))->value();
}

// Millimetres as the dialog's screen pixels, both ways by the horizontal resolution.
QSize pixels(QWidget *dialog, const QSize &millimetres)
{
    // Converts with the same function the dialog uses, so the expected size follows whatever
    // resolution the test screen reports rather than a fixed 96.
    const int dpi = dialog->logicalDpiX();
    return QSize(millimetresToPixels(millimetres.width(), dpi),
        millimetresToPixels(millimetres.height(), dpi));
}

void mouse(
    QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local point is in the target's own coordinates and the global one is derived from it;
    // sendEvent delivers at once, so the widget's new position can be read right after the call.
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestLabelDesigner : public QObject
{
    Q_OBJECT

private slots:
    // Resets the dialog driver after each test so an answer queued in one test cannot act on the
    // next.
    void cleanup() { DialogDriver::reset(); }

    void previewSize_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QString>("shownWidth");
        QTest::addColumn<QString>("shownHeight");
        QTest::addColumn<QSize>("previewMm"); // empty: not sized, as the form has it

        // Each row pairs a stored record with the texts the two size fields show and the
        // millimetres the preview takes; a width of 0 shows a blank field and sizes the preview
        // 500 mm wide.
        QTest::newRow("60 x 40 mm") << QJsonObject { { "width", 60 }, { "height", 40 } } << "60"
                                    << "40" << QSize(60, 40);
        QTest::newRow("width 0, height 40: 500 mm wide")
            << QJsonObject { { "width", 0 }, { "height", 40 } } << ""
            << "40" << QSize(500, 40);
        // With neither key stored, both fields stay blank and the preview keeps the form's own 561
        // x 241 pixels.
        QTest::newRow("empty record: nothing sized") << QJsonObject() << ""
                                                     << "" << QSize();
    }
    void previewSize()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(QString, shownWidth);
        QFETCH(QString, shownHeight);
        QFETCH(QSize, previewMm);
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig(stored) };
        QCOMPARE(lineText(&dialog, "ledt_width"), shownWidth);
        QCOMPARE(lineText(&dialog, "ledt_height"), shownHeight);
        // An empty expected size means the preview was never resized, so it is compared with the
        // form's size instead of a converted one.
        QCOMPARE(child(&dialog, "widget")->size(),
            previewMm.isEmpty() ? QSize(561, 241) : pixels(&dialog, previewMm));
    }

    // The screen's millimetres as pixels: 60 x 40 mm are 226 x 151 pixels at 96 per inch.
    void millimetresAtScreenResolution()
    {
        // The fraction is dropped: 60 mm is 60 / 25.4 × 96 ≈ 226.8, giving 226, and 500 mm ≈
        // 1889.8 gives 1889.
        QCOMPARE(millimetresToPixels(60, 96), 226);
        QCOMPARE(millimetresToPixels(40, 96), 151);
        QCOMPARE(millimetresToPixels(500, 96), 1889);
    }

    void typedSizes()
    {
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig() };
        auto *width = static_cast<QLineEdit *>(child(&dialog, "ledt_width"));
        auto *height = static_cast<QLineEdit *>(child(&dialog, "ledt_height"));
        // Starting from an empty record, typing the width alone resizes the preview at once; the
        // still-blank height counts as 300 mm.
        QTest::keyClicks(width, "40");
        QCOMPARE(child(&dialog, "widget")->size(), pixels(&dialog, QSize(40, 300)));
        QTest::keyClicks(height, "30");
        QCOMPARE(child(&dialog, "widget")->size(), pixels(&dialog, QSize(40, 30)));
        // Appending x makes the width text 40x, which is not a number, so the width falls back to
        // 500 mm while the height keeps 30.
        QTest::keyClicks(width, "x");
        QCOMPARE(child(&dialog, "widget")->size(), pixels(&dialog, QSize(500, 30)));
    }

    // What the form shows for the record and what 保存 stores, number for number.
    void showsAndSaves_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<int>("shownSize");
        QTest::addColumn<int>("shownOffset");
        QTest::addColumn<QJsonObject>("saved"); // without "fontFamily", checked apart

        // Every key that saving writes, at zero: an empty record comes back with all ten, while
        // name and categoryIdList come back only when they were stored, as the last row shows.
        const QJsonObject zeros { { "width", 0 }, { "height", 0 }, { "offset", 0 },
            { "fontSzie", 0 }, { "itemNameLeft", 0 }, { "itemNameTop", 0 }, { "itemPriceLeft", 0 },
            { "itemPriceTop", 0 }, { "itemRemarkLeft", 0 }, { "itemRemarkTop", 0 } };
        QTest::newRow("empty record") << QJsonObject() << 0 << 0 << zeros;

        // Builds the expected saved record for rows that change one key away from the zeros.
        const auto zerosWith = [&zeros](const QString &key, int value) {
            QJsonObject json = zeros;
            json.insert(key, value);
            return json;
        };
        // The font size spin box holds whole numbers, so 8.5 is shown and saved as 8.
        QTest::newRow("font size 8.5 shows and saves 8")
            << QJsonObject { { "fontSzie", 8.5 } } << 8 << 0 << zerosWith("fontSzie", 8);
        // The offset spin box stops at 0 below and 99 above: -5 lands on 0 and 150 on 99, and the
        // clamped value is what gets saved.
        QTest::newRow("offset -5 shows and saves 0")
            << QJsonObject { { "offset", -5 } } << 0 << 0 << zeros;
        QTest::newRow("offset beyond the range")
            << QJsonObject { { "offset", 150 } } << 0 << 99 << zerosWith("offset", 99);

        const QJsonObject full { { "name", "Label40x30" },
            { "categoryIdList", QJsonArray { "3", "5" } }, { "width", 40 }, { "height", 30 },
            { "offset", 12 }, { "fontSzie", 9 }, { "itemNameLeft", 5 }, { "itemNameTop", 6 },
            { "itemPriceLeft", 7 }, { "itemPriceTop", 50 }, { "itemRemarkLeft", 9 },
            { "itemRemarkTop", 80 } };
        // A full record survives unchanged, name and category list included.
        QTest::newRow("every key round trip") << full << 9 << 12 << full;
    }
    void showsAndSaves()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(int, shownSize);
        QFETCH(int, shownOffset);
        QFETCH(QJsonObject, saved);
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig(stored) };
        QCOMPARE(spinValue(&dialog, "spinBox_printFontSize"), shownSize);
        QCOMPARE(spinValue(&dialog, "spinBox_printPaperOffset"), shownOffset);
        // The name and remark texts start at their stored corners; the price corner is checked in
        // dragging.
        QCOMPARE(child(&dialog, "lbl_itemName")->pos(),
            QPoint(saved.value("itemNameLeft").toInt(), saved.value("itemNameTop").toInt()));
        QCOMPARE(child(&dialog, "lbl_itemRemark")->pos(),
            QPoint(saved.value("itemRemarkLeft").toInt(), saved.value("itemRemarkTop").toInt()));

        // The click is queued before exec because exec blocks; the driver presses btn_save once
        // the modal dialog shows, and exec then returns 1 for accepted.
        auto answer = DialogDriver::clickInModal<POS_Dlg_Label_Print2>({ "btn_save" });
        QCOMPARE(dialog.exec(), 1);
        // The answer reports whether the queued click found its dialog and button, and failure
        // says why not.
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The family is whatever the combo box settled on, which differs between machines, so it
        // is compared with the box and taken out before the rest is compared.
        QJsonObject result = dialog.config().toJsonObject();
        QCOMPARE(result.take("fontFamily").toString(),
            static_cast<QFontComboBox *>(child(&dialog, "fontComboBox_printFontFamily"))
                ->currentText());
        QCOMPARE(result, saved);
    }

    void familyNotInstalledIsReplaced()
    {
        // A family name that no installed font matches.
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig(
            QJsonObject { { "fontFamily", "No Such Family 42" } }) };
        const QString current
            = static_cast<QFontComboBox *>(child(&dialog, "fontComboBox_printFontFamily"))
                  ->currentText();
        // The combo box falls back to some installed family instead of staying blank, and saving
        // stores that fallback rather than the stored name.
        QVERIFY(!current.isEmpty());
        // Clicking the save button directly, without exec, still sets the dialog's result to
        // accepted.
        QTest::mouseClick(static_cast<QPushButton *>(child(&dialog, "btn_save")), Qt::LeftButton);
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(dialog.config().getFontFamily(), current);
    }

    void fontSizeIsPixelsInThePreview()
    {
        // The stored size is set as a pixel size, not a point size, on all three preview texts.
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig(QJsonObject { { "fontSzie", 20 } }) };
        for (const char *name : { "lbl_itemName", "lbl_itemPrice", "lbl_itemRemark" })
            QCOMPARE(static_cast<QLabel *>(child(&dialog, name))->font().pixelSize(), 20);
    }

    // The grabbed point follows the mouse; the text stays inside the preview.
    void dragging()
    {
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig(QJsonObject {
            { "width", 60 }, { "height", 40 }, { "itemPriceLeft", 20 }, { "itemPriceTop", 30 } }) };
        QWidget *preview = child(&dialog, "widget");
        QWidget *price = child(&dialog, "lbl_itemPrice");
        QCOMPARE(preview->size(), pixels(&dialog, QSize(60, 40)));
        QCOMPARE(price->pos(), QPoint(20, 30));

        // Grabbed at (5, 5) inside the price text; moving to (15, 25) in the text's coordinates is
        // a shift of (10, 20), taking it from (20, 30) to (30, 50).
        mouse(price, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        mouse(price, QEvent::MouseMove, QPoint(15, 25), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(price->pos(), QPoint(30, 50));
        // Far past the right edge: its right edge on the preview's last column.
        mouse(price, QEvent::MouseMove, QPoint(900, 5), Qt::NoButton, Qt::LeftButton);
        // An x shift of 895 would carry it far off the preview, so x is clamped; y, unchanged by
        // this move, stays 50.
        QCOMPARE(price->x(), preview->width() - price->width());
        QCOMPARE(price->y(), 50);
        // Above the top.
        mouse(price, QEvent::MouseMove, QPoint(5, -300), Qt::NoButton, Qt::LeftButton);
        // A shift of -305 from y 50 is clamped at the preview's top.
        QCOMPARE(price->y(), 0);
        // Released outside the preview: later moves without a button do nothing.
        mouse(price, QEvent::MouseButtonRelease, QPoint(400, 400), Qt::LeftButton, Qt::NoButton);
        // Both the move without a button and the right-button press below are checked against this
        // position, and saving must store it.
        const QPoint released = price->pos();
        mouse(price, QEvent::MouseMove, QPoint(-50, 60), Qt::NoButton, Qt::NoButton);
        QCOMPARE(price->pos(), released);
        // A right-button press does not start a drag.
        mouse(price, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
        mouse(price, QEvent::MouseMove, QPoint(-50, 60), Qt::NoButton, Qt::RightButton);
        QCOMPARE(price->pos(), released);

        QTest::mouseClick(static_cast<QPushButton *>(child(&dialog, "btn_save")), Qt::LeftButton);
        // Saving stores the dragged position as the price text's left and top.
        QCOMPARE(dialog.config().getItemPriceLeft(), released.x());
        QCOMPARE(dialog.config().getItemPriceTop(), released.y());
    }

    void keepInside_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<QPoint>("landed");
        // Rows for keepInsidePreview against a 226 x 151 preview, the 60 x 40 mm size at 96 per
        // inch.
        QTest::newRow("inside") << QPoint(10, 10) << QSize(50, 20) << QPoint(10, 10);
        QTest::newRow("left and top") << QPoint(-4, -9) << QSize(50, 20) << QPoint(0, 0);
        // Past both far edges the text's far corner sits on the edge: 226 − 50 = 176 and 151 − 20
        // = 131.
        QTest::newRow("past the right and bottom")
            << QPoint(300, 200) << QSize(50, 20) << QPoint(176, 131);
        // A text wider than the preview is pushed left of 0: the far-edge clamp wins over the
        // near-edge one, giving 226 − 300 = −74.
        QTest::newRow("wider than the preview") << QPoint(5, 5) << QSize(300, 20) << QPoint(-74, 5);
    }
    void keepInside()
    {
        QFETCH(QPoint, to);
        QFETCH(QSize, text);
        QFETCH(QPoint, landed);
        QCOMPARE(keepInsidePreview(to, text, QSize(226, 151)), landed);
    }

    void cancelLeavesTheRecord()
    {
        // A partial record, so the check also shows that cancelling adds none of the keys saving
        // would fill with zeros.
        const QJsonObject stored { { "name", "Label40x30" }, { "width", 40 }, { "offset", 3 } };
        POS_Dlg_Label_Print2 dialog { LabelPrintConfig(stored) };
        // Edits to the form that cancelling must discard.
        static_cast<QSpinBox *>(child(&dialog, "spinBox_printPaperOffset"))->setValue(30);
        child(&dialog, "lbl_itemName")->move(40, 40);
        auto answer = DialogDriver::clickInModal<POS_Dlg_Label_Print2>({ "btn_cancel" });
        // The driver presses btn_cancel and exec returns 0 for rejected.
        QCOMPARE(dialog.exec(), 0);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        // The config handed back is exactly the stored record.
        QCOMPARE(dialog.config().toJsonObject(), stored);
    }
};

POS_TEST_MAIN(TestLabelDesigner)

#include "tst_labeldesigner.moc"
