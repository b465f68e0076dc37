// The previews over the account's container: the pane's profile source records what it loaded
// with the document session's generation (and nothing once the session changed or the pane went),
// the editors' banner profile, and the debit-note pane's data, request and manual refresh over the
// real debit-note editor state.
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/preview/DebitNotePreview.h"
#include "finance/preview/PreviewProviders.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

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
        return [this]() -> QCoro::Task<std::optional<CompanyProfile>> {
            auto promise = std::make_shared<QPromise<std::optional<CompanyProfile>>>();
            promise->start();
            pending.append(promise);
            QFuture<std::optional<CompanyProfile>> future = promise->future();
            co_return co_await future;
        };
    }
    void answer(const std::optional<CompanyProfile>& profile)
    {
        auto promise = pending.takeFirst();
        promise->addResult(profile);
        promise->finish();
    }
};

class PreviewProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            financeDocumentsExtensionsProvider.overrideWith([this](Ref&) {
                FinanceDocumentsExtensions extensions;
                extensions.loadedCompanyProfile = [this](ProviderContainer&) { return settingsProfile; };
                return extensions;
            })}, clock);
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{financeCompanyProfileProvider.overrideWithValue(held.fetch())});
        session().begin(u"user-a"_s, u"company-a"_s);
    }

    DocumentSession& session() { return app->read(documentSessionProvider); }
    const PreviewCompanyProfileState& state() { return account->read(previewCompanyProfileStateProvider); }

    // Starts a load of the pane's source; the answer lands in `out`.
    void startLoad(PreviewPaneKey pane, std::optional<CompanyProfile>& out)
    {
        out.reset();
        detail::detachSelfContained([](PreviewCompanyProfileLoader& loader, std::optional<CompanyProfile>& out) -> QCoro::Task<> {
            auto loading = loader.load();
            out = co_await std::move(loading);
        }(account->read(previewCompanyProfileSourceProvider(pane)), out));
    }

    testing::ManualClock clock;
    HeldFetch held;
    std::optional<CompanyProfile> settingsProfile;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

TEST_F(PreviewProvidersTest, ALoadIsRecordedOnlyInItsOwnSessionAndWhileItsPaneListens)
{
    (void)state();
    const PreviewPaneKey pane = nextPreviewPaneKey();
    auto listening = account->listen(previewCompanyProfileSourceProvider(pane));
    std::optional<CompanyProfile> loaded;
    startLoad(pane, loaded);
    held.answer(profileNamed(u"Alpha"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(state().current());
    EXPECT_EQ(state().current()->profile->companyName, u"Alpha"_s);
    EXPECT_EQ(state().current()->scopeEpoch, session().generation());
    EXPECT_EQ(documentEditorCompanyProfile(*account)->companyName, u"Alpha"_s) << "the banner reads the recorded profile";

    // Another company signs in while the load runs: the answer is the old session's.
    startLoad(pane, loaded);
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
    clock.advance(1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(account->exists(previewCompanyProfileSourceProvider(pane)));
    held.answer(profileNamed(u"Closed"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); })) << "the waiting caller still gets its answer";
    EXPECT_EQ(state().current()->profile->companyName, u"Alpha"_s);
}

TEST_F(PreviewProvidersTest, NoStateIsMadeForAPublication)
{
    const PreviewPaneKey pane = nextPreviewPaneKey();
    auto listening = account->listen(previewCompanyProfileSourceProvider(pane));
    std::optional<CompanyProfile> loaded;
    startLoad(pane, loaded);
    held.answer(profileNamed(u"Alpha"_s));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(account->exists(previewCompanyProfileStateProvider));
}

const Instant kOpened = Instant::fromUtcMicros(1735689600LL * 1000000); // 2025-01-01T00:00:00Z

LineItemDraft typedLine(const QString& type, const QString& description)
{
    LineItemDraft d;
    d.itemType = type;
    d.description = description;
    d.quantity = 1;
    d.unitPrice = 10;
    return d;
}

TEST(DebitNotePreviewFormTest, TheFormBecomesThePreviewData)
{
    testing::ManualClock clock(kOpened);
    DebitNoteEditorState state(std::nullopt, clock, kOpened);
    state.finishOpening();
    NoteEditorFields& f = state.fields();
    f.number.setText(u" DN-7 "_s);
    f.clientName.setText(u" Клиент "_s);
    f.clientMol.setText(u"  Иван Петров  "_s);
    f.clientEik.setText(u"   "_s);
    f.originalInvoiceNumber.setText(u" INV-1 "_s);
    f.notes.setText(u"  Повреда на товара  "_s);
    f.taxRate.setText(u"20,5"_s);
    f.taxAmount.setText(u"x"_s);
    f.totalAmount.setText(u"12,5"_s);
    f.lineItems = {typedLine(u"Transport"_s, u"Freight"_s), typedLine(u" Storage "_s, u"Depot"_s)};
    state.setPaymentType(u"credit"_s);

    const DebitNotePreviewData d = debitNotePreviewDataFromForm(state);
    EXPECT_EQ(d.debitNoteNumber, u" DN-7 "_s) << "number and client as typed";
    EXPECT_EQ(d.clientName, u" Клиент "_s);
    EXPECT_EQ(d.clientMol, u"Иван Петров"_s);
    EXPECT_EQ(d.clientEik, std::nullopt);
    EXPECT_EQ(d.originalInvoiceNumber, u"INV-1"_s);
    EXPECT_EQ(d.reason, u"Повреда на товара"_s);
    EXPECT_EQ(d.notes, u"Повреда на товара"_s);
    EXPECT_EQ(d.paymentType, PaymentType::credit);
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].itemType, u"Spedition"_s) << "an incoming note's transport line";
    EXPECT_EQ(d.items[1].itemType, u"Storage"_s);
    EXPECT_DOUBLE_EQ(d.taxRate, 20.5);
    EXPECT_EQ(d.taxAmountOverride, std::nullopt);
    EXPECT_EQ(d.totalAmountOverride, 12.5);
    EXPECT_TRUE(d.showAmountInWords && d.showPaymentTerms);

    f.notes.setText(QString());
    EXPECT_EQ(debitNotePreviewDataFromForm(state).reason, u"See note details"_s) << "the reason a save would store";
    EXPECT_EQ(debitNotePreviewDataFromForm(state).notes, std::nullopt);
}

TEST(DebitNotePreviewFormTest, RequestsFollowTheRevisionAndRefreshForcesARender)
{
    testing::ManualClock clock(kOpened);
    DebitNoteEditorState state(std::nullopt, clock, kOpened);
    state.finishOpening();
    InvoicePreviewPreferences preferences;
    preferences.language = u"bg"_s;
    preferences.showPaymentTerms = false;

    const DebitNotePreviewRequest first = buildDebitNotePreviewRequest(state, preferences);
    EXPECT_EQ(first, buildDebitNotePreviewRequest(state, preferences)) << "a rebuild alone renders nothing";
    EXPECT_EQ(first.language, u"bg"_s);
    EXPECT_FALSE(first.data.showPaymentTerms);
    EXPECT_TRUE(first.data.showAmountInWords);

    int renders = 0;
    DebitNotePreviewPaneModel model([&](DebitNotePreviewRequest) -> QCoro::Task<std::optional<QByteArray>> {
        ++renders;
        co_return QByteArray("%PDF-1");
    });
    model.schedulePreviewIfChanged(first);
    QCoreApplication::processEvents();
    ASSERT_EQ(renders, 1);
    model.schedulePreviewIfChanged(buildDebitNotePreviewRequest(state, preferences));
    QCoreApplication::processEvents();
    EXPECT_EQ(renders, 1);

    refreshDebitNotePreview(model, state, preferences);
    QCoreApplication::processEvents();
    EXPECT_EQ(renders, 2) << "Refresh renders the unchanged note again";
    EXPECT_EQ(state.previewRevision(), 0) << "nothing was waiting, so the revision stays";

    int steps = 0;
    state.setPreviewRevisionListener([&] { ++steps; });
    state.fields().clientName.setText(u"Contoso"_s);
    ASSERT_TRUE(state.hasPendingPreviewRefresh());
    refreshDebitNotePreview(model, state, preferences);
    EXPECT_FALSE(state.hasPendingPreviewRefresh()) << "the waiting quiet period is cut short";
    EXPECT_EQ(state.previewRevision(), 1);
    EXPECT_EQ(steps, 1);
    clock.advance(300ms);
    EXPECT_EQ(state.previewRevision(), 1);
    EXPECT_NE(buildDebitNotePreviewRequest(state, preferences), first);
}

} // namespace
} // namespace quorvane
