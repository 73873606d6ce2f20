/*
 * Defines the shared UHF reader library object, bound only to its file name.
 */
#include "devices/UhfReaderLibrary.h"

QLibrary UHF_READER_LIBRARY(QStringLiteral("UHFReader.dll"));
