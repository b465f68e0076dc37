#pragma once

// What other areas add to the finance screens and data, one point for each module that offers it.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QWidget;

namespace quorvane {

// A text field of the invoice editor's client block, made by the area that owns its suggestions.
struct InvoiceClientTextField {
    QWidget* widget = nullptr;
    QLineEdit* input = nullptr;
    // Shows a text the form set itself (a cleared client, a chosen customer).
    std::function<void(const QString& text)> setText;
    // The MOL field only: the stored customer whose MOLs it offers (none: no suggestions).
    std::function<void(const std::optional<QString>& customerId)> setCustomerId;
};

// The cached views of the dashboards and reports (given the account's container) that read the
// finance documents, invalidated when those changed; the finance module implements it for the
// Finance tab's figures. Without it only the document lists reload.
class FinanceDependentViews {
public:
    virtual ~FinanceDependentViews() = default;
    virtual void invalidate(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<FinanceDependentViews> financeDependentViewsPoint{"financeDependentViews"};

// The invoice editor's client block with the company's customers; the partners module implements
// it. Without it both are plain text fields.
class InvoiceClientFields {
public:
    virtual ~InvoiceClientFields() = default;
    // The client name with the company's customers as suggestions: every typed or chosen text goes
    // to `typed`, a chosen customer to `chosen`.
    virtual InvoiceClientTextField clientNameField(ProviderContainer& account, const QString& text,
        std::function<void(const QString&)> typed, std::function<void(const Customer&)> chosen, QWidget* parent) const = 0;
    // The MOL with the MOLs used before for the chosen customer, most recent first.
    virtual InvoiceClientTextField molField(ProviderContainer& account, const QString& text,
        std::optional<QString> customerId, std::function<void(const QString&)> typed, QWidget* parent) const = 0;
};

inline const OptionalPoint<InvoiceClientFields> invoiceClientFieldsPoint{"invoiceClientFields"};

// After incoming invoices were stored: the full-service reminders of the trucks they serviced
// start again, with the user's confirmation over `screen`; the fleet module implements it.
// Without it nothing happens.
class FullServiceReminderReset {
public:
    virtual ~FullServiceReminderReset() = default;
    // The number of vehicles reset.
    virtual QCoro::Task<int> resetFullServiceReminders(ProviderContainer& account, QWidget* screen,
        QList<Invoice> invoices) const = 0;
};

inline const OptionalPoint<FullServiceReminderReset> fullServiceReminderResetPoint{"fullServiceReminderReset"};

} // namespace quorvane
