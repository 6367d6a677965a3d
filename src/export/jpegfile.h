#pragma once

#include <QImage>
#include <QString>

namespace exporter {

// Writes a 32-bit picture (QImage::Format_RGB32) as a baseline JPEG file straight from its rows,
// with what Qt's JPEG writer puts in the file: the JFIF header with the picture's resolution,
// its texts as comments and its colour space as an ICC profile. The bytes are those Qt's writer
// writes, without its conversion of every row to 24 bits first. An existing file is replaced only
// once the new one is whole on disk. Whether the file was written, and when not, why in `reason`
// (if given); false too, without a reason, for a picture of another format, which is left to Qt.
bool writeRgb32Jpeg(const QImage &picture, const QString &path, int quality,
                    QString *reason = nullptr);

} // namespace exporter
