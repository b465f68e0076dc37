// The set-up and tear-down of the fleet screen tests' fixture (FleetScreensFixture.h), compiled
// once here rather than in every test file of the target that includes the fixture.

#include "fleet/tests/FleetScreensFixture.h"

#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/catalogue/InvoiceCategoryNames.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "people/PeopleModule.h"
#include "fleet/api/FleetCosts.h"
#include "testing/TestSupport.h"

namespace quorvane {
namespace fleettest {

namespace {
// The finance area's invoice categories, which its module offers the application: the company's
// list as the finance screens order it, with names the history must leave out.
class FixedInvoiceCategoryNames final : public InvoiceCategoryNames {
public:
    std::optional<QStringList> names(ProviderContainer&) const override
    {
        return QStringList{u"Fuel"_qs, u"  "_qs, u"service"_qs, u" other "_qs, u"Tolls"_qs};
    }
    std::unique_ptr<ProviderSubscription> listen(ProviderContainer&, std::function<void()>) const override { return {}; }
    QCoro::Task<QList<QString>> load(ProviderContainer& account) const override
    {
        co_return QList<QString>(*names(account));
    }
};
} // namespace

FleetScreensTest::FleetScreensTest() = default;

FleetScreensTest::~FleetScreensTest() = default;

void FleetScreensTest::SetUp()
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    if (!build.isEmpty())
        loadAppFonts(QDir(build).filePath(QStringLiteral("assets/fonts")));
    companyId = seed.createCompany(u"Screens Transport"_qs);
    ASSERT_TRUE(testing::signInMemberWithCompanyKey(seed, *client, encryption.service, companyId, u"fleet-ui"_qs, userId,
        u"Fleet"_qs));
    keeper.start(*client);

    // The fleet's cards and table show the people area's driver links.
    AppModules people;
    registerPeopleModule(people);
    std::vector<ProviderOverride> list = people.appOverrides();
    list.insert(list.end(), {overrideBackendClient(*client), encryption.override(), overrideCustomersRepository(),
        localPreferenceStoreProvider.overrideWithValue(preferences.factory()),
        attachmentChooserProvider.overrideWithValue(AttachmentChooser(
            [this](QStringList extensions, bool multiple) -> QCoro::Task<QStringList> {
                if (systemChooser)
                    co_return co_await systemChooser(extensions, multiple);
                co_return chosenFiles;
            })),
        // The truck cost store, as the fleet module joins it.
        truckCostStoreOverride(),
        invoiceCategoryNamesPoint.overrideWith([](Ref&) { return std::make_shared<FixedInvoiceCategoryNames>(); }),
        fleetSystemOpenerProvider.overrideWith([this](Ref&) { return std::shared_ptr<SystemOpener>(opener); }),
        vehicleReferenceDataUrlProvider.overrideWithValue(QUrl(referenceServer.baseUrl().toString() + u"/refdata"_qs))});
    if (withAttachDialogs)
        list.push_back(attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs()));
    referenceData.addSampleCatalogue();
    application = std::make_unique<ProviderContainer>(std::move(list), clock);
    session = std::make_unique<AccountSession>(*application);
    session->followAuthentication(application->read(authControllerProvider));
    ASSERT_TRUE(waitUntil([&] { return session->container() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return account().read(profileCompanyIdProvider) == companyId; }));
    account().set(fleetSectionProvider, FleetSection::vehicles);
}

void FleetScreensTest::TearDown()
{
    window.reset();
    session.reset();
    application.reset();
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace fleettest
} // namespace quorvane
