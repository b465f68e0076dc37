/*
 * Reads the workspace of worker advances from the backend and sends the changes to it, each
 * through its own remote procedure. Notes are the part handled with encryption here: they are
 * decrypted after loading, before the JSON becomes records, and encrypted before an advance is
 * created. The key is requested only when there is a note to work on. Days travel as plain ISO
 * dates and amounts as whole cents. The changing calls return no data, so a caller that needs the
 * new state has to load the workspace again.
 */
#include "domain/workers/AdvanceWorkspace.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/util/SofiaTime.h"
#include "domain/workers/Worker.h"

namespace quorvane {

namespace {

using records::RecordJsonException;

// A day from "2025-03-07" or from an ISO date-time (its local calendar day).
QDate advanceDay(const Json& json)
{
    const QString value = records::detail::jsonToText(json);
    // Ten characters is the length of a plain day. Such text is taken as it stands, with no time
    // zone involved; if it is no valid day it still goes through the date-time parser, and fails
    // there or below.
    if (value.size() == 10) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid())
            return date;
    }
    const auto instant = Instant::parseIso(value);
    if (!instant)
        throw RecordJsonException({}, "is not a date");
    // The local day can differ from the one written in the text: in winter Sofia is two hours
    // ahead of UTC, so 23:30 UTC on 7 March belongs to 8 March.
    return sofiaCalendarDay(*instant);
}

} // namespace

} // namespace quorvane

// Reading accepts a day or a date-time, but writing gives only the day, so a time of day does not
// survive a round trip.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AdvanceDayForm, Dependent> {
    static Json write(const QDate& day) { return formatIsoDate(day).toStdString(); }
    static void read(const Json& value, QDate& out) { out = advanceDay(value); }
};

namespace quorvane {

// Pads with zeros, so 7 March 2025 gives "2025-03-07". The date must be valid: an invalid QDate
// has zero for each part and would give "0000-00-00".
QString formatIsoDate(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The order matters: the key must be ready before the synchronous decryption, and the notes must
// be decrypted before the JSON is turned into records.
QCoro::Task<AdvanceWorkspace> AdvancesRepository::loadWorkspace()
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    Json workspace = co_await client.rpc(QStringLiteral("driver_advance_workspace")).execute();
    if (!workspace.is_object())
        throw RecordJsonException("driver_advance_workspace", "is not an object");
    if (auto advances = workspace.find("advances"); advances != workspace.end() && advances->is_array()) {
        // Looks for at least one note that is not null, so that a workspace without notes loads
        // without asking for the key.
        const bool hasNote = std::any_of(advances->begin(), advances->end(), [](const Json& a) {
            return a.is_object() && a.contains("note") && !a["note"].is_null();
        });
        if (hasNote) {
            CompanyKeyLoader loader(client, encryption.service());
            co_await ensureEncryptionReady(loader, QStringLiteral("Advance encryption is unavailable"));
        }
        for (Json& advance : *advances) {
            // Each advance is moved out, decrypted and put back in its place. Entries that are not
            // objects are left for the conversion below to judge.
            if (advance.is_object())
                advance = encryption.decryptRecordFieldsNow(std::move(advance), driverAdvanceEncryptedFieldSchema());
        }
    }
    co_return records::fromJson<AdvanceWorkspace>(workspace);
}

// The parameters are values because the coroutine suspends at the backend calls and may outlive
// the caller's own strings and lists.
QCoro::Task<void> AdvancesRepository::createAdvance(qint64 amountCents, QDate issuedOn, QString note, QString requestId,
                                                    QList<ScheduleEntry> schedule, QString workerId)
{
    BackendClient& client = m_client;
    FieldEncryption& encryption = m_encryption;
    // Stays JSON null for a note that is empty or only blanks, and no key is needed then.
    Json noteArgument = nullptr;
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty()) {
        CompanyKeyLoader loader(client, encryption.service());
        co_await ensureEncryptionReady(loader, QStringLiteral("Advance encryption is unavailable"));
        // Encryption works on the named fields of a record, so the note is wrapped in a record of
        // one field and read back under the same name.
        Json record = Json::object();
        record["note"] = trimmed.toStdString();
        const Json encrypted = co_await encryption.encryptRecordFields(
            std::move(record), driverAdvanceEncryptedFieldSchema().topLevelFields(), {}, &client);
        noteArgument = encrypted["note"];
    }
    Json entries = Json::array();
    for (const ScheduleEntry& entry : schedule)
        entries.push_back(records::toJson(entry));
    Json arguments = Json::object();
    arguments["p_request_id"] = requestId.toStdString();
    arguments["p_worker_id"] = workerId.toStdString();
    arguments["p_issued_on"] = formatIsoDate(issuedOn).toStdString();
    // Whole cents, so 1250.50 is sent as 125050 and no rounding can occur.
    arguments["p_amount_cents"] = amountCents;
    arguments["p_schedule"] = std::move(entries);
    arguments["p_note"] = std::move(noteArgument);
    co_await client.rpc(QStringLiteral("create_driver_advance"), std::move(arguments)).execute();
}

QCoro::Task<void> AdvancesRepository::rescheduleAdvance(DriverAdvance advance, QString requestId, QList<ScheduleEntry> schedule)
{
    Json entries = Json::array();
    for (const ScheduleEntry& entry : schedule)
        entries.push_back(records::toJson(entry));
    Json arguments = Json::object();
    arguments["p_advance_id"] = advance.id.toStdString();
    arguments["p_request_id"] = requestId.toStdString();
    // The revision is the one in the caller's copy of the advance; it is not fetched afresh here.
    arguments["p_revision"] = advance.revision;
    arguments["p_schedule"] = std::move(entries);
    co_await m_client.rpc(QStringLiteral("reschedule_driver_advance"), std::move(arguments)).execute();
}

// Both dates have the same type, so swapping them would compile unnoticed. The salary month is
// sent as the full day it holds and is not moved to the first of the month here.
QCoro::Task<void> AdvancesRepository::recordDeduction(QList<std::pair<QString, qint64>> allocations, QDate deductedOn,
                                                      QString requestId, QDate salaryMonth, QString workerId)
{
    // Starts as an array so that an empty list of allocations is sent as [] and not as null.
    Json entries = Json::array();
    for (const auto& [installmentId, cents] : allocations) {
        Json entry = Json::object();
        entry["installment_id"] = installmentId.toStdString();
        entry["amount_cents"] = cents;
        entries.push_back(std::move(entry));
    }
    Json arguments = Json::object();
    arguments["p_request_id"] = requestId.toStdString();
    arguments["p_worker_id"] = workerId.toStdString();
    arguments["p_salary_month"] = formatIsoDate(salaryMonth).toStdString();
    arguments["p_deducted_on"] = formatIsoDate(deductedOn).toStdString();
    arguments["p_allocations"] = std::move(entries);
    co_await m_client.rpc(QStringLiteral("record_driver_advance_deduction"), std::move(arguments)).execute();
}

// Needs only the deduction's id; unlike the recording call it carries no request id.
QCoro::Task<void> AdvancesRepository::reverseDeduction(QString deductionId)
{
    Json arguments = Json::object();
    arguments["p_deduction_id"] = deductionId.toStdString();
    co_await m_client.rpc(QStringLiteral("reverse_driver_advance_deduction"), std::move(arguments)).execute();
}

QCoro::Task<void> AdvancesRepository::voidAdvance(QString advanceId)
{
    Json arguments = Json::object();
    arguments["p_advance_id"] = advanceId.toStdString();
    co_await m_client.rpc(QStringLiteral("void_driver_advance"), std::move(arguments)).execute();
}

} // namespace quorvane

// These stand at the end because a template specialisation, such as the one for days above, must
// be declared before any use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::AdvanceWorkspace)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::ScheduleEntry)
