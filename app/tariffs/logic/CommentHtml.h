#pragma once

// The HTML of a comment (a comment template's terms) cut down to plain formatting before it is
// shown: paragraphs, line breaks, emphasis, lists, headings, quotes, code and tables. Every other
// element gives only its text (scripts, styles and the like not even that), and no attribute
// stays, so nothing shown can name a resource or a link.

#include <QString>

namespace quorvane {

// Whether `text` holds an HTML tag ("<" and a letter up to the next ">").
bool looksLikeHtml(const QString& text);
// `html` with only the formatting elements kept, each without attributes; text escaped.
QString formattingOnlyHtml(const QString& html);

} // namespace quorvane
