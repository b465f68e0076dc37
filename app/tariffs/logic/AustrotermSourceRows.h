#pragma once

// The Austroterm order table of an e-mail as source rows, one per order block: from a pasted
// table or from the model's transcription of a screenshot. Suspicious values become issue codes
// on the row; only a table that yields no order fails.

#include "core/runtime/Json.h"
#include "tariffs/logic/PastedTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The table's fields in their fixed order: the columns of a table without a header line and the
// properties of the reply schema.
inline const QStringList& austrotermTableFields()
{
    static const QStringList fields{QStringLiteral("city"), QStringLiteral("orderNumber"),
        QStringLiteral("deliveryText"), QStringLiteral("volume"), QStringLiteral("unit"), QStringLiteral("unused"),
        QStringLiteral("company"), QStringLiteral("product"), QStringLiteral("pallets")};
    return fields;
}

struct AustrotermSourceRow {
    int index = 0;
    QString orderNumber;
    QString city;
    QString street;
    QString company;
    QString phone;
    QString deliveryText;
    std::optional<QDate> deliveryDate;
    std::optional<double> volume;
    std::optional<double> pallets;
    // "unreadable-total", "non-volume-unit", "unreadable-line", "total-mismatch",
    // "product-as-recipient", in first-seen order.
    QStringList issues;

    friend bool operator==(const AustrotermSourceRow&, const AustrotermSourceRow&) = default;
};

// The field a header cell names, empty when none.
QString austrotermHeaderField(const QString& cell);
// Never empty: FormatError "table-too-large" above 5,000 rows, "no-austroterm-orders" without orders.
QList<AustrotermSourceRow> buildAustrotermSourceRows(const TextGrid& rows);
QList<AustrotermSourceRow> readPastedAustrotermTable(const QString& text);
// The model's reply, checked first: FormatError "invalid-email-rows", "invalid-email-row",
// "invalid-email-row-order", "invalid-email-annotations" or "invalid-email-annotation".
QList<AustrotermSourceRow> readAustrotermModelReply(const Json& reply);
Json austrotermReplySchema();

} // namespace quorvane
