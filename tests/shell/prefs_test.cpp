/*
 * Tests the NorvEasyPrefs store through its fixture. Each test writes a preferences file, either
 * with writePlainLines or as raw bytes, and loads it with InitPrefFile. It then reads or sets
 * entries, writes back with WritePrefsFile, and reads the file again as plain lines. The file is a
 * list of encrypted lines taken in pairs of name and value. The cases pin down the lookup rules,
 * the type conversions, duplicate names, the size limit, and files that exist but cannot be read,
 * which a later write must leave as they were.
 */
#include "platform/base/folderitem.h"
#include "shell/crypt.h"
#include "shell/norveasyprefs.h"
#include "shell/prefsfile.h"
#include "support/asnobody.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace NorvEasyPrefs;
using namespace prefsfile;

// The encrypted lines of `plainLines`, then line feeds up to exactly `size` bytes (each one an
// entry half of empty text).
QByteArray paddedFile(const QStringList &plainLines, qint64 size) {
  QByteArray bytes;
  for (const QString &line : plainLines)
    bytes += Crypt::encrypt(line).toUtf8() + '\n';
  // Used with kLargestPrefsFile to put the file exactly at the read limit or one byte past it.
  // size must be at least the length of the encrypted bytes.
  return bytes + QByteArray(size - bytes.size(), '\n');
}

// One read against a file holding the given lines.
struct ReadCase {
  const char *description;
  QStringList fileLines;
  // Selects which Get function the case calls. defaultValue and expected are text, converted for
  // the Number and Boolean kinds.
  enum Kind { String, Number, Boolean } kind;
  const char *name;
  QString defaultValue;
  QString expected;
};

// The description in capitalised words without blanks or punctuation.
std::string readCaseName(const ReadCase &c) {
  std::string name;
  bool wordStart = true;
  // For example, "odd line count: last value empty" becomes OddLineCountLastValueEmpty. Each
  // character that is not a letter or digit is dropped and makes the next character start a new
  // word.
  for (const char *p = c.description; *p; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    if (!std::isalnum(ch)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(ch)) : *p;
    wordStart = false;
  }
  return name;
}

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.description; }

// Derives from the store fixture, so the case calls the Get and Set functions on it directly.
class PrefsReads : public PrefsStore, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PrefsReads, ReadsAsTheStoreRules) {
  const ReadCase &c = GetParam();
  writePlainLines(c.fileLines);
  InitPrefFile(kFile);
  const QString name = QString::fromLatin1(c.name);
  QString got;
  switch (c.kind) {
  case ReadCase::String: got = GetPrefString(name, c.defaultValue); break;
  // The default goes through toInt, and the result is turned back into text so it can be compared
  // with expected. A missing 'n' with default 9 gives "9".
  case ReadCase::Number: got = QString::number(GetPrefNumber(name, c.defaultValue.toInt())); break;
  case ReadCase::Boolean:
    // Only the exact text "true" gives a true default.
    got = GetPrefBoolean(name, c.defaultValue == QStringLiteral("true")) ? QStringLiteral("true")
                                                                         : QStringLiteral("false");
    break;
  }
  EXPECT_EQ(got, c.expected) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsReads,
    ::testing::Values(
        ReadCase{"missing name gives the default", {}, ReadCase::String, "code", "dflt", "dflt"},
        ReadCase{"stored text", {"code", "7"}, ReadCase::String, "code", "0", "7"},
        ReadCase{"first of two equal names wins", {"code", "1", "code", "2"}, ReadCase::String, "code", "0", "1"},
        ReadCase{"odd line count: last value empty", {"a", "1", "shape"}, ReadCase::String, "shape", "dflt", ""},
        ReadCase{"odd line count: empty value as number", {"shape"}, ReadCase::Number, "shape", "5", "0"},
        ReadCase{"odd line count: empty value as boolean", {"shape"}, ReadCase::Boolean, "shape", "true", "false"},
        ReadCase{"non-numeric text reads 0", {"n", "abc"}, ReadCase::Number, "n", "9", "0"},
        ReadCase{"number text", {"n", "12"}, ReadCase::Number, "n", "9", "12"},
        ReadCase{"leading number of a text", {"n", "12px"}, ReadCase::Number, "n", "9", "12"},
        ReadCase{"negative number", {"n", "-3"}, ReadCase::Number, "n", "9", "-3"},
        ReadCase{"missing number gives the default", {}, ReadCase::Number, "n", "9", "9"},
        ReadCase{"stored false beats a true default", {"fade", "false"}, ReadCase::Boolean, "fade", "true", "false"},
        ReadCase{"missing boolean gives the default", {}, ReadCase::Boolean, "fade", "true", "true"},
        ReadCase{"anything but true is false", {"fade", "yes"}, ReadCase::Boolean, "fade", "true", "false"},
        ReadCase{"empty name and value lines", {"", "", "k", "v"}, ReadCase::String, "k", "", "v"}),
    [](const auto &info) { return readCaseName(info.param); });
// clang-format on

TEST_F(PrefsStore, NoFileCreatesAnEmptyOneAndWritesEveryEntrySetAtClose) {
  // With no file present, InitPrefFile creates an empty one. Entries reach the disk only at
  // WritePrefsFile, in the order they were set.
  InitPrefFile(kFile);
  EXPECT_TRUE(QFileInfo::exists(preferencesPath(kFile)));
  EXPECT_EQ(QFileInfo(preferencesPath(kFile)).size(), 0);
  SetPrefBoolean(QStringLiteral("fade"), false);
  SetPrefNumber(QStringLiteral("code"), 1);
  WritePrefsFile();
  EXPECT_EQ(readPlainLines(), (QStringList{"fade", "false", "code", "1"}));
  const platform::FolderItem file = platform::FolderItem::fromPath(preferencesPath(kFile));
  // The written file gets the type code pref.
  EXPECT_EQ(file.MacType(), "pref");
  EXPECT_EQ(file.MacCreator(), "") << "the store sets no creator code";
}

TEST_F(PrefsStore, SetReplacesTheFirstEntryInPlaceAndAppendsNewNames) {
  writePlainLines({"code", "1", "code", "2", "shape", "true"});
  InitPrefFile(kFile);
  // Only the first of the two code entries is replaced; the second keeps 2. Setting new twice
  // appends it once and then replaces its value.
  SetPrefString(QStringLiteral("code"), QStringLiteral("9"));
  SetPrefString(QStringLiteral("new"), QStringLiteral("x"));
  SetPrefString(QStringLiteral("new"), QStringLiteral("y"));
  WritePrefsFile();
  EXPECT_EQ(readPlainLines(), (QStringList{"code", "9", "code", "2", "shape", "true", "new", "y"}));
}

TEST_F(PrefsStore, LoadingTheSameFileTwiceDoublesTheEntries) {
  writePlainLines({"code", "1"});
  InitPrefFile(kFile);
  // Each load appends the file's pairs to those already in memory, so the entries are doubled.
  InitPrefFile(kFile);
  WritePrefsFile();
  EXPECT_EQ(readPlainLines(), (QStringList{"code", "1", "code", "1"}));
}

TEST_F(PrefsStore, EmptyNamesAndValuesRoundTrip) {
  InitPrefFile(kFile);
  SetPrefString(QString(), QString());
  SetPrefString(QStringLiteral("k"), QString());
  WritePrefsFile();
  // After reset, the second load shows that an empty name and empty values survive the write and
  // the read.
  reset();
  InitPrefFile(kFile);
  EXPECT_EQ(names(), (QStringList{"", "k"}));
  EXPECT_EQ(values(), (QStringList{"", ""}));
}

TEST_F(PrefsStore, DeleteThenInitKeepsEntriesAndLeavesAnEmptyFile) {
  writePlainLines({"code", "1"});
  InitPrefFile(kFile);
  // The entries stay in memory after the file is deleted. The second load finds no file and
  // creates an empty one.
  DeletePrefFile(kFile);
  EXPECT_FALSE(QFileInfo::exists(preferencesPath(kFile)));
  InitPrefFile(kFile);
  EXPECT_EQ(QFileInfo(preferencesPath(kFile)).size(), 0);
  EXPECT_EQ(GetPrefString(QStringLiteral("code"), QString()), QStringLiteral("1"));
}

TEST_F(PrefsStore, GarbageFileLoadsWithoutFailing) {
  // Three lines, which pair as one name with a value and one name with an empty value, giving the
  // two names checked below.
  const char raw[] = "\xff\xfe\x00garbage--\n99999999999999999999\n-\n";
  ASSERT_NO_FATAL_FAILURE(writeFile(preferencesPath(kFile), QByteArray(raw, sizeof raw - 1)));
  EXPECT_NO_THROW(InitPrefFile(kFile));
  EXPECT_EQ(names().size(), 2);
}

// Files that are there but are not read; the entries set during the run must not replace them.
struct UnreadCase {
  const char *description;
  enum Kind { WriteOnly, Folder, TooLarge } kind;
};
void PrintTo(const UnreadCase &c, std::ostream *os) { *os << c.description; }

class PrefsNotRead : public PrefsStore, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(PrefsNotRead, AreReportedAndNotOverwritten) {
  const UnreadCase &c = GetParam();
  // The bytes that writePlainLines produces for code set to 1: each encrypted line followed by a
  // line feed.
  const QByteArray stored =
      Crypt::encrypt("code").toUtf8() + "\n" + Crypt::encrypt("1").toUtf8() + "\n";
  QByteArray expected = stored;
  switch (c.kind) {
  case UnreadCase::WriteOnly:
    writePlainLines({"code", "1"});
    // Set up so that, under AsNobody, the file cannot be read.
    ASSERT_NO_FATAL_FAILURE(openPreferencesFolderToEveryone());
    ASSERT_NO_FATAL_FAILURE(makeWriteOnlyForNobody());
    break;
  case UnreadCase::Folder: ASSERT_TRUE(QDir().mkpath(preferencesPath(kFile))); break;
  case UnreadCase::TooLarge: {
    // One byte past the limit. The expected contents are the whole padded file, unchanged.
    expected = paddedFile({"code", "1"}, kLargestPrefsFile + 1);
    ASSERT_NO_FATAL_FAILURE(writeFile(preferencesPath(kFile), expected));
    break;
  }
  }

  {
    // AsNobody is constructed only for the write-only case, and destroyed when this block ends.
    std::optional<AsNobody> nobody;
    if (c.kind == UnreadCase::WriteOnly)
      nobody.emplace();
    try {
      InitPrefFile(kFile);
      // Reaching this line means the file was read, which every case must prevent.
      ADD_FAILURE() << c.description << ": read";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "The preferences file cannot be read.") << c.description;
    }
    // A failed load leaves the store empty.
    EXPECT_TRUE(names().isEmpty()) << c.description;
    SetPrefString(QStringLiteral("code"), QStringLiteral("9"));
    // Writing after a failed load raises nothing and leaves the file as it was, which is checked
    // below.
    EXPECT_NO_THROW(WritePrefsFile()) << c.description;
  }

  // A folder has no contents to compare; it must simply still be a folder.
  if (c.kind == UnreadCase::Folder)
    EXPECT_TRUE(QFileInfo(preferencesPath(kFile)).isDir()) << c.description;
  else
    EXPECT_EQ(readFile(preferencesPath(kFile)), expected) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsNotRead,
    ::testing::Values(
        UnreadCase{"no read permission", UnreadCase::WriteOnly},
        UnreadCase{"a folder in its place", UnreadCase::Folder},
        UnreadCase{"one byte over the largest file read", UnreadCase::TooLarge}));
// clang-format on

TEST_F(PrefsStore, TheLargestFileReadIsRead) {
  ASSERT_NO_FATAL_FAILURE(
      writeFile(preferencesPath(kFile), paddedFile({"code", "1"}, kLargestPrefsFile)));
  InitPrefFile(kFile);
  EXPECT_EQ(GetPrefString(QStringLiteral("code"), QString()), QStringLiteral("1"));
}

} // namespace
