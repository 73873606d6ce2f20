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

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class QPainter;

// One field of the template. x and y include the template's offset; y is the top of the text box
// when wrapLength is above 0, else the baseline of one unwrapped line.
struct LabelField
{
    QString fontFamily;
    int fontSize = 0; // points; 0 or less keeps the size the painter has
    bool underline = false;
    bool bold = false;
    int wrapLength = 0;
    int x = 0;
    int y = 0;

    void set(int x, int y, int wrapLength, int fontSize, const QString &fontFamily, bool underline,
        bool bold);
};

// The family of the Code 39 barcode font templates name for the item number. No such font is
// installed here: a field in it is drawn as a Code 39 symbol with its text beneath.
extern const QString CODE39_FONT_FAMILY;

// Draws one text with the settings of one field. The font starts from the painter's current one,
// so a field without a size takes the size the field before it left.
void drawLabelField(QPainter &painter, const QString &text, const LabelField &field);

// The bar widths of the Code 39 symbol of the text, start and stop "*" included: bar, space, bar,
// ... in narrow modules (1 or 3), one narrow space between characters. ASCII small letters are
// taken as capitals. Empty when the text is empty or holds a character Code 39 cannot carry.
QVector<int> code39Modules(const QString &text);

class PrintLabel : public QObject
{
    Q_OBJECT

public:
    // The field names in the template, in the order of the fields.
    static const QStringList &fieldNames();

    // Loads the template. The printer name is accepted for the callers' sake and not used: each
    // label names its printer.
    PrintLabel(const QString &templatePath, const QString &printerName, QObject *parent = nullptr);
    ~PrintLabel() override;

    // False when the template could not be used (missing, unreadable, too large, not well-formed,
    // empty or declaring a DTD); loadError() then names the file and the reason, every field
    // keeps its defaults and no label is printed.
    bool isLoaded() const { return m_error.isEmpty(); }
    QString loadError() const { return m_error; }

    // The field of that name; a default field for an unknown name.
    const LabelField &field(const QString &name) const;

    // Prints one label for the item (keys "NAME", "NUMBER", "UOM", "SPEC_CODE",
    // "PLACE_OF_ORIGIN", "BRAND_NAME", "UNIT_PRICE", "MEMBER_PRICE1", "MEMBER_PRICE2") as a job of
    // its own on the named printer (empty: the system's default), through the slips in use. False
    // when the template is not loaded or the printer could not be opened (logged).
    bool printItemLabel(const QJsonObject &item, const QString &printerName) const;

private:
    // Reads the fields; the reason when the file cannot be used.
    QString load(const QString &templatePath);

    QString m_error;
    std::array<LabelField, 25> m_fields;
};

// The real shelf label: draws the item with the loaded template on the named printer. False when
// the template is not loaded or the printer cannot be opened or did not take the job (logged).
bool drawShelfLabel(const PrintLabel &label, const QJsonObject &item, const QString &printerName);
