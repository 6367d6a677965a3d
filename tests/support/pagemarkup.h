#pragma once

#include <QRegularExpression>
#include <QString>

// Reads what the embedding script wrote into a page, from the serialised document.
namespace pagemarkup {

inline QString decodeEntities(QString value) {
  value.replace("&quot;", "\"")
      .replace("&lt;", "<")
      .replace("&gt;", ">")
      .replace("&#39;", "'")
      .replace("&nbsp;", QChar(0xA0));
  return value.replace("&amp;", "&");
}

// The n-th <object>...</object> element of the document, or an empty text.
inline QString objectElement(const QString &dom, int n = 0) {
  qsizetype from = 0;
  for (int i = 0;; ++i) {
    const qsizetype start = dom.indexOf("<object", from);
    if (start < 0)
      return {};
    const qsizetype end = dom.indexOf("</object>", start);
    if (end < 0)
      return {};
    if (i == n)
      return dom.mid(start, end + 9 - start);
    from = end;
  }
}

// An attribute of the first start tag named `tag` inside `markup`; a null text when absent.
inline QString attributeOf(const QString &markup, const QString &tag, const QString &name) {
  const QRegularExpression startTag("<" + tag + "\\b[^>]*>");
  const QString tagText = startTag.match(markup).captured(0);
  const QRegularExpression attribute("\\s" + QRegularExpression::escape(name) + "=\"([^\"]*)\"");
  const QRegularExpressionMatch m = attribute.match(tagText);
  return m.hasMatch() ? decodeEntities(m.captured(1)) : QString();
}

// The value of <param name="name" value="..."> inside an object; a null text when absent.
inline QString paramOf(const QString &object, const QString &name) {
  const QRegularExpression param("<param name=\"" + QRegularExpression::escape(name) +
                                 "\" value=\"([^\"]*)\"");
  const QRegularExpressionMatch m = param.match(object);
  return m.hasMatch() ? decodeEntities(m.captured(1)) : QString();
}

} // namespace pagemarkup
