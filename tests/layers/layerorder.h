// The order of the folders under src/, from the bottom: a folder's files include, and use the
// symbols of, only their own folder and the folders below it. Folders on one step may not reach
// each other. The include test (tst_layers) and the link test (tst_linklayers) both read it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace {

const QVector<QStringList> LAYERS = {
    { "platform" },
    { "core" },
    { "records" },
    { "session" },
    { "storage" },
    { "orders" },
    { "api" },
    { "config" },
    { "devices" },
    { "printing" },
    { "dialogs" },
    { "payment" },
    { "checkout" },
    { "cart", "members", "history", "takeaway", "settings" },
    { "sales" },
    { "login" },
    { "app" },
};

// The step of a folder in LAYERS; -1 for a folder that is not a layer.
inline int stepOf(const QString &folder)
{
    for (int i = 0; i < LAYERS.size(); ++i) {
        if (LAYERS.at(i).contains(folder))
            return i;
    }
    return -1;
}

} // namespace
