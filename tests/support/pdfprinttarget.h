// Print jobs as PDF files, for tests of the slips. While it lives, a PdfPrintTarget is the print
// target in use: each job on one of its virtual printers ("POS58" and "TP POS58", 58 mm paper;
// the kitchen and bar printers "Kitchen1" and "Bar2", 58 mm; "Receipt80", 80 mm paper;
// "Label40x30", a label printer with 40 x 30 mm labels; all at 96 dpi with no margins) becomes a
// file of its own, and jobs for any other name fail as an uninstalled printer does. The files are
// read back with the poppler tools (text, word boxes, page pictures) and zbar's zbarimg (QR codes).
#pragma once

#include "printing/PrintTarget.h"

#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

class PdfPrintTarget : public PrintTarget
{
public:
    PdfPrintTarget();
    ~PdfPrintTarget() override;
    PdfPrintTarget(const PdfPrintTarget &) = delete;
    PdfPrintTarget &operator=(const PdfPrintTarget &) = delete;

    // The names of the virtual printers, for a FakeDeviceCatalog that lists them as installed.
    static QStringList virtualPrinters();

    std::unique_ptr<QPrinter> newPrinter(const QString &printerName) const override;
    QString defaultPrinterName() const override { return defaultPrinter; }

    // The virtual printer an empty name (the system's default printer) stands for; none when empty.
    QString defaultPrinter;
    // Length of the paper of every virtual receipt printer, in millimetres (labels are 30 mm).
    qreal pageHeightMm = 297;

    // Jobs started so far, in order: the printer each went to and its file.
    int jobCount() const { return m_files.size(); }
    QStringList jobPrinters() const { return m_printers; }
    QStringList jobFiles() const { return m_files; }
    // The file of the last job; empty before the first.
    QString lastJob() const { return m_files.isEmpty() ? QString() : m_files.last(); }

private:
    QTemporaryDir m_dir;
    mutable QStringList m_printers;
    mutable QStringList m_files;
};

// The text of a PDF as "pdftotext -layout" lays it out (pages end with a form feed); empty when
// the tool fails.
QString pdfText(const QString &pdfPath);
// The text lines of a PDF, blanks at either end removed and empty lines left out.
QStringList pdfLines(const QString &pdfPath);

// One word of a PDF with its box in points (1/72 inch) on its page, from "pdftotext -bbox".
struct PdfWord
{
    int page = 0;
    QString text;
    QRectF box;
};
QVector<PdfWord> pdfWords(const QString &pdfPath);
// The box of the first of the words that is exactly the text; a null box when none is.
QRectF wordBox(const QVector<PdfWord> &words, const QString &text);

// Every page rendered at the resolution with pdftoppm and scanned with zbarimg: the texts of the
// QR codes found, in page order.
QStringList pdfQrCodes(const QString &pdfPath, int dpi = 200);
