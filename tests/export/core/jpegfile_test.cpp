// The export writes its 32-bit pictures as JPEG straight from their rows: the files must be
// byte for byte those Qt's JPEG writer makes of the same pictures.
#include "export/core/jpegfile.h"
#include "export/core/moviecell.h"
#include "support/smalldisk.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Fills every pixel from a generator seeded by the size, so each size gets its own pattern but the
// same one on every run; noise(17, 9) seeds with 17 * 7919 + 9 = 134632.
QImage noise(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  std::mt19937 random(width * 7919 + height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
  return picture;
}

// Dots per metre, not per inch: 2835 is about 72 per inch, 11811 about 300, 11800 exactly 118 per
// centimetre.
QImage withResolution(QImage picture, int x, int y) {
  picture.setDotsPerMeterX(x);
  picture.setDotsPerMeterY(y);
  return picture;
}

QImage withTexts(QImage picture, const QList<std::pair<QString, QString>> &texts) {
  for (const auto &[key, value] : texts)
    picture.setText(key, value);
  return picture;
}

QImage withColorSpace(QImage picture, QColorSpace::NamedColorSpace space) {
  picture.setColorSpace(space);
  return picture;
}

// One instance of the suite: a name for gtest to show, the picture, and the quality given to both
// writers, which is the default unless a case names another.
struct JpegCase {
  const char *name;
  QImage picture;
  int quality = exporter::kDefaultJpegQuality;
};

// Lets gtest print a case by its name instead of dumping the object's bytes.
void PrintTo(const JpegCase &c, std::ostream *out) { *out << c.name; }

class Rgb32Jpeg : public testing::TestWithParam<JpegCase> {};

TEST_P(Rgb32Jpeg, IsWhatQtsWriterWrites) {
  const JpegCase &c = GetParam();
  // writeRgb32Jpeg only takes 32-bit pictures and returns false for others (see
  // OtherFormatsAreLeftToQt), so a case built in another format fails here rather than as a byte
  // mismatch below.
  ASSERT_EQ(c.picture.format(), QImage::Format_RGB32);
  // Both files go into one temporary directory, which is removed with its contents when dir goes
  // out of scope, and both are written at the case's quality.
  QTemporaryDir dir;
  const QString ours = dir.filePath(QStringLiteral("ours.jpg"));
  const QString qts = dir.filePath(QStringLiteral("qt.jpg"));
  ASSERT_TRUE(exporter::writeRgb32Jpeg(c.picture, ours, c.quality));
  QImageWriter writer(qts, "jpeg");
  writer.setQuality(c.quality);
  ASSERT_TRUE(writer.write(c.picture)) << writer.errorString().toStdString();
  const QByteArray expected = readFile(qts);
  // An empty expected file would let an empty result of ours pass the comparison, so Qt's file
  // must hold bytes.
  ASSERT_FALSE(expected.isEmpty());
  // Comparing with == and streaming only the two sizes keeps a failure's message to one line
  // instead of printing the bytes of both files.
  EXPECT_TRUE(readFile(ours) == expected)
      << "ours " << readFile(ours).size() << " bytes, Qt's " << expected.size();
}

// Shared 64 by 48 base for the resolution, text and colour space cases; the with... helpers take
// it by value, so each case changes only its own copy.
const QImage kGradient = testpictures::gradient(64, 48, 100);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pictures, Rgb32Jpeg,
    testing::Values(
        JpegCase{"gradient", kGradient},
        JpegCase{"onePixel", noise(1, 1)},
        JpegCase{"oddSizeNoise", noise(17, 9)},
        JpegCase{"largerNoise", noise(333, 201)},
        JpegCase{"normalQuality", noise(120, 80), exporter::kNormalJpegQuality},
        JpegCase{"lowestQuality", noise(120, 80), 1},
        JpegCase{"highestQuality", noise(120, 80), 100},
        JpegCase{"sliceOfABiggerPicture", exporter::sliceOf(noise(200, 100), {13, 7, 101, 55})},
        JpegCase{"dotsPerInch72", withResolution(kGradient, 2835, 2835)},
        JpegCase{"dotsPerInch300", withResolution(kGradient, 11811, 11811)},
        JpegCase{"dotsPerCentimetre118", withResolution(kGradient, 11800, 11800)},
        // 89.9 dots per centimetre, nearer a whole number than 228.3 dots per inch.
        JpegCase{"dotsPerCentimetreRoundedUp", withResolution(kGradient, 8990, 8990)},
        JpegCase{"unevenResolution", withResolution(kGradient, 11811, 5906)},
        // 127 dots per inch and 50 per centimetre: both whole, so the rule's tie decides the unit.
        JpegCase{"wholeInBothUnits", withResolution(kGradient, 5000, 5000)},
        JpegCase{"noResolution", withResolution(kGradient, 0, 0)},
        JpegCase{"texts", withTexts(kGradient, {{QStringLiteral("Description"), QStringLiteral("holiday")}, {QStringLiteral("Author"), QStringLiteral("Zoë Ångström")}})},
        JpegCase{"textLongerThanAComment", withTexts(kGradient, {{QStringLiteral("Description"), QString(70000, 'x')}})},
        JpegCase{"displayP3", withColorSpace(kGradient, QColorSpace::DisplayP3)},
        JpegCase{"adobeRgb", withColorSpace(kGradient, QColorSpace::AdobeRgb)},
        JpegCase{"sRgb", withColorSpace(kGradient, QColorSpace::SRgb)}),
    [](const testing::TestParamInfo<JpegCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(Rgb32JpegFile, OtherFormatsAreLeftToQt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("grey.jpg"));
  // A grey picture is not 32-bit, so writeRgb32Jpeg must decline it, and the check after shows it
  // does so before creating anything at the path.
  EXPECT_FALSE(exporter::writeRgb32Jpeg(kGradient.convertToFormat(QImage::Format_Grayscale8), path,
                                        exporter::kDefaultJpegQuality));
  EXPECT_FALSE(QFile::exists(path));
}

TEST(Rgb32JpegFile, AFileThatCannotBeMadeIsReported) {
  QTemporaryDir dir;
  // The subdirectory "no" does not exist in the fresh temporary directory, so the file cannot be
  // opened and the call must return false.
  EXPECT_FALSE(exporter::writeRgb32Jpeg(kGradient, dir.filePath(QStringLiteral("no/such.jpg")),
                                        exporter::kDefaultJpegQuality));
}

// Both ways a picture is encoded, from its 32-bit rows and through Qt's writer, end in a file
// that replaces the old one only when whole.
TEST(JpegFile, ThatDoesNotFitKeepsTheOldFileAndSaysWhy) {
  // A disk of 1 << 20 bytes, 1 MiB, small enough for the test to fill.
  SmallDisk disk(1 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const QString path = QString::fromStdString((disk / "clip_1.jpg").string());
  const QImage background = testpictures::gradient(64, 48, 100).scaled(320, 240);
  // The first save must succeed while there is room, leaving an old file of more than 1000 bytes
  // whose survival the loop then checks.
  ASSERT_TRUE(exporter::saveJpeg(background, path, exporter::kDefaultJpegQuality));
  const QByteArray old = readFile(path);
  ASSERT_GT(old.size(), 1000);
  ASSERT_NO_FATAL_FAILURE(disk.fill());
  for (const QImage &picture :
       {background.mirrored(true, false), background.convertToFormat(QImage::Format_Grayscale8)}) {
    SCOPED_TRACE(picture.format());
    QString reason;
    EXPECT_FALSE(exporter::saveJpeg(picture, path, exporter::kDefaultJpegQuality, &reason));
    // The reason is the system's own text for a full disk, passed through unchanged.
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(readFile(path), old);
    // Only the old file remains: nothing the failed save wrote on the way is left in the
    // directory.
    EXPECT_EQ(entries(QString::fromStdString(disk.path().string())), QStringList{"clip_1.jpg"});
  }
}

TEST(JpegFile, QualitiesDiffer) {
  QTemporaryDir dir;
  // At 640 by 480 there is enough picture for the two qualities to give files of clearly different
  // sizes.
  const QImage background = testpictures::gradient(64, 48, 100).scaled(640, 480);
  ASSERT_TRUE(
      exporter::saveJpeg(background, dir.filePath("default.jpg"), exporter::kDefaultJpegQuality));
  ASSERT_TRUE(
      exporter::saveJpeg(background, dir.filePath("normal.jpg"), exporter::kNormalJpegQuality));
  QImageReader reader(dir.filePath("normal.jpg"));
  // The file at the normal quality must still read back as a JPEG of the full size.
  EXPECT_EQ(reader.format(), "jpeg");
  EXPECT_EQ(reader.read().size(), QSize(640, 480));
  // The default quality must make the larger file, so it is the higher of the two settings.
  EXPECT_GT(QFileInfo(dir.filePath("default.jpg")).size(),
            QFileInfo(dir.filePath("normal.jpg")).size());
}

} // namespace
