#pragma once

// The company-wide list of what the drivers' phones report and what waits for a dispatcher, as
// the backend collects it, with the texts and actions of each row.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr TextPair kDriverStatusUnavailable{"Driver status is unavailable. Retry.",
    "Статусът на шофьора е недостъпен. Опитайте отново."};

// One outstanding action, kept as the backend sent it.
struct DriverAttentionRow {
    Json data = Json::object();

    QString id() const;
    QString kind() const;
    QString state() const;
    QString tripId() const;
    // `trip_number` as text, a number as its digits.
    QString tripNumber() const;
    QString workerName() const;
    QString note() const;
    std::optional<Instant> occurredAt() const;
};

// FormatError when the reply is not an array of objects.
QList<DriverAttentionRow> driverAttentionRowsFrom(const Json& reply);

TextPair attentionRowDescription(const QString& kind, const QString& state);
TextPair problemKindLabel(const QString& state);
// Whole minutes from `occurredAt` to `now`, truncated toward zero, kept within 0 … 999999.
qint64 attentionAgeMinutes(Instant occurredAt, Instant now);

struct AttentionRowActions {
    bool recordResolution = false;
    bool retryFinance = false;
    // The driver's note is shown only for problems, unlock requests and documents.
    bool showsNote = false;
};
AttentionRowActions attentionRowActions(const DriverAttentionRow& row);

// An instant in the computer's local time as the language writes a numeric date (CLDR yMd) and
// a 24-hour time of hours and minutes, with seconds when asked: "12/17/2026 14:05",
// "17.12.2026 г. 14:05".
QString driverAppDateTime(Instant instant, Language language, bool withSeconds = false);

// At least five characters after trimming; the trimmed text, or none.
std::optional<QString> acceptedReason(const QString& typed);

QCoro::Task<QList<DriverAttentionRow>> loadDriverAttention(BackendClient& client);
QCoro::Task<void> resolveDriverProblem(BackendClient& client, QString id, QString resolution);
QCoro::Task<void> retryDriverFinanceFollowup(BackendClient& client, QString id);

} // namespace quorvane
