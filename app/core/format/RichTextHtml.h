#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace quorvane {

// The rich-text field keeps its document as delta operations and stores it as one text: plain
// text when nothing is formatted, else a small line-oriented HTML dialect. Formatting is read back
// per line, not per character: a bold word makes its whole line bold after a save and a load.

// One delta operation: `insert` is a text (an embed of any other type is skipped by the
// conversions); `attributes` are the inline attributes of a text, or the line attributes on the
// newline that ends a line.
struct DeltaOperation {
    QVariant insert;
    QVariantMap attributes;

    static DeltaOperation text(const QString& text, QVariantMap attributes = {})
    {
        return {QVariant(text), std::move(attributes)};
    }
    static DeltaOperation newline(QVariantMap attributes = {}) { return text(QStringLiteral("\n"), std::move(attributes)); }
    bool isText() const { return insert.typeId() == QMetaType::QString; }
    QString insertText() const { return insert.toString(); }

    friend bool operator==(const DeltaOperation&, const DeltaOperation&) = default;
};

using DeltaDocument = QList<DeltaOperation>;

// The HTML of a delta document. Text and attribute values are escaped; a link other than http,
// https or mailto is written as plain text; a style value that could leave its declaration
// (quotes, semicolons, angle brackets) is dropped, so the result never carries script, event
// attributes or javascript: links.
QString deltaToHtml(const DeltaDocument& operations);

// The page of a message written in the e-mail editor: one paragraph (or heading of level 1-6) per
// line, an empty line as "<br>", consecutive list lines in one ul or ol, bold, italic, underline,
// strike and links (http, https and mailto only) kept; every other attribute and embeds dropped.
QString deltaToEmailHtml(const DeltaDocument& operations);

// The delta operations of a text in the dialect, one paragraph per non-empty line with an empty
// line between paragraphs. Entities are decoded; a link other than http, https or mailto is
// dropped.
DeltaDocument htmlToDelta(const QString& html);

// Whether a stored text is in the dialect (a known tag at the start of a line, or a closing tag or
// line break of the dialect), as opposed to plain text that happens to hold "<" and ">".
bool isRichTextHtml(const QString& text);

// Whether a link may be written into or opened from rich text: http, https or mailto.
bool isAllowedRichTextLink(const QString& link);

// Escapes &, <, > and, for attribute values, both quotes.
QString escapeHtmlText(const QString& text);
QString escapeHtmlAttribute(const QString& text);
// &amp; &lt; &gt; &quot; &#39; &nbsp; and numeric references (decimal, or hexadecimal after a
// lower-case x); a reference that does not name a character stays as written.
QString decodeHtmlEntities(const QString& text);

} // namespace quorvane
