/*
 * Checks how a Windows library name becomes the shared-object path loaded on this platform, and
 * how the loader behaves. vendorLibraryFile drops any folders and the .dll suffix from the name,
 * adds lib and .so, and places the file in the given folder, with relative folders taken under the
 * application directory. vendorLibraryPath takes that folder from the installation settings.
 * VendorLibrary loads the file and hands out its entries, giving null for a missing library or
 * entry.
 */
#include "core/deploy.h"
#include "devices/VendorLibrary.h"
#include "platform/vendorlibrary.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "testpaths.h"

#include <QtTest>

class TestVendorLibrary : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;

private slots:
    void fileOfALibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file"); // below the application directory
        QTest::newRow("beside the program") << "tlzf.dll"
                                            << ""
                                            << "libtlzf.so";
        // The suffix is dropped whatever its case, and the base name keeps its upper case.
        QTest::newRow("upper-case suffix") << "MWRF32.DLL"
                                           << ""
                                           << "libMWRF32.so";
        QTest::newRow("with ./") << "./CashBar_RTM.dll"
                                 << ""
                                 << "libCashBar_RTM.so";
        QTest::newRow("relative folder") << "newlandusb.dll"
                                         << "drivers"
                                         << "drivers/libnewlandusb.so";
        // Backslash folders are dropped too, so the file lands in the given folder and not two
        // levels above it.
        QTest::newRow("folders in the name are dropped") << "..\\..\\other\\tlzf.dll"
                                                         << "drivers"
                                                         << "drivers/libtlzf.so";
    }

    void fileOfALibrary()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QCOMPARE(Platform::vendorLibraryFile(name, folder), m_appDir.appPath(file));
    }

    void absoluteFolder()
    {
        // An absolute folder is used as it is and is not joined to the application directory.
        QCOMPARE(
            Platform::vendorLibraryFile(QStringLiteral("tlzf.dll"), QStringLiteral("/opt/pos/lib")),
            QStringLiteral("/opt/pos/lib/libtlzf.so"));
    }

    void folderFromTheInstallationSettings()
    {
        // With no setting, the folder is the application directory.
        QCOMPARE(vendorLibraryPath(QStringLiteral("mwrf32.dll")),
            m_appDir.appPath(QStringLiteral("libmwrf32.so")));
        // POS_FAKES_DIR holds the built fake libraries, so the load below finds a real file.
        Deploy::setValue(QStringLiteral("devices/libraryFolder"), QStringLiteral(POS_FAKES_DIR));
        QCOMPARE(vendorLibraryPath(QStringLiteral("mwrf32.dll")),
            QStringLiteral(POS_FAKES_DIR "/libmwrf32.so"));
        VendorLibrary library(QStringLiteral("mwrf32.dll"));
        QVERIFY(library.isLoaded());
        QVERIFY(library.entry<void (*)()>("rf_init"));
        // A name the library does not export gives a null entry rather than an error.
        QVERIFY(!library.entry<void (*)()>("rf_no_such_entry"));
        // Resets the installation settings so later tests see the default folder again.
        Deploy::reset();
    }

    void missingLibraryIsNoCrash()
    {
        VendorLibrary library(QStringLiteral("tlzf.dll")); // none beside the test program
        // A failed load leaves an object whose entries come back null, so a caller can check for
        // them instead of crashing.
        QVERIFY(!library.isLoaded());
        QVERIFY(!library.entry<void (*)()>("Trans_Str"));
    }
};

POS_TEST_GUILESS_MAIN(TestVendorLibrary)
#include "tst_vendorlibrary.moc"
