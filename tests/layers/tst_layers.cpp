// The folders under src/ are layers: a file includes headers of its own folder and of folders below
// it, never of a folder above it or beside it on the same step. This keeps the widget-free parts
// buildable and testable without the screens, and keeps dependency circles from coming back. The
// till is two libraries (src/CMakeLists.txt): a file of the widget-free one never includes a file
// of the widgets library, even one of a folder below.
#include "layers/layerorder.h"
#include "support/guilesssetup.h"
#include "testpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Which library each source file compiles into, as src/CMakeLists.txt says: the folders of
// POS_WIDGET_FREE_SUBSYSTEMS but for POS_WIDGET_FILES, and the files of POS_WIDGET_FREE_FILES, are
// widget-free. Files are named by their path without extension.
struct Libraries
{
    QStringList widgetFreeFolders;
    QStringList widgetFiles;
    QStringList widgetFreeFiles;

    static QStringList cmakeList(const QString &text, const QString &name)
    {
        const QRegularExpression list(QStringLiteral("set\\(%1\\s+([^)]*)\\)").arg(name));
        const QRegularExpressionMatch match = list.match(text);
        return match.captured(1).split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    static Libraries fromCMake(const QString &text)
    {
        return { cmakeList(text, QStringLiteral("POS_WIDGET_FREE_SUBSYSTEMS")),
            cmakeList(text, QStringLiteral("POS_WIDGET_FILES")),
            cmakeList(text, QStringLiteral("POS_WIDGET_FREE_FILES")) };
    }
    bool isWidgetFree(const QString &relative) const
    {
        const QString stem = relative.left(relative.lastIndexOf(QLatin1Char('.')));
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        return (widgetFreeFolders.contains(folder) && !widgetFiles.contains(stem))
            || widgetFreeFiles.contains(stem);
    }
};

// The source files below `sourceRoot` (".h", ".cpp", ".c"), as paths relative to it.
QStringList sourceFiles(const QString &sourceRoot)
{
    QStringList files;
    const QDir root(sourceRoot);
    QDirIterator it(
        sourceRoot, { "*.h", "*.cpp", "*.c" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    return files;
}

// The lines of a source file; a file that cannot be read is a violation of its own.
bool sourceLines(
    const QString &sourceRoot, const QString &relative, QStringList *lines, QStringList *violations)
{
    QFile file(QDir(sourceRoot).filePath(relative));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *violations << QStringLiteral("%1: cannot be read").arg(relative);
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd())
        *lines << in.readLine();
    return true;
}

// One include line that breaks the order, as "<file>:<line>: <include> (<why>)". Quoted and
// angle-bracket includes both count: src/ is on the include path, so <sales/x.h> reaches the sales
// screen as surely as "sales/x.h" does. An angle include of a folder that is not a layer
// (<QtCore/QString>, <curl/curl.h>) is a system header; a folder of src/ outside the layers is
// reported on its own.
QStringList layerViolations(const QString &sourceRoot, const Libraries &libraries)
{
    static const QRegularExpression includeLine(
        QStringLiteral("^\\s*#\\s*include\\s+(?:\"([^\"/]+)/[^\"]*\"|<([^>/]+)/[^>]*>)"));
    QStringList violations;
    for (const QString &relative : sourceFiles(sourceRoot)) {
        const int slash = relative.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue; // main.cpp and the precompiled header sit above every folder
        const QString folder = relative.left(slash);
        if (folder == QLatin1String("resources"))
            continue;
        const int folderStep = stepOf(folder);
        if (folderStep < 0) {
            violations << QStringLiteral("%1: folder \"%2\" has no place in the layers")
                              .arg(relative, folder);
            continue;
        }
        QStringList lines;
        if (!sourceLines(sourceRoot, relative, &lines, &violations))
            continue;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            const QRegularExpressionMatch match = includeLine.match(line);
            if (!match.hasMatch())
                continue;
            const bool angle = match.capturedLength(1) == 0;
            const QString target = angle ? match.captured(2) : match.captured(1);
            if (angle && stepOf(target) < 0)
                continue;
            const int targetStep = stepOf(target);
            const QString header = line.section(QRegularExpression(QStringLiteral("[\"<>]")), 1, 1);
            QString why;
            if (target == folder || (targetStep >= 0 && targetStep < folderStep)) {
                if (!libraries.isWidgetFree(relative) || libraries.isWidgetFree(header))
                    continue;
                why = QStringLiteral("a file of the widgets library");
            } else if (targetStep < 0)
                why = QStringLiteral("no such layer");
            else if (targetStep > folderStep)
                why = QStringLiteral("a layer above");
            else if (targetStep == folderStep)
                why = QStringLiteral("a layer on the same step");
            violations << QStringLiteral("%1:%2: %3 (%4)")
                              .arg(relative)
                              .arg(i + 1)
                              .arg(line.trimmed(), why);
        }
    }
    violations.sort();
    return violations;
}

// Every line outside the storage layer that reaches SQLite directly, and every line outside the
// object wrapper that names its exception, as "<file>:<line>: <text>": storage is reached through
// its one layer, and nothing throws across a table's interface.
QStringList storageViolations(const QString &sourceRoot)
{
    static const QRegularExpression direct(QStringLiteral("sqlite3_|<sqlite3\\.h>"));
    static const QStringList wrapper { QStringLiteral("storage/CppSQLite3.h"),
        QStringLiteral("storage/CppSQLite3.cpp") };
    QStringList violations;
    for (const QString &relative : sourceFiles(sourceRoot)) {
        const bool inStorage = relative.startsWith(QLatin1String("storage/"));
        QStringList lines;
        if (!sourceLines(sourceRoot, relative, &lines, &violations))
            continue;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            if ((!inStorage && line.contains(direct))
                || (!wrapper.contains(relative) && line.contains("CppSQLite3Exception")))
                violations
                    << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(line.trimmed());
        }
    }
    violations.sort();
    return violations;
}

// The libraries as src/CMakeLists.txt divides them.
Libraries sourceLibraries()
{
    QFile cmake(QStringLiteral(POS_SOURCE_DIR "/src/CMakeLists.txt"));
    if (!cmake.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return Libraries::fromCMake(QString::fromUtf8(cmake.readAll()));
}

// The columns of a table of fixture files: one file, its text, and the violation expected of it.
void addFixtureColumns()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected"); // empty: allowed
}

void fixtureRow(const char *name, const char *file, const char *text, const char *expected)
{
    QTest::newRow(name) << QString::fromLatin1(file) << QByteArray(text)
                        << QString::fromLatin1(expected);
}

// A small source tree in a temporary folder.
class FixtureTree
{
public:
    void add(const QString &relativePath, const QByteArray &text)
    {
        const QString path = dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString root() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void sourceTreeKeepsTheLayers()
    {
        const QString src = QStringLiteral(POS_SOURCE_DIR "/src");
        QVERIFY(QFileInfo(src + QStringLiteral("/main.cpp")).isFile());
        const QStringList violations = layerViolations(src, sourceLibraries());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // The widget-free library is the bottom of the layers; the files its lists name exist.
    void librariesNameWhatExists()
    {
        const Libraries libraries = sourceLibraries();
        QCOMPARE(libraries.widgetFreeFolders,
            QStringList({ "platform", "core", "records", "session", "storage", "orders", "api" }));
        const QDir src(QStringLiteral(POS_SOURCE_DIR "/src"));
        for (const QString &stem : libraries.widgetFiles + libraries.widgetFreeFiles) {
            const bool exists = QFileInfo(src.filePath(stem + QStringLiteral(".h"))).isFile()
                || QFileInfo(src.filePath(stem + QStringLiteral(".cpp"))).isFile();
            QVERIFY2(exists, qPrintable(stem));
        }
        for (const QString &stem : libraries.widgetFiles)
            QVERIFY2(libraries.widgetFreeFolders.contains(stem.section(QLatin1Char('/'), 0, 0)),
                qPrintable(stem));
        for (const QString &stem : libraries.widgetFreeFiles)
            QVERIFY2(!libraries.widgetFreeFolders.contains(stem.section(QLatin1Char('/'), 0, 0)),
                qPrintable(stem));
    }

    void everyFolderHasItsPlace()
    {
        const QDir src(QStringLiteral(POS_SOURCE_DIR "/src"));
        const QStringList folders = src.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!folders.isEmpty());
        for (const QString &folder : folders) {
            QVERIFY2(
                folder == QLatin1String("resources") || stepOf(folder) >= 0, qPrintable(folder));
        }
    }

    // The layers name exactly the folders that exist, and the build compiles exactly those.
    void layerListMatchesTheFolders()
    {
        const QDir src(QStringLiteral(POS_SOURCE_DIR "/src"));
        QStringList folders = src.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders.removeAll(QStringLiteral("resources"));
        folders.sort();
        QStringList layered;
        for (const QStringList &step : LAYERS)
            layered << step;
        layered.sort();
        QCOMPARE(layered, folders);

        QFile cmake(src.filePath(QStringLiteral("CMakeLists.txt")));
        QVERIFY(cmake.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(cmake.readAll());
        static const QRegularExpression subsystems(
            QStringLiteral("set\\(POS_SUBSYSTEMS\\s+([^)]*)\\)"));
        const QRegularExpressionMatch match = subsystems.match(text);
        QVERIFY(match.hasMatch());
        QStringList built = match.captured(1).split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        built.sort();
        QCOMPARE(built, folders);
    }

    void storageIsReachedThroughItsLayer()
    {
        const QStringList violations = storageViolations(QStringLiteral(POS_SOURCE_DIR "/src"));
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void fixtureStorageAccess_data()
    {
        addFixtureColumns();
        const auto row = fixtureRow;
        row("raw call in storage", "storage/a.cpp", "sqlite3_step(statement);\n", "");
        row("wrapper throws", "storage/CppSQLite3.cpp", "throw CppSQLite3Exception(1, \"x\");\n",
            "");
        row("raw call above storage", "checkout/a.cpp", "int x;\n  sqlite3_busy_timeout(db, 0);\n",
            "checkout/a.cpp:2: sqlite3_busy_timeout(db, 0);");
        row("engine header above storage", "core/a.cpp", "#include <sqlite3.h>\n",
            "core/a.cpp:1: #include <sqlite3.h>");
        row("exception caught outside the wrapper", "config/a.cpp",
            "} catch (const CppSQLite3Exception &e) {\n",
            "config/a.cpp:1: } catch (const CppSQLite3Exception &e) {");
        row("exception named by a table class", "storage/PosBankTable.h",
            "// Failures throw CppSQLite3Exception.\n",
            "storage/PosBankTable.h:1: // Failures throw CppSQLite3Exception.");
        row("the layer's own names above storage", "sales/a.cpp",
            "SqlStatement select = db.prepare(sql);\n", "");
    }

    void fixtureStorageAccess()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);

        FixtureTree tree;
        tree.add(
            QStringLiteral("storage/SqlConnection.cpp"), "sqlite3_open_v2(path, &db, 0, 0);\n");
        tree.add(file, text);
        const QStringList violations = storageViolations(tree.root());
        QCOMPARE(violations, expected.isEmpty() ? QStringList() : QStringList { expected });
    }

    void fixtureInclude_data()
    {
        addFixtureColumns();
        const auto row = fixtureRow;
        row("same folder", "storage/a.cpp", "#include \"storage/b.h\"\n", "");
        row("folder below", "checkout/a.cpp", "#include \"orders/b.h\"\n", "");
        row("bottom to top skipped layers", "app/a.cpp", "#include \"platform/b.h\"\n", "");
        row("generated form and system headers", "sales/a.cpp",
            "#include \"ui_POS_Dlg_Main2.h\"\n#include <QtCore/QString>\n", "");
        row("upward include", "storage/a.cpp", "#include \"sales/POS_Dlg_Main2.h\"\n",
            "storage/a.cpp:1: #include \"sales/POS_Dlg_Main2.h\" (a layer above)");
        row("upward angle include", "storage/a.cpp", "#include <sales/POS_Dlg_Main2.h>\n",
            "storage/a.cpp:1: #include <sales/POS_Dlg_Main2.h> (a layer above)");
        row("angle include beside", "cart/a.h", "#include <takeaway/b.h>\n",
            "cart/a.h:1: #include <takeaway/b.h> (a layer on the same step)");
        row("angle include below", "sales/a.cpp", "#include <core/clock.h>\n", "");
        row("system headers with folders", "storage/a.cpp",
            "#include <curl/curl.h>\n#include <openssl/evp.h>\n#include <QtWidgets/QWidget>\n", "");
        row("upward include after others", "core/a.h",
            "#pragma once\n#include \"platform/p.h\"\n  #  include \"session/POS_App.h\"\n",
            "core/a.h:3: #  include \"session/POS_App.h\" (a layer above)");
        row("same step", "cart/a.cpp", "#include \"takeaway/b.h\"\n",
            "cart/a.cpp:1: #include \"takeaway/b.h\" (a layer on the same step)");
        row("unknown target", "api/a.cpp", "#include \"gui/b.h\"\n",
            "api/a.cpp:1: #include \"gui/b.h\" (no such layer)");
        row("unknown folder", "widgets/a.cpp", "#include \"core/b.h\"\n",
            "widgets/a.cpp: folder \"widgets\" has no place in the layers");
        row("widget-free file includes a widget file below", "api/a.cpp",
            "#include \"core/placement.h\"\n",
            "api/a.cpp:1: #include \"core/placement.h\" (a file of the widgets library)");
        row("widget-free file includes a widget file beside it", "core/a.cpp",
            "#include <core/placement.h>\n",
            "core/a.cpp:1: #include <core/placement.h> (a file of the widgets library)");
        row("listed widget-free file includes a dialog of its folder", "devices/TlApi.cpp",
            "#include \"devices/POS_Dlg_Bank_Universal.h\"\n",
            "devices/TlApi.cpp:1: #include \"devices/POS_Dlg_Bank_Universal.h\" (a file of the "
            "widgets library)");
        row("widget file includes widget-free files", "devices/POS_Dlg_Bank_Universal.cpp",
            "#include \"devices/TlApi.h\"\n#include \"core/clock.h\"\n", "");
        row("widget file of a widget-free folder", "core/placement.cpp",
            "#include \"core/placement.h\"\n", "");
    }

    void fixtureInclude()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);

        FixtureTree tree;
        tree.add(QStringLiteral("main.cpp"), "#include \"app/startup.h\"\n");
        tree.add(QStringLiteral("core/ok.h"), "#include \"platform/platform.h\"\n");
        tree.add(file, text);
        const Libraries libraries { { "platform", "core", "records", "session", "storage", "orders",
                                        "api" },
            { "core/placement" }, { "devices/TlApi" } };
        const QStringList violations = layerViolations(tree.root(), libraries);
        QCOMPARE(violations, expected.isEmpty() ? QStringList() : QStringList { expected });
    }
};

POS_TEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
