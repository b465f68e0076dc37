// The "Link settings" dialog of a shared tracking link over a links store held in memory (the
// store's answers are held until the test releases them): nothing is read before the dialog was
// drawn, the link's documents and shared ids fill it, a user's choice outlives a late load, a
// failed load leaves it savable without documents, what a save sends and hands back, a failed
// save keeps everything, and the arrival and e-mail alerts follow the link. Pictures in both
// themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/RadioOptionCard.h"
#include "gps/sharing/ui/SharedTrackingLinkSettingsDialog.h"
#include "testing/RunTask.h"
#include "core/runtime/SignalWait.h"
#include "testing/ExpectedWarnings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// An in-memory links store in which a read or save is logged as a Call, then suspended until
// release() lets it go on. The coroutines keep a reference to their Call while suspended; a
// deque's push_back leaves references to existing elements valid, so later calls can be logged
// meanwhile. Entries are never removed, which lets tests count calls over a whole run.
class HeldRepository final : public SharedTrackingRepository {
public:
    struct Call {
        QString what;
        QString argument;
        // A QTimer can be neither copied nor moved, so the pointer is what makes a Call movable
        // into the deque. Its dynamic "open" property is true from open() until release() picks
        // the call.
        std::unique_ptr<QTimer> gate = std::make_unique<QTimer>();
        // Set by release() and read by wait() after the timer fires, so a test decides the outcome
        // only when it answers, not when the call is made.
        bool fails = false;
        // Released and handed back to the caller, which then ran on to its next wait.
        bool given = false;
        // Filled by updateAudience alone; it keeps its defaults for the two reads.
        SharedTrackingAudienceSave sent;
    };
    // Read when a held call resumes, not when it is made. Changing the lists between two releases
    // therefore gives two overlapping loads different answers.
    QList<SharedTrackingDocumentChoice> choices;
    QList<QString> sharedIds;
    SharedTrackingSession stored;
    std::deque<Call> calls;

    QCoro::Task<QList<SharedTrackingDocumentChoice>> fetchDocumentChoices(QString workOrderId) override
    {
        Call& call = open(u"choices"_s, workOrderId);
        co_await wait(call);
        co_return choices;
    }
    QCoro::Task<QList<QString>> fetchAudienceDocumentIds(QString sessionId) override
    {
        Call& call = open(u"ids"_s, sessionId);
        co_await wait(call);
        co_return sharedIds;
    }
    // Records the arguments before waiting, so a test can inspect what was sent while the save is
    // still pending. The answer starts from `stored` and takes over the id, the share flag and the
    // audience name; the notify flag and the document ids show up only in `sent`.
    QCoro::Task<SharedTrackingSession> updateAudience(QString sessionId, SharedTrackingAudiencePreferences preferences, bool share,
        bool notify) override
    {
        Call& call = open(u"update"_s, sessionId);
        call.sent = {preferences, share, notify};
        co_await wait(call);
        SharedTrackingSession answer = stored;
        answer.id = sessionId;
        answer.shareDocuments = share;
        answer.audienceName = preferences.audienceName;
        co_return answer;
    }
    // Answers the oldest open call of `what` (the newest with `newest`).
    void release(const QString& what, bool fails = false, bool newest = false)
    {
        // Pointers are collected so that one loop can search in either direction without
        // disturbing the log.
        std::vector<Call*> order;
        for (Call& call : calls)
            order.push_back(&call);
        if (newest)
            std::reverse(order.begin(), order.end());
        for (Call* each : order) {
            Call& call = *each;
            // A call already released has "open" set to false, so two releases in a row pick two
            // different calls. With choices calls 2 and 3 both held, the first release takes 2 and
            // the second takes 3.
            if (call.what == what && call.gate && !call.gate->isActive() && call.gate->property("open").toBool()) {
                call.fails = fails;
                call.gate->setProperty("open", false);
                // A zero timeout fires from the event loop, so the waiting coroutine resumes after
                // release() has returned and not inside it. The test has to let events run before
                // it can see any effect.
                call.gate->start(0);
                return;
            }
        }
        // Marks the test as failed but does not stop it; the caller goes on with nothing released.
        ADD_FAILURE() << "no open call " << what.toStdString();
    }
    qsizetype count(const QString& what) const
    {
        return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; });
    }
    // True only while a call of this kind is held. An earlier call that was already released does
    // not count, so after a failed attempt this turns true again only once the retry has reached
    // the store.
    bool waiting(const QString& what) const
    {
        return std::any_of(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what && c.gate->property("open").toBool(); });
    }
    // Every released call has been given back to its caller.
    bool answered() const
    {
        // Calls still held are ignored. Only a call that was released but whose coroutine has not
        // resumed yet makes this false.
        return std::none_of(calls.begin(), calls.end(), [](const Call& c) { return !c.gate->property("open").toBool() && !c.given; });
    }

private:
    // Logs the call and arms its gate without starting the timer. The gate must be marked open
    // before the caller waits, or release() would pass it over.
    Call& open(QString what, QString argument)
    {
        calls.push_back(Call{std::move(what), std::move(argument)});
        Call& call = calls.back();
        call.gate->setSingleShot(true);
        call.gate->setProperty("open", true);
        return call;
    }
    // The failure is thrown after `given` is set, so a failed call counts as answered too. The
    // exception leaves through the fetch or update that awaited this, before it builds an answer.
    static QCoro::Task<void> wait(Call& call)
    {
        QTimer* gate = call.gate.get();
        co_await nextSignal(gate, &QTimer::timeout);
        call.given = true;
        if (call.fails)
            throw std::runtime_error("store unavailable");
    }
};

// A link with every part of the dialog in play: delivery details, selected documents shared, an
// e-mail address and customer arrival alerts on. Pass std::nullopt for a link without a work
// order; tests change single fields for other cases.
SharedTrackingSession linkOf(std::optional<QString> workOrder = u"wo-1"_s)
{
    SharedTrackingSession link;
    link.id = u"link-1"_s;
    link.tripId = std::move(workOrder);
    link.audienceName = u"Acme dispatch"_s;
    link.recipientEmail = u"ops@acme.test"_s;
    link.sharingPreset = SharedTrackingPreset::deliveryDetails;
    link.shareDocuments = true;
    link.documentAudienceMode = SharedTrackingDocumentAudienceMode::selected;
    link.customerArrivalAlerts = true;
    return link;
}

// A null label gives no label at all, while "" gives a label that is present but empty. Both forms
// are used, so keep them distinct.
SharedTrackingDocumentChoice document(const char* id, const char* file, const char* label, QList<QString> audiences = {})
{
    return SharedTrackingDocumentChoice{QString::fromLatin1(id), QString::fromLatin1(file),
        label ? std::optional<QString>(QString::fromLatin1(label)) : std::nullopt, std::move(audiences)};
}

// Owns the window, the store and one dialog. The dialog's callback captures `this`, so the fixture
// must stay where it was built for as long as the dialog lives.
struct DialogFixture {
    std::unique_ptr<QWidget> window = makeWindow(QSize(900, 800));
    std::shared_ptr<HeldRepository> repository = std::make_shared<HeldRepository>();
    // What the dialog receives whenever it asks for its store. It is separate from `repository` so
    // that a test can swap the store under an open dialog and still release calls held by the
    // first one.
    std::shared_ptr<SharedTrackingRepository> current = repository;
    SharedTrackingLinkSettingsDialog* dialog = nullptr;

    // Creates the dialog but does not show it, so a test can check the time before the first
    // frame. The language is set on the window before the dialog is built as its child.
    void open(SharedTrackingSession link, Language language = Language::english)
    {
        AppStrings::setScope(window.get(), language);
        window->show();
        dialog = new SharedTrackingLinkSettingsDialog(std::move(link), [this] { return current; }, window.get());
        // Tests read state() and result() after the dialog has closed, so closing must not delete
        // it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Returns the first visible child of that name and type, or null. isVisible() is false while
    // any parent is hidden, so before the dialog is shown this finds nothing, and a null result
    // also serves as the check that a control is hidden.
    template<typename T = QWidget>
    T* shown(const char* name) const
    {
        for (T* candidate : dialog->findChildren<T*>(QString::fromLatin1(name)))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    bool loaded() const { return dialog->state().documentsLoaded; }
    // Takes a first load through both steps. The ids are requested only after the choices have
    // arrived, so they cannot be released together. A failing ASSERT here leaves this helper only,
    // not the calling test. After one successful load documentsLoaded stays true, so for a reload
    // the last wait proves nothing.
    void loadDocuments()
    {
        ASSERT_TRUE(eventually([&] { return repository->waiting(u"choices"_s); }));
        repository->release(u"choices"_s);
        ASSERT_TRUE(eventually([&] { return repository->waiting(u"ids"_s); }));
        repository->release(u"ids"_s);
        ASSERT_TRUE(eventually([&] { return loaded(); }));
    }
    // The dialog goes first, while the store and the callback's target still exist. Deleting it
    // also takes it out of the window's children, so the window does not delete it again.
    ~DialogFixture() { delete dialog; }
};

TEST(SharedTrackingLinkSettingsDialog, TheLinksDocumentsLoadOnceDrawnAndFillTheDialog)
{
    DialogFixture f;
    // The two rows differ on purpose: d1 has a label and is not shared, d2 has an empty label, is
    // shared and has two other audiences. For d2 the file name becomes the checkbox text, so no
    // separate file name label is expected.
    f.repository->choices = {document("d1", "cmr-0042.pdf", "CMR"), document("d2", "pod.jpg", "", {u"Bank"_s, u"Insurer"_s})};
    f.repository->sharedIds = {u"d2"_s};
    f.open(linkOf());
    EXPECT_TRUE(f.repository->calls.empty()) << "nothing is read before the dialog is drawn";
    f.dialog->show();
    EXPECT_EQ(f.shown<QLineEdit>("sharedTrackingAudienceName")->text(), u"Acme dispatch"_s);
    EXPECT_EQ(f.shown<QLineEdit>("sharedTrackingAudienceName")->maxLength(), 120);
    ASSERT_TRUE(eventually([&] { return f.shown<QProgressBar>("sharedTrackingDocumentsLoading") != nullptr; }));
    EXPECT_FALSE(f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled()) << "documents not known yet";
    f.loadDocuments();
    // An ASSERT because the next lines index into the log. The order matters too: choices are
    // asked for by work order, then ids by link.
    ASSERT_EQ(f.repository->calls.size(), 2u);
    EXPECT_EQ(f.repository->calls[0].argument, u"wo-1"_s);
    EXPECT_EQ(f.repository->calls[1].argument, u"link-1"_s);

    QWidget* cmr = f.shown("sharedTrackingDocument-d1");
    QWidget* pod = f.shown("sharedTrackingDocument-d2");
    ASSERT_TRUE(cmr && pod);
    EXPECT_EQ(cmr->findChild<QCheckBox*>()->text(), u"CMR"_s);
    EXPECT_FALSE(cmr->findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(cmr->findChild<QLabel*>(u"sharedTrackingDocumentFileName"_s)->text(), u"cmr-0042.pdf"_s);
    EXPECT_EQ(pod->findChild<QCheckBox*>()->text(), u"pod.jpg"_s);
    EXPECT_TRUE(pod->findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(pod->findChild<QLabel*>(u"sharedTrackingDocumentFileName"_s), nullptr);
    EXPECT_EQ(pod->findChild<QLabel*>(u"sharedTrackingDocumentAudiences"_s)->text(), u"Also shared with: Bank, Insurer"_s);
    EXPECT_TRUE(f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled());
    EXPECT_EQ(f.repository->calls.size(), 2u) << "loaded exactly once";
}

TEST(SharedTrackingLinkSettingsDialog, AClosedDialogAndALinkWithoutWorkOrderReadNoDocuments)
{
    {
        DialogFixture f;
        f.open(linkOf());
        f.dialog->show();
        f.dialog->close();
        // Two passes give a load queued during the first one the chance to run and be noticed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.repository->calls.empty()) << "closed before its first frame";
    }
    DialogFixture f;
    f.open(linkOf(std::nullopt));
    f.dialog->show();
    // Without a work order the choices are skipped, but the shared ids are still read. Waiting for
    // that read shows that the load really started, so the zero count below means something.
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"ids"_s); }));
    EXPECT_EQ(f.repository->count(u"choices"_s), 0);
    EXPECT_FALSE(f.shown<RadioOptionCard>("sharedTrackingPreset-location_eta")->isEnabled());
    EXPECT_FALSE(f.shown<RadioOptionCard>("sharedTrackingPreset-delivery_details")->isEnabled());
    EXPECT_TRUE(f.shown<RadioOptionCard>("sharedTrackingPreset-location")->isEnabled());
    EXPECT_EQ(f.shown("sharedTrackingShareDocuments"), nullptr);
    EXPECT_EQ(f.shown("sharedTrackingTeamArrivalAlerts"), nullptr);
    EXPECT_NE(f.shown<QLineEdit>("sharedTrackingAudienceName"), nullptr);
}

// A document ticked while the load runs stays ticked; a Retry while a load runs drops the older
// answer; a failed load leaves "Save" to the links without documents.
TEST(SharedTrackingLinkSettingsDialog, LoadsKeepTheUsersChoiceAndFailuresLeaveItSavableWithoutFiles)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Unable to load tracking audience"));
    DialogFixture f;
    f.repository->choices = {document("d1", "cmr.pdf", "CMR"), document("d2", "pod.jpg", nullptr)};
    f.repository->sharedIds = {u"d2"_s};
    f.open(linkOf());
    f.dialog->show();
    f.loadDocuments();
    f.shown("sharedTrackingDocument-d1")->findChild<QCheckBox*>()->setChecked(true);
    // The loaded id comes first and the newly ticked one is appended; the comparison depends on
    // that order.
    EXPECT_EQ(f.dialog->state().selectedDocumentIds, (QList<QString>{u"d2"_s, u"d1"_s}));

    f.dialog->loadAudience();
    f.dialog->loadAudience();
    // One call from the first load plus one from each of the two reloads. Both reloads are now
    // held at their first step.
    ASSERT_TRUE(eventually([&] { return f.repository->count(u"choices"_s) == 3; }));
    // The user unticks d2 while both loads run.
    QList<QString> mine{u"d1"_s};
    // Changes the selection directly in the dialog's state, in place of a click, while both
    // reloads are held. The store still answers with d2, so a load that overwrote the selection
    // would show up as d2 instead of d1.
    const_cast<SharedTrackingLinkSettingsState&>(f.dialog->state()).setSelection(mine);
    f.repository->release(u"choices"_s);
    f.repository->release(u"choices"_s);
    // The overtaken load goes on to ask for its ids as well, so there are three id calls in total
    // and two of them need releasing.
    ASSERT_TRUE(eventually([&] { return f.repository->count(u"ids"_s) == 3; }));
    f.repository->release(u"ids"_s);
    f.repository->release(u"ids"_s);
    ASSERT_TRUE(eventually([&] { return !f.dialog->state().documentsLoading; }));
    EXPECT_EQ(f.dialog->state().selectedDocumentIds, mine) << "the user's choice outlives the load";

    f.dialog->loadAudience();
    ASSERT_TRUE(eventually([&] { return f.repository->count(u"choices"_s) == 4; }));
    // Fails at the first step, so this load never asks for ids.
    f.repository->release(u"choices"_s, true);
    ASSERT_TRUE(eventually([&] { return !f.dialog->state().documentsLoading; }));
    // The earlier load had succeeded: its documents stay, the error shows only while nothing was loaded.
    EXPECT_TRUE(f.dialog->state().documentsError.has_value());
    EXPECT_TRUE(f.dialog->state().documentsLoaded);
    EXPECT_EQ(f.shown<QLabel>("sharedTrackingDocumentsError"), nullptr);
    EXPECT_NE(f.shown("sharedTrackingDocument-d1"), nullptr);
    EXPECT_TRUE(f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled());

    // A dialog that has never loaded anything, unlike the one above: here the same failure is
    // shown and blocks saving while documents are to be shared.
    DialogFixture g;
    g.open(linkOf(), Language::bulgarian);
    g.dialog->show();
    ASSERT_TRUE(eventually([&] { return g.repository->waiting(u"choices"_s); }));
    g.repository->release(u"choices"_s, true);
    ASSERT_TRUE(eventually([&] { return g.shown<QLabel>("sharedTrackingDocumentsError") != nullptr; }));
    EXPECT_EQ(g.shown<QLabel>("sharedTrackingDocumentsError")->text(),
        u"Документите не можаха да се заредят. Опитайте отново или изключете споделянето им, за да запазите без файлове."_s);
    EXPECT_FALSE(g.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled());
    g.shown<QCheckBox>("sharedTrackingShareDocuments")->setChecked(false);
    ASSERT_TRUE(eventually([&] { return g.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled(); }));
    g.shown<QCheckBox>("sharedTrackingShareDocuments")->setChecked(true);
    ASSERT_TRUE(eventually([&] { return g.shown<QPushButton>("sharedTrackingDocumentsRetry") != nullptr; }));
    g.shown<QPushButton>("sharedTrackingDocumentsRetry")->click();
    // The failed call is no longer held, so this waits for the call made by Retry. The store's
    // lists are empty here, and an empty but loaded list is enough to enable saving.
    g.loadDocuments();
    EXPECT_TRUE(g.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled());
}

// The older of two loads answering last changes nothing; a load that fails after the dialog
// closed changes nothing either, and its diagnostic line is still written.
TEST(SharedTrackingLinkSettingsDialog, AnOvertakenLoadAndOneEndingAfterCloseChangeNothing)
{
    DialogFixture f;
    f.open(linkOf());
    f.dialog->show();
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"choices"_s); }));
    f.dialog->loadAudience();
    ASSERT_TRUE(eventually([&] { return f.repository->count(u"choices"_s) == 2; }));
    f.repository->choices = {document("d2", "pod.jpg", nullptr)};
    f.repository->sharedIds = {u"d2"_s};
    // Answers the second load first, with d2. The first load stays held at its choices.
    f.repository->release(u"choices"_s, false, true);
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"ids"_s); }));
    f.repository->release(u"ids"_s);
    ASSERT_TRUE(eventually([&] { return f.loaded(); }));
    // The first load is still held and will read these lists on resuming, so it alone brings d1.
    // If it were not dropped, d1 would replace d2 in the state.
    f.repository->choices = {document("d1", "cmr.pdf", "CMR")};
    f.repository->sharedIds = {u"d1"_s};
    f.repository->release(u"choices"_s);
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"ids"_s); }));
    f.repository->release(u"ids"_s);
    // The older answer, released last, is handled: it must have been dropped.
    ASSERT_TRUE(eventually([&] { return f.repository->answered(); }));
    ASSERT_EQ(f.dialog->state().documentChoices.size(), 1);
    EXPECT_EQ(f.dialog->state().documentChoices[0].id, u"d2"_s) << "the older answer came last and was dropped";
    EXPECT_EQ(f.dialog->state().selectedDocumentIds, QList<QString>{u"d2"_s});

    // A Qt message handler is a plain function pointer, so the lambda cannot capture and needs a
    // static list. The list outlives the test body, hence the clear() before each use.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    DialogFixture g;
    g.open(linkOf());
    g.dialog->show();
    ASSERT_TRUE(eventually([&] { return g.repository->waiting(u"choices"_s); }));
    g.dialog->close();
    g.repository->release(u"choices"_s, true);
    // The outcome is kept in a variable so that the previous handler is back in place before the
    // result is judged.
    const bool written = eventually([&] {
        return std::any_of(warnings.begin(), warnings.end(),
            [](const QString& line) { return line.startsWith(u"Unable to load tracking audience ("_s) && line.endsWith(u')'); });
    });
    qInstallMessageHandler(previous);
    EXPECT_TRUE(written) << warnings.join(u'\n').toStdString();
    EXPECT_FALSE(g.dialog->state().documentsError) << "nothing is shown in a closed dialog";
    // The closed dialog's state stays as it was at closing, so it still says loading even though
    // the load has ended.
    EXPECT_TRUE(g.dialog->state().documentsLoading);
    EXPECT_FALSE(g.dialog->state().documentsLoaded);
}

TEST(SharedTrackingLinkSettingsDialog, ASaveSendsTheChoicesAndAFailedSaveKeepsThem)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Unable to save tracking audience"));
    DialogFixture f;
    f.repository->choices = {document("d1", "cmr.pdf", "CMR")};
    f.repository->sharedIds = {u"d1"_s};
    f.repository->stored = linkOf();
    f.open(linkOf(), Language::bulgarian);
    f.dialog->show();
    f.loadDocuments();
    // A name of blanks only is not sent as typed; the save below carries the default name in the
    // dialog's language.
    f.shown<QLineEdit>("sharedTrackingAudienceName")->setText(u"   "_s);
    f.shown<QCheckBox>("sharedTrackingDocumentEmail")->setChecked(true);

    f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->click();
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"update"_s); }));
    EXPECT_FALSE(f.shown<QPushButton>("sharedTrackingLinkSettingsCancel")->isEnabled());
    EXPECT_FALSE(f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled());
    EXPECT_NE(f.shown("sharedTrackingLinkSettingsSaving"), nullptr);
    f.dialog->close();
    EXPECT_TRUE(f.dialog->isVisible()) << "not dismissed while saving";
    // The update is the newest entry in the log, and its arguments were recorded before it began
    // to wait.
    const SharedTrackingAudienceSave& sent = f.repository->calls.back().sent;
    EXPECT_EQ(sent.preferences.audienceName, u"Клиент"_s);
    EXPECT_EQ(sent.preferences.documentIds, QList<QString>{u"d1"_s});
    EXPECT_TRUE(sent.shareDocuments);
    EXPECT_TRUE(sent.notifyOnDocumentUpload);

    f.repository->release(u"update"_s, true);
    ASSERT_TRUE(eventually([&] { return f.shown<QLabel>("sharedTrackingSaveError") != nullptr; }));
    EXPECT_EQ(f.shown<QLabel>("sharedTrackingSaveError")->text(), u"Промените не могат да се запазят. Предишните настройки остават в сила."_s);
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->state().selectedDocumentIds, QList<QString>{u"d1"_s});
    EXPECT_TRUE(f.shown<QCheckBox>("sharedTrackingDocumentEmail")->isChecked());

    f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->click();
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"update"_s); }));
    f.repository->release(u"update"_s);
    ASSERT_TRUE(eventually([&] { return f.dialog->result().has_value(); }));
    // The store's base answer is named "Acme dispatch", so this name can only come from what was
    // sent.
    EXPECT_EQ(f.dialog->result()->link.audienceName, u"Клиент"_s);
    EXPECT_EQ(f.dialog->result()->documentIds, QList<QString>{u"d1"_s});
    EXPECT_FALSE(f.dialog->isVisible());
}

TEST(SharedTrackingLinkSettingsDialog, ASaveAnsweredForAReplacedStoreIsDropped)
{
    DialogFixture f;
    SharedTrackingSession link = linkOf();
    // With this preset saving does not wait for the documents, so the choices call can stay held
    // through the whole test.
    link.sharingPreset = SharedTrackingPreset::location;
    f.open(link);
    f.dialog->show();
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"choices"_s); }));
    EXPECT_TRUE(f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->isEnabled()) << "no documents needed for the location preset";
    f.shown<QPushButton>("sharedTrackingLinkSettingsSave")->click();
    ASSERT_TRUE(eventually([&] { return f.repository->waiting(u"update"_s); }));
    // Swapped while the save is held. The fixture's `repository` keeps the first store alive, so
    // its answer still arrives; the dialog then closes without handing back a result.
    f.current = std::make_shared<HeldRepository>();
    f.repository->release(u"update"_s);
    ASSERT_TRUE(eventually([&] { return !f.dialog->isVisible(); }));
    EXPECT_FALSE(f.dialog->result().has_value());
}

TEST(SharedTrackingLinkSettingsDialog, AlertsFollowTheLink)
{
    // The two conditions are independent. A stopped location disables the arrival alerts and shows
    // their note but leaves the e-mail boxes enabled; a missing address does the reverse.
    const struct {
        const char* name;
        bool stopped;
        bool email;
    } cases[] = {{"live with e-mail", false, true}, {"location stopped", true, true}, {"no recipient address", false, false}};
    for (const auto& c : cases) {
        DialogFixture f;
        SharedTrackingSession link = linkOf();
        if (c.stopped)
            link.locationStoppedAt = Instant::fromUtcMicros(1'700'000'000'000'000);
        if (!c.email)
            link.recipientEmail = u""_s;
        f.open(link);
        f.dialog->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.shown<QCheckBox>("sharedTrackingTeamArrivalAlerts")->isEnabled(), !c.stopped) << c.name;
        EXPECT_EQ(f.shown<QCheckBox>("sharedTrackingCustomerArrivalAlerts")->isEnabled(), !c.stopped) << c.name;
        EXPECT_EQ(f.shown("sharedTrackingArrivalNote") != nullptr, c.stopped) << c.name;
        // This box exists on screen only while customer arrival alerts are on, which linkOf()
        // provides; otherwise shown() would return null here.
        EXPECT_EQ(f.shown<QCheckBox>("sharedTrackingCustomerArrivalEmail")->isEnabled(), c.email) << c.name;
        EXPECT_EQ(f.shown<QCheckBox>("sharedTrackingDocumentEmail")->isEnabled(), c.email) << c.name;
        EXPECT_EQ(f.shown("sharedTrackingEmailNote") != nullptr, !c.email) << c.name;
    }
    // Switching the customer's arrivals off hides and clears their e-mail.
    DialogFixture f;
    SharedTrackingSession link = linkOf();
    link.customerArrivalEmail = true;
    f.open(link);
    f.dialog->show();
    f.shown<QCheckBox>("sharedTrackingCustomerArrivalAlerts")->setChecked(false);
    ASSERT_TRUE(eventually([&] { return f.shown("sharedTrackingCustomerArrivalEmail") == nullptr; }));
    EXPECT_FALSE(f.dialog->state().customerArrivalEmail);
    // Another preset hides the documents; back on delivery details sharing stays off.
    emit f.shown<RadioOptionCard>("sharedTrackingPreset-location_eta")->tapped();
    ASSERT_TRUE(eventually([&] { return f.shown("sharedTrackingShareDocuments") == nullptr; }));
    emit f.shown<RadioOptionCard>("sharedTrackingPreset-delivery_details")->tapped();
    ASSERT_TRUE(eventually([&] { return f.shown<QCheckBox>("sharedTrackingShareDocuments") != nullptr; }));
    // The link started with sharing on and nobody unticked it; the change of preset alone switched
    // it off.
    EXPECT_FALSE(f.shown<QCheckBox>("sharedTrackingShareDocuments")->isChecked());
}

TEST(SharedTrackingLinkSettingsDialog, Pictures)
{
    ensureFonts();
    DialogFixture f;
    // One row with a label and another audience and one with only a file name, so that the
    // pictures show both kinds.
    f.repository->choices = {document("d1", "cmr-0042.pdf", "CMR", {u"Bank"_s}), document("d2", "pod.jpg", nullptr)};
    f.repository->sharedIds = {u"d1"_s};
    SharedTrackingSession link = linkOf();
    link.documentAudienceMode = SharedTrackingDocumentAudienceMode::allShared;
    f.open(link);
    f.dialog->resize(568, 1100);
    f.dialog->show();
    f.loadDocuments();
    // The events run before each picture so that the new theme and texts are laid out when it is
    // taken. The suffix keeps the file names apart. Nothing is compared with a reference; the
    // check is only that the image could be written.
    inEveryThemeAndLanguage(f.dialog, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.dialog->grab().save(QDir(screenshotDir()).filePath(u"shared-tracking-link-settings-%1.png"_s.arg(suffix))));
    });
}

} // namespace
} // namespace quorvane::testing
