/*
 * Checks the conversion between rich text, held as a list of text and newline operations with
 * attributes, and two kinds of HTML. The stored dialect is written and read back, and the page for
 * an email is only written. Reading the dialect does not restore the original document: marks
 * spread over their whole line and extra newlines appear between lines, so the expected results
 * spell this out. The last two tests cover what the reader relies on: telling dialect from plain
 * text, and decoding entities.
 */
#include "core/format/RichTextHtml.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using Op = DeltaOperation;
// Builds an attribute map from literals. The map sorts by key, so the order in which a case lists
// its attributes does not affect a comparison.
QVariantMap attrs(std::initializer_list<std::pair<const char*, QVariant>> list)
{
    QVariantMap map;
    for (const auto& [key, value] : list)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// Renders a document as one bracket per operation, such as [Title bold=true], so that a failed
// comparison can be read. It is used in failure messages only.
std::string show(const DeltaDocument& doc)
{
    std::string out;
    // Attributes follow the text in key order, since the map is sorted.
    for (const Op& op : doc) {
        out += "[" + op.insert.toString().toStdString();
        for (auto it = op.attributes.cbegin(); it != op.attributes.cend(); ++it)
            out += " " + it.key().toStdString() + "=" + it.value().toString().toStdString();
        out += "]";
    }
    return out;
}

} // namespace

TEST(RichTextHtml, RoundTripTable)
{
    // An operation ends a line, and attributes on the newline, such as align, list or header,
    // describe the whole line before it.
    const Op nl = Op::newline();
    const struct Case {
        const char* name;
        DeltaDocument document;
        // The exact text, so the nesting of tags matters as well: the font encloses the size, and
        // the size encloses the colour.
        const char* html;
        // It often differs from the document. "First line" and "Second line" come back with two
        // newline operations between them, and a bold "due" makes all of "Total due now" bold. A
        // refused link or style value is lost for good, while the text stays.
        DeltaDocument back; // what loading the HTML gives
    } cases[] = {
        {"two paragraphs", {Op::text("First line\nSecond line\n")}, "First line\nSecond line\n",
         {Op::text("First line"), nl, nl, Op::text("Second line"), nl}},
        {"bold word makes the line bold",
         {Op::text("Total "), Op::text("due", attrs({{"bold", true}})), Op::text(" now"), nl},
         "Total <strong>due</strong> now\n",
         {Op::text("Total due now", attrs({{"bold", true}})), nl}},
        {"italic and underline per line",
         {Op::text("a", attrs({{"italic", true}})), nl, Op::text("b", attrs({{"underline", true}})), nl},
         "<em>a</em>\n<u>b</u>\n",
         {Op::text("a", attrs({{"italic", true}})), nl, nl, Op::text("b", attrs({{"underline", true}})), nl}},
        {"centred line", {Op::text("Title", attrs({{"bold", true}})), Op::newline(attrs({{"align", "center"}}))},
         "<div style=\"text-align: center\"><strong>Title</strong></div>\n",
         {Op::text("Title", attrs({{"bold", true}})), Op::newline(attrs({{"align", "center"}}))}},
        {"bullet, ordered and check lists",
         {Op::text("one"), Op::newline(attrs({{"list", "bullet"}})), Op::text("two"),
          Op::newline(attrs({{"list", "ordered"}})), Op::text("done"), Op::newline(attrs({{"list", "checked"}})),
          Op::text("open"), Op::newline(attrs({{"list", "unchecked"}}))},
         "<li>one</li>\n<li style=\"list-style-type: decimal;\">two</li>\n"
         "<li style=\"list-style-type: none;\"><input type=\"checkbox\" checked disabled>done</li>\n"
         "<li style=\"list-style-type: none;\"><input type=\"checkbox\" disabled>open</li>\n",
         {Op::text("one"), Op::newline(attrs({{"list", "bullet"}})), nl, Op::text("two"),
          Op::newline(attrs({{"list", "ordered"}})), nl, Op::text("done"), Op::newline(attrs({{"list", "checked"}})), nl,
          Op::text("open"), Op::newline(attrs({{"list", "unchecked"}}))}},
        {"heading", {Op::text("Terms"), Op::newline(attrs({{"header", 2}}))}, "<h2>Terms</h2>\n",
         {Op::text("Terms"), Op::newline(attrs({{"header", 2}}))}},
        {"link", {Op::text("site", attrs({{"link", "https://example.com/a?b=1&c=2"}})), nl},
         "<a href=\"https://example.com/a?b=1&amp;c=2\">site</a>\n",
         {Op::text("site", attrs({{"link", "https://example.com/a?b=1&c=2"}})), nl}},
        {"escaping and entity decoding",
         {Op::text("A & B <i>not a tag</i> \"q\"", attrs({{"bold", true}})), nl},
         "<strong>A &amp; B &lt;i&gt;not a tag&lt;/i&gt; \"q\"</strong>\n",
         {Op::text("A & B <i>not a tag</i> \"q\"", attrs({{"bold", true}})), nl}},
        {"javascript link dropped", {Op::text("click", attrs({{"link", "javascript:alert(1)"}})), nl}, "click\n",
         {Op::text("click"), nl}},
        {"style value that would leave its declaration dropped",
         {Op::text("x", attrs({{"color", "red\" onmouseover=\"alert(1)"}, {"background", "#fee2e2"}})), nl},
         "<span style=\"background-color: #fee2e2\">x</span>\n",
         {Op::text("x", attrs({{"background", "#fee2e2"}})), nl}},
        {"sizes, fonts and colours",
         {Op::text("big", attrs({{"size", "large"}, {"font", "Noto Sans"}, {"color", "#d04b4b"}})), nl},
         "<span style=\"font-family: Noto Sans\"><span style=\"font-size: 1.5em\"><span style=\"color: "
         "#d04b4b\">big</span></span></span>\n",
         {Op::text("big", attrs({{"color", "#d04b4b"}, {"font", "Noto Sans"}, {"size", "large"}})), nl}},
        {"plain text with angle brackets",
         {Op::text("weight < 5 t, width > 2 m"), nl},
         "weight &lt; 5 t, width &gt; 2 m\n", {Op::text("weight < 5 t, width > 2 m"), nl}},
    };
    for (const Case& c : cases) {
        // The reader gets the HTML just written rather than the expected text, so the second check
        // covers the real round trip even when the first one fails.
        const QString html = deltaToHtml(c.document);
        EXPECT_EQ(html, QString::fromUtf8(c.html)) << c.name;
        EXPECT_EQ(htmlToDelta(html), c.back) << c.name << ": " << show(htmlToDelta(html));
    }
}

TEST(RichTextHtml, ReadingTheDialect)
{
    // Whatever else stands on a centred line is dropped with the division.
    EXPECT_EQ(htmlToDelta(QStringLiteral("<div style=\"text-align: CENTER\">Hello <b>there</b></div> tail")),
              (DeltaDocument{Op::text("Hello there", attrs({{"bold", true}})),
                             Op::newline(attrs({{"align", "center"}}))}));
    // The property is told from color although its name ends in it: the value becomes the
    // background and no text colour is set.
    EXPECT_EQ(htmlToDelta(QStringLiteral("<span style=\"background-color: #ff0\">x</span>")),
              (DeltaDocument{Op::text("x", attrs({{"background", "#ff0"}})), Op::newline()}));
    // Even empty text gives a document, made of a single newline.
    EXPECT_EQ(htmlToDelta(QString()), DeltaDocument{Op::newline()});
    // A line carries one set of attributes, so the two runs are joined and only one script value,
    // super, remains.
    EXPECT_EQ(htmlToDelta(QStringLiteral("<sub>a</sub><sup>b</sup>")),
              (DeltaDocument{Op::text("ab", attrs({{"script", "super"}})), Op::newline()}));
    // A left margin in pixels is read as an indent level on the newline, where 45 pixels make
    // level 2.
    EXPECT_EQ(htmlToDelta(QStringLiteral("<div style=\"margin-left: 45px\">x</div>")),
              (DeltaDocument{Op::text("x"), Op::newline(attrs({{"indent", 2}}))}));
    // A link stored by an older version with another scheme loses its target, not its text.
    EXPECT_EQ(htmlToDelta(QStringLiteral("<a href=\"javascript:alert(1)\" onclick=\"x()\">go</a>")),
              (DeltaDocument{Op::text("go"), Op::newline()}));
    // A stored link may use mailto as well as http and https, which is wider than what
    // isAllowedExternalLink accepts.
    EXPECT_EQ(htmlToDelta(QStringLiteral("<a href=\"mailto:office@example.com\">mail</a>")),
              (DeltaDocument{Op::text("mail", attrs({{"link", "mailto:office@example.com"}})), Op::newline()}));
    // Embeds are skipped when writing.
    EXPECT_EQ(deltaToHtml({Op{QVariant(QVariantMap{{QStringLiteral("image"), QStringLiteral("x.png")}}), {}},
                           Op::text("after"), Op::newline()}),
              QStringLiteral("after\n"));
}

TEST(RichTextHtml, AnEmailMessageIsOneBlockPerLine)
{
    // Wraps a body in the page that surrounds each message. Blanks and line breaks count, since
    // the comparison is by exact text.
    const auto page = [](const char* body) {
        return QStringLiteral("<html>\n  <body style=\"font-family: Arial, sans-serif; color: #1f2937; line-height: 1.55;\">\n    ")
            + QString::fromUtf8(body) + QStringLiteral("\n  </body>\n</html>\n");
    };
    const Op nl = Op::newline();
    // In contrast to the stored dialect, marks here belong to their own run of text, and nothing
    // is read back.
    struct Case {
        const char* name;
        // The last line need not end in a newline operation: "Bye" still gets its own paragraph,
        // and a list still open at the end gets its closing tag.
        DeltaDocument document;
        const char* body;
    };
    // Attributes outside the supported set fall back instead of failing. A bold given as the text
    // "true" is ignored, a header of 7 becomes a plain paragraph, and left alignment writes no
    // style because it adds nothing.
    const Case cases[] = {
        {"lines, an empty one and a last line without its newline", {Op::text("Dear Acme,\n\nThanks"), nl, Op::text("Bye")},
            "<p>Dear Acme,</p><p><br></p><p>Thanks</p><p>Bye</p>"},
        {"inline marks, innermost bold, the link outermost",
            {Op::text("A & <b>", attrs({{"bold", true}, {"italic", true}, {"underline", true}, {"strike", true},
                {"link", "https://example.com/?a=1&b=2"}})), nl},
            "<p><a href=\"https://example.com/?a=1&amp;b=2\"><s><u><em><strong>A &amp; &lt;b&gt;</strong></em></u></s></a></p>"},
        {"a bold that is no boolean, colours and a javascript link ignored",
            {Op::text("x", attrs({{"bold", "true"}, {"color", "#f00"}, {"link", "javascript:alert(1)"}})), nl}, "<p>x</p>"},
        {"consecutive list lines share their list; another kind starts a new one",
            {Op::text("a"), Op::newline(attrs({{"list", "bullet"}})), Op::text("b"), Op::newline(attrs({{"list", "bullet"}})),
                Op::text("c"), Op::newline(attrs({{"list", "ordered"}})), Op::text("d"), nl},
            "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol><p>d</p>"},
        {"headings 1-6 only, other list kinds as paragraphs",
            {Op::text("T"), Op::newline(attrs({{"header", 2}})), Op::text("U"), Op::newline(attrs({{"header", 7}})),
                Op::text("V"), Op::newline(attrs({{"list", "checked"}}))},
            "<h2>T</h2><p>U</p><p>V</p>"},
        {"alignments", {Op::text("c"), Op::newline(attrs({{"align", "center"}})), Op::text("r"),
            Op::newline(attrs({{"align", "right"}})), Op::text("j"), Op::newline(attrs({{"align", "justify"}})), Op::text("l"),
            Op::newline(attrs({{"align", "left"}}))},
            "<p style=\"text-align: center;\">c</p><p style=\"text-align: right;\">r</p><p style=\"text-align: justify;\">j</p>"
            "<p>l</p>"},
        {"an embed writes nothing", {Op{QVariant(QVariantMap{{QStringLiteral("image"), QStringLiteral("x.png")}}), {}},
            Op::text("after"), nl}, "<p>after</p>"},
        {"an open list is closed at the end", {Op::text("a"), Op::newline(attrs({{"list", "ordered"}}))}, "<ol><li>a</li></ol>"},
    };
    // The name identifies the row, since the page text is long and much of it is the same in each
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(deltaToEmailHtml(c.document), page(c.body)) << c.name;
}

TEST(RichTextHtml, StoredTextIsHtmlOnlyInTheDialect)
{
    // Angle brackets alone do not make HTML: a tag has to look as the dialect writes it. "<b
    // careful>" carries a word the dialect does not use, so it stays plain text, while "<strong >"
    // with a stray blank counts. One tag is enough, even unclosed or a lone closing one like
    // "</em>".
    const struct {
        const char* text;
        bool html;
    } cases[] = {
        {"weight < 5 t, width > 2 m", false},
        {"a<b and c>d", false},
        {"Price <= 100 EUR >= 50", false},
        {"plain", false},
        {"<strong>Bold</strong>", true},
        {"line one\n<div style=\"text-align: right\">two</div>", true},
        {"text with <br> break", true},
        {"x </em>", true},
        {"<li>item</li>", true},
        {"<a few notes> rest", false},
        {"<b careful> with the ramp", false},
        {"<div style=\"text-align: center\">centred", true},
        {"<a href=\"https://example.com\">site", true},
        {"<li style=\"list-style-type: none;\"><input type=\"checkbox\" disabled>x", true},
        {"<strong >Bold", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isRichTextHtml(QString::fromUtf8(c.text)), c.html) << c.text;
}

TEST(RichTextHtml, EntitiesAreDecodedOnlyWhereTheyNameACharacter)
{
    // Decoding is done once: "&amp;lt;" becomes "&lt;" and not "<". Hexadecimal needs a small x,
    // so "&#X41;" stays as it is. So does "&#1F;", whose digits are not decimal, and D800, a
    // surrogate that is no character by itself.
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"&#x41;&#65;&#X41;", "AA&#X41;"},
        {"&amp;lt; &nbsp;x&quot;&#39;", "&lt;  x\"'"},
        {"&#1F;", "&#1F;"},
        {"&#xD800;", "&#xD800;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeHtmlEntities(QString::fromUtf8(c.text)), QString::fromUtf8(c.decoded)) << c.text;
}
