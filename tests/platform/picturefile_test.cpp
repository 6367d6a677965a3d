#include "support/testmovies.h"
#include "support/testpictures.h"

#include "platform/picturedata/medialimits.h"
#include "platform/picturefile.h"
#include "support/testqtfiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using platform::PictureFile;
using platform::readPictureFile;

namespace {

const QString kPict = QStringLiteral(KELVORY_TEST_DATA "/pict/");

// The PNG checksum (CRC-32) of a chunk's type and data.
quint32 pngCrc(const char *data, qsizetype size) {
  quint32 crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) {
    crc ^= static_cast<quint8>(data[i]);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

struct PictCase {
  const char *name;
  int tolerance;
};

void PrintTo(const PictCase &c, std::ostream *os) { *os << c.name; }

class PictTest : public ::testing::TestWithParam<PictCase> {};

TEST_P(PictTest, MatchesTheReferenceReading) {
  const QString name = QString::fromLatin1(GetParam().name);
  const PictureFile read = readPictureFile(kPict + name + ".pict");
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  const QImage expected(kPict + name + ".expected.png");
  ASSERT_EQ(read.picture.size(), expected.size());
  EXPECT_LE(testpictures::largestDifference(read.picture, expected), GetParam().tolerance);
}

TEST_P(PictTest, ReadsWithoutTheMacFileHeaderToo) {
  const QString name = QString::fromLatin1(GetParam().name);
  QTemporaryDir dir;
  const QString bare = dir.filePath("bare.pict");
  writeFile(bare, readFile(kPict + name + ".pict").mid(512));
  const PictureFile read = readPictureFile(bare);
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  EXPECT_LE(testpictures::largestDifference(read.picture, QImage(kPict + name + ".expected.png")),
            GetParam().tolerance);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PictTest,
    ::testing::Values(
        PictCase{"direct-320x240", 0},
        PictCase{"palette-320x240", 0},
        PictCase{"jpeg-400x300", 8}),
    [](const auto &info) {
      return std::string(info.param.name).substr(0, std::string(info.param.name).find('-'));
    });
// clang-format on

struct FormatCase {
  const char *format;
  const char *fileName;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.format << " in " << c.fileName; }

class QtFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QtFormatTest, ReadsAtItsOwnSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(GetParam().fileName));
  for (const QSize size : {QSize(319, 240), QSize(320, 239), QSize(320, 240)}) {
    if (qstrcmp(GetParam().format, "GIF") == 0) {
      // Qt reads GIF but does not write it.
      ASSERT_TRUE(
          testpictures::checkered(size.width(), size.height()).save(dir.filePath("source.png")));
      ASSERT_TRUE(testmovies::runFfmpeg({"-i", dir.filePath("source.png"), path}));
    } else {
      ASSERT_TRUE(
          testpictures::checkered(size.width(), size.height()).save(path, GetParam().format));
    }
    const PictureFile read = readPictureFile(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.picture.size(), size);
    EXPECT_TRUE(read.error.isEmpty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Formats, QtFormatTest,
    ::testing::Values(
        FormatCase{"JPEG", "picture.jpg"},
        FormatCase{"PNG", "picture.png"},
        FormatCase{"GIF", "picture.gif"},
        FormatCase{"TIFF", "picture.tif"},
        // the contents decide, not the name
        FormatCase{"PNG", "really-a-png.jpg"}),
    [](const auto &info) { return std::to_string(info.index) + info.param.format; });
// clang-format on

class DamagedPictureTest : public ::testing::Test {
protected:
  QString damaged(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    return path;
  }
  static QByteArray encoded(const char *format, int width = 320, int height = 240) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testpictures::checkered(width, height).save(&buffer, format);
    return bytes;
  }
  QTemporaryDir dir;
};

TEST_F(DamagedPictureTest, GivesAnErrorNeverABlankPicture) {
  const QByteArray jpeg = encoded("JPEG");
  QByteArray badHeader = jpeg;
  for (int i = 20; i < 200; ++i)
    badHeader[i] = static_cast<char>(0xFF);
  const QByteArray png = encoded("PNG");
  QByteArray pictJpeg = readFile(kPict + "jpeg-400x300.pict");
  // Keep the JPEG's own header but wipe its coded data.
  for (qsizetype i = 0x400; i < pictJpeg.size(); ++i)
    pictJpeg[i] = 0;

  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"truncated.jpg", jpeg.left(jpeg.size() / 2)},
      {"header.jpg", badHeader},
      {"headeronly.jpg", jpeg.left(700)},
      {"truncated.png", png.left(png.size() / 2)},
      {"empty.png", QByteArray()},
      {"words.jpg", QByteArray("no picture here, just words\n")},
      {"truncated.pict", readFile(kPict + "direct-320x240.pict").left(2000)},
      {"truncated-jpeg.pict", readFile(kPict + "jpeg-400x300.pict").left(0x300)},
      {"wiped-jpeg.pict", pictJpeg},
  };
  for (const auto &c : cases) {
    const PictureFile read = readPictureFile(damaged(QString::fromLatin1(c.name), c.bytes));
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_TRUE(read.picture.isNull()) << c.name;
    EXPECT_FALSE(read.error.isEmpty()) << c.name;
  }
}

TEST_F(DamagedPictureTest, MissingFileIsAnError) {
  const PictureFile read = readPictureFile(dir.filePath("nothing-here.png"));
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error, "the file does not exist");
  EXPECT_FALSE(readPictureFile(dir.path()).ok()); // a folder
}

// Where the first frame-header (SOF) segment of a JPEG starts, or -1.
qsizetype frameHeaderAt(const QByteArray &jpeg) {
  qsizetype at = jpeg.indexOf("\xFF\xD8");
  for (at += 2; at + 9 <= jpeg.size();) {
    const quint8 marker = static_cast<quint8>(jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC2)
      return at;
    at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
  }
  ADD_FAILURE() << "no frame header";
  return -1;
}

// The first frame header given another size: the header then promises more rows or columns
// than the coded data holds.
QByteArray withJpegSize(QByteArray jpeg, quint16 width, quint16 height) {
  const qsizetype at = frameHeaderAt(jpeg);
  if (at >= 0) {
    qToBigEndian<quint16>(height, jpeg.data() + at + 5);
    qToBigEndian<quint16>(width, jpeg.data() + at + 7);
  }
  return jpeg;
}

// Where the first image's LZW data starts in a GIF: after the screen, its colour table, the
// extensions and the image's own header and colour table.
qsizetype gifImageData(const QByteArray &gif) {
  const auto byte = [&](qsizetype at) { return static_cast<quint8>(gif[at]); };
  const auto table = [](quint8 flags) { return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0; };
  qsizetype at = 13 + table(byte(10));
  while (byte(at) == 0x21) {
    at += 2;
    while (byte(at) != 0)
      at += 1 + byte(at);
    ++at;
  }
  EXPECT_EQ(byte(at), 0x2C);
  return at + 10 + table(byte(at + 9)) + 1;
}

// A GIF whose file is whole, every block closed and the trailer in place, but whose LZW data
// stops halfway through the picture.
QByteArray withHalfItsLzwData(const QByteArray &gif) {
  const qsizetype data = gifImageData(gif);
  QList<QByteArray> blocks;
  for (qsizetype at = data; static_cast<quint8>(gif[at]) != 0; at += 1 + quint8(gif[at]))
    blocks << gif.mid(at, 1 + quint8(gif[at]));
  QByteArray cut = gif.left(data);
  for (qsizetype i = 0; i < blocks.size() / 2; ++i)
    cut += blocks[i];
  return cut + QByteArray("\x00\x3B", 2);
}

// The four colours of codedGif's table, indexed by the pixel's (x + y) % 4.
const QRgb kGifColours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// A GIF written code by code, whose LZW data codes only the first `coded` pixels of the picture
// and is otherwise whole: every block closed and the trailer in place. Each pixel's code follows
// a clear code, so that the table never grows and every code is 3 bits wide.
QByteArray codedGif(quint16 width, quint16 height, int coded) {
  QByteArray gif("GIF89a");
  const auto u16 = [&](quint16 v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
  u16(width);
  u16(height);
  gif.append(char(0x81)).append('\0').append('\0'); // a global table of 4 colours
  for (const QRgb colour : kGifColours)
    gif.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
  gif.append(',');
  u16(0);
  u16(0);
  u16(width);
  u16(height);
  gif.append('\0');
  constexpr int kMinimumCodeSize = 2;
  constexpr int kClear = 4;
  constexpr int kEnd = 5;
  gif.append(char(kMinimumCodeSize));

  QByteArray data;
  quint32 bits = 0;
  int held = 0;
  const auto put = [&](int code) {
    bits |= quint32(code) << held;
    for (held += 3; held >= 8; held -= 8, bits >>= 8)
      data.append(char(bits & 0xFF));
  };
  for (int i = 0; i < coded; ++i) {
    put(kClear);
    put((i % width + i / width) % 4);
  }
  put(kEnd);
  if (held > 0)
    data.append(char(bits & 0xFF));
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const QByteArray block = data.mid(at, 255);
    gif.append(char(block.size())).append(block);
  }
  return gif.append('\0').append(';');
}

// An uncompressed RGB TIFF with its directory ahead of the pixels, as many writers lay it out:
// cutting the file keeps the directory and loses rows.
QByteArray directoryFirstTiff(const QImage &image) {
  const quint32 width = image.width();
  const quint32 height = image.height();
  constexpr quint32 kRowsPerStrip = 16;
  const quint32 strips = (height + kRowsPerStrip - 1) / kRowsPerStrip;
  constexpr quint16 kEntries = 9;
  const quint32 bitsAt = 8 + 2 + kEntries * 12 + 4;
  const quint32 offsetsAt = bitsAt + 6;
  const quint32 countsAt = offsetsAt + 4 * strips;
  const quint32 pixelsAt = countsAt + 4 * strips;
  QByteArray tiff("II*\0", 4);
  const auto u16 = [&](quint16 v) { tiff.append(reinterpret_cast<const char *>(&v), 2); };
  const auto u32 = [&](quint32 v) { tiff.append(reinterpret_cast<const char *>(&v), 4); };
  const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  u32(8);
  u16(kEntries);
  entry(256, 4, 1, width);
  entry(257, 4, 1, height);
  entry(258, 3, 3, bitsAt);
  entry(259, 3, 1, 1); // no compression
  entry(262, 3, 1, 2); // RGB
  entry(273, 4, strips, offsetsAt);
  entry(277, 3, 1, 3);
  entry(278, 4, 1, kRowsPerStrip);
  entry(279, 4, strips, countsAt);
  u32(0);
  for (int i = 0; i < 3; ++i)
    u16(8);
  for (quint32 s = 0; s < strips; ++s)
    u32(pixelsAt + s * kRowsPerStrip * width * 3);
  for (quint32 s = 0; s < strips; ++s)
    u32(std::min(kRowsPerStrip, height - s * kRowsPerStrip) * width * 3);
  for (quint32 y = 0; y < height; ++y)
    for (quint32 x = 0; x < width; ++x) {
      const QRgb pixel = image.pixel(x, y);
      tiff.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
    }
  return tiff;
}

class PictureDataTest : public DamagedPictureTest {
protected:
  // A GIF made by ffmpeg (Qt writes none) from the test pattern.
  QByteArray gif(int width, int height, const QStringList &filter = {}) {
    const QString source = dir.filePath("source.png");
    const QString target = dir.filePath("made.gif");
    EXPECT_TRUE(testpictures::checkered(width, height).save(source));
    testmovies::runFfmpeg(QStringList{"-i", source} + filter + QStringList{target});
    return readFile(target);
  }
  static QByteArray progressiveJpeg() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(testpictures::checkered(320, 240)));
    return bytes;
  }
};

// Whatever the format, a file whose data ends before its picture does gives no picture: the
// decoders would fill the missing rows with grey or black and call it a picture.
TEST_F(PictureDataTest, DataEndingBeforeThePictureIsRefused) {
  const QString jpegEnds =
      QStringLiteral("the picture data is damaged (the JPEG data ends before the picture does)");
  const QString gifEnds =
      QStringLiteral("the picture data is damaged (the GIF data ends before the picture does)");
  const QByteArray jpeg = encoded("JPEG");
  const QByteArray progressive = progressiveJpeg();
  const QByteArray wholeGif = gif(320, 240);
  QByteArray halfPng = encoded("PNG");
  {
    // The rows of a picture half as high under a header that says 240.
    QByteArray top;
    QBuffer buffer(&top);
    buffer.open(QIODevice::WriteOnly);
    testpictures::checkered(320, 120).save(&buffer, "PNG");
    halfPng = top;
    qToBigEndian<quint32>(240, halfPng.data() + 20);
    qToBigEndian<quint32>(pngCrc(halfPng.constData() + 12, 17), halfPng.data() + 29);
  }
  const QByteArray tiff = directoryFirstTiff(testpictures::checkered(320, 240));
  QByteArray pictJpeg = readFile(kPict + "jpeg-400x300.pict");
  // The JPEG inside promises 600 rows; the picture opcode around it stays whole.
  const qsizetype inner = pictJpeg.indexOf("\xFF\xD8\xFF");
  pictJpeg.replace(inner, pictJpeg.size() - inner, withJpegSize(pictJpeg.mid(inner), 400, 600));

  const struct {
    const char *name;
    QByteArray bytes;
    QString error; // empty: the reader's own words
  } cases[] = {
      // 640 x 480 of data under a header that says 10000 x 10000
      {"promises-more.jpg", withJpegSize(encoded("JPEG", 640, 480), 10000, 10000), jpegEnds},
      {"promises-more-rows.jpg", withJpegSize(jpeg, 320, 480), jpegEnds},
      {"half.jpg", jpeg.left(jpeg.size() / 2), jpegEnds},
      {"no-end-marker.jpg", jpeg.left(jpeg.size() - 2), jpegEnds},
      {"half-progressive.jpg", progressive.left(progressive.size() * 6 / 10), jpegEnds},
      {"half.gif", wholeGif.left(wholeGif.size() / 2), gifEnds},
      {"just-the-screen.gif", wholeGif.left(13), gifEnds},
      {"half-the-lzw-data.gif", withHalfItsLzwData(wholeGif), gifEnds},
      {"one-pixel-short.gif", codedGif(40, 30, 40 * 30 - 1), gifEnds},
      {"half-the-rows.png", halfPng, {}},
      {"half-the-rows.tif", tiff.left(tiff.size() / 2), {}},
      {"jpeg-promises-more.pict", pictJpeg,
       QStringLiteral("the JPEG image inside the PICT picture ends before the picture does")},
  };
  for (const auto &c : cases) {
    const PictureFile read = readPictureFile(damaged(QString::fromLatin1(c.name), c.bytes));
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_TRUE(read.picture.isNull()) << c.name;
    if (c.error.isEmpty())
      EXPECT_FALSE(read.error.isEmpty()) << c.name;
    else
      EXPECT_EQ(read.error.toStdString(), c.error.toStdString()) << c.name;
  }
}

// A figure of this process's memory in KiB, as the kernel counts it: "VmHWM" its peak resident
// memory, "VmSize" and "VmPeak" its address space now and at its largest.
long statusKiB(const QByteArray &field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
  return -1;
}

long peakKiB() { return statusKiB("VmHWM"); }

// Resets the peak resident memory to what is resident now.
bool resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A header that promises a picture far larger than its data is refused before the picture is
// made: 10000 x 10000 would take 400 MB, filled with grey where the data is missing, and
// asking for that much may fail on a machine that has it nowhere.
TEST_F(PictureDataTest, AHeaderPromisingFarMoreThanItsDataIsRefusedBeforeDecoding) {
  const std::filesystem::path path =
      damaged("promises-more.jpg", withJpegSize(encoded("JPEG", 640, 480), 10000, 10000))
          .toStdString();
  ASSERT_TRUE(resetPeak());
  const long before = peakKiB();
  const long addressSpace = statusKiB("VmSize");
  const PictureFile read = readPictureFile(path);
  EXPECT_FALSE(read.ok());
  EXPECT_LT(peakKiB() - before, 64 * 1024) << "KiB more at the peak";
  EXPECT_LT(statusKiB("VmPeak") - addressSpace, 256 * 1024) << "KiB more address space";
}

// What the checks must not refuse: files whose pictures are whole, however they end.
TEST_F(PictureDataTest, WholePicturesAreStillRead) {
  const QByteArray jpeg = encoded("JPEG");
  QByteArray padded = jpeg;
  padded.insert(padded.size() - 2, QByteArray(16, '\0')); // junk before the end marker
  const QByteArray wholeGif = gif(320, 240);
  const struct {
    const char *name;
    QByteArray bytes;
    QSize size;
  } cases[] = {
      {"progressive.jpg", progressiveJpeg(), {320, 240}},
      {"padded.jpg", padded, {320, 240}},
      {"no-trailer.gif", wholeGif.chopped(1), {320, 240}},
      // noise fills the LZW table again and again: wide codes and clear codes
      {"noise.gif", gif(900, 700, {"-vf", "noise=alls=100:allf=t"}), {900, 700}},
      {"directory-first.tif", directoryFirstTiff(testpictures::checkered(320, 240)), {320, 240}},
  };
  for (const auto &c : cases) {
    const PictureFile read = readPictureFile(damaged(QString::fromLatin1(c.name), c.bytes));
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error.toStdString();
    EXPECT_EQ(read.picture.size(), c.size) << c.name;
  }
  const PictureFile tiff = readPictureFile(
      damaged("pattern.tif", directoryFirstTiff(testpictures::checkered(320, 240))));
  EXPECT_EQ(testpictures::largestDifference(tiff.picture, testpictures::checkered(320, 240)), 0);
  // The whole form of the one-pixel-short GIF above, so that only the missing pixel tells them
  // apart.
  const PictureFile everyPixel =
      readPictureFile(damaged("every-pixel.gif", codedGif(40, 30, 1200)));
  ASSERT_TRUE(everyPixel.ok()) << everyPixel.error.toStdString();
  ASSERT_EQ(everyPixel.picture.size(), QSize(40, 30));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(everyPixel.picture.pixel(x, y), kGifColours[(x + y) % 4]) << x << ", " << y;
}

// A header that promises more pixels than the limit is refused before anything is allocated.
TEST_F(DamagedPictureTest, PictureBeyondThePixelLimitIsRefused) {
  QByteArray png = encoded("PNG");
  // IHDR: type at byte 12, width and height at 16 to 23, its checksum at 29.
  qToBigEndian<quint32>(20000, png.data() + 16);
  qToBigEndian<quint32>(20000, png.data() + 20);
  qToBigEndian<quint32>(pngCrc(png.constData() + 12, 17), png.data() + 29);
  const PictureFile big = readPictureFile(damaged("big.png", png));
  EXPECT_FALSE(big.ok());
  EXPECT_EQ(big.error, "the picture is 20000 x 20000 pixels, more than the 100 million pixels "
                       "Kelvory can hold");

  QByteArray pict = readFile(kPict + "direct-320x240.pict");
  qToBigEndian<qint16>(0, pict.data() + 514);     // top
  qToBigEndian<qint16>(0, pict.data() + 516);     // left
  qToBigEndian<qint16>(12000, pict.data() + 518); // bottom
  qToBigEndian<qint16>(9000, pict.data() + 520);  // right
  const PictureFile bigPict = readPictureFile(damaged("big.pict", pict));
  EXPECT_FALSE(bigPict.ok());
  EXPECT_EQ(bigPict.error, "the picture is 9000 x 12000 pixels, more than the 100 million pixels "
                           "Kelvory can hold");

  EXPECT_TRUE(platform::fitsPictureLimit(10000, 10000));
  EXPECT_FALSE(platform::fitsPictureLimit(10000, 10001));
}

// ---- JPEG coded every way the decoder meets ----------------------------------------------------

// How a test JPEG is coded, by libjpeg itself: the codings that Qt's writer never uses.
struct JpegCoding {
  const char *name;
  int width = 333; // odd sizes: partial blocks and a half-sampled column and row at the edges
  int height = 247;
  J_COLOR_SPACE stored = JCS_YCbCr; // JCS_UNKNOWN: two components, which no reader takes
  int lumaH = 2;                    // the luma's sampling against the other components
  int lumaV = 2;
  bool progressive = false;
  unsigned restartRows = 0;
  bool arithmetic = false;
  bool profile = false; // an ICC profile in APP2 markers
};

void PrintTo(const JpegCoding &c, std::ostream *os) { *os << c.name; }

// The checkered gradient with fine noise: sharp edges, smooth ramps and detail in every block,
// where upsampling, the inverse DCT and the colour conversion all round their own way.
QImage photoLike(int width, int height) {
  QImage picture = testpictures::checkered(width, height);
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int noise = random.bounded(-20, 21);
      const auto add = [noise](int value) { return std::clamp(value + noise, 0, 255); };
      line[x] = qRgb(add(qRed(line[x])), add(qGreen(line[x])), add(qBlue(line[x])));
    }
  }
  return picture;
}

QByteArray encodeJpeg(const JpegCoding &coding) {
  const QImage picture = photoLike(coding.width, coding.height);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = JDIMENSION(coding.width);
  info.image_height = JDIMENSION(coding.height);
  switch (coding.stored) {
  case JCS_GRAYSCALE: info.input_components = 1, info.in_color_space = JCS_GRAYSCALE; break;
  case JCS_CMYK:
  case JCS_YCCK: info.input_components = 4, info.in_color_space = JCS_CMYK; break;
  case JCS_UNKNOWN: info.input_components = 2, info.in_color_space = JCS_UNKNOWN; break;
  default: info.input_components = 3, info.in_color_space = JCS_RGB; break;
  }
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, coding.stored);
  jpeg_set_quality(&info, 90, TRUE);
  info.comp_info[0].h_samp_factor = coding.lumaH;
  info.comp_info[0].v_samp_factor = coding.lumaV;
  for (int i = 1; i < info.num_components; ++i)
    info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  if (coding.progressive)
    jpeg_simple_progression(&info);
  info.restart_in_rows = int(coding.restartRows);
  info.arith_code = coding.arithmetic;
  jpeg_start_compress(&info, TRUE);
  if (coding.profile) {
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(profile.constData()),
                           unsigned(profile.size()));
  }
  std::vector<JSAMPLE> row(std::size_t(coding.width) * 4);
  while (info.next_scanline < info.image_height) {
    const auto *pixels =
        reinterpret_cast<const QRgb *>(picture.constScanLine(int(info.next_scanline)));
    JSAMPLE *out = row.data();
    for (int x = 0; x < coding.width; ++x) {
      const QRgb p = pixels[x];
      if (info.input_components == 1) {
        *out++ = JSAMPLE(qGray(p));
      } else if (info.input_components == 4) { // K falls across the picture
        *out++ = JSAMPLE(255 - qRed(p));
        *out++ = JSAMPLE(255 - qGreen(p));
        *out++ = JSAMPLE(255 - qBlue(p));
        *out++ = JSAMPLE(255 - x * 200 / coding.width);
      } else {
        *out++ = JSAMPLE(qRed(p));
        *out++ = JSAMPLE(qGreen(p));
        if (info.input_components == 3)
          *out++ = JSAMPLE(qBlue(p));
      }
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const QByteArray jpeg(reinterpret_cast<const char *>(bytes), qsizetype(size));
  std::free(bytes);
  return jpeg;
}

class JpegCodingTest : public ::testing::TestWithParam<JpegCoding> {
protected:
  QString written(const QByteArray &bytes) {
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    writeFile(path, bytes);
    return path;
  }
  QTemporaryDir dir;
};

// The composer takes the pixels that Qt's reader gave before, made 32-bit: grey as grey, CMYK
// blended with K as Qt blends it, every rounding of the decoder the same.
TEST_P(JpegCodingTest, GivesTheRgb32PixelsOfQtsReader) {
  const QString path = written(encodeJpeg(GetParam()));
  const PictureFile read = readPictureFile(path);
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  EXPECT_EQ(read.picture.format(), QImage::Format_RGB32);
  QImageReader qt(path, "jpeg");
  const QImage expected = qt.read().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << qt.errorString().toStdString();
  ASSERT_EQ(read.picture.size(), expected.size());
  for (int y = 0; y < expected.height(); ++y) {
    const auto *ours = reinterpret_cast<const QRgb *>(read.picture.constScanLine(y));
    const auto *theirs = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
    for (int x = 0; x < expected.width(); ++x)
      ASSERT_EQ(ours[x], theirs[x]) << "at " << x << ", " << y;
  }
}

// However the data is coded, a file cut anywhere gives no picture, also one that lacks only
// its end marker.
TEST_P(JpegCodingTest, ACutFileIsRefusedWhereverItIsCut) {
  const QByteArray jpeg = encodeJpeg(GetParam());
  for (const qsizetype keep : {jpeg.size() / 5, jpeg.size() / 2, jpeg.size() * 4 / 5,
                               jpeg.size() - 100, jpeg.size() - 2}) {
    const PictureFile read = readPictureFile(written(jpeg.left(keep)));
    EXPECT_FALSE(read.ok()) << keep << " of " << jpeg.size() << " bytes";
    EXPECT_EQ(read.error.toStdString(),
              "the picture data is damaged (the JPEG data ends before the picture does)")
        << keep << " of " << jpeg.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codings, JpegCodingTest,
    ::testing::Values(
        JpegCoding{.name = "Baseline420"}, JpegCoding{.name = "Sampled444", .lumaH = 1, .lumaV = 1},
        JpegCoding{.name = "Sampled422", .lumaV = 1}, JpegCoding{.name = "Sampled440", .lumaH = 1},
        JpegCoding{.name = "Progressive", .progressive = true},
        JpegCoding{.name = "RestartEveryRow", .restartRows = 1},
        JpegCoding{.name = "Arithmetic", .arithmetic = true},
        JpegCoding{.name = "ProgressiveArithmetic", .progressive = true, .arithmetic = true},
        JpegCoding{.name = "Profile", .profile = true},
        JpegCoding{.name = "StoredAsRgb", .stored = JCS_RGB, .lumaH = 1, .lumaV = 1},
        JpegCoding{.name = "Grey", .stored = JCS_GRAYSCALE, .lumaH = 1, .lumaV = 1},
        JpegCoding{.name = "GreyProgressiveWithProfile",
                   .stored = JCS_GRAYSCALE,
                   .lumaH = 1,
                   .lumaV = 1,
                   .progressive = true,
                   .profile = true},
        JpegCoding{.name = "Cmyk", .stored = JCS_CMYK, .lumaH = 1, .lumaV = 1},
        JpegCoding{.name = "Ycck", .stored = JCS_YCCK},
        JpegCoding{.name = "CmykProgressive",
                   .stored = JCS_CMYK,
                   .lumaH = 1,
                   .lumaV = 1,
                   .progressive = true},
        JpegCoding{.name = "OnePixel", .width = 1, .height = 1},
        JpegCoding{.name = "SeventeenByNine", .width = 17, .height = 9, .progressive = true}),
    [](const auto &info) { return std::string(info.param.name); });

// What Qt's reader said of a JPEG it could not decode, and the data check of one that ends early,
// in the same words as before.
TEST_F(PictureDataTest, DamagedJpegFilesAreRefusedInTheirOwnWords) {
  const QString damagedData =
      QStringLiteral("the picture data is damaged (Unable to read image data)");
  const QString endsEarly =
      QStringLiteral("the picture data is damaged (the JPEG data ends before the picture does)");
  QByteArray twelveBit = encoded("JPEG");
  twelveBit[frameHeaderAt(twelveBit) + 4] = 12; // a precision this libjpeg does not decode
  const QByteArray twoComponents =
      encodeJpeg({.name = "two", .stored = JCS_UNKNOWN, .lumaH = 1, .lumaV = 1});
  QByteArray lossless = encoded("JPEG");
  lossless[frameHeaderAt(lossless) + 1] = char(0xC3); // a kind of frame this libjpeg does not take
  const struct {
    const char *name;
    QByteArray bytes;
    QString error;
  } cases[] = {
      {"twelve-bit.jpg", twelveBit, damagedData},
      {"two-components.jpg", twoComponents, damagedData},
      {"two-components-cut.jpg", twoComponents.left(twoComponents.size() / 2), endsEarly},
      {"lossless.jpg", lossless, damagedData},
      {"just-the-start.jpg", QByteArray("\xFF\xD8"), endsEarly},
  };
  for (const auto &c : cases) {
    const PictureFile read = readPictureFile(damaged(QString::fromLatin1(c.name), c.bytes));
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error.toStdString(), c.error.toStdString()) << c.name;
  }
}

// The bytes this process has read from files so far (rchar of /proc/self/io).
qint64 bytesRead() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : io.readAll().split('\n'))
    if (line.startsWith("rchar:"))
      return line.mid(6).trimmed().toLongLong();
  return -1;
}

// A picture over the pixel limit is refused from its header: the 64 MiB behind it are never
// read. libjpeg itself stops at a side over 65500 pixels before it tells the size.
TEST_F(PictureDataTest, AJpegOverThePixelLimitIsRefusedFromItsHeaderAlone) {
  const QSize sizes[] = {{16000, 12000}, {65535, 65535}, {65535, 2000}, {2000, 65501}};
  for (const QSize size : sizes) {
    const QString path = damaged(
        "huge.jpg", withJpegSize(encoded("JPEG"), quint16(size.width()), quint16(size.height())));
    QFile file(path);
    ASSERT_TRUE(file.resize(64 << 20));
    const qint64 before = bytesRead();
    const PictureFile read = readPictureFile(path);
    const qint64 after = bytesRead();
    EXPECT_EQ(read.error.toStdString(),
              platform::tooLargeReason(size.width(), size.height()).toStdString())
        << size.width() << " x " << size.height();
    EXPECT_LT(after - before, 1 << 20) << "bytes read";
  }

  // Fill bytes may stand before any marker.
  QByteArray filled = withJpegSize(encoded("JPEG"), 65535, 65535);
  filled.insert(frameHeaderAt(filled), "\xFF\xFF\xFF", 3);
  EXPECT_EQ(readPictureFile(damaged("filled.jpg", filled)).error.toStdString(),
            platform::tooLargeReason(65535, 65535).toStdString());

  // The same inside a PICT picture, read by the media module.
  QByteArray pict = readFile(kPict + "jpeg-400x300.pict");
  const qsizetype inner = pict.indexOf("\xFF\xD8\xFF");
  pict.replace(inner, pict.size() - inner, withJpegSize(pict.mid(inner), 65535, 65535));
  EXPECT_EQ(readPictureFile(damaged("huge.pict", pict)).error.toStdString(),
            platform::tooLargeReason(65535, 65535).toStdString());
}

// The memory flags of the mapping that holds `address` in this process (VmFlags of
// /proc/self/smaps), or an empty list.
QByteArrayList memoryFlags(const void *address) {
  QFile maps(QStringLiteral("/proc/self/smaps"));
  if (!maps.open(QIODevice::ReadOnly))
    return {};
  const auto at = quintptr(address);
  bool inside = false;
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const qsizetype dash = line.indexOf('-');
    const qsizetype space = line.indexOf(' ');
    bool start = false;
    bool end = false;
    if (dash > 0 && space > dash) {
      const quintptr from = line.left(dash).toULongLong(&start, 16);
      const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&end, 16);
      if (start && end) {
        inside = from <= at && at < to;
        continue;
      }
    }
    if (inside && line.startsWith("VmFlags:"))
      return line.mid(8).simplified().split(' ');
  }
  return {};
}

// A photograph's pixels are written once from end to end as it is decoded: they are asked for
// in huge pages, where one fault stands for 512 of the small ones.
TEST_F(PictureDataTest, AJpegsPixelsAreAskedForInHugePages) {
  if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage")))
    GTEST_SKIP() << "this kernel has no huge pages to ask for";
  const PictureFile read = readPictureFile(damaged("photo.jpg", encoded("JPEG", 1000, 750)));
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  EXPECT_TRUE(memoryFlags(read.picture.constBits()).contains("hg"))
      << memoryFlags(read.picture.constBits()).join(' ').toStdString();
}

} // namespace
