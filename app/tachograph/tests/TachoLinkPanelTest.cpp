// The links of saved imports and driver identities to the company's workers and trucks, on the
// import's page and the driver-hours tiles, against the real local backend: owners link through
// the pickers or a created record, unlink, and every change is counted once; other members read
// the link without any action.

#ifndef Q_MOC_RUN
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/EncryptionService.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/Worker.h"
#include "people/api/PeopleProviders.h"
#include "tachograph/api/TachoLinkForms.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/live/SavedImportsFilter.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/parse/DddParser.h"
#include "tachograph/ui/DriverHoursCard.h"
#include "tachograph/ui/TachoImportDetailPage.h"
#include "tachograph/ui/TachoImportLinkPanel.h"
#include "tachograph/ui/TachoLinkPickers.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/ui/TachoScreen.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/tacho/TachoDownloadBuilder.h"
#endif

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorvane {
namespace {
namespace links {

using namespace tacho::testing;
using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

// The day the vehicle unit downloads of this test program hold, as changes of activity with the
// minute of the day each begins at: driving from 360 (06:00), other work from 600 (10:00), so four
// hours at the wheel, and rest from 1000 (16:40) to the day's end.
const QList<Change> kUnitDay = {{Act::availability, 0}, {Act::driving, 360}, {Act::work, 600}, {Act::rest, 1000}};

// Answers the next picker that shows, once it does.
void answerPicker(std::function<void(TachoLinkPicker*)> answer, int triesLeft = 400)
{
    // A timer rather than a wait, so that the answer can be armed before the click that opens the
    // picker and runs from the event loop however that click goes on. The answers capture the
    // test's locals by reference, so the test must stay in its body, waiting for the effect, until
    // the answer has run.
    QTimer::singleShot(20, [answer = std::move(answer), triesLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Pickers are found among the top-level windows. The visibility check passes over one
            // that was answered before and is only waiting to be deleted.
            if (auto* picker = qobject_cast<TachoLinkPicker*>(widget); picker && picker->isVisible()) {
                answer(picker);
                return;
            }
        }
        // With 400 tries left at the start there are 401 looks, 20 ms apart, so a little over 8 s.
        // After the last one it gives up without a failure of its own: the test's next wait for
        // the link in the database is what reports it.
        if (triesLeft > 0)
            answerPicker(answer, triesLeft - 1);
    });
}

// The titles the picker offers at this moment, in the order its entries are found. Entries the
// search hides are left out, so a call after setText gives the search's result.
QStringList entryTitles(TachoLinkPicker* picker)
{
    // Lets the picker follow a search text or language set just before the call. Without it the
    // list could still be that of the former search.
    QCoreApplication::processEvents();
    QStringList titles;
    for (QPushButton* entry : picker->findChildren<QPushButton*>(u"tachoLinkPickerEntry"_qs))
        if (entry->isVisibleTo(picker))
            titles << entry->findChild<QLabel*>(u"tachoLinkPickerEntryTitle"_qs)->text();
    return titles;
}

// Clicks the offered entry whose title is exactly this one. Entries the search has hidden cannot
// be chosen, as a user could not reach them.
void chooseEntry(TachoLinkPicker* picker, const QString& title)
{
    for (QPushButton* entry : picker->findChildren<QPushButton*>(u"tachoLinkPickerEntry"_qs))
        if (entry->isVisibleTo(picker) && entry->findChild<QLabel*>(u"tachoLinkPickerEntryTitle"_qs)->text() == title) {
            entry->click();
            // Leaves the loop at once: the click may close the picker or rebuild its entries,
            // after which the other pointers of the list must not be used.
            return;
        }
    // With no such entry the picker is closed too, since one left open would stand over the page
    // for the rest of the test.
    ADD_FAILURE() << "no entry " << title.toStdString();
    picker->reject();
}

// Finds a button by name among the visible ones only, where findChild could return a button of an
// earlier build that is hidden and not yet deleted. Null when none shows at this moment; it does
// not wait, unlike shownButton.
QPushButton* visibleButton(QWidget* root, const QString& name)
{
    for (QPushButton* button : root->findChildren<QPushButton*>(name))
        if (button->isVisible())
            return button;
    return nullptr;
}

// The visible button once it is shown and enabled: the panel builds its buttons again after each
// change, which on a loaded machine comes a moment after the state it shows.
QPushButton* shownButton(QWidget* root, const QString& name)
{
    // Looked up again on each poll and not kept from one to the next, because a rebuild between
    // two polls deletes the button found before.
    QPushButton* found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        found = visibleButton(root, name);
        return found && found->isEnabled();
    }, 15000);
    // Null after 15 s without an enabled button, so callers check the pointer before they click. A
    // button that shows but stays disabled counts as not found.
    return shown ? found : nullptr;
}

// The people module's worker form, as a test answers it; lives on the test's stack.
class WorkerFormFake final : public TachoWorkerForm {
public:
    using Create = std::function<QCoro::Task<std::optional<Worker>>(QString name, QString jobTitle)>;
    // Keeps the test's coroutine for as long as the fake lives. A coroutine lambda reads its
    // captures through the stored function object, so the fake has to outlive the tasks it has
    // started.
    explicit WorkerFormFake(Create create) : m_create(std::move(create)) {}
    QCoro::Task<std::optional<Worker>> createWorker(QWidget*, ProviderContainer&, QString name, QString jobTitle) const override
    {
        return m_create(std::move(name), std::move(jobTitle));
    }
    // The provider wants a shared pointer, but the fake stands on the test's stack, so the deleter
    // does nothing. That matters at the end as well: the fixture's containers let go of the
    // pointer after the test body, and the fake with it, is gone.
    std::shared_ptr<TachoWorkerForm> shared() { return std::shared_ptr<TachoWorkerForm>(this, [](TachoWorkerForm*) {}); }

private:
    Create m_create;
};

// The fleet module's vehicle form, as a test answers it; lives on the test's stack.
class TruckFormFake final : public TachoTruckForm {
public:
    using Add = std::function<void(AppRouter&, QString plate, std::function<void(const std::optional<Truck>&)> onResult)>;
    explicit TruckFormFake(Add add) : m_add(std::move(add)) {}
    // Unlike the worker form this one answers through a callback and not a task. The router is
    // passed on as it came, so that a test can check on which one the form was opened.
    void addTruck(AppRouter& router, QString plate, std::function<void(const std::optional<Truck>&)> onResult) const override
    {
        m_add(router, std::move(plate), std::move(onResult));
    }
    // Shares without owning, as WorkerFormFake::shared does and for the same reason: the object
    // belongs to the test's stack, and the containers drop their pointers later.
    std::shared_ptr<TachoTruckForm> shared() { return std::shared_ptr<TachoTruckForm>(this, [](TachoTruckForm*) {}); }

private:
    Add m_add;
};

// True when a visible label of this name has exactly this text. Hidden labels do not count, since
// a rebuilt page can still hold those of its former state for a moment; this is also why tests
// poll it instead of keeping a label.
bool shownText(QWidget* root, const QString& name, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

// Each test gets a company of its own in the backend, with rows put in directly through the seed.
// signIn adds a member with their own client and containers, save stores a download as the
// application does, and showPage puts the page in the one window. Tests then click, wait for the
// value in the database, and only then look at message, revision and page. The clock moves only
// when a test advances it.
class TachoLinkPanelTest : public ::testing::Test {
protected:
    // The order of the members matters: they are destroyed from the last to the first, so the
    // account container goes before the application container it was built on, and both go before
    // the client they use.
    struct Session {
        std::unique_ptr<BackendClient> client = quorvane::testing::newBackendClient();
        RealtimeTokenKeeper keeper;
        std::unique_ptr<ProviderContainer> app;
        std::unique_ptr<ProviderContainer> account;
    };

    // A company key load still in flight when its session ends is not safe (core/encryption): the
    // windows go first, then the test waits for every session's load to end.
    ~TachoLinkPanelTest() override
    {
        // Deletes the page with its window while the containers it reads still exist. The wait
        // below then sees only loads that had already begun.
        window.reset();
        for (const auto& session : sessions)
            waitUntil([&] { return !session->app->read(encryptionServiceProvider).keyLoadInFlight(); }, 15000);
    }

    // The session lives as long as the test's fixture, so that the windows, which go first, never
    // outlive the containers their pages read.
    // `forms`: the worker and vehicle forms the test stands in for the people and fleet modules.
    Session* signIn(const QString& role, std::vector<ProviderOverride> forms = {})
    {
        // The vector holds pointers, so a second signIn that makes it grow moves only those. The
        // Session itself stays where it is, and the pointer returned for the first member remains
        // valid.
        auto& session = sessions.emplace_back(std::make_unique<Session>());
        session->keeper.start(*session->client);
        const QString userId = seed.signInMember(*session->client, companyId, u"tacholink"_qs, u"Office"_qs, role);
        // The overrides are put together in a lambda run on the spot, because the forms have to be
        // moved in behind the client's override; a braced list would copy them. With no forms
        // given the list is the client alone.
        session->app = std::make_unique<ProviderContainer>(
            [&] {
                std::vector<ProviderOverride> list{overrideBackendClient(*session->client)};
                for (ProviderOverride& form : forms)
                    list.push_back(std::move(form));
                return list;
            }(),
            clock);
        // The member and the company are given as fixed values, so account code reads them at once
        // without a profile having to load first. The role is not among them: the pages learn it
        // from the membership in the backend.
        session->account = std::make_unique<ProviderContainer>(*session->app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
        return session.get();
    }

    // Stores a download as an import: the bytes are parsed under this file name at the test's
    // time, then the repository saves the bytes and the parsed file together. Returns the new
    // import's id, or an empty string when the save failed, which has been reported by then.
    QString save(Session& session, const QByteArray& bytes, const QString& name)
    {
        const tacho::ParseOutcome outcome = tacho::parseDddFile(bytes, name, clock.now());
        EXPECT_TRUE(outcome.file) << name.toStdString();
        const auto saved = runTask(session.account->read(tachoRepositoryProvider).saveImport(bytes, *outcome.file));
        EXPECT_TRUE(saved) << name.toStdString();
        return saved ? saved->importId : QString();
    }

    // Runs an INSERT whose $1 is the test's company and which must end in RETURNING id::text, as
    // the id is read from the single value it gives. An empty string means that no value came
    // back.
    QString insert(const char* sql)
    {
        return seed.value(QString::fromUtf8(sql), Json::array({companyId.toStdString()})).value_or(QString());
    }

    // Reads one value, with the given id as $1. No value reads as the text null, the same word the
    // queries with coalesce give for an empty column, so a test compares with one word in either
    // case.
    QString column(const char* sql, const QString& id)
    {
        return seed.value(QString::fromUtf8(sql), Json::array({id.toStdString()})).value_or(u"null"_qs);
    }

    // Opens the import's page in a new window. Assigning the window deletes the former one with
    // its page and message host, so pointers into them end here. At 900 px the page takes its
    // narrow, one-column form, which the test of the day strip relies on.
    TachoImportDetailPage* showPage(Session& session, const QString& importId, AppRouter* router = nullptr)
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 760);
        // A child of the window, on the test's clock: a message stays until message() advances
        // that clock. It is made before the page, so that it is there for the first message.
        host = new MessageHost(window.get(), clock);
        PageContext context;
        context.account = session.account.get();
        context.router = router;
        auto* page = new TachoImportDetailPage(context, importId, window.get());
        page->resize(window->size());
        window->show();
        return page;
    }

    // The page can hold more than one link panel, of which the visible one is wanted. Waits up to
    // 15 s for it and returns null after that. A later reload may replace the panel, so the tests
    // that poll ask for it again instead of keeping it.
    TachoImportLinkPanel* panelOf(QWidget* page)
    {
        TachoImportLinkPanel* shown = nullptr;
        waitUntil([&] {
            for (auto* panel : page->findChildren<TachoImportLinkPanel*>())
                if (panel->isVisible())
                    shown = panel;
            return shown != nullptr;
        }, 15000);
        return shown;
    }

    // Waits for the message to show, then lets its 4 s pass, so that the next one shows.
    bool message(const QString& text)
    {
        if (!waitUntil([&] { return host->currentText() == text; }, 15000))
            return false;
        clock.advance(std::chrono::seconds(5));
        return true;
    }

    // The running count of link changes as this account sees it. Its start value is of no
    // interest: tests read it before a change and compare the difference, so that a change counted
    // twice shows up as before + 2.
    qint64 revision(Session& session) { return session.account->read(tachoLinkRevisionProvider); }

    // Declared first because the company below is made through it as the fixture is initialised,
    // and members are initialised in the order they are declared.
    quorvane::testing::AccountSeed seed;
    // Starts some weeks after the days of the downloads, which are from the first of December, so
    // that none of them lies in the future.
    quorvane::testing::ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_qs)};
    QString companyId = seed.createCompany(u"Tacho Link Transport"_qs);
    std::vector<std::unique_ptr<Session>> sessions;
    // Declared after the sessions, so it would be destroyed before them even without the explicit
    // reset in the destructor.
    std::unique_ptr<QWidget> window;
    // Belongs to the current window and ends with it. A test that makes its own window sets this
    // again before it calls message().
    MessageHost* host = nullptr;
};

// Three link changes in a row on one driver card import: Maria by the picker, Ivan Petrov by the
// worker form, then none. After each the test checks the database, the message, the count and the
// page, in that order, since the page follows the saved change. A plain member looks at the result
// last.
TEST_F(TachoLinkPanelTest, OwnersLinkACardToAWorkerByPickerOrCreatedAndUnlinkIt)
{
    const QString maria = insert("INSERT INTO public.workers (company_id, name, job_title) VALUES ($1::uuid, 'Maria Ivanova', 'Driver') "
                                 "RETURNING id::text");
    // An inactive worker, there only to be left out of the picker. His surname matches the card
    // holder's, so a filter that looked at names alone would offer him.
    insert("INSERT INTO public.workers (company_id, name, is_active) VALUES ($1::uuid, 'Gone Petrov', false) RETURNING id::text");
    // The worker the fake form claims to have saved is in the table beforehand, so that the id it
    // answers belongs to a real row that can be linked. He is therefore also in the picker's list
    // from the start.
    const QString created = insert("INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Ivan Petrov') RETURNING id::text");
    QStringList formAsked;
    // Notes what it was asked for and answers a worker with the requested name and the id of the
    // row above.
    WorkerFormFake form([&](QString name, QString jobTitle) -> QCoro::Task<std::optional<Worker>> {
        formAsked << name << jobTitle;
        Worker worker;
        worker.id = created;
        worker.name = name;
        worker.isActive = true;
        co_return worker;
    });
    auto owner = signIn(u"owner"_qs, {tachoWorkerFormPoint.overrideWithValue(form.shared())});
    const QString importId = save(*owner, cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2026, 12, 1), 4, 120)}, 200, 150)),
        u"card.ddd"_qs);
    TachoImportDetailPage* page = showPage(*owner, importId);
    TachoImportLinkPanel* panel = panelOf(page);
    ASSERT_TRUE(panel);
    // The panel builds itself again on each change of the import, the workers or the membership:
    // looked at on the turn after each.
    const QList<TachoImportLinkPanel*> panels = page->findChildren<TachoImportLinkPanel*>();
    quorvane::testing::CardFrameProbe probe({panels.cbegin(), panels.cend()});
    // What they show already, on a loaded machine their first answers' content, as it stands.
    for (TachoImportLinkPanel* each : panels)
        probe.look(each);
    // The probe looks a turn after each rebuild, by a queued call. Those calls are delivered
    // first, so that a fault of the latest rebuild is in the list before it is read.
    const auto drawnWhole = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return probe.faults.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << probe.faults.join(u'\n').toStdString();
    };
    // The download is a driver card, so the panel is the one for workers. The same property is
    // true for a vehicle unit in the truck test.
    EXPECT_FALSE(panel->property("vehicleUnit").toBool());
    ASSERT_TRUE(waitUntil([&] { return shownText(panelOf(page), u"tachoLinkNone"_qs, u"No worker linked yet"_qs); }, 15000));
    // The owner's buttons come once the membership is read, which may be after the state shows.
    EXPECT_TRUE(waitUntil([&] { return visibleButton(page, u"tachoCreateWorker"_qs); }, 15000));
    // Nothing is linked, so there is nothing to unlink. Checked after the create button has come,
    // when the owner's buttons are known to be built.
    EXPECT_FALSE(visibleButton(page, u"tachoUnlinkWorker"_qs));
    EXPECT_TRUE(drawnWhole());
    // Proves that the probe did look at the panel with its buttons in place. Without this an empty
    // list of faults could also mean that it saw nothing.
    EXPECT_TRUE(probe.seen.contains(panel->objectName(), u"tachoCreateWorker"_qs));
    testing::saveThemedPictures(window.get(), u"tacho-link-panel-worker"_qs);

    // The picker starts on the holder's name and offers active workers only.
    ASSERT_TRUE(waitUntil([&] { return owner->account->read(workersStreamProvider).hasValue(); }, 15000));
    // Read just before the first change; the counts below are measured from here.
    const qint64 before = revision(*owner);
    QString startedWith;
    QStringList everyone;
    QStringList searched;
    // Armed before the click further down. The answer takes its notes on the picker into the
    // locals above, and they are compared once the link is in the database, by which time it has
    // run.
    answerPicker([&](TachoLinkPicker* picker) {
        auto* search = picker->findChild<QLineEdit*>(u"tachoLinkPickerSearch"_qs);
        startedWith = search->text();
        search->clear();
        everyone = entryTitles(picker);
        // Part of a job title in lower case: it finds Maria, whose title is Driver, and not Ivan
        // Petrov, whose row has none. So the search covers the job title and ignores case.
        search->setText(u"driv"_qs);
        searched = entryTitles(picker);
        // The open picker is switched to Bulgarian and back, which shows that its texts follow the
        // language while it stands and are not fixed when it opens. English is restored before the
        // entry is chosen.
        AppStrings::setScope(picker, Language::bulgarian);
        EXPECT_EQ(picker->findChild<QLabel*>(u"tachoLinkPickerTitle"_qs)->text(), u"Свържи съществуващ"_qs);
        EXPECT_EQ(picker->findChild<QPushButton*>(u"tachoLinkPickerCreate"_qs)->text(), u"Създай нов"_qs);
        AppStrings::setScope(picker, Language::english);
        testing::saveThemedPictures(picker, u"tacho-worker-link-picker"_qs);
        chooseEntry(picker, u"Maria Ivanova"_qs);
    });
    {
        // The pointer is kept to this small block on purpose: the click starts a change that
        // rebuilds the panel and deletes the button.
        QPushButton* button = shownButton(page, u"tachoLinkExisting"_qs);
        ASSERT_TRUE(button);
        button->click();
    }
    // Waits for the row in the database and not for the page, so what follows is known to rest on
    // a saved link.
    ASSERT_TRUE(waitUntil([&] { return column("SELECT worker_id::text FROM public.tacho_imports WHERE id = $1::uuid", importId) == maria; }, 15000));
    EXPECT_EQ(startedWith, u"Ivan Petrov"_qs);
    // Maria and Ivan Petrov make two; the inactive worker is missing.
    EXPECT_EQ(everyone.size(), 2) << everyone.join(u", "_qs).toStdString();
    EXPECT_FALSE(everyone.contains(u"Gone Petrov"_qs));
    EXPECT_EQ(searched, QStringList{u"Maria Ivanova"_qs});
    // The link is kept in two places: on the import and on the driver identity the import belongs
    // to. Both must name the same worker.
    EXPECT_EQ(column("SELECT s.worker_id::text FROM public.tacho_subjects s JOIN public.tacho_imports i ON i.subject_id = s.id "
                     "WHERE i.id = $1::uuid", importId), maria);
    ASSERT_TRUE(message(u"Linked Maria Ivanova to tachograph import."_qs)) << host->currentText().toStdString();
    // Two rows were changed, the import and its identity, yet it counts as one change.
    EXPECT_EQ(revision(*owner), before + 1);
    ASSERT_TRUE(waitUntil([&] { return shownText(page, u"tachoLinkedName"_qs, u"Maria Ivanova"_qs); }, 15000));
    EXPECT_TRUE(shownText(page, u"tachoLinkedDetail"_qs, u"Driver"_qs));
    EXPECT_TRUE(waitUntil([&] { return shownText(page, u"tachoDetailTitle"_qs, u"Maria Ivanova"_qs); }, 5000))
        << "the page is titled by the linked worker";
    {
        QPushButton* button = shownButton(page, u"tachoLinkExisting"_qs);
        ASSERT_TRUE(button);
        // With a link in place the same button offers to replace it, so its text differs from the
        // unlinked state while its object name stays.
        EXPECT_EQ(button->text(), u"Change link"_qs);
    }
    {
        QPushButton* button = shownButton(page, u"tachoCreateWorker"_qs);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), u"Create new"_qs);
    }
    testing::saveThemedPictures(window.get(), u"tacho-link-panel-worker-linked"_qs);

    // "Create new" fills the worker form from the holder and links what it saved.
    {
        // No picker is armed here: this button goes straight to the worker form. The import is
        // still linked to Maria, so the new worker replaces her without an unlink in between.
        QPushButton* button = shownButton(page, u"tachoCreateWorker"_qs);
        ASSERT_TRUE(button);
        button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return column("SELECT worker_id::text FROM public.tacho_imports WHERE id = $1::uuid", importId) == created; }, 15000));
    EXPECT_EQ(formAsked, (QStringList{u"Ivan Petrov"_qs, u"Driver"_qs}));
    ASSERT_TRUE(message(u"Linked Ivan Petrov to tachograph import."_qs)) << host->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shownText(page, u"tachoLinkedName"_qs, u"Ivan Petrov"_qs); }, 15000));

    ASSERT_TRUE(waitUntil([&] { auto* b = visibleButton(page, u"tachoUnlinkWorker"_qs); return b && b->isEnabled(); }, 15000));
    {
        QPushButton* button = shownButton(page, u"tachoUnlinkWorker"_qs);
        ASSERT_TRUE(button);
        button->click();
    }
    // coalesce turns the emptied column into the word null, so that the poll waits for a real
    // answer of the database and does not take a missing row for an unlinked one.
    ASSERT_TRUE(waitUntil([&] { return column("SELECT coalesce(worker_id::text, 'null') FROM public.tacho_imports WHERE id = $1::uuid", importId) == u"null"_qs; }, 15000));
    ASSERT_TRUE(message(u"Worker link removed from tachograph import."_qs)) << host->currentText().toStdString();
    // One for the picker, one for the created worker and one for the unlink. Replacing Maria by
    // Ivan Petrov counted once, not as an unlink and a link.
    EXPECT_EQ(revision(*owner), before + 3);
    ASSERT_TRUE(waitUntil([&] { return shownText(page, u"tachoLinkNone"_qs, u"No worker linked yet"_qs); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return shownText(page, u"tachoDetailTitle"_qs, u"Ivan Petrov"_qs); }, 5000))
        << "unlinked: the card holder's name again";
    EXPECT_TRUE(drawnWhole());

    // Another member reads the link state without any action.
    window.reset();
    // A second account on the same company. The owner's session stays alive beside it, as the
    // fixture keeps its sessions until the end.
    auto member = signIn(u"member"_qs);
    page = showPage(*member, importId);
    ASSERT_TRUE(waitUntil([&] { return shownText(page, u"tachoLinkNone"_qs, u"No worker linked yet"_qs); }, 15000));
    EXPECT_FALSE(visibleButton(page, u"tachoLinkExisting"_qs));
    EXPECT_FALSE(visibleButton(page, u"tachoCreateWorker"_qs));
}

// A table of cases on plain values, with no backend or window. The name comes from the linked
// worker if that name is not blank, then from an import row that a provider delivered, then from
// the download. Only the name may change; the card number has to stay that of the download.
TEST(TachoImportIdentity, TheLinkedWorkerThenTheProvidersNamesThenTheDownloadsOwn)
{
    const TachoDriver card{.cardNumber = u"BG1"_qs, .firstName = u"Ivan"_qs, .lastName = u"Petrov"_qs, .countryCode = u"BG"_qs};
    // A vehicle unit comes in the same type as a driver: the plate stands as the first name, there
    // is no last name, and the issuing authority is the text Vehicle unit.
    const TachoDriver unit{.cardNumber = u"VU_CB1234AB"_qs, .firstName = u"CB1234AB"_qs, .countryCode = u"BG"_qs,
        .issuingAuthority = u"Vehicle unit"_qs};
    Worker maria;
    maria.id = u"w1"_qs;
    maria.name = u"Maria Ivanova"_qs;
    // A worker whose name is nothing but spaces. Linked to him, the import must fall through to
    // the next source and not show an empty title.
    Worker blank;
    blank.id = u"w2"_qs;
    blank.name = u"   "_qs;
    // An import row with just the fields the choice of name can depend on: linked worker, source
    // type and the two names of the row.
    const auto record = [](std::optional<QString> worker, QString source, std::optional<QString> first, std::optional<QString> last) {
        TachoImportRecord r;
        r.id = u"i"_qs;
        r.driverCardNumber = u"BG1"_qs;
        r.workerId = std::move(worker);
        r.sourceType = std::move(source);
        r.driverFirstName = std::move(first);
        r.driverLastName = std::move(last);
        return r;
    };
    struct Case {
        const char* what;
        TachoDriver loaded;
        std::optional<TachoImportRecord> row;
        QString title;
    };
    // Two cases differ in the source alone: the row names Georgi Ivanov win for eurowag and are
    // passed over for ddd, where the title stays Ivan Petrov. API_17 counts as a placeholder and
    // not a name, so the card's own name is used. The vehicle unit keeps its plate although its
    // row names Maria as worker.
    const QList<Case> cases = {
        {"a linked worker", card, record(u"w1"_qs, u"ddd"_qs, {}, {}), u"Maria Ivanova"_qs},
        {"a worker with a blank name", card, record(u"w2"_qs, u"ddd"_qs, {}, {}), u"Ivan Petrov"_qs},
        {"a provider's names", card, record({}, u"eurowag"_qs, u"Georgi"_qs, u"Ivanov"_qs), u"Georgi Ivanov"_qs},
        {"a provider's placeholder", card, record({}, u"eurowag"_qs, u"API_17"_qs, {}), u"Ivan Petrov"_qs},
        {"a download's names stay its own", card, record({}, u"ddd"_qs, u"Georgi"_qs, u"Ivanov"_qs), u"Ivan Petrov"_qs},
        {"no row yet", card, std::nullopt, u"Ivan Petrov"_qs},
        {"a vehicle unit", unit, record(u"w1"_qs, u"ddd"_qs, {}, {}), u"CB1234AB"_qs},
    };
    for (const Case& c : cases) {
        // A case without a row passes a null pointer, which is the state before the saved imports
        // have loaded. Both workers are given each time, so only the row's worker id decides which
        // one applies.
        const TachoDriver shown = tachoImportIdentity(c.loaded, c.row ? &*c.row : nullptr, {maria, blank});
        EXPECT_EQ(tachoImportTitle(shown, AppStrings::english()), c.title) << c.what;
        EXPECT_EQ(shown.cardNumber, c.loaded.cardNumber) << c.what;
    }
}

// Goes through the truck side of the panel: a worker link made beforehand must go when a truck is
// linked, trailers must not be offered or count, and the picker's create button must lead to the
// fleet's form. The picker also has to follow language and theme while it is open.
TEST_F(TachoLinkPanelTest, AVehicleUnitIsLinkedToATruckNeverATrailerAndTheTruckTakesTheWorkersPlace)
{
    const QString truck = insert("INSERT INTO public.trucks (company_id, plate_number, make, model) VALUES ($1::uuid, 'CB1234AB', "
                                 "'Volvo', 'FH') RETURNING id::text");
    // Trailers share the table with trucks and differ by vehicle_type alone, so it is that column
    // the picker has to go by.
    const QString trailer = insert("INSERT INTO public.trucks (company_id, plate_number, vehicle_type) VALUES ($1::uuid, 'CB0001EE', "
                                   "'trailer') RETURNING id::text");
    const QString added = insert("INSERT INTO public.trucks (company_id, plate_number) VALUES ($1::uuid, 'CB5555AB') RETURNING id::text");
    const QString worker = insert("INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Ivan') RETURNING id::text");
    // The fleet's form answers the saved truck; it is asked for the download's plate, on the page's router.
    QString plateAsked;
    // The router needs no routes: the test only checks that the form is given this very object. It
    // stands on the stack ahead of the page that holds its address.
    testing::FakeRouterAuth routerAuth;
    const RouteTable routes{std::vector<RouteDefinition>{}};
    AppRouter router(routes, routerAuth);
    TruckFormFake form([&](AppRouter& on, QString plate, std::function<void(const std::optional<Truck>&)> onResult) {
        EXPECT_EQ(&on, &router);
        plateAsked = plate;
        Truck saved;
        saved.id = added;
        saved.plateNumber = u"CB5555AB"_qs;
        // Answers on a later turn of the event loop, after addTruck has returned, as a form filled
        // in by a user would. Callback and truck are copied into the timer, because the parameters
        // are gone by then.
        QTimer::singleShot(0, [onResult, saved] { onResult(saved); });
    });
    auto owner = signIn(u"owner"_qs, {tachoTruckFormPoint.overrideWithValue(form.shared())});
    const QString importId = save(*owner, vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2026, 12, 1), 5000, kUnitDay}),
        u"unit.ddd"_qs);
    // Puts a worker on the vehicle unit's import through the repository, so that linking the truck
    // has something to displace. It happens before the count is read and is not part of it.
    runTask(owner->account->read(tachoRepositoryProvider).linkImportWorker(importId, worker));
    TachoImportDetailPage* page = showPage(*owner, importId, &router);
    TachoImportLinkPanel* panel = panelOf(page);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->property("vehicleUnit").toBool());
    ASSERT_TRUE(waitUntil([&] { return shownText(panelOf(page), u"tachoLinkNone"_qs, u"No truck linked yet"_qs); }, 15000));
    EXPECT_FALSE(visibleButton(page, u"tachoUnlinkTruck"_qs));

    // The picker offers what this stream holds, so it has to have its first value before the
    // picker is opened.
    ASSERT_TRUE(waitUntil([&] { return owner->account->read(fleetTrucksStreamProvider).hasValue(); }, 15000));
    const qint64 before = revision(*owner);
    QString startedWith;
    QStringList offered;
    answerPicker([&](TachoLinkPicker* picker) {
        auto* search = picker->findChild<QLineEdit*>(u"tachoLinkPickerSearch"_qs);
        startedWith = search->text();
        search->clear();
        offered = entryTitles(picker);
        // Its texts follow the language of the window it stands over.
        AppStrings::setScope(picker, Language::bulgarian);
        EXPECT_EQ(picker->findChild<QLabel*>(u"tachoLinkPickerTitle"_qs)->text(), u"Свържи камион"_qs);
        EXPECT_EQ(search->placeholderText(), u"Търсене на камиони..."_qs);
        EXPECT_EQ(picker->findChild<QPushButton*>(u"tachoLinkPickerCancel"_qs)->text(), u"Отказ"_qs);
        // The switch of language changes the picker's own texts only; the offered plates must be
        // the same, in the same order.
        EXPECT_EQ(entryTitles(picker), offered);
        AppStrings::setScope(picker, Language::english);
        testing::saveThemedPictures(picker, u"tacho-truck-link-picker"_qs);
        // A switch of theme alone draws the entries again: their second lines kept the light
        // theme's slate on the dark rows.
        for (bool dark : {true, false}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            // Application and picker both get the theme, then the events run so that the entries
            // are rebuilt before their labels are looked up. Dark comes first and light last,
            // which leaves the light theme for the rest of the test.
            applyApplicationTheme(theme);
            applyTheme(theme, picker);
            QCoreApplication::processEvents();
            QLabel* sub = nullptr;
            // Takes a visible label, since entries of the former theme may still be among the
            // children until they are deleted.
            for (QLabel* label : picker->findChildren<QLabel*>(u"tachoLinkPickerEntrySubtitle"_qs))
                if (label->isVisible())
                    sub = label;
            ASSERT_NE(sub, nullptr);
            EXPECT_TRUE(sub->styleSheet().contains(AppPalette::of(picker).neutral500.name())) << (dark ? "dark" : "light");
        }
        chooseEntry(picker, u"CB1234AB"_qs);
    });
    ASSERT_TRUE(waitUntil([&] { auto* b = visibleButton(page, u"tachoLinkTruck"_qs); return b && b->isEnabled(); }, 15000));
    {
        QPushButton* button = shownButton(page, u"tachoLinkTruck"_qs);
        ASSERT_TRUE(button);
        button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return column("SELECT truck_id::text FROM public.tacho_imports WHERE id = $1::uuid", importId) == truck; }, 15000))
        << host->currentText().toStdString() << " offered " << offered.join(u", "_qs).toStdString();
    EXPECT_EQ(startedWith, u"CB1234AB"_qs);
    EXPECT_TRUE(offered.contains(u"CB1234AB"_qs) && offered.contains(u"CB5555AB"_qs)) << offered.join(u", "_qs).toStdString();
    EXPECT_FALSE(offered.contains(u"CB0001EE"_qs));
    // Linking the truck emptied the worker column: an import is linked to one or the other.
    EXPECT_EQ(column("SELECT coalesce(worker_id::text, 'null') FROM public.tacho_imports WHERE id = $1::uuid", importId), u"null"_qs);
    // The identity follows in the same way. The two columns are read as one text, the worker
    // before the slash and the truck after it, so the expected value is null/ followed by the
    // truck's id.
    EXPECT_EQ(column("SELECT coalesce(s.worker_id::text, 'null') || '/' || s.truck_id::text FROM public.tacho_subjects s "
                     "JOIN public.tacho_imports i ON i.subject_id = s.id WHERE i.id = $1::uuid", importId), u"null/"_qs + truck);
    ASSERT_TRUE(message(u"Linked truck CB1234AB to tachograph import."_qs)) << host->currentText().toStdString();
    // The worker's removal and the truck's link are one change to the user and count once.
    EXPECT_EQ(revision(*owner), before + 1);
    ASSERT_TRUE(waitUntil([&] { return shownText(page, u"tachoLinkedName"_qs, u"CB1234AB"_qs); }, 15000));
    // The line under the plate is made of the truck's make and model, Volvo and FH.
    EXPECT_TRUE(shownText(page, u"tachoLinkedDetail"_qs, u"Volvo FH"_qs));
    {
        QPushButton* button = shownButton(page, u"tachoLinkTruck"_qs);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), u"Change truck"_qs);
    }
    testing::saveThemedPictures(window.get(), u"tacho-link-panel-truck-linked"_qs);

    // "Add truck" opens the fleet's form with the download's plate and links the truck it saved.
    answerPicker([](TachoLinkPicker* picker) { picker->findChild<QPushButton*>(u"tachoLinkPickerCreate"_qs)->click(); });
    {
        QPushButton* button = shownButton(page, u"tachoLinkTruck"_qs);
        ASSERT_TRUE(button);
        button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return column("SELECT truck_id::text FROM public.tacho_imports WHERE id = $1::uuid", importId) == added; }, 15000));
    EXPECT_EQ(plateAsked, u"CB1234AB"_qs);
    ASSERT_TRUE(message(u"Linked truck CB5555AB to tachograph import."_qs)) << host->currentText().toStdString();

    // A link to a trailer made elsewhere does not count as linked.
    seed.exec(u"UPDATE public.tacho_imports SET truck_id = $2::uuid WHERE id = $1::uuid"_qs,
        Json::array({importId.toStdString(), trailer.toStdString()}));
    // The row was changed behind the application's back, so the live list is told to read it
    // again. The same is done after the link is put back below.
    owner->account->read(tachoImportsLiveProvider).refresh();
    ASSERT_TRUE(waitUntil([&] { return shownText(page, u"tachoLinkNone"_qs, u"No truck linked yet"_qs); }, 15000));
    seed.exec(u"UPDATE public.tacho_imports SET truck_id = $2::uuid WHERE id = $1::uuid"_qs,
        Json::array({importId.toStdString(), truck.toStdString()}));
    owner->account->read(tachoImportsLiveProvider).refresh();
    // Waits for the unlink button to return: it comes only when the link names a truck again and
    // not the trailer.
    ASSERT_TRUE(waitUntil([&] { auto* b = visibleButton(page, u"tachoUnlinkTruck"_qs); return b && b->isEnabled(); }, 15000));
    {
        QPushButton* button = shownButton(page, u"tachoUnlinkTruck"_qs);
        ASSERT_TRUE(button);
        button->click();
    }
    ASSERT_TRUE(waitUntil([&] { return column("SELECT coalesce(truck_id::text, 'null') FROM public.tacho_imports WHERE id = $1::uuid", importId) == u"null"_qs; }, 15000));
    ASSERT_TRUE(message(u"Truck link removed from tachograph import."_qs)) << host->currentText().toStdString();
}

// The same kind of link on a driver's tile, where there is no import and the driver identity
// itself is linked. After the link and the pictures the card builds its tiles anew, so control and
// button are searched for again each time.
TEST_F(TachoLinkPanelTest, ADriverTileLinksItsIdentityForOwnersOnly)
{
    // An identity without a real name: API_1234 is the sort of placeholder that must not be
    // offered as a search text.
    const QString subject = insert("INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number) "
                                   "VALUES ($1::uuid, 'driver', 'API_1234', 'C-TILE') RETURNING id::text");
    const QString maria = insert("INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Maria Ivanova') RETURNING id::text");
    auto owner = signIn(u"owner"_qs);
    window = std::make_unique<QWidget>();
    window->resize(900, 500);
    host = new MessageHost(window.get(), clock);
    auto* card = new DriverHoursCard(owner->account.get(), window.get());
    card->resize(window->size());
    window->show();
    TachoSubjectLinkControl* control = nullptr;
    // On a timeout the output tells why no control came: the card's own message if it has one,
    // otherwise the number of tiles and controls and whether the account counts as a manager.
    ASSERT_TRUE(waitUntil([&] {
        control = card->findChild<TachoSubjectLinkControl*>();
        return control && control->isVisible();
    }, 15000)) << (card->findChild<QLabel*>(u"driverHoursMessage"_qs) ? card->findChild<QLabel*>(u"driverHoursMessage"_qs)->text().toStdString()
                                                                    : std::string("tiles: ") + std::to_string(card->findChildren<QWidget*>(u"driverHoursTile"_qs).size())
                                                                          + " controls: " + std::to_string(card->findChildren<TachoSubjectLinkControl*>().size())
                                                                          + " manager: " + std::to_string(isTachoManager(*owner->account)));
    EXPECT_EQ(control->property("subjectId").toString(), subject);
    // The control builds itself again as its link runs: looked at on the turn after each.
    quorvane::testing::CardFrameProbe probe({control});
    const qint64 before = revision(*owner);
    // A start value that the picker cannot give, so that the empty text expected below proves the
    // picker was opened and its search was empty.
    QString startedWith = u"unset"_qs;
    answerPicker([&](TachoLinkPicker* picker) {
        startedWith = picker->findChild<QLineEdit*>(u"tachoLinkPickerSearch"_qs)->text();
        chooseEntry(picker, u"Maria Ivanova"_qs);
    });
    visibleButton(control, u"tachoSubjectLink"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return column("SELECT coalesce(worker_id::text, 'null') FROM public.tacho_subjects WHERE id = $1::uuid", subject) == maria; }, 15000));
    // A placeholder name is no search text.
    EXPECT_EQ(startedWith, QString());
    ASSERT_TRUE(message(u"Linked Maria Ivanova to tachograph import."_qs)) << host->currentText().toStdString();
    EXPECT_EQ(revision(*owner), before + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // The control must have been seen in its busy state, which shows that the probe followed the
    // link while it ran and that the empty list of faults means something.
    EXPECT_TRUE(probe.seen.contains(u"tachoSubjectLinkControl"_qs, u"tachoLinkBusy"_qs));
    EXPECT_TRUE(probe.faults.isEmpty()) << probe.faults.join(u'\n').toStdString();
    // The tile is read again with its link, and unlinked from there.
    TachoSubjectLinkControl* shownControl = nullptr;
    QToolButton* unlink = nullptr;
    // Both pointers are cleared on each poll, as a rebuilt tile deletes what the poll before had
    // found. The button counts only when it is visible, enabled and inside the control that shows
    // now.
    auto findUnlink = [&] {
        shownControl = nullptr;
        unlink = nullptr;
        for (auto* each : card->findChildren<TachoSubjectLinkControl*>())
            if (each->isVisible())
                shownControl = each;
        for (QToolButton* button : shownControl ? shownControl->findChildren<QToolButton*>(u"tachoSubjectUnlink"_qs) : QList<QToolButton*>())
            if (button->isVisible() && button->isEnabled())
                unlink = button;
        return unlink != nullptr;
    };
    ASSERT_TRUE(waitUntil(findUnlink, 15000));
    EXPECT_EQ(visibleButton(shownControl, u"tachoSubjectLink"_qs)->text(), u"Change link"_qs);
    // The pictures change the language and theme, and the card builds its tiles again.
    testing::saveThemedPictures(window.get(), u"tacho-driver-tile-link"_qs);
    // Searched for once more, because the button found before the pictures belongs to tiles that
    // have been replaced since.
    ASSERT_TRUE(waitUntil(findUnlink, 15000));
    unlink->click();
    ASSERT_TRUE(waitUntil([&] { return column("SELECT coalesce(worker_id::text, 'null') FROM public.tacho_subjects WHERE id = $1::uuid", subject) == u"null"_qs; }, 15000));
    ASSERT_TRUE(message(u"Worker link removed from tachograph import."_qs)) << host->currentText().toStdString();

    window.reset();
    auto member = signIn(u"member"_qs);
    window = std::make_unique<QWidget>();
    window->resize(900, 500);
    // The former card went with its window; the variable is used again for the member's.
    card = new DriverHoursCard(member->account.get(), window.get());
    window->show();
    // A tile has to be there first. Otherwise the missing control would prove nothing, as the card
    // might just not have loaded yet.
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QWidget*>(u"driverHoursTile"_qs) != nullptr; }, 15000));
    EXPECT_EQ(card->findChild<TachoSubjectLinkControl*>(), nullptr);
}

// In a window too narrow for the day view's two columns the strip of dates stands down the page,
// under the holder and the link: a day picked there builds the page again where the user is, not
// back at its top.
TEST_F(TachoLinkPanelTest, ADayPickedDownTheNarrowPageKeepsThePlace)
{
    auto owner = signIn(u"owner"_qs);
    // Two days in one download, so that the strip has more than one date and a pick changes the
    // page.
    const QString card = save(*owner,
        cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2026, 12, 1), 4, 120), syntheticDay(QDate(2026, 12, 2), 6, 200)}, 400)),
        u"card.ddd"_qs);
    QWidget* page = showPage(*owner, card);
    const auto shown = [&](const QString& name) {
        for (QWidget* widget : page->findChildren<QWidget*>(name))
            if (widget->isVisible())
                return widget;
        return static_cast<QWidget*>(nullptr);
    };
    // Finds the chip by its day and among the visible ones only. It is called again for each use,
    // as the page makes new chips when a day is picked.
    const auto chipOf = [&](QDate day) {
        for (auto* chip : page->findChildren<QPushButton*>(u"tachoDateChip"_qs))
            if (chip->isVisible() && chip->property("day").toDate() == day)
                return chip;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(waitUntil([&] { return shown(u"tachoDetailNarrow"_qs) && chipOf(QDate(2026, 12, 1)); }, 15000));
    auto* area = static_cast<QScrollArea*>(shown(u"tachoDetailNarrow"_qs));
    // Scrolls as far as it takes to bring the chip into view, as a user would have to. The
    // position reached is the one the rebuilt page must return to.
    area->ensureWidgetVisible(chipOf(QDate(2026, 12, 1)));
    const int at = area->verticalScrollBar()->value();
    ASSERT_GT(at, 0) << "the strip lies below the first screen";
    chipOf(QDate(2026, 12, 1))->click();
    // Two signs are needed that the page was built again: the chip is selected, and the scroll
    // area on show is another object than before. The second keeps the check below from reading
    // the old scroll bar, which would pass without any restoring.
    ASSERT_TRUE(waitUntil([&] {
        auto* chip = chipOf(QDate(2026, 12, 1));
        return chip && chip->property("selected").toBool() && shown(u"tachoDetailNarrow"_qs) != area;
    }, 15000));
    auto* rebuilt = static_cast<QScrollArea*>(shown(u"tachoDetailNarrow"_qs));
    // Polled, since the new page can take up its position only once its content has been laid out
    // and the scroll bar has its range.
    EXPECT_TRUE(waitUntil([&] { return rebuilt->verticalScrollBar()->value() == at; }, 5000))
        << rebuilt->verticalScrollBar()->value() << " where the page stood at " << at;
}

// Two drivers' tiles stand side by side from 640 px on: in Bulgarian, whose captions are the longer,
// each keeps to its column, so that the page needs no sideways scrolling at the window's least width.
TEST_F(TachoLinkPanelTest, DriverTilesKeepToTheirColumnsInBulgarian)
{
    // Two identities with the same name but different card numbers, so they are two drivers and
    // get two tiles.
    for (const char* card : {"C-TILE-1", "C-TILE-2"})
        seed.exec(u"INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number) "
                  "VALUES ($1::uuid, 'driver', 'Ivan Petrov', $2)"_qs, Json::array({companyId.toStdString(), card}));
    auto owner = signIn(u"owner"_qs);
    window = std::make_unique<QWidget>();
    AppStrings::setScope(window.get(), Language::bulgarian);
    auto* layout = new QVBoxLayout(window.get());
    // Without margins the card has the window's full width, and the sums below need no correction.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new DriverHoursCard(owner->account.get(), window.get());
    layout->addWidget(card);
    // A window's layout widens it to what its content needs: the width asked for is the measure.
    constexpr int kWidth = 700;
    window->resize(kWidth, 500);
    window->show();
    QList<QWidget*> tiles;
    ASSERT_TRUE(waitUntil([&] {
        tiles = card->findChildren<QWidget*>(u"driverHoursTile"_qs);
        return tiles.size() == 2 && std::all_of(tiles.begin(), tiles.end(), [](QWidget* tile) { return tile->isVisible(); });
    }, 15000));
    // Tiles at the same height stand in one row, so the card did choose two columns and the widths
    // below are those of a column.
    EXPECT_EQ(tiles[0]->y(), tiles[1]->y()) << "two columns at this width";
    EXPECT_LE(card->minimumSizeHint().width(), kWidth);
    // Had the content needed more room, the layout would have widened the window past the width
    // asked for.
    EXPECT_EQ(window->width(), kWidth);
    // At a width of 700 the bound is (700 - 12) / 2 = 344 px for each tile.
    for (QWidget* tile : tiles)
        EXPECT_LE(tile->minimumSizeHint().width(), (kWidth - 12) / 2) << "a tile wider than its column";
    EXPECT_TRUE(shownText(card, u"driverHoursCaption"_qs, u"Остава за седмицата"_qs)) << "the captions in the window's language";
}

// The saved imports' cards on the tachograph page: each names its linked worker or truck, what the
// download says it is, and offers the delete to owners and admins only.
TEST_F(TachoLinkPanelTest, TheListsCardsNameTheirLinkAndOnlyOwnersDeleteThem)
{
    const QString maria = insert("INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Maria Ivanova') RETURNING id::text");
    const QString trailer = insert("INSERT INTO public.trucks (company_id, plate_number, vehicle_type) VALUES ($1::uuid, 'CB0001EE', "
                                   "'trailer') RETURNING id::text");
    Session* owner = signIn(u"owner"_qs);
    const QString card = save(*owner, cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2026, 12, 1), 4, 120)}, 200, 150)),
        u"card.ddd"_qs);
    const QString unit = save(*owner, vuGen1Overview("YS2R4X20005399401", "CB1234AB") + vuGen1Activities({QDate(2026, 12, 1), 5000, kUnitDay}),
        u"unit.ddd"_qs);
    runTask(owner->account->read(tachoRepositoryProvider).linkImportWorker(card, maria));
    // A truck id that names a trailer counts as a link to no truck of the fleet.
    seed.exec(u"UPDATE public.tacho_imports SET truck_id = $2::uuid WHERE id = $1::uuid"_qs,
        Json::array({unit.toStdString(), trailer.toStdString()}));

    // Shows the saved imports' page in a new window, which replaces the one before along with its
    // message host. The width of 1300 px is what gives the grid three columns further down.
    auto showList = [&](Session& session) {
        window = std::make_unique<QWidget>();
        window->resize(1300, 900);
        host = new MessageHost(window.get(), clock);
        PageContext context;
        context.account = session.account.get();
        auto* screen = new TachoScreen(context, window.get());
        screen->resize(window->size());
        window->show();
        return screen;
    };
    // Finds an import's card by the id it carries, among the visible ones. It is asked again for
    // each look, because the list is rebuilt when data, theme or language change.
    auto cardOf = [](QWidget* root, const QString& id) -> QPushButton* {
        for (QPushButton* row : root->findChildren<QPushButton*>(u"tachoImportRow"_qs))
            if (row->isVisible() && row->property("importId").toString() == id)
                return row;
        return nullptr;
    };
    // A missing card or label gives an empty text. The polls can therefore start before the list
    // is built and simply do not match yet.
    auto text = [](QWidget* row, const char* name) {
        QLabel* label = row ? row->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QString();
    };
    TachoScreen* screen = showList(*owner);
    ASSERT_TRUE(waitUntil([&] { return text(cardOf(screen, card), "savedImportTitle") == u"Maria Ivanova"_qs; }, 15000))
        << text(cardOf(screen, card), "savedImportTitle").toStdString();
    EXPECT_EQ(text(cardOf(screen, card), "savedImportLinkText"), u"Worker: Maria Ivanova"_qs);
    EXPECT_EQ(text(cardOf(screen, card), "savedImportKindText"), u"Driver"_qs);
    ASSERT_TRUE(cardOf(screen, unit));
    EXPECT_EQ(text(cardOf(screen, unit), "savedImportTitle"), u"CB1234AB"_qs);
    // The import holds a truck id, so the card says that a truck is linked, but the id names a
    // trailer and there is no truck's plate to show.
    EXPECT_EQ(text(cardOf(screen, unit), "savedImportLinkText"), u"Truck linked"_qs);
    EXPECT_EQ(text(cardOf(screen, unit), "savedImportKindText"), u"Truck"_qs);
    // The VIN is waited for separately, as it may arrive after the title. It is the number the
    // download itself was built with.
    ASSERT_TRUE(waitUntil([&] { return text(cardOf(screen, unit), "savedImportIdentifier") == u"VIN: YS2R4X20005399401"_qs; }, 15000))
        << text(cardOf(screen, unit), "savedImportIdentifier").toStdString();
    EXPECT_TRUE(cardOf(screen, card)->findChild<QToolButton*>(u"savedImportDelete"_qs));
    // The wide grid: three columns at this width, so both cards share the first row, at least as
    // high as the column width asks (more where the content needs it).
    ASSERT_TRUE(waitUntil([&] { return cardOf(screen, card)->y() == cardOf(screen, unit)->y(); }, 15000));
    // The expected sizes are worked out from the grid's real width, not from the window's, as the
    // page around it takes some of the room. The card's width may differ from them by up to 8 px.
    QWidget* gridHost = screen->findChild<QWidget*>(u"tachoImportsGrid"_qs);
    const SavedImportsGrid geometry = savedImportsGrid(gridHost->width());
    EXPECT_EQ(geometry.columns, 3) << gridHost->width();
    EXPECT_NEAR(cardOf(screen, card)->width(), geometry.cardWidth, 8.0);
    EXPECT_GE(cardOf(screen, card)->height(), geometry.cardHeight);
    EXPECT_EQ(cardOf(screen, card)->height(), cardOf(screen, unit)->height());
    // The pictures show the whole page down to the cards.
    window->resize(1300, 2600);
    // The screen is in no layout, so it does not follow the window and has to be resized by hand.
    screen->resize(window->size());
    // Each switch of theme or language builds the list again: each picture waits for its cards.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // A load that answers meanwhile builds the list again: the picture waits for its cards once more.
        waitUntil([&] { return cardOf(screen, card) && cardOf(screen, unit); }, 15000);
        QCoreApplication::processEvents();
        waitUntil([&] { return cardOf(screen, card) && cardOf(screen, unit); }, 15000);
        window->grab().save(QDir(testing::screenshotDir()).filePath(u"tacho-saved-import-cards-"_qs + suffix + u".png"_qs));
    });

    // The search finds a card by its linked worker's name, though the holder is Ivan Petrov.
    ASSERT_TRUE(waitUntil([&] { return !owner->account->read(workersStreamProvider).isLoading(); }, 15000));
    // Spaces around the text and capitals must not matter: this still finds Maria Ivanova. The
    // vehicle unit's card matches neither this search nor the next.
    screen->findChild<QLineEdit*>(u"tachoImportSearch"_qs)->setText(u"  IVANOVA "_qs);
    ASSERT_TRUE(waitUntil([&] { return cardOf(screen, card) && !cardOf(screen, unit); }, 15000));
    EXPECT_EQ(screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text(), u"1 of 2"_qs);
    // Petrov appears nowhere on the linked card's title, which is Maria's, so the search must also
    // look at the name from the download.
    screen->findChild<QLineEdit*>(u"tachoImportSearch"_qs)->setText(u"petrov"_qs);
    ASSERT_TRUE(waitUntil([&] { return cardOf(screen, card) && !cardOf(screen, unit); }, 15000)) << "the holder's own name";

    // The workers list opens the company's key first. The process holds one key service, as the
    // application holds one account: the next account signs in once this load is over.
    Session* member = signIn(u"member"_qs);
    screen = showList(*member);
    ASSERT_TRUE(waitUntil([&] { return cardOf(screen, card) != nullptr; }, 15000));
    EXPECT_EQ(cardOf(screen, card)->findChild<QToolButton*>(u"savedImportDelete"_qs), nullptr);
    // Lets the member's load of workers finish inside the test, while the page that started it is
    // still open.
    ASSERT_TRUE(waitUntil([&] { return !member->account->read(workersStreamProvider).isLoading(); }, 15000));
}

// Years of downloads are thousands of cards: the list builds the newest matching page of them, and
// Load more adds a page; a new search starts again from one page.
TEST_F(TachoLinkPanelTest, TheListShowsTheNewestPageOfCardsAndLoadMoreAddsTheNext)
{
    // 130 imports, a day apart, with number 130 the newest at 11 May 2026. Numbers 25, 50, 75, 100
    // and 125 belong to Zlatev, which makes 5, and the other 125 to Petrov. Two md5 texts of 32
    // digits give the 64 a SHA-256 column holds, different for each row.
    seed.exec(u"INSERT INTO public.tacho_imports (company_id, file_name, driver_card_number, driver_first_name, driver_last_name, "
              "imported_at, storage_path, content_sha256, byte_size, parser_version, parse_status) SELECT $1::uuid, "
              "'card_' || lpad(i::text, 3, '0') || '.ddd', 'BG' || lpad(i::text, 14, '0'), 'Ivan', CASE WHEN i % 25 = 0 THEN 'Zlatev' "
              "ELSE 'Petrov' END, timestamptz '2026-01-01T08:00:00Z' + i * interval '1 day', 'x/' || i, md5(i::text) || md5(i::text), "
              "10, '1', 'parsed' FROM generate_series(1, 130) i"_qs,
        Json::array({companyId.toStdString()}));
    Session* owner = signIn(u"owner"_qs);
    window = std::make_unique<QWidget>();
    window->resize(1300, 900);
    host = new MessageHost(window.get(), clock);
    PageContext context;
    context.account = owner->account.get();
    auto* screen = new TachoScreen(context, window.get());
    screen->resize(window->size());
    window->show();
    // Counts the visible cards only; cards of a former build may still be among the children.
    const auto cards = [&] {
        int shown = 0;
        for (QPushButton* row : screen->findChildren<QPushButton*>(u"tachoImportRow"_qs))
            shown += row->isVisible() ? 1 : 0;
        return shown;
    };
    // Null also when the button exists but is hidden, which is how the list shows that nothing is
    // left to load.
    const auto loadMore = [&]() -> QPushButton* {
        QPushButton* button = screen->findChild<QPushButton*>(u"tachoImportsLoadMore"_qs);
        return button && button->isVisible() ? button : nullptr;
    };
    // The page's scroll bar, found from a widget inside the list.
    const auto scrollOf = [&](QWidget* inside) -> QScrollBar* {
        for (QScrollArea* each : screen->findChildren<QScrollArea*>())
            if (each->isAncestorOf(inside))
                return each->verticalScrollBar();
        ADD_FAILURE() << "no scroll area holds the list";
        return screen->findChild<QScrollArea*>()->verticalScrollBar();
    };
    // Keyboard focus goes to a widget only in an active window, and the steps below give Load more
    // the focus as a mouse click would.
    window->activateWindow();
    // One step: the search text, the clicks on Load more, the cards that must show then, and
    // whether Load more is still offered.
    struct Step {
        const char* search;
        int clicks;
        int cards;
        bool more;
    };
    // The steps build on each other. With the search unchanged the clicks add to what the step
    // before showed: one page, then two, then all 130, where the button goes. The last step clears
    // the search and must be back at one page, not at the 130 shown before it.
    const Step steps[] = {
        {"", 0, kTachoImportCardsPage, true},
        {"", 1, 2 * kTachoImportCardsPage, true},
        {"", 1, 130, false},
        {"zlatev", 0, 5, false},  // every 25th: a page of its own, however far back
        {"", 0, kTachoImportCardsPage, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.search) + " " + std::to_string(step.cards));
        // Sets the text only where it differs, so that steps two and three go on with the list as
        // it stands.
        if (screen->findChild<QLineEdit*>(u"tachoImportSearch"_qs)->text() != QLatin1StringView(step.search))
            screen->findChild<QLineEdit*>(u"tachoImportSearch"_qs)->setText(QString::fromLatin1(step.search));
        int scrolled = 0;
        QScrollBar* bar = nullptr;
        for (int click = 0; click < step.clicks; ++click) {
            // As the user does: the list scrolled down to Load more, which a click gives the focus.
            QCoreApplication::processEvents();
            ASSERT_TRUE(waitUntil([&] { return loadMore() != nullptr; }, 15000));
            QPushButton* more = loadMore();
            bar = scrollOf(more);
            // Scrolled to the very end before the click. If the list were rebuilt from its top,
            // the position kept here would be lost, and the check after the loop would see it.
            bar->setValue(bar->maximum());
            scrolled = bar->value();
            more->setFocus(Qt::MouseFocusReason);
            more->click();
        }
        ASSERT_TRUE(waitUntil([&] { return cards() == step.cards; }, 15000)) << cards();
        // Steps without a click have no scroll position to compare. Where there is one the value
        // may have grown, as the list has become longer, but must not have fallen.
        if (bar) {
            QCoreApplication::processEvents();
            EXPECT_GE(bar->value(), scrolled) << "the list stays where it was read on, not at its top";
        }
        EXPECT_EQ(loadMore() != nullptr, step.more);
        // The total counts the matching imports and not the cards built for them: with one page on
        // show it still says 130, and the search for zlatev gives 5 of 130.
        EXPECT_EQ(screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text(),
            *step.search ? u"5 of 130"_qs : u"130 total"_qs) << "the count is of every matching import";
    }
    // The newest first: the first card is the last download.
    const QList<QPushButton*> rows = screen->findChildren<QPushButton*>(u"tachoImportRow"_qs);
    // The cards are taken in the order they stand in the list, so the first visible one is
    // compared with the newest row in the database.
    const auto newest = std::find_if(rows.begin(), rows.end(), [](QPushButton* row) { return row->isVisible(); });
    ASSERT_NE(newest, rows.end());
    EXPECT_EQ((*newest)->property("importId").toString(),
        seed.value(u"SELECT id::text FROM public.tacho_imports WHERE company_id = $1::uuid ORDER BY imported_at DESC LIMIT 1"_qs,
            Json::array({companyId.toStdString()})).value_or(QString()));
    // The pictures show the list's end with its Load more.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // A change of theme or language rebuilds the list, so the picture waits for a full page
        // with its button before it looks for the scroll area.
        ASSERT_TRUE(waitUntil([&] { return loadMore() != nullptr && cards() == kTachoImportCardsPage; }, 15000));
        QScrollArea* scroll = nullptr;
        for (QScrollArea* each : screen->findChildren<QScrollArea*>())
            if (!scroll && each->isAncestorOf(loadMore()))
                scroll = each;
        ASSERT_TRUE(scroll);
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        // A widget scrolled out of view has an empty visible region even though isVisible() is
        // true, so this is the check that the picture shows the button.
        EXPECT_TRUE(loadMore()->visibleRegion().boundingRect().height() > 0) << "the button is in view";
        EXPECT_EQ(screen->findChild<QLabel*>(u"tachoImportsCount"_qs)->text(),
            suffix.endsWith(u"bg"_qs) ? u"130 общо"_qs : u"130 total"_qs) << "the count in the page's language";
        window->grab().save(QDir(testing::screenshotDir()).filePath(u"tacho-saved-imports-load-more-"_qs + suffix + u".png"_qs));
    });
    // A switch of theme alone makes the cards again in the new theme: their link rows kept the
    // light theme's pale fill under the dark theme's light text.
    for (bool dark : {true, false}) {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        applyTheme(theme, window.get());
        // A link row may have either of two fills, neutral100 or infoTint, both taken from the
        // palette in force now. An empty list is refused first, as all_of is true when there is
        // nothing to check.
        const auto linkRowsFollow = [&] {
            const AppPalette& p = AppPalette::of(screen);
            const QList<QFrame*> links = screen->findChildren<QFrame*>(u"savedImportLink"_qs);
            return !links.isEmpty() && std::all_of(links.cbegin(), links.cend(), [&](const QFrame* link) {
                return link->styleSheet().contains(p.neutral100.name()) || link->styleSheet().contains(p.infoTint.name());
            });
        };
        EXPECT_TRUE(waitUntil(linkRowsFollow, 5000)) << (dark ? "dark" : "light");
    }

    // Downloads that arrive while a long list is shown are more new cards than one read of
    // summaries takes: every one of them still gets its period.
    for (const int shown : {2 * kTachoImportCardsPage, 130}) {
        // The pictures left the list at one page. Two clicks bring it to two pages and then to all
        // 130, so that it has asked for three pages when the new downloads arrive.
        ASSERT_TRUE(waitUntil([&] { return loadMore() != nullptr; }, 15000));
        loadMore()->click();
        ASSERT_TRUE(waitUntil([&] { return cards() == shown; }, 15000)) << cards();
    }
    // Ten more than one read of summaries covers, so the last ten get their period only if a
    // second read follows.
    const int arrived = int(kTachoSummariesPerRead) + 10;
    // One statement puts in the imports and, for each of them, a daily record of 300 minutes on a
    // single date, hence the period of 1 day. They are imported from December on, after the 130
    // others, the last of which is from May, and so they head the list.
    seed.exec(u"WITH saved AS (INSERT INTO public.tacho_imports (company_id, file_name, driver_card_number, imported_at, storage_path, "
              "content_sha256, byte_size, parser_version, parse_status) SELECT $1::uuid, 'new_' || i || '.ddd', 'BG9' || lpad(i::text, 13, '0'), "
              "timestamptz '2026-12-01T08:00:00Z' + i * interval '1 minute', 'y/' || i, md5('y' || i) || md5('y' || i), 10, '1', 'parsed' "
              "FROM generate_series(1, $2::int) i RETURNING id) INSERT INTO public.tacho_daily_records (company_id, import_id, record_date, "
              "total_driving_minutes, source_type, source_priority) SELECT $1::uuid, id, date '2026-11-30', 300, 'ddd', 100 FROM saved"_qs,
        Json::array({companyId.toStdString(), arrived}));
    // The rows were written past the application, so the page learns of them by its periodic read,
    // which the test brings on by moving the clock one interval ahead.
    clock.advance(kTachoRefreshInterval);
    // The period texts of the first visible cards, as many as have arrived. As the newest stand
    // first, these are the new downloads' cards.
    const auto newestPeriods = [&] {
        QStringList periods;
        for (QPushButton* row : screen->findChildren<QPushButton*>(u"tachoImportRow"_qs))
            if (row->isVisible() && periods.size() < arrived)
                periods.append(row->findChild<QLabel*>(u"savedImportPeriod"_qs)->text());
        return periods;
    };
    // The list holds the three pages asked for: the new downloads and the newest 70 of before.
    ASSERT_TRUE(waitUntil([&] { return cards() == 3 * kTachoImportCardsPage; }, 15000)) << cards();
    // The number of texts is checked as well: with fewer cards on show all_of alone would pass.
    // The texts are read afresh on each poll, since the later summaries fill in after the cards
    // are there.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList periods = newestPeriods();
        return periods.size() == arrived
            && std::all_of(periods.cbegin(), periods.cend(), [](const QString& period) { return period.endsWith(u" • 1 day"_qs); });
    }, 15000)) << newestPeriods().join(u" | "_qs).toStdString();
}

} // namespace links
} // namespace
} // namespace quorvane
