// The settings' dialogs answered from a script, for the tests of what the settings do with the
// answers. Each dialog notes what it was offered; an answer left unset cancels that dialog.
//
//     auto script = ScriptedSettingsDialogs::install();
//     script->categories = QStringList { "11" };
//     ... the code under test runs the category chooser ...
//     QCOMPARE(script->categoriesOffered, (QList<QStringList> { { "3" } }));
//
// install() puts the script in place until ScriptedSettingsDialogs::uninstall().
#pragma once

#include "settings/SettingsDialogs.h"

#include <QList>
#include <QPair>
#include <memory>

struct SettingsDialogsScript
{
    std::optional<QStringList> categories;
    QList<QStringList> categoriesOffered;

    // The label designer's answer: the record offered with this height saved.
    std::optional<int> labelHeight;
    QList<LabelPrintConfig> labelsOffered;

    std::optional<TakeawayChannelChoice> channels;
    QList<QPair<QStringList, QString>> channelsOffered;

    QStringList pictureFiles; // empty: the chooser is cancelled
    int pictureChooserRuns = 0;
};

class ScriptedSettingsDialogs : public SettingsDialogs
{
public:
    explicit ScriptedSettingsDialogs(std::shared_ptr<SettingsDialogsScript> script)
        : m_script(std::move(script))
    { }

    static std::shared_ptr<SettingsDialogsScript> install()
    {
        auto script = std::make_shared<SettingsDialogsScript>();
        SettingsDialogs::setFactory(
            [script] { return std::make_unique<ScriptedSettingsDialogs>(script); });
        return script;
    }
    static void uninstall() { SettingsDialogs::setFactory({}); }

    std::optional<QStringList> chooseCategories(const QStringList &boundIds) override
    {
        m_script->categoriesOffered.append(boundIds);
        return m_script->categories;
    }
    std::optional<LabelPrintConfig> editLabelLayout(const LabelPrintConfig &config) override
    {
        m_script->labelsOffered.append(config);
        if (!m_script->labelHeight)
            return std::nullopt;
        LabelPrintConfig edited = config;
        edited.setHeight(*m_script->labelHeight);
        return edited;
    }
    std::optional<TakeawayChannelChoice> chooseTakeawayChannels(
        const QStringList &codes, const QString &packingFeeItemId) override
    {
        m_script->channelsOffered.append({ codes, packingFeeItemId });
        return m_script->channels;
    }
    QStringList choosePictureFiles(QWidget *) override
    {
        ++m_script->pictureChooserRuns;
        return m_script->pictureFiles;
    }

private:
    std::shared_ptr<SettingsDialogsScript> m_script;
};
