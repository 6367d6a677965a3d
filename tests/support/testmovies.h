#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Movies and damaged files made at test time with the ffmpeg command line, so that the tests
// exercise real files of known size without keeping binaries in the repository. Every test that
// needs a movie makes it here.
namespace testmovies {

// Runs ffmpeg with the arguments (after "-y -v error -nostdin"); the test fails on an error.
bool runFfmpeg(const QStringList &arguments);

// How the movies are encoded unless a test asks otherwise: H.264 in 4:2:0, as cameras write.
inline const QStringList kH264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};

// A movie of the given size made from ffmpeg's test pattern, `seconds` long at `rate`
// frames/second, with `extraArguments` for the output (before the encoding). The container
// follows the name's ending. Returns the path, or an empty text when ffmpeg failed (the test has
// failed then).
QString makeMovie(const QString &path, int width, int height, double seconds = 1.0, int rate = 10,
                  const QStringList &extraArguments = {}, const QStringList &encoding = kH264);

// A QuickTime movie with a one-second tone and no picture. Returns the path, or an empty text
// when ffmpeg failed.
QString makeSoundOnly(const QString &path);

// A movie whose frame number n shows n in two flat greys of luma 16 + 7k: k is n modulo 30 in
// the left half and n / 30 in the right half, so a frame can be told by its colours; key frames
// every 10 frames and B-frames; `frames` frames of `size` at `rate` frames/second (a number or a
// fraction such as "30000/1001").
QString makeNumberedMovie(const QString &path, const QString &rate = QStringLiteral("10"),
                          int frames = 30, QSize size = QSize(64, 48));
// The same with a 440 Hz tone as long as the pictures, in AAC, so that playing it runs on the
// sound's clock where the machine can play sound.
QString makeNumberedMovieWithSound(const QString &path, const QString &rate = QStringLiteral("10"),
                                   int frames = 30, QSize size = QSize(64, 48));

// A numbered movie of `frames` frames of 64 x 48 recorded as a phone does, at a variable rate:
// frames 40 ms apart, but 1.04 s from frame 24 to frame 25 (the file's own frame times; the
// rate the file declares is the average, which no frame keeps).
QString makeVariableRateMovie(const QString &path, int frames = 50);
// When frame `frame` of that movie starts, in seconds.
double variableRateStart(int frame);

// A numbered movie cut as an editor cuts without encoding again: 60 frames of 64 x 48 at
// 30000/1001 frames/second with B-frames, copied from 0.5 s on. The copy starts at the key frame
// before the cut (frame 10), and its edit list hides the frames before frame 15: the movie shows
// frames 15 to 59, frame 15 at time 0.
QString makeEditListMovie(const QString &path);
inline constexpr int kEditListFirstFrame = 15;
inline constexpr int kEditListLastFrame = 59;

// A movie of a single frame of `size` that shows the number `number` as a numbered movie does,
// in `encoding` (which names the pixel format: a single frame of H.264, PNG or JPEG in a
// movie's container).
QString makeOneFrameMovie(const QString &path, int number, const QStringList &encoding = kH264,
                          QSize size = QSize(64, 48));
// The number of the frame a picture of makeNumberedMovie shows (-1 for a null picture, or one
// that is no numbered frame, such as black).
int frameNumberOf(const QImage &picture);

// A GIF of that size in one opaque colour, whose left 100 columns are its transparent colour,
// which stores green. Returns the path, or an empty text when ffmpeg failed.
QString makeTransparentGif(const QString &path, QSize size, const QColor &opaque);

// A copy of the first `keep` bytes of a file.
QString truncatedCopy(const QString &source, const QString &target, qint64 keep);

} // namespace testmovies
