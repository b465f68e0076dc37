/*
 * Lays out the driver instructions with the PDF flow elements and renders them to bytes. The
 * layout class turns the document's answers (labels, goods per stop, times) into elements and
 * decides nothing about which goods belong where. The render function adds these elements in
 * reading order, then the goods without a stop and the additional comments, and hands over the
 * header and footer as callbacks that take the page numbers. The coroutine at the end only loads
 * the font and passes it on. The document and the layout must both stay alive until rendering has
 * finished, because the layout refers to the document and the callbacks refer to the layout.
 */
#include "work_orders/pdf/DriverInstructionsPdf.h"

#include "core/pdf/PdfFlow.h"
#include "core/pdf/PdfResources.h"
#include "core/util/SofiaTime.h"

#include <QPainter>

namespace quorvane {

namespace {

const QColor kTitle(0x0D, 0x47, 0xA1);
const QColor kGrey(0x61, 0x61, 0x61);
const QColor kLightLine(0xE0, 0xE0, 0xE0);
const QColor kBorder(0xBD, 0xBD, 0xBD);

// The stop's colour, used for its header bar and for the number in its circle. A custom stop
// leaves the switch and gets the grey at the end, as would a value outside the enum.
QColor stopColour(TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading: return QColor(0x38, 0x8E, 0x3C);
    case TripActivityType::unloading: return QColor(0xD3, 0x2F, 0x2F);
    case TripActivityType::midpoint: return QColor(0x19, 0x76, 0xD2);
    case TripActivityType::custom: break;
    }
    return QColor(0x61, 0x61, 0x61);
}

class DriverLayout {
public:
    DriverLayout(const DriverInstructionsDocument& d, const PdfFont& f)
        : doc(d), plain{f.at(10)}, strong{f.at(10, true)}
    {
    }

    // Keys are plain literals in this class; they must be ones the document knows, since an
    // unknown key is printed as it stands.
    QString label(const char* key) const { return doc.label(QString::fromLatin1(key)); }

    // A blank company name adds no line, so the title then moves to the top of the left column.
    // The bottom alignment keeps the number box level with the title in both cases.
    PdfElementPtr header() const
    {
        QList<PdfElementPtr> left;
        const QString company = doc.companyName().trimmed();
        if (!company.isEmpty())
            left.append(pdfText(company, strong.sized(9).withColor(kGrey)));
        left.append(pdfText(label("title"), strong.sized(24).withColor(kTitle)));
        PdfBoxStyle box;
        box.padding = QMarginsF(8, 5, 8, 5);
        box.background = QColor(0xE3, 0xF2, 0xFD);
        box.border = QColor(0x90, 0xCA, 0xF9);
        box.borderWidth = 0.7;
        box.radius = 4;
        PdfElementPtr number = pdfBox(pdfText(label("orderNumber") + u": "_qs + doc.trip().tripNumber, strong.sized(12)), box);
        return pdfColumn({
            pdfRow({{pdfColumn(left)}, {number, 190, 0}}, 10, Qt::AlignBottom),
            pdfGap(7),
            pdfRule(2, QColor(0x15, 0x65, 0xC0)),
            pdfGap(13),
        });
    }

    PdfElementPtr footer(int page, int count) const
    {
        const Instant generated = doc.generatedAt().value_or(Instant());
        // The time is written as Sofia wall time, whatever zone the machine runs in.
        const QString time = sofiaWallDateTime(generated).toString(u"dd-MM-yyyy HH:mm"_qs);
        const PdfTextStyle style = plain.sized(7).withColor(QColor(0x75, 0x75, 0x75));
        return pdfColumn({
            pdfRule(0.5, kLightLine, 0, 7),
            pdfRow({{pdfText(label("generated") + u": "_qs + time, style)},
                {pdfText(label("page") + u' ' + QString::number(page) + u' ' + label("of") + u' ' + QString::number(count), style,
                    Qt::AlignRight)}}),
        });
    }

    PdfElementPtr vehicleBox() const
    {
        // A value that is absent or holds only spaces shows the "notAssigned" label, so none of
        // the three columns is left empty.
        const auto column = [&](const char* key, const std::optional<QString>& value) {
            const QString text = value && !value->trimmed().isEmpty() ? value->trimmed() : label("notAssigned");
            return pdfColumn({pdfText(label(key), plain.sized(8).withColor(kGrey)), pdfText(text, strong)});
        };
        const auto divider = pdfCustom(QSizeF(0.5, 34), [](QPainter& p, QRectF r) { p.fillRect(r, kLightLine); });
        PdfBoxStyle box;
        box.padding = QMarginsF(10, 8, 10, 8);
        box.background = Qt::white;
        box.border = kLightLine;
        box.radius = 4;
        return pdfBox(pdfRow({{column("driver", doc.trip().driverName)}, {divider, 0.5, 0}, {column("truck", doc.trip().truckPlateNumber)},
                                 {divider, 0.5, 0}, {column("trailer", doc.trip().trailerPlateNumber)}},
                          10, Qt::AlignVCenter),
            box);
    }

    // One text made of two runs, a grey label and a bold value, so both stand on the same line and
    // share one size.
    PdfElementPtr line(const char* key, const QString& value) const
    {
        return pdfText({{label(key) + u": "_qs, plain.sized(10.5).withColor(kGrey)}, {value, strong.sized(10.5)}});
    }

    // Builds one row per goods line under a heading row. Each row must have seven cells in the
    // order of the headings, matching the seven column widths at the end. A missing quantity, a
    // weight or loading metres of zero or less, empty dimensions and blank information give "-";
    // the volume is written even when it is zero.
    PdfElementPtr goodsTable(const QList<Goods>& goods) const
    {
        const PdfTextStyle cell = plain.sized(8.5);
        // A heading's word wider than its fixed column is set smaller rather than broken.
        const auto heading = [&](const char* key) { return pdfWholeWordText(label(key), strong.sized(8), 6); };
        QList<QList<PdfElementPtr>> rows{{heading("quantity"), heading("packaging"), heading("weight"), heading("dimensions"),
            heading("volume"), heading("loadingMeters"), heading("information")}};
        for (const Goods& g : goods) {
            const QString dims = DriverInstructionsDocument::dimensionsText(g);
            const QString info = g.additionalInfo ? g.additionalInfo->trimmed() : QString();
            rows.append({
                pdfText(g.quantity ? QString::number(*g.quantity) : u"-"_qs, cell),
                pdfText(driverPackagingLabel(g.subType, doc.language()), cell),
                pdfText(g.weight > 0 ? DriverInstructionsDocument::formatNumber(g.weight) + u' '
                        + driverWeightUnit(g.weightUnit, doc.language())
                                     : u"-"_qs, cell),
                pdfText(dims.isEmpty() ? u"-"_qs : dims + u" cm"_qs, cell),
                pdfText(DriverInstructionsDocument::formatNumber(g.cbm) + u" m3"_qs, cell),
                pdfText(g.loadingMeters > 0 ? DriverInstructionsDocument::formatNumber(g.loadingMeters) + u" LDM"_qs : u"-"_qs, cell),
                pdfText(info.isEmpty() ? u"-"_qs : info, cell),
            });
        }
        PdfTableStyle style;
        style.border = kBorder;
        style.cellPadding = 4;
        style.headerBackground = QColor(0xEE, 0xEE, 0xEE);
        // The fixed columns add up to 241; packaging and information, which hold the longest
        // words, split the remaining width equally with 1.8 each.
        return pdfTable({{34, 0}, {0, 1.8}, {52, 0}, {65, 0}, {46, 0}, {44, 0}, {0, 1.8}}, rows, style);
    }

    // One card per stop, in the order of the trip's activities: coloured bar, bordered details,
    // goods table when there are goods, and a closing gap.
    QList<PdfElementPtr> stops() const
    {
        QList<PdfElementPtr> out;
        // Runs parallel to the activities, one list per stop, so the same index serves both. An
        // empty list is kept there and means that the card has no table.
        const QList<QList<Goods>> perStop = doc.goodsPerStop();
        for (qsizetype i = 0; i < doc.trip().activities.size(); ++i) {
            const TripActivity& stop = doc.trip().activities[i];
            // Drivers see numbers from 1: the activity at index 0 is stop "1".
            const QString number = QString::number(i + 1);
            const QColor colour = stopColour(stop.type);
            const QFont circleFont = strong.sized(9).font;
            // Captured by value, because the painting happens during rendering, when this pass of
            // the loop and its variables are gone.
            PdfElementPtr circle = pdfCustom(QSizeF(22, 22), [number, colour, circleFont](QPainter& p, QRectF r) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawEllipse(r);
                // The disc was drawn without a pen to have no outline. The pen must be set again
                // before the number, since text drawn with no pen is invisible.
                p.setPen(colour);
                p.setFont(circleFont);
                p.drawText(r, Qt::AlignCenter, number);
            });
            PdfBoxStyle bar;
            bar.padding = QMarginsF(8, 6, 8, 6);
            bar.background = colour;
            bar.radius = 4;
            // The bar's bottom corners and the body's top corners are both square, so that the two
            // boxes meet as one card with rounded outer corners.
            bar.roundBottom = false;
            PdfElementPtr headerBar = pdfBox(
                pdfRow({{circle, 22, 0}, {pdfText(doc.stopLabel(stop.type), strong.sized(12).withColor(Qt::white))},
                           {pdfText(doc.stopTimeText(stop), strong.withColor(Qt::white), Qt::AlignRight), 190, 0}},
                    8, Qt::AlignVCenter),
                bar);
            QList<PdfElementPtr> lines;
            // The address is the one line that is written in every card. The company therefore
            // puts its gap after itself and the later lines put theirs before, so the body neither
            // starts nor ends with a gap, whichever lines are missing.
            if (stop.companyName && !stop.companyName->trimmed().isEmpty()) {
                lines.append(line("company", stop.companyName->trimmed()));
                lines.append(pdfGap(5));
            }
            lines.append(line("address", DriverInstructionsDocument::singleLineAddress(stop.address)));
            if (stop.reference && !stop.reference->trimmed().isEmpty()) {
                lines.append(pdfGap(5));
                lines.append(line("reference", stop.reference->trimmed()));
            }
            if (stop.comment && !stop.comment->trimmed().isEmpty()) {
                lines.append(pdfGap(5));
                // The comment may hold markup from the rich text; it is printed as plain text in
                // the style of the other values.
                lines.append(line("stopNotes", DriverInstructionsDocument::htmlToText(stop.comment)));
            }
            PdfBoxStyle body;
            body.padding = QMarginsF(10, 10, 10, 10);
            body.border = kLightLine;
            body.radius = 4;
            body.roundTop = false;
            QList<PdfElementPtr> card{headerBar, pdfBox(pdfColumn(lines), body)};
            if (!perStop[i].isEmpty()) {
                card.append(pdfGap(6));
                card.append(goodsTable(perStop[i]));
            }
            card.append(pdfGap(12));
            // The stop goes out as a single column element, with its goods table inside it, not as
            // loose pieces.
            out.append(pdfColumn(card));
        }
        return out;
    }

    const DriverInstructionsDocument& doc;
    PdfTextStyle plain;
    PdfTextStyle strong;
};

} // namespace

QByteArray renderDriverInstructionsPdfWith(const DriverInstructionsDocument& document, const PdfFont& font)
{
    // Declared before the PDF, so it is destroyed after it; the header and footer callbacks keep a
    // reference to it and need it during rendering.
    DriverLayout layout(document, font);
    PdfFlowDocument pdf(PdfPageSetup{QPageSize(QPageSize::A4), QMarginsF(34, 32, 34, 32)});
    pdf.setTitle(document.label(u"title"_qs) + u' ' + document.trip().tripNumber);
    pdf.setHeader([&layout](int, int) { return layout.header(); });
    pdf.setFooter([&layout](int page, int count) { return layout.footer(page, count); });
    pdf.add(layout.vehicleBox());
    pdf.add(pdfGap(16));
    for (const PdfElementPtr& stop : layout.stops())
        pdf.add(stop);
    // Goods that belong to no stop get a section of their own after the last card, so they are not
    // lost from the driver's copy. Without such goods the heading is left out too.
    const QList<Goods> unassigned = document.unassignedGoods();
    const PdfTextStyle section = layout.strong.sized(12).withColor(kTitle);
    if (!unassigned.isEmpty()) {
        pdf.add(pdfText(document.label(u"unassignedGoods"_qs), section));
        pdf.add(pdfGap(5));
        pdf.add(layout.goodsTable(unassigned));
        pdf.add(pdfGap(12));
    }
    // The blank check looks at the stored text, before any markup is taken out of it.
    if (document.trip().additionalComments && !document.trip().additionalComments->trimmed().isEmpty()) {
        pdf.add(pdfText(document.label(u"instructions"_qs), section));
        pdf.add(pdfGap(5));
        PdfBoxStyle box;
        box.padding = QMarginsF(9, 9, 9, 9);
        box.background = QColor(0xF5, 0xF5, 0xF5);
        box.border = kLightLine;
        box.radius = 4;
        pdf.add(pdfBox(pdfText(DriverInstructionsDocument::htmlToText(document.trip().additionalComments), layout.plain), box));
    }
    return pdf.render();
}

// The document is taken by value and so lives in the coroutine while the font loads, even when the
// caller passed a temporary. The resources are held by reference and must outlive the wait.
QCoro::Task<QByteArray> renderDriverInstructionsPdf(PdfResources& resources, DriverInstructionsDocument document)
{
    const PdfFont font = co_await resources.loadPdfRegularFont();
    co_return renderDriverInstructionsPdfWith(document, font);
}

} // namespace quorvane
