/*
 * Tests POS_Dlg_Keyboard3, the letter-and-digit entry pad, by clicking its named buttons through
 * DialogDriver, mostly inside modal handlers that run while exec() is blocking.
 * configureCardReader writes or removes pos.config to switch card reading on or off.
 * FakeCardReaderFactory records each reader the pad starts, so tests can present cards and check
 * its port, key, mode and thread state. cleanup() resets DialogDriver, removes the config and
 * clears the tenant id source after each test function, so no test inherits a reader or a key. The
 * slots cover titles per mode, key rules, painting inside the entry frame, endings, the
 * empty-entry message, card reads and how closing the pad treats a reader thread.
 */
#include "devices/POS_CardReader.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "support/dialogdriver.h"
#include "support/fakecardreader.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Returns nullptr when the pad has no ledt_show.
QLineEdit *entry(QWidget *pad)
{
    return pad->findChild<QLineEdit *>(QStringLiteral("ledt_show"));
}

// Presses pad keys for a space-separated script: a letter, digit or "dot" names its key
// (btn_A, btn_7, btn_dot); "del" is 删除 and "clr" the clear key.
void press(QWidget *pad, const QString &script, DialogDriver::Answer &answer)
{
    // SkipEmptyParts absorbs the trailing space that typedTextShowsInsideTheFrame leaves after its
    // last key.
    const QStringList tokens = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        // Letter and digit tokens map directly, so "A" is btn_A and "7" is btn_7; only del and clr
        // are renamed.
        QString name = QStringLiteral("btn_") + token;
        if (token == QLatin1String("del"))
            name = QStringLiteral("btn_delete");
        else if (token == QLatin1String("clr"))
            name = QStringLiteral("btn_clear");
        // clickButton records a problem in answer, and callers check answer.failure after the
        // whole script.
        DialogDriver::clickButton(pad, name, answer);
    }
}

// Writes or removes the card reader model in "pos.config" of the working directory, which the pad
// reads anew each time it opens.
void configureCardReader(bool on)
{
    // A relative name, so the file is written in the process's current directory.
    QFile config(QStringLiteral("pos.config"));
    if (!on) {
        // QFile::remove on a file that does not exist just returns false, which is ignored here,
        // so cleanup can always call this.
        config.remove();
        return;
    }
    // WriteOnly truncates any earlier content. The file is closed when config goes out of scope.
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromUtf8(R"({"CONFIG_CARD_READER_TYPE":"明泰URF"})").toUtf8());
}

} // namespace

class TestKeyboard3 : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;

private slots:
    void cleanup()
    {
        DialogDriver::reset();
        configureCardReader(false);
        // An empty function clears the tenant id source set by cardReadConfirmsThePadWithItsData.
        POS_Dlg_Keyboard3::setTenantIdSource({});
    }

    void modesChooseTitleAndWalkInKey_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("walkIn");
        // Only the member mode, 0, shows the walk-in key.
        QTest::newRow("member") << 0 << QString::fromUtf8("请输入完整的会员卡号或者手机号") << true;
        QTest::newRow("payment code") << 1 << QString::fromUtf8("请输入付款码") << false;
        QTest::newRow("amount") << 2 << QString::fromUtf8("请输入金额") << false;
    }

    void modesChooseTitleAndWalkInKey()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(bool, walkIn);
        POS_Dlg_Keyboard3 pad(mode);
        QCOMPARE(pad.findChild<QLabel *>(QStringLiteral("lbl_title"))->text(), title);
        QCOMPARE(pad.findChild<QPushButton *>(QStringLiteral("btn_normal_customer"))->isHidden(),
            !walkIn);
        // The dot key is hidden in every mode, and the entry starts empty, unlike Keyboard2's "0".
        QVERIFY(pad.findChild<QPushButton *>(QStringLiteral("btn_dot"))->isHidden());
        QVERIFY(entry(&pad)->text().isEmpty());
        // Codes and numbers only: nothing composes text through an input method.
        QVERIFY(!entry(&pad)->testAttribute(Qt::WA_InputMethodEnabled));
    }

    void keyRules_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        auto row = [](const char *name, const char *keys, const char *shown) {
            QTest::newRow(name) << QString::fromUtf8(keys) << QString::fromUtf8(shown);
        };
        row("letters and digits", "Q W 1 A 9 M", "QW1A9M");
        // Delete on an empty entry puts "0" in it instead of leaving it empty.
        row("delete on empty gives zero", "del", "0");
        row("zero left by delete is replaced", "del A", "A");
        // A typed leading 0 is replaced by the next key, so "0 5" gives "5".
        row("typed zero is replaced once", "0 5", "5");
        // After a delete, only the first following key replaces, so here the 0 survives and the
        // result is "05", unlike the plain "0 5".
        row("delete re-arms the replacement once", "0 5 del 0 5", "05");
        // Clear empties the entry but does not arm the replacement, so the following "0 5" keeps
        // its zero.
        row("clear does not re-arm", "0 5 clr 0 5", "05");
        row("delete last character", "A S D del", "AS");
        // Clear leaves an empty entry, not "0" as delete does.
        row("clear empties", "A 1 clr", "");
    }

    void keyRules()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        POS_Dlg_Keyboard3 pad(0);
        pad.show();
        DialogDriver::Answer answer;
        press(&pad, keys, answer);
        QVERIFY2(answer.failure.isEmpty(), qPrintable(answer.failure));
        QCOMPARE(pad.text(), shown);
    }

    // What the cashier types shows inside the entry's frame from the first key on, in every mode,
    // also once the text is longer than the entry.
    void typedTextShowsInsideTheFrame_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("length");
        // Indexed by mode number, for the row names only.
        const char *const modes[] = { "member", "payment code", "amount" };
        for (int mode = 0; mode < 3; ++mode) {
            // Each digit is one key, and 32 cycles twice through the 16-digit string.
            for (int length : { 1, 8, 32 }) {
                QTest::addRow("%s, %d characters", modes[mode], length) << mode << length;
            }
        }
    }

    void typedTextShowsInsideTheFrame()
    {
        QFETCH(int, mode);
        QFETCH(int, length);
        POS_Dlg_Keyboard3 pad(mode);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        QLineEdit *line = entry(&pad);
        // label_2 is the frame drawn around the entry; the test fails if it is missing.
        const QWidget *frame = pad.findChild<QWidget *>(QStringLiteral("label_2"));
        QVERIFY(frame);
        // Inside the frame's 1-pixel border, in the pad's coordinates.
        const QRect inside
            = QRect(frame->mapTo(&pad, QPoint(0, 0)), frame->size()).adjusted(1, 1, -1, -1);
        // The picture before typing, compared pixel by pixel with the one after.
        const QImage before = pad.grab().toImage();

        const QString digits = QStringLiteral("8800000123456789");
        QString keys;
        for (int i = 0; i < length; ++i)
            keys += digits.at(i % digits.size()) + QLatin1Char(' ');
        DialogDriver::Answer answer;
        press(&pad, keys, answer);
        QVERIFY2(answer.failure.isEmpty(), qPrintable(answer.failure));
        QCOMPARE(pad.text().size(), length);

        // Where the typing changed the picture of the pad.
        const QImage after = pad.grab().toImage();
        // Equal sizes keep the pixel coordinates of both images aligned.
        QCOMPARE(after.size(), before.size());
        // Starts as a null rectangle and grows to the bounding box of every changed pixel, because
        // |= forms the union.
        QRect changed;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        // The insertion point after the last character (the middle of the cursor's rectangle,
        // which reaches a few pixels beyond it) is inside the frame. The entry scrolls its text as
        // it paints, so this is asked after the picture.
        const QRect cursor = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor rectangle is in the entry's coordinates, so it is mapped into the pad's
        // coordinates to compare with inside.
        const QPoint insertion = line->mapTo(&pad, cursor.center());
        QVERIFY2(inside.contains(insertion),
            qPrintable(QStringLiteral("cursor at %1,%2 outside the frame %3,%4 %5x%6")
                           .arg(insertion.x())
                           .arg(insertion.y())
                           .arg(inside.x())
                           .arg(inside.y())
                           .arg(inside.width())
                           .arg(inside.height())));

        // Every pixel the typing changed lies inside the frame, and they span the typed text (or
        // the whole entry, for a text longer than it); glyphs are narrower than their advance, so
        // one character's width of slack at each end.
        QVERIFY2(!changed.isEmpty(), "the typed text is not drawn");
        // The whole bounding box of changes must lie inside the frame, so nothing was drawn over
        // or outside the border.
        QVERIFY(inside.contains(changed));
        const QFontMetrics metrics = line->fontMetrics();
        // Two average character widths, one for each end of the text.
        const int slack = 2 * metrics.averageCharWidth();
        // Example: a text advance of 400 on a 300-pixel entry expects at least 300 minus the
        // slack.
        const int expected = std::min(metrics.horizontalAdvance(pad.text()), line->width()) - slack;
        QVERIFY2(changed.width() >= expected,
            qPrintable(QStringLiteral("%1 pixels of text drawn, %2 expected")
                           .arg(changed.width())
                           .arg(expected)));
    }

    void endings_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        auto row = [](const char *name, const char *keys, const char *ending, int result,
                       const char *text) {
            QTest::newRow(name) << QString::fromUtf8(keys) << QString::fromUtf8(ending) << result
                                << QString::fromUtf8(text);
        };
        // The result is 1 for a confirmed entry and 0 otherwise.
        row("OK", "1 3 8 A", "btn_OK", 1, "138A");
        // "del" leaves "0", which counts as content, so OK accepts it.
        row("OK on a lone zero", "del", "btn_OK", 1, "0");
        row("enter on the keyboard", "8 8", "return", 1, "88");
        row("walk-in", "1 2", "btn_normal_customer", 1, "散客");
        // Only the close key empties the text; escape and closing the window keep what was typed.
        row("close key empties", "1 2", "btn_close", 0, "");
        row("escape keeps the text", "1 2", "escape", 0, "12");
        row("window closed keeps the text", "1 2", "close", 0, "12");
    }

    void endings()
    {
        QFETCH(QString, keys);
        QFETCH(QString, ending);
        QFETCH(int, result);
        QFETCH(QString, text);
        // Captured inside the handler, while the pad is open, and compared after exec() returns.
        QWidget *focused = nullptr;
        auto answer = DialogDriver::onModal<POS_Dlg_Keyboard3>(
            [&](POS_Dlg_Keyboard3 *pad, DialogDriver::Answer &answer) {
                press(pad, keys, answer);
                focused = pad->focusWidget(); // the keys leave the focus in the entry
                // Return and escape go to the entry itself, where the focus is, not to the pad.
                if (ending == QLatin1String("return"))
                    QTest::keyClick(entry(pad), Qt::Key_Return);
                else if (ending == QLatin1String("escape"))
                    QTest::keyClick(entry(pad), Qt::Key_Escape);
                else if (ending == QLatin1String("close"))
                    pad->close();
                else
                    DialogDriver::clickButton(pad, ending, answer);
            });
        POS_Dlg_Keyboard3 pad(0);
        QCOMPARE(pad.exec(), result);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(pad.text(), text);
        QCOMPARE(focused, entry(&pad));
    }

    // Three handlers are queued, in the order the pad will need them: OK on the empty entry, the
    // message that follows, then typing A and OK.
    void emptyEntryIsRefusedWithAMessage()
    {
        TempAppDir dir;
        auto confirm = DialogDriver::clickInModal<POS_Dlg_Keyboard3>({ "btn_OK" });
        auto message = DialogDriver::answerMessage();
        bool stillOpen = false;
        auto close = DialogDriver::onModal<POS_Dlg_Keyboard3>(
            [&](POS_Dlg_Keyboard3 *pad, DialogDriver::Answer &answer) {
                // The pad is still shown after the message, so the refusal did not end it.
                stillOpen = pad->isVisible();
                press(pad, QStringLiteral("A"), answer);
                DialogDriver::clickButton(pad, QStringLiteral("btn_OK"), answer);
            });
        POS_Dlg_Keyboard3 pad(1);
        // exec() returns 1 only after the second OK, with A entered.
        QCOMPARE(pad.exec(), 1);
        QVERIFY2(confirm->ok(), qPrintable(confirm->failure));
        QVERIFY2(message->ok(), qPrintable(message->failure));
        QCOMPARE(message->title, QString::fromUtf8("提示"));
        QCOMPARE(message->text, QString::fromUtf8("请输入查询内容！！！！"));
        QVERIFY(close->ok());
        QVERIFY(stillOpen);
        QCOMPARE(pad.text(), QStringLiteral("A"));
    }

    void noReaderConfiguredStartsNone()
    {
        // Without pos.config the pad starts no reader at all.
        FakeCardReaderFactory readers;
        POS_Dlg_Keyboard3 pad(0);
        QCOMPARE(readers.count(), 0);
    }

    void cardReadConfirmsThePadWithItsData_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("member") << 0;
        QTest::newRow("payment code") << 1;
    }

    void cardReadConfirmsThePadWithItsData()
    {
        QFETCH(int, mode);
        configureCardReader(true);
        POS_Dlg_Keyboard3::setTenantIdSource([] { return QStringLiteral("A1B2C3"); });
        // Set to 5000 here, so that the later check for -1 shows the pad itself set the reader's
        // time-out.
        POS_CardReader::setTimeOut(5000);
        FakeCardReaderFactory readers;

        auto answer = DialogDriver::onModal<POS_Dlg_Keyboard3>(
            [&](POS_Dlg_Keyboard3 *pad, DialogDriver::Answer &answer) {
                // The typed "99" must be replaced by the card's data.
                press(pad, QStringLiteral("9 9"), answer); // replaced by the card
                // A failed attempt comes first and must not end the pad; only the successful read
                // does.
                readers.last()->presentCard(false, QString::fromUtf8("寻卡请求失败!"), QString());
                readers.last()->presentCard(
                    true, QString::fromUtf8("读取数据成功!"), QStringLiteral("6200123456"));
            });
        POS_Dlg_Keyboard3 pad(mode);
        QCOMPARE(readers.count(), 1);
        FakeCardReader *reader = readers.last();
        // The reader is started on port 1, in mode 1, with the tenant id from the source as its
        // key.
        QCOMPARE(reader->port(), 1);
        QCOMPARE(reader->key(), QStringLiteral("A1B2C3"));
        QCOMPARE(reader->mode(), 1);
        QCOMPARE(POS_CardReader::timeOut(), -1);
        QVERIFY(reader->isRunning());

        QCOMPARE(pad.exec(), 1);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(pad.text(), QStringLiteral("6200123456"));
        // The reader's status message is shown as the entry's placeholder.
        QCOMPARE(entry(&pad)->placeholderText(), QString::fromUtf8("读取数据成功!"));
        // wait() returns true once the reader thread has finished.
        QVERIFY(reader->wait(5000)); // the reader ends after its successful read
    }

    void failedAttemptOnlyShowsTheReadersStatus()
    {
        configureCardReader(true);
        FakeCardReaderFactory readers;
        POS_Dlg_Keyboard3 pad(0);
        pad.show();
        readers.last()->presentCard(false, QString::fromUtf8("认证密码失败!"), QString());
        // QTRY because the reader's report reaches the GUI thread only through the event loop.
        QTRY_COMPARE(entry(&pad)->placeholderText(), QString::fromUtf8("认证密码失败!"));
        QVERIFY(pad.isVisible());
        QVERIFY(pad.text().isEmpty());
        // After a failed attempt the same reader keeps running.
        QVERIFY(readers.last()->isRunning()); // it tries again
    }

    void emptyCardReadShowsTheMessage()
    {
        TempAppDir dir;
        configureCardReader(true);
        FakeCardReaderFactory readers;
        auto present = DialogDriver::onModal<POS_Dlg_Keyboard3>(
            [&](POS_Dlg_Keyboard3 *, DialogDriver::Answer &) {
                // A successful read with empty data, which the pad treats like confirming an empty
                // entry.
                readers.last()->presentCard(true, QString::fromUtf8("读取数据成功!"), QString());
            });
        auto message = DialogDriver::answerMessage();
        auto close = DialogDriver::clickInModal<POS_Dlg_Keyboard3>({ "btn_close" });
        POS_Dlg_Keyboard3 pad(0);
        // The message does not end the pad; the queued close key gives result 0.
        QCOMPARE(pad.exec(), 0);
        QVERIFY(present->ok());
        QVERIFY2(message->ok(), qPrintable(message->failure));
        QCOMPARE(message->text, QString::fromUtf8("请输入查询内容！！！！"));
        QVERIFY2(close->ok(), qPrintable(close->failure));
    }

    void closingThePadNeverWaitsForTheReader_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("goneWithPad");
        // A reader that sees the stop ends within the pad's wait and goes with the pad.
        QTest::newRow("waiting for a card") << "waiting" << true;
        // Its report waits for the GUI thread, which processes no events here; closing the pad
        // releases it before the wait.
        QTest::newRow("blocked on its result") << "blocked" << true;
        // Not terminated: it goes on until the device call returns, then deletes itself.
        QTest::newRow("hanging in the device") << "hanging" << false;
    }

    void closingThePadNeverWaitsForTheReader()
    {
        QFETCH(QString, reader);
        QFETCH(bool, goneWithPad);
        configureCardReader(true);
        FakeCardReaderFactory readers;
        // QPointer becomes null when the reader is deleted, so fake.isNull() shows whether it went
        // with the pad.
        QPointer<FakeCardReader> fake;
        QElapsedTimer took;
        {
            POS_Dlg_Keyboard3 pad(0);
            fake = readers.last();
            QVERIFY(fake->isRunning());
            if (reader == QLatin1String("hanging")) {
                fake->hangInDevice();
                // Waits until the fake is inside its device call, so the pad closes while the call
                // hangs.
                QVERIFY(fake->waitUntilHung());
            } else if (reader == QLatin1String("blocked")) {
                fake->presentCard(false, QString::fromUtf8("读取数据失败!"), QString());
                QElapsedTimer waited;
                waited.start();
                // Polls for up to 5 seconds until the reader has sent one report. Without an event
                // loop here, the report stays undelivered.
                while (fake->attemptsReported() < 1 && waited.elapsed() < 5000)
                    QThread::msleep(1);
                QCOMPARE(fake->attemptsReported(), 1);
                // Gives a queued delivery a moment, then checks that the placeholder is still
                // empty.
                QThread::msleep(20);
                QVERIFY(entry(&pad)->placeholderText().isEmpty()); // not delivered yet
            }
            // Starts timing just before the scope ends, so only the pad's destruction is measured.
            took.start();
        }
        // Destroying the pad took under a second in every case, even with a hanging reader.
        QVERIFY(took.elapsed() < 1000);
        QCOMPARE(fake.isNull(), goneWithPad);
        if (!goneWithPad) {
            QVERIFY(fake->isRunning());
            // The hanging reader outlives the pad with no parent and still running.
            QVERIFY(!fake->parent());
            fake->release();
            // Releasing the device call lets it finish, after which it deletes itself and the
            // QPointer becomes null.
            QTRY_VERIFY(!fake);
        }
    }
};

POS_TEST_MAIN(TestKeyboard3)
#include "tst_keyboard3.moc"
