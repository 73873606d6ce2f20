// Every picture that a form or the code names by a fixed resource path is in the till's
// resources, and no resource path is named twice in the resource file (rcc would silently keep
// one of the two pictures). A missing picture shows no error at run time, only an empty button.
#include "support/testsetup.h"
#include "testpaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestResourceRefs : public QObject
{
    Q_OBJECT

    static QString sourcePath(const QString &relative)
    {
        return QStringLiteral(POS_SOURCE_DIR "/") + relative;
    }

    // The fixed picture paths ":/…" named in the files under src/, with the file naming each.
    static QMultiMap<QString, QString> namedPictures()
    {
        static const QRegularExpression path(
            QStringLiteral(":(/[A-Za-z][^\\s\"'()<>;,%]*\\.(?:png|jpg|gif|svg|ico))"));
        QMultiMap<QString, QString> named;
        QDirIterator files(sourcePath(QStringLiteral("src")),
            { QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile source(file);
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            auto matches = path.globalMatch(text);
            while (matches.hasNext())
                named.insert(matches.next().captured(1), file.mid(sourcePath({}).size()));
        }
        return named;
    }

private slots:
    void everyNamedPictureIsAResource()
    {
        const QMultiMap<QString, QString> named = namedPictures();
        // The forms name dozens of pictures; finding none means the scan itself is broken.
        QVERIFY(named.size() > 20);
        QStringList missing;
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            if (!QFile::exists(QLatin1Char(':') + it.key()))
                missing << it.value() + QStringLiteral(": ") + it.key();
        }
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void noResourcePathIsListedTwice()
    {
        QFile qrc(sourcePath(QStringLiteral("src/resources/pos.qrc")));
        QVERIFY(qrc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(qrc.readAll());
        static const QRegularExpression block(
            QStringLiteral("<qresource prefix=\"([^\"]*)\">(.*?)</qresource>"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression entry(
            QStringLiteral("<file(?: alias=\"([^\"]*)\")?>([^<]*)</file>"));
        QSet<QString> seen;
        QStringList twice;
        int entries = 0;
        auto blocks = block.globalMatch(text);
        while (blocks.hasNext()) {
            const auto b = blocks.next();
            QString prefix = b.captured(1);
            if (!prefix.endsWith(QLatin1Char('/')))
                prefix += QLatin1Char('/');
            auto files = entry.globalMatch(b.captured(2));
            while (files.hasNext()) {
                const auto f = files.next();
                const QString name
                    = prefix + (f.captured(1).isEmpty() ? f.captured(2) : f.captured(1));
                ++entries;
                if (seen.contains(name))
                    twice << name;
                seen.insert(name);
            }
        }
        QVERIFY(entries > 20);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
    }
};

POS_TEST_APP_MAIN(TestResourceRefs)
#include "tst_resourcerefs.moc"
