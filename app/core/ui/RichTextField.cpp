/*
 * Converts between a QTextDocument and delta operations, and builds an editor on that conversion.
 * Loading picks a path by the stored text: dialect HTML goes through htmlToDelta into the
 * document, anything else is set as plain text. Saving runs the other way, from document to delta,
 * and then to HTML or plain text depending on whether any operation carries attributes. The
 * attribute writers and readers come in pairs that share key names, so a new format has to be
 * added to both sides. Edits are reported from the document's contentsChanged signal, which
 * m_loading silences while a text is being loaded.
 */
#include "core/ui/RichTextField.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Writes a key just for what differs from plain text. storedText() relies on this: a key written
// for a default value would turn every plain text into HTML.
QVariantMap inlineAttributes(const QTextCharFormat& f)
{
    QVariantMap a;
    // Weights are reduced to bold or not: 800 is stored as bold and comes back as 700, while 600
    // is not stored.
    if (f.fontWeight() >= QFont::Bold)
        a.insert(QStringLiteral("bold"), true);
    if (f.fontItalic())
        a.insert(QStringLiteral("italic"), true);
    // Underline and colour on an anchor are taken as the look of a link, not as formatting of its
    // own, and are left out.
    if (f.fontUnderline() && !f.isAnchor())
        a.insert(QStringLiteral("underline"), true);
    if (f.fontStrikeOut())
        a.insert(QStringLiteral("strike"), true);
    // The property test matters because foreground() returns a black brush when none is set, which
    // would be stored as a colour.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && !f.isAnchor())
        a.insert(QStringLiteral("color"), f.foreground().color().name());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        a.insert(QStringLiteral("background"), f.background().color().name());
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        a.insert(QStringLiteral("script"), QStringLiteral("sub"));
    else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        a.insert(QStringLiteral("script"), QStringLiteral("super"));
    if (f.isAnchor() && !f.anchorHref().isEmpty())
        a.insert(QStringLiteral("link"), f.anchorHref());
    return a;
}

QVariantMap lineAttributes(const QTextBlock& block)
{
    QVariantMap a;
    const QTextBlockFormat f = block.blockFormat();
    const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        a.insert(QStringLiteral("align"), QStringLiteral("center"));
    else if (align & Qt::AlignRight)
        a.insert(QStringLiteral("align"), QStringLiteral("right"));
    else if (align & Qt::AlignJustify)
        a.insert(QStringLiteral("align"), QStringLiteral("justify"));
    if (f.headingLevel() >= 1 && f.headingLevel() <= 6)
        a.insert(QStringLiteral("header"), f.headingLevel());
    // Indent is stored for blocks outside lists; a list item is described by its list attribute
    // instead.
    if (f.indent() > 0 && !block.textList())
        a.insert(QStringLiteral("indent"), f.indent());
    // The marker is tested before the list, since applyLineAttributes puts checked and unchecked
    // lines into a disc list too and they would otherwise be read back as bullets. Of the list
    // styles, ListDecimal gives "ordered" and any other gives "bullet".
    if (f.marker() == QTextBlockFormat::MarkerType::Checked)
        a.insert(QStringLiteral("list"), QStringLiteral("checked"));
    else if (f.marker() == QTextBlockFormat::MarkerType::Unchecked)
        a.insert(QStringLiteral("list"), QStringLiteral("unchecked"));
    else if (const QTextList* list = block.textList())
        a.insert(QStringLiteral("list"),
                 list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("ordered") : QStringLiteral("bullet"));
    return a;
}

QTextCharFormat charFormatOf(const QVariantMap& a)
{
    QTextCharFormat f;
    if (a.value(QStringLiteral("bold")).toBool())
        f.setFontWeight(QFont::Bold);
    if (a.value(QStringLiteral("italic")).toBool())
        f.setFontItalic(true);
    if (a.value(QStringLiteral("underline")).toBool())
        f.setFontUnderline(true);
    if (a.value(QStringLiteral("strike")).toBool())
        f.setFontStrikeOut(true);
    // A missing key gives an empty string and so an invalid QColor, which leaves the format
    // without a colour.
    if (const QColor c(a.value(QStringLiteral("color")).toString()); c.isValid())
        f.setForeground(c);
    if (const QColor c(a.value(QStringLiteral("background")).toString()); c.isValid())
        f.setBackground(c);
    const QString script = a.value(QStringLiteral("script")).toString();
    if (script == u"sub")
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (script == u"super")
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    // A link that is refused loses its anchor, but its text is still inserted.
    if (const QString link = a.value(QStringLiteral("link")).toString(); isAllowedRichTextLink(link)) {
        f.setAnchor(true);
        f.setAnchorHref(link);
    }
    return f;
}

void applyLineAttributes(QTextCursor& cursor, const QVariantMap& a)
{
    // Starts from the block's present format, so attributes that are missing or out of range, such
    // as header 7, leave that part as it was.
    QTextBlockFormat f = cursor.blockFormat();
    const QString align = a.value(QStringLiteral("align")).toString();
    if (align == u"center")
        f.setAlignment(Qt::AlignHCenter);
    else if (align == u"right")
        f.setAlignment(Qt::AlignRight);
    else if (align == u"justify")
        f.setAlignment(Qt::AlignJustify);
    if (const int header = a.value(QStringLiteral("header")).toInt(); header >= 1 && header <= 6)
        f.setHeadingLevel(header);
    if (const int indent = a.value(QStringLiteral("indent")).toInt(); indent > 0)
        f.setIndent(indent);
    const QString list = a.value(QStringLiteral("list")).toString();
    if (list == u"checked")
        f.setMarker(QTextBlockFormat::MarkerType::Checked);
    else if (list == u"unchecked")
        f.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    cursor.setBlockFormat(f);
    if (!list.isEmpty()) {
        QTextListFormat listFormat;
        listFormat.setStyle(list == u"ordered" ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        // Joins the list of the line above when the style matches, so three ordered lines count 1,
        // 2, 3 instead of starting three lists at 1. Checked, unchecked and bullet lines share the
        // disc style and can therefore sit in one list.
        if (QTextBlock previous = cursor.block().previous(); previous.isValid() && previous.textList()
            && previous.textList()->format().style() == listFormat.style())
            previous.textList()->add(cursor.block());
        else
            cursor.createList(listFormat);
    }
}

} // namespace

DeltaDocument deltaOfDocument(const QTextDocument& document)
{
    DeltaDocument ops;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.text().isEmpty())
                ops << DeltaOperation::text(fragment.text(), inlineAttributes(fragment.charFormat()));
        }
        // Line formats travel on the newline that closes the block, the last block included.
        // Blocks "a" and "b" give a, newline, b, newline, and an empty document gives a single
        // newline.
        ops << DeltaOperation::newline(lineAttributes(block));
    }
    return ops;
}

void fillDocumentFromDelta(QTextDocument& document, const DeltaDocument& operations)
{
    document.clear();
    QTextCursor cursor(&document);
    bool blockHasContent = false;
    bool first = true;
    for (const DeltaOperation& op : operations) {
        if (!op.isText())
            continue;
        const QString text = op.insertText();
        if (text == u"\n") {
            // The attributes belong to the line just ended, so they are applied while the cursor
            // is still in it, before the next block is inserted.
            if (!first || blockHasContent)
                applyLineAttributes(cursor, op.attributes);
            // Default formats are passed because a plain insertBlock() would carry the alignment,
            // heading or bold of the ended line into the next one.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            blockHasContent = false;
            first = false;
            continue;
        }
        // Text may hold line breaks of its own: "x\ny" becomes two blocks, and the break between
        // them brings no line attributes.
        const QStringList parts = text.split(u'\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            cursor.insertText(parts[i], charFormatOf(op.attributes));
            blockHasContent = true;
        }
    }
    // The last newline of a delta document ends the text; no empty block after it.
    if (!blockHasContent && document.blockCount() > 1) {
        // The operations a, newline, b, newline have made three blocks by now, the third empty;
        // deleting the separator before it leaves two. Text without a closing newline keeps its
        // last block, and a document with a single block has no separator to delete.
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
    }
}

RichTextField::RichTextField(const QString& initialText, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("richTextField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("richTextEditor"));
    m_editor->setAcceptRichText(false); // pasted HTML comes in as text, not as foreign markup
    layout->addWidget(m_editor);
    // Loaded before the signal is connected, so the initial text is not reported as an edit.
    if (!initialText.isEmpty())
        load(initialText);
    // Bound to this document object. Loading therefore has to refill the document in place; giving
    // the editor another one would leave `changed` silent.
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_loading)
            emit changed(storedText());
    });
}

void RichTextField::setStoredText(const QString& text)
{
    load(text);
}

void RichTextField::load(const QString& text)
{
    // Refilling fires contentsChanged, possibly with the text half built. The flag keeps those
    // states from being reported, and keeps an owner that calls setStoredText in answer to
    // `changed` from going round in a loop.
    m_loading = true;
    QTextDocument* document = m_editor->document();
    if (text.isEmpty()) {
        document->clear();
    } else if (isRichTextHtml(text)) {
        fillDocumentFromDelta(*document, htmlToDelta(text));
    } else {
        document->clear();
        m_editor->setPlainText(text);
    }
    m_editor->moveCursor(QTextCursor::Start);
    m_loading = false;
}

QString RichTextField::storedText() const
{
    const QTextDocument* document = m_editor->document();
    const DeltaDocument ops = deltaOfDocument(*document);
    // One attribute anywhere, even the alignment of an empty line, turns the whole text into HTML.
    // Without any, "a < b" is returned exactly as typed, and without the closing newline that the
    // operations hold.
    const bool formatted = std::any_of(ops.begin(), ops.end(), [](const DeltaOperation& op) { return !op.attributes.isEmpty(); });
    if (!formatted)
        return document->toPlainText();
    return deltaToHtml(ops);
}

} // namespace quorvane
