#include "settings/SettingsDialogs.h"

#include "printing/POS_Dlg_Print_Bind_Kind.h"
#include "printing/POS_Dlg_Setting_Print.h"

namespace {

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

std::unique_ptr<SettingsDialogs> SettingsDialogs::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<SettingsDialogs>();
}

void SettingsDialogs::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
