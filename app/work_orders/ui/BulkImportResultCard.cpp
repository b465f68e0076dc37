/*
 * Draws one import row as a card and supplies the colour and count pill that the overview uses
 * too. The constructor, a new row and a language change all end in rebuild(), which draws the
 * whole card from the stored row. An attached document leads to the lines of
 * bulkImportSuccessLines(); everything else takes the failure branch, which adds the saved order
 * and a Retry button when there is a pending document. Retry only calls the callback and changes
 * nothing in the card: its outcome shows once a new row is set or the card is made anew.
 */
#include "work_orders/ui/BulkImportResultCard.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace bulkImportTexts {
constexpr TextPair savedNotAttached{
    "Work order saved. Its source document still needs to be attached. Retry to use the same saved order.",
    "Заявката е запазена. Изходният документ все още не е прикачен. Повторният опит използва същата запазена заявка."};
constexpr TextPair workOrderNumber{"Work Order #", "Заявка #"};
constexpr TextPair savedId{"Saved order ID", "ID на запазената заявка"};
constexpr TextPair retry{"Retry attachment", "Повторно прикачване"};
constexpr TextPair supplierRef{"Supplier Ref", "Реф. доставчик"};
constexpr TextPair activities{"Activities", "Активности"};
constexpr TextPair addressReview{"Address review", "Преглед на адресите"};
} // namespace bulkImportTexts

// Set during static initialisation; the function it calls relies on no other static object, so the
// order of initialisation does not matter.
const QColor kBulkImportSucceeded = bulkImportSucceededColour();
const QString kBulkImportNoValue = QString::fromUtf8("—");

// An absent value and an empty text both give the dash, so a line never ends right after its
// label.
QString bulkImportValueOrDash(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? *value : kBulkImportNoValue;
}

QString bulkImportRgba(const QColor& colour, double opacity)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(int(std::lround(255 * opacity)));
}

QLabel* bulkImportLine(const QString& label, const QString& value, QWidget* parent, const QString& name)
{
    // A label of its own in semi-bold, the value plain: the value stays plain text.
    auto* row = new QLabel(parent);
    row->setObjectName(name);
    row->setTextFormat(Qt::RichText);
    // Label and value are escaped because the label is rich text: a supplier name with "<" or "&"
    // would otherwise be read as markup. Both go into one arg() call, which fills the places in a
    // single pass, so a value that itself contains "%1" stays as it is.
    row->setText(u"<b>%1: </b>%2"_s.arg(label.toHtmlEscaped(), value.toHtmlEscaped()));
    // The same line without markup or escaping, for readers of the widget that need the text as it
    // was given.
    row->setProperty("plainText", label + u": "_s + value);
    row->setWordWrap(true);
    return row;
}

} // namespace

QList<std::pair<QString, QString>> bulkImportSuccessLines(const BulkImportResultRow& row, Language language)
{
    using namespace bulkImportTexts;
    QList<std::pair<QString, QString>> lines;
    // Without a document there is no order to read, and the list is empty. Whether the file is
    // attached is not checked here; the card asks succeeded() before it calls.
    if (!row.pendingDocument)
        return lines;
    const Trip& trip = row.pendingDocument->savedTrip;
    // The test is for presence, not for size: a supplier price of 0 is shown as 0 and does not
    // fall through to the calculated total. With neither source the amount is 0.
    const double amount = trip.supplierPrice ? *trip.supplierPrice
        : trip.pricingConfiguration        ? trip.pricingConfiguration->calculatedTotal
                                           : 0.0;
    // The currency comes from the pricing even when the amount is the supplier price. An order
    // with a supplier price of 850 and no pricing is thus shown in EUR.
    const QString currency = trip.pricingConfiguration && !trip.pricingConfiguration->currency.isEmpty()
        ? trip.pricingConfiguration->currency
        : u"EUR"_s;
    lines.append({workOrderNumber.pick(language), trip.tripNumber});
    lines.append({workOrderSharedTexts::supplier.pick(language), bulkImportValueOrDash(trip.supplierName)});
    lines.append({supplierRef.pick(language), bulkImportValueOrDash(trip.supplierOrderNumber)});
    lines.append({commonTexts::truck.pick(language), trip.truckPlateNumber});
    lines.append({commonTexts::route.pick(language), bulkImportValueOrDash(row.routeSummary)});
    lines.append({workOrderSharedTexts::price.pick(language), formatFixed(amount, 2) + u' ' + currency});
    lines.append({activities.pick(language), QString::number(trip.activities.size())});
    // Only a row with a warning gets this line, so the list has seven entries or eight.
    if (row.warningText)
        lines.append({addressReview.pick(language), *row.warningText});
    return lines;
}

BulkImportResultCard::BulkImportResultCard(BulkImportResultRow row, std::function<void()> retryAttachment, QWidget* parent)
    : QFrame(parent)
    , m_row(std::move(row))
    , m_retry(std::move(retryAttachment))
{
    setObjectName(u"bulkImportResultCard"_s);
    // The layout has to exist before rebuild(), which fetches it through layout() for each new
    // body.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    rebuild();
}

void BulkImportResultCard::setRow(BulkImportResultRow row)
{
    m_row = std::move(row);
    rebuild();
}

void BulkImportResultCard::rebuild()
{
    using namespace bulkImportTexts;
    // Must stay ahead of the widgets below: m_body is null before the first build, and they all
    // take it as their parent.
    const FreshContent fresh(layout(), m_body, this);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool succeeded = m_row.succeeded();
    const QColor status = succeeded ? kBulkImportSucceeded : theme.scheme.error;
    setProperty("succeeded", succeeded);
    // The selector is the object name set in the constructor, which keeps the border and
    // background off the labels inside the card. Renaming the card without changing it here would
    // lose the frame.
    setStyleSheet(u"#bulkImportResultCard { border-radius: 16px; background: %1; border: 1px solid %2; }"_s.arg(bulkImportRgba(status, 0.06), bulkImportRgba(status, 0.2)));

    auto* row = new QHBoxLayout;
    fresh.column()->addLayout(row);
    row->setSpacing(12);
    auto* icon = plainTextLabel(m_body);
    icon->setObjectName(u"bulkImportResultIcon"_s);
    icon->setPixmap(materialIconOf(succeeded ? materialIcon::checkCircle : materialIcon::errorOutline, status, 24).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = new QLabel(m_row.fileName, m_body);
    title->setObjectName(u"bulkImportResultTitle"_s);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    column->addSpacing(4);

    if (succeeded) {
        // The lines are named by position from 0, so the address review, when present, is
        // bulkImportResultLine7. Inserting a line shifts the names after it.
        int i = 0;
        for (const auto& [label, value] : bulkImportSuccessLines(m_row, strings.language()))
            column->addWidget(bulkImportLine(label, value, m_body, u"bulkImportResultLine%1"_s.arg(i++)));
    } else {
        const std::optional<BulkImportPendingDocument>& pending = m_row.pendingDocument;
        // The order itself was saved and only its file is missing, so the card names the order
        // before it shows the error.
        if (pending) {
            auto* saved = new QLabel(strings(savedNotAttached), m_body);
            saved->setObjectName(u"bulkImportResultSavedNote"_s);
            saved->setTextFormat(Qt::PlainText);
            saved->setWordWrap(true);
            column->addWidget(saved);
            column->addSpacing(8);
            column->addWidget(bulkImportLine(strings(workOrderNumber), pending->savedTrip.tripNumber, m_body, u"bulkImportResultNumber"_s));
            auto* id = new QLabel(strings(savedId) + u": "_s + pending->savedTrip.id, m_body);
            id->setObjectName(u"bulkImportResultSavedId"_s);
            id->setTextFormat(Qt::PlainText);
            id->setWordWrap(true);
            // Lets the user copy the ID.
            id->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Limits a wrapped ID to two text lines and 2 pixels, so that a long one cannot
            // stretch the card.
            id->setMaximumHeight(id->fontMetrics().lineSpacing() * 2 + 2);
            column->addWidget(id);
            column->addSpacing(8);
        }
        // The latest attachment error goes before the error of the import, as it tells how the
        // last retry ended. The general text is left for a row that carries neither, so the error
        // line is not skipped.
        const QString error = pending && pending->lastError ? *pending->lastError
            : m_row.errorText                             ? *m_row.errorText
                                                          : strings(commonTexts::operationFailed);
        auto* errorLine = new QLabel(error, m_body);
        errorLine->setObjectName(u"bulkImportResultError"_s);
        errorLine->setTextFormat(Qt::PlainText);
        errorLine->setWordWrap(true);
        errorLine->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        column->addWidget(errorLine);
        if (pending) {
            column->addSpacing(8);
            auto* buttonRow = new QHBoxLayout;
            auto* again = new QPushButton(strings(retry), m_body);
            again->setObjectName(u"bulkImportResultRetry"_s);
            // Needs all three: no attempt running, a document of the current session and a
            // callback. While an attempt runs the button stays visible but disabled, with the
            // spinner beside it instead of its own icon.
            again->setEnabled(!pending->busy && pending->currentSession && m_retry);
            if (pending->busy) {
                QProgressBar* spinner = busySpinner(u"bulkImportResultSpinner"_s, 18, m_body);
                buttonRow->addWidget(spinner);
            } else {
                again->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
            }
            connect(again, &QPushButton::clicked, this, [this] {
                if (m_retry)
                    m_retry();
            });
            buttonRow->addWidget(again);
            buttonRow->addStretch();
            column->addLayout(buttonRow);
        }
    }
    row->addLayout(column, 1);
}

void BulkImportResultCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The texts are fixed when the widgets are made, so a new language needs a rebuild. It waits
    // for the event loop, so that the child widgets are not replaced while the event is still
    // being delivered, and lapses if the card is deleted first.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

OverviewCountPill::OverviewCountPill(const QString& text, const QColor& colour, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(u"overviewCountPill"_s);
    // Keeps the pill at the size of its text and padding, whatever room the host's layout offers.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
    // Styled by type, not by name: a host may name its pills.
    setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 14px; padding: 8px 12px; font-weight: 600; }"_s.arg(
        colour.name(), bulkImportRgba(colour, 0.12)));
}

// Used by the cards as well as by the pill of successful rows, so both change together.
QColor bulkImportSucceededColour()
{
    return QColor(0x4C, 0xAF, 0x50);
}

} // namespace quorvane
