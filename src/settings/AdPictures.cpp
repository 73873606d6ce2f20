#include "settings/AdPictures.h"

#include "config/DeviceConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QSaveFile>
#include <QWidget>

namespace {

const int COLUMNS = 3;
// The add button and its spacer come before the tiles.
const int FIXED_ITEMS = 2;

// Files the program itself keeps in the "temp" folder: the wallet payment's QR code, the receipt's
// QR code and the folder of goods pictures.
bool isReserved(const QString &name)
{
    for (const char *reserved : { "qrcode.bmp", "template_qrcode.bmp", "CommodityImage" }) {
        // The till runs on file systems that ignore case.
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// Writes the source's bytes over the target through a temporary file, so that a failed copy
// leaves an older picture of that name as it was.
bool copyOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace

namespace AdPictures {

QString limitMessage(int shown)
{
    return shown >= MAX_PICTURES ? QStringLiteral("最多添加5张图片") : QString();
}

QVector<Added> add(const QStringList &chosen)
{
    for (const QString &file : chosen) {
        if (QImage(file).isNull())
            return {};
    }
    QVector<Added> added;
    for (const QString &file : chosen) {
        const QString name = QFileInfo(file).fileName();
        const QString target = secondDisplayAdPath(name);
        if (target.isEmpty() || isReserved(name))
            continue;
        if (!sameFile(file, target) && !copyOver(file, target))
            continue;
        const QImage picture(target);
        if (!picture.isNull())
            added.append({ target, picture });
    }
    return added;
}

void addTile(QGridLayout *grid, QWidget *tile)
{
    const int index = grid->count() - 1;
    grid->addWidget(tile, index / COLUMNS, index % COLUMNS);
}

void removeTile(QGridLayout *grid, QWidget *tile)
{
    QVector<QWidget *> kept;
    for (int i = grid->count() - 1; i > 0; --i) {
        QWidget *widget = grid->itemAt(i)->widget();
        if (!widget)
            continue; // the spacer stays
        delete grid->takeAt(i);
        if (widget != tile)
            kept.prepend(widget);
    }
    for (QWidget *widget : kept)
        addTile(grid, widget);
    tile->deleteLater();
}

int tileCount(const QGridLayout *grid)
{
    return grid->count() - FIXED_ITEMS;
}

} // namespace AdPictures
