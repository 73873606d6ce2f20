/*
 * Turns a library name as a Windows till knows it into the absolute path of the file to load from
 * a folder under the executable's directory. It keeps only the name's last component and, on other
 * systems, maps it to a lib<name>.so file.
 */
#include "platform/vendorlibrary.h"

#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

namespace Platform {

QString vendorLibraryFile(const QString &windowsName, const QString &folder)
{
    QString name = windowsName;
    // Backslashes become slashes first, so one lastIndexOf finds the last component in either
    // spelling: "./CashBar_RTM.dll" gives "CashBar_RTM.dll". With no slash, lastIndexOf answers -1
    // and mid(0) keeps the whole name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);

    const QDir base(exeDirectory());
    const QDir dir(folder.isEmpty() ? base.path() : base.absoluteFilePath(folder));
#if defined(Q_OS_WIN)
    return QDir::toNativeSeparators(QDir::cleanPath(dir.absoluteFilePath(name)));
#else
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    return QDir::cleanPath(
        dir.absoluteFilePath(QStringLiteral("lib") + name + QStringLiteral(".so")));
#endif
}

} // namespace Platform
