/*
 * Lays a report document out as a PDF of landscape A4 pages. buildReportPdf awaits the fonts and
 * the logo and hands them to renderReportPdf, which does the layout without waiting on anything.
 * It adds header, metric cards, optional summary band, tables and source note to the flow, so the
 * order of the calls is the order on paper. ReportLayout builds those elements and supplies the
 * footer through a callback.
 */
#include "insights/reports/ReportDocument.h"

#include "core/format/NumberFormat.h"
#include "core/pdf/PdfFlow.h"
#include "core/pdf/PdfResources.h"
#include "core/util/DateHelpers.h"
#include "core/util/NumberText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvane {

QString formatReportAmount(double x, int to)
{
    return groupThousands(formatRounded(x, to));
}

namespace {

const QColor kDarkSlate(0x26, 0x32, 0x38);
const QColor kSlate(0x45, 0x5A, 0x64);
const QColor kGrey(0x54, 0x6E, 0x7A);
const QColor kRuleGrey(0xB0, 0xBE, 0xC5);
const QColor kBandGrey(0xEC, 0xEF, 0xF1);
const QColor kStripeGrey(0xF5, 0xF5, 0xF5);

constexpr TextPair kPeriod{"Period", "Период"};
constexpr TextPair kScope{"SCOPE", "ОБХВАТ"};
constexpr TextPair kPrepared{"Prepared", "Изготвен на"};
constexpr TextPair kPage{"Page", "Страница"};

// Keep-together space before a table: its heading never ends a page alone.
constexpr double kTableKeepSpace = 90;
constexpr double kNotedTableKeepSpace = 120;
// This is the outer width, padding included, so header subtracts the 32 points of side padding
// before comparing it with text widths.
constexpr double kScopeBoxMinWidth = 150;

// Neutral leaves the switch and shares the last return. There is no default case, so a compiler
// can warn when a tone is added without a colour.
QColor toneColor(ReportMetricTone tone)
{
    switch (tone) {
    case ReportMetricTone::positive:
        return QColor(0x38, 0x8E, 0x3C);
    case ReportMetricTone::negative:
        return QColor(0xD3, 0x2F, 0x2F);
    case ReportMetricTone::accent:
        return QColor(0x19, 0x76, 0xD2);
    case ReportMetricTone::warning:
        return QColor(0xF5, 0x7C, 0x00);
    case ReportMetricTone::neutral:
        break;
    }
    return QColor(0x54, 0x6E, 0x7A);
}

Qt::Alignment alignmentOf(ReportCellAlignment alignment)
{
    switch (alignment) {
    case ReportCellAlignment::center:
        return Qt::AlignHCenter;
    case ReportCellAlignment::right:
        return Qt::AlignRight;
    case ReportCellAlignment::left:
        break;
    }
    return Qt::AlignLeft;
}

// Keeps references to the document and both fonts and copies none of them, so all three must
// outlive it. Its methods only build elements; the flow document places them later.
class ReportLayout {
public:
    ReportLayout(const ReportDocument& document, const PdfFont& regular, const PdfFont& bold)
        : m_document(document), m_regular(regular), m_bold(bold)
    {
    }

    PdfTextStyle style(double points, QColor color, bool bold = false) const
    {
        PdfTextStyle s{bold ? m_bold.at(points, true) : m_regular.at(points)};
        s.color = color;
        return s;
    }

    QString text(TextPair pair) const { return reportText(m_document.language, pair); }

    // The width a text takes in the writer's points.
    static double textWidth(const QString& text, const PdfTextStyle& s)
    {
        // Built once on the first call and then reused. Font metrics depend on the resolution of
        // the device they are taken for, so the device has to match the writer: 2835 dots per
        // metre times 0.0254 is about 72 per inch.
        static QImage device = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.setDotsPerMeterX(2835); // 72 dpi: one unit is one point, as on the writer
            image.setDotsPerMeterY(2835);
            return image;
        }();
        QFontMetricsF metrics(s.font, &device);
        // horizontalAdvance does not break lines, so a text with line breaks is split and its
        // longest line counts.
        double widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }

    PdfElementPtr header(const std::optional<QImage>& logo, QDate preparedOn) const
    {
        // Without a logo the cell still keeps its 58 points of width, so the titles start at the
        // same spot.
        PdfElementPtr logoBox = logo ? pdfImage(*logo, QSizeF(58, 58), Qt::AlignCenter) : pdfGap(58);
        PdfElementPtr titles = pdfColumn({
            pdfText(m_document.title, style(22, kDarkSlate, true)),
            pdfGap(4),
            pdfText(m_document.company.name, style(10, kDarkSlate, true)),
            pdfText(text(kPeriod) + u": "_qs + m_document.periodText, style(8, kSlate)),
        });
        const PdfTextStyle scopeStyle = style(13, Qt::white, true);
        const QString prepared = text(kPrepared) + u' ' + formatDateDotted(preparedOn);
        // The box fits its widest text within bounds: a widest text of 90 gives an inner width of
        // 118 and a box of 150, while 300 gives 332, which is capped at 320. The 32 has to match
        // the left and right padding of 16 each set below.
        const double inner = std::max({textWidth(m_document.scopeText, scopeStyle), textWidth(prepared, style(7, kRuleGrey)),
            kScopeBoxMinWidth - 32});
        const double scopeWidth = std::min(inner + 32, 320.0);
        PdfBoxStyle box;
        box.background = kDarkSlate;
        box.radius = 4;
        box.padding = QMarginsF(16, 10, 16, 10);
        PdfElementPtr scope = pdfBox(pdfColumn({
                                         pdfText(text(kScope), style(7, kRuleGrey), Qt::AlignRight),
                                         pdfText(m_document.scopeText, scopeStyle, Qt::AlignRight),
                                         pdfText(prepared, style(7, kRuleGrey), Qt::AlignRight),
                                     }),
            box);
        return pdfRow({{logoBox, 58}, {titles, 0, 1}, {scope, scopeWidth}}, 14, Qt::AlignTop);
    }

    PdfElementPtr cards() const
    {
        QList<PdfRowCell> cells;
        for (const ReportMetric& metric : m_document.headlineMetrics) {
            const QColor bar = toneColor(metric.tone);
            // The colour is captured by value because painting happens later, when this pass of
            // the loop is over and `bar` no longer exists.
            PdfElementPtr barElement = pdfCustom(QSizeF(4, 32), [bar](QPainter& painter, QRectF rect) {
                painter.fillRect(rect, bar);
            });
            PdfElementPtr texts = pdfColumn({
                pdfText(metric.label.toUpper(), style(7, kGrey)),
                pdfGap(3),
                pdfText(metric.value, style(13, kDarkSlate, true)),
            });
            PdfBoxStyle box;
            box.padding = QMarginsF(10, 10, 10, 10);
            box.border = kRuleGrey;
            box.borderWidth = 1;
            box.radius = 4;
            cells.append({pdfBox(pdfRow({{barElement, 4}, {texts, 0, 1}}, 8, Qt::AlignVCenter), box), 0, 1});
        }
        return pdfRow(cells, 8, Qt::AlignTop);
    }

    PdfElementPtr band() const
    {
        QList<PdfRowCell> cells;
        for (const ReportMetric& metric : m_document.summaryMetrics)
            cells.append({pdfColumn({pdfText(metric.label, style(7, kGrey)), pdfText(metric.value, style(9, kDarkSlate, true))}), 0, 1});
        PdfBoxStyle box;
        box.background = kBandGrey;
        box.padding = QMarginsF(10, 8, 10, 8);
        return pdfBox(pdfRow(cells, 0, Qt::AlignTop), box);
    }

    // Returns separate elements and not one column, so the flow receives them one at a time. The
    // keep-space comes first because it has to act before the heading is placed.
    QList<PdfElementPtr> table(const ReportTable& table) const
    {
        QList<PdfElementPtr> out;
        out.append(pdfKeepSpace(table.note ? kNotedTableKeepSpace : kTableKeepSpace));
        out.append(pdfGap(20));
        // With a count label the flexes are 1 and 0.6, so the title gets 1 / 1.6 = 62.5% of the
        // width left after the gap; without one it has the row to itself.
        QList<PdfRowCell> heading{{pdfText(table.title, style(14, kDarkSlate, true)), 0, 1}};
        if (table.countLabel)
            heading.append({pdfText(*table.countLabel, style(8, kSlate), Qt::AlignRight), 0, 0.6});
        out.append(pdfRow(heading, 8, Qt::AlignBottom));
        if (table.note && !table.note->isEmpty()) {
            out.append(pdfGap(4));
            out.append(pdfText(*table.note, style(7.2, kGrey)));
        }
        out.append(pdfGap(8));
        // No rows means no column header either: a box with the document's empty text takes the
        // table's place.
        if (table.rows.isEmpty()) {
            PdfBoxStyle box;
            box.background = kBandGrey;
            box.border = kRuleGrey;
            box.borderWidth = 1;
            box.padding = QMarginsF(14, 14, 14, 14);
            out.append(pdfBox(pdfText(m_document.emptyText, style(8, kSlate)), box));
            return out;
        }
        QList<PdfTableColumn> columns;
        QList<PdfElementPtr> header;
        const PdfTextStyle headerStyle = style(6.5, Qt::white, true);
        for (const ReportColumn& column : table.columns) {
            columns.append({0, column.flex});
            header.append(pdfText(column.label, headerStyle, alignmentOf(column.alignment)));
        }
        // The header is the first entry of rows, while fills gets entries for data rows only, so
        // data row r sits at rows[r + 1] and fills[r]. The header's background comes from the
        // table style.
        QList<QList<PdfElementPtr>> rows{header};
        QList<std::optional<QColor>> fills;
        const PdfTextStyle plain = style(6.4, kDarkSlate);
        const PdfTextStyle strong = style(6.4, kDarkSlate, true);
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            const ReportRow& row = table.rows[r];
            PdfTextStyle cellStyle = row.bold ? strong : plain;
            if (row.muted)
                cellStyle.color = kGrey;
            QList<PdfElementPtr> cells;
            for (qsizetype c = 0; c < table.columns.size(); ++c) {
                // value(c) gives an empty string past the end, so a row with fewer cells than
                // columns is filled up with "-". Cells beyond the columns are not read, and a cell
                // with text keeps its outer blanks.
                QString cell = row.cells.value(c).trimmed().isEmpty() ? u"-"_qs : row.cells.value(c);
                cells.append(pdfText(cell, cellStyle, alignmentOf(table.columns[c].alignment)));
            }
            rows.append(cells);
            // Muted wins over striping, and muted rows still count for the alternation. With four
            // rows and the second muted, the fills are none, band grey, none, stripe grey.
            fills.append(row.muted ? std::optional<QColor>(kBandGrey) : (r % 2 == 1 ? std::optional<QColor>(kStripeGrey) : std::nullopt));
        }
        PdfTableStyle tableStyle;
        tableStyle.border = kRuleGrey;
        tableStyle.borderWidth = 0.5;
        tableStyle.cellPadding = 4;
        tableStyle.headerPadding = 5;
        tableStyle.headerBackground = kDarkSlate;
        tableStyle.repeatHeader = true;
        tableStyle.centerCells = true;
        out.append(pdfTable(columns, rows, tableStyle, fills));
        return out;
    }

    PdfElementPtr sourceNote() const
    {
        PdfBoxStyle box;
        box.background = kBandGrey;
        box.padding = QMarginsF(8, 8, 8, 8);
        return pdfBox(pdfText(m_document.sourceNote, style(7, kSlate)), box);
    }

    PdfElementPtr footer(int page, int pageCount) const
    {
        const QString pages = text(kPage) + u' ' + QString::number(page) + u" / "_qs + QString::number(pageCount);
        return pdfColumn({
            pdfRule(1, kRuleGrey, 0, 6),
            pdfRow({{pdfText(m_document.company.name, style(7, kGrey)), 0, 1}, {pdfText(pages, style(7, kGrey), Qt::AlignRight), 0, 1}}),
        });
    }

private:
    const ReportDocument& m_document;
    const PdfFont& m_regular;
    const PdfFont& m_bold;
};

} // namespace

QByteArray renderReportPdf(const ReportDocument& document, const PdfFont& regular, const PdfFont& bold,
    const std::optional<QImage>& logo, QDate preparedOn)
{
    const ReportLayout layout(document, regular, bold);
    PdfPageSetup setup;
    setup.pageSize = QPageSize(QPageSize::A4);
    setup.landscape = true;
    setup.margins = QMarginsF(24, 24, 24, 28);
    PdfFlowDocument pdf(setup);
    pdf.setTitle(document.title);
    // The callback holds a reference to layout, which must therefore live until render returns; it
    // is declared before pdf and so outlives it.
    pdf.setFooter([&layout](int page, int count) { return layout.footer(page, count); }, 6);
    // The header opens the body: it stands on the first page only.
    pdf.add(layout.header(logo, preparedOn));
    pdf.add(pdfGap(14));
    pdf.add(layout.cards());
    if (!document.summaryMetrics.isEmpty()) {
        pdf.add(pdfGap(10));
        pdf.add(layout.band());
    }
    for (const ReportTable& table : document.tables)
        for (PdfElementPtr& element : layout.table(table))
            pdf.add(std::move(element));
    pdf.add(pdfGap(14));
    pdf.add(layout.sourceNote());
    return pdf.render();
}

// The document is taken by value because the coroutine may suspend at each co_await, and a
// reference to a caller's temporary could dangle by then. `resources` is a reference, so it must
// live until the task is done.
QCoro::Task<QByteArray> buildReportPdf(ReportDocument document, PdfResources& resources, QDate preparedOn)
{
    const PdfFont regular = co_await resources.loadPdfRegularFont();
    const PdfFont bold = co_await resources.loadPdfBoldFont();
    std::optional<QString> logoAddress;
    // A blank address is passed on as none. When no image comes back, the report is still
    // rendered, with the logo cell left empty.
    if (!document.company.logoUrl.trimmed().isEmpty())
        logoAddress = document.company.logoUrl;
    const std::optional<QImage> logo = co_await resources.loadPdfImage(logoAddress);
    co_return renderReportPdf(document, regular, bold, logo, preparedOn);
}

} // namespace quorvane
