/*
 * Tests reading picture files into a result that holds either a picture or an error text. It
 * covers PICT samples against reference PNGs, with and without their 512-byte leading header, and
 * common formats written by Qt or ffmpeg at odd and even sizes. It also covers damaged or
 * truncated files, which must fail with a null picture and a message, and headers whose size
 * passes the pixel limit. Helpers build a test pattern, write and read raw bytes, compare pictures
 * channel by channel, and recompute a PNG chunk checksum so that a patched header still passes its
 * own check.
 */
#include "media_fixtures.h"

#include "platform/media/media_limits.h"
#include "platform/media/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

using platform::PictureFile;
using platform::readPictureFile;

namespace {

const QString kPict = QStringLiteral(KELVORY_TEST_DATA "/pict/");

// Gives an empty array when the file cannot be opened, so a missing sample shows up as a failing
// read later rather than an error here.
QByteArray contents(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure the assertion only returns from this helper, so the calling test carries on and fails
// at its own read.
void write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The largest difference of any colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b) {
  // Both sides go to RGB32 so pictures in different formats compare pixel for pixel; the loops
  // take the left picture's size, so callers pass pictures of equal size.
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  int largest = 0;
  for (int y = 0; y < left.height(); ++y)
    for (int x = 0; x < left.width(); ++x) {
      const QRgb p = left.pixel(x, y);
      const QRgb q = right.pixel(x, y);
      // Alpha is not compared, only red, green and blue; e.g. pixels (10, 20, 30) and (14, 18, 30)
      // give 4.
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  return largest;
}

// The PNG checksum (CRC-32) of a chunk's type and data.
quint32 pngCrc(const char *data, qsizetype size) {
  // Starts from all ones, folds in each byte low bit first, and inverts the result at the end.
  quint32 crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) {
    crc ^= static_cast<quint8>(data[i]);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// A pattern with edges and gradients, so a wrong decoder cannot pass by luck.
QImage pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // Red grows with x and green with y, while blue switches between 220 and 30 on 40-pixel squares;
  // e.g. at (45, 10) the square index is 1 + 0, odd, so blue is 220.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y,
                     qRgb(x * 255 / width, y * 255 / height, (x / 40 + y / 40) % 2 ? 220 : 30));
  return image;
}

struct PictCase {
  const char *name;
  // Largest channel difference allowed against the reference: 0 for the direct and palette
  // samples, 8 for the one holding JPEG data.
  int tolerance;
};

void PrintTo(const PictCase &c, std::ostream *os) { *os << c.name; }

class PictTest : public ::testing::TestWithParam<PictCase> {};

TEST_P(PictTest, MatchesTheReferenceReading) {
  const QString name = QString::fromLatin1(GetParam().name);
  const PictureFile read = readPictureFile(kPict + name + ".pict");
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  const QImage expected(kPict + name + ".expected.png");
  // The sizes must match before comparing, since largestDifference walks only the read picture's
  // dimensions.
  ASSERT_EQ(read.picture.size(), expected.size());
  EXPECT_LE(largestDifference(read.picture, expected), GetParam().tolerance);
}

TEST_P(PictTest, ReadsWithoutTheMacFileHeaderToo) {
  const QString name = QString::fromLatin1(GetParam().name);
  QTemporaryDir dir;
  const QString bare = dir.filePath("bare.pict");
  // mid(512) drops the first 512 bytes, so the reader must find the picture data without the
  // leading header.
  write(bare, contents(kPict + name + ".pict").mid(512));
  const PictureFile read = readPictureFile(bare);
  ASSERT_TRUE(read.ok()) << read.error.toStdString();
  EXPECT_LE(largestDifference(read.picture, QImage(kPict + name + ".expected.png")),
            GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PictTest,
    ::testing::Values(PictCase{"direct-320x240", 0}, PictCase{"palette-320x240", 0},
                      PictCase{"jpeg-400x300", 8}),
    [](const auto &info) {
      // Test names are the part before the first dash: direct, palette, jpeg.
      return std::string(info.param.name).substr(0, std::string(info.param.name).find('-'));
    });

struct FormatCase {
  const char *format;
  const char *fileName;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.format << " in " << c.fileName; }

class QtFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QtFormatTest, ReadsAtItsOwnSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(GetParam().fileName));
  // Widths and heights of 319 and 239 check that an odd size comes through as it is, not padded or
  // rounded.
  for (const QSize size : {QSize(319, 240), QSize(320, 239), QSize(320, 240)}) {
    if (qstrcmp(GetParam().format, "GIF") == 0) {
      // Qt reads GIF but does not write it.
      ASSERT_TRUE(pattern(size.width(), size.height()).save(dir.filePath("source.png")));
      ASSERT_TRUE(media_fixtures::runFfmpeg({"-i", dir.filePath("source.png"), path}));
    } else {
      ASSERT_TRUE(pattern(size.width(), size.height()).save(path, GetParam().format));
    }
    const PictureFile read = readPictureFile(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.picture.size(), size);
    EXPECT_TRUE(read.error.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, QtFormatTest,
    ::testing::Values(FormatCase{"JPEG", "picture.jpg"}, FormatCase{"PNG", "picture.png"},
                      FormatCase{"GIF", "picture.gif"}, FormatCase{"TIFF", "picture.tif"},
                      // the contents decide, not the name
                      FormatCase{"PNG", "really-a-png.jpg"}),
    [](const auto &info) { return std::to_string(info.index) + info.param.format; });

class DamagedPictureTest : public ::testing::Test {
protected:
  QString damaged(const QString &name, const QByteArray &bytes) {
    const QString path = dir_.filePath(name);
    write(path, bytes);
    return path;
  }
  static QByteArray encoded(const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the pattern in memory so each test can damage the bytes before writing them.
    pattern(320, 240).save(&buffer, format);
    return bytes;
  }
  QTemporaryDir dir_;
};

TEST_F(DamagedPictureTest, GivesAnErrorNeverABlankPicture) {
  const QByteArray jpeg = encoded("JPEG");
  QByteArray badHeader = jpeg;
  // Bytes 20 to 199 become 0xFF, while the first 20 bytes stay as they were.
  for (int i = 20; i < 200; ++i)
    badHeader[i] = static_cast<char>(0xFF);
  const QByteArray png = encoded("PNG");
  QByteArray pictJpeg = contents(kPict + "jpeg-400x300.pict");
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
      {"truncated.pict", contents(kPict + "direct-320x240.pict").left(2000)},
      {"truncated-jpeg.pict", contents(kPict + "jpeg-400x300.pict").left(0x300)},
      {"wiped-jpeg.pict", pictJpeg},
  };
  // Each case must fail three ways at once: not ok, a null picture and a non-empty message.
  for (const auto &c : cases) {
    const PictureFile read = readPictureFile(damaged(QString::fromLatin1(c.name), c.bytes));
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_TRUE(read.picture.isNull()) << c.name;
    EXPECT_FALSE(read.error.isEmpty()) << c.name;
  }
}

TEST_F(DamagedPictureTest, MissingFileIsAnError) {
  const PictureFile read = readPictureFile(dir_.filePath("nothing-here.png"));
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.error, "the file does not exist");
  // The directory path itself must not read as a picture.
  EXPECT_FALSE(readPictureFile(dir_.path()).ok()); // a folder
}

// A header that promises more pixels than the limit is refused before anything is allocated.
TEST_F(DamagedPictureTest, PictureBeyondThePixelLimitIsRefused) {
  QByteArray png = encoded("PNG");
  // IHDR: type at byte 12, width and height at 16 to 23, its checksum at 29.
  qToBigEndian<quint32>(20000, png.data() + 16);
  qToBigEndian<quint32>(20000, png.data() + 20);
  // An 8-byte signature and a 4-byte length put the chunk type at 12 and its 13 data bytes at 16
  // to 28, so the checksum over the 17 bytes from 12 covers type and data and is stored at 29.
  qToBigEndian<quint32>(pngCrc(png.constData() + 12, 17), png.data() + 29);
  const PictureFile big = readPictureFile(damaged("big.png", png));
  EXPECT_FALSE(big.ok());
  EXPECT_EQ(big.error, "the picture is 20000 x 20000 pixels, more than the 100 million pixels "
                       "Kelvory can hold");

  QByteArray pict = contents(kPict + "direct-320x240.pict");
  // These four values sit two bytes past the 512-byte header that the header-less test strips;
  // they make the frame 12000 rows by 9000 columns, which the message gives width first.
  qToBigEndian<qint16>(0, pict.data() + 514);     // top
  qToBigEndian<qint16>(0, pict.data() + 516);     // left
  qToBigEndian<qint16>(12000, pict.data() + 518); // bottom
  qToBigEndian<qint16>(9000, pict.data() + 520);  // right
  const PictureFile bigPict = readPictureFile(damaged("big.pict", pict));
  EXPECT_FALSE(bigPict.ok());
  // 9000 x 12000 is 108 million pixels, above the 100 million limit.
  EXPECT_EQ(bigPict.error, "the picture is 9000 x 12000 pixels, more than the 100 million pixels "
                           "Kelvory can hold");

  // 10000 x 10000 is exactly 100 million and fits, while 10000 x 10001 is 100,010,000 and does
  // not, so the limit includes its own value.
  EXPECT_TRUE(platform::fitsPictureLimit(10000, 10000));
  EXPECT_FALSE(platform::fitsPictureLimit(10000, 10001));
}

} // namespace
