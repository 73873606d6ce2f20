// Drawing shelf labels: a goods item's captions and values placed by the fields of a label
// template (printing/PrintLabel.h reads the template), one label a print job.
#pragma once

#include <QJsonObject>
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

// The fields of a template as read, by the names of fieldNames(); error says why the template could
// not be used (then every field keeps its defaults).
struct ShelfLabelLayout
{
    // The field names in the template, in the order of the fields.
    static const QStringList &fieldNames();

    QString error;
    std::array<LabelField, 25> fields;

    bool isLoaded() const { return error.isEmpty(); }
    // The field of that name; a default field for an unknown name.
    const LabelField &field(const QString &name) const;
};

// The real shelf label: draws the item with the layout on the named printer. False when the
// template is not loaded or the printer cannot be opened or did not take the job (logged).
bool drawShelfLabel(
    const ShelfLabelLayout &label, const QJsonObject &item, const QString &printerName);
