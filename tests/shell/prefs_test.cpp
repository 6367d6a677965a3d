#include "platform/folderitem.h"
#include "shell/crypt.h"
#include "shell/norveasyprefs.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace NorvEasyPrefs;

const QString kFile = QStringLiteral("KelvoryPrefs");

void writePlainLines(const QStringList &lines) {
  QFile file(preferencesPath(kFile));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const QString &line : lines)
    file.write(Crypt::encrypt(line).toUtf8() + '\n');
}

QStringList readPlainLines() {
  QFile file(preferencesPath(kFile));
  if (!file.open(QIODevice::ReadOnly))
    return {QStringLiteral("<no file>")};
  QStringList lines;
  while (!file.atEnd())
    lines << Crypt::decrypt(QString::fromUtf8(file.readLine()).chopped(1));
  return lines;
}

class PrefsStore : public ::testing::Test {
protected:
  void SetUp() override {
    reset();
    QFile::remove(preferencesPath(kFile));
  }
  void TearDown() override { reset(); }
};

// One read against a file holding the given lines.
struct ReadCase {
  const char *description;
  QStringList fileLines;
  enum Kind { String, Number, Boolean } kind;
  const char *name;
  QString defaultValue;
  QString expected;
};

// The description in capitalised words without blanks or punctuation.
std::string ReadCaseName(const ReadCase &c) {
  std::string name;
  bool wordStart = true;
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

class PrefsReads : public PrefsStore, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PrefsReads, ReadsAsTheStoreRules) {
  const ReadCase &c = GetParam();
  writePlainLines(c.fileLines);
  InitPrefFile(kFile);
  const QString name = QString::fromLatin1(c.name);
  QString got;
  switch (c.kind) {
  case ReadCase::String: got = GetPrefString(name, c.defaultValue); break;
  case ReadCase::Number: got = QString::number(GetPrefNumber(name, c.defaultValue.toInt())); break;
  case ReadCase::Boolean:
    got = GetPrefBoolean(name, c.defaultValue == QStringLiteral("true")) ? QStringLiteral("true")
                                                                         : QStringLiteral("false");
    break;
  }
  EXPECT_EQ(got, c.expected) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsReads,
    ::testing::Values(
        ReadCase{"missing name gives the default", {}, ReadCase::String, "code", "dflt", "dflt"},
        ReadCase{"stored text", {"code", "7"}, ReadCase::String, "code", "0", "7"},
        ReadCase{"first of two equal names wins",
                 {"code", "1", "code", "2"},
                 ReadCase::String,
                 "code",
                 "0",
                 "1"},
        ReadCase{"odd line count: last value empty",
                 {"a", "1", "shape"},
                 ReadCase::String,
                 "shape",
                 "dflt",
                 ""},
        ReadCase{"odd line count: empty value as number",
                 {"shape"},
                 ReadCase::Number,
                 "shape",
                 "5",
                 "0"},
        ReadCase{"odd line count: empty value as boolean",
                 {"shape"},
                 ReadCase::Boolean,
                 "shape",
                 "true",
                 "false"},
        ReadCase{"non-numeric text reads 0", {"n", "abc"}, ReadCase::Number, "n", "9", "0"},
        ReadCase{"number text", {"n", "12"}, ReadCase::Number, "n", "9", "12"},
        ReadCase{"leading number of a text", {"n", "12px"}, ReadCase::Number, "n", "9", "12"},
        ReadCase{"negative number", {"n", "-3"}, ReadCase::Number, "n", "9", "-3"},
        ReadCase{"missing number gives the default", {}, ReadCase::Number, "n", "9", "9"},
        ReadCase{"stored false beats a true default",
                 {"fade", "false"},
                 ReadCase::Boolean,
                 "fade",
                 "true",
                 "false"},
        ReadCase{
            "missing boolean gives the default", {}, ReadCase::Boolean, "fade", "true", "true"},
        ReadCase{"anything but true is false",
                 {"fade", "yes"},
                 ReadCase::Boolean,
                 "fade",
                 "true",
                 "false"},
        ReadCase{"empty name and value lines", {"", "", "k", "v"}, ReadCase::String, "k", "", "v"}),
    [](const auto &info) { return ReadCaseName(info.param); });

TEST_F(PrefsStore, NoFileCreatesAnEmptyOneAndWritesEveryEntrySetAtClose) {
  InitPrefFile(kFile);
  EXPECT_TRUE(QFileInfo::exists(preferencesPath(kFile)));
  EXPECT_EQ(QFileInfo(preferencesPath(kFile)).size(), 0);
  SetPrefBoolean(QStringLiteral("fade"), false);
  SetPrefNumber(QStringLiteral("code"), 1);
  WritePrefsFile();
  EXPECT_EQ(readPlainLines(), (QStringList{"fade", "false", "code", "1"}));
  const platform::FolderItem file = platform::FolderItem::fromPath(preferencesPath(kFile));
  EXPECT_EQ(file.MacType(), "pref");
  EXPECT_EQ(file.MacCreator(), "") << "the store sets no creator code";
}

TEST_F(PrefsStore, SetReplacesTheFirstEntryInPlaceAndAppendsNewNames) {
  writePlainLines({"code", "1", "code", "2", "shape", "true"});
  InitPrefFile(kFile);
  SetPrefString(QStringLiteral("code"), QStringLiteral("9"));
  SetPrefString(QStringLiteral("new"), QStringLiteral("x"));
  SetPrefString(QStringLiteral("new"), QStringLiteral("y"));
  WritePrefsFile();
  EXPECT_EQ(readPlainLines(), (QStringList{"code", "9", "code", "2", "shape", "true", "new", "y"}));
}

TEST_F(PrefsStore, LoadingTheSameFileTwiceDoublesTheEntries) {
  writePlainLines({"code", "1"});
  InitPrefFile(kFile);
  InitPrefFile(kFile);
  WritePrefsFile();
  EXPECT_EQ(readPlainLines(), (QStringList{"code", "1", "code", "1"}));
}

TEST_F(PrefsStore, EmptyNamesAndValuesRoundTrip) {
  InitPrefFile(kFile);
  SetPrefString(QString(), QString());
  SetPrefString(QStringLiteral("k"), QString());
  WritePrefsFile();
  reset();
  InitPrefFile(kFile);
  EXPECT_EQ(names(), (QStringList{"", "k"}));
  EXPECT_EQ(values(), (QStringList{"", ""}));
}

TEST_F(PrefsStore, DeleteThenInitKeepsEntriesAndLeavesAnEmptyFile) {
  writePlainLines({"code", "1"});
  InitPrefFile(kFile);
  DeletePrefFile(kFile);
  EXPECT_FALSE(QFileInfo::exists(preferencesPath(kFile)));
  InitPrefFile(kFile);
  EXPECT_EQ(QFileInfo(preferencesPath(kFile)).size(), 0);
  EXPECT_EQ(GetPrefString(QStringLiteral("code"), QString()), QStringLiteral("1"));
}

TEST_F(PrefsStore, GarbageFileLoadsWithoutFailing) {
  QFile file(preferencesPath(kFile));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const char raw[] = "\xff\xfe\x00garbage--\n99999999999999999999\n-\n";
  file.write(raw, sizeof raw - 1);
  file.close();
  EXPECT_NO_THROW(InitPrefFile(kFile));
  EXPECT_EQ(names().size(), 2);
}

} // namespace
