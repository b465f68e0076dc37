#pragma once

// The Baumit tariff as the backend keeps it: per plant, destinations with dated base and toll
// prices in euro cents. An unknown amount is none, never 0.

#include "core/runtime/Json.h"
#include "domain/catalogue/TariffEnums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct BaumitTariffVersion {
    // The first day the prices apply (the backend keeps a calendar day).
    QDate validFrom;
    std::optional<qint64> baseCents;
    std::optional<qint64> tollCents;
    qint64 revision = 0;
    QDateTime updatedAt;
};

struct BaumitDestinationPrice {
    QString name;
    std::optional<qint64> baseCents;
    std::optional<qint64> tollCents;
    std::optional<qint64> totalCents;
};

struct BaumitDestination {
    QString id;
    BaumitPlant plant = BaumitPlant::elinPelin;
    QString name;
    qint64 revision = 0;
    // Newest first; no two share a day.
    QList<BaumitTariffVersion> versions;

    // The version in force on the local day of `date`, none when every version starts later.
    std::optional<BaumitTariffVersion> versionOn(const QDate& day) const;
    BaumitDestinationPrice priceOn(const std::optional<QDate>& day) const;
};

struct BaumitTariffCatalogue {
    // Both plants, in the order of the document.
    QList<BaumitDestination> destinations;
};

// FormatError "invalid-baumit-tariff" for a negative amount; a missing key, a wrong JSON type or
// an unreadable date fails too.
BaumitTariffVersion parseBaumitTariffVersion(const Json& object);
BaumitDestination parseBaumitDestination(const Json& object);
// The answer of get_baumit_tariff_catalogue for `tariffCompanyId`: FormatError
// "invalid-baumit-tariff-company" for another company's document, "invalid-baumit-tariff-catalogue"
// when a destination is another company's, unrevised, unnamed, repeated (by id, or by plant and
// key) or has an unrevised or repeated version.
BaumitTariffCatalogue parseBaumitTariffCatalogue(const Json& document, const QString& tariffCompanyId);

// A catalogue ready to be filtered as the user types: each destination's key and the order by name
// are worked out once, not again for every character.
class BaumitDestinationSearch {
public:
    explicit BaumitDestinationSearch(BaumitTariffCatalogue catalogue);

    const BaumitTariffCatalogue& catalogue() const { return m_catalogue; }
    // The destinations of `plant` whose key holds the normalised `query` (all when it is empty),
    // only those without a total on `day` when `incompleteOnly`, sorted by name.
    QList<BaumitDestination> filter(BaumitPlant plant, const QString& query, const QDate& day, bool incompleteOnly) const;

private:
    BaumitTariffCatalogue m_catalogue;
    // Indexes into the catalogue's destinations, by name.
    QList<qsizetype> m_byName;
    QStringList m_keys;
};

// 1790 -> "17.90"; none -> "".
QString formatCentsForEdit(std::optional<qint64> cents);
bool isValidTariffCents(qint64 cents);
// An amount as the procedures take it: the cents, or null when unknown.
Json centsToJson(const std::optional<qint64>& cents);

} // namespace quorvane
