/*
 * Moves values read from a document into the editor's providers, and works out the driver's phone
 * and the forwarder mode for the caller. The payment terms come from the buffer, so it must be
 * filled before they are applied. The customer's and the supplier's terms share one routine and
 * differ only in the pair of providers they write to.
 */
#include "work_orders/editor/ExtractedOrderApplier.h"

#include "core/util/TextHelpers.h"
#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

std::optional<QString> ExtractedOrderApplier::driverPhone(const std::optional<QString>& extractedPhone) const
{
    // A phone of blanks counts as missing, so the picked driver's number is still tried.
    std::optional<QString> phone = trimToNull(extractedPhone);
    if (!phone) {
        if (const std::optional<Worker> driver = m_container.read(editorDriverProvider))
            phone = trimToNull(driver->phone);
    }
    if (!phone)
        return std::nullopt;
    return digitsAndPlusOnly(*phone);
}

template <typename Choice, typename Custom>
void ExtractedOrderApplier::applyTerms(const Choice& choice, const Custom& custom)
{
    if (!m_buffer.paymentTerms)
        return;
    if (*m_buffer.paymentTerms == u"custom") {
        bool ok = false;
        const qint64 days = m_buffer.customPaymentDays.trimmed().toLongLong(&ok);
        // Checked before either provider is written, so choice and days cannot end up half
        // changed.
        if (!ok)
            return;
        m_container.set(choice, std::optional<QString>(u"custom"_qs));
        m_container.set(custom, std::optional<qint64>(days));
        return;
    }
    m_container.set(choice, m_buffer.paymentTerms);
    // Clears the days of an earlier custom choice, which would otherwise stay beside a fixed term.
    m_container.set(custom, std::optional<qint64>());
}

void ExtractedOrderApplier::applyPaymentTerms()
{
    applyTerms(editorPaymentTermsProvider, editorCustomPaymentTermsProvider);
}

void ExtractedOrderApplier::applySupplierPaymentTerms()
{
    applyTerms(editorSupplierPaymentTermsProvider, editorCustomSupplierPaymentTermsProvider);
}

bool ExtractedOrderApplier::forwarderMode(TripOcrOrderMode mode) const
{
    switch (mode) {
    case TripOcrOrderMode::carrier:
        return false;
    case TripOcrOrderMode::forwarder:
        return true;
    default:
        return m_container.read(editorIsForwarderProvider);
    }
}

} // namespace quorvane
