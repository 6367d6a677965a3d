#pragma once

#include <QString>

// Names taken from files reach the page and the movie list through these, so that a name such as
// "Tom & Jerry's.mov" cannot change what the markup or a script does. Characters other than
// & < > " ' and backslash, blanks and non-ASCII letters included, are kept as they are.
namespace exporter {

// For markup text and attribute values (the page outside its scripts, the movie list): character
// references, which the browser and any XML reader turn back into the name.
QString escapeMarkup(const QString &text);

// For a single-quoted string inside a page script: \xHH escapes. They keep the string closed, and
// leave no "&", "<" or quote in the page's bytes, so the surrounding markup stays intact whether
// the page is read as HTML (script text is raw) or as XML (script text is parsed). A line break or
// other control character in a name, which would end the string as surely, becomes \uHHHH.
QString escapeScriptString(const QString &text);

// For an unquoted url(...) of the style block: CSS escapes of the six characters and of the
// blank, parentheses and control characters, which would otherwise end or break the url() token.
QString escapeCssUrl(const QString &text);

// For a file name inside a relative URL: "%", "#" and "?" as %25, %23 and %3F, which would
// otherwise start an escape, a fragment or a query and cut the name short; a backslash as %5C,
// which a browser would take for a "/" between a folder and a file; and the control characters
// (line breaks included) as %00 to %1F and %7F, which a browser would drop from the URL or which
// would break the line of markup they stand in. Everything else (blanks, non-ASCII letters) stays,
// as browsers take those in a URL as they are. Applied before the escaping of the context the URL
// stands in; the file on disk keeps its name.
QString encodeUrlName(const QString &fileName);

} // namespace exporter
