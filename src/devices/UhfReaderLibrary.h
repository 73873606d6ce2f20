// The UHF RFID reader's library: bound to its file name, loaded on demand by the reader.
#pragma once

#include <QLibrary>

extern QLibrary UHF_READER_LIBRARY;
