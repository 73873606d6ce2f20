/*
 * Applies the label printer's buttons to the record the settings form holds. The record is
 * replaced only when a dialog returns a result.
 */
#include "settings/LabelPrintSettings.h"

#include "config/LabelPrintConfig.h"
#include "settings/SettingsDialogs.h"

QString editLabelLayout(QJsonObject &record, const QString &printer, SettingsDialogs &dialogs)
{
    if (printer.isEmpty() || printer == QStringLiteral("无"))
        return QStringLiteral("请先选择打印机");
    LabelPrintConfig config(record);
    // The name is set on the copy, so it reaches the record only with a saved layout.
    config.setName(printer);
    if (const std::optional<LabelPrintConfig> edited = dialogs.editLabelLayout(config))
        record = edited->toJsonObject();
    return QString();
}

void bindLabelCategories(QJsonObject &record, SettingsDialogs &dialogs)
{
    LabelPrintConfig config(record);
    // An unnamed record means no printer has been saved or designed yet.
    if (config.getName().isEmpty())
        return;
    const std::optional<QStringList> chosen = dialogs.chooseCategories(config.getCategoryIdList());
    if (!chosen)
        return;
    config.setCategoryIdList(*chosen);
    record = config.toJsonObject();
}
