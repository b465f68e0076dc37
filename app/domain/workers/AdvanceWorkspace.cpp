#include "domain/workers/AdvanceWorkspace.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "domain/workers/Worker.h"

namespace quorvane {

namespace {

using records::RecordJsonException;

// A day from "2025-03-07" or from an ISO date-time (its local calendar day).
QDate advanceDay(const Json& json)
{
    const QString value = records::detail::jsonToText(json);
    if (value.size() == 10) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid())
            return date;
    }
    const auto instant = Instant::parseIso(value);
    if (!instant)
        throw RecordJsonException({}, "is not a date");
    return instant->isUtc() ? instant->toDateTime().toLocalTime().date() : instant->toDateTime().date();
}

} // namespace

} // namespace quorvane

template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AdvanceDayForm, Dependent> {
    static Json write(const QDate& day) { return formatIsoDate(day).toStdString(); }
    static void read(const Json& value, QDate& out) { out = advanceDay(value); }
};

namespace quorvane {

AdvanceWorkspace advanceWorkspaceFromJson(const Json& json)
{
    return records::fromJson<AdvanceWorkspace>(json);
}

Json advanceScheduleEntryToJson(const ScheduleEntry& entry)
{
    return records::toJson(entry);
}

QString formatIsoDate(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<AdvanceWorkspace> AdvancesRepository::loadWorkspace()
{
    Json workspace = co_await m_client.rpc(QStringLiteral("driver_advance_workspace")).execute();
    if (!workspace.is_object())
        throw RecordJsonException("driver_advance_workspace", "is not an object");
    if (auto advances = workspace.find("advances"); advances != workspace.end() && advances->is_array()) {
        const bool hasNote = std::any_of(advances->begin(), advances->end(), [](const Json& a) {
            return a.is_object() && a.contains("note") && !a["note"].is_null();
        });
        if (hasNote) {
            CompanyKeyLoader loader(m_client, m_encryption.service());
            co_await ensureEncryptionReady(loader, QStringLiteral("Advance encryption is unavailable"));
        }
        for (Json& advance : *advances) {
            if (advance.is_object())
                advance = m_encryption.decryptRecordFieldsNow(std::move(advance), driverAdvanceEncryptedFieldSchema());
        }
    }
    co_return advanceWorkspaceFromJson(workspace);
}

} // namespace quorvane
