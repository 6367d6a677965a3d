#pragma once

#include <QString>
#include <QStringList>

// The settings kept across runs: name/value texts in memory, loaded from one file in the
// preferences folder when the application opens and written back, whole, when it closes.
// Every line of the file is enciphered (Crypt). Names need not be unique: the first entry
// of a name is the one read and replaced. A file that exists but cannot be read is reported and
// left alone at quit, since the entries in memory are then not the user's settings.
namespace NorvEasyPrefs {

// The store holds about a dozen short entries, a few hundred bytes on disk. A larger file is no
// preferences file of ours and is treated like one that cannot be read: neither loaded nor
// overwritten.
inline constexpr qint64 kLargestPrefsFile = qint64(1) << 20;

void InitPrefFile(const QString &name);
void DeletePrefFile(const QString &name);
void WritePrefsFile();

QString GetPrefString(const QString &name, const QString &defaultValue);
qint32 GetPrefNumber(const QString &name, qint32 defaultValue);
bool GetPrefBoolean(const QString &name, bool defaultValue);
void SetPrefString(const QString &name, const QString &value);
void SetPrefNumber(const QString &name, qint32 value);
void SetPrefBoolean(const QString &name, bool value);

// The entries in order (for the tests' eyes).
QStringList names();
QStringList values();
// Forgets every entry and the file reference, as at program start.
void reset();

} // namespace NorvEasyPrefs
