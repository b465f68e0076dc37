// The readers of printed values (amounts, dates, registrations, document numbers, cover fields,
// rewritten bilingual lines) and the page lines rebuilt from word boxes, down to the bounds where
// a line or a wide gap begins, and a turned page read back through poppler.

#include "core/pdf/PdfText.h"
#include "finance/fuel/EurowagPageLines.h"
#include "finance/fuel/EurowagText.h"
#include "testing/QtPrinters.h"
#include "testing/TextPdf.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

// Returns the message of the EurowagImportError that run throws. An empty string means that
// nothing was thrown, so a comparison with an expected sentence fails then; an exception of
// another type passes through and fails the test itself.
QString textFailureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const EurowagImportError& error) {
        return error.message();
    }
    return {};
}

// Two ways of reading are covered: parseSourceCents takes the text as one amount and refuses what
// does not fit, while moneyCentsIn searches a line and skips what is no amount.
TEST(EurowagTextTest, AmountsAreReadToTheCentOrRefused)
{
    const QString precision = u"A monetary value has unsupported precision."_s;
    // An amount needs exactly two decimals after a comma or a point, and blanks, no-break ones
    // too, may group its thousands. The sign holds even when the whole part is zero, so "-0.50" is
    // -50. "12,345" is refused rather than rounded. An entry with std::nullopt expects the
    // precision message.
    const std::pair<QString, std::optional<qint64>> cents[] = {
        {u"1 234,56"_s, 123456}, {u"-0.50"_s, -50}, {u"-1 000,00"_s, -100000}, {u"1\u00a0234.56"_s, 123456},
        {u"0,05"_s, 5}, {u"12,345"_s, std::nullopt}, {u"1.234,56"_s, std::nullopt}, {u"12"_s, std::nullopt},
        {u"0,5"_s, std::nullopt}, {u",50"_s, std::nullopt}};
    for (const auto& [text, expected] : cents) {
        SCOPED_TRACE(text.toStdString());
        if (expected)
            EXPECT_EQ(parseSourceCents(text), *expected);
        else
            EXPECT_EQ(textFailureOf([&] { parseSourceCents(text); }), precision);
    }

    // Skipped numbers do not stop the search: "12,3456 and 3,50" still gives 350. In "-1 000,00 0
    // 15,00" the lone 0 does not join the 15 as a group, since a group has three digits, so the
    // second amount is 1500.
    const std::pair<QString, QList<qint64>> found[] = {
        {u"1.234,56"_s, {}},                                  // a point before three digits groups nothing
        {u"0,5 EUR"_s, {}},                                   // one decimal is no amount
        {u"12,3456 and 3,50"_s, {350}},                       // four decimals: an amount, not cents
        {u"100,00 EUR 20,00 EUR 120,00 EUR"_s, {10000, 2000, 12000}},
        {u"Total -1 000,00 0 15,00"_s, {-100000, 1500}},
        {u"01.02.2024 08:15"_s, {}},                          // dates and times hold no amount
    };
    for (const auto& [text, expected] : found)
        EXPECT_EQ(moneyCentsIn(text), expected) << text.toStdString();
    EXPECT_EQ(lastAmountCents(u"a 1,00 b 2,50 c"_s), 250);
    // A line without an amount is an error here, whereas moneyCentsIn answers it with an empty
    // list.
    EXPECT_EQ(textFailureOf([] { lastAmountCents(u"no amount 0,5"_s); }), u"Missing monetary amount."_s);
}

TEST(EurowagTextTest, DatesExistOnTheCalendarAndTheIssueDateIsUnambiguous)
{
    // 29.02.2024 passes because 2024 is a leap year; 31.04.2024 has the right shape but names a
    // day that April lacks.
    const std::pair<QString, std::optional<QDate>> dates[] = {{u"29.02.2024"_s, QDate(2024, 2, 29)},
        {u"31.04.2024"_s, std::nullopt}, {u"30.02.2024"_s, std::nullopt}, {u"00.05.2024"_s, std::nullopt},
        {u"12.13.2024"_s, std::nullopt}, {u"01.01.2025"_s, QDate(2025, 1, 1)}};
    for (const auto& [text, expected] : dates) {
        SCOPED_TRACE(text.toStdString());
        const auto match = sourceDatePattern().match(text);
        // The pattern checks only the shape and matches the impossible dates too. The refusal
        // below therefore comes from parseSourceDate, not from a missing match.
        ASSERT_TRUE(match.hasMatch());
        if (expected)
            EXPECT_EQ(parseSourceDate(match), *expected);
        else
            EXPECT_EQ(textFailureOf([&] { parseSourceDate(match); }), u"Invalid source date."_s);
    }

    // The date may follow its label on the same line or stand on the next one. Two dates on the
    // line give none rather than the first, and a label with a small "issue" is not recognised. In
    // the last entry "none" follows the label, and the labelled 08.03.2024 further down does not
    // make up for it.
    const std::pair<QStringList, std::optional<QDate>> issues[] = {
        {{u"Invoice"_s, u"Date of Issue: 05.03.2024"_s}, QDate(2024, 3, 5)},
        {{u"Customer Date of Issue"_s, u"06.03.2024"_s}, QDate(2024, 3, 6)},
        {{u"ДАТА НА ИЗДАВАНЕ 07.03.2024"_s}, QDate(2024, 3, 7)},
        {{u"Date of Issue 05.03.2024 - 06.03.2024"_s}, std::nullopt},
        {{u"Date of issue 05.03.2024"_s}, std::nullopt},
        {{u"Date of Issue"_s, u"none"_s, u"Date of Issue 08.03.2024"_s}, std::nullopt},
    };
    for (const auto& [lines, expected] : issues)
        EXPECT_EQ(findDateOfIssue(lines), expected) << lines.join(u" / "_s).toStdString();
}

TEST(EurowagTextTest, PlatesNumbersAndCoverFields)
{
    // The inputs are Cyrillic and the results Latin: letters that look alike are exchanged, case
    // is raised, and blanks and hyphens go.
    EXPECT_EQ(normalizeEurowagPlate(u"св 12-34 ак"_s), u"CB1234AK"_s);
    EXPECT_EQ(normalizeEurowagPlate(u"СА 1234 ВХ"_s), u"CA1234BX"_s);
    // Letters without a Latin look-alike are dropped, so Ж and Б vanish and A1234 remains.
    EXPECT_EQ(normalizeEurowagPlate(u"ЖА1234Б"_s), u"A1234"_s);
    // ASCII word boundaries: a registration in Latin letters is a token, one in Cyrillic only
    // letters is not (a Cyrillic letter is no word character).
    EXPECT_TRUE(plateTokenPattern().match(u"License Plate CA 1234 BX"_s).hasMatch());
    EXPECT_FALSE(plateTokenPattern().match(u"License Plate СА1234ВХ"_s).hasMatch());
    EXPECT_TRUE(vehicleHeadingPattern().match(u"LICENCE PLATE:"_s).hasMatch());
    EXPECT_TRUE(vehicleHeadingPattern().match(u"РЕГИСТРАЦИОНЕН НОМЕР"_s).hasMatch());

    // The same number found in two places is one number; only differing values conflict.
    EXPECT_EQ(findDocumentNumber({u"Document Number"_s, u"BG1000000001"_s, u"Attachment to the Document No. BG1000000001"_s}),
        u"BG1000000001"_s);
    // One message serves both cases below: two different numbers, and none that counts.
    const QString conflicting = u"The file contains missing or conflicting document numbers."_s;
    EXPECT_EQ(textFailureOf([] { findDocumentNumber({u"Document Number 1000000001"_s, u"Номер на документа 1000000002"_s}); }),
        conflicting);
    // Three digits are too short for a document number, so the file counts as having none.
    EXPECT_EQ(textFailureOf([] { findDocumentNumber({u"Document Number 123"_s}); }), conflicting);

    // A value may stand on the line below its label, as BG1234567890 does. "DUE DATE: soon" holds
    // no date, and the 20.03.2024 on the following line is still found.
    const QStringList cover = {u"PAYMENT REFERENCE"_s, u"BG1234567890"_s, u"DUE DATE: soon"_s, u"DUE DATE 20.03.2024"_s};
    EXPECT_EQ(coverFieldValue(cover, u"PAYMENT REFERENCE"_s, documentNumberPattern()), u"BG1234567890"_s);
    EXPECT_EQ(coverFieldDate(cover, u"DUE DATE"_s), QDate(2024, 3, 20));
    EXPECT_EQ(textFailureOf([&] { coverFieldDate(cover, u"DATE OF ISSUE"_s); }), u"Missing DATE OF ISSUE on the cover sheet."_s);
}

TEST(EurowagTextTest, LinesAreSplitCollapsedAndBilingualLinesRewritten)
{
    // Returns, form feeds and line feeds all end a line, and lines left blank disappear. Tabs and
    // no-break blanks collapse into one blank, so only "a b" and "c d" remain.
    EXPECT_EQ(splitSourceLines(u"  a\u00a0 b \r\n\f\fc\t\td\n \n"_s), (QStringList{u"a b"_s, u"c d"_s}));
    // With a currency behind each amount only the first amount is kept, 100,00 EUR; with a single
    // EUR at the end all three stay. "Общо 12 позиции" holds no amount and is left alone. The
    // attachment line keeps its original text behind the English phrase.
    const std::pair<QString, QString> rewrites[] = {
        {u"Общо плащане / Total payment 1 234,56 EUR"_s, u"Total payment 1 234,56 EUR"_s},
        {u"Общо / Total 100,00 EUR 20,00 EUR 120,00 EUR"_s, u"Total Sum 100,00 EUR"_s},
        {u"Общо: 100,00 20,00 120,00 EUR"_s, u"Total Sum 100,00 20,00 120,00 EUR"_s},
        {u"Összesen / Общо: 5,00 1,00 6,00 EUR"_s, u"Total Sum 5,00 1,00 6,00 EUR"_s},
        {u"Общо 12 позиции"_s, u"Общо 12 позиции"_s},
        {u"Приложение към документ с № 1000000001"_s,
            u"Attachment to the Document No. Приложение към документ с № 1000000001"_s},
    };
    for (const auto& [line, rewritten] : rewrites)
        EXPECT_EQ(normalizeSourceLine(line), rewritten) << line.toStdString();
}

// The box reaches 3 above and 3 below y, so y is the vertical centre that the cases below speak
// of.
PdfTextWord word(const QString& text, double left, double right, double y)
{
    return {text, QRectF(QPointF(left, y - 3), QPointF(right, y + 3))};
}

TEST(EurowagTextTest, PageLinesFollowTheWordBoxes)
{
    struct Case {
        const char* what;
        QList<PdfTextWord> words;
        QString lines;
    };
    // In the third case b lies 3 from a and joins its line; c lies 3 from b but 6 from a, the
    // line's first run, and starts a new one. Gaps run from one word's right edge to the next
    // one's left: 20 to 27 is 7 and gives one blank, 20 to 27.5 gives two. A gap of 270, as after
    // "Total", still gives only two.
    const QList<Case> cases = {
        {"centres 4.2 apart share a line", {word(u"a"_s, 10, 20, 100), word(u"b"_s, 22, 30, 104.2)}, u"a b\n"_s},
        {"4.3 apart do not", {word(u"a"_s, 10, 20, 100), word(u"b"_s, 22, 30, 104.3)}, u"a\nb\n"_s},
        {"compared with the line's first run",
            {word(u"c"_s, 30, 40, 106), word(u"a"_s, 10, 20, 100), word(u"b"_s, 22, 28, 103)}, u"a b\nc\n"_s},
        {"a gap of 7 is one blank", {word(u"a"_s, 10, 20, 50), word(u"b"_s, 27, 30, 50)}, u"a b\n"_s},
        {"a gap of 7.5 is two", {word(u"a"_s, 10, 20, 50), word(u"b"_s, 27.5, 30, 50)}, u"a  b\n"_s},
        {"stored right to left", {word(u"30,00"_s, 300, 320, 50), word(u"EUR"_s, 322, 335, 50), word(u"Total"_s, 10, 30, 50)},
            u"Total  30,00 EUR\n"_s},
        {"white space leaves no trace",
            {word(u"a"_s, 10, 20, 50), word(u" \u00a0\t"_s, 21, 200, 50), word(u"b"_s, 22, 30, 50)}, u"a b\n"_s},
        {"runs of white space inside a word", {word(u"Total \t Sum"_s, 10, 40, 50)}, u"Total Sum\n"_s},
        {"no words", {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfPageText page;
        page.words = c.words;
        EXPECT_EQ(rebuildPageTextLines(page), c.lines);
    }

    // A page turned by 90 degrees: one stored line runs down the displayed page, a word a line.
    const QByteArray turned = testing::writeTurnedTextPdf(90, {{{100, 700}, "down"}, {{300, 700}, "the page"}});
    EXPECT_EQ(rebuildPageTextLines(PdfTextDocument(turned).page(0)), u"down\nthe\npage\n"_s);
    // The pieces are written right one first; the rebuilt line follows their positions, and the
    // wide gap between them becomes two blanks.
    const QByteArray upright = testing::writeTurnedTextPdf(0, {{{300, 700}, "right"}, {{100, 700}, "left"}});
    EXPECT_EQ(rebuildPageTextLines(PdfTextDocument(upright).page(0)), u"left  right\n"_s);
}

} // namespace
} // namespace quorvane
