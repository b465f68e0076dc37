#pragma once

// The fixture of the work-order repository tests: a dispatcher of a fresh company signed in on the
// real local backend, the repository over the client, an account container with the customers'
// services for the typed parties of an editor's save, and a work order filled in every field.

#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/editor/TripEditorValidator.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/DispatcherSignIn.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane::testing {

// A forwarded work order from Sofia to Varna with every field filled in.
TripSaveValues filledValues();

// What a controller over the bare repository reaches, written down: the removed ids, the copies
// put in the lists and the follow-ups that ran ("carrier:<driver phone>", "geofences"). A loaded
// list shows the work order while `listShown`; the geofence refresh fails when asked to.
class RecordingTripEffects final : public TripControllerEffects {
public:
    QStringList removed;
    QList<Trip> inLists;
    QStringList followUps;
    bool listShown = true;
    bool geofencesFail = false;

    void removeFromLists(const QString& id) override { removed.append(id); }
    void replaceInLists(const Trip& trip) override { inLists.append(trip); }
    void afterUpdate(const Trip&) override {}
    void showStopInLists(const QString&, int, bool) override {}
    void afterStopFailure(const QString&) override {}
    bool forgetTrip(const QString&) override { return listShown; }
    QCoro::Task<void> afterCompletion(Trip) override { co_return; }
    QCoro::Task<void> syncCarrierAssets(Trip saved, std::optional<CustomerDriver>) override
    {
        followUps.append(u"carrier:"_qs + saved.driverPhone.value_or(QString()));
        co_return;
    }
    QCoro::Task<void> refreshGeofenceLinks(Trip) override
    {
        followUps.append(u"geofences"_qs);
        if (geofencesFail)
            throw std::runtime_error("geofence service down");
        co_return;
    }
};

class TripsRepositoryTest : public ::testing::Test {
protected:
    // Defined in TripsRepositoryFixture.cpp, compiled once for the target.
    TripsRepositoryTest();
    ~TripsRepositoryTest() override;
    void SetUp() override;
    void TearDown() override;

    QString signIn(BackendClient& c, const QString& company)
    {
        return testing::signInDispatcher(seed, c, company, u"repo"_qs);
    }

    // A save of the editor through a validator of its own, over a container without lists or
    // route draft.
    Trip saveFromEditor(TripsRepository& through, WorkOrderEditorForm form, WorkOrderSaveRequest request,
        Language language = Language::english, std::shared_ptr<WorkOrderSaveSteps> steps = nullptr,
        std::shared_ptr<WorkOrderSaveCustomers> customers = nullptr);

    QString monthPrefix() const
    {
        return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Sofia")).toString(u"yyyyMM"_qs) + u'-';
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<TripsRepository> repository;
    ProviderContainer app{{}, testing::systemClock()};
    // The customers' services of the signed-in dispatcher, for the typed parties of a save.
    ProviderContainer account{app, ProviderScope::account, {customersRepositoryProvider.overrideWith([this](Ref&) {
        return std::make_unique<CustomersRepository>(*client, encryption.fields, testing::systemClock());
    })}};
    QString companyId;
    QString userId;
};

} // namespace quorvane::testing
