#pragma once

#include <QImage>
#include <QString>

namespace exporter {

// Writes a 32-bit picture (QImage::Format_RGB32) as a baseline JPEG file straight from its rows,
// with what Qt's JPEG writer puts in the file: the JFIF header with the picture's resolution,
// its texts as comments and its colour space as an ICC profile. The bytes are those Qt's writer
// writes, without its conversion of every row to 24 bits first. Whether the file was written;
// false too for a picture of another format, which is left to Qt.
bool writeRgb32Jpeg(const QImage &picture, const QString &path, int quality);

} // namespace exporter
