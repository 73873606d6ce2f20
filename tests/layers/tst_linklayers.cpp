// The layers at link level: every symbol the objects of a folder under src/ use is defined in that
// folder or in a folder below it (layers/layerorder.h), read from the compiled objects with nm. The
// include test sees the include lines; this one sees what the objects really need, declarations
// written by hand (an "extern" or a function declared without its header) included.
//
// Symbols count by their strong definitions (code and data of one object). Weak and unique ones
// (inline functions, templates, vtables and statics of inline code emitted where used) are defined
// wherever they are used and say nothing about where they belong. The objects moc and rcc generate
// for a whole library (the metaobjects, the signals, the resources) belong to no folder and are
// left out on both sides.
#include "layers/layerorder.h"
#include "support/guilesssetup.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct ObjectSymbols
{
    QString object; // path, from the folder on, e.g. "core/deploy.cpp.o"
    QString folder;
    QStringList defined; // strong global definitions
    QStringList used; // undefined references
};

// The object files a generated list names, one path a line.
QStringList objectList(const QString &listPath)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The symbols of each object whose path holds a layer folder right after `marker` (e.g. ".dir/"
// in CMake's object folders); other objects are left out.
QVector<ObjectSymbols> readSymbols(
    const QStringList &objects, const QString &marker, QString *error)
{
    QHash<QString, int> index;
    QVector<ObjectSymbols> result;
    QStringList paths;
    for (const QString &path : objects) {
        // CMake writes some object paths with a "./" inside.
        const QString clean = QDir::cleanPath(path);
        const int at = clean.lastIndexOf(marker);
        if (at < 0)
            continue;
        const QString relative = clean.mid(at + marker.size());
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (stepOf(folder) < 0)
            continue;
        index.insert(path, result.size());
        result.append({ relative, folder, {}, {} });
        paths << path;
    }
    if (paths.isEmpty())
        return result;

    QProcess nm;
    // -P: "name type [value size]" per line; -A: each line starts with "<object>: "; -C: readable
    // names for the messages.
    nm.start(QStringLiteral("nm"), QStringList { "-P", "-A", "-C", "-g" } + paths);
    if (!nm.waitForFinished(120000) || nm.exitStatus() != QProcess::NormalExit
        || nm.exitCode() != 0) {
        *error = QStringLiteral("nm failed: ") + QString::fromLocal8Bit(nm.readAllStandardError());
        return {};
    }
    static const QRegularExpression line(
        QStringLiteral("^(.+?): (.+?) ([A-Za-z]) *(?:[0-9a-f]+)? *(?:[0-9a-f]+)? *$"));
    const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split('\n');
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        const auto it = index.constFind(match.captured(1));
        if (it == index.constEnd())
            continue;
        ObjectSymbols &object = result[it.value()];
        const QChar type = match.captured(3).at(0);
        if (type == QLatin1Char('U'))
            object.used << match.captured(2);
        else if (QStringLiteral("TDBRGS").contains(type))
            object.defined << match.captured(2);
    }
    return result;
}

// One line per use that breaks the order: "<object> uses <symbol> of <folder> (<why>)".
QStringList linkViolations(const QVector<ObjectSymbols> &objects)
{
    QHash<QString, QString> owner; // symbol -> folder that defines it
    for (const ObjectSymbols &object : objects) {
        for (const QString &symbol : object.defined)
            owner.insert(symbol, object.folder);
    }
    QStringList violations;
    for (const ObjectSymbols &object : objects) {
        const int step = stepOf(object.folder);
        for (const QString &symbol : object.used) {
            const QString folder = owner.value(symbol);
            if (folder.isEmpty() || folder == object.folder)
                continue;
            const int ownerStep = stepOf(folder);
            if (ownerStep < step)
                continue;
            violations << QStringLiteral("%1 uses %2 of %3 (%4)")
                              .arg(object.object, symbol, folder,
                                  ownerStep > step ? QStringLiteral("a layer above")
                                                   : QStringLiteral("a layer on the same step"));
        }
    }
    violations.sort();
    violations.removeDuplicates();
    return violations;
}

} // namespace

class TestLinkLayers : public QObject
{
    Q_OBJECT

private slots:
    void libraryObjectsKeepTheLayers()
    {
        const QStringList objects = objectList(QStringLiteral(POS_LIBRARY_OBJECTS));
        QString error;
        const QVector<ObjectSymbols> symbols
            = readSymbols(objects, QStringLiteral(".dir/"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Every folder was read, and its objects define something: an empty reading passes
        // nothing unseen.
        QHash<QString, int> definitions;
        for (const ObjectSymbols &object : symbols)
            definitions[object.folder] += object.defined.size();
        for (const QStringList &step : LAYERS) {
            for (const QString &folder : step)
                QVERIFY2(definitions.value(folder) > 0, qPrintable(folder));
        }
        const QStringList violations = linkViolations(symbols);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // Objects compiled from tests/layers/linkfixture: a lower folder calling up, two folders on
    // one step calling each other, and uses that keep the order.
    void fixtureObjectsBreakTheLayers()
    {
        const QStringList objects = objectList(QStringLiteral(POS_LINK_FIXTURE_OBJECTS));
        QCOMPARE(objects.size(), 4);
        QString error;
        const QVector<ObjectSymbols> symbols
            = readSymbols(objects, QStringLiteral("linkfixture/"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(symbols.size(), 4);
        QCOMPARE(linkViolations(symbols),
            QStringList({
                "cart/cartfixture.cpp.o uses membersFixtureValue() of members (a layer on the "
                "same step)",
                "core/corefixture.cpp.o uses salesFixtureValue() of sales (a layer above)",
            }));
    }
};

POS_TEST_GUILESS_MAIN(TestLinkLayers)
#include "tst_linklayers.moc"
