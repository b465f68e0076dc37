/*
 * Converts formatted text between delta operations and HTML, in both directions for storage and
 * one way for e-mail. deltaToHtml wraps the escaped text of an operation through wrapInline,
 * wrapMarks and wrapBlock and ends lines with a newline; htmlToDelta splits on those newlines and
 * looks for the same tags and style values, so a change to what the wrappers write needs the
 * matching change there. deltaToEmailHtml shares wrapMarks and the link check but builds its own
 * paragraphs, headings and lists. Both writers skip operations whose insert is not a string. The
 * cache of compiled patterns is kept per thread, so it needs no lock.
 */
#include "core/format/RichTextHtml.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <utility>

namespace quorvane {

namespace {

using RE = QRegularExpression;

// The key is the literal's address, not its text, so pass string literals only. The options count
// just for the first call with a pattern. The returned reference points into the hash: a later
// call that adds a pattern may move the entry, so finish with it before calling again.
const RE& re(const char* pattern, RE::PatternOptions options = RE::NoPatternOption)
{
    // Compiled once per pattern literal.
    static thread_local QHash<const char*, RE> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, RE(QString::fromLatin1(pattern), options));
    return *it;
}

QString firstGroup(const QString& text, const char* pattern)
{
    const auto match = re(pattern).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A colour, size or font value stays inside its declaration only without quotes, semicolons,
// colons, angle brackets, ampersands or backslashes.
bool isSafeStyleValue(const QString& value)
{
    // A single quote does pass, as a font list such as 'Courier New', monospace needs it; the
    // declarations are written inside double quotes. "#1f2937" passes, while "red;x" is refused as
    // a whole.
    return !value.isEmpty() && re(R"(^[\w#(),.%\s+\-'/]+$)").match(value).hasMatch();
}

// A missing attribute arrives as an invalid QVariant whose text is empty, so missing and refused
// values look the same to callers, which then leave out the span.
QString styleValue(const QVariant& value)
{
    const QString text = value.toString();
    return isSafeStyleValue(text) ? text : QString();
}

// The text itself never goes through QString::arg, so a "%1" typed by the user stays as typed;
// only the tags around it are filled that way.
QString wrap(const QString& text, const QString& open, const QString& close)
{
    return open + text + close;
}

// Counts only a real bool: the text "true" or the number 1 leaves the mark off.
bool isTrue(const QVariantMap& attributes, const char* key)
{
    const auto it = attributes.constFind(QString::fromLatin1(key));
    return it != attributes.cend() && it->typeId() == QMetaType::Bool && it->toBool();
}

std::optional<int> intAttribute(const QVariantMap& attributes, const char* key)
{
    const auto it = attributes.constFind(QString::fromLatin1(key));
    if (it == attributes.cend())
        return std::nullopt;
    bool ok = false;
    const int value = it->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The block attributes (header, blockquote, code block, indent, list) around `text`, innermost
// first.
QString wrapBlock(QString text, const QVariantMap& a)
{
    if (const auto header = intAttribute(a, "header"); header && *header >= 1 && *header <= 6)
        text = wrap(text, QStringLiteral("<h%1>").arg(*header), QStringLiteral("</h%1>").arg(*header));
    if (isTrue(a, "blockquote"))
        text = wrap(text, QStringLiteral("<blockquote>"), QStringLiteral("</blockquote>"));
    if (isTrue(a, "code-block"))
        text = wrap(text, QStringLiteral("<pre><code>"), QStringLiteral("</code></pre>"));
    // Uses 30 pixels a level; htmlToDelta divides by the same 30, so indent 2 is written as 60px
    // and read back as 2. Zero or less writes no div.
    if (const auto indent = intAttribute(a, "indent"); indent && *indent > 0)
        text = wrap(text, QStringLiteral("<div style=\"margin-left: %1px\">").arg(*indent * 30), QStringLiteral("</div>"));
    // The list item goes outermost, so a heading in a bullet is an h1 inside an li. No ul or ol is
    // written; htmlToDelta tells the kinds apart by the checkbox and the decimal style.
    const QString list = a.value(QStringLiteral("list")).toString();
    if (list == u"bullet")
        text = wrap(text, QStringLiteral("<li>"), QStringLiteral("</li>"));
    else if (list == u"ordered")
        text = wrap(text, QStringLiteral("<li style=\"list-style-type: decimal;\">"), QStringLiteral("</li>"));
    else if (list == u"checked")
        text = wrap(text,
            QStringLiteral("<li style=\"list-style-type: none;\"><input type=\"checkbox\" checked disabled>"),
            QStringLiteral("</li>"));
    else if (list == u"unchecked")
        text = wrap(text, QStringLiteral("<li style=\"list-style-type: none;\"><input type=\"checkbox\" disabled>"),
            QStringLiteral("</li>"));
    return text;
}

// Bold, italic, underline and strike around `text`, innermost first.
QString wrapMarks(QString text, const QVariantMap& a)
{
    if (isTrue(a, "bold"))
        text = wrap(text, QStringLiteral("<strong>"), QStringLiteral("</strong>"));
    if (isTrue(a, "italic"))
        text = wrap(text, QStringLiteral("<em>"), QStringLiteral("</em>"));
    if (isTrue(a, "underline"))
        text = wrap(text, QStringLiteral("<u>"), QStringLiteral("</u>"));
    if (isTrue(a, "strike"))
        text = wrap(text, QStringLiteral("<s>"), QStringLiteral("</s>"));
    return text;
}

QString wrapInline(QString text, const QVariantMap& a)
{
    text = wrapMarks(std::move(text), a);
    if (const QString color = styleValue(a.value(QStringLiteral("color"))); !color.isEmpty())
        text = wrap(text, QStringLiteral("<span style=\"color: %1\">").arg(color), QStringLiteral("</span>"));
    if (const QString background = styleValue(a.value(QStringLiteral("background"))); !background.isEmpty())
        text = wrap(text, QStringLiteral("<span style=\"background-color: %1\">").arg(background),
            QStringLiteral("</span>"));
    // The three named sizes become em values and htmlToDelta maps the same values back, so both
    // tables must agree: "large" is written as 1.5em and read as "large". Another size has to pass
    // styleValue.
    if (a.contains(QStringLiteral("size"))) {
        const QString size = a.value(QStringLiteral("size")).toString();
        const QString css = size == u"small" ? QStringLiteral("0.75em")
            : size == u"large"               ? QStringLiteral("1.5em")
            : size == u"huge"                ? QStringLiteral("2.5em")
                                             : styleValue(size);
        if (!css.isEmpty())
            text = wrap(text, QStringLiteral("<span style=\"font-size: %1\">").arg(css), QStringLiteral("</span>"));
    }
    if (const QString font = styleValue(a.value(QStringLiteral("font"))); !font.isEmpty())
        text = wrap(text, QStringLiteral("<span style=\"font-family: %1\">").arg(font), QStringLiteral("</span>"));
    if (isTrue(a, "code"))
        text = wrap(text, QStringLiteral("<code>"), QStringLiteral("</code>"));
    const QString script = a.value(QStringLiteral("script")).toString();
    if (script == u"sub")
        text = wrap(text, QStringLiteral("<sub>"), QStringLiteral("</sub>"));
    else if (script == u"super")
        text = wrap(text, QStringLiteral("<sup>"), QStringLiteral("</sup>"));
    // A link that fails the check leaves its text without an anchor. The address is escaped for
    // the attribute; htmlToDelta decodes it again.
    if (const QString link = a.value(QStringLiteral("link")).toString(); isAllowedRichTextLink(link))
        text = wrap(text, QStringLiteral("<a href=\"%1\">").arg(escapeHtmlAttribute(link)), QStringLiteral("</a>"));
    return wrapBlock(text, a);
}

QString alignedDiv(const QString& alignment, const QString& content)
{
    return QStringLiteral("<div style=\"text-align: %1\">").arg(alignment) + content + QStringLiteral("</div>");
}

// Callers must test a value here before alignedDiv, which writes it into the style attribute
// unescaped. The match is exact, so "Center" is refused.
bool isAlignment(const QString& value)
{
    return value == u"center" || value == u"left" || value == u"right" || value == u"justify";
}

} // namespace

QString escapeHtmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

QString escapeHtmlAttribute(const QString& text)
{
    QString out = escapeHtmlText(text);
    // The quotes are replaced after the text escape; the other way round the "&" of "&quot;" would
    // itself be escaped to "&amp;quot;".
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

QString decodeHtmlEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    static const QHash<QString, QString> named{
        {QStringLiteral("nbsp"), QStringLiteral(" ")}, {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},    {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")}, {QStringLiteral("#39"), QStringLiteral("'")},
    };
    // One pass, so "&amp;lt;" stays the text "&lt;".
    const auto& pattern = re(R"(&(nbsp|amp|lt|gt|quot|#39|#x?[0-9a-fA-F]+);)");
    QString out;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        if (const auto found = named.constFind(name); found != named.cend()) {
            out += *found;
            continue;
        }
        const bool hex = name.startsWith(QStringLiteral("#x"));
        bool ok = false;
        // "&#x41;" and "&#65;" both give "A". The pattern lets hex digits through without the x,
        // so "&#4F;" fails the decimal conversion here and stays as written.
        const uint code = QStringView(name).mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogate values and numbers above the Unicode range name no character and are
        // copied unchanged. Above 0xFFFF fromUcs4 produces two UTF-16 units.
        if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
        } else {
            out += match.captured(0);
        }
    }
    out += QStringView(text).mid(last);
    return out;
}

// An allowed scheme alone is not enough: http and https need a host and mailto a path, so
// "mailto:?subject=x" is refused. A relative link has no scheme and is refused too.
bool isAllowedRichTextLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool isRichTextHtml(const QString& text)
{
    static const char* known = "(strong|b|em|i|u|s|strike|span|code|sub|sup|a|h[1-6]|blockquote|pre|div|li|p|br|ul|ol)";
    // A start tag's attributes are written name="value", so a line such as "<a few notes> rest"
    // stays text instead of losing its first words as a tag.
    static const QString startTag =
        QStringLiteral(R"((^|\n)\s*<%1(\s+[a-z][a-z-]*\s*=\s*"[^"<>]*")*\s*/?>)").arg(QString::fromLatin1(known));
    static const QString endTag = QStringLiteral(R"(</%1\s*>|<br\s*/?>)").arg(QString::fromLatin1(known));
    static const RE start(startTag, RE::CaseInsensitiveOption);
    static const RE end(endTag, RE::CaseInsensitiveOption);
    // "<b>note" counts by its start tag and "note</b>" by its end tag, while "a <b> c" has the tag
    // in mid-line with nothing closing it and stays plain text.
    return start.match(text).hasMatch() || end.match(text).hasMatch();
}

// Collects a line in pendingLine until its newline operation, which decides how the whole line is
// wrapped. Bold "Hi" followed by a newline with list bullet and align center becomes strong inside
// li inside a centred div, then a line break.
QString deltaToHtml(const DeltaDocument& operations)
{
    QString out;
    QString pendingLine;
    QString pendingAlign;
    for (const DeltaOperation& op : operations) {
        if (!op.isText())
            continue;
        const QString insert = op.insertText();
        if (insert == u"\n") {
            // The line attributes (header, lists, ...) belong to the newline that ends the line:
            // they wrap the whole line, so a list or a heading survives a save.
            const QString align = op.attributes.value(QStringLiteral("align")).toString();
            if (!pendingLine.isEmpty())
                pendingLine = wrapBlock(pendingLine, op.attributes);
            if (isAlignment(align)) {
                if (!pendingLine.isEmpty())
                    out += alignedDiv(align, pendingLine);
                pendingLine.clear();
                pendingAlign.clear();
            } else if (!pendingLine.isEmpty()) {
                out += pendingLine;
                pendingLine.clear();
            }
            out += u'\n';
            continue;
        }
        const QString wrapped = wrapInline(escapeHtmlText(insert), op.attributes);
        if (const QString align = op.attributes.value(QStringLiteral("align")).toString(); isAlignment(align))
            pendingAlign = align;
        if (pendingAlign.isEmpty())
            pendingLine += wrapped;
        else
            out += alignedDiv(pendingAlign, wrapped);
        pendingAlign.clear();
    }
    // The last line may lack its newline; it is then written without line attributes.
    if (!pendingLine.isEmpty())
        out += pendingLine;
    return out;
}

// Text gathers in line, and flush writes it out as a block chosen by the attributes of the
// operation holding the line break. openList names the ul or ol still open, so neighbouring items
// of one kind share it.
QString deltaToEmailHtml(const DeltaDocument& operations)
{
    QString out;
    QString line;
    QString openList;
    const auto closeList = [&] {
        if (openList.isEmpty())
            return;
        out += QStringLiteral("</") + openList + u'>';
        openList.clear();
    };
    const auto flush = [&](const QVariantMap& attributes) {
        // An empty paragraph would collapse to no height when shown, so it gets a line break as
        // its body.
        const QString body = line.isEmpty() ? QStringLiteral("<br>") : line;
        line.clear();
        const QString list = attributes.value(QStringLiteral("list")).toString();
        if (list == u"bullet" || list == u"ordered") {
            const QString tag = list == u"ordered" ? QStringLiteral("ol") : QStringLiteral("ul");
            // A change from bullet to ordered closes the ul before the ol opens.
            if (openList != tag) {
                closeList();
                out += u'<' + tag + u'>';
                openList = tag;
            }
            out += QStringLiteral("<li>") + body + QStringLiteral("</li>");
            return;
        }
        // Headings and paragraphs must not land within an open list, so it is closed first.
        closeList();
        if (const auto header = intAttribute(attributes, "header"); header && *header >= 1 && *header <= 6) {
            out += QStringLiteral("<h%1>").arg(*header) + body + QStringLiteral("</h%1>").arg(*header);
            return;
        }
        const QString align = attributes.value(QStringLiteral("align")).toString();
        const QString style = align == u"center" || align == u"right" || align == u"justify"
            ? QStringLiteral(" style=\"text-align: %1;\"").arg(align)
            : QString();
        out += QStringLiteral("<p") + style + u'>' + body + QStringLiteral("</p>");
    };
    const auto inlineHtml = [](const QString& text, const QVariantMap& attributes) {
        QString html = wrapMarks(escapeHtmlText(text), attributes);
        const QVariant link = attributes.value(QStringLiteral("link"));
        if (link.typeId() == QMetaType::QString && isAllowedRichTextLink(link.toString()))
            html = wrap(html, QStringLiteral("<a href=\"%1\">").arg(escapeHtmlAttribute(link.toString())),
                QStringLiteral("</a>"));
        return html;
    };
    for (const DeltaOperation& op : operations) {
        if (!op.isText())
            continue;
        // "a\nb" splits into two segments: "a" is flushed, "b" waits in line for a later break. A
        // lone newline gives two empty segments and so one flush.
        const QStringList segments = op.insertText().split(u'\n');
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (!segments[i].isEmpty())
                line += inlineHtml(segments[i], op.attributes);
            if (i + 1 < segments.size())
                flush(op.attributes);
        }
    }
    if (!line.isEmpty())
        flush({});
    closeList();
    return QStringLiteral("<html>\n  <body style=\"font-family: Arial, sans-serif; color: #1f2937; line-height: 1.55;\">\n    ")
        + out + QStringLiteral("\n  </body>\n</html>\n");
}

// Blank lines are dropped first, and a bare newline operation is then added between the remaining
// lines, so "a\nb" gives a, newline, newline, b, newline.
DeltaDocument htmlToDelta(const QString& html)
{
    static const RE alignDiv(
        QStringLiteral(R"(<div[^>]*style="[^"]*text-align:\s*(center|left|right|justify)[^"]*"[^>]*>(.*?)<\/div>)"),
        RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE anyTag(QStringLiteral("<[^>]*>"));

    QStringList lines;
    for (const QString& line : html.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }

    DeltaDocument ops;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString content = lines[index];
        QVariantMap lineMap;
        if (const auto match = alignDiv.match(content); match.hasMatch()) {
            lineMap.insert(QStringLiteral("align"), match.captured(1).toLower());
            // The capture stops at the nearest closing div. With an indent div inside, its opening
            // tag stays in the content, so margin-left is still found and the tag is stripped
            // later.
            content = match.captured(2);
        }

        QVariantMap inlineMap;
        // Fragments are compared exactly, letter case included, as the wrap functions write them;
        // "<STRONG>" is not found.
        auto has = [&](const char* fragment) { return content.contains(QLatin1String(fragment)); };
        if (has("<strong>") || has("<b>"))
            inlineMap.insert(QStringLiteral("bold"), true);
        if (has("<em>") || has("<i>"))
            inlineMap.insert(QStringLiteral("italic"), true);
        if (has("<u>"))
            inlineMap.insert(QStringLiteral("underline"), true);
        if (has("<s>") || has("<strike>"))
            inlineMap.insert(QStringLiteral("strike"), true);
        // The lookbehind keeps the "color:" inside "background-color:" from being read as the text
        // colour.
        if (const QString color = firstGroup(content, R"((?<![-\w])color:\s*([^;"]+))").trimmed(); !color.isEmpty())
            inlineMap.insert(QStringLiteral("color"), color);
        if (const QString bg = firstGroup(content, R"(background-color:\s*([^;"]+))").trimmed(); !bg.isEmpty())
            inlineMap.insert(QStringLiteral("background"), bg);
        if (QString size = firstGroup(content, R"(font-size:\s*([^;"]+))").trimmed(); !size.isEmpty()) {
            if (size == u"0.75em")
                size = QStringLiteral("small");
            else if (size == u"1.5em")
                size = QStringLiteral("large");
            else if (size == u"2.5em")
                size = QStringLiteral("huge");
            inlineMap.insert(QStringLiteral("size"), size);
        }
        if (const QString font = firstGroup(content, R"(font-family:\s*([^;"]+))").trimmed(); !font.isEmpty())
            inlineMap.insert(QStringLiteral("font"), font);
        // wrapBlock writes pre around code for a code block; code without pre is the inline mark.
        if (has("<code>") && !has("<pre>"))
            inlineMap.insert(QStringLiteral("code"), true);
        if (has("<sub>"))
            inlineMap.insert(QStringLiteral("script"), QStringLiteral("sub"));
        if (has("<sup>"))
            inlineMap.insert(QStringLiteral("script"), QStringLiteral("super"));
        if (const auto link = re(R"re(<a[^>]*href="([^"]*)"[^>]*>)re").match(content); link.hasMatch()) {
            const QString target = decodeHtmlEntities(link.captured(1));
            if (isAllowedRichTextLink(target))
                inlineMap.insert(QStringLiteral("link"), target);
        }

        if (const QString header = firstGroup(content, "<h([1-6])>"); !header.isEmpty())
            lineMap.insert(QStringLiteral("header"), header.toInt());
        if (has("<blockquote>"))
            lineMap.insert(QStringLiteral("blockquote"), true);
        if (has("<pre>") && has("<code>"))
            lineMap.insert(QStringLiteral("code-block"), true);
        if (const QString margin = firstGroup(content, R"(margin-left:\s*(\d+)px)"); !margin.isEmpty())
            lineMap.insert(QStringLiteral("indent"), static_cast<int>(std::lround(margin.toDouble() / 30.0)));
        // The checkbox is tested first: checked and unchecked items sit in an li too and would
        // otherwise be read as bullets.
        if (has("<input type=\"checkbox\""))
            lineMap.insert(QStringLiteral("list"), has("checked") ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        else if (re("<li[\\s>]").match(content).hasMatch())
            lineMap.insert(QStringLiteral("list"), re(R"(list-style-type:\s*decimal)").match(content).hasMatch()
                    ? QStringLiteral("ordered")
                    : QStringLiteral("bullet"));

        QString text = content;
        // Tags go before entities are decoded; the other way round a stored "&lt;b&gt;" would turn
        // into a tag and vanish from the text.
        text.remove(anyTag);
        text = decodeHtmlEntities(text.trimmed());
        if (!text.isEmpty()) {
            ops << DeltaOperation::text(text, inlineMap) << DeltaOperation::newline(lineMap);
        }
        if (index + 1 < lines.size())
            ops << DeltaOperation::newline();
    }
    // An empty or tag-only text still gives a newline, so the result is never empty and its last
    // operation is a newline.
    if (ops.isEmpty() || ops.last().insertText() != u"\n")
        ops << DeltaOperation::newline();
    return ops;
}

} // namespace quorvane
