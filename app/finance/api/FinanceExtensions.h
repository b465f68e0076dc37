#pragma once

// What other areas add to the finance data: each owning area's module fills its part
// (AppModules::extend).

#include "core/runtime/ProviderContainer.h"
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

struct FinanceExtensions {
    // Each invalidates the cached views of a dashboard or report (given the account's container)
    // when finance documents changed.
    QList<std::function<void(ProviderContainer& account)>> financeViews;
    // The invoice editor's client name with the company's customers as suggestions: every typed
    // or chosen text goes to `typed`, a chosen customer to `chosen`. Empty: a plain text field.
    std::function<InvoiceClientTextField(ProviderContainer& account, const QString& text,
        std::function<void(const QString&)> typed, std::function<void(const Customer&)> chosen, QWidget* parent)>
        clientNameField;
    // The editor's MOL with the MOLs used before for the chosen customer, most recent first.
    // Empty: a plain text field.
    std::function<InvoiceClientTextField(ProviderContainer& account, const QString& text,
        std::optional<QString> customerId, std::function<void(const QString&)> typed, QWidget* parent)>
        molField;
    // After incoming invoices were stored: the full-service reminders of the trucks they serviced
    // start again, with the user's confirmation over `screen`; the number of vehicles reset.
    // Empty: nothing happens.
    std::function<QCoro::Task<int>(ProviderContainer& account, QWidget* screen, QList<Invoice> invoices)>
        resetFullServiceReminders;
};

extern const Provider<FinanceExtensions> financeExtensionsProvider;

} // namespace quorvane
