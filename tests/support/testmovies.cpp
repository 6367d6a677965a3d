#include "support/testmovies.h"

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

QString makeNumberedMovie(const QString &path, const QString &rate, int frames, QSize size) {
  const QString source = QStringLiteral("color=black:s=%1x%2:r=%3,format=gray,"
                                        "geq=lum='16+7*if(lt(X,W/2),mod(N,30),floor(N/30))'")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(rate);
  const bool made =
      runFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", QString::number(frames), "-c:v",
                 "libx264", "-g", "10", "-bf", "2", "-pix_fmt", "yuv420p", path});
  return made ? path : QString();
}

namespace {

// The k of a grey 16 + 7k, k from 0 to 29.
int greyStep(QRgb pixel) {
  // The grey source is full range; encoding and decoding bring it back to about the same value.
  return std::clamp((qGreen(pixel) - 16 + 3) / 7, 0, 29);
}

} // namespace

int frameNumberOf(const QImage &picture) {
  if (picture.isNull())
    return -1;
  const int y = picture.height() / 2;
  return greyStep(picture.pixel(picture.width() / 4, y)) +
         30 * greyStep(picture.pixel(picture.width() * 3 / 4, y));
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
