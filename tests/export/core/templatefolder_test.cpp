/*
 * Checks where templateFolder finds the Wired template folder from an executable's folder. It
 * looks beside the executable in a build folder, then under the shared resources next to a bin
 * folder in an installed layout. Otherwise it returns the executable's own Wired path, even when
 * nothing is there.
 */
#include "export/core/templatefolder.h"

#include "buildinfo.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TemplateFolder, BesideTheExecutableInTheBuildFolder) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("build/Wired"));
  EXPECT_EQ(exporter::templateFolder(dir.filePath("build")), dir.filePath("build/Wired"));
}

TEST(TemplateFolder, InTheSharedResourcesOfAnInstalledLayout) {
  QTemporaryDir dir;
  const QString share = dir.filePath("usr/") + QString::fromLatin1(buildinfo::kShareDir);
  QDir().mkpath(dir.filePath("usr/bin"));
  QDir().mkpath(share + "/Wired");
  EXPECT_EQ(exporter::templateFolder(dir.filePath("usr/bin")), share + "/Wired");
}

TEST(TemplateFolder, BinWithoutSharedResourcesIsNotAnInstall) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("opt/bin"));
  EXPECT_EQ(exporter::templateFolder(dir.filePath("opt/bin")), dir.filePath("opt/bin/Wired"));
}

} // namespace
