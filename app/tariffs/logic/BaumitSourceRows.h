#pragma once

// The Baumit order table, one row per unloading stop: from pasted delimited text or from the
// model's transcription of a screenshot. Rows with bad values are kept; their problems keep the
// order they fall into from being saved.

#include "core/runtime/Json.h"
#include "domain/catalogue/TariffEnums.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct BaumitSourceRow {
    int index = 0;
    QString loadingDate;
    QString transportGroup;
    QString client;
    QString plant;
    QString city;
    QString truckPlate;
    QString driverName;
    QString driverPhone;

    std::optional<BaumitPlant> plantValue() const;
    std::optional<QDate> loadingDateValue() const;
    QList<BaumitSourceField> problems() const;
    bool isValid() const { return problems().isEmpty(); }
    // "yyyy-MM-dd|plant|group", or "invalid:<index>" when one of the three does not read.
    QString groupKey() const;

    friend bool operator==(const BaumitSourceRow&, const BaumitSourceRow&) = default;
};

std::optional<BaumitPlant> parseBaumitPlant(const QString& text);
std::optional<QDate> parseBaumitLoadingDate(const QString& text);
// The field a header cell names, empty when none.
QString baumitColumnForHeader(const QString& cell);
// Cells trimmed, blank rows dropped; FormatError "unclosed-quote".
QList<QStringList> splitDelimitedText(const QString& text, QChar delimiter);
BaumitSourceRow baumitSourceRowFromMap(const QHash<QString, QString>& cells, int index);
// FormatError "table-too-large", "invalid-table", "missing-columns", "unknown-column-order",
// "empty-table" or "unclosed-quote".
QList<BaumitSourceRow> parseBaumitPastedTable(const QString& text);
// FormatError "invalid-ocr-rows", "invalid-ocr-row" or "invalid-ocr-source-order".
QList<BaumitSourceRow> readBaumitRowsFromModelReply(const Json& reply);
Json baumitRowsResponseSchema();

} // namespace quorvane
