/*
 * Keeps the state around one invoice form: the last saved invoice, the linked customer, the
 * running work and the moment the preview is due. Typed changes and the methods that fill fields
 * start a debounce timer that ends in previewRequested with a rising revision number. Unsaved
 * changes are found by comparing the fields with a snapshot, so values that the editor fills in by
 * itself must be in place before the snapshot is taken. Other changes of state are announced
 * through stateChanged.
 */
#include "finance/editor/InvoiceEditorController.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/EuVatRateTable.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "partners/api/MatchingNormalForms.h"

#include <algorithm>
#include <chrono>

#include <qcoro/qcorotimer.h>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
// Wait between the last change and the preview, so that a burst of typing does not ask for a
// preview at each key.
constexpr Clock::Duration previewDebounce{300};
} // namespace

// The saved invoice and the pending flag are initialised from m_setup, because the parameter has
// been moved from by then; m_setup must therefore be declared before them.
InvoiceEditorController::InvoiceEditorController(InvoiceEditorFields& fields, Clock& clock, Setup setup,
    QObject* parent)
    : QObject(parent), m_fields(fields), m_clock(clock), m_setup(std::move(setup)),
      m_savedInvoice(m_setup.savedInvoice), m_pendingOriginalDocument(m_setup.hasPendingOriginalDocument)
{
    // Every typed change reaches the preview through the debounce.
    for (InvoiceEditorText* text : m_fields.texts())
        connect(text, &InvoiceEditorText::changed, this, [this] { schedulePreviewRefresh(); });
    connect(&m_fields.clientVatNumber, &InvoiceEditorText::changed, this, [this] { fillEikFromVatNumber(); });
    fillEikFromVatNumber();
    // Taken after the fill above, so an EIK derived from the VAT number does not make a freshly
    // opened invoice look changed.
    m_savedSnapshot = m_fields.snapshot();
}

InvoiceEditorController::~InvoiceEditorController() = default;

void InvoiceEditorController::applyCompanyDefaults(const QString& homeCurrency, std::optional<double> storedTaxRate,
    const QString& countryCode)
{
    if (!homeCurrency.isEmpty())
        m_fields.homeCurrency = homeCurrency;
    // A saved invoice takes over the home currency only; its own currency and tax rate stay as
    // they were stored.
    if (m_setup.savedInvoice)
        return;
    if (!homeCurrency.isEmpty())
        m_fields.selectedCurrency = homeCurrency;
    // The company's stored rate comes first, then the standard rate of its country, then 20: with
    // no stored rate and a country the table does not know, the field gets 20.
    const double rate = storedTaxRate ? *storedTaxRate : EuVatRateTable::standardRateFor(countryCode).value_or(20);
    m_fields.defaultTaxRateText = decimalText(rate);
    // When a home currency was passed, both were just made equal, so this test matters only for an
    // empty one: an invoice in another currency then keeps its tax rate.
    if (m_fields.selectedCurrency == m_fields.homeCurrency)
        m_fields.taxRate.setText(m_fields.defaultTaxRateText);
    schedulePreviewRefresh();
}

void InvoiceEditorController::applyDefaultQuantityType(InvoiceQuantityType type)
{
    m_fields.defaultQuantityType = type;
    if (m_setup.savedInvoice || m_fields.lineItems.size() != 1)
        return;
    const LineItemDraft& only = m_fields.lineItems.first();
    // Untouched means no id, description or item type, a price of 0 and a quantity of 1. A line
    // with anything entered keeps its quantity type.
    const bool untouched = !only.id && only.description.isEmpty() && only.itemType.value_or(QString()).isEmpty()
        && only.unitPrice == 0 && only.quantity == 1;
    if (untouched)
        m_fields.lineItems.first().quantityType = type;
}

void InvoiceEditorController::fillEikFromVatNumber()
{
    // An EIK already present is never replaced, so editing the VAT number later does not change
    // it.
    if (!m_fields.clientEik.text().trimmed().isEmpty())
        return;
    const std::optional<QString> eik = eikFromBulgarianVat(m_fields.clientVatNumber.text().trimmed());
    if (!eik)
        return;
    m_fields.clientEik.setText(*eik);
    schedulePreviewRefresh();
}

QCoro::Task<> InvoiceEditorController::prepare()
{
    // The ticket tells after each await whether the controller still exists; members must not be
    // read before it is tested.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    m_preparing = true;
    // Cleared at the start, so that a second attempt after a failure counts as running again.
    m_preparationFailure = nullptr;
    emit stateChanged();
    std::exception_ptr failure;
    try {
        if (m_setup.prepare) {
            QCoro::Task<void> reading = m_setup.prepare();
            co_await reading;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // The end is told from a turn of its own: the preparation may have been resumed inside a
    // provider's notification, and the page builds its form anew when it hears of the end.
    QCoro::Task<> turning = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turning;
    if (!alive)
        co_return;
    m_preparationFailure = failure;
    // After a failure m_preparing stays true beside the stored exception. isBusy and
    // hasUnsavedChanges read the two together to tell a failed preparation from a running one.
    if (!failure) {
        m_preparing = false;
        // What the preparation filled in becomes the baseline and is not reported as a user's
        // change.
        retakeSnapshot();
    }
    emit stateChanged();
}

void InvoiceEditorController::startPreparation()
{
    startOwnedTask(this, u"invoiceEditorPreparation"_s, [this] { return prepare(); });
}

// Empty without a failure. A describer given in the setup takes precedence over the general
// failure text.
QString InvoiceEditorController::preparationError(Language language) const
{
    if (!m_preparationFailure)
        return {};
    if (m_setup.describeFailure)
        return m_setup.describeFailure(m_preparationFailure, language);
    return failureText(m_preparationFailure);
}

void InvoiceEditorController::setSavedInvoice(const Invoice& invoice, bool storedOriginalDocument)
{
    m_savedInvoice = invoice;
    m_fields.applySavedInvoice(invoice);
    // If the original document was not stored, the flag stays set and hasUnsavedChanges remains
    // true although the fields match the snapshot.
    if (storedOriginalDocument)
        m_pendingOriginalDocument = false;
    retakeSnapshot();
    emit stateChanged();
}

void InvoiceEditorController::retakeSnapshot()
{
    m_savedSnapshot = m_fields.snapshot();
}

bool InvoiceEditorController::hasUnsavedChanges() const
{
    // A running preparation counts as unsaved, since there is no final baseline to compare with
    // yet. After a failed one only a pending original document counts.
    if (m_preparing)
        return m_preparationFailure ? m_pendingOriginalDocument : true;
    if (m_pendingOriginalDocument)
        return true;
    return m_savedSnapshot && m_fields.snapshot() != *m_savedSnapshot;
}

bool InvoiceEditorController::isBusy() const
{
    return m_printing || m_loadingLinkedWorkOrders || (m_preparing && !m_preparationFailure);
}

void InvoiceEditorController::setPrinting(bool printing)
{
    // An unchanged value sends no signal, which spares listeners a needless update.
    if (m_printing == printing)
        return;
    m_printing = printing;
    emit stateChanged();
}

void InvoiceEditorController::setLoadingLinkedWorkOrders(bool loading)
{
    if (m_loadingLinkedWorkOrders == loading)
        return;
    m_loadingLinkedWorkOrders = loading;
    emit stateChanged();
}

void InvoiceEditorController::schedulePreviewRefresh()
{
    m_previewTimer = m_clock.startTimer(previewDebounce, [this] { bumpDocumentRevision(); });
}

void InvoiceEditorController::flushPreview()
{
    // The waiting timer is let go first, because this call already delivers the refresh it was set
    // for.
    m_previewTimer = {};
    bumpDocumentRevision();
}

void InvoiceEditorController::bumpDocumentRevision()
{
    // Raised before the signal, so each request carries a new number and a receiver can tell a
    // later one from an earlier one.
    ++m_documentRevision;
    emit previewRequested(m_documentRevision);
}

void InvoiceEditorController::selectCustomer(const Customer& customer)
{
    m_fields.applyCustomer(customer);
    // Marks the customer as chosen from the list, which lets the registration after saving
    // overwrite its stored values with those of the invoice.
    m_customerLink = {customer.id, true};
    schedulePreviewRefresh();
}

void InvoiceEditorController::clearClient()
{
    m_fields.clearClientFields();
    // Without dropping the link, the next client typed would still be tied to the former customer.
    m_customerLink = {};
    schedulePreviewRefresh();
}

int InvoiceEditorController::addLinesFromWorkOrders(const QList<Trip>& workOrders, const WorkOrderLineOptions& options,
    bool skipLines)
{
    // The result is the growth of this list: of three work orders passed, one of them already
    // linked, 2 are reported.
    const qsizetype before = m_fields.selectedTrips.size();
    if (workOrders.isEmpty())
        return 0;
    if (!m_setup.savedInvoice) {
        addWorkOrdersToNewInvoice(workOrders, options);
    } else {
        for (const Trip& workOrder : workOrders) {
            // The search covers the growing list, so a work order passed twice is also linked
            // once.
            const bool linked = std::any_of(m_fields.selectedTrips.cbegin(), m_fields.selectedTrips.cend(),
                [&](const Trip& trip) { return trip.id == workOrder.id; });
            if (!linked)
                m_fields.selectedTrips.append(workOrder);
        }
        m_fields.refreshWorkOrderNumbers();
        if (!skipLines && m_fields.paymentType == PaymentType::debit)
            m_fields.lineItems = TripInvoiceDraftBuilder::mergeWorkOrderLines(
                m_fields.lineItems, workOrders, options, m_fields.paymentType, m_fields.selectedCurrency);
        schedulePreviewRefresh();
    }
    emit stateChanged();
    return int(m_fields.selectedTrips.size() - before);
}

void InvoiceEditorController::addWorkOrdersToNewInvoice(const QList<Trip>& workOrders, const WorkOrderLineOptions& options)
{
    // Leaves out work orders already linked and repeats within the same call, so none gets a
    // second line.
    QList<Trip> fresh;
    for (const Trip& workOrder : workOrders) {
        const auto same = [&](const Trip& trip) { return trip.id == workOrder.id; };
        if (std::none_of(m_fields.selectedTrips.cbegin(), m_fields.selectedTrips.cend(), same)
            && std::none_of(fresh.cbegin(), fresh.cend(), same))
            fresh.append(workOrder);
    }
    if (fresh.isEmpty())
        return;
    // Must be decided before the loop, which fills selectedTrips and would make this always false.
    const bool fillClient = m_fields.selectedTrips.isEmpty() && m_fields.clientName.text().isEmpty();
    for (const Trip& workOrder : fresh) {
        m_fields.selectedTrips.append(workOrder);
        addWorkOrderLine(workOrder, options);
        // The first work order with a term of its own decides it; later ones only while the term
        // is still the default.
        if (workOrder.paymentTermDays && m_fields.paymentTerms.text() == u"30"_s) {
            // With the term at 30 and work orders of 45 and 60 days, the first sets 45 and the
            // second no longer finds 30, so 45 stays. The due date is then derived from the new
            // term.
            m_fields.paymentTerms.setText(QString::number(*workOrder.paymentTermDays));
            m_fields.applyPaymentTermDueDate();
        }
    }
    m_fields.refreshWorkOrderNumbers();
    if (fillClient)
        fillClientNameFromWorkOrder(fresh.first());
    schedulePreviewRefresh();
}

void InvoiceEditorController::addWorkOrderLine(const Trip& workOrder, const WorkOrderLineOptions& options)
{
    // For other payment types the work order is still linked by the caller, but adds no line.
    if (m_fields.paymentType != PaymentType::debit)
        return;
    LineItemDraft line =
        TripInvoiceDraftBuilder::buildWorkOrderLine(workOrder, options, m_fields.paymentType, m_fields.selectedCurrency);
    // A blank first line is replaced, so the invoice does not begin with an empty row above the
    // work order's line.
    if (!m_fields.lineItems.isEmpty() && TripInvoiceDraftBuilder::isReplaceableBlankLine(m_fields.lineItems.first()))
        m_fields.lineItems.first() = line;
    else
        m_fields.lineItems.append(line);
}

void InvoiceEditorController::fillClientNameFromWorkOrder(const Trip& workOrder)
{
    const QString name = workOrder.customerName.value_or(QString());
    if (!name.isEmpty())
        m_fields.clientName.setText(name);
}

// Links the work order without adding invoice lines; one already linked changes nothing and sends
// no signal.
void InvoiceEditorController::linkWorkOrder(const Trip& trip)
{
    for (const Trip& linked : m_fields.selectedTrips) {
        if (linked.id == trip.id)
            return;
    }
    m_fields.selectedTrips.append(trip);
    m_fields.refreshWorkOrderNumbers();
    schedulePreviewRefresh();
    emit stateChanged();
}

void InvoiceEditorController::unlinkWorkOrder(const QString& tripId)
{
    m_fields.selectedTrips.removeIf([&](const Trip& trip) { return trip.id == tripId; });
    // Lines that carry this work order's id go with it; lines without a tripId stay.
    m_fields.lineItems.removeIf([&](const LineItemDraft& line) { return line.tripId && *line.tripId == tripId; });
    m_fields.refreshWorkOrderNumbers();
    schedulePreviewRefresh();
    emit stateChanged();
}

void InvoiceEditorController::currencyFromVat(const QString& vatText)
{
    // The first two characters are taken as the country, BG from BG123 for example; a shorter text
    // leaves the currency alone.
    if (vatText.size() >= 2)
        m_fields.selectCurrency(vatCountryCurrency(QStringView(vatText).left(2)));
}

// Values the customer lacks clear their fields here, unlike in applyViesResult. The e-mail, the
// VAT number and the customer link are not set by this method.
void InvoiceEditorController::applyStoredCustomer(const Customer& customer, const QString& vatText)
{
    const auto orEmpty = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    m_fields.clientName.setText(customer.name);
    m_fields.clientAddress.setText(orEmpty(customer.address));
    m_fields.clientEik.setText(orEmpty(customer.eik));
    m_fields.clientPhoneNumber.setText(orEmpty(customer.phoneNumber));
    m_fields.iban.setText(orEmpty(customer.iban));
    currencyFromVat(vatText);
    schedulePreviewRefresh();
}

// Returns false and changes nothing when the answer belongs to a number no longer in the field.
bool InvoiceEditorController::applyViesResult(const QString& address, const QString& name,
    const std::optional<QString>& eik, const QString& checkedVat)
{
    // The user may have typed another number while VIES answered.
    if (m_fields.clientVatNumber.text().trimmed() != checkedVat)
        return false;
    // An empty part of the answer keeps what the form already holds, so a reply without an address
    // does not erase a typed one.
    if (!address.isEmpty())
        m_fields.clientAddress.setText(address);
    if (!name.isEmpty())
        m_fields.clientName.setText(name);
    if (eik)
        m_fields.clientEik.setText(*eik);
    currencyFromVat(checkedVat);
    schedulePreviewRefresh();
    return true;
}

} // namespace quorvane
