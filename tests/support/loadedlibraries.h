#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

// What a process has loaded, for the tests of the modules the application loads on first use.
namespace loadedlibraries {

// The shared libraries mapped into this process, by path.
inline QStringList mapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
  QSet<QString> paths;
  const QRegularExpression library(QStringLiteral("(/\\S+\\.so[.0-9]*)$"));
  for (const QByteArray &line : maps.readAll().split('\n')) {
    const QRegularExpressionMatch match = library.match(QString::fromUtf8(line));
    if (match.hasMatch())
      paths.insert(match.captured(1));
  }
  return paths.values();
}

// The paths among `libraries` whose file names start with one of `names`, sorted.
inline QStringList named(const QStringList &libraries, const QStringList &names) {
  QStringList found;
  for (const QString &path : libraries)
    for (const QString &name : names)
      if (QFileInfo(path).fileName().startsWith(name))
        found << path;
  found.sort();
  return found;
}

inline std::string lines(const QStringList &paths) { return paths.join('\n').toStdString(); }

// What the dynamic loader maps for `executable` before its first line runs, as ldd lists it.
inline QString neededBy(const QString &executable) {
  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {executable});
  EXPECT_TRUE(ldd.waitForFinished());
  EXPECT_EQ(ldd.exitCode(), 0);
  return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

} // namespace loadedlibraries
