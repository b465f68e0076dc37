#pragma once

// What the driver of a work order is told, in Bulgarian or English: the labels, which goods belong
// to which stop, how times, numbers and rich text are written, and the plain text the dispatcher
// copies into a messenger.

#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The label in "bg" or "en" (another code falls back to "en"); an unknown key gives the key.
QString driverInstructionsLabel(const QString& key, const QString& language);
QStringList driverInstructionsLabelKeys();
// English for exactly "en", Bulgarian for any other code.
QString driverPackagingLabel(GoodsSubType subType, const QString& language);
// "kg" / "кг", "t" / "т", as driverPackagingLabel picks its language.
QString driverWeightUnit(WeightUnit unit, const QString& language);

class DriverInstructionsDocument {
public:
    DriverInstructionsDocument(Trip trip, QString language, QString companyName, std::optional<Instant> generatedAt);

    QString label(const QString& key) const { return driverInstructionsLabel(key, m_language); }
    // The name of a stop's kind: "Loading", "Unloading", "Midpoint" or "Stop".
    QString stopLabel(TripActivityType type) const;
    // One list per stop: a loading stop's goods come on board, an unloading stop without its own
    // list unloads everything on board.
    QList<QList<Goods>> goodsPerStop() const;
    QList<Goods> unassignedGoods() const;
    QString stopTimeText(const TripActivity& stop, bool withTimeLabel = true) const;
    static QString htmlToText(const std::optional<QString>& html);
    static QString singleLineAddress(const QString& address);
    static QString formatNumber(double value);
    static QString dimensionsText(const Goods& goods);
    QString goodsText(const QList<Goods>& goods, const QString& headingKey = QStringLiteral("goods")) const;
    QString plainText() const;

    const Trip& trip() const { return m_trip; }
    const QString& language() const { return m_language; }
    const QString& companyName() const { return m_companyName; }
    const std::optional<Instant>& generatedAt() const { return m_generatedAt; }

private:
    Trip m_trip;
    QString m_language;
    QString m_companyName;
    std::optional<Instant> m_generatedAt;
};

} // namespace quorvane
