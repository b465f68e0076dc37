#pragma once

// What the report flows' tests start from: TMPDIR a folder of the test's own (the reports'
// private folder goes under it), a company of the same seed whose documents must never reach the
// reports, and the owner of the report company with the finance figures, the finance report
// entry, the error reporter and the company profile as `profile` holds it when read.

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

    // The owner of `companyId`, with `app` among the overrides every report flow needs.
    void signInOwner(std::vector<ProviderOverride> extra = {})
    {
        std::vector<ProviderOverride> app;
        app.push_back(financeDashboardSourcesPoint.overrideWith([](Ref&) { return makeFinanceDashboardSources(); }));
        app.push_back(financeReportEntryPoint.overrideWith([](Ref&) { return makeFinanceReportEntry(); }));
        for (ProviderOverride& each : extra)
            app.push_back(std::move(each));
        app.push_back(appErrorReporterProvider.overrideWithValue(
            std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {})));
        std::vector<ProviderOverride> account;
        account.push_back(financeCompanyProfileProvider.overrideWithValue(
            std::function<QCoro::Task<std::optional<CompanyProfile>>()>([this]() -> QCoro::Task<std::optional<CompanyProfile>> {
                co_return profile;
            })));
        owner = std::make_unique<FinanceTestMember>(seed, companyId, QStringLiteral("owner"), clock, std::move(account),
            std::move(app));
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
};

} // namespace quorvane::testing
