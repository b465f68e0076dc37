#include "domain/workers/AdvanceWorkspace.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"

#include <cmath>

namespace quorvane {

namespace {

using records::RecordJsonException;

const Json& required(const Json& json, const char* key)
{
    if (!json.is_object())
        throw RecordJsonException({}, "is not an object");
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        throw RecordJsonException(key, it == json.end() ? "is missing" : "is null");
    return *it;
}

QString text(const Json& json, const char* key)
{
    return records::detail::jsonToText(required(json, key));
}

qint64 cents(const Json& json, const char* key)
{
    const Json& value = required(json, key);
    if (!value.is_number())
        records::detail::throwJsonType(value, "a number");
    return value.is_number_float() ? qint64(std::trunc(value.get<double>())) : records::detail::jsonToInteger(value);
}

// A day from "2025-03-07" or from an ISO date-time (its local calendar day).
QDate day(const Json& json, const char* key)
{
    const QString value = text(json, key);
    if (value.size() == 10) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid())
            return date;
    }
    const auto instant = Instant::parseIso(value);
    if (!instant)
        throw RecordJsonException(key, "is not a date");
    return instant->isUtc() ? instant->toDateTime().toLocalTime().date() : instant->toDateTime().date();
}

Instant instant(const Json& json, const char* key)
{
    return records::detail::jsonToInstant(required(json, key));
}

std::optional<Instant> optionalInstant(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return records::detail::jsonToInstant(*it);
}

template<typename T, typename Read>
QList<T> list(const Json& json, const char* key, Read read)
{
    QList<T> out;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw RecordJsonException(key, "is not an array");
    for (const Json& element : *it) {
        if (!element.is_object())
            throw RecordJsonException(key, "holds a value that is not an object");
        out.append(read(element));
    }
    return out;
}

ScheduleEntry scheduleEntry(const Json& json)
{
    return ScheduleEntry{.salaryMonth = day(json, "salary_month"), .amountCents = cents(json, "amount_cents")};
}

} // namespace

AdvanceWorkspace advanceWorkspaceFromJson(const Json& json)
{
    if (!json.is_object())
        throw RecordJsonException({}, "is not an object");
    AdvanceWorkspace workspace;
    workspace.advances = list<DriverAdvance>(json, "advances", [](const Json& a) {
        const auto note = a.find("note");
        return DriverAdvance{.id = text(a, "id"), .workerId = text(a, "worker_id"), .issuedOn = day(a, "issued_on"),
            .amountCents = cents(a, "amount_cents"), .createdAt = instant(a, "created_at"),
            .revision = cents(a, "revision"),
            .note = note == a.end() || note->is_null() ? std::nullopt
                                                       : std::optional<QString>(records::detail::jsonToText(*note)),
            .voidedAt = optionalInstant(a, "voided_at")};
    });
    workspace.installments = list<AdvanceInstallment>(json, "installments", [](const Json& i) {
        const Json& retired = required(i, "is_retired");
        if (!retired.is_boolean())
            records::detail::throwJsonType(retired, "a truth value");
        return AdvanceInstallment{.id = text(i, "id"), .advanceId = text(i, "advance_id"),
            .salaryMonth = day(i, "salary_month"), .amountCents = cents(i, "amount_cents"),
            .isRetired = retired.get<bool>()};
    });
    workspace.deductions = list<AdvanceDeduction>(json, "deductions", [](const Json& d) {
        return AdvanceDeduction{.id = text(d, "id"), .workerId = text(d, "worker_id"),
            .salaryMonth = day(d, "salary_month"), .deductedOn = day(d, "deducted_on"),
            .amountCents = cents(d, "amount_cents"), .createdAt = instant(d, "created_at"),
            .voidedAt = optionalInstant(d, "voided_at")};
    });
    workspace.allocations = list<DeductionAllocation>(json, "allocations", [](const Json& l) {
        return DeductionAllocation{.deductionId = text(l, "deduction_id"), .installmentId = text(l, "installment_id"),
            .amountCents = cents(l, "amount_cents")};
    });
    workspace.events = list<AdvanceScheduleEvent>(json, "events", [](const Json& e) {
        text(e, "id");
        return AdvanceScheduleEvent{.advanceId = text(e, "advance_id"), .kind = text(e, "kind"),
            .createdAt = instant(e, "created_at"),
            .beforeSchedule = list<ScheduleEntry>(e, "before_schedule", scheduleEntry),
            .afterSchedule = list<ScheduleEntry>(e, "after_schedule", scheduleEntry)};
    });
    workspace.today = day(json, "today");
    return workspace;
}

Json advanceScheduleEntryToJson(const ScheduleEntry& entry)
{
    return Json{{"salary_month", formatIsoDate(entry.salaryMonth).toStdString()}, {"amount_cents", entry.amountCents}};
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
