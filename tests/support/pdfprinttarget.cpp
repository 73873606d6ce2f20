/*
 * Makes every print job a PDF in a temporary directory, named after the job's order, and reads
 * such files back through external tools run synchronously. newPrinter() resolves the printer
 * name, picks the paper from a fixed name table and records the name and file before returning the
 * printer; an unknown name yields no printer. The reader functions call pdftotext, pdftoppm and
 * zbarimg through runTool(), so a missing tool gives empty results with a warning rather than a
 * test failure.
 */
#include "support/pdfprinttarget.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Paper of the virtual printers in millimetres: receipt rolls of the given length, or labels.
QSizeF paperSizeMm(const QString &printerName, qreal rollLength)
{
    if (printerName == QLatin1String("POS58") || printerName == QLatin1String("TP POS58")
        || printerName == QLatin1String("Kitchen1") || printerName == QLatin1String("Bar2"))
        return QSizeF(58, rollLength);
    if (printerName == QLatin1String("Receipt80"))
        return QSizeF(80, rollLength);
    if (printerName == QLatin1String("Label40x30"))
        return QSizeF(40, 30);
    // An empty size marks a name as no virtual printer, which newPrinter() turns into a null
    // printer.
    return QSizeF();
}

// Standard output of a tool, empty when it cannot run or fails.
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        // A process still running after the waits is killed and given a moment to end before the
        // QProcess goes out of scope.
        process.kill();
        process.waitForFinished(1000);
        qWarning("%s could not run", qPrintable(program));
        return QByteArray();
    }
    // A caller that asks for the exit code judges it itself, so no warning is printed; the output
    // is returned whatever the code.
    if (exitCode)
        *exitCode = process.exitCode();
    else if (process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace

PdfPrintTarget::PdfPrintTarget()
{
    PrintTarget::setCurrent(this);
}

PdfPrintTarget::~PdfPrintTarget()
{
    PrintTarget::setCurrent(nullptr);
}

QStringList PdfPrintTarget::virtualPrinters()
{
    return { QStringLiteral("POS58"), QStringLiteral("TP POS58"), QStringLiteral("Kitchen1"),
        QStringLiteral("Bar2"), QStringLiteral("Receipt80"), QStringLiteral("Label40x30") };
}

std::unique_ptr<QPrinter> PdfPrintTarget::newPrinter(const QString &printerName) const
{
    // An empty name falls back to defaultPrinter; when that is empty too, no paper is found and
    // the job fails.
    const QString name = printerName.isEmpty() ? defaultPrinter : printerName;
    const QSizeF paper = paperSizeMm(name, pageHeightMm);
    if (paper.isEmpty())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(96);
    printer->setPrinterName(QString());
    printer->setPageSize(QPageSize(paper, QPageSize::Millimeter, name));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Files are numbered from the jobs so far: the third job writes job3.pdf.
    const QString file
        = QDir(m_dir.path()).filePath(QStringLiteral("job%1.pdf").arg(m_files.size() + 1));
    printer->setOutputFileName(file);
    printer->setDocName(name);
    // Both lists are mutable, since the override is const.
    m_printers.append(name);
    m_files.append(file);
    return printer;
}

QString pdfText(const QString &pdfPath)
{
    return QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdfPath, "-" }));
}

QStringList pdfLines(const QString &pdfPath)
{
    QStringList lines;
    // Form feeds split too, so a page break never joins two lines.
    const QStringList raw = pdfText(pdfPath).split(QRegularExpression(QStringLiteral("[\\n\\f]")));
    for (const QString &line : raw) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

QVector<PdfWord> pdfWords(const QString &pdfPath)
{
    QVector<PdfWord> words;
    QXmlStreamReader xml(
        runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdfPath, "-" }));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Pages are counted from 1; words before any page element would keep page 0.
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord word;
            word.page = page;
            const qreal left = a.value(QLatin1String("xMin")).toDouble();
            const qreal top = a.value(QLatin1String("yMin")).toDouble();
            word.box = QRectF(QPointF(left, top),
                QPointF(a.value(QLatin1String("xMax")).toDouble(),
                    a.value(QLatin1String("yMax")).toDouble()));
            // Reads to the word's end tag, so the loop resumes after it.
            word.text = xml.readElementText();
            words.append(word);
        }
    }
    return words;
}

QRectF wordBox(const QVector<PdfWord> &words, const QString &text)
{
    for (const PdfWord &word : words) {
        if (word.text == text)
            return word.box;
    }
    return QRectF();
}

QStringList pdfQrCodes(const QString &pdfPath, int dpi)
{
    // The page pictures are deleted when this directory goes out of scope at return.
    QTemporaryDir pictures;
    const QString prefix = QDir(pictures.path()).filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdfPath, prefix });
    QStringList codes;
    // Pages are taken in file-name order.
    const QStringList pages
        = QDir(pictures.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        int exitCode = 0;
        // zbarimg answers 4 when a picture holds no symbol; that is no failure here.
        const QString found = QString::fromUtf8(runTool(QStringLiteral("zbarimg"),
            { QStringLiteral("-q"), QStringLiteral("--raw"), QDir(pictures.path()).filePath(page) },
            &exitCode));
        // With --raw, zbarimg prints one decoded text per line, so each nonblank line is one code.
        for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            codes.append(line);
    }
    return codes;
}
