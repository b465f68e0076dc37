#pragma once

// The banner of a stored note that tells whether its original invoice is linked, not found, or
// not entered (then how the note is classified). The number is looked up once when the banner is
// made, not on every repaint; an answer that arrives after the banner is gone changes nothing.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "finance/notes/OriginalInvoiceBanner.h"
#endif

#include <QFrame>

#include <memory>
#include <optional>

class QLabel;

namespace quorvane {

class OriginalInvoiceLookup;

class OriginalInvoiceLinkBanner : public QFrame {
    Q_OBJECT
public:
    OriginalInvoiceLinkBanner(std::optional<QString> originalInvoiceNumber, std::optional<PaymentType> paymentType,
        OriginalInvoiceLookup& lookup, QWidget* parent = nullptr);
    ~OriginalInvoiceLinkBanner() override;

    const OriginalInvoiceBannerContent& content() const { return m_content; }
    int lookupsMade() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void present(const std::optional<InvoiceNumberLookup>& found);
    std::optional<QString> m_number;
    std::optional<PaymentType> m_paymentType;
    std::unique_ptr<OriginalInvoiceBannerLookup> m_lookup;
    std::optional<InvoiceNumberLookup> m_found;
    OriginalInvoiceBannerContent m_content;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace quorvane
