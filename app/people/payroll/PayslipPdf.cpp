/*
 * Turns a payroll period, its worker and its pay breakdown into the bytes of a PDF payslip.
 * PayslipDocumentService::renderPayslipPdf waits for the company profile, the font and the logo,
 * gathers profile and records in a PayslipDocumentData and passes them to renderPayslipPages,
 * which lays the page out from top to bottom without further waiting. The footer is set as a
 * callback just before render(). Captions go through payslipLabel, whose English texts double as
 * the keys of the Bulgarian table.
 */
#include "people/payroll/PayslipPdf.h"

#include "core/pdf/PdfFlow.h"
#include "core/runtime/Clock.h"
#include "core/util/SofiaTime.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace quorvane {
namespace {

// The keys must match the captions in renderPayslipPages letter for letter: a caption changed in
// one place only would still print, but in English on a Bulgarian payslip. The table is built on
// the first call and then shared.
const QHash<QString, QString>& bulgarianLabels()
{
    static const QHash<QString, QString> labels{
        {u"PAYROLL STATEMENT"_qs, u"РАЗПЛАТЕЛНА ВЕДОМОСТ"_qs}, {u"VAT"_qs, u"ДДС"_qs}, {u"Period"_qs, u"Период"_qs},
        {u"Generated"_qs, u"Генерирано"_qs}, {u"Employee"_qs, u"Служител"_qs}, {u"Pay Rates"_qs, u"Ставки за заплащане"_qs},
        {u"per day"_qs, u"на ден"_qs}, {u"per km"_qs, u"на км"_qs}, {u"per dropoff"_qs, u"на разтоварване"_qs},
        {u"Work Days"_qs, u"Работни дни"_qs}, {u"Total KM"_qs, u"Общо км"_qs}, {u"Dropoffs"_qs, u"Разтоварвания"_qs},
        {u"Work Orders"_qs, u"Работни заявки"_qs}, {u"Earnings Breakdown"_qs, u"Разбивка на възнаграждението"_qs},
        {u"Description"_qs, u"Описание"_qs}, {u"Quantity"_qs, u"Количество"_qs}, {u"Rate"_qs, u"Ставка"_qs},
        {u"Amount"_qs, u"Сума"_qs}, {u"Kilometers"_qs, u"Километри"_qs}, {u"Bonuses"_qs, u"Бонуси"_qs},
        {u"Deductions"_qs, u"Удръжки"_qs}, {u"TOTAL EARNINGS"_qs, u"ОБЩО ВЪЗНАГРАЖДЕНИЕ"_qs},
        {u"Employee Signature"_qs, u"Подпис на служителя"_qs}, {u"Authorized Signature"_qs, u"Подпис на упълномощеното лице"_qs},
        {u"This is a computer-generated document. Status:"_qs, u"Този документ е генериран автоматично. Статус:"_qs},
        {u"Draft"_qs, u"Чернова"_qs}, {u"Approved"_qs, u"Одобрено"_qs}, {u"Paid"_qs, u"Платено"_qs}};
    return labels;
}

const QColor kLightGrey(224, 224, 224);
const QColor kSummaryGrey(245, 245, 245);
const QColor kHeaderBlueGrey(55, 71, 79);
const QColor kLightBlue(227, 242, 253);
const QColor kBlue(25, 118, 210);
const QColor kRed(198, 40, 40);
const QColor kGrey(97, 97, 97);

// Gives the amount without its sign: both 12.5 and -12.5 become "€12.50". The deductions row
// therefore writes its own "-" in front.
QString money(double amount)
{
    return u"€"_qs + QString::number(std::fabs(amount) + 0.0, 'f', 2);
}

QString dotted(const Instant& instant)
{
    return instant.toDateTime().date().toString(u"dd.MM.yyyy"_qs);
}

// Drops the decimals only for exact whole numbers: 120 gives "120", 120.5 gives "120.50", and
// 120.999 gives "121.00", since rounding comes after the test.
QString wholeOrTwo(double value)
{
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

struct Styles {
    PdfTextStyle title, section, small, normal, total;
};

PdfElementPtr text(const QString& value, const PdfTextStyle& style, Qt::Alignment alignment = Qt::AlignLeft)
{
    return pdfText(value, style, alignment);
}

} // namespace

// The comparison is exact, so "BG" or "bg_BG" also returns the key. English needs no table because
// the key is the English text.
QString payslipLabel(const QString& key, const QString& language)
{
    if (language == u"bg")
        return bulgarianLabels().value(key, key);
    return key;
}

// Works only from its arguments and the constants above; the day printed as "Generated" also comes
// in with `data` rather than from a clock.
QByteArray renderPayslipPages(const PayslipDocumentData& data, const PdfFont& font, const std::optional<QImage>& logo)
{
    const auto label = [&](const char* key) { return payslipLabel(QString::fromUtf8(key), data.language); };
    Styles s;
    s.title.font = font.at(24, true);
    s.section.font = font.at(14, true);
    s.small.font = font.at(11);
    s.small.color = kGrey;
    s.normal.font = font.at(11);
    s.total.font = font.at(14, true);
    PdfTextStyle bold = s.normal;
    bold.font = font.at(11, true);

    PdfPageSetup setup;
    setup.pageSize = QPageSize(QPageSize::A4);
    setup.margins = QMarginsF(40, 40, 40, 40);
    PdfFlowDocument document(setup);
    document.setTitle(label("PAYROLL STATEMENT"));

    // 1. Letterhead.
    QList<PdfElementPtr> left;
    // Three cases are told apart: no logo leaves out both box and gap, a null image keeps an empty
    // 50 by 50 box, and a loaded image is drawn in 60 by 50. The null image is how
    // renderPayslipPdf reports a logo that failed to load.
    if (logo) {
        if (logo->isNull())
            left << pdfCustom(QSizeF(50, 50), [](QPainter&, QRectF) {});
        else
            left << pdfImage(*logo, QSizeF(60, 50));
        left << pdfGap(10);
    }
    if (data.company) {
        left << text(data.company->companyName, s.title.sized(16)) << pdfGap(4);
        if (data.company->address && !data.company->address->isEmpty())
            left << text(*data.company->address, s.small);
        if (!data.company->vatNumber.isEmpty())
            left << text(label("VAT") + u": "_qs + data.company->vatNumber, s.small);
    }
    const QList<PdfElementPtr> right{text(label("PAYROLL STATEMENT"), s.title, Qt::AlignRight), pdfGap(8),
        text(label("Period") + u": "_qs + dotted(data.period.periodStart) + u" - "_qs + dotted(data.period.periodEnd), s.normal,
            Qt::AlignRight),
        text(label("Generated") + u": "_qs + data.generatedOn.toString(u"dd.MM.yyyy"_qs), s.small, Qt::AlignRight)};
    // The title takes the room it needs: "РАЗПЛАТЕЛНА ВЕДОМОСТ" stays on one line.
    document.add(pdfRow({{pdfColumn(left), 0, 1}, {pdfColumn(right), 0, 2}}, 16, Qt::AlignTop));
    document.add(pdfGap(30));

    // 3. Employee and pay rates.
    QList<PdfElementPtr> employee{text(label("Employee"), s.section), pdfGap(8), text(data.worker.name, bold)};
    if (data.worker.jobTitle && !data.worker.jobTitle->isEmpty())
        employee << text(*data.worker.jobTitle, s.small);
    if (data.worker.email && !data.worker.email->isEmpty())
        employee << text(*data.worker.email, s.small);
    const PayslipBreakdown& b = data.breakdown;
    // The rates are those of the breakdown, not of the worker record, so they agree with the
    // earnings table below, which reads the same fields.
    const QList<PdfElementPtr> rates{text(label("Pay Rates"), s.section), pdfGap(8),
        text(money(b.dayRate) + u' ' + label("per day"), s.normal), text(money(b.kilometerRate) + u' ' + label("per km"), s.normal),
        text(money(b.dropoffRate) + u' ' + label("per dropoff"), s.normal)};
    PdfBoxStyle bordered;
    bordered.padding = QMarginsF(16, 16, 16, 16);
    bordered.border = kLightGrey;
    bordered.radius = 8;
    document.add(pdfBox(pdfRow({{pdfColumn(employee)}, {pdfColumn(rates)}}, 16, Qt::AlignTop), bordered));
    document.add(pdfGap(20));

    // 5. Work summary.
    PdfTextStyle figure = bold;
    figure.font = font.at(18, true);
    const auto summary = [&](const QString& value, const char* key) {
        return PdfRowCell{pdfColumn({text(value, figure, Qt::AlignHCenter), pdfGap(4), text(label(key), s.small, Qt::AlignHCenter)})};
    };
    PdfBoxStyle shaded;
    shaded.padding = QMarginsF(16, 16, 16, 16);
    shaded.background = kSummaryGrey;
    shaded.radius = 8;
    // These four figures come from the period record, while the table below takes its quantities
    // from the breakdown. Nothing here compares the two, so the caller has to pass a period and a
    // breakdown that belong together.
    document.add(pdfBox(pdfRow({summary(QString::number(data.period.totalDays), "Work Days"),
                                   summary(QString::number(data.period.totalDistance, 'f', 0), "Total KM"),
                                   summary(QString::number(data.period.totalDropoffs), "Dropoffs"),
                                   summary(QString::number(data.period.totalTrips), "Work Orders")},
                            8),
        shaded));
    document.add(pdfGap(30));

    // 7. Earnings breakdown.
    document.add(text(label("Earnings Breakdown"), s.section));
    document.add(pdfGap(12));
    PdfTextStyle cell = s.normal.sized(10);
    PdfTextStyle header = cell;
    header.font = font.at(10, true);
    header.color = Qt::white;
    // Builds one table line: the first cell is left-aligned, the other three right-aligned so that
    // figures line up. `amountStyle` replaces the style of the last cell only; without it the
    // amount looks like the rest of its row.
    const auto row = [&](const QString& a, const QString& q, const QString& r, const QString& m, const PdfTextStyle& style,
                         std::optional<PdfTextStyle> amountStyle = std::nullopt) {
        return QList<PdfElementPtr>{text(a, style), text(q, style, Qt::AlignRight), text(r, style, Qt::AlignRight),
            text(m, amountStyle.value_or(style), Qt::AlignRight)};
    };
    QList<QList<PdfElementPtr>> rows{
        row(label("Description"), label("Quantity"), label("Rate"), label("Amount"), header),
        row(label("Work Days"), QString::number(b.days, 'f', 0), money(b.dayRate), money(b.dayAmount), cell),
        row(label("Kilometers"), wholeOrTwo(b.kilometers), money(b.kilometerRate), money(b.kilometerAmount), cell),
        row(label("Dropoffs"), QString::number(b.dropoffs), money(b.dropoffRate), money(b.dropoffAmount), cell)};
    if (data.period.bonusEarnings > 0)
        rows << row(label("Bonuses"), u"-"_qs, u"-"_qs, money(data.period.bonusEarnings), cell);
    // Deductions are held as a positive number: 200 prints as "-€200.00", with only the amount in
    // red. At zero the row is left out, as it is for bonuses.
    if (data.period.deductions > 0)
        rows << row(label("Deductions"), u"-"_qs, u"-"_qs, u"-"_qs + money(data.period.deductions), cell, cell.withColor(kRed));
    PdfTableStyle table;
    table.border = kLightGrey;
    table.cellPadding = 7;
    table.headerBackground = kHeaderBlueGrey;
    document.add(pdfTable({{0, 3}, {0, 2}, {0, 2}, {0, 2}}, rows, table));
    document.add(pdfGap(20));

    // 9. Net pay.
    PdfBoxStyle totalBox;
    totalBox.padding = QMarginsF(16, 16, 16, 16);
    totalBox.background = kLightBlue;
    totalBox.border = kBlue;
    totalBox.radius = 8;
    // totalEarnings counts as the sum before deductions: 1500 earned with 200 deducted prints
    // "€1300.00". A period whose total already had them taken off would lose them twice.
    document.add(pdfBox(pdfRow({{text(label("TOTAL EARNINGS"), s.total)},
                                   {text(money(data.period.totalEarnings - data.period.deductions), s.total.withColor(kBlue), Qt::AlignRight)}}),
        totalBox));

    // 10-13. Signatures and the status line sit at the foot of the page.
    const QString status = label(data.period.status == PayrollStatus::paid ? "Paid"
                                 : data.period.status == PayrollStatus::approved ? "Approved" : "Draft");
    PdfTextStyle footer = s.normal.sized(9).withColor(kGrey);
    footer.font = font.at(9);
    const auto signature = [&](const char* key) {
        return pdfColumn({pdfCustom(QSizeF(180, 40),
                              [](QPainter& painter, QRectF box) {
                                  painter.setPen(QPen(kGrey, 1));
                                  painter.drawLine(box.bottomLeft(), box.bottomRight());
                              }),
            pdfGap(4), text(label(key), s.small)});
    };
    // The callback copies `signature`, which itself refers to the local `label` and `s`. It is
    // therefore usable only until this function returns, and render() has to be called here, while
    // they still exist.
    document.setFooter(
        [=](int, int) {
            return pdfColumn({pdfRow({{signature("Employee Signature"), 180}, {pdfGap(0)}, {signature("Authorized Signature"), 180}}),
                pdfGap(20), text(label("This is a computer-generated document. Status:") + u' ' + status, footer, Qt::AlignHCenter)});
        },
        20);
    return document.render();
}

// The arguments are taken by value because the caller may be gone before the waits end; the
// coroutine keeps its own copies and can move them into `data`.
QCoro::Task<QByteArray> PayslipDocumentService::renderPayslipPdf(QString language, PayrollPeriod period, PayslipBreakdown breakdown,
                                                                 Worker worker)
{
    PdfResources& resources = m_resources;
    const Clock& clock = m_clock;
    PayslipDocumentData data;
    // The last line that reads a member. After this wait only locals, parameters and the two
    // references above are used, so the code no longer depends on the service being there.
    data.company = co_await m_profile();
    const PdfFont font = co_await resources.loadPdfRegularFont();
    std::optional<QImage> logo;
    if (data.company && data.company->logoUrl && !data.company->logoUrl->trimmed().isEmpty()) {
        const std::optional<QImage> loaded = co_await resources.loadPdfImage(data.company->logoUrl);
        // A failed load becomes a null image instead of an unset value; unset would tell
        // renderPayslipPages to drop the box.
        logo = loaded.value_or(QImage());
    }
    data.period = std::move(period);
    data.worker = std::move(worker);
    data.breakdown = breakdown;
    data.language = language;
    // The printed day is the one in Sofia: 23:30 UTC on 31 January is already 1 February there.
    data.generatedOn = sofiaCalendarDay(clock.now());
    co_return renderPayslipPages(data, font, logo);
}

} // namespace quorvane
