#pragma once

#include <QString>

// The line cipher of the preferences file: each character's code point XORed with the
// matching letter of a ten-letter key, written as decimal numbers joined by "-".
namespace Crypt {

QString encrypt(const QString &plain);
QString decrypt(const QString &line);

// The key in use (a build setting); exposed for the tests' sake.
QString key();

} // namespace Crypt
