// The transport-order PDF and the driver instructions: label tables in both languages, amounts,
// stop times, goods cells, the requirements HTML, the font signature test, the driver texts, and
// real renderings (several pages, Cyrillic) read back with pdftotext and drawn to PNG beside the
// screenshots.

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/PdfReadBack.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "work_orders/pdf/DriverInstructionsPdf.h"
#include "work_orders/pdf/PdfHtmlParagraphs.h"
#include "work_orders/pdf/WorkOrderPdfLayout.h"
#include "work_orders/pdf/WorkOrderPdfText.h"
#include "work_orders/pdf/WorkOrderSendController.h"
#include "work_orders/tests/SendScreenFake.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Going through UTC keeps the clock reading the same on machines in any time zone: wall(2025, 3,
// 5, 8, 30) has to print as 08:30 everywhere.
Instant wall(int y, int mo, int d, int h, int mi)
{
    return Instant::fromLocalMicros(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

// Both label lookups return the key itself when they don't know it, which the tests below use to
// find gaps in the tables.
TEST(WorkOrderPdfTextTest, LabelsInBothLanguages)
{
    const QStringList keys = workOrderPdfLabelKeys();
    // The count is pinned, so adding or removing a label means changing this number too.
    EXPECT_EQ(keys.size(), 39);
    struct Case {
        const char* key;
        const char* english;
        const char* bulgarian;
    };
    // The rows include the special cases: a label equal in both languages, a Bulgarian title that
    // carries the English one as well, and a city prefix that is empty in English.
    const Case cases[] = {
        {"loadingReference", "Loading reference", "Референция за товарене"},
        {"company", "Company: ", "Фирма: "},
        {"email", "Email: ", "Email: "},
        {"transportWorkOrder", "Transport Work Order", "Заявка за транспорт"},
        {"weightTons", "Weight (t)", "Тегло (т)"},
        {"signaturesTitle", "SIGNATURES", "ПОДПИСИ / SIGNATURES"},
        {"stamp", "stamp", "печат"},
        {"cityPrefix", "", "гр. "},
        {"daysAfterDocuments", "days after document receipt", "дни след получаване на документи"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(workOrderPdfLabel(QString::fromLatin1(c.key), u"en"_qs), QString::fromUtf8(c.english)) << c.key;
        EXPECT_EQ(workOrderPdfLabel(QString::fromLatin1(c.key), u"bg"_qs), QString::fromUtf8(c.bulgarian)) << c.key;
        EXPECT_EQ(workOrderPdfLabel(QString::fromLatin1(c.key), u"de"_qs), QString::fromUtf8(c.english)) << "other languages print English";
    }
    // An unknown key comes back unchanged, so a label equal to its key would mean the Bulgarian
    // text is missing.
    for (const QString& key : keys) {
        EXPECT_NE(workOrderPdfLabel(key, u"bg"_qs), key) << key.toStdString();
    }
    EXPECT_EQ(workOrderPdfLabel(u"noSuchKey"_qs, u"bg"_qs), u"noSuchKey"_qs);

    EXPECT_EQ(driverInstructionsLabelKeys().size(), 30);
    EXPECT_EQ(driverInstructionsLabel(u"page"_qs, u"bg"_qs), u"Страница"_qs);
    EXPECT_EQ(driverInstructionsLabel(u"notAssigned"_qs, u"bg"_qs), u"Не е зададено"_qs);
    EXPECT_EQ(driverInstructionsLabel(u"until"_qs, u"en"_qs), u"by"_qs);
    EXPECT_EQ(driverInstructionsLabel(u"missing"_qs, u"en"_qs), u"missing"_qs);
    EXPECT_EQ(driverPackagingLabel(GoodsSubType::euroPallet, u"bg"_qs), u"Европалет (120 x 80 см)"_qs);
    EXPECT_EQ(driverPackagingLabel(GoodsSubType::euroPallet, u"en"_qs), u"Euro pallet (120 × 80 cm)"_qs);
    // The fallback here runs the other way from workOrderPdfLabel: for "de" the packaging name
    // comes out in Bulgarian, not in English.
    EXPECT_EQ(driverPackagingLabel(GoodsSubType::otherGoods, u"de"_qs), u"Друго"_qs);
}

TEST(WorkOrderPdfTextTest, AmountsTimesAndGoodsCells)
{
    // Amounts have two decimals and no thousands separator. Halves round away from zero, as 0.125
    // gives 0.13. The double nearest to 1.005 lies slightly below it and must still give 1.01. A
    // value that rounds to zero loses its minus sign, so -0.004 prints as 0.00.
    const std::pair<double, const char*> amounts[] = {{1234.5, "EUR 1234.50"}, {0.125, "EUR 0.13"}, {-0.004, "EUR 0.00"},
        {-2.5, "EUR -2.50"}, {0, "EUR 0.00"}, {1.005, "EUR 1.01"}, {1e6, "EUR 1000000.00"}, {0.5e-3, "EUR 0.00"}};
    for (const auto& [amount, text] : amounts)
        EXPECT_EQ(formatFreightAmount(amount, u"EUR"_qs), QString::fromLatin1(text)) << amount;

    const Instant at = wall(2025, 3, 5, 8, 30);
    // The time type decides what follows the date. With none, the 08:30 held in the instant is
    // left out; a slot lacking its end prints like a fixed time. The function takes no language,
    // so the deadline word is Bulgarian in every document.
    EXPECT_EQ(formatStopDateTime(at, TimeType::none, std::nullopt), u"05.03.2025"_qs);
    EXPECT_EQ(formatStopDateTime(at, TimeType::fixed, std::nullopt), u"05.03.2025  08:30"_qs);
    EXPECT_EQ(formatStopDateTime(at, TimeType::slot, wall(2025, 3, 5, 12, 0)), u"05.03.2025  08:30 - 12:00"_qs);
    EXPECT_EQ(formatStopDateTime(at, TimeType::slot, std::nullopt), u"05.03.2025  08:30"_qs);
    EXPECT_EQ(formatStopDateTime(at, TimeType::deadline, std::nullopt), u"05.03.2025  До 08:30"_qs);

    // A custom pallet prints its footprint even without a height. The same 120 by 80 on a euro
    // pallet gives an empty text until a height is set, and then all three numbers print.
    Goods g;
    g.subType = GoodsSubType::customPallet;
    g.length = 120;
    g.width = 80;
    EXPECT_EQ(formatGoodsDimensions(g), u"120×80"_qs);
    g.subType = GoodsSubType::euroPallet;
    EXPECT_EQ(formatGoodsDimensions(g), QString());
    g.height = 1.5;
    EXPECT_EQ(formatGoodsDimensions(g), u"120×80×1.5"_qs);
    // A fraction is padded to two decimals and a whole number gets none, unlike the dimensions
    // above, where 1.5 stays 1.5.
    EXPECT_EQ(formatGoodsNumber(1.5), u"1.50"_qs);
    EXPECT_EQ(formatGoodsNumber(800), u"800"_qs);
    EXPECT_EQ(formatGoodsVolume(0), u"-"_qs);

    Goods other;
    other.type = GoodsType::other;
    other.subType = GoodsSubType::otherGoods;
    // For goods of type other, the rest of the first line after "Goods: " becomes the packaging
    // name, trimmed of its trailing blank. The following lines become the information cell and
    // keep their line break.
    other.additionalInfo = u"Goods: Steel coils \nfragile\nkeep dry"_qs;
    EXPECT_EQ(goodsPackagingAndInfo(other), std::make_pair(u"Steel coils"_qs, u"fragile\nkeep dry"_qs));
    // With nothing after the prefix there is no name to take, so the general label and a dash fill
    // the two cells.
    other.additionalInfo = u"Goods: "_qs;
    EXPECT_EQ(goodsPackagingAndInfo(other), std::make_pair(u"Other (describe below)"_qs, u"-"_qs));
    Goods plain;
    plain.subType = GoodsSubType::barrels;
    EXPECT_EQ(goodsPackagingAndInfo(plain), std::make_pair(u"Barrels"_qs, u"-"_qs));
}

TEST(WorkOrderPdfTextTest, RequirementsHtml)
{
    using P = PdfParagraphAlignment;
    // Flattens the items to strings so that a whole result fits in one comparison. A gap item
    // shows as <gap>, which keeps its position visible.
    const auto texts = [](const QList<PdfParagraphItem>& items) {
        QStringList out;
        for (const PdfParagraphItem& i : items)
            out.append(i.gap ? u"<gap>"_qs : i.text);
        return out;
    };
    // Text without tags stays one justified item and keeps its own line breaks.
    auto plain = PdfHtmlParagraphs::convert(u"First\n\nSecond"_qs);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].text, u"First\n\nSecond"_qs);
    EXPECT_EQ(plain[0].alignment, P::justify);

    // A block with its own alignment becomes a separate item, followed by a gap.
    auto centred = PdfHtmlParagraphs::convert(u"<div style=\"text-align: center\">Word</div>"_qs);
    ASSERT_EQ(texts(centred), (QStringList{u"Word"_qs, u"<gap>"_qs}));
    EXPECT_EQ(centred[0].alignment, P::center);

    // Neighbouring paragraphs with the same alignment are joined into one item with a blank line
    // between them. Bold belongs to the item, so "One" turns bold along with "Two".
    auto bold = PdfHtmlParagraphs::convert(u"<p>One</p><p><strong>Two</strong></p>"_qs);
    ASSERT_EQ(bold.size(), 1);
    EXPECT_TRUE(bold[0].bold) << "one bold tag makes the whole fragment bold";
    EXPECT_EQ(bold[0].text, u"One\n\nTwo"_qs);

    EXPECT_EQ(texts(PdfHtmlParagraphs::convert(u"a<br>b"_qs)), QStringList{u"a\nb"_qs});
    EXPECT_EQ(texts(PdfHtmlParagraphs::convert(u"<P>a</P><P>b</P>"_qs)), QStringList{u"ab"_qs}) << "upper-case tags bring no breaks";
    // Markup holding only blanks gives no items at all, while the empty aligned block on the next
    // line still leaves its gap.
    EXPECT_TRUE(PdfHtmlParagraphs::convert(u"<p> </p><br/>"_qs).isEmpty());
    EXPECT_EQ(texts(PdfHtmlParagraphs::convert(u"<div style=\"text-align:right\"></div>"_qs)), QStringList{u"<gap>"_qs});
    // Character references are decoded after the tags are stripped (escaped tags stay text).
    EXPECT_EQ(texts(PdfHtmlParagraphs::convert(u"<p>A &amp; B&nbsp;C &lt;b&gt; &#1041;</p>"_qs)), QStringList{u"A & B C <b> Б"_qs});

    // 600 words of five characters make exactly 3000. With blanks to break at, the test fixes only
    // the upper limit of 1200 characters a piece and not where the cuts fall.
    QString words;
    while (words.size() < 3000)
        words += u"word "_qs;
    words = words.left(3000);
    for (const QString& piece : splitLongParagraph(words))
        EXPECT_LE(piece.size(), 1200);
    // Without a blank the text has to be cut inside the word: 1200, 1200 and the remaining 600.
    const QStringList cut = splitLongParagraph(QString(3000, u'x'));
    ASSERT_EQ(cut.size(), 3);
    EXPECT_EQ(cut[0].size(), 1200);
    EXPECT_EQ(cut[2].size(), 600);
}

TEST(WorkOrderPdfTextTest, FontSignature)
{
    // Data passes with one of three four-byte signatures and at least 12 bytes in all.
    // "OTTO1234567" has a good signature but only 11 bytes, and the wOFF row has the length but
    // the wrong signature. The explicit length 4 is needed because a plain C string would end at
    // the first zero byte.
    const std::pair<QByteArray, bool> cases[] = {{QByteArray("\x00\x01\x00\x00", 4) + QByteArray(8, 'x'), true},
        {QByteArray("OTTO") + QByteArray(8, 'x'), true}, {QByteArray("true") + QByteArray(8, 'x'), true},
        {QByteArray("OTTO1234567"), false}, {QByteArray("wOFF") + QByteArray(8, 'x'), false}, {QByteArray(), false},
        {QByteArray("<html>not a font"), false}};
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(isTrueTypeFontData(bytes), expected) << bytes.left(4).toHex().toStdString();
}

// Builds a trip whose three goods are shared by all its stops. Stop i falls on 5 + i March, so the
// dates are valid for up to 27 stops; a longer trip needs another way to pick the day.
Trip fixtureTrip(int stops)
{
    Trip trip;
    trip.id = u"trip-1"_qs;
    trip.tripNumber = u"2024/05-17"_qs;
    trip.customerName = u"Клиент Транс ООД"_qs;
    trip.contractorName = u"Иван Петров"_qs;
    trip.driverName = u"Георги Димитров"_qs;
    trip.truckPlateNumber = u"CA 1234 AB"_qs;
    trip.trailerPlateNumber = u"CA 5678 EE"_qs;
    trip.createdAt = Instant::fromUtcMicros(QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
    trip.paymentTermDays = 30;
    QList<Goods> goods;
    for (int i = 0; i < 3; ++i) {
        Goods g;
        g.id = u"g"_qs + QString::number(i);
        g.quantity = 10 + i;
        g.subType = GoodsSubType::euroPallet;
        g.weight = 1.5 + i;
        g.weightUnit = WeightUnit::t;
        g.length = 120;
        g.width = 80;
        g.height = 100;
        // The first item gets volume 0, which the driver test looks for as "0 m3".
        g.cbm = i;
        g.loadingMeters = 2.4;
        g.additionalInfo = u"Чупливо"_qs;
        goods.append(g);
    }
    trip.goods = goods;
    for (int i = 0; i < stops; ++i) {
        // The index is written straight after the 1, so stop 3 stands at number 13 and each stop
        // has its own address.
        TripActivity stop = testing::tripStop(i % 2 == 0 ? TripActivityType::loading : TripActivityType::unloading,
            u"ул. Витоша 1"_qs + QString::number(i) + u", София"_qs, wall(2025, 3, 5 + i, 8, 30));
        // Stops 0, 3, 6 and so on have a fixed time and the others a deadline. The transport order
        // test needs at least one deadline to find its word in the text.
        stop.timeType = i % 3 == 0 ? TimeType::fixed : TimeType::deadline;
        stop.companyName = u"Склад "_qs + QString::number(i);
        stop.reference = u"REF-"_qs + QString::number(i);
        stop.comment = u"Обадете се преди пристигане"_qs;
        // The ids repeat every three stops, so goods g0 belongs to stops 0, 3, 6 and onwards.
        stop.assignedGoodsIds = QList<QString>{u"g"_qs + QString::number(i % 3)};
        trip.activities.append(stop);
    }
    // The rendering tests search for "CMR & фактура", which joins up only if the tag is stripped,
    // the reference decoded and the blanks around it kept.
    trip.additionalComments = u"<p>Документи: <strong>CMR</strong> &amp; фактура</p><div style=\"text-align: center\">Без претоварване</div>"_qs;
    return trip;
}

using testing::pdfToText;

// Every word of the goods table's headings stands whole in the read-back text: a heading broken
// inside a word reads back as two pieces on two lines.
void expectWholeHeadingWords(const QString& text, std::initializer_list<const char*> keys,
    const std::function<QString(const QString&)>& label)
{
    for (const char* key : keys) {
        for (const QString& word : label(QString::fromLatin1(key)).split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(word)) << key << ": " << word.toStdString();
    }
}

// A picture that can't be saved is reported as a failure, but the calling test carries on with its
// next language.
void pictures(const QByteArray& pdf, const QString& name, testing::TempDir& temp)
{
    EXPECT_TRUE(testing::savePdfPictures(pdf, name, temp));
}

// GoogleTest builds a new fixture for each test, so resources and temporary directory are shared
// by the two languages of one test but not between tests.
class WorkOrderPdfRenderTest : public ::testing::Test {
protected:
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    testing::TempDir temp;
};

TEST_F(WorkOrderPdfRenderTest, TransportOrderInBothLanguages)
{
    for (const QString& language : {u"en"_qs, u"bg"_qs}) {
        WorkOrderPdfDocument doc;
        doc.trip = fixtureTrip(14);
        doc.companyProfile.companyName = u"Превоз ЕООД"_qs;
        doc.companyProfile.vatNumber = u"BG123456789"_qs;
        doc.companyProfile.city = u"София"_qs;
        doc.pricing = defaultWorkOrderPricing();
        doc.pricing.calculatedTotal = 1234.5;
        doc.issuerName = u"Мария"_qs;
        doc.language = language;
        const QByteArray pdf = runTask(renderWorkOrderPdf(resources, doc));
        // Stops the test here if the bytes are no PDF, since none of the text checks below would
        // mean anything.
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        const QString text = pdfToText(pdf, temp);
        const bool bg = language == u"bg";
        EXPECT_TRUE(text.contains(bg ? u"Заявка за транспорт"_qs : u"Transport Work Order"_qs)) << text.left(400).toStdString();
        // The profile holds the name in mixed case; the document prints it in capitals.
        EXPECT_TRUE(text.contains(u"ПРЕВОЗ ЕООД"_qs));
        EXPECT_TRUE(text.contains(u"EUR 1234.50"_qs));
        EXPECT_TRUE(text.contains(u"До 08:30"_qs)) << "the deadline word stands in both languages";
        EXPECT_TRUE(text.contains(u"CMR & фактура"_qs)) << "references are decoded";
        EXPECT_TRUE(text.contains(bg ? u"гр. София"_qs : u"София"_qs));
        EXPECT_TRUE(text.contains(u"Generated with quorvane.app"_qs));
        // pdftotext ends each page with a form feed, so their number is the number of pages.
        EXPECT_GE(text.count(QChar(u'\f')), 2) << "fourteen stops take several pages";
        expectWholeHeadingWords(text, {"quantity", "packaging", "additionalInfo", "weight", "dimensionsCm", "volume", "loadingMeters"},
            [&](const QString& key) { return workOrderPdfLabel(key, language); });
        pictures(pdf, u"work-order-pdf-"_qs + language, temp);
    }
}

TEST_F(WorkOrderPdfRenderTest, DriverInstructionsCountTheirPages)
{
    // The time of generation is passed in and fixed, so the output doesn't depend on when the test
    // runs.
    const Instant generated = Instant::fromUtcMicros(QDateTime(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC).toMSecsSinceEpoch() * 1000);
    for (const QString& language : {u"en"_qs, u"bg"_qs}) {
        const DriverInstructionsDocument doc(fixtureTrip(12), language, u"Превоз ЕООД"_qs, generated);
        const QByteArray pdf = runTask(renderDriverInstructionsPdf(resources, doc));
        const QString text = pdfToText(pdf, temp);
        // The pages are counted in the finished file and then compared with the numbers the
        // document printed. With three pages the footers must read 1 of 3, 2 of 3 and 3 of 3, so a
        // wrong total fails on every page.
        const int pages = int(text.count(QChar(u'\f')));
        ASSERT_GE(pages, 2) << text.left(500).toStdString();
        for (int page = 1; page <= pages; ++page) {
            const QString footer = language == u"bg" ? u"Страница %1 от %2"_qs.arg(page).arg(pages) : u"Page %1 of %2"_qs.arg(page).arg(pages);
            EXPECT_TRUE(text.contains(footer)) << footer.toStdString();
        }
        EXPECT_TRUE(text.contains(language == u"bg" ? u"05-03-2025, час: 08:30"_qs : u"05-03-2025, time: 08:30"_qs));
        EXPECT_TRUE(text.contains(u"0 m3"_qs)) << "a zero volume prints in the table";
        EXPECT_TRUE(text.contains(u"CMR & фактура"_qs)) << "the comments keep their blanks";
        // The count must match exactly: a page without the title fails, and so does a title
        // printed twice.
        EXPECT_EQ(text.count(language == u"bg" ? u"Инструкции за шофьора"_qs : u"Driver Instructions"_qs), pages) << "the header repeats";
        // The headings come from the document's own label lookup, so the words searched for follow
        // its language.
        expectWholeHeadingWords(text, {"quantity", "packaging", "weight", "dimensions", "volume", "loadingMeters", "information"},
            [&](const QString& key) { return doc.label(key); });
        pictures(pdf, u"driver-instructions-pdf-"_qs + language, temp);
    }
}

TEST(DriverInstructionsTextTest, GoodsPerStopTimesAndPlainText)
{
    Trip trip;
    trip.tripNumber = u"77"_qs;
    Goods a;
    a.id = u"a"_qs;
    a.subType = GoodsSubType::barrels;
    a.quantity = 3;
    a.weight = 2.5;
    a.weightUnit = WeightUnit::t;
    // The copy takes over everything from the first item, so only the differences are set: no
    // quantity, a weight of 0 and a volume. These decide which lines the plain text leaves out.
    Goods b = a;
    b.id = u"b"_qs;
    b.quantity.reset();
    b.weight = 0;
    b.cbm = 2.456;
    // This item is put on no stop, so it has to turn up among the unassigned goods.
    Goods c = a;
    c.id = u"c"_qs;
    trip.goods = QList<Goods>{a, b, c};
    const auto stop = [](TripActivityType type, QList<QString> ids) {
        TripActivity s = testing::tripStop(type, {}, wall(2025, 3, 5, 8, 30));
        s.timeType = TimeType::fixed;
        s.assignedGoodsIds = ids;
        return s;
    };
    // Traced through: the first stop loads a and drops the unknown id, the second loads b. The
    // third has no list and so unloads both, in loading order. The fourth finds nothing left on
    // board and stays empty.
    trip.activities = {stop(TripActivityType::loading, {u"a"_qs, u"ghost"_qs}), stop(TripActivityType::loading, {u"b"_qs}),
        stop(TripActivityType::unloading, {}), stop(TripActivityType::unloading, {})};
    const DriverInstructionsDocument doc(trip, u"en"_qs, QString(), std::nullopt);
    const QList<QList<Goods>> perStop = doc.goodsPerStop();
    ASSERT_EQ(perStop.size(), 4);
    EXPECT_EQ(perStop[0].size(), 1) << "an unknown id is ignored";
    ASSERT_EQ(perStop[2].size(), 2) << "an unloading without its own list unloads what is on board";
    EXPECT_EQ(perStop[2][0].id, u"a"_qs);
    EXPECT_TRUE(perStop[3].isEmpty());
    ASSERT_EQ(doc.unassignedGoods().size(), 1);
    EXPECT_EQ(doc.unassignedGoods()[0].id, u"c"_qs);

    // One stop is printed under each time type in turn, so only the wording around 08:30 changes.
    // Passing false drops the word "time:", the form the plain text uses.
    TripActivity s = stop(TripActivityType::loading, {});
    EXPECT_EQ(doc.stopTimeText(s), u"05-03-2025, time: 08:30"_qs);
    EXPECT_EQ(doc.stopTimeText(s, false), u"05-03-2025, 08:30"_qs);
    s.timeType = TimeType::deadline;
    EXPECT_EQ(doc.stopTimeText(s), u"05-03-2025, time: by 08:30"_qs);
    s.timeType = TimeType::slot;
    EXPECT_EQ(doc.stopTimeText(s), u"05-03-2025, time: 08:30 - 08:30"_qs);
    s.timeType = TimeType::none;
    EXPECT_EQ(doc.stopTimeText(s), u"05-03-2025"_qs);
    EXPECT_EQ(DriverInstructionsDocument(trip, u"bg"_qs, QString(), std::nullopt).stopTimeText(stop(TripActivityType::loading, {})),
        u"05-03-2025, час: 08:30"_qs);

    // Inline tags vanish without leaving a break, the non-breaking space separates words like a
    // blank, and a list item holding only a blank is dropped.
    EXPECT_EQ(DriverInstructionsDocument::htmlToText(u"<p>Bring <b>CMR</b>&nbsp;copies</p><ul><li>Gloves</li><li> </li></ul>"_qs),
        u"Bring CMR copies\n\nGloves"_qs);
    // The blanks around an entity stay.
    EXPECT_EQ(DriverInstructionsDocument::htmlToText(u"<p>Documents: <strong>CMR</strong> &amp; invoice</p>"_qs),
        u"Documents: CMR & invoice"_qs);
    // A run of line breaks becomes one comma and a run of blanks becomes one blank.
    EXPECT_EQ(DriverInstructionsDocument::singleLineAddress(u"Street 1\n\n  Sofia   1000"_qs), u"Street 1, Sofia 1000"_qs);
    // At most two decimals, without padding: 2.5 stays 2.5, where formatGoodsNumber would pad it
    // to 2.50.
    EXPECT_EQ(DriverInstructionsDocument::formatNumber(3), u"3"_qs);
    EXPECT_EQ(DriverInstructionsDocument::formatNumber(2.5), u"2.5"_qs);
    EXPECT_EQ(DriverInstructionsDocument::formatNumber(2.456), u"2.46"_qs);
    // The weight's unit in the document's language.
    EXPECT_EQ(driverWeightUnit(WeightUnit::kg, u"en"_qs), u"kg"_qs);
    EXPECT_EQ(driverWeightUnit(WeightUnit::kg, u"bg"_qs), QString::fromUtf8("кг"));
    EXPECT_EQ(driverWeightUnit(WeightUnit::t, u"bg"_qs), QString::fromUtf8("т"));

    // A trip without stops, goods or comments prints only its head. The whole text is compared, so
    // an empty section or a stray blank line at the end would fail.
    Trip bare;
    bare.tripNumber = u"9"_qs;
    bare.truckPlateNumber = u"CA 1"_qs;
    EXPECT_EQ(DriverInstructionsDocument(bare, u"en"_qs, u"Acme"_qs, std::nullopt).plainText(),
        u"ACME\nDRIVER INSTRUCTIONS\n\nWork order number: 9\n\nTruck: CA 1"_qs);

    const QString text = doc.plainText();
    // Stops are numbered from 1, each under a separator line.
    EXPECT_TRUE(text.contains(u"────────────────────\n\n1 — LOADING\nDate / time: 05-03-2025, 08:30"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Goods:\n\n• 3 x Barrels\nWeight: 2.5 t"_qs));
    // Item b shows what is left out: without a quantity there is no "3 x", and a weight of 0
    // prints no line. Its volume of 2.456 is rounded to 2.46.
    EXPECT_TRUE(text.contains(u"• Barrels\nVolume: 2.46 m³"_qs));
    EXPECT_TRUE(text.contains(u"Goods not assigned to a stop:\n\n• 3 x Barrels"_qs));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The fake screen counts dialogs opened and closed, which shows whether the controller still
// believes that a dialog of its own is up.
TEST(WorkOrderSendControllerTest, DialogClosesOnceAndFirstNonBlank)
{
    const auto screen = std::make_shared<testing::SendScreenFake>();
    // These are references into the fake, so the checks below see the counts and messages as they
    // change.
    const int& opened = screen->dialogsOpened;
    const int& closed = screen->dialogsClosed;
    const QList<std::pair<QString, QColor>>& messages = screen->messages;
    WorkOrderSendController controller(screen);
    EXPECT_EQ(controller.pdfDownloadLimit(), std::chrono::seconds(30));
    controller.hideProgressDialog();
    EXPECT_EQ(closed, 0) << "nothing to close";
    controller.showProgressDialog(u"Sending"_qs);
    controller.hideProgressDialog();
    // The second call finds no dialog open, so the count stays at one.
    controller.hideProgressDialog();
    EXPECT_EQ(closed, 1);
    controller.showProgressDialog(u"Sending"_qs);
    // Once the screen reports the dialog gone, the controller has to forget it; otherwise the next
    // hide would close whatever stands on top by then.
    screen->closedElsewhere(); // navigation closed it
    controller.hideProgressDialog();
    EXPECT_EQ(closed, 1) << "another route is never closed";
    EXPECT_EQ(opened, 2);
    controller.showWarning(kNoCustomerEmail.pick(Language::bulgarian));
    controller.showError(u"x"_qs);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].first, u"Не е намерен имейл адрес за този клиент"_qs);
    // Warnings are orange and errors red; the colour is what tells the two apart in the recorded
    // messages.
    EXPECT_EQ(messages[0].second, QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(messages[1].second, QColor(0xF4, 0x43, 0x36));

    EXPECT_FALSE(WorkOrderSendController::firstNonBlank({std::nullopt, u"  "_qs}));
    EXPECT_EQ(WorkOrderSendController::firstNonBlank({u"   "_qs, u" a@b.bg "_qs, u"c@d.bg"_qs}), u"a@b.bg"_qs);
}

} // namespace
} // namespace quorvane
