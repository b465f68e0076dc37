/*
 * Turns editor HTML into a flat list of styled text blocks and gaps. The conversion cuts the input
 * at aligned div blocks, and each stretch becomes a fragment with one alignment and one set of
 * styles. A fragment has its breaks turned into newlines, its tags removed and its character
 * references decoded, and is then packed into blocks of limited length. The order matters: breaks
 * must become newlines before the tags go, and references are decoded last.
 */
#include "work_orders/pdf/PdfHtmlParagraphs.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace quorvane {

namespace {

constexpr qsizetype kMaxBlock = 1200;

// Goes through the text once and never reads its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<". "&#39;" and "&#x27;" both give an apostrophe.
QString decodeCharacterReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    static const QRegularExpression reference(u"&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"_qs);
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.at(1).toLower() == u'x' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates, values above the Unicode range and numbers too large to parse are
            // not decoded; the reference then stays in the text as written, for example "&#0;".
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else {
            // Named references through the HTML reader, which knows the whole table.
            decoded = QTextDocumentFragment::fromHtml(m.captured(0)).toPlainText();
        }
        // A non-breaking space becomes an ordinary one, so that trimming and the search for a
        // place to cut treat it like any other space.
        if (decoded == QChar(0x00A0))
            decoded = u" "_qs;
        out += decoded.isEmpty() ? m.captured(0) : decoded;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

} // namespace

QString stripHtmlTags(const QString& text)
{
    static const QRegularExpression tag(u"<[^>]*>"_qs);
    QString stripped = text;
    stripped.remove(tag);
    // Decoded only after the tags are gone, so that "&lt;b&gt;" stays text and never becomes a tag.
    return decodeCharacterReferences(stripped).trimmed();
}

// Cuts at the last space that leaves at most 1200 characters, or at exactly 1200 when there is
// none: 2500 characters without a space give 1200, 1200 and 100. Each pass takes at least one
// character away, so the loop ends.
QStringList splitLongParagraph(const QString& text)
{
    QStringList pieces;
    QString rest = text.trimmed();
    while (rest.size() > kMaxBlock) {
        qsizetype cut = rest.lastIndexOf(u' ', kMaxBlock);
        if (cut <= 0)
            cut = kMaxBlock;
        pieces.append(rest.left(cut).trimmed());
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty())
        pieces.append(rest);
    return pieces;
}

// Packs whole paragraphs into a block while they fit, counting the two newlines between them.
// Paragraphs of 500, 600 and 300 characters give a block of 1102 and one of 300, because all three
// would need 1404.
QStringList splitParagraphBlocks(const QString& text)
{
    QStringList blocks;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return blocks;
    static const QRegularExpression breaks(u"\n{2,}"_qs);
    QString current;
    for (const QString& raw : trimmed.split(breaks)) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        if (part.size() <= kMaxBlock) {
            const QString candidate = current.isEmpty() ? part : current + u"\n\n"_qs + part;
            if (candidate.size() <= kMaxBlock) {
                current = candidate;
            } else {
                // The collected block cannot be empty here: a part that reaches this branch would
                // have fitted on its own.
                blocks.append(current.trimmed());
                current = part;
            }
        } else {
            // What was collected goes out first to keep the reading order. The long paragraph's
            // last piece is not joined with the paragraph that follows.
            if (!current.isEmpty()) {
                blocks.append(current.trimmed());
                current.clear();
            }
            blocks.append(splitLongParagraph(part));
        }
    }
    if (!current.trimmed().isEmpty())
        blocks.append(current.trimmed());
    return blocks;
}

namespace PdfHtmlParagraphs {

// The given item serves as a pattern for its styles and alignment; its gap flag and text are
// replaced. Blank text gives no items.
QList<PdfParagraphItem> paragraphTexts(const QString& text, const PdfParagraphItem& style)
{
    QList<PdfParagraphItem> items;
    for (const QString& block : splitParagraphBlocks(text)) {
        PdfParagraphItem item = style;
        item.gap = false;
        item.text = block;
        items.append(item);
    }
    return items;
}

QList<PdfParagraphItem> convertFragment(const QString& fragment, PdfParagraphAlignment alignment)
{
    static const QRegularExpression br(u"<br\\s*/?>"_qs);
    static const QRegularExpression p(u"<p[^>]*>"_qs);
    QString text = fragment;
    // "<p>A</p><p>B</p>" has two newlines between A and B and so counts as two paragraphs, while
    // "A<br>B" has one and stays a single paragraph with a line break.
    text.replace(br, u"\n"_qs);
    text.replace(p, u"\n"_qs);
    text.replace(u"</p>"_qs, u"\n"_qs);
    PdfParagraphItem style;
    style.alignment = alignment;
    // Looked up in the whole fragment, so one bold word makes all of its blocks bold. The tags
    // must still be there, hence the untouched fragment and not the stripped text.
    style.bold = fragment.contains(u"<strong>"_qs) || fragment.contains(u"<b>"_qs);
    style.italic = fragment.contains(u"<em>"_qs) || fragment.contains(u"<i>"_qs);
    style.underline = fragment.contains(u"<u>"_qs);
    style.lineThrough = fragment.contains(u"<s>"_qs) || fragment.contains(u"<strike>"_qs);
    return paragraphTexts(stripHtmlTags(text), style);
}

QList<PdfParagraphItem> convert(const QString& html)
{
    PdfParagraphItem justified;
    // Without a "<" there are no tags to handle, and only the character references need decoding.
    if (!html.contains(u'<'))
        return paragraphTexts(decodeCharacterReferences(html), justified);
    // Group 1 is the alignment word and group 2 the content, which may run over several lines.
    // Letter case is ignored, which is why the word is lowered before it is compared.
    static const QRegularExpression block(
        u"<div[^>]*style=\"[^\"]*text-align:\\s*(center|left|right|justify)[^\"]*\"[^>]*>(.*?)<\\/div>"_qs,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<PdfParagraphItem> items;
    PdfParagraphItem gap;
    gap.gap = true;
    qsizetype cursor = 0;
    auto it = block.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between aligned blocks is kept as a justified fragment. "Hi" followed by a centred
        // "X" gives Hi, a gap, X and a gap.
        const QString before = html.mid(cursor, m.capturedStart() - cursor).trimmed();
        if (!before.isEmpty()) {
            items.append(convertFragment(before, PdfParagraphAlignment::justify));
            items.append(gap);
        }
        const QString word = m.captured(1).toLower();
        const PdfParagraphAlignment alignment = word == u"center" ? PdfParagraphAlignment::center
            : word == u"left"                                     ? PdfParagraphAlignment::left
            : word == u"right"                                    ? PdfParagraphAlignment::right
                                                                  : PdfParagraphAlignment::justify;
        items.append(convertFragment(m.captured(2).trimmed(), alignment));
        items.append(gap);
        cursor = m.capturedEnd();
    }
    const QString after = html.mid(cursor).trimmed();
    if (!after.isEmpty())
        items.append(convertFragment(after, PdfParagraphAlignment::justify));
    if (!items.isEmpty())
        return items;
    // Reached when the markup gave no item at all, as with "<p></p>", whose result is an empty
    // list.
    return paragraphTexts(stripHtmlTags(html), justified);
}

} // namespace PdfHtmlParagraphs

} // namespace quorvane
