#pragma once

// What the link banner of a stored note says about its original invoice, and the look-up behind
// it, made once per number rather than on every repaint.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/OriginalInvoiceLookup.h"

#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// "Invoice N does not exist in the app yet. This <word> will be saved as an unlinked document. …"
QString originalInvoiceNotFoundText(const QString& number, const QString& documentWord, Language language);

QString unlinkedNoteClassificationText(std::optional<PaymentType> paymentType, Language language);
QString linkedInvoiceKindLabel(PaymentType paymentType, Language language);
QString linkedInvoiceStatusLabel(InvoiceStatus status, Language language);

struct OriginalInvoiceBannerContent {
    enum class State { unlinked, loading, notFound, linked };
    State state = State::unlinked;
    QString title;
    QString text;
    friend bool operator==(const OriginalInvoiceBannerContent&, const OriginalInvoiceBannerContent&) = default;
};

// `found` is the look-up's answer for the trimmed number (none while it runs); several invoices
// under the number count as none found.
OriginalInvoiceBannerContent originalInvoiceBannerContent(const std::optional<QString>& originalInvoiceNumber,
    std::optional<PaymentType> paymentType, const std::optional<InvoiceNumberLookup>& found, Language language);

// The banner's look-up: a number already answered is not asked again; an answer for a number
// that has since changed is dropped.
class OriginalInvoiceBannerLookup {
public:
    explicit OriginalInvoiceBannerLookup(OriginalInvoiceLookup& lookup) : m_lookup(lookup) {}

    // Answers the look-up for the trimmed number (a failure counts as not found).
    QCoro::Task<InvoiceNumberLookup> resolve(QString number);
    const std::optional<InvoiceNumberLookup>& answerFor(const QString& number) const;
    int lookupsMade() const { return m_lookups; }

private:
    OriginalInvoiceLookup& m_lookup;
    QString m_number;
    std::optional<InvoiceNumberLookup> m_answer;
    std::uint64_t m_generation = 0;
    int m_lookups = 0;
    // Valid while the look-up lives; declared last.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
