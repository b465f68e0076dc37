// The payslip rendered for real in both languages and read back with poppler-utils: every label
// in the language, the figures as the breakdown gives them, the optional rows, the status footer
// and one A4 page; the pages are drawn beside the screenshots.

#include "people/payroll/PayslipPdf.h"

#include "core/runtime/Clock.h"
#include "testing/PdfReadBack.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QBuffer>
#include <QPdfDocument>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Renders payslips through PayslipDocumentService and searches the text extracted from the PDF
// bytes, so a wrong label, figure or row on the page fails a test. Four small builders supply the
// period, the breakdown, the worker and the company; their numbers depend on each other, so one
// changed alone breaks the expected totals. The fixture's render() joins them and waits for the
// finished bytes, which pdfToText turns into text and squeezed() evens out before the search.
PayrollPeriod period(double bonus, double deductions)
{
    PayrollPeriod p;
    p.id = u"preview"_qs;
    p.periodStart = Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    p.periodEnd = Instant::fromDateTime(QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    p.totalTrips = 4;
    p.totalDistance = 1234.5;
    p.totalDropoffs = 7;
    p.totalDays = 22;
    p.dayEarnings = 220;
    // Kilometres and dropoffs together, 308.63 + 87.50 = 396.13; the day earnings of 220 are kept
    // apart.
    p.baseEarnings = 396.13;
    p.bonusEarnings = bonus;
    p.deductions = deductions;
    // Holds the bonus but not the deductions: a bonus of 25.5 gives 641.63, and taking off 40
    // leaves the 601.63 the tests look for.
    p.totalEarnings = 616.13 + bonus;
    p.currency = u"EUR"_qs;
    p.status = PayrollStatus::draft;
    return p;
}

PayslipBreakdown breakdown()
{
    // Positional, in threes of quantity, rate and amount for days, kilometres and dropoffs: 22 ×
    // 10 = 220, 1234.5 × 0.25 = 308.625 shown as 308.63, and 7 × 12.5 = 87.5. The amounts add up
    // to 616.13, the sum period() starts from.
    return PayslipBreakdown{22, 10, 220, 1234.5, 0.25, 308.63, 7, 12.5, 87.5};
}

Worker worker()
{
    Worker w;
    w.name = u"Иван Петров"_qs;
    w.jobTitle = u"Driver"_qs;
    w.email = u"ivan@example.com"_qs;
    return w;
}

CompanyProfile company()
{
    CompanyProfile c;
    c.companyName = u"Превоз ЕООД"_qs;
    c.vatNumber = u"BG123456789"_qs;
    c.address = u"ул. Витоша 1, София"_qs;
    return c;
}

class PayslipPdfTest : public ::testing::Test {
protected:
    QByteArray render(const QString& language, const PayrollPeriod& p, std::optional<CompanyProfile> profile = company())
    {
        // A coroutine lambda keeps its captures in the closure object, not in the coroutine frame,
        // so the closure has to outlive the task that reads profile. The service is a local, hence
        // the bytes are taken out with runTask before it goes out of scope.
        PayslipDocumentService service(resources,
            [profile]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile; }, testing::systemClock());
        return runTask(service.renderPayslipPdf(language, p, breakdown(), worker()));
    }
    // Runs of spaces and line breaks become one space, so an expected text may span columns or
    // lines of the page without depending on the gaps pdfToText leaves.
    static QString squeezed(QString text) { return text.simplified(); }

    PdfResources resources{PdfResourceSettings::defaults(), testing::systemClock()};
    testing::TempDir temp;
};

TEST_F(PayslipPdfTest, EveryLabelIsInTheDocumentsLanguage)
{
    // The last row passes a null language and expects the English labels, which pins the fallback.
    const struct {
        QString language;
        QStringList labels;
        QString footer;
    } cases[] = {
        {u"en"_qs,
            {u"PAYROLL STATEMENT"_qs, u"Employee"_qs, u"Pay Rates"_qs, u"per day"_qs, u"Work Days"_qs, u"Total KM"_qs,
                u"Earnings Breakdown"_qs, u"Kilometers"_qs, u"TOTAL EARNINGS €601.63"_qs, u"Employee Signature"_qs, u"Authorized Signature"_qs,
                u"VAT: BG123456789"_qs},
            u"This is a computer-generated document. Status: Draft"_qs},
        {u"bg"_qs,
            {u"РАЗПЛАТЕЛНА ВЕДОМОСТ"_qs, u"Служител"_qs, u"Ставки за заплащане"_qs, u"на ден"_qs, u"Работни дни"_qs, u"Общо км"_qs,
                u"Разбивка на възнаграждението"_qs, u"Километри"_qs, u"ОБЩО ВЪЗНАГРАЖДЕНИЕ €601.63"_qs, u"Подпис на служителя"_qs,
                u"Подпис на упълномощеното лице"_qs, u"ДДС: BG123456789"_qs},
            u"Този документ е генериран автоматично. Статус: Чернова"_qs},
        {QString(), {u"PAYROLL STATEMENT"_qs, u"Kilometers"_qs}, u"Status: Draft"_qs},
    };
    for (const auto& c : cases) {
        const QByteArray pdf = render(c.language, period(25.5, 40));
        const QString text = squeezed(testing::pdfToText(pdf, temp));
        for (const QString& label : c.labels)
            EXPECT_TRUE(text.contains(label)) << c.language.toStdString() << ": " << label.toStdString();
        EXPECT_TRUE(text.contains(c.footer)) << c.language.toStdString();
        EXPECT_TRUE(text.contains(u"01.03.2025 - 31.03.2025"_qs));
        EXPECT_TRUE(testing::savePdfPictures(pdf, u"payslip-"_qs + (c.language.isEmpty() ? u"default"_qs : c.language), temp));
        QPdfDocument document;
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        // Stops here on a wrong count, since the size checks need page 0. A4 is 595.28 by 841.89
        // points, 210 by 297 mm at 72 points an inch, and one point of rounding is allowed.
        ASSERT_EQ(document.pageCount(), 1);
        EXPECT_NEAR(document.pagePointSize(0).width(), 595.28, 1);
        EXPECT_NEAR(document.pagePointSize(0).height(), 841.89, 1);
    }
}

// Each label read back in its place, in both languages: a label given another's text (the
// deductions' row named as the bonuses', say) shows as a wrong line.
TEST_F(PayslipPdfTest, EachLabelStandsInItsPlaceInBothLanguages)
{
    // Entries that join several cells, such as the four summary figures followed by their four
    // captions, check the reading order as well as the words. The entry for the generation time
    // ends in a space, which survives squeezing only when something follows it.
    const struct {
        QString language;
        QStringList lines;
        QStringList statuses;
    } cases[] = {
        {u"en"_qs,
            {u"VAT: BG123456789"_qs, u"PAYROLL STATEMENT"_qs, u"Period: 01.03.2025 - 31.03.2025"_qs, u"Generated: "_qs,
                u"Employee Pay Rates Иван Петров €10.00 per day"_qs, u"€0.25 per km"_qs, u"€12.50 per dropoff"_qs,
                u"22 1235 7 4 Work Days Total KM Dropoffs Work Orders"_qs, u"Earnings Breakdown"_qs, u"Description Quantity Rate Amount"_qs,
                u"Work Days 22 €10.00 €220.00"_qs, u"Kilometers 1234.50 €0.25 €308.63"_qs, u"Dropoffs 7 €12.50 €87.50"_qs,
                u"Bonuses - - €25.50"_qs, u"Deductions - - -€40.00"_qs, u"TOTAL EARNINGS €601.63"_qs, u"Employee Signature"_qs,
                u"Authorized Signature"_qs},
            {u"This is a computer-generated document. Status: Draft"_qs, u"This is a computer-generated document. Status: Approved"_qs,
                u"This is a computer-generated document. Status: Paid"_qs}},
        {u"bg"_qs,
            {u"ДДС: BG123456789"_qs, u"РАЗПЛАТЕЛНА ВЕДОМОСТ"_qs, u"Период: 01.03.2025 - 31.03.2025"_qs, u"Генерирано: "_qs,
                u"Служител Ставки за заплащане Иван Петров €10.00 на ден"_qs, u"€0.25 на км"_qs,
                u"€12.50 на разтоварване"_qs, u"22 1235 7 4 Работни дни Общо км Разтоварвания Работни заявки"_qs,
                u"Разбивка на възнаграждението"_qs, u"Описание Количество Ставка Сума"_qs, u"Работни дни 22 €10.00 €220.00"_qs,
                u"Километри 1234.50 €0.25 €308.63"_qs, u"Разтоварвания 7 €12.50 €87.50"_qs, u"Бонуси - - €25.50"_qs,
                u"Удръжки - - -€40.00"_qs, u"ОБЩО ВЪЗНАГРАЖДЕНИЕ €601.63"_qs, u"Подпис на служителя"_qs,
                u"Подпис на упълномощеното лице"_qs},
            {u"Този документ е генериран автоматично. Статус: Чернова"_qs,
                u"Този документ е генериран автоматично. Статус: Одобрено"_qs,
                u"Този документ е генериран автоматично. Статус: Платено"_qs}},
    };
    // Runs parallel to the statuses list of each case: index 1 pairs approved with Approved and
    // Одобрено, so the orders must match.
    const PayrollStatus statuses[] = {PayrollStatus::draft, PayrollStatus::approved, PayrollStatus::paid};
    for (const auto& c : cases) {
        const QString text = squeezed(testing::pdfToText(render(c.language, period(25.5, 40)), temp));
        for (const QString& line : c.lines)
            EXPECT_TRUE(text.contains(line)) << c.language.toStdString() << ": " << line.toStdString() << "\nin: " << text.toStdString();
        for (int i = 0; i < 3; ++i) {
            PayrollPeriod p = period(25.5, 40);
            p.status = statuses[i];
            const QString footer = squeezed(testing::pdfToText(render(c.language, p), temp));
            EXPECT_TRUE(footer.contains(c.statuses[i])) << c.language.toStdString() << ": " << c.statuses[i].toStdString();
        }
    }
}

// 1234.5 km prints 1234.50 in the table, 1235 in the summary and €308.63; bonuses and deductions
// have their rows only when above 0, the net pay is the total less the deductions.
TEST_F(PayslipPdfTest, TheFiguresAndTheOptionalRows)
{
    const QString full = squeezed(testing::pdfToText(render(u"en"_qs, period(25.5, 40)), temp));
    for (const char* figure : {"1234.50", "1235", "€308.63", "€0.25", "€87.50", "Bonuses - - €25.50", "Deductions - - -€40.00",
             "€601.63", "Driver", "ivan@example.com"}) {
        EXPECT_TRUE(full.contains(QString::fromUtf8(figure))) << figure;
    }
    EXPECT_TRUE(full.contains(u"Иван Петров"_qs));
    // With bonus and deductions 0 and no company, the three absences are checked on one render;
    // the title and the plain total of 616.13 prove that the page was not simply empty.
    const QString plain = squeezed(testing::pdfToText(render(u"en"_qs, period(0, 0), std::nullopt), temp));
    EXPECT_FALSE(plain.contains(u"Bonuses"_qs));
    EXPECT_FALSE(plain.contains(u"Deductions"_qs));
    EXPECT_FALSE(plain.contains(u"VAT"_qs)) << "no company profile, no letterhead";
    EXPECT_TRUE(plain.contains(u"PAYROLL STATEMENT"_qs));
    EXPECT_TRUE(plain.contains(u"€616.13"_qs));
    // An unknown key comes back as it is, even for Bulgarian.
    EXPECT_EQ(payslipLabel(u"Not a label"_qs, u"bg"_qs), u"Not a label"_qs);
    EXPECT_EQ(payslipLabel(u"Approved"_qs, u"bg"_qs), u"Одобрено"_qs);
}

} // namespace
} // namespace quorvane
