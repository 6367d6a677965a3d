#include "shell/norveasyprefs.h"

#include "platform/atomicfile/atomicfile.h"
#include "platform/base/folderitem.h"
#include "platform/base/textnumber.h"
#include "shell/crypt.h"

#include <QBuffer>
#include <QFile>
#include <QTextStream>

#include <stdexcept>
#include <string>

namespace NorvEasyPrefs {
namespace {

struct Store {
  platform::FolderItem file;
  QStringList names;
  QStringList items;
  // The file was there but could not be read: what it holds is not in memory, so writing the
  // entries over it would replace the user's settings by the defaults.
  bool unread = false;
};

Store &store() {
  static Store s;
  return s;
}

platform::FolderItem locate(const QString &name) {
  const platform::FolderItem child = platform::PreferencesFolder().Child(name);
  return platform::FolderItem::fromPath(child.AbsolutePath());
}

qsizetype indexOf(const QString &name) { return store().names.indexOf(name); }

} // namespace

void InitPrefFile(const QString &name) {
  Store &s = store();
  s.file = locate(name);
  s.unread = false;
  QFile file(s.file.AbsolutePath());
  if (s.file.Exists()) {
    // Asking for one byte more than the largest file read tells a larger one apart without
    // reading all of it.
    QByteArray content;
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
      content = file.read(kLargestPrefsFile + 1);
      readable = file.error() == QFileDevice::NoError && content.size() <= kLargestPrefsFile;
    }
    if (!readable) {
      s.unread = true;
      throw std::runtime_error("The preferences file cannot be read.");
    }
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&buffer);
    in.setEncoding(QStringConverter::Utf8);
    // The file is always UTF-8: bytes that look like a UTF-16 mark are garbage, not a hint.
    in.setAutoDetectUnicode(false);
    while (!in.atEnd()) {
      s.names << Crypt::decrypt(in.readLine());
      // A file that ends right after a name gives that entry the empty value.
      s.items << Crypt::decrypt(in.atEnd() ? QString() : in.readLine());
    }
    return;
  }
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error("The preferences file cannot be created.");
}

void DeletePrefFile(const QString &name) {
  Store &s = store();
  s.file = locate(name);
  // A file that is gone holds nothing left to lose.
  if (s.file.Delete())
    s.unread = false;
}

void WritePrefsFile() {
  Store &s = store();
  if (s.file.isNull() || s.unread)
    return;
  QByteArray content;
  for (qsizetype i = 0; i < s.names.size(); ++i) {
    content += Crypt::encrypt(s.names.at(i)).toUtf8() + '\n';
    content += Crypt::encrypt(s.items.at(i)).toUtf8() + '\n';
  }
  // The previous file stays as it was until the new one is whole on disk.
  platform::AtomicFile file(s.file.path());
  if (!file.open() || !file.write(content.constData(), static_cast<std::size_t>(content.size())) ||
      !file.commit())
    throw std::runtime_error("The preferences file cannot be written (" + file.errorText() + ").");
  s.file.setMacType(QStringLiteral("pref"));
}

QString GetPrefString(const QString &name, const QString &defaultValue) {
  const qsizetype i = indexOf(name);
  return i < 0 ? defaultValue : store().items.at(i);
}

qint32 GetPrefNumber(const QString &name, qint32 defaultValue) {
  return platform::Val(GetPrefString(name, QString::number(defaultValue)));
}

bool GetPrefBoolean(const QString &name, bool defaultValue) {
  return GetPrefString(name, defaultValue ? QStringLiteral("true") : QStringLiteral("false")) ==
         QStringLiteral("true");
}

void SetPrefString(const QString &name, const QString &value) {
  Store &s = store();
  const qsizetype i = indexOf(name);
  if (i < 0) {
    s.names << name;
    s.items << value;
  } else {
    s.items[i] = value;
  }
}

void SetPrefNumber(const QString &name, qint32 value) {
  SetPrefString(name, QString::number(value));
}

void SetPrefBoolean(const QString &name, bool value) {
  SetPrefString(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QStringList names() { return store().names; }

QStringList values() { return store().items; }

void reset() { store() = Store{}; }

} // namespace NorvEasyPrefs
