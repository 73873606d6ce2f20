// Shelf labels: one label per goods item, laid out by the XML template "./PrintLabel.xml". The
// template places up to 25 named text fields (position, font, optional wrap width); printing fills
// them with fixed captions and the item's values. A PrintLabel is built for one press of the print
// button, so a changed template takes effect at the next print.
//
// Template format: the root element's "x" and "y" (only when the root is named "template") are
// added to every field's position; every direct child with a "name" attribute defines the field of
// that name ("FontFamily", "x", "y", "Length", "FontSize", "isBold", "isUnderline"). Numbers are
// decimal integers, anything else reads 0; a later element of the same name wins; unknown names
// are ignored. Device units are pixels at screen resolution.
#pragma once

#include "printing/ShelfLabel.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class PrintLabel : public QObject
{
    Q_OBJECT

public:
    // The field names in the template, in the order of the fields.
    static const QStringList &fieldNames() { return ShelfLabelLayout::fieldNames(); }

    // Loads the template. The printer name is accepted for the callers' sake and not used: each
    // label names its printer.
    PrintLabel(const QString &templatePath, const QString &printerName, QObject *parent = nullptr);
    ~PrintLabel() override;

    // False when the template could not be used (missing, unreadable, too large, not well-formed,
    // empty or declaring a DTD); loadError() then names the file and the reason, every field
    // keeps its defaults and no label is printed.
    bool isLoaded() const { return m_layout.isLoaded(); }
    QString loadError() const { return m_layout.error; }
    // The fields as read.
    const ShelfLabelLayout &layout() const { return m_layout; }

    // The field of that name; a default field for an unknown name.
    const LabelField &field(const QString &name) const { return m_layout.field(name); }

    // Prints one label for the item (keys "NAME", "NUMBER", "UOM", "SPEC_CODE",
    // "PLACE_OF_ORIGIN", "BRAND_NAME", "UNIT_PRICE", "MEMBER_PRICE1", "MEMBER_PRICE2") as a job of
    // its own on the named printer (empty: the system's default), through the slips in use. False
    // when the template is not loaded or the printer could not be opened (logged).
    bool printItemLabel(const QJsonObject &item, const QString &printerName) const;

private:
    // Reads the fields; the reason when the file cannot be used.
    QString load(const QString &templatePath);

    ShelfLabelLayout m_layout;
};
