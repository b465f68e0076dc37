#pragma once

// The answer of `driver_advance_workspace`: advances paid to drivers with their repayment
// schedules, salary deductions, their allocation and the schedule history. Money in cents.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// The answer's days: "2025-03-07", or a date-time read as its local calendar day; written as
// formatIsoDate writes them. Its form is defined where the answer is read (AdvanceWorkspace.cpp).
struct AdvanceDayForm;

// Amounts may come as any number and keep their whole part.
inline constexpr records::JsonRules kAdvanceJsonRules{.integersTruncateReals = true};

struct DriverAdvance {
    QUORVANE_RECORD(DriverAdvance,
        (QString) id,
        (QString) workerId,
        (QDate) issuedOn,
        (qint64) amountCents,
        (Instant) createdAt,
        (qint64) revision,
        (std::optional<QString>) note,
        (std::optional<Instant>) voidedAt)

    static constexpr records::JsonRules jsonRules = kAdvanceJsonRules;
    template <typename Self = DriverAdvance>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(issuedOn, AdvanceDayForm)};
    }
};

struct AdvanceInstallment {
    QUORVANE_RECORD(AdvanceInstallment,
        (QString) id,
        (QString) advanceId,
        (QDate) salaryMonth,
        (qint64) amountCents,
        (bool) isRetired)

    static constexpr records::JsonRules jsonRules = kAdvanceJsonRules;
    template <typename Self = AdvanceInstallment>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(salaryMonth, AdvanceDayForm)};
    }
};

struct AdvanceDeduction {
    QUORVANE_RECORD(AdvanceDeduction,
        (QString) id,
        (QString) workerId,
        (QDate) salaryMonth,
        (QDate) deductedOn,
        (qint64) amountCents,
        (Instant) createdAt,
        (std::optional<Instant>) voidedAt)

    static constexpr records::JsonRules jsonRules = kAdvanceJsonRules;
    template <typename Self = AdvanceDeduction>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(salaryMonth, AdvanceDayForm), QUORVANE_JSON_FORM(deductedOn, AdvanceDayForm)};
    }
};

struct DeductionAllocation {
    QUORVANE_RECORD(DeductionAllocation,
        (QString) deductionId,
        (QString) installmentId,
        (qint64) amountCents)

    static constexpr records::JsonRules jsonRules = kAdvanceJsonRules;
};

struct ScheduleEntry {
    QUORVANE_RECORD(ScheduleEntry,
        (QDate) salaryMonth,
        (qint64) amountCents)

    static constexpr records::JsonRules jsonRules = kAdvanceJsonRules;
    template <typename Self = ScheduleEntry>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(salaryMonth, AdvanceDayForm)};
    }
};

struct AdvanceScheduleEvent {
    QUORVANE_RECORD(AdvanceScheduleEvent,
        (QString) id,
        (QString) advanceId,
        (QString) kind,
        (Instant) createdAt,
        (QList<ScheduleEntry>) beforeSchedule,
        (QList<ScheduleEntry>) afterSchedule)

    static constexpr std::array jsonDefaultedFields{std::string_view("beforeSchedule"), std::string_view("afterSchedule")};
};

// The whole answer of driver_advance_workspace (records::fromJson, compiled once in
// AdvanceWorkspace.cpp, as a schedule entry's form is): a missing required key or a value of the
// wrong type fails it all. Amounts may come as any number and are truncated; dates may carry a time
// (local midnight).
struct AdvanceWorkspace {
    QUORVANE_RECORD(AdvanceWorkspace,
        (QList<DriverAdvance>) advances,
        (QList<AdvanceInstallment>) installments,
        (QList<AdvanceDeduction>) deductions,
        (QList<DeductionAllocation>) allocations,
        (QList<AdvanceScheduleEvent>) events,
        (QDate) today)

    static constexpr std::array jsonDefaultedFields{std::string_view("advances"), std::string_view("installments"),
        std::string_view("deductions"), std::string_view("allocations"), std::string_view("events")};
    template <typename Self = AdvanceWorkspace>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(today, AdvanceDayForm)};
    }
};

// yyyy-MM-dd with the year padded to four digits (999-03-07 gives 0999-03-07).
QString formatIsoDate(const QDate& date);

class AdvancesRepository {
public:
    AdvancesRepository(BackendClient& client, FieldEncryption& encryption) : m_client(client), m_encryption(encryption) {}
    // The workspace with its advances' notes decrypted; the company key is loaded first when a
    // note is present (StateError "Advance encryption is unavailable" when it cannot be).
    QCoro::Task<AdvanceWorkspace> loadWorkspace();

    // The writing procedures. Backend failures pass through unchanged (40001: the advance changed
    // since it was loaded). A request id is made once per dialog and kept for its retries, so the
    // backend answers a repeat with the first result.
    //
    // A note of only blanks is sent as null and needs no key; another note is encrypted with the
    // company key (StateError "Advance encryption is unavailable" when it cannot be loaded).
    QCoro::Task<void> createAdvance(qint64 amountCents, QDate issuedOn, QString note, QString requestId,
                                    QList<ScheduleEntry> schedule, QString workerId);
    // Sends the revision the advance was loaded with.
    QCoro::Task<void> rescheduleAdvance(DriverAdvance advance, QString requestId, QList<ScheduleEntry> schedule);
    // Installment id → cents, sent in the given order.
    QCoro::Task<void> recordDeduction(QList<std::pair<QString, qint64>> allocations, QDate deductedOn, QString requestId,
                                      QDate salaryMonth, QString workerId);
    // Repeating either changes nothing.
    QCoro::Task<void> reverseDeduction(QString deductionId);
    QCoro::Task<void> voidAdvance(QString advanceId);

private:
    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each that waits more than once takes the client and the encryption into its frame first.
    BackendClient& m_client;
    FieldEncryption& m_encryption;
};

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::AdvanceWorkspace)
QUORVANE_RECORD_JSON_EXTERN(quorvane::ScheduleEntry)
