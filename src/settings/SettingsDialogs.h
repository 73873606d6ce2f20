// The dialogs the settings open from the printers page, behind one seam so that tests can script
// their answers and see what each was offered.
//
// The base class is the production form: each function builds its dialog on the stack without a
// parent, runs it with exec() and reads the dialog's result only after result 1; any other result
// gives no value. Tests install a factory that makes a subclass answering from a script.
#pragma once

#include "config/PrintConfig.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SettingsDialogs
{
public:
    using Factory = std::function<std::unique_ptr<SettingsDialogs>()>;

    virtual ~SettingsDialogs();

    // The goods-category chooser POS_Dlg_Print_Bind_Kind(bound ids): the chosen ids.
    virtual std::optional<QStringList> chooseCategories(const QStringList &boundIds);
    // The print layout dialog POS_Dlg_Setting_Print(record): the record with its layout edited.
    virtual std::optional<PrintConfig> editPrintLayout(const PrintConfig &config);

    // The factory's dialogs, or the production form when none is set.
    static std::unique_ptr<SettingsDialogs> create();
    // Installs how the seam is made; an empty factory restores the production form.
    static void setFactory(Factory factory);
};
