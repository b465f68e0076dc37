#pragma once

// The net and gross amounts of foreign-currency rows in the base currency of the exchange-rate
// service, converted once per revision of a row and kept for the life of the account.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ExchangeRateService;

class InvoiceAmountConversionCache : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // An entry belongs to the row's id, update time, currency and amounts: after an edit of any of
    // them the row converts again instead of showing the old figure.
    static QString revisionKey(const Invoice& row);

    // The converted "subtotal" or "total" of this revision of the row.
    std::optional<double> amount(const Invoice& row, QStringView key) const;
    void store(const QString& revisionKey, const QString& key, double amount);
    // False when the id was already running.
    bool mark(const QString& id);
    void unmark(const QString& id);
    bool isRunning(const QString& id) const { return m_running.contains(id); }
    // A cell of `key` starts a conversion: the row has an id in another currency than `base`,
    // none runs for it, and this revision lacks the key.
    bool needsConversion(const Invoice& row, const QString& baseCurrency, QStringView key) const;

signals:
    void changed();

private:
    QHash<QString, QHash<QString, double>> m_amounts;
    QSet<QString> m_running;
};

// The base currency and how an amount reaches it (the exchange-rate service's convert).
struct DisplayCurrencyConverter {
    QString baseCurrency;
    std::function<QCoro::Task<double>(QString from, QString to, double amount)> convert;
    static DisplayCurrencyConverter of(ExchangeRateService& rates);
};

// Gross, then net, through the converter; when that fails, through the row's own rates or the
// fixed table, the net in proportion to the gross. At most one runs per id.
QCoro::Task<void> convertInvoiceAmountsForDisplay(InvoiceAmountConversionCache& cache, DisplayCurrencyConverter converter,
    Invoice row);

} // namespace quorvane
