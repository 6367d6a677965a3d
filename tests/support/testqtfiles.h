#pragma once

// Whole files in one call, with Qt's types, for tests that make their own files and read back
// what the code wrote. A file that cannot be read reads as empty.

#include "support/smalldisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folders on the way.
inline void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// The names in a folder, hidden ones too, sorted; the small disk's filler file left out.
inline QStringList entries(const QString &folder) {
  QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  names.removeAll(QString::fromLatin1(SmallDisk::kFiller));
  return names;
}
