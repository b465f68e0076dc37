/*
 * Builds the account's payroll objects on demand and loads the payroll list for a filter. Each
 * factory takes its collaborators from other providers through ref.watch, so the calculator is
 * given the same repository provider that the list reads. Company profile and completed trips are
 * handed over as functions, which the payslip service and the calculator can call when they need
 * the data.
 */
#include "people/payroll/PayrollProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/pdf/PdfProviders.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/CompanyProfileReader.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "people/payroll/PayrollCalculator.h"
#include "people/payroll/PayrollRepository.h"
#include "people/payroll/PayslipPdf.h"
#include "people/payroll/PayslipStorage.h"
#include "work_orders/api/TripsRepositoryProvider.h"

namespace quorvane {

const Provider<PayrollRepository> payrollRepositoryProvider{"payrollRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<PayrollRepository>(ref.watch(backendClientProvider)); }};

const Provider<PayslipStorage> payslipStorageProvider{"payslipStorage", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<PayslipStorage>(ref.watch(backendClientProvider), ref.watch(companyDocumentStorageProvider), ref.clock());
}};

const Provider<PayslipDocumentService> payslipDocumentServiceProvider{"payslipDocumentService", ProviderScope::account,
    [](Ref& ref) {
        // Without the company profile's reader the payslip has no letterhead.
        std::function<QCoro::Task<std::optional<CompanyProfile>>()> profile = ref.watch(financeCompanyProfileProvider);
        // The coroutine reads profile through this closure and not from its own frame, so the
        // closure must stay alive until the returned task has finished.
        CompanyProfileSource source = [profile]() -> QCoro::Task<std::optional<CompanyProfile>> {
            // Calling an empty std::function throws std::bad_function_call; the check turns that
            // case into an absent profile.
            if (!profile)
                co_return std::nullopt;
            co_return co_await profile();
        };
        return std::make_unique<PayslipDocumentService>(ref.watch(pdfResourcesProvider), std::move(source), ref.clock());
    }};

const Provider<PayrollCalculator> payrollCalculatorProvider{"payrollCalculator", ProviderScope::account, [](Ref& ref) {
    BackendClient& client = ref.watch(backendClientProvider);
    TripsRepository& trips = ref.watch(tripsRepositoryProvider);
    // The client and the trips repository are captured by reference, so both must outlive the
    // calculator that receives this function.
    PayrollTripSource source = [&client, &trips](QString workerId, QDate start, QDate end) {
        return getCompletedTripsForPayroll(client, trips, std::move(workerId), start, end);
    };
    return std::make_unique<PayrollCalculator>(client, ref.watch(payrollRepositoryProvider), std::move(source),
        ref.watch(gpsFleetLinkRepositoryProvider), ref.watch(gpsAccountRegistryProvider), ref.clock());
}};

const FutureProviderFamily<PayrollPeriodList, PayrollPeriodFilter> payrollPeriodListProvider{"payrollPeriodList",
    ProviderScope::account, [](Ref ref, PayrollPeriodFilter filter) -> QCoro::Task<PayrollPeriodList> {
        PayrollRepository& repository = ref.watch(payrollRepositoryProvider);
        PayrollPeriodList list;
        // The two requests run one after the other: if the page fails, its exception leaves here
        // and the totals are not requested.
        list.firstPage = co_await repository.loadPayrollPeriodPage(filter);
        list.totals = co_await repository.loadPayrollPeriodTotals(filter);
        co_return list;
    }};

} // namespace quorvane
