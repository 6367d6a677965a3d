#include "testmovies.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testmovies {

bool runFfmpeg(const QStringList &arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(KELVORY_FFMPEG),
                QStringList{"-y", "-v", "error", "-nostdin"} + arguments);
  const bool finished = process.waitForFinished(120000);
  const bool ok =
      finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  EXPECT_TRUE(ok) << "ffmpeg " << arguments.join(' ').toStdString() << "\n"
                  << process.readAll().toStdString();
  return ok;
}

QString makeMovie(const QString &path, int width, int height, double seconds, int rate,
                  const QStringList &extraArguments, const QStringList &encoding) {
  const QString source =
      QStringLiteral("testsrc=s=%1x%2:r=%3:d=%4").arg(width).arg(height).arg(rate).arg(seconds);
  const bool made = runFfmpeg(QStringList{"-f", "lavfi", "-i", source} + extraArguments + encoding +
                              QStringList{path});
  return made ? path : QString();
}

QString makeSoundOnly(const QString &path) {
  const bool made = runFfmpeg(
      {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", "-f", "mov", path});
  return made ? path : QString();
}

QString makeTransparentGif(const QString &path, QSize size, const QColor &opaque) {
  const auto band = [&](int value) { return QStringLiteral("'if(lt(X,100),%1,%2)'").arg(value); };
  const QString source =
      QStringLiteral("color=black:s=%1x%2:d=1:r=1,format=rgba,geq=r=%3:g=%4:b=%5:a=%6")
          .arg(size.width())
          .arg(size.height())
          .arg(band(0).arg(opaque.red()), band(255).arg(opaque.green()), band(0).arg(opaque.blue()),
               band(0).arg(255));
  // The palette keeps its last colour for transparency; its stored colour is green.
  const bool made =
      runFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", "-filter_complex",
                 "split[a][b];[a]palettegen=reserve_transparent=1:transparency_color=00ff00[p];"
                 "[b][p]paletteuse=alpha_threshold=128",
                 path});
  return made ? path : QString();
}

QString makeNumberedMovie(const QString &path, int rate) {
  const QString source =
      QStringLiteral("color=black:s=64x48:r=%1,format=gray,geq=lum='16+N*7'").arg(rate);
  const bool made = runFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "30", "-c:v", "libx264",
                               "-g", "10", "-bf", "2", "-pix_fmt", "yuv420p", path});
  return made ? path : QString();
}

int frameNumberOf(const QImage &picture) {
  if (picture.isNull())
    return -1;
  const int grey = qGreen(picture.pixel(picture.width() / 2, picture.height() / 2));
  int best = -1;
  int bestDistance = 256;
  for (int frame = 0; frame < 30; ++frame) {
    // The grey source is full range; encoding and decoding bring it back to the same value.
    const int expected = 16 + frame * 7;
    const int distance = std::abs(expected - grey);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = frame;
    }
  }
  return best;
}

QString truncatedCopy(const QString &source, const QString &target, qint64 keep) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    return {};
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly))
    return {};
  out.write(in.read(keep));
  return target;
}

} // namespace testmovies
