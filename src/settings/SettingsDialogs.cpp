/*
 * Opens each settings sub-dialog without a parent, runs it modally and returns its result only
 * when exec() gives 1. Other outcomes give no value, or an empty list for the file chooser.
 * create() and setFactory() share one function-local factory, so a factory installed before a call
 * to create() decides what that call returns.
 */
#include "settings/SettingsDialogs.h"

#include "checkout/POS_Dlg_Select_FM_Channel.h"
#include "printing/POS_Dlg_Label_Print2.h"
#include "printing/POS_Dlg_Print_Bind_Kind.h"
#include "printing/POS_Dlg_Setting_Print.h"

#include <QFileDialog>

namespace {

// Built on first use and empty at first, so create() gives the production form until setFactory()
// installs something.
SettingsDialogs::Factory &installedFactory()
{
    static SettingsDialogs::Factory factory;
    return factory;
}

} // namespace

SettingsDialogs::~SettingsDialogs() = default;

std::optional<QStringList> SettingsDialogs::chooseCategories(const QStringList &boundIds)
{
    POS_Dlg_Print_Bind_Kind dialog(boundIds, nullptr);
    // Result 1 is QDialog::Accepted; closing or cancelling the chooser gives any other value and
    // leaves the bound ids to the caller.
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.boundIds();
}

std::optional<PrintConfig> SettingsDialogs::editPrintLayout(const PrintConfig &config)
{
    POS_Dlg_Setting_Print dialog(config, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.config();
}

std::optional<LabelPrintConfig> SettingsDialogs::editLabelLayout(const LabelPrintConfig &config)
{
    POS_Dlg_Label_Print2 dialog(config, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.config();
}

std::optional<TakeawayChannelChoice> SettingsDialogs::chooseTakeawayChannels(
    const QStringList &codes, const QString &packingFeeItemId)
{
    POS_Dlg_Select_FM_Channel dialog(codes, packingFeeItemId, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return TakeawayChannelChoice { dialog.getCheckedObjects(), dialog.getPackingFeeItemId() };
}

QStringList SettingsDialogs::choosePictureFiles(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setViewMode(QFileDialog::List);
    // Cancelling gives an empty list, the same as choosing nothing, so the caller adds no pictures
    // either way.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::unique_ptr<SettingsDialogs> SettingsDialogs::create()
{
    // The factory is called on each create(), so every caller gets its own object; an empty
    // std::function tests false and falls through.
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<SettingsDialogs>();
}

void SettingsDialogs::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
