#pragma once

// The Baumit report of a period: the report data read for the signed-in user, the tariff's
// breakdown of each saved price where the tariff loads within 30 s, the report gate run again for
// the data's user and customer; and its workbook written to the documents folder and opened while
// the same user is still signed in.

#include "core/runtime/AsyncGuard.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "tariffs/data/BaumitReportRepository.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/BaumitReport.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class EncryptionService;

class BaumitReportService {
public:
    using MatcherSource = std::function<QCoro::Task<BaumitDestinationMatcher>()>;
    // How long the tariff is waited for before the report is built without its breakdown.
    static constexpr std::chrono::milliseconds kMatcherLimit{30'000};

    BaumitReportService(BaumitReportRepository& reports, BackendClient& client, EncryptionService& encryption,
        MatcherSource matcher, Clock& clock, QString tariffCompanyId)
        : m_reports(reports)
        , m_client(client)
        , m_encryption(encryption)
        , m_matcher(std::move(matcher))
        , m_clock(clock)
        , m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    // The loads invoiced from `start` to `end` (both included). The report data's failures, and
    // StateError "encryption-changed" when the company key changed meanwhile.
    QCoro::Task<BaumitReport> buildReport(QDate end, QDate start);
    // Writes the report's workbook to the documents folder as `baumitReportFileName` and opens it;
    // answers the path. ArgumentError "empty-baumit-report" without rows, StateError
    // "Unable to get application documents directory", the report gate's refusals, and
    // "account-changed" when another user signed in before it was opened (the file stays).
    QCoro::Task<QString> exportWorkbook(BaumitReport report, WorkbookDestination destination);

private:
    // The service ends with its account, also while a report is built: each call takes the client,
    // the encryption, the clock and the company into its frame, and reads the tariff or runs the
    // report gate after a wait only while its ticket of `m_lifetime` holds.
    BaumitReportRepository& m_reports;
    BackendClient& m_client;
    EncryptionService& m_encryption;
    MatcherSource m_matcher;
    Clock& m_clock;
    QString m_tariffCompanyId;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
