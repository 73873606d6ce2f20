// The customer display's advert pictures as the settings add and remove them. A picture is a copy
// of the chosen file in the application's "temp" folder under the chosen file's name; the settings
// show each as a tile in a three-column grid behind the add button, and store the names on close.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

class QGridLayout;
class QWidget;

namespace AdPictures {

// At most this many pictures can be added; a choice of several may go past it once.
const int MAX_PICTURES = 5;

// The message to show instead of the file chooser when `shown` pictures leave no room; empty when
// there is room.
QString limitMessage(int shown);

struct Added
{
    QString path; // the copy in the "temp" folder
    QImage picture;
};

// Copies the chosen files into the "temp" folder, in the order chosen, and answers the pictures
// added. When any chosen file is not a picture, nothing is added. A file that cannot be copied or
// read back is skipped, and so is one named like a file the program keeps in that folder itself
// (the payment and receipt QR codes, the goods pictures' folder). A file chosen from that folder
// under its own name is taken as it is; a file replacing another of the same name replaces it
// whole or not at all.
QVector<Added> add(const QStringList &chosen);

// Adds the tile to the grid: behind the add button (item 0) and its spacer (item 1), three to a
// row, the first sharing the spacer's cell.
void addTile(QGridLayout *grid, QWidget *tile);
// Takes the tile out of the grid and moves the tiles behind it up to close the gap; the tile
// itself is deleted later, from the event loop, and its file stays where it is.
void removeTile(QGridLayout *grid, QWidget *tile);
// The tiles' count: the grid's items but the add button and the spacer.
int tileCount(const QGridLayout *grid);

} // namespace AdPictures
