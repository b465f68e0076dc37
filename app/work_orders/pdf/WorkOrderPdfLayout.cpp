/*
 * Lays out a work order as an A4 PDF. renderWorkOrderPdf loads the fonts and pictures, then
 * renderWorkOrderPdfWith asks Layout for each section, adds the sections to the flow document in
 * page order and renders it. The section methods only build elements; the custom painters inside
 * them run later, when the document is rendered. Missing values turn into a dash or drop their
 * line, so a sparsely filled trip still gives a complete page.
 */
#include "work_orders/pdf/WorkOrderPdfLayout.h"

#include "core/pdf/PdfFlow.h"
#include "core/pdf/PdfResources.h"
#include "core/runtime/AwaitEvery.h"
#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"
#include "work_orders/pdf/PdfHtmlParagraphs.h"
#include "work_orders/pdf/WorkOrderPdfText.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QPainter>
#include <QSet>

namespace quorvane {

namespace {

struct Styles {
    PdfTextStyle regular;
    PdfTextStyle bold;
    PdfTextStyle title;
    PdfTextStyle r(double size) const { return regular.sized(size); }
    PdfTextStyle b(double size) const { return bold.sized(size); }
};

// Returns the first text that isn't blank, trimmed, and "-" when both are blank, so callers can
// print the result without another check.
QString firstNonBlank(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a && !a->trimmed().isEmpty())
        return a->trimmed();
    if (b && !b->trimmed().isEmpty())
        return b->trimmed();
    return u"-"_qs;
}

// Holds the document and the assets by reference, so both must outlive the layout and its methods'
// calls. Values that the custom painters need are copied into them instead.
class Layout {
public:
    Layout(const WorkOrderPdfDocument& d, const WorkOrderPdfAssets& a, Styles s) : doc(d), assets(a), st(std::move(s)) {}

    QString label(const char* key) const { return workOrderPdfLabel(QString::fromLatin1(key), doc.language); }

    QString customerName() const
    {
        // The name stored on the trip wins over the customer record, so a later change to the
        // record does not alter a trip that carries its own name.
        return firstNonBlank(doc.trip.customerName, doc.customer ? emptyToNull(doc.customer->name) : std::nullopt);
    }

    PdfElementPtr parties() const
    {
        QList<PdfElementPtr> left;
        // The gap belongs to the logo: without a picture both are left out and the column starts
        // with the company line.
        if (assets.logo) {
            left.append(pdfImage(*assets.logo, QSizeF(140, 48), Qt::AlignLeft | Qt::AlignVCenter));
            left.append(pdfGap(4));
        }
        left.append(pdfText({{label("company"), st.r(10)}, {customerName(), st.r(10).underlined()}}));
        // A missing VAT number removes the whole line, while a missing contact, phone or e-mail
        // below is printed as "-".
        if (doc.customer && doc.customer->vatNumber && !doc.customer->vatNumber->isEmpty())
            left.append(pdfText(label("vat") + *doc.customer->vatNumber, st.r(10)));
        left.append(pdfGap(4));
        const QString contact = firstNonBlank(doc.trip.contractorName, doc.customer ? doc.customer->responsiblePerson : std::nullopt);
        left.append(pdfText({{label("attentionTo"), st.r(10)}, {contact, st.r(10).underlined()}}));
        const QString phone = firstNonBlank(doc.trip.contractorPhone, doc.customer ? doc.customer->phoneNumber : std::nullopt);
        const QString email = firstNonBlank(doc.trip.contractorEmail, doc.customer ? emptyToNull(doc.customer->email) : std::nullopt);
        left.append(pdfText(label("phone") + phone + u" | "_qs + label("email") + email, st.r(10)));

        const CompanyProfile& p = doc.companyProfile;
        // Collecting the parts first keeps missing ones from leaving stray commas: city Sofia and
        // postal code 1000 without a street give the city label, then "Sofia, 1000". With no parts
        // at all a "-" is printed.
        QStringList addressParts;
        if (p.city && !p.city->isEmpty())
            addressParts.append(label("cityPrefix") + *p.city);
        if (p.postalCode && !p.postalCode->isEmpty())
            addressParts.append(*p.postalCode);
        if (p.address && !p.address->isEmpty())
            addressParts.append(*p.address);
        const Qt::Alignment right = Qt::AlignRight;
        QList<PdfElementPtr> rightColumn{
            pdfText(p.companyName.toUpper(), st.b(11), right),
            pdfGap(2),
            pdfText(label("billingInfo"), st.b(10).underlined(), right),
            pdfText(addressParts.isEmpty() ? u"-"_qs : addressParts.join(u", "_qs), st.r(10), right),
            pdfText(label("vat") + p.vatNumber + u" | "_qs + label("mol") + p.molName.value_or(u"-"_qs), st.r(10), right),
            pdfText(label("email") + p.email.value_or(u"-"_qs), st.r(10), right),
            pdfText(label("phone") + doc.issuerPhone.value_or(u"-"_qs), st.r(10), right),
        };
        return pdfRow({{pdfColumn(left)}, {pdfColumn(rightColumn)}}, 40);
    }

    PdfElementPtr title() const
    {
        // The date is the trip's creation day, not the day of rendering, so a regenerated PDF
        // keeps it.
        const QString date = sofiaCalendarDay(doc.trip.createdAt).toString(u"dd.MM.yyyy"_qs);
        return pdfColumn({
            pdfText(label("transportWorkOrder"), st.title.sized(18), Qt::AlignHCenter),
            pdfGap(2),
            pdfText(doc.trip.tripNumber + u"  |  "_qs + label("date") + date, st.r(11).underlined(), Qt::AlignHCenter),
        });
    }

    PdfElementPtr vehicles() const
    {
        // The driver record goes before the trip's own fields. Name and phone fall back
        // separately: a record without a phone still gives the name, and the phone then comes from
        // the trip.
        const QString driverName = doc.driver ? doc.driver->name : doc.trip.driverName.value_or(u"-"_qs);
        const QString driverPhone = doc.driver && doc.driver->phone ? *doc.driver->phone : doc.trip.driverPhone.value_or(u"-"_qs);
        // The order is reversed for the truck: the plate on the trip counts first, and the truck
        // record steps in only when that plate is blank.
        QString truck = doc.trip.truckPlateNumber;
        if (truck.trimmed().isEmpty())
            truck = doc.truck ? doc.truck->plateNumber : u"-"_qs;
        const QString trailer = doc.trip.trailerPlateNumber.value_or(u"-"_qs);
        PdfElementPtr left = pdfColumn({
            pdfText({{label("driver"), st.b(10)}, {driverName.isEmpty() ? u"-"_qs : driverName, st.r(10)}}),
            pdfText({{label("phone"), st.b(10)}, {driverPhone, st.r(10)}}),
        });
        PdfElementPtr right = pdfColumn({
            pdfText({{label("truck"), st.b(10)}, {truck, st.r(10)}}, Qt::AlignRight),
            pdfText({{label("trailer"), st.b(10)}, {trailer, st.r(10)}}, Qt::AlignRight),
        });
        return pdfRow({{left}, {right}}, 40);
    }

    PdfElementPtr goodsTable(const QList<Goods>& goods) const
    {
        const auto cell = [&](const QString& text) { return pdfText(text, st.r(10)); };
        // A heading's word wider than its fixed column is set smaller rather than broken.
        const auto heading = [&](const char* key) { return pdfWholeWordText(label(key), st.b(10), 7); };
        QList<QList<PdfElementPtr>> rows;
        // These headings, the cells built in goodsRow and the widths passed to pdfTable match by
        // position, so a column has to be added, moved or removed in all three.
        rows.append({heading("quantity"), heading("packaging"), heading("additionalInfo"), heading("weight"),
            heading("dimensionsCm"), heading("volume"), heading("loadingMeters")});
        for (const Goods& g : goods)
            rows.append(goodsRow(g, cell));
        PdfTableStyle style;
        style.headerBackground = QColor(0xF5, 0xF5, 0xF5);
        // A pair gives a fixed width or a share of what is left. The fixed columns take 251
        // together; packaging and additional info split the rest 2.5 to 2, so 450 left over would
        // become 250 and 200.
        return pdfTable({{35, 0}, {0, 2.5}, {0, 2}, {50, 0}, {70, 0}, {48, 0}, {48, 0}}, rows, style);
    }

    // Weight and loading metres of zero count as unknown and print a dash, but a quantity that is
    // set prints even when it is 0. Loading metres always get two decimals: 1.2 becomes "1.20
    // LDM".
    template <typename Cell>
    QList<PdfElementPtr> goodsRow(const Goods& g, Cell cell) const
    {
        const auto [packaging, info] = goodsPackagingAndInfo(g);
        const QString dimensions = formatGoodsDimensions(g);
        return {
            cell(g.quantity ? QString::number(*g.quantity) : u"—"_qs),
            cell(packaging),
            cell(info),
            cell(g.weight > 0 ? formatGoodsNumber(g.weight) + u' ' + (g.weightUnit == WeightUnit::t ? u"t"_qs : u"kg"_qs) : u"-"_qs),
            cell(dimensions.isEmpty() ? u"—"_qs : dimensions),
            cell(formatGoodsVolume(g.cbm)),
            cell(g.loadingMeters > 0 ? QString::number(g.loadingMeters, 'f', 2) + u" LDM"_qs : u"—"_qs),
        };
    }

    // Builds one column per stop, in the trip's order: address and reference on the left, date and
    // time on the right, then the goods assigned to that stop and its comment.
    QList<PdfElementPtr> stops() const
    {
        QList<PdfElementPtr> out;
        const QList<Goods> goods = doc.trip.goods.value_or(QList<Goods>());
        for (const TripActivity& stop : doc.trip.activities) {
            // A stop that is neither loading nor unloading takes the unloading headings for
            // address and time; only its reference has a label of its own.
            const bool loading = stop.type == TripActivityType::loading;
            QList<PdfElementPtr> left{pdfText(label(loading ? "loadingAddress" : "unloadingAddress"), st.b(10)), pdfGap(2)};
            if (stop.companyName && !stop.companyName->isEmpty()) {
                left.append(pdfText(*stop.companyName, st.b(11)));
                left.append(pdfGap(2));
            }
            left.append(pdfText(stop.address, st.r(10)));
            if (stop.reference && !stop.reference->trimmed().isEmpty()) {
                const char* key = loading ? "loadingReference" : stop.type == TripActivityType::unloading ? "unloadingReference" : "stopReference";
                left.append(pdfGap(4));
                left.append(pdfText(label(key) + u": "_qs + stop.reference->trimmed(), st.b(10)));
            }
            PdfElementPtr right = pdfColumn({
                pdfText(label(loading ? "loadingDateTime" : "unloadingDateTime"), st.b(10), Qt::AlignRight),
                pdfGap(2),
                pdfText(formatStopDateTime(stop.dateTime, stop.timeType, stop.slotEndTime), st.r(10), Qt::AlignRight),
            });
            QList<PdfElementPtr> block{pdfRow({{pdfColumn(left)}, {right}}, 20), pdfGap(6)};
            // The named copy matters: begin() and end() must come from the same list, and two
            // value_or() calls would give two temporaries.
            const QList<QString> ids = stop.assignedGoodsIds.value_or(QList<QString>());
            const QSet<QString> assigned(ids.begin(), ids.end());
            QList<Goods> here;
            // Walking the trip's goods instead of the ids keeps the trip's order and prints an
            // item once even if its id is listed twice. Goods assigned to both a loading and an
            // unloading stop appear in both tables, and an id without matching goods is ignored.
            for (const Goods& g : goods) {
                if (assigned.contains(g.id))
                    here.append(g);
            }
            if (!here.isEmpty()) {
                block.append(goodsTable(here));
                block.append(pdfGap(6));
            }
            if (stop.comment && !stop.comment->trimmed().isEmpty())
                block.append(pdfText({{label("comment"), st.b(10)}, {*stop.comment, st.r(10)}}));
            block.append(pdfGap(6));
            out.append(pdfColumn(block));
        }
        return out;
    }

    PdfElementPtr freight() const
    {
        // Either flag marks the trip as forwarded. The price is then the carrier cost: with a
        // total of 1500 and a carrier cost of 1200, 1200 is printed. The currency comes from the
        // document's pricing in both cases.
        const bool forwarded = doc.trip.isForwarder || (doc.trip.pricingConfiguration && doc.trip.pricingConfiguration->isForwarder);
        const double amount = forwarded ? tripCarrierCost(doc.trip) : doc.pricing.calculatedTotal;
        // A forwarded trip with client term 45 and own term 30 prints 45, and 30 when the client
        // term is missing; a trip that isn't forwarded prints 30. With no term the freight line
        // ends after the amount.
        std::optional<qint64> term = forwarded ? (doc.trip.clientPaymentTermDays ? doc.trip.clientPaymentTermDays : doc.trip.paymentTermDays)
                                               : doc.trip.paymentTermDays;
        QList<PdfSpan> spans{{label("freight"), st.b(10)}, {formatFreightAmount(amount, doc.pricing.currency), st.b(10)}};
        if (term) {
            spans.append({u" | "_qs, st.r(10)});
            spans.append({label("paymentTerm"), st.b(10)});
            spans.append({QString::number(*term) + u' ' + label("daysAfterDocuments"), st.r(10)});
        }
        return pdfText(spans);
    }

    // Dereferences the comments without a check, so it may be called only when they are present,
    // as renderWorkOrderPdfWith ensures.
    QList<PdfElementPtr> requirements() const
    {
        QList<PdfElementPtr> out{pdfText(label("additionalRequirements"), st.b(11), Qt::AlignHCenter), pdfRule(1, Qt::black, 3, 3),
            pdfGap(4)};
        for (const PdfParagraphItem& item : PdfHtmlParagraphs::convert(*doc.trip.additionalComments)) {
            if (item.gap) {
                out.append(pdfGap(4));
                continue;
            }
            // A fresh style for each item, so italics, underline or strike-out set below do not
            // carry over to the next paragraph.
            PdfTextStyle style = item.bold ? st.b(10) : st.r(10);
            style.font.setItalic(item.italic);
            style.underline = item.underline;
            style.strikeOut = item.lineThrough;
            // Alignments other than centre, left and right end up justified.
            const Qt::Alignment alignment = item.alignment == PdfParagraphAlignment::center ? Qt::AlignHCenter
                : item.alignment == PdfParagraphAlignment::left                             ? Qt::AlignLeft
                : item.alignment == PdfParagraphAlignment::right                            ? Qt::AlignRight
                                                                                            : Qt::AlignJustify;
            out.append(pdfText(item.text, style, alignment));
        }
        return out;
    }

    PdfElementPtr signatures() const
    {
        PdfElementPtr left = pdfColumn({
            pdfText(label("client"), st.b(10)),
            pdfGap(4),
            pdfText(label("company") + customerName(), st.r(10)),
            pdfGap(20),
            pdfCustom(QSizeF(180, 0.5), [](QPainter& p, QRectF r) { p.fillRect(r, Qt::black); }),
            pdfGap(4),
            pdfText(label("signatureAndStamp"), st.r(8)),
        });
        QList<PdfElementPtr> right{pdfText(label("serviceProvider"), st.b(10), Qt::AlignRight), pdfGap(4),
            pdfText(label("company") + doc.companyProfile.companyName, st.r(10), Qt::AlignRight)};
        if (doc.issuerName && !doc.issuerName->isEmpty()) {
            right.append(pdfGap(2));
            right.append(pdfText(label("name") + *doc.issuerName, st.r(10), Qt::AlignRight));
        }
        right.append(pdfGap(4));
        // Without a picture, a box of the same 120 by 40 size is drawn with just a line along its
        // bottom edge, so the block keeps its shape either way.
        PdfElementPtr signature = assets.signature
            ? pdfImage(*assets.signature, QSizeF(120, 40), Qt::AlignCenter)
            : pdfCustom(QSizeF(120, 40), [](QPainter& p, QRectF r) {
                  p.fillRect(QRectF(r.left(), r.bottom() - 0.5, r.width(), 0.5), Qt::black);
              });
        // The label and font are copied into the painter, which runs at render time and so doesn't
        // reach back into the layout.
        const QString stampText = label("stamp");
        QFont stampFont = st.r(7).font;
        PdfElementPtr stamp = assets.stamp ? pdfImage(*assets.stamp, QSizeF(50, 50), Qt::AlignCenter)
                                           : pdfCustom(QSizeF(50, 50), [stampText, stampFont](QPainter& p, QRectF r) {
                                                 p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
                                                 p.setBrush(Qt::NoBrush);
                                                 p.drawRoundedRect(r, 4, 4);
                                                 p.setPen(QColor(0xBD, 0xBD, 0xBD));
                                                 p.setFont(stampFont);
                                                 p.drawText(r, Qt::AlignCenter, stampText);
                                             });
        // The widths 120 and 50 repeat those of the boxes above; change them together.
        right.append(pdfInline({{signature, 120}, {stamp, 50}}, 12, Qt::AlignRight));
        return pdfColumn({
            pdfText(label("signaturesTitle"), st.b(11), Qt::AlignHCenter),
            pdfRule(1, Qt::black, 3, 3),
            pdfGap(8),
            pdfRow({{left}, {pdfColumn(right)}}, 40, Qt::AlignTop),
        });
    }

    const WorkOrderPdfDocument& doc;
    const WorkOrderPdfAssets& assets;
    Styles st;
};

} // namespace

// Sets only the pricing type and the currency; the other fields keep the defaults of
// PricingConfiguration.
PricingConfiguration defaultWorkOrderPricing()
{
    PricingConfiguration pricing;
    pricing.pricingType = PricingType::rateBased;
    pricing.currency = u"EUR"_qs;
    return pricing;
}

// Needs the fonts and pictures already loaded and does no waiting itself. The order of the add()
// calls is the order on the page.
QByteArray renderWorkOrderPdfWith(const WorkOrderPdfDocument& document, const WorkOrderPdfAssets& assets)
{
    // The sizes 11 and 20 are only starting points: the sections and the footer ask for a resized
    // copy each time they use a style.
    Styles styles{PdfTextStyle{assets.regular.at(11)}, PdfTextStyle{assets.bold.at(11, true)}, PdfTextStyle{assets.bold.at(20, true)}};
    Layout layout(document, assets, styles);
    PdfFlowDocument pdf(PdfPageSetup{QPageSize(QPageSize::A4), QMarginsF(30, 24, 30, 24)});
    pdf.setTitle(document.trip.tripNumber);
    const PdfTextStyle footerStyle = styles.r(8).withColor(QColor(0x9E, 0x9E, 0x9E));
    // The two numbers passed in are ignored, so the footer reads the same on each page.
    pdf.setFooter([footerStyle](int, int) {
        return pdfText(u"Generated with "_qs + QString::fromLatin1(kWorkOrderPdfMaker), footerStyle, Qt::AlignHCenter);
    }, 6);
    pdf.add(layout.parties());
    pdf.add(pdfGap(8));
    pdf.add(layout.title());
    pdf.add(pdfGap(8));
    pdf.add(layout.vehicles());
    pdf.add(pdfGap(8));
    for (const PdfElementPtr& stop : layout.stops())
        pdf.add(stop);
    pdf.add(pdfGap(8));
    pdf.add(layout.freight());
    pdf.add(pdfGap(10));
    // The check guards the dereference in requirements() and also leaves out the section's heading
    // and gap when there are no comments.
    if (document.trip.additionalComments && !document.trip.additionalComments->isEmpty()) {
        pdf.add(pdfColumn(layout.requirements()));
        pdf.add(pdfGap(10));
    }
    pdf.add(layout.signatures());
    return pdf.render();
}

// The document is taken by value so that it stays in the coroutine's frame while the loads run;
// `resources` is a reference and has to outlive the task.
QCoro::Task<QByteArray> renderWorkOrderPdf(PdfResources& resources, WorkOrderPdfDocument document)
{
    // Started together: the fonts are local reads, the pictures may be downloads.
    auto regularLoad = resources.loadPdfRegularFont();
    auto boldLoad = resources.loadPdfBoldFont();
    auto logoLoad = resources.loadPdfImage(document.companyProfile.logoUrl);
    auto signatureLoad = resources.loadPdfImage(document.signatureUrl);
    auto stampLoad = resources.loadPdfImage(document.stampUrl);
    auto loading = awaitEvery(std::move(regularLoad), std::move(boldLoad), std::move(logoLoad), std::move(signatureLoad),
        std::move(stampLoad));
    // The names bind by position and must follow the order in which the loads were passed to
    // awaitEvery.
    auto [regular, bold, logo, signature, stamp] = co_await std::move(loading);
    // Filled by position as well. The three pictures share one type, so swapping two of them would
    // still compile and print the wrong image in a box.
    const WorkOrderPdfAssets assets{regular, bold, std::move(logo), std::move(signature), std::move(stamp)};
    co_return renderWorkOrderPdfWith(document, assets);
}

} // namespace quorvane
