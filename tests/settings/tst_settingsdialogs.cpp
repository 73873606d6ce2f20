// The settings' dialogs through the seam's production side: the real category chooser, print
// layout dialog, label designer and file chooser, answered as a shop owner would.
#include "printing/POS_Dlg_Label_Print2.h"
#include "printing/POS_Dlg_Print_Bind_Kind.h"
#include "printing/POS_Dlg_Setting_Print.h"
#include "settings/SettingsDialogs.h"
#include "support/dialogdriver.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QtTest>
#include <memory>

class TestSettingsDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempAppDir> m_dir;

private slots:
    void init()
    {
        // The catalogue seeds big class 1 and, under it, sub class 11. The chooser test relies on
        // this link between the two.
        m_dir = std::make_unique<TempAppDir>();
        SeededCatalogue catalogue;
        QVERIFY2(catalogue.ok(), qPrintable(catalogue.error()));
        QVERIFY(catalogue.addCategory(1, "饮料", 0, 1));
        QVERIFY(catalogue.addCategory(11, "碳酸饮料", 1));
    }
    void cleanup()
    {
        // Clearing the driver stops a handler left unanswered from catching the next test's
        // dialog.
        DialogDriver::reset();
        m_dir.reset();
    }

    void categoryChooserAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("确定") << "btn_ok" << true;
        QTest::newRow("取消") << "btn_cancel" << false;
    }
    void categoryChooserAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        // The handler is armed before the call because chooseCategories blocks until the modal
        // closes. answer->ok() then reports whether the named button was found and clicked.
        auto answer = DialogDriver::clickInModal<POS_Dlg_Print_Bind_Kind>({ button });
        // "999" is not in the catalogue, and the accepted answer still contains it.
        const std::optional<QStringList> chosen
            = SettingsDialogs::create()->chooseCategories({ "11", "999" });
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(chosen.has_value(), accepted);
        if (accepted)
            // The big class is shown ticked through its bound sub class and joins the binding.
            QCOMPARE(*chosen, QStringList({ "1", "11", "999" }));
    }

    void printLayoutAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("保存") << "btn_save" << true;
        QTest::newRow("取消") << "btn_cancel" << false;
    }
    void printLayoutAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        // The dialog is opened with these values. A save must return them unchanged, and a cancel
        // returns no value.
        PrintConfig config;
        config.setName("厨房打印机");
        config.setCategoryIdList({ "11" });
        config.setWidth(58);
        auto answer = DialogDriver::clickInModal<POS_Dlg_Setting_Print>({ button });
        const std::optional<PrintConfig> edited
            = SettingsDialogs::create()->editPrintLayout(config);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(edited.has_value(), accepted);
        if (!accepted)
            return;
        QCOMPARE(edited->getName(), QStringLiteral("厨房打印机"));
        QCOMPARE(edited->getCategoryIdList(), QStringList { "11" });
        QCOMPARE(edited->getWidth(), 58);
    }

    // The label designer takes the same button names, btn_save and btn_cancel, as the print layout
    // dialog.
    void labelDesignerAnswers_data() { printLayoutAnswers_data(); }
    void labelDesignerAnswers()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        LabelPrintConfig config;
        config.setName("标签打印机");
        config.setCategoryIdList({ "11" });
        config.setHeight(30);
        auto answer = DialogDriver::clickInModal<POS_Dlg_Label_Print2>({ button });
        const std::optional<LabelPrintConfig> edited
            = SettingsDialogs::create()->editLabelLayout(config);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(edited.has_value(), accepted);
        if (!accepted)
            return;
        QCOMPARE(edited->getName(), QStringLiteral("标签打印机"));
        QCOMPARE(edited->getCategoryIdList(), QStringList { "11" });
        QCOMPARE(edited->getHeight(), 30);
    }

    void pictureChooserAnswers_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void pictureChooserAnswers()
    {
        QFETCH(bool, accepted);
        // Three real PNG files give the chooser something to pick; the accepted answer picks c
        // before a, and the result keeps that typed order.
        const QString folder = m_dir->appPath("pick");
        QVERIFY(QDir().mkpath(folder));
        for (const char *name : { "a.png", "b.png", "c.png" }) {
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(folder + "/" + name, "PNG"));
        }
        QWidget owner;
        auto answer
            = DialogDriver::onModal<QFileDialog>([&](QFileDialog *dialog, DialogDriver::Answer &) {
                  QCOMPARE(dialog->parentWidget(), &owner);
                  QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
                  QCOMPARE(dialog->viewMode(), QFileDialog::List);
                  if (!accepted) {
                      dialog->reject();
                      return;
                  }
                  // Typed as a shop owner would pick two files.
                  dialog->findChild<QLineEdit *>("fileNameEdit")
                      ->setText(QStringLiteral("\"%1/c.png\" \"%1/a.png\"").arg(folder));
                  static_cast<QDialog *>(dialog)->accept(); // runs the chooser's own check
              });
        const QStringList chosen = SettingsDialogs::create()->choosePictureFiles(&owner);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        const QStringList expected
            = accepted ? QStringList { folder + "/c.png", folder + "/a.png" } : QStringList();
        QCOMPARE(chosen, expected);
    }

    void aFactoryReplacesTheDialogs()
    {
        // A subclass that overrides only chooseCategories, to show that the factory's object
        // replaces the real dialog.
        struct Scripted : SettingsDialogs
        {
            std::optional<QStringList> chooseCategories(const QStringList &) override
            {
                return QStringList { "7" };
            }
        };
        // After setFactory, create returns the Scripted object. An empty factory restores the real
        // dialogs, which the cancel click then answers.
        SettingsDialogs::setFactory([] { return std::make_unique<Scripted>(); });
        QCOMPARE(SettingsDialogs::create()->chooseCategories({}).value_or(QStringList()),
            QStringList { "7" });
        SettingsDialogs::setFactory({});
        auto answer = DialogDriver::clickInModal<POS_Dlg_Print_Bind_Kind>({ "btn_cancel" });
        QVERIFY(!SettingsDialogs::create()->chooseCategories({}).has_value());
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
    }
};

POS_TEST_MAIN(TestSettingsDialogs)

#include "tst_settingsdialogs.moc"
