// The mail body builders: what is escaped, what is left as HTML, the shell's line layout and the
// size estimate before encoding, and the details tables turned into paragraphs for editing and
// the preview.

#include "settings/api/EmailHtml.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Covers the characters that escapeHtml replaces: ampersand, angle brackets, both quotes and the
// slash. Letters outside ASCII and the euro sign pass through unchanged.
TEST(EmailHtmlTest, EscapesEveryMarkupCharacterAndNothingElse)
{
    // The text "&amp;" turns into "&amp;amp;": escaping is not idempotent, so a value must be
    // escaped exactly once, by the builder that inserts it.
    const std::pair<QString, QString> cases[] = {
        {u""_qs, u""_qs},
        {u"Plain Ünïcödé текст 10 €"_qs, u"Plain Ünïcödé текст 10 €"_qs},
        {u"A & B"_qs, u"A &amp; B"_qs},
        {u"<script>alert('x')</script>"_qs, u"&lt;script&gt;alert(&#39;x&#39;)&lt;&#47;script&gt;"_qs},
        {u"say \"hi\""_qs, u"say &quot;hi&quot;"_qs},
        {u"&amp;"_qs, u"&amp;amp;"_qs},
        {u"a/b"_qs, u"a&#47;b"_qs},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(escapeHtml(in), out) << in.toStdString();
}

TEST(EmailHtmlTest, SnippetsEscapeEveryInsertedValue)
{
    // Holds tags, an ampersand, quotes and a slash, so one value exercises several replacements at
    // once.
    const QString evil = u"<b>x</b> & \"y\""_qs;
    const QString escaped = escapeHtml(evil);
    // The hostile text goes into each text argument of the builders, as heading, label and value,
    // so a place that forgets to escape shows up.
    const QString snippets[] = {
        emailParagraphHtml(evil),
        emailDetailsTableHtml(evil, {{evil, evil}, {u"Label"_qs, evil}}),
        emailClosingHtml(evil, evil),
        emailAmountBlockHtml(evil, evil),
    };
    for (const QString& html : snippets) {
        // The raw text must be absent and the escaped one present. The second check catches a
        // builder that passes the first by dropping the value.
        EXPECT_FALSE(html.contains(evil)) << html.toStdString();
        EXPECT_TRUE(html.contains(escaped)) << html.toStdString();
    }

    EXPECT_EQ(emailParagraphHtml(u"Hello"_qs),
        u"<p style=\"margin:0 0 16px;color:#334155;font-size:15px;line-height:24px;\">Hello</p>"_qs);
    EXPECT_TRUE(emailClosingHtml(u"Best regards,"_qs, u"ACME & Co"_qs)
                    .endsWith(u">Best regards,<br><strong>ACME &amp; Co</strong></p>"_qs));
}

TEST(EmailHtmlTest, DetailsTableHasHeadingThenMarkedTableWithOneRowPerPair)
{
    const QString html = emailDetailsTableHtml(u"Included invoices"_qs,
        {{u"Invoice 0000000017"_qs, u"ACME — EUR 1,200.00"_qs}, {u"Credit note 3"_qs, u"B — BGN 5.00"_qs}});
    // Heading and table are separated by exactly one line break. The split relies on the builder
    // putting none inside the table.
    const QStringList parts = html.split(QLatin1Char('\n'));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].startsWith(u"<h2 "_qs));
    EXPECT_TRUE(parts[0].contains(u">Included invoices</h2>"_qs));
    EXPECT_TRUE(parts[0].contains(u"text-transform:uppercase"_qs));
    // The marker has to be the first attribute, because detailsTablesToParagraphs recognises a
    // details table only in that form.
    EXPECT_TRUE(parts[1].startsWith(u"<table data-quorvane-details=\"true\" role=\"presentation\" width=\"100%\""_qs));
    EXPECT_TRUE(parts[1].contains(u"table-layout:fixed"_qs));
    EXPECT_EQ(parts[1].count(u"<tr>"_qs), 2);
    // One label cell of fixed width for each row, so two pairs give two.
    EXPECT_EQ(parts[1].count(u"width=\"34%\""_qs), 2);
    EXPECT_TRUE(parts[1].contains(u">Invoice 0000000017</td>"_qs));
    EXPECT_TRUE(parts[1].endsWith(u"</tr></table>"_qs));
    // An empty list of pairs is allowed and gives no rows.
    EXPECT_EQ(emailDetailsTableHtml(u"T"_qs, {}).count(u"<tr>"_qs), 0);
}

TEST(EmailHtmlTest, AmountBlockLaysOutLabelAboveLargeBoldValue)
{
    const QString html = emailAmountBlockHtml(u"Total amount (EUR)"_qs, u"1,200.00 EUR"_qs);
    // The positions in the markup stand for the layout: the label has to come before the value.
    // Both texts occur in this form only once.
    const qsizetype label = html.indexOf(u"Total amount (EUR)"_qs);
    const qsizetype value = html.indexOf(u"1,200.00 EUR"_qs);
    ASSERT_GE(label, 0);
    EXPECT_GT(value, label);
    // The look is set in inline styles, so they are compared as text. Changing the spacing or a
    // colour in the builder means changing this list.
    for (const char* style : {"margin:24px 0", "padding:18px 20px", "background:#f8fafc", "border:1px solid #e2e8f0",
             "border-radius:8px", "font-size:26px", "font-weight:bold", "line-height:34px", "word-break:break-word",
             "color:#64748b;font-size:12px"})
        EXPECT_TRUE(html.contains(QLatin1String(style))) << style;
}

TEST(EmailHtmlTest, DocumentShellKeepsContentBetweenMarkersAndEscapesTheRest)
{
    // Contains a raw ampersand, tags and a line break, to show that the content is inserted
    // untouched, over several lines.
    const QString content = u"<p>Kept <b>as is</b> & raw</p>\n<table data-quorvane-details=\"true\"></table>"_qs;
    const QString html = buildEmailHtmlDocument(u"FINANCIAL DOCUMENTS"_qs, u"Sender <Ltd>"_qs, content,
        u"Pre & header"_qs, u"Invoice \"17\""_qs);
    const QStringList lines = html.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), u"<!DOCTYPE html>"_qs);
    EXPECT_TRUE(html.endsWith(u"</html>\n"_qs));
    EXPECT_TRUE(lines[1].startsWith(u"<html lang=\"en\">"_qs));
    EXPECT_TRUE(lines[1].contains(u"<title>Invoice &quot;17&quot;</title>"_qs));
    EXPECT_TRUE(lines[1].contains(u"width=device-width, initial-scale=1"_qs));

    // The search compares whole list entries, so each marker must stand alone on its line. Text
    // beside it would give -1.
    const qsizetype start = lines.indexOf(u"<!-- quorvane-content:start -->"_qs);
    const qsizetype end = lines.indexOf(u"<!-- quorvane-content:end -->"_qs);
    ASSERT_GT(start, 0);
    // Takes the lines strictly between the markers and joins them again. The result must equal the
    // content, without an added line or indentation.
    EXPECT_EQ(lines.mid(start + 1, end - start - 1).join(QLatin1Char('\n')), content);

    EXPECT_TRUE(html.contains(u"mso-hide:all;\">Pre &amp; header</div>"_qs));
    EXPECT_TRUE(html.contains(u"QUORVANE &nbsp;/&nbsp; FINANCIAL DOCUMENTS</div>"_qs));
    EXPECT_TRUE(html.contains(u">Sender &lt;Ltd&gt;</p>"_qs));
    EXPECT_TRUE(html.contains(u">Invoice &quot;17&quot;</h1>"_qs));
    EXPECT_TRUE(html.contains(u"Powered by <a "_qs));
    EXPECT_TRUE(html.contains(u"<!--[if mso]></td></tr></table><![endif]-->"_qs));
    // Only the content and the shell's own markup are unescaped.
    EXPECT_FALSE(html.contains(u"Sender <Ltd>"_qs));

    // The language is an optional last argument. Without it the document says "en", as checked
    // above.
    EXPECT_TRUE(buildEmailHtmlDocument(u"E"_qs, u"S"_qs, u""_qs, u"P"_qs, u"H"_qs, u"bg"_qs)
                    .contains(u"<html lang=\"bg\">"_qs));
}

// The estimate is the body's length in UTF-8 bytes, plus a fixed 8192 for framing, plus the
// positive attachment sizes.
TEST(EmailHtmlTest, SizeEstimateCountsUtf8BodyFramingAndPositiveAttachments)
{
    struct Case {
        QList<qint64> sizes;
        QString body;
        qint64 expected;
    };
    // In the second case 0 and -5 are left out, so 3 + 8192 + 100 + 400 gives 8695. In the third,
    // seven Cyrillic letters take two bytes each, the space one and the euro sign three: 18 + 8192
    // + 1 gives 8211. Counting characters instead of bytes would come out too low.
    const Case cases[] = {
        {{}, u""_qs, 8192},
        {{100, 0, -5, 400}, u"abc"_qs, 3 + 8192 + 500},
        {{1}, u"Фактура €"_qs, 7 * 2 + 1 + 3 + 8192 + 1},
        {{24'000'000}, u""_qs, 24'008'192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimateEmailSizeBytes(c.sizes, c.body), c.expected) << c.body.toStdString();
}

TEST(EmailHtmlTest, DetailsTablesBecomeParagraphsAndThePreviewFlattensTheTemplate)
{
    // Made by the real builder, so a change to its markup that the conversion no longer recognises
    // fails here.
    const QString table = emailDetailsTableHtml(u"Details"_qs, {{u"Number"_qs, u"W-1"_qs}, {u"Route"_qs, u"Sofia → Ruse"_qs}});
    const QString paragraphs = detailsTablesToParagraphs(u"<p>Dear Acme,</p>\n"_qs + table);
    EXPECT_FALSE(paragraphs.contains(u"<table"_qs));
    EXPECT_TRUE(paragraphs.contains(u"<strong>Number:</strong> W-1</p>"_qs));
    EXPECT_TRUE(paragraphs.contains(u"<strong>Route:</strong> Sofia → Ruse</p>"_qs));
    EXPECT_TRUE(paragraphs.startsWith(u"<p>Dear Acme,</p>\n<h2"_qs)) << "the heading before the table stays";

    // A row of three cells stays a row; a table whose attribute comes after another is no details
    // table.
    const QString threeCells = u"<table data-quorvane-details=\"true\" role=\"presentation\">x<tr><td>a</td><td>b</td>"
                               "<td>c</td></tr><tr><td class=\"l\">k</td><td>v</td></tr></table>"_qs;
    // The table tags and the loose "x" before the first row disappear. The row of three cells is
    // copied as it is, and the row of two becomes a paragraph even though its first cell has a
    // class.
    EXPECT_EQ(detailsTablesToParagraphs(threeCells),
        u"<tr><td>a</td><td>b</td><td>c</td></tr><p style=\"margin:0;padding:11px 0;border-bottom:1px solid #e2e8f0;"
        "color:#334155;font-size:14px;line-height:22px;\"><strong>k:</strong> v</p>"_qs);
    const QString otherFirst = u"<table role=\"presentation\" data-quorvane-details=\"true\"><tr><td>k</td><td>v</td></tr></table>"_qs;
    // A table that is not recognised comes back unchanged, to the last character.
    EXPECT_EQ(detailsTablesToParagraphs(otherFirst), otherFirst);

    // The preview: no comments, no preheader, blocks for the layout tables; without the start
    // marker the mail as it is.
    const QString mail = buildEmailHtmlDocument(u"Invoices"_qs, u"Acme"_qs, table, u"Preheader text"_qs, u"Invoice 1"_qs);
    const QString preview = sanitizeMailHtmlForPreview(mail);
    EXPECT_FALSE(preview.contains(u"<!--"_qs));
    EXPECT_FALSE(preview.contains(u"Preheader text"_qs));
    // Layout and details tables are both gone, down to single cells and closing row tags.
    EXPECT_FALSE(preview.contains(u"<table"_qs) || preview.contains(u"<td"_qs) || preview.contains(u"</tr>"_qs));
    EXPECT_TRUE(preview.contains(u"<strong>Number:</strong> W-1"_qs));
    EXPECT_TRUE(preview.contains(u"QUORVANE"_qs)) << "the template's header stays";
    // Without the start marker nothing is flattened, so a mail from elsewhere keeps its own
    // tables.
    EXPECT_EQ(sanitizeMailHtmlForPreview(u"<table><tr><td>x</td></tr></table>"_qs), u"<table><tr><td>x</td></tr></table>"_qs);
}

} // namespace
} // namespace quorvane
