#pragma once

// What the report flows' tests start from: TMPDIR a folder of the test's own (the reports'
// private folder goes under it), a company of the same seed whose documents must never reach the
// reports, and the owner of the report company with the finance figures, the finance report
// entry, the error reporter and the company profile as `profile` holds it when read (once
// `profileGate` lets the read through); and the ways the open account changes under a flow that
// began in the owner's.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/util/PrivateFiles.h"
#include "domain/common/CompanyProfileReader.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceReportEntry.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/ui/FinanceReportActions.h"
#include "insights/tests/ScreenContext.h"
#include "insights/ui/ReportFlow.h"
#include "testing/Latch.h"
#include "testing/ManualClock.h"
#include "testing/TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane::testing {

// One way the open account changes under a flow.
struct AccountChange {
    const char* change;
    std::function<void(AccountSession&)> apply;
};

class ReportFlowFixture : public ::testing::Test {
protected:
    // Fonts loaded and TMPDIR the test's own folder until restoreTemp.
    void useOwnTemp()
    {
        ensureFonts();
        previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
    }

    void restoreTemp() { qputenv("TMPDIR", previousTemp); }

    // An owner of another company of the seed.
    FinanceTestMember otherCompanyOwner()
    {
        return FinanceTestMember(seed, seed.createCompany(QStringLiteral("Other Freight")), QStringLiteral("owner"), clock);
    }

    // The owner of `companyId`, with `extra` among the overrides every report flow needs; `http`
    // replaces the owner's client chain when given.
    void signInOwner(std::vector<ProviderOverride> extra = {}, std::shared_ptr<BackendHttpClient> http = nullptr)
    {
        std::vector<ProviderOverride> app;
        app.push_back(financeDashboardSourcesPoint.overrideWith([](Ref&) { return makeFinanceDashboardSources(); }));
        app.push_back(financeReportEntryPoint.overrideWith([](Ref&) { return makeFinanceReportEntry(); }));
        for (ProviderOverride& each : extra)
            app.push_back(std::move(each));
        app.push_back(appErrorReporterProvider.overrideWithValue(
            std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {})));
        // Given to the application's container, so that every account opened over it (the owner's,
        // and those a session opens in its place) reads the same profile.
        app.push_back(financeCompanyProfileProvider.overrideWithValue(
            std::function<QCoro::Task<std::optional<CompanyProfile>>()>([this] { return profileLetThrough(this); })));
        owner = std::make_unique<FinanceTestMember>(seed, companyId, QStringLiteral("owner"), clock,
            std::vector<ProviderOverride>{}, std::move(app), std::move(http));
    }

    // A flow over `page` in the account that `session` opens for the owner, for the test to change.
    ReportFlowContext ownerSessionFlow(AccountSession& session, PageContext page)
    {
        return ReportFlowContext{followingSession(session, owner->userId, std::move(page)), temp.path()};
    }

    // The owner's account restarted, signed out, or a colleague of the same company signed in in
    // its place.
    std::vector<AccountChange> accountChanges()
    {
        const QString colleague = seed.createMember(companyId, QStringLiteral("colleague")).userId;
        return {
            {"the same user's account restarted", [](AccountSession& session) { session.restart(); }},
            {"signed out", [](AccountSession& session) { session.follow(std::nullopt); }},
            {"a colleague of the same company signed in", [colleague](AccountSession& session) { session.follow(colleague); }},
        };
    }

    // The reports' private folder under the test's TMPDIR.
    QString folder() const { return QDir(temp.path()).filePath(privateTemporaryFolderName(QStringLiteral("quorvane-reports"))); }

    TempDir temp;
    QByteArray previousTemp;
    AccountSeed seed;
    ManualClock clock{*Instant::parseIso(QStringLiteral("2026-04-10T09:00:00Z"))};
    AppErrorReporter reporter{clock};
    QString companyId;
    std::optional<CompanyProfile> profile = CompanyProfile{.id = QStringLiteral("p"), .vatNumber = QStringLiteral("BG123456789"),
        .companyName = QStringLiteral("Report Freight")};
    std::unique_ptr<FinanceTestMember> owner;
    // The profile reads asked for so far; each is answered once the gate is open.
    int profileReads = 0;
    Latch profileGate{true};

private:
    // The fixture, not the provider's function (which ends with its account), is what the read
    // holds while it waits.
    static QCoro::Task<std::optional<CompanyProfile>> profileLetThrough(ReportFlowFixture* fixture)
    {
        ++fixture->profileReads;
        co_await passLatch(fixture->profileGate);
        co_return fixture->profile;
    }
};

} // namespace quorvane::testing
