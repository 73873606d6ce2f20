// The advanced page's takeaway controls that act at once: the sales screen's link with the
// aggregator program (connect, and whether the aggregator accepted it) and the choice of delivery
// platforms with the packing-fee goods, which is stored in "pos2.config" right away.
#pragma once

#include <QString>

class SettingsDialogs;
class TakeawayLink;

// The connect button. When the sales screen has its link, reconnects it with the settings as last
// saved and answers null. When it has none, lets it make one and answers that link, whose state
// the dialog then follows; that press connects nothing yet, the next one does. Without a sales
// screen (the settings opened from the log-in window) it does nothing and answers null.
TakeawayLink *connectTakeaway();

// The sales screen's link, or null (no sales screen, or no link made yet).
TakeawayLink *takeawayLink();
// Whether the sales screen's link is accepted by the aggregator now.
bool takeawayLoggedIn();
// The link's state as the page shows it.
QString takeawayStateText(bool loggedIn);

// Runs the channel chooser over the stored platforms and packing-fee goods. An accepted choice is
// checked (each platform needs its capital account in the terminal record; a packing-fee goods
// must be chosen) and then stored in the POS settings and "pos2.config" at once. Answers the
// message to show: why the choice was refused, or that it could not be written (the file and the
// settings in memory then stay as they were), or that a "pos2.config" that could not be parsed was
// copied aside before it was replaced; empty when it was stored or the chooser cancelled.
QString chooseTakeawayChannels(SettingsDialogs &dialogs);
