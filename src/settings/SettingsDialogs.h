// The dialogs the settings open (the printers page's, the label designer and its category chooser,
// the advert picture chooser, the takeaway channel chooser), behind one seam so that tests can
// script their answers and see what each was offered.
//
// The base class is the production form: each function builds its dialog on the stack without a
// parent, runs it with exec() and reads the dialog's result only after result 1; any other result
// gives no value. Tests install a factory that makes a subclass answering from a script.
#pragma once

#include "config/LabelPrintConfig.h"
#include "config/PrintConfig.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// What the takeaway channel chooser returns after 确定.
struct TakeawayChannelChoice
{
    QStringList codes; // the chosen platforms' codes, in the chooser's button order
    QString packingFeeItemId; // empty when the text typed names no goods
};

class SettingsDialogs
{
public:
    using Factory = std::function<std::unique_ptr<SettingsDialogs>()>;

    virtual ~SettingsDialogs();

    // The goods-category chooser POS_Dlg_Print_Bind_Kind(bound ids): the chosen ids.
    virtual std::optional<QStringList> chooseCategories(const QStringList &boundIds);
    // The print layout dialog POS_Dlg_Setting_Print(record): the record with its layout edited.
    virtual std::optional<PrintConfig> editPrintLayout(const PrintConfig &config);
    // The label designer POS_Dlg_Label_Print2(record): the record with its layout edited.
    virtual std::optional<LabelPrintConfig> editLabelLayout(const LabelPrintConfig &config);
    // The takeaway channel chooser POS_Dlg_Select_FM_Channel(codes, packing-fee item id).
    virtual std::optional<TakeawayChannelChoice> chooseTakeawayChannels(
        const QStringList &codes, const QString &packingFeeItemId);
    // A file chooser over the parent (no caption, folder or filter) for several existing files, in
    // list view: the chosen files' paths; none when it was cancelled.
    virtual QStringList choosePictureFiles(QWidget *parent);

    // The factory's dialogs, or the production form when none is set.
    static std::unique_ptr<SettingsDialogs> create();
    // Installs how the seam is made; an empty factory restores the production form.
    static void setFactory(Factory factory);
};
