/*
 * Converts the gross and net of a foreign-currency row and caches both under a key for that
 * revision of the row. A cell asks needsConversion, the coroutine marks the row's id, waits for
 * the converter and stores the figures, and each store signals a change so that cells can read
 * them through amount. The running marks are per id, while the amounts are per revision.
 */
#include "finance/lists/InvoiceAmountConversion.h"

#include "finance/api/ExchangeRateService.h"
#include "finance/lists/InvoiceListDisplay.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

QString InvoiceAmountConversionCache::revisionKey(const Invoice& row)
{
    // The separator keeps neighbouring fields from running together, and 17 significant digits
    // tell any two different doubles apart.
    return row.id.value_or(QString()) + u'\x1f' + (row.updatedAt ? QString::number(row.updatedAt->microsSinceEpoch()) : QString())
        + u'\x1f' + row.currency + u'\x1f' + QString::number(invoiceGrossAmount(row), 'g', 17) + u'\x1f'
        + QString::number(row.subtotal(), 'g', 17);
}

std::optional<double> InvoiceAmountConversionCache::amount(const Invoice& row, QStringView key) const
{
    const auto entry = m_amounts.constFind(revisionKey(row));
    if (entry == m_amounts.constEnd())
        return std::nullopt;
    const auto it = entry->constFind(key.toString());
    return it == entry->constEnd() ? std::nullopt : std::optional(*it);
}

void InvoiceAmountConversionCache::store(const QString& revisionKey, const QString& key, double amount)
{
    m_amounts[revisionKey].insert(key, amount);
    emit changed();
}

bool InvoiceAmountConversionCache::mark(const QString& id)
{
    if (m_running.contains(id))
        return false;
    m_running.insert(id);
    return true;
}

void InvoiceAmountConversionCache::unmark(const QString& id) { m_running.remove(id); }

bool InvoiceAmountConversionCache::needsConversion(const Invoice& row, const QString& baseCurrency, QStringView key) const
{
    // While a conversion runs for the id, an edited revision of the same row also answers false.
    return row.id && row.currency != baseCurrency && !isRunning(*row.id) && !amount(row, key);
}

DisplayCurrencyConverter DisplayCurrencyConverter::of(ExchangeRateService& rates)
{
    // The service is captured by reference and must outlive the converter.
    return {rates.defaultCurrency(), [&rates](QString from, QString to, double amount) {
                return rates.convert(std::move(from), std::move(to), amount);
            }};
}

QCoro::Task<void> convertInvoiceAmountsForDisplay(InvoiceAmountConversionCache& cache, DisplayCurrencyConverter converter,
    Invoice row)
{
    if (!row.id)
        co_return;
    const QString id = *row.id;
    if (!cache.mark(id))
        co_return;
    // The cache can be destroyed during the waits below; this pointer then becomes null and
    // nothing more is written.
    QPointer<InvoiceAmountConversionCache> alive(&cache);
    const QString base = converter.baseCurrency;
    if (row.currency == base) {
        cache.unmark(id);
        co_return;
    }
    const QString key = InvoiceAmountConversionCache::revisionKey(row);
    const double gross = invoiceGrossAmount(row);
    const double net = row.subtotal();
    std::optional<double> convertedGross;
    std::optional<double> convertedNet;
    try {
        // Each task named before its wait: GCC 12 destroys the temporaries (the currency texts) of an
        // awaited full expression twice.
        auto totalTask = converter.convert(row.currency, base, gross);
        const double total = co_await std::move(totalTask);
        auto subtotalTask = converter.convert(row.currency, base, net);
        const double subtotal = co_await std::move(subtotalTask);
        // Assigned only after both waits succeed, so a failure on the net also discards the gross
        // and the pair never mixes two sources of rates.
        convertedGross = total;
        convertedNet = subtotal;
    } catch (const std::exception&) {
        // The row's own rates, else the fixed table: a figure in the base currency either way.
    }
    if (!alive)
        co_return;
    if (!convertedGross) {
        try {
            convertedGross = convertRowAmount(row, gross, base);
            // Gross 120 and net 100 with a converted gross of 60 give a net of 100 × 60 / 120 =
            // 50. A zero gross is handled apart to avoid dividing by zero.
            convertedNet = gross == 0 ? 0.0 : net * *convertedGross / gross;
        } catch (...) {
            // Without this the id would stay marked as running and the row would never convert
            // again.
            cache.unmark(id);
            throw;
        }
    }
    // Both figures are stored before the mark is lifted: the first store already signals, and a
    // cell still lacking its subtotal would otherwise start a second conversion.
    cache.store(key, u"total"_s, *convertedGross);
    cache.store(key, u"subtotal"_s, *convertedNet);
    cache.unmark(id);
}

} // namespace quorvane
