// The label printer's two buttons of the settings: the label designer for the chosen printer and
// the goods categories whose order lines get a label. Both work on the label printer's record as
// edited in the dialog so far (as "nativeLabelPrint" is stored; empty while no label printer was
// saved and the designer has not run), which the dialog's save stores.
#pragma once

#include <QJsonObject>
#include <QString>

class SettingsDialogs;

// With no printer chosen (an empty text or "无"): the message to show, and no designer. Otherwise
// runs the designer over the record named after the printer; the record it saves replaces the
// given one, and a cancelled designer changes nothing (not even the name).
QString editLabelLayout(QJsonObject &record, const QString &printer, SettingsDialogs &dialogs);

// Runs the category chooser with the record's bound categories and binds the chosen ones (none is
// a choice too). Does nothing while the record names no printer.
void bindLabelCategories(QJsonObject &record, SettingsDialogs &dialogs);
