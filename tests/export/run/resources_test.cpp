// The export's own files, looked for in the template folder beside the application: this test
// runs from a folder of its own and makes that folder's "Wired" as each case needs it.
#include "export/core/templatefolder.h"
#include "export/run/exportfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ResourcesCase {
  const char *label;
  bool folder;
  bool script;
  bool templates;
  const char *refusal; // with %1 for the template folder; "" when the run goes on
};

void PrintTo(const ResourcesCase &c, std::ostream *os) { *os << c.label; }

class ExportResources : public exporttest::ExportFixture,
                        public testing::WithParamInterface<ResourcesCase> {
protected:
  ExportResources() : ExportFixture(70) {}

  static QString wiredFolder() { return QCoreApplication::applicationDirPath() + "/Wired"; }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExportFixture::SetUp());
    // The application's own rule, not the build's folder that the other export tests use.
    exporter::setTemplateFolder(QString());
    QDir(wiredFolder()).removeRecursively();
    const ResourcesCase &c = GetParam();
    if (!c.folder)
      return;
    ASSERT_TRUE(QDir().mkpath(wiredFolder()));
    const QDir built(QStringLiteral(KELVORY_BINARY_DIR) + "/Wired");
    QStringList files;
    if (c.script)
      files << "AC_QuickTime.js";
    if (c.templates)
      files << "url_int.mov"
            << "url_ext.mov"
            << "url_start.mov";
    for (const QString &file : files)
      ASSERT_TRUE(QFile::copy(built.filePath(file), wiredFolder() + "/" + file))
          << file.toStdString();
  }

  void TearDown() override { QDir(wiredFolder()).removeRecursively(); }
};

TEST_P(ExportResources, AreThereBeforeAnythingIsWritten) {
  const ResourcesCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(0, 0);
  if (!*c.refusal) {
    EXPECT_TRUE(QFile::exists(exportFolder() + "/index.html"));
    EXPECT_EQ(readFile(media() + "/AC_QuickTime.js"),
              readFile(QStringLiteral(KELVORY_BINARY_DIR) + "/Wired/AC_QuickTime.js"));
    // The poster still shows its picture without a sprite track, so the run goes on.
    EXPECT_EQ(dialogs.messages,
              QStringList{"The sprite template url_int.mov is missing from the template folder " +
                          wiredFolder() + "."});
    return;
  }
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.refusal).arg(wiredFolder())});
  EXPECT_TRUE(dialogs.saveSuggestions.isEmpty()) << "no page is asked for";
  EXPECT_TRUE(QDir(exportFolder()).isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Folders, ExportResources,
    testing::Values(
        ResourcesCase{"NoTemplateFolder", false, false, false, "The export's resources are missing: the template folder was looked for at \"%1\" and is not there. Nothing was written."},
        ResourcesCase{"TemplateFolderWithoutTheScript", true, false, true, "The export's resources are missing: the embedding script was looked for at \"%1/AC_QuickTime.js\" and is not there. Nothing was written."},
        ResourcesCase{"ScriptWithoutTheSpriteTemplates", true, true, false, ""}),
    [](const testing::TestParamInfo<ResourcesCase> &info) {
      return std::string(info.param.label);
    });
// clang-format on

} // namespace
