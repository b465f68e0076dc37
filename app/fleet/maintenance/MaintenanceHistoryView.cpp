/*
 * Turns a vehicle's history entries and the company's category names into the texts, icons and
 * totals that its rows and summaries show. The functions keep no state between calls and work from
 * their arguments alone, so no order of calls is needed. A chip's own string is its identity, from
 * which the label and the feed's filter are derived separately. The fuel figures and the
 * refuelling summary share one test for usable numbers and one dash for those that are not.
 */
#include "fleet/maintenance/MaintenanceHistoryView.h"

#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "domain/catalogue/FleetEnums.h"
#include "fleet/logic/MaintenanceLabels.h"

#include <QLocale>

#include <cmath>

namespace quorvane {

namespace {

constexpr QStringView kNoFigure{u"—"};

// Infinity would pass a plain greater-than test, so finiteness is checked too; a missing value,
// NaN, zero and negative amounts all count as no figure.
bool positive(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0;
}

QString monthYear(const Instant& at, Language language)
{
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(sofiaCalendarDay(at), QStringLiteral("MMM yyyy"));
}

} // namespace

QStringList maintenanceHistoryChips(const std::optional<QStringList>& categories)
{
    QStringList chips{kHistoryAllCategory.toString()};
    for (const QString& name : categories.value_or(QStringList())) {
        const QString plain = name.trimmed().toLower();
        if (plain.isEmpty() || plain == u"all" || plain == u"other")
            continue;
        // The name goes in untrimmed, as only the comparison uses the cleaned copy; the chip's
        // text later serves as the feed's category.
        chips.append(name);
    }
    chips.append(kHistoryOtherCategory.toString());
    return chips;
}

QString maintenanceHistoryChipLabel(Language language, const QString& chip)
{
    if (chip == kHistoryAllCategory)
        return commonTexts::all.pick(language);
    return localizeCostCategoryName(language, chip);
}

std::optional<QString> maintenanceHistoryCategory(const QString& chip)
{
    if (chip == kHistoryAllCategory)
        return std::nullopt;
    return chip;
}

QString maintenanceHistoryDateRange(const QList<VehicleHistoryEntry>& entries, Language language)
{
    if (entries.isEmpty())
        return {};
    const QString first = monthYear(entries.first().occurredAt, language);
    const QString last = monthYear(entries.last().occurredAt, language);
    // The texts include the year, so March 2023 and March 2024 remain a range, while two days of
    // one month collapse into one text.
    return first == last ? first : first + u" - "_qs + last;
}

QString maintenanceHistoryTitle(const VehicleHistoryEntry& entry, Language language)
{
    // Only a maintenance record whose description equals its category is translated; a missing
    // category counts as empty text. Unknown types keep the description.
    if (entry.source != VehicleMaintenanceHistorySource::maintenanceRecord || entry.description != entry.category.value_or(QString()))
        return entry.description;
    const std::optional<MaintenanceType> type = enumFromStored<MaintenanceType>(entry.description);
    return type ? maintenanceTypeLabel(language, *type) : entry.description;
}

std::optional<QString> maintenanceHistoryCategoryChip(const std::optional<QString>& category, const QString& description,
    Language language)
{
    const QString text = category.value_or(QString()).trimmed();
    if (text.isEmpty() || text.toLower() == description.trimmed().toLower())
        return std::nullopt;
    if (language == Language::bulgarian) {
        // The cost table names its categories in title case ("Full Service"): a stored key in snake
        // case ("full_service") is the same category.
        QStringList words = text.split(u'_', Qt::SkipEmptyParts);
        // Each word is recased for the lookup: "full_service" splits into "full" and "service" and
        // becomes "Full Service".
        for (QString& word : words)
            word = word.left(1).toUpper() + word.mid(1).toLower();
        if (const std::optional<QString> label = invoiceCategoryLabel(language, words.join(u' ')))
            return label;
    }
    if (!text.contains(u'_'))
        return text;
    QString spaced = text;
    spaced.replace(u'_', u' ');
    // The text contains an underscore at this point, so it is not empty and the first character
    // exists.
    spaced[0] = spaced[0].toUpper();
    return spaced;
}

FuelEntryFigures fuelEntryFigures(const VehicleHistoryEntry& entry)
{
    FuelEntryFigures figures{kNoFigure.toString(), kNoFigure.toString(), kNoFigure.toString()};
    if (positive(entry.quantity))
        figures.litres = QString::number(*entry.quantity, 'f', 3) + u" L"_qs;
    if (positive(entry.unitPrice))
        figures.netPrice = QString::number(*entry.unitPrice, 'f', 6) + u' ' + entry.currency + u"/L"_qs;
    if (positive(entry.quantity) && positive(entry.unitPrice))
        figures.total = QString::number(entry.subtotal, 'f', 2) + u' ' + entry.currency;
    return figures;
}

// Litres without a usable price count towards the volume but not the average. With 100 L for
// 120.00 and 50 L unpriced, the group shows 150.000 L, 120.00 and 1.200000 per litre, not
// 0.800000.
QList<RefuellingTotals> refuellingSummary(const QList<VehicleHistoryEntry>& entries)
{
    struct Sums {
        QString currency;
        double litres = 0;
        double pricedLitres = 0;
        double spend = 0;
    };
    QList<Sums> sums;
    for (const VehicleHistoryEntry& entry : entries) {
        if (entry.source != VehicleMaintenanceHistorySource::expenseInvoice)
            continue;
        auto found = std::find_if(sums.begin(), sums.end(), [&](const Sums& s) { return s.currency == entry.currency; });
        if (found == sums.end()) {
            sums.append(Sums{entry.currency});
            // Appending may move the elements, so the iterator is taken again.
            found = sums.end() - 1;
        }
        if (positive(entry.quantity))
            found->litres += *entry.quantity;
        if (positive(entry.quantity) && positive(entry.unitPrice)) {
            found->pricedLitres += *entry.quantity;
            found->spend += entry.subtotal;
        }
    }
    QList<RefuellingTotals> totals;
    for (const Sums& s : sums) {
        QString price = kNoFigure.toString();
        if (s.pricedLitres > 0)
            price = QString::number(s.spend / s.pricedLitres, 'f', 6);
        totals.append({s.currency, QString::number(s.litres, 'f', 3) + u" L"_qs,
            QString::number(s.spend, 'f', 2) + u' ' + s.currency, price + u' ' + s.currency + u"/L"_qs});
    }
    return totals;
}

// The order of the tests decides when several words occur: "tire_service" gives the service icon
// and "adblue fuel" the fuel one. A missing category gets the general icon.
HistoryCategoryIcon maintenanceHistoryCategoryIcon(const std::optional<QString>& category)
{
    const QString lower = category.value_or(QString()).toLower();
    if (lower.contains(u"service"))
        return HistoryCategoryIcon::service;
    if (lower.contains(u"fuel"))
        return HistoryCategoryIcon::fuel;
    if (lower.contains(u"road_tax") || lower.contains(u"toll"))
        return HistoryCategoryIcon::toll;
    if (lower.contains(u"adblue"))
        return HistoryCategoryIcon::drop;
    if (lower.contains(u"tire"))
        return HistoryCategoryIcon::tyre;
    if (lower.contains(u"brake"))
        return HistoryCategoryIcon::brake;
    return HistoryCategoryIcon::handyman;
}

} // namespace quorvane
