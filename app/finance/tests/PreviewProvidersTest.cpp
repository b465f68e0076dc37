// The previews over the account's container: the pane's profile source records what it loaded
// with the document session's generation (and nothing once the session changed or the pane went),
// and the editors' banner profile.
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/preview/PreviewProviders.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "finance/tests/FinanceDocumentsFake.h"

#include <QCoreApplication>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::runTask;
using testing::waitUntil;

// Holds profile loads open so that a test can change the session, or close the pane, between the
// start of a load and its answer. An app container carries the document session and a fake of the
// finance extensions; an account container on top of it carries the preview providers, with the
// company profile fetch replaced by HeldFetch. Each startLoad adds one pending promise, answer()
// finishes the oldest, and the test then looks at the recorded state and at the banner profile
// derived from it. The session must have begun before a load, since a record is tied to the
// session's generation.
CompanyProfile profileNamed(const QString& name)
{
    return CompanyProfile{.id = u"p-"_s + name, .vatNumber = u"BG111"_s, .companyName = name,
        .address = u"1 Vitosha Blvd, Sofia"_s};
}

// A fetch the test answers by hand, one promise per load.
struct HeldFetch {
    QList<std::shared_ptr<QPromise<std::optional<CompanyProfile>>>> pending;
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> fetch()
    {
        // The returned fetch keeps a pointer to this object, so the HeldFetch must outlive the
        // containers it is given to.
        return [this]() -> QCoro::Task<std::optional<CompanyProfile>> {
            auto promise = std::make_shared<QPromise<std::optional<CompanyProfile>>>();
            promise->start();
            // The promise is listed before the coroutine suspends, so once a load has called the
            // fetch, answer() has something to finish.
            pending.append(promise);
            QFuture<std::optional<CompanyProfile>> future = promise->future();
            co_return co_await future;
        };
    }
    void answer(const std::optional<CompanyProfile>& profile)
    {
        // Answers go out in the order the loads began. There must be a pending load, as takeFirst
        // needs a non-empty list.
        auto promise = pending.takeFirst();
        // The result goes in before finish(), because a finished future accepts no more results.
        promise->addResult(profile);
        promise->finish();
    }
};

class PreviewProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            financeDocumentsExtensionsPoint.overrideWith([this](Ref&) {
                auto fake = std::make_shared<testing::FinanceDocumentsFake>();
                // The fake looks at settingsProfile on every call, so a test can set it late and
                // the banner sees the change without new containers.
                fake->profile = [this](ProviderContainer&) { return settingsProfile; };
                return std::shared_ptr<FinanceDocumentsExtensions>(fake);
            })}, clock);
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{financeCompanyProfileProvider.overrideWithValue(held.fetch())});
        // The session is read from the app container, so this can run only after the container is
        // built.
        session().begin(u"user-a"_s, u"company-a"_s);
    }

    DocumentSession& session() { return app->read(documentSessionProvider); }
    const PreviewCompanyProfileState& state() { return account->read(previewCompanyProfileStateProvider); }

    // Starts a load of the pane's source; the answer lands in `out`.
    void startLoad(PreviewPaneKey pane, std::optional<CompanyProfile>& out)
    {
        // Clearing the old answer lets the wait on has_value() tell this load from the one before
        // it.
        out.reset();
        // The loader and the result go in as parameters, not captures: the lambda object is gone
        // after this statement while its coroutine may still be suspended. `out` has to live until
        // the load is answered.
        detail::detachSelfContained([](PreviewCompanyProfileLoader& loader, std::optional<CompanyProfile>& out) -> QCoro::Task<> {
            // The loader is not touched after load() returns its task, so the pane's source may be
            // disposed while the await is still pending.
            auto loading = loader.load();
            out = co_await std::move(loading);
        }(account->read(previewCompanyProfileSourceProvider(pane)), out));
    }

    // Members are destroyed from the bottom up: the account container goes before the app
    // container it was built on, and both go before the clock, the held fetch and the settings
    // profile they use.
    testing::ManualClock clock;
    HeldFetch held;
    std::optional<CompanyProfile> settingsProfile;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

TEST_F(PreviewProvidersTest, ALoadIsRecordedOnlyInItsOwnSessionAndWhileItsPaneListens)
{
    const PreviewPaneKey pane = nextPreviewPaneKey();
    // This listener stands for the open pane and keeps its source alive until it is reset below.
    auto listening = account->listen(previewCompanyProfileSourceProvider(pane));
    std::optional<CompanyProfile> loaded;
    startLoad(pane, loaded);
    held.answer(profileNamed(u"Unread"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(account->exists(previewCompanyProfileStateProvider)) << "no state is made for a publication";

    (void)state();
    startLoad(pane, loaded);
    held.answer(profileNamed(u"Alpha"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(state().current());
    EXPECT_EQ(state().current()->profile->companyName, u"Alpha"_s);
    EXPECT_EQ(state().current()->scopeEpoch, session().generation());
    EXPECT_EQ(documentEditorCompanyProfile(*account)->companyName, u"Alpha"_s) << "the banner reads the recorded profile";

    // Another company signs in while the load runs: the answer is the old session's.
    startLoad(pane, loaded);
    // Beginning a session moves the generation on, so the answer below arrives with a stale one
    // and Alpha stays recorded.
    session().begin(u"user-b"_s, u"company-b"_s);
    held.answer(profileNamed(u"Late"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    EXPECT_EQ(state().current()->profile->companyName, u"Alpha"_s);
    EXPECT_FALSE(documentEditorCompanyProfile(*account)) << "a record of an older session is not used";
    settingsProfile = profileNamed(u"Settings"_s);
    EXPECT_EQ(documentEditorCompanyProfile(*account)->companyName, u"Settings"_s)
        << "then what the settings already hold";

    // The pane closes while its load runs: the source goes with it and publishes nothing.
    startLoad(pane, loaded);
    listening.reset();
    // The source is checked for only after the clock has moved and pending events have run, so
    // that a disposal which is not immediate has taken place.
    clock.advance(1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(account->exists(previewCompanyProfileSourceProvider(pane)));
    held.answer(profileNamed(u"Closed"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); })) << "the waiting caller still gets its answer";
    EXPECT_EQ(state().current()->profile->companyName, u"Alpha"_s);
}

} // namespace
} // namespace quorvane
