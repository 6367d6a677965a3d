#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Movies and damaged files made at test time with the ffmpeg command line, so that the tests
// exercise real files of known size without keeping binaries in the repository.
namespace media_fixtures {

// Runs ffmpeg with the arguments (after "-y -v error"); the test fails on an error.
bool runFfmpeg(const QStringList &arguments);

// A movie of the given size made from a test pattern, `seconds` long at `rate` frames/second.
QString makeMovie(const QString &path, int width, int height, double seconds = 1.0, int rate = 10,
                  const QStringList &extraArguments = {});

// A movie whose frame number n is a flat grey of luma 16 + 7n, so a frame can be told by its
// colour; key frames every 10 frames and B-frames; 30 frames at `rate` frames/second.
QString makeNumberedMovie(const QString &path, int rate = 10);
// The number of the frame a picture of makeNumberedMovie shows.
int frameNumberOf(const QImage &picture);

// A copy of the first `keep` bytes of a file.
QString truncatedCopy(const QString &source, const QString &target, qint64 keep);

} // namespace media_fixtures
