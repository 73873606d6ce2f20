// The member-card reader on a Mifare reader (MifareReader, port number given by the caller, 115200
// baud). The card number is text in block 0 of one sector: the POS setting
// "cardReaderSectionIndex" minus 1 when that is a number above 0, else sector 3.
//
// Read mode repeats a read attempt (card wait, authentication with key A, read) and reports each
// through returnResult until one succeeds. Write mode (making a card) repeats: write the number
// with the card's key, then rewrite the sector trailer with the new key A, key B of this
// installation (memberCardKeyB) and access values 0, 0, 0, 1, reporting each attempt, until one
// succeeds. A stop request ends either loop at the next card poll.
#pragma once

#include "devices/MifareReader.h"
#include "devices/POS_CardReader.h"

class POS_CardReader_Universal : public POS_CardReader
{
    Q_OBJECT

public:
    explicit POS_CardReader_Universal(QObject *parent = nullptr);
    ~POS_CardReader_Universal() override;

    void setReadMode(int port, const QString &key) override;
    void setWriteMode(int port, const QString &cardData, const QString &key, const QString &newKey);

protected:
    void run() override;

private:
    void readLoop();
    void writeLoop();

    int sector = 3;
    int mode = 0; // 0 none, 1 read, 2 write
    int port = 0;
    QString key;
    QString newKey;
    QString cardData;
    QString keyB;
    MifareReader reader;
};

// Key B written onto every member card, as hex text: the installation setting "memberCard/keyB",
// by default the first 12 characters of the database key (the value cards were always made with).
// A secret: never shown or logged.
QString memberCardKeyB();

// Makes POS_CardReader::create build POS_CardReader_Universal readers. Called once at start; the
// letter-and-digit pad only starts a reader when a card reader type is configured.
void installMemberCardReader();
