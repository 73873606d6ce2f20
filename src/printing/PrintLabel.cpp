#include "printing/PrintLabel.h"

#include "printing/SlipPrinting.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// A label template is a few kilobytes; anything far larger is not one.
const qint64 MAX_TEMPLATE_BYTES = 1024 * 1024;

// A decimal integer attribute; missing or not an integer reads 0.
int intAttribute(const QXmlStreamAttributes &attributes, const char *name)
{
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

PrintLabel::PrintLabel(const QString &templatePath, const QString &, QObject *parent)
    : QObject(parent)
{
    const QString reason = load(templatePath);
    if (!reason.isEmpty())
        m_layout.error = QStringLiteral("标签模板 %1 无法使用: %2")
                             .arg(QFileInfo(templatePath).absoluteFilePath(), reason);
}

QString PrintLabel::load(const QString &templatePath)
{
    QFile file(templatePath);
    if (!file.exists())
        return QStringLiteral("文件不存在");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.size() > MAX_TEMPLATE_BYTES)
        return QStringLiteral("文件过大(%1字节)").arg(file.size());
    const QByteArray bytes = file.read(MAX_TEMPLATE_BYTES + 1);
    if (bytes.size() > MAX_TEMPLATE_BYTES)
        return QStringLiteral("文件过大");
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("文件为空");

    // Fields are read into a copy and taken over only when the whole document is sound.
    std::array<LabelField, 25> fields;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    int depth = 0;
    bool sawRoot = false;
    int offsetX = 0;
    int offsetY = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // No entity declarations: nothing in a label template needs them.
            return QStringLiteral("不允许DTD");
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (depth == 1) {
            sawRoot = true;
            if (xml.name() == QLatin1String("template")) {
                offsetX = intAttribute(attributes, "x");
                offsetY = intAttribute(attributes, "y");
            }
            continue;
        }
        if (depth == 2 && attributes.hasAttribute(QLatin1String("name"))) {
            const int index
                = fieldNames().indexOf(attributes.value(QLatin1String("name")).toString());
            if (index >= 0) {
                fields[size_t(index)].set(intAttribute(attributes, "x") + offsetX,
                    intAttribute(attributes, "y") + offsetY, intAttribute(attributes, "Length"),
                    intAttribute(attributes, "FontSize"),
                    attributes.value(QLatin1String("FontFamily")).toString(),
                    intAttribute(attributes, "isUnderline") != 0,
                    intAttribute(attributes, "isBold") != 0);
            }
        }
    }
    if (xml.hasError())
        return QStringLiteral("第%1行: %2").arg(xml.lineNumber()).arg(xml.errorString());
    if (!sawRoot)
        return QStringLiteral("文件为空");
    m_layout.fields = fields;
    return QString();
}

PrintLabel::~PrintLabel() = default;

bool PrintLabel::printItemLabel(const QJsonObject &item, const QString &printerName) const
{
    return SlipPrinting::current().printShelfLabel(*this, item, printerName);
}
