#pragma once

// The work order's additional comments (HTML of the rich-text editor) as PDF paragraphs: aligned
// div blocks, paragraph and line-break tags as line breaks, one style per fragment, every other
// tag dropped, character references decoded, blocks of at most 1200 characters.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

enum class PdfParagraphAlignment { left, right, center, justify };

struct PdfParagraphItem {
    // A vertical gap of 4 pt when true; a text block otherwise.
    bool gap = false;
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool lineThrough = false;
    PdfParagraphAlignment alignment = PdfParagraphAlignment::justify;

    bool operator==(const PdfParagraphItem&) const = default;
};

namespace PdfHtmlParagraphs {
QList<PdfParagraphItem> convert(const QString& html);
QList<PdfParagraphItem> convertFragment(const QString& fragment, PdfParagraphAlignment alignment);
QList<PdfParagraphItem> paragraphTexts(const QString& text, const PdfParagraphItem& style);
} // namespace PdfHtmlParagraphs

// Every tag removed, character references ("&amp;", "&nbsp;", "&#39;") decoded, trimmed.
QString stripHtmlTags(const QString& text);
QStringList splitParagraphBlocks(const QString& text);
QStringList splitLongParagraph(const QString& text);

} // namespace quorvane
