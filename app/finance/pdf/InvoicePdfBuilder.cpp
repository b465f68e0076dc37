/*
 * Lays out an invoice or note as an A4 PDF. The builder loads the two fonts, the bank accounts and
 * the logo together, then passes them with the invoice, profile and options to layoutInvoicePdf,
 * which drops empty lines and runs one Layout. Layout turns the data into elements, adds them in
 * page order and renders them. For recurring templates, painting also records where the editable
 * boxes landed, and those become form fields appended to the finished bytes. One entry point lays
 * out inside the coroutine itself, the other in a worker that owns copies of its input.
 */
#include "finance/pdf/InvoicePdfBuilder.h"

#include "core/format/NumberFormat.h"
#include "core/pdf/PdfFlow.h"
#include "core/pdf/PdfFormFields.h"
#include "core/runtime/AwaitEvery.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "finance/pdf/AmountInWords.h"
#include "finance/pdf/InvoicePdfText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <memory>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kLine(0xE0, 0xE0, 0xE0);
const QColor kSectionGrey(0x42, 0x42, 0x42);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kCreditGrey(0x9E, 0x9E, 0x9E);
const QColor kPageGrey(0x61, 0x61, 0x61);
// Gap between the payable and the computed total below which no adjustment row is printed; it
// absorbs floating-point noise.
constexpr double kEpsilon = 0.0000001;

// Absent and whitespace-only text both come back empty, so callers need a single isEmpty() test.
QString trimmedOr(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Printed dates and form field dates all pass through here, so one instant shows the same day
// everywhere in the document.
QDate dayOf(const Instant& instant)
{
    return sofiaCalendarDay(instant);
}

// A line is kept if it has something to print or an amount to count. Quantity is not looked at: a
// line with quantity 3 and nothing else is dropped.
bool lineStays(const InvoiceLineItem& item)
{
    if (!item.description.trimmed().isEmpty())
        return true;
    // The description is blank by now, so only the vehicle can still supply plates.
    if (!extractPlatesWithFallback(item.description, item.vehicle).isEmpty())
        return true;
    if (!trimmedOr(item.itemType).isEmpty() || !trimmedOr(item.notes).isEmpty())
        return true;
    // A line holding only an amount or tax override still counts towards the stored totals.
    return item.unitPrice != 0 || item.netAmountOverride || item.taxAmountOverride;
}

// Keeps references to all four inputs, so they must outlive it; layoutInvoicePdf holds them for
// the whole of render(). Use one instance per render, because the recorded form fields accumulate
// and are not cleared.
class Layout {
public:
    Layout(const Invoice& invoice, const CompanyProfile& profile, const InvoicePdfOptions& options,
        const InvoicePdfAssets& assets)
        : inv(invoice), profile(profile), opt(options), assets(assets), subtotal(invoice.subtotal()),
          tax(invoice.taxAmount()), total(invoice.totalAmount())
    {
        // These four styles are the base of the document; smaller or coloured variants are derived
        // from them where needed, so a size changed here carries over to most blocks.
        body = PdfTextStyle{assets.regular.at(9)};
        bold = PdfTextStyle{assets.bold.at(9, true)};
        title = PdfTextStyle{assets.bold.at(22, true)};
        section = PdfTextStyle{assets.bold.at(8.5, true)}.withColor(kSectionGrey);
    }

    QString label(const QString& key) const { return pdfText(key, opt.language); }
    QString money(double amount) const { return inv.currency + u' ' + formatMoney(amount); }
    QString longDate(const Instant& instant) const { return formatPdfLongDate(dayOf(instant), opt.language); }

    // Works in two passes. The flow document is painted first, and only then are form fields
    // appended, because their pages and rectangles are unknown until painting has run.
    QByteArray render()
    {
        PdfPageSetup setup;
        setup.pageSize = QPageSize(QPageSize::A4);
        setup.margins = QMarginsF(24, 24, 24, 24);
        PdfFlowDocument document(setup);
        // The header block flows as the first body element, so pages after the first lose no space
        // to it; the header callback only tells the field recorder which page is being painted.
        auto page = currentPage;
        // The callback captures its own shared pointer to the page counter. It has to run before
        // the body of its page is painted, or the fields on that page would be recorded under the
        // previous number.
        document.setHeader([page](int current, int) {
            *page = current;
            return pdfGap(0);
        });
        // Capturing this is fine here because the document is a local of render() and ends before
        // the layout does.
        document.setFooter([this](int current, int count) { return footer(current, count); }, 6);
        document.setTitle(label(titleKey()) + u' ' + inv.invoiceNumber);
        document.add(header());
        document.add(pdfGap(8));
        document.add(parties());
        document.add(pdfGap(10));
        for (const PdfElementPtr& row : itemRows())
            document.add(row);
        document.add(pdfGap(4));
        document.add(totalsBlock());
        document.add(pdfGap(6));
        // This test also guards the dereference of inv.notes in notesBlock.
        if (!trimmedOr(inv.notes).isEmpty()) {
            document.add(pdfGap(4));
            document.add(notesBlock());
        }
        document.add(paymentBlock());
        QByteArray bytes = document.render();
        // Only recurring templates record fields, so other documents are returned just as
        // rendered. The page height is passed on because QPainter counts y down from the top of
        // the page, while PDF counts it up from the bottom.
        if (!fields->isEmpty())
            bytes = appendPdfFormFields(bytes, *fields, setup.pageSize.sizePoints().height());
        return bytes;
    }

private:
    // A title key given in the options wins over the proforma flag; this is how notes print their
    // own title with the same layout.
    QString titleKey() const
    {
        return opt.documentTitleKey.value_or(inv.isProforma ? u"proformaInvoice"_s : u"invoice"_s);
    }
    // Resolved separately from the title, so options that replace only one of the two keys leave
    // the other following the proforma flag.
    QString numberKey() const
    {
        return opt.numberLabelKey.value_or(inv.isProforma ? u"proformaInvoiceNo"_s : u"invoiceNo"_s);
    }

    // Rounded up with 1 pt to spare, so text placed in a cell of exactly this width does not wrap:
    // an advance of 41.2 gives 43.
    double textWidth(const QString& text, const PdfTextStyle& style) const
    {
        return std::ceil(QFontMetricsF(style.font).horizontalAdvance(text)) + 1;
    }

    // Draws only the empty box; the value travels in the record and is left to
    // appendPdfFormFields. The height follows the font: size 9 gives a 12 pt box, size 8 gives 11
    // pt.
    PdfElementPtr formField(const QString& name, const QString& value, double width, double fontSize)
    {
        // Local copies of the shared pointers let the lambda capture them instead of this, so the
        // element does not depend on the layout object.
        auto recorded = fields;
        auto page = currentPage;
        const double height = fontSize + 3;
        return pdfCustom(QSizeF(width, height), [=](QPainter& painter, QRectF rect) {
            painter.save();
            painter.setPen(QPen(kLine, 0.5));
            painter.drawRect(rect);
            painter.restore();
            // Page and rectangle are read at paint time, since neither is settled when the element
            // is created. The transform maps the rectangle out of the painter's local coordinates.
            recorded->append(PdfFormField{name, value, *page, painter.transform().mapRect(rect), fontSize});
        });
    }

    // Inline items need explicit widths, so the caption is measured with the same style it is
    // drawn in. The field uses size 9 to match the body text.
    PdfElementPtr fieldRow(const QString& caption, const QString& name, const QString& value, double width)
    {
        return pdfInline({{pdfText(caption, body), textWidth(caption, body)}, {formField(name, value, width, 9), width}}, 3,
            Qt::AlignRight);
    }

    PdfElementPtr badge() const
    {
        const bool copy = inv.isCopy;
        const QColor colour = copy ? kOrange : kGreen;
        const PdfTextStyle style = PdfTextStyle{assets.bold.at(10, true)}.withColor(colour);
        const QString text = label(copy ? u"copy"_s : u"original"_s);
        PdfBoxStyle box;
        box.padding = QMarginsF(7, 2, 7, 2);
        box.border = colour;
        box.borderWidth = 1.5;
        box.radius = 4;
        // The box needs the text width plus 14 for the left and right padding of 7 and 3 for two
        // borders of 1.5, so a text of 40 gives 57. Change this sum together with the padding or
        // border above.
        const double width = textWidth(text, style) + 14 + 3;
        return pdfInline({{pdfBox(pdfText(text, style, Qt::AlignCenter), box), width}}, 0, Qt::AlignRight);
    }

    // Without a usable logo an invisible element takes its place, and the header row keeps its 60
    // pt column either way, so the title does not shift.
    PdfElementPtr logoBox() const
    {
        std::optional<QImage> logo = assets.logo;
        if (!logo || logo->isNull())
            return pdfCustom(QSizeF(50, 50), [](QPainter&, QRectF) {});
        // Drawn at 1.25 times its 60 pt box about the centre, 4 pt right and 10 pt up.
        return pdfCustom(QSizeF(60, 60), [image = *logo](QPainter& painter, QRectF rect) {
            // The drawing spills over its box, which the layout does not know about. A square logo
            // reaches 11.5 pt past the right edge, just inside the 12 pt gap of the header row,
            // and 17.5 pt above the top.
            const QPointF centre = rect.center() + QPointF(4, -10);
            // Fits the image into 75 by 75 with its proportions kept: 300 by 150 pixels become 75
            // by 37.5 pt, centred on the shifted point.
            QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(75, 75), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        });
    }

    // Templates get editable boxes for the number and dates, other documents get plain text. The
    // two branches list the same four entries in the same order, so a new entry belongs in both.
    PdfElementPtr header()
    {
        QList<PdfElementPtr> details{pdfText(label(titleKey()), title, Qt::AlignRight), pdfGap(4)};
        if (opt.isRecurringTemplate) {
            // The box starts with ten zeros rather than with inv.invoiceNumber.
            details.append(fieldRow(label(numberKey()), u"recurring_number"_s, u"0000000000"_s, 105));
            details.append(pdfGap(2));
            details.append(fieldRow(label(u"issueDate"_s) + u':', u"recurring_issue_date"_s,
                formatPdfNumericDate(dayOf(inv.issueDate)), 62));
            details.append(fieldRow(label(u"dueDate"_s) + u':', u"recurring_due_date"_s,
                formatPdfNumericDate(dayOf(inv.dueDate)), 62));
            // The tax event date is taken from the issue date, here and in the plain branch, but
            // it has a field of its own and can be edited separately.
            details.append(fieldRow(label(u"taxEventDate"_s) + u':', u"recurring_tax_event_date"_s,
                formatPdfNumericDate(dayOf(inv.issueDate)), 62));
        } else {
            details.append(pdfText(label(numberKey()) + u' ' + inv.invoiceNumber, body, Qt::AlignRight));
            details.append(pdfGap(2));
            details.append(pdfText(label(u"issueDate"_s) + u": "_s + longDate(inv.issueDate), body, Qt::AlignRight));
            details.append(pdfText(label(u"dueDate"_s) + u": "_s + longDate(inv.dueDate), body, Qt::AlignRight));
            details.append(pdfText(label(u"taxEventDate"_s) + u": "_s + longDate(inv.issueDate), body, Qt::AlignRight));
        }
        // The purchase order number is printed under the originalInvoice label, in both branches.
        if (!trimmedOr(inv.purchaseOrderNumber).isEmpty())
            details.append(pdfText(label(u"originalInvoice"_s) + u": "_s + trimmedOr(inv.purchaseOrderNumber), body,
                Qt::AlignRight));
        return pdfColumn({badge(), pdfGap(4),
            pdfRow({{logoBox(), 60, 0}, {pdfColumn(details)}}, 12, Qt::AlignTop)});
    }

    PdfElementPtr labelRow(const QString& key, const QString& value) const
    {
        return pdfText({{label(key) + u": "_s, bold}, {value, body}});
    }

    PdfElementPtr parties() const
    {
        QList<PdfElementPtr> left{pdfText(label(u"billedTo"_s), section), pdfGap(4), pdfText(inv.clientName, body)};
        // Two rules for optional client data: this one prints the row whenever a value exists,
        // even an empty one, while nonEmpty leaves out empty values too. An address of "" gives a
        // bare label, an EIK of "" gives no row.
        const auto present = [&](const char* key, const std::optional<QString>& value) {
            if (value)
                left.append(labelRow(QString::fromLatin1(key), *value));
        };
        // Takes the column as a parameter because both sides use it, whereas present writes to the
        // left one only.
        const auto nonEmpty = [](QList<PdfElementPtr>& column, const Layout& self, const char* key,
                                  const std::optional<QString>& value) {
            if (value && !value->isEmpty())
                column.append(self.labelRow(QString::fromLatin1(key), *value));
        };
        present("address", inv.clientAddress);
        present("email", inv.clientEmail);
        present("vat", inv.clientVatNumber);
        nonEmpty(left, *this, "eik", inv.clientEik);
        present("phone", inv.clientPhoneNumber);
        nonEmpty(left, *this, "iban", inv.iban);
        nonEmpty(left, *this, "mol", inv.clientMol);

        QList<PdfElementPtr> right{pdfText(label(u"payTo"_s), section), pdfGap(4), pdfText(profile.companyName, body)};
        const QString address = composeCompanyAddress(profile);
        if (!address.isEmpty())
            right.append(labelRow(u"address"_s, address));
        // Not conditional, unlike the rows around it: the company's VAT label is printed whatever
        // the number holds.
        right.append(labelRow(u"vat"_s, profile.vatNumber));
        nonEmpty(right, *this, "eik", profile.eik);
        if (profile.email)
            right.append(labelRow(u"email"_s, *profile.email));
        nonEmpty(right, *this, "mol", profile.molName);

        PdfBoxStyle cell;
        cell.padding = QMarginsF(6, 6, 6, 6);
        // Both cells take the default share and the gap is 0, so the boundary lies at half the
        // width, where Outlined draws its divider. A gap or unequal shares would put the line
        // through the text.
        PdfElementPtr row = pdfRow({{pdfBox(pdfColumn(left), cell)}, {pdfBox(pdfColumn(right), cell)}}, 0);
        // The outline and the divider between the two equal halves.
        return std::make_shared<Outlined>(row);
    }

    // Draws a 1 pt outline around its child and a vertical line at the middle.
    class Outlined final : public PdfElement {
    public:
        explicit Outlined(PdfElementPtr child) : m_child(std::move(child)) {}
        // The outline adds no height, because it is stroked on the child's own bounds.
        double measure(QPaintDevice* device, double width) override { return m_child->measure(device, width); }
        void paint(QPainter& painter, QPointF topLeft, double width) override
        {
            // Measured again instead of kept from measure(), so the frame fits the device and
            // width of this paint call.
            const double height = m_child->measure(painter.device(), width);
            // The child goes first, so the lines stay visible on top of it.
            m_child->paint(painter, topLeft, width);
            painter.save();
            painter.setPen(QPen(kLine, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(topLeft, QSizeF(width, height)));
            painter.drawLine(QPointF(topLeft.x() + width / 2, topLeft.y()), QPointF(topLeft.x() + width / 2, topLeft.y() + height));
            painter.restore();
        }

    private:
        PdfElementPtr m_child;
    };

    QString quantityText(const InvoiceLineItem& item) const
    {
        QString text = formatDecimalTrimmed(opt.quantityDecimals, item.quantity);
        QString unit;
        switch (item.quantityType) {
        case InvoiceQuantityType::count:
            // Hiding the unit affects counted items only: 4 pieces print as "4", while tonnes,
            // hours and litres keep their unit.
            if (!opt.hideCountUnit)
                unit = label(u"quantityTypeCount"_s);
            break;
        case InvoiceQuantityType::tonnes: unit = label(u"quantityTypeTonnes"_s); break;
        case InvoiceQuantityType::hours: unit = label(u"quantityTypeHours"_s); break;
        case InvoiceQuantityType::litres: unit = label(u"quantityTypeLitres"_s); break;
        case InvoiceQuantityType::none: break;
        }
        return unit.isEmpty() ? text : text + u' ' + unit;
    }

    // Options made by noteOptions set unitPriceDecimals and so get six decimals with grouped
    // thousands; without it the price is formatted like the other amounts.
    QString unitPriceText(double price) const
    {
        if (opt.unitPriceDecimals)
            return inv.currency + u' ' + groupThousands(formatAmountSixDecimals(price));
        return money(price);
    }

    // Serves the heading and the item lines alike, which keeps their columns aligned. It expects
    // exactly five cells.
    PdfElementPtr itemRow(const QList<QString>& cells, const PdfTextStyle& style) const
    {
        const auto cell = [&](const QString& text, Qt::Alignment alignment, double left = 0) {
            PdfBoxStyle box;
            box.padding = QMarginsF(left, 4, 0, 4);
            return pdfBox(pdfText(text, style, alignment), box);
        };
        // The number column is fixed at 18 pt and the rest is shared 5 : 1.2 : 2 : 2. Of the 547
        // pt between the A4 margins, about 259 go to the description, 62 to the quantity and 104
        // to each amount.
        return pdfRow({{cell(cells.at(0), Qt::AlignHCenter), 18, 0}, {cell(cells.at(1), Qt::AlignLeft, 5), 0, 5},
                          {cell(cells.at(2), Qt::AlignHCenter), 0, 1.2}, {cell(cells.at(3), Qt::AlignRight), 0, 2},
                          {cell(cells.at(4), Qt::AlignRight), 0, 2}},
            0);
    }

    // Returns separate elements instead of one column, so the document can place them one by one.
    // The heading is simply the first of them and appears once.
    QList<PdfElementPtr> itemRows() const
    {
        QList<PdfElementPtr> rows{itemRow({u"#"_s, label(u"item"_s), label(u"quantity"_s), label(u"unitPrice"_s), label(u"total"_s)}, bold),
            pdfRule(1, Qt::black)};
        int index = 0;
        for (const InvoiceLineItem& item : inv.items) {
            // Numbers count the printed lines, since empty ones were removed before the layout: if
            // the second of three is empty, the others print as 1 and 2.
            rows.append(itemRow({QString::number(++index), localizedItemDescription(item.description, opt.language),
                                    quantityText(item), unitPriceText(item.unitPrice), money(item.netAmount())},
                body));
            rows.append(pdfRule(1, kLine));
        }
        return rows;
    }

    PdfElementPtr totalsRow(const QString& caption, double value, const PdfTextStyle& style) const
    {
        PdfBoxStyle box;
        box.padding = QMarginsF(0, 1.5, 0, 1.5);
        return pdfBox(pdfRow({{pdfText(caption, style)}, {pdfText(money(value), style, Qt::AlignRight)}}, 4), box);
    }

    PdfElementPtr totalsBlock() const
    {
        // The figure that is spelled out in words and printed on the bold total line; both must
        // use it, or the document would contradict itself.
        const double payable = inv.payableTotal();
        QList<PdfElementPtr> left;
        if (opt.showAmountInWords) {
            // Any language other than "bg" gets the English wording.
            const QString words = opt.language == u"bg"_s ? amountInWordsBulgarian(inv.currency, payable)
                                                           : amountInWordsEnglish(inv.currency, payable);
            PdfBoxStyle box;
            box.padding = QMarginsF(5, 5, 5, 5);
            box.border = kLine;
            box.borderWidth = 1;
            box.radius = 4;
            left.append(pdfBox(pdfText({{label(u"amountInWords"_s) + u": "_s, bold}, {words, body}}), box));
        }
        if (opt.paymentMethod) {
            QString method;
            if (*opt.paymentMethod == u"cash"_s)
                method = label(u"paymentMethodCash"_s);
            else if (*opt.paymentMethod == u"bank_transfer"_s)
                method = label(u"paymentMethodBankTransfer"_s);
            // A method other than the two known keys leaves the text empty and prints no row,
            // rather than showing the raw key.
            if (!method.isEmpty()) {
                left.append(pdfGap(3));
                left.append(pdfText(label(u"paymentMethodLabel"_s) + u' ' + method, body));
            }
        }
        if (opt.showPaymentTerms && inv.paymentTerms && !inv.paymentTerms->isEmpty()) {
            left.append(pdfGap(3));
            left.append(pdfText(paymentTermsText() + *inv.paymentTerms + u' ' + label(u"daysAfterInvoice"_s), body));
        }
        QList<PdfElementPtr> right{totalsRow(label(u"subtotal"_s), subtotal, body),
            totalsRow(label(u"tax"_s), tax, body)};
        // When the payable total differs from the computed one, an extra row accounts for the gap:
        // 120.02 computed and 120.00 payable print an adjustment of -0.02.
        const double difference = payable - total;
        if (std::abs(difference) > kEpsilon)
            right.append(totalsRow(opt.language == u"bg"_s ? u"Корекция на общата сума"_s : u"Total adjustment"_s,
                difference, body));
        right.append(pdfRule(1, kLine, 2, 2));
        right.append(totalsRow(label(u"total"_s), payable, bold));
        // The totals have a fixed 190 pt after an 18 pt spacer, which leaves about 339 pt for the
        // words and payment details on the left.
        return pdfRow({{pdfColumn(left)}, {pdfGap(0), 18, 0}, {pdfColumn(right), 190, 0}}, 0, Qt::AlignTop);
    }

    QString paymentTermsText() const
    {
        return opt.language == u"bg"_s ? u"Срок на плащане: "_s : u"Payment terms: "_s;
    }

    // Precondition: inv.notes holds a value. render() calls this only after checking for non-blank
    // text.
    PdfElementPtr notesBlock() const
    {
        PdfBoxStyle box;
        box.padding = QMarginsF(6, 6, 6, 6);
        box.border = kLine;
        box.borderWidth = 1;
        box.radius = 4;
        return pdfBox(pdfColumn({pdfText(label(u"notes"_s), bold), pdfGap(2), pdfText(inv.notes->trimmed(), body)}), box);
    }

    PdfElementPtr paymentRow(const QString& bank, const QString& iban, const QString& swift, const QString& currency,
        int fieldIndex)
    {
        const PdfTextStyle small = body.sized(8);
        const PdfTextStyle smallBold = bold.sized(8);
        const auto cell = [&](const QString& key, const QString& value) {
            return pdfText({{label(key) + u": "_s, smallBold}, {value, small}});
        };
        PdfElementPtr payBy;
        if (opt.isRecurringTemplate) {
            // The caption is built with its colon first, so that the measured text is the drawn
            // text.
            const QString caption = label(u"payBy"_s) + u':';
            payBy = pdfInline({{pdfText(caption, smallBold), textWidth(caption, smallBold)},
                                  {formField(u"recurring_due_payment_"_s + QString::number(fieldIndex),
                                       formatPdfNumericDate(dayOf(inv.dueDate)), 54, 8),
                                      54}},
                3, Qt::AlignLeft);
        } else
            payBy = cell(u"payBy"_s, longDate(inv.dueDate));
        // IBAN gets the largest share, 9 of 31, because it is the longest value in the row.
        return pdfRow({{cell(u"bank"_s, bank), 0, 6}, {cell(u"iban"_s, iban), 0, 9}, {cell(u"bicSwift"_s, swift), 0, 5},
                          {cell(u"currency"_s, currency), 0, 4}, {payBy, 0, 7}},
            8, Qt::AlignVCenter);
    }

    PdfElementPtr paymentBlock()
    {
        const QString na = label(u"na"_s);
        const auto orNa = [&](const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : na; };
        QList<PdfElementPtr> column{pdfText(label(u"paymentInformation"_s), section, Qt::AlignHCenter), pdfGap(4)};
        // Loaded bank accounts replace the profile's bank data entirely; the two are not mixed.
        // The profile is used only when the list is empty.
        if (!assets.bankAccounts.isEmpty()) {
            int index = 0;
            for (const BankAccount& account : assets.bankAccounts) {
                if (index > 0)
                    column.append(pdfGap(3));
                column.append(paymentRow(account.bankName.isEmpty() ? na : account.bankName, orNa(account.iban),
                    orNa(account.swiftCode), orNa(account.currency), index));
                ++index;
            }
        } else {
            // A missing profile currency falls back to EUR, while an account without a currency
            // shows the not-available text.
            const QString currency = profile.currency && !profile.currency->isEmpty() ? *profile.currency : u"EUR"_s;
            column.append(paymentRow(orNa(profile.bankName), orNa(profile.iban), orNa(profile.bankSwiftCode), currency, 0));
        }
        PdfBoxStyle box;
        box.padding = QMarginsF(6, 6, 6, 6);
        box.border = kLine;
        box.borderWidth = 1;
        box.radius = 4;
        return pdfBox(pdfColumn(column), box);
    }

    // Built anew for each page, since the text depends on the current page and the page count.
    PdfElementPtr footer(int current, int count) const
    {
        return pdfRow({{pdfText(label(u"generatedWith"_s), body.sized(8).withColor(kCreditGrey))},
                          {pdfText(pageOfText(current, count, opt.language), body.withColor(kPageGrey), Qt::AlignRight)}},
            8);
    }

    const Invoice& inv;
    const CompanyProfile& profile;
    const InvoicePdfOptions& opt;
    const InvoicePdfAssets& assets;
    // As the stored record computes them: nothing rounded.
    double subtotal;
    double tax;
    double total;
    PdfTextStyle body;
    PdfTextStyle bold;
    PdfTextStyle title;
    PdfTextStyle section;
    // Shared, because the header callback writes it and the form field elements read it while
    // painting.
    std::shared_ptr<int> currentPage = std::make_shared<int>(1);
    // Filled while the document is painted and read by render() afterwards; it stays empty unless
    // the document is a recurring template.
    std::shared_ptr<QList<PdfFormField>> fields = std::make_shared<QList<PdfFormField>>();
};

} // namespace

// The settings in which notes differ from invoices. Anything not assigned here, such as the
// recurring template flag and the payment method, keeps its default.
InvoicePdfOptions InvoicePdfOptions::noteOptions(QString language, QString titleKey, QString numberLabelKey,
    bool showAmountInWords, bool showPaymentTerms)
{
    InvoicePdfOptions options;
    options.language = std::move(language);
    options.documentTitleKey = std::move(titleKey);
    options.numberLabelKey = std::move(numberLabelKey);
    options.quantityDecimals = 3;
    options.unitPriceDecimals = 6;
    options.hideCountUnit = true;
    options.showAmountInWords = showAmountInWords;
    options.showPaymentTerms = showPaymentTerms;
    return options;
}

// Dropped lines have neither a unit price nor an override, so removing them takes no amount off
// the document. The caller's invoice is left untouched.
Invoice withoutEmptyLines(const Invoice& invoice)
{
    Invoice kept = invoice;
    kept.items.clear();
    for (const InvoiceLineItem& item : invoice.items) {
        if (lineStays(item))
            kept.items.append(item);
    }
    // Lines are only ever removed, so equal sizes mean that nothing was dropped.
    return kept.items.size() == invoice.items.size() ? invoice : kept;
}

QByteArray layoutInvoicePdf(const Invoice& invoice, const CompanyProfile& profile, const InvoicePdfOptions& options,
    const InvoicePdfAssets& assets)
{
    // Filtered before the layout is constructed, because Layout computes its totals and row
    // numbers from this copy. It must stay a named local, since Layout only refers to it.
    const Invoice printed = withoutEmptyLines(invoice);
    Layout layout(printed, profile, options, assets);
    return layout.render();
}

InvoicePdfBuilder::InvoicePdfBuilder(PdfResources& resources, BankAccountsLoader bankAccounts)
    : m_resources(resources), m_bankAccounts(std::move(bankAccounts))
{
}

QCoro::Task<InvoicePdfAssets> InvoicePdfBuilder::loadAssets(std::optional<QString> logoUrl)
{
    // Started together; the layout waits for all four.
    auto regular = m_resources.loadPdfRegularFont();
    auto boldFont = m_resources.loadPdfBoldFont();
    // Without a loader a ready-made task yields an empty list, and the payment block then uses the
    // profile's bank data. The lambda has no captures, so its coroutine does not depend on the
    // temporary closure, which is gone after this statement.
    auto accounts = m_bankAccounts ? m_bankAccounts() : []() -> QCoro::Task<QList<BankAccount>> { co_return {}; }();
    // An empty address is passed on as no address at all.
    auto logo = m_resources.loadPdfImage(logoUrl && !logoUrl->isEmpty() ? logoUrl : std::nullopt);
    auto loading = awaitEvery(std::move(regular), std::move(boldFont), std::move(accounts), std::move(logo));
    // The names must follow the order of the awaitEvery arguments; the two fonts could be swapped
    // without a compile error.
    auto [regularFont, bold, bankAccounts, logoImage] = co_await std::move(loading);
    InvoicePdfAssets assets;
    assets.regular = std::move(regularFont);
    assets.bold = std::move(bold);
    assets.bankAccounts = std::move(bankAccounts);
    assets.logo = std::move(logoImage);
    // A null image is turned into no image, so a present logo in the assets is one that can be
    // drawn.
    if (assets.logo && assets.logo->isNull())
        assets.logo.reset();
    co_return assets;
}

// Parameters are taken by value because the coroutine suspends while loading, and references to
// the caller's objects could dangle by the time it resumes.
QCoro::Task<QByteArray> InvoicePdfBuilder::build(Invoice invoice, CompanyProfile profile, InvoicePdfOptions options)
{
    auto loading = loadAssets(profile.logoUrl);
    const InvoicePdfAssets assets = co_await std::move(loading);
    co_return layoutInvoicePdf(invoice, profile, options, assets);
}

QCoro::Task<QByteArray> InvoicePdfBuilder::buildInBackground(Invoice invoice, CompanyProfile profile, InvoicePdfOptions options)
{
    // The logo address is read here, before the profile is moved into the worker below.
    auto loading = loadAssets(profile.logoUrl);
    // Not const, unlike in build, so that the capture below really moves the assets; moving from a
    // const object would copy.
    InvoicePdfAssets assets = co_await std::move(loading);
    // Everything the worker reads is its own copy; a layout failure comes back through the future.
    QFuture<QByteArray> layout = QtConcurrent::run(
        [invoice = std::move(invoice), profile = std::move(profile), options = std::move(options), assets = std::move(assets)] {
            return layoutInvoicePdf(invoice, profile, options, assets);
        });
    co_return co_await std::move(layout);
}

} // namespace quorvane
