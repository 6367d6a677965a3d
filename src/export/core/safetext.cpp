#include "export/core/safetext.h"

namespace exporter {

namespace {

template <typename Escape> QString escapeEach(const QString &text, Escape escape) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (const QString replacement = escape(c.unicode()); !replacement.isEmpty())
      out += replacement;
    else
      out += c;
  }
  return out;
}

// A line break inside a file name would end a script string or a url() token just as a quote does.
bool isLineOrControl(char16_t c) { return c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029; }

} // namespace

QString escapeMarkup(const QString &text) {
  return escapeEach(text, [](char16_t c) -> QString {
    switch (c) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case u'"': return "&quot;";
    case u'\'': return "&#39;";
    case u'\\': return "&#92;";
    default: return {};
    }
  });
}

QString escapeScriptString(const QString &text) {
  return escapeEach(text, [](char16_t c) -> QString {
    switch (c) {
    case u'&': return "\\x26";
    case u'<': return "\\x3C";
    case u'>': return "\\x3E";
    case u'"': return "\\x22";
    case u'\'': return "\\x27";
    case u'\\': return "\\x5C";
    default:
      if (isLineOrControl(c))
        return QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
      return {};
    }
  });
}

QString escapeCssUrl(const QString &text) {
  // A hex escape ends at its trailing blank, so the next character is never read as a digit.
  return escapeEach(text, [](char16_t c) -> QString {
    switch (c) {
    case u'&': return "\\26 ";
    case u'<': return "\\3c ";
    case u'>': return "\\3e ";
    case u'"': return "\\22 ";
    case u'\'': return "\\27 ";
    case u'\\': return "\\5c ";
    case u' ': return "\\20 ";
    case u'(': return "\\28 ";
    case u')': return "\\29 ";
    default:
      if (isLineOrControl(c))
        return QStringLiteral("\\%1 ").arg(int(c), 0, 16);
      return {};
    }
  });
}

QString encodeUrlName(const QString &fileName) {
  return escapeEach(fileName, [](char16_t c) -> QString {
    switch (c) {
    case u'%': return "%25";
    case u'#': return "%23";
    case u'?': return "%3F";
    // Browsers read a backslash in a file or web URL as a "/", which would split the name into
    // a folder and a file.
    case u'\\': return "%5C";
    default:
      // A browser drops a line break or tab from a URL and takes the other controls as they
      // come; encoded, each one names the file's own character.
      if (c < 0x20 || c == 0x7f)
        return QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
      return {};
    }
  });
}

} // namespace exporter
