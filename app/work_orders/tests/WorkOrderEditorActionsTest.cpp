// The work-order editor's Save and driver actions over the company's lists on the real local
// backend: the Save action keeping partly filled rows and linking the imported document, the
// driver actions' refusals, and the Save action after its warnings.

#include "testing/TestSupport.h"
#include "work_orders/tests/SaveStepsFake.h"
#include "work_orders/tests/EditorActionServicesFake.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/tests/EditorHostFake.h"

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;

// Builds a row with activity, address and position always set, so the date is the one thing that
// decides whether the stop is complete. With `timed` false the date stays empty and the row is
// only partly filled.
ActivityFormRow formRow(const char* stopId, ActivityType type, const char* address, bool timed)
{
    ActivityFormRow r;
    r.stopId = QString::fromLatin1(stopId);
    r.activity = type;
    if (timed)
        r.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-12-22T08:00:00Z"_qs)->microsSinceEpoch());
    r.address = QString::fromLatin1(address);
    r.location = LatLng{42.69, 23.32};
    return r;
}

// The Save action keeps partly filled rows with the work order, links the imported document once
// and leaves; the driver actions refuse what they must before anything is written.
TEST_F(WorkOrderListPagesTest, SaveAndDriverActionsOfTheEditor)
{
    openAccount();
    ProviderContainer& account = *this->account;
    // One complete stop and one without a date. The list is deliberately not const: later steps
    // edit it in place and expect the running editor and its fakes to follow, with no new editor
    // being built.
    QList<ActivityFormRow> rows{formRow("s1", ActivityType::loading, "Sofia", true), formRow("s2", ActivityType::unloading, "Varna", false)};
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>(rows));
    editor.resetForm();
    // The import waits in the editor until a save links it. The first save must clear it, and the
    // upload counter must still be 1 after the second successful save.
    editor.pendingImport = QueuedDocumentImport{{}, QByteArray("%PDF-1.4"), u"order.pdf"_qs};
    // Stores the document under the company's folder; takes note of the instructions' work order.
    class Screen : public testing::EditorActionServicesFake {
    public:
        Screen(const QList<ActivityFormRow>& rows, QString folder) : EditorActionServicesFake(rows), m_folder(std::move(folder)) {}
        QCoro::Task<std::optional<QString>> uploadWorkOrderPdf(QString number, QByteArray) override
        {
            ++uploads;
            // The answer is built from the work-order number, so the test can work out the
            // expected link itself and see that the upload was asked for with the number that was
            // really saved.
            co_return std::optional<QString>(m_folder + u"/work_orders/"_qs + number + u".pdf"_qs);
        }
        QCoro::Task<std::optional<Trip>> runDriverInstructions(Trip t) override
        {
            instructed = t;
            co_return std::nullopt;
        }
        int uploads = 0;
        std::optional<Trip> instructed;

    private:
        QString m_folder;
    };
    const auto screen = std::make_shared<Screen>(rows, companyId);
    QStringList& messages = screen->messages;
    int& left = screen->left;
    int& uploads = screen->uploads;
    std::optional<Trip>& instructed = screen->instructed;
    // Each action gets a newly built context, while the editor, repository and screen behind it
    // stay the same. State carried from one action to the next, such as the kept work order,
    // therefore lives in the editor and not in the action object.
    const auto context = [&] {
        return TripEditorActionContext{
            editor, *repository, testing::systemClock(), userId, Language::english, screen, std::make_shared<testing::SaveStepsFake>()};
    };

    runTask(TripEditorActions(context()).save());
    ASSERT_TRUE(editor.keptTrip);
    const Trip saved = *editor.keptTrip;
    EXPECT_EQ(messages, QStringList{u"Work order "_qs + saved.tripNumber + u" saved successfully"_qs});
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(editor.isSaving);
    // Two counts differ on purpose: of the two rows only the dated Sofia stop becomes an activity,
    // giving 1, while the stored form rows number 2, so the unfinished Varna row is there when the
    // work order is opened again.
    EXPECT_EQ(saved.activities.size(), 1) << "the complete stop";
    EXPECT_EQ(saved.pdfUrl, companyId + u"/work_orders/"_qs + saved.tripNumber + u".pdf"_qs);
    EXPECT_FALSE(editor.pendingImport);
    EXPECT_EQ(seed.value(u"select jsonb_array_length(activity_form_rows)::text from public.trips where id = $1"_qs,
                  nlohmann::json::array({saved.id.toStdString()})),
        u"2"_qs) << "both rows kept to finish later";

    struct Refusal {
        const char* name;
        bool sendToDriver;
        std::function<void()> arrange;
        QString message;
    };
    Worker invited;
    invited.id = u"w1"_qs;
    invited.isActive = true;
    // The order of the entries matters, because what one `arrange` sets stays in force for the
    // next. The driver chosen in the second entry has no user id and so no account; the last two
    // entries do not send to the driver and get past that check.
    const std::vector<Refusal> refusals{
        {"no driver", true, [] {}, u"Select a driver before sending the work order."_qs},
        {"driver without an account", true, [&] { account.set(editorDriverProvider, std::optional<Worker>(invited)); },
            u"Select a linked driver first"_qs},
        {"no plate", false, [] {}, u"Vehicle plate number is required. Please enter a plate number or select a truck from the fleet."_qs},
        {"only incomplete stops", false,
            [&] {
                account.set(editorTruckPlateProvider, std::optional<QString>(u"CB 5555 EE"_qs));
                // Takes away the complete Sofia stop and leaves only Varna without a date. The
                // message calls it "Activity 1", so the numbering follows the rows that remain and
                // not their original places.
                rows.removeFirst();
            },
            u"Please complete the following activities:\nActivity 1: missing Date & Time"_qs},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        messages.clear();
        r.arrange();
        runTask(TripEditorActions(context()).runSaveFlow(r.sendToDriver));
        // The whole list is compared, so each refusal must show exactly one message and stop
        // there. A later check that no instructions were asked for covers all four.
        EXPECT_EQ(messages, QStringList{r.message});
    }
    EXPECT_FALSE(instructed) << "nothing saved for the refusals";

    // Row 0 is now the Varna stop, since Sofia was removed above. With a date it is the one
    // complete stop that the flow needs to go on.
    rows[0].dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-12-23T08:00:00Z"_qs)->microsSinceEpoch());
    // A stop not dated yet goes with the save for the instructions too, to be finished later.
    rows.append(formRow("s3", ActivityType::unloading, "Ruse", false));
    account.set(editorDriverProvider, std::optional<Worker>()); // the instructions need no driver
    messages.clear();
    runTask(TripEditorActions(context()).runSaveFlow(false));
    ASSERT_TRUE(instructed) << messages.join(u" / "_qs).toStdString();
    EXPECT_EQ(instructed->id, saved.id) << "the same work order, updated";
    EXPECT_EQ(instructed->truckPlateNumber, u"CB 5555 EE"_qs);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(seed.value(u"select jsonb_array_length(activity_form_rows)::text from public.trips where id = $1"_qs,
                  nlohmann::json::array({saved.id.toStdString()})),
        u"2"_qs) << "the dated stop and the one without a date";
    // Drops the undated Ruse stop again, leaving a single complete row, so the busy route is the
    // only thing that can hold up the next save.
    rows.removeLast();

    screen->legBusy = true;
    runTask(TripEditorActions(context()).save());
    EXPECT_EQ(messages, QStringList{u"Finish recalculating the route or discard pending route edits before saving."_qs});
}

// The Save action after a save whose route settings could not be stored: only that warning, and
// the editor stays; "Send to Driver" then publishes nothing. After a save whose carrier history
// already failed: only that warning, and the editor is left, marked as leaving with its overlay
// painted.
TEST_F(WorkOrderListPagesTest, TheSaveActionAfterItsWarnings)
{
    openAccount();
    ProviderContainer& account = *this->account;
    Customer carrier;
    // The carrier is inserted into the database so that it has a real id: the last save stores it
    // as the work order's customer, and the test compares that id at the end.
    carrier.id = *seed.value(u"insert into public.customers (company_id, name) values ($1, 'Carrier Kft') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    carrier.name = u"Carrier Kft"_qs;
    const QList<ActivityFormRow> rows{formRow("s1", ActivityType::loading, "Sofia", true), formRow("s2", ActivityType::unloading, "Varna", true)};
    int painted = 0;
    // Counts the busy overlay's frames.
    class Host : public testing::EditorHostFake {
    public:
        Host(const QList<ActivityFormRow>& rows, int& painted) : EditorHostFake(rows), m_painted(painted) {}
        QCoro::Task<void> markBusyAndAwaitFrame() override
        {
            ++m_painted;
            co_return;
        }

    private:
        int& m_painted;
    };
    TripEditorState editor(account, std::nullopt, std::make_shared<Host>(rows, painted));
    editor.resetForm();
    // Read by the failing steps through a reference, so changing it here turns the failure on or
    // off for the next save without replacing the steps object.
    bool routeSettingsFail = true;
    // Takes note of every route published to the driver's app.
    class Screen : public testing::EditorActionServicesFake {
    public:
        using EditorActionServicesFake::EditorActionServicesFake;
        QCoro::Task<bool> publishDriverRoute(QString, QString, QString) override
        {
            ++published;
            co_return true;
        }
        int published = 0;
    };
    const auto screen = std::make_shared<Screen>(rows);
    QStringList& messages = screen->messages;
    int& left = screen->left;
    // The route settings fail while the test says so; the carrier's history always does.
    class FailingSteps : public testing::SaveStepsFake {
    public:
        explicit FailingSteps(const bool& routeSettingsFail) : m_routeSettingsFail(routeSettingsFail) {}
        QCoro::Task<void> saveRouteSettings(const Trip&) override
        {
            if (m_routeSettingsFail)
                throw std::runtime_error("route settings store unavailable");
            co_return;
        }
        QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip, std::optional<Trip>,
            std::optional<CustomerDriver>) override
        {
            throw std::runtime_error("carrier history unavailable");
            // Never reached, but its presence makes this function a coroutine. Without it the
            // exception would leave at the call itself and not at the point where the returned
            // task is awaited.
            co_return std::nullopt;
        }

    private:
        const bool& m_routeSettingsFail;
    };
    const auto save = std::make_shared<FailingSteps>(routeSettingsFail);
    const auto context = [&] {
        return TripEditorActionContext{editor, *repository, testing::systemClock(), userId, Language::english, screen, save};
    };

    // The forwarder setting has not been switched on yet, so only the route settings can give a
    // warning here, although the carrier step would fail as well.
    runTask(TripEditorActions(context()).save());
    ASSERT_TRUE(editor.keptTrip) << "saved all the same";
    EXPECT_EQ(messages,
        QStringList{u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_qs});
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(editor.isLeaving);
    EXPECT_EQ(painted, 0);

    // "Send to Driver" publishes nothing while the route settings cannot be stored.
    Worker driver;
    driver.id = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Petar') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    driver.name = u"Petar"_qs;
    driver.isActive = true;
    // The user id makes this a driver with an account, which the send flow asks for; the plate set
    // below meets its other requirement. What remains to stop the publishing is the route settings
    // alone.
    driver.userId = userId;
    account.set(editorDriverProvider, std::optional<Worker>(driver));
    account.set(editorTruckPlateProvider, std::optional<QString>(u"CB 5555 EE"_qs));
    int& published = screen->published;
    // The failing case comes first because the counter is never reset: it must stay at 0 after the
    // first pass and reach 1 after the second. Neither pass leaves the editor, as the check after
    // the loop shows.
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "route settings not stored" : "route settings stored");
        routeSettingsFail = failing;
        messages.clear();
        runTask(TripEditorActions(context()).runSaveFlow(true));
        EXPECT_EQ(messages, QStringList{failing ? u"Work order saved, but route settings could not be saved. Try saving again before sending it to the driver app."_qs
                                                : u"Order sent to the driver app."_qs});
        EXPECT_EQ(published, failing ? 0 : 1);
    }
    EXPECT_EQ(left, 0);
    account.set(editorDriverProvider, std::optional<Worker>());

    messages.clear();
    // Only now does the carrier step come into play. The route settings have been storable since
    // the last pass of the loop, so the one message expected next is the carrier's.
    account.set(editorIsForwarderProvider, true);
    account.set(editorCustomerProvider, std::optional<Customer>(carrier));
    runTask(TripEditorActions(context()).save());
    EXPECT_EQ(messages, QStringList{u"The work order was saved, but the carrier's truck, trailer, and driver history could not be updated."_qs});
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(editor.isLeaving);
    // The count covers the whole test: the earlier save and both sends painted no overlay, and
    // only this save, which leaves the editor, adds one.
    EXPECT_EQ(painted, 1);
    // The baseline has caught up with the current form although the carrier step failed, so the
    // editor sees no unsaved changes on the way out.
    EXPECT_EQ(editor.baselineSnapshot, editor.buildDraftSnapshot()) << "nothing left to ask about";
    EXPECT_EQ(editor.keptTrip->customerId, carrier.id);
}

} // namespace
} // namespace quorvane
