#include "export/textfilewriter.h"

#include <QFile>
#include <QSaveFile>

#include <sys/xattr.h>

namespace exporter {

namespace {

// Mac type and creator codes live in extended attributes; a file system without them just
// loses the code, which nothing here reads back.
void SetMacCreator(const QString &path, const QByteArray &code)
{
    ::setxattr(QFile::encodeName(path).constData(), "user.mac.creator", code.constData(), code.size(), 0);
}

} // namespace

std::optional<QString> WriteTextFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString::fromLatin1(kStepCreateFile);

    const QByteArray bytes = text.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QString::fromLatin1(kStepWriteText);

    SetMacCreator(path, QByteArrayLiteral(" "));
    return std::nullopt;
}

} // namespace exporter
