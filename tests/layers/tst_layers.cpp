// The folders under src/ are layers: a file includes headers of its own folder and of folders below
// it, never of a folder above it or beside it on the same step. This keeps the widget-free parts
// buildable and testable without the screens, and keeps dependency circles from coming back.
#include "support/testsetup.h"
#include "testpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// From the bottom; folders on one step may not include each other.
const QVector<QStringList> LAYERS = {
    { "platform" },
    { "core" },
    { "records" },
    { "session" },
    { "storage" },
    { "orders" },
    { "api" },
    { "config" },
    { "devices" },
    { "printing" },
    { "dialogs" },
    { "payment" },
    { "checkout" },
    { "cart", "members", "history", "takeaway", "settings" },
    { "sales" },
    { "login" },
    { "app" },
};

int stepOf(const QString &folder)
{
    for (int i = 0; i < LAYERS.size(); ++i) {
        if (LAYERS.at(i).contains(folder))
            return i;
    }
    return -1;
}

// One include line that breaks the order, as "<file>:<line>: <include> (<why>)".
QStringList layerViolations(const QString &sourceRoot)
{
    static const QRegularExpression includeLine(
        QStringLiteral("^\\s*#\\s*include\\s+\"([^\"/]+)/[^\"]*\""));
    QStringList violations;
    const QDir root(sourceRoot);
    QDirIterator it(
        sourceRoot, { "*.h", "*.cpp", "*.c" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            violations << QStringLiteral("%1: cannot be read").arg(relative);
            continue;
        }
        QTextStream in(&file);
        in.setCodec("UTF-8");
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QRegularExpressionMatch match = includeLine.match(line);
            if (!match.hasMatch())
                continue;
            const QString target = match.captured(1);
            if (target == folder)
                continue;
            const int targetStep = stepOf(target);
            QString why;
            if (targetStep < 0)
                why = QStringLiteral("no such layer");
            else if (targetStep > folderStep)
                why = QStringLiteral("a layer above");
            else if (targetStep == folderStep)
                why = QStringLiteral("a layer on the same step");
            else
                continue;
            violations << QStringLiteral("%1:%2: %3 (%4)")
                              .arg(relative)
                              .arg(lineNumber)
                              .arg(line.trimmed(), why);
        }
    }
    violations.sort();
    return violations;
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
        const QStringList violations = layerViolations(src);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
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

    void fixtureInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // empty: allowed

        auto row = [](const char *name, const char *file, const char *text, const char *expected) {
            QTest::newRow(name) << QString::fromLatin1(file) << QByteArray(text)
                                << QString::fromLatin1(expected);
        };
        row("same folder", "storage/a.cpp", "#include \"storage/b.h\"\n", "");
        row("folder below", "checkout/a.cpp", "#include \"orders/b.h\"\n", "");
        row("bottom to top skipped layers", "app/a.cpp", "#include \"platform/b.h\"\n", "");
        row("generated form and system headers", "sales/a.cpp",
            "#include \"ui_POS_Dlg_Main2.h\"\n#include <QtCore/QString>\n", "");
        row("upward include", "storage/a.cpp", "#include \"sales/POS_Dlg_Main2.h\"\n",
            "storage/a.cpp:1: #include \"sales/POS_Dlg_Main2.h\" (a layer above)");
        row("upward include after others", "core/a.h",
            "#pragma once\n#include \"platform/p.h\"\n  #  include \"session/POS_App.h\"\n",
            "core/a.h:3: #  include \"session/POS_App.h\" (a layer above)");
        row("same step", "cart/a.cpp", "#include \"members/b.h\"\n",
            "cart/a.cpp:1: #include \"members/b.h\" (a layer on the same step)");
        row("unknown target", "api/a.cpp", "#include \"gui/b.h\"\n",
            "api/a.cpp:1: #include \"gui/b.h\" (no such layer)");
        row("unknown folder", "widgets/a.cpp", "#include \"core/b.h\"\n",
            "widgets/a.cpp: folder \"widgets\" has no place in the layers");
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
        const QStringList violations = layerViolations(tree.root());
        QCOMPARE(violations, expected.isEmpty() ? QStringList() : QStringList { expected });
    }
};

POS_TEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
