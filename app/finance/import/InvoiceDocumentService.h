#pragma once

// The invoice document service of the account: the company profile and the three invoicing
// preferences its documents are laid out with, and the one picture-to-PDF conversion the imports
// store their photos with. Until the company profile has loaded (and when there is none, or it
// failed) it carries a placeholder profile, "Your Company".

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/models/CompanyRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceDocumentService {
public:
    InvoiceDocumentService(Instant madeAt, QString paymentMethod, bool showAmountInWords, bool showPaymentTerms);

    // The loaded profile, else the placeholder (id "default", VAT number "N/A", "Your Company",
    // country "XX", valid, updated when the service was made).
    const CompanyProfile& companyProfile() const { return m_profile ? *m_profile : m_placeholder; }
    void setLoadedProfile(std::optional<CompanyProfile> profile) { m_profile = std::move(profile); }
    // "cash", "bank_transfer" or "none".
    const QString& paymentMethod() const { return m_paymentMethod; }
    bool showAmountInWords() const { return m_showAmountInWords; }
    bool showPaymentTerms() const { return m_showPaymentTerms; }

    // A photo or scan as a one-page A4 PDF inside 2 cm margins, made on the application's one
    // background runner; ArgumentError in the user's language when the bytes are no picture.
    QCoro::Task<QByteArray> convertImageToPdf(QByteArray image, Language language) const;

private:
    CompanyProfile m_placeholder;
    std::optional<CompanyProfile> m_profile;
    QString m_paymentMethod;
    bool m_showAmountInWords = true;
    bool m_showPaymentTerms = true;
};

// Built on its first read; the profile is read once and carried when it arrives.
extern const Provider<std::shared_ptr<InvoiceDocumentService>> invoiceDocumentServiceProvider;

} // namespace quorvane
