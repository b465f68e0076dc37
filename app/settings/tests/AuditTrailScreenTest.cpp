// The audit trail section against the real local backend: what the database's triggers recorded
// for this screen's edits, grouped and combined in the detail panel, the filter dialog, the narrow
// detail view with "Back to history", another company seeing nothing, the rows' names of the
// company's settings and of an unknown table, and pictures of each state in both themes and
// languages.

#include "core/tests/ui/StillPicture.h"
#include "settings/audit/AuditTrailViewState.h"
#include "settings/ui/AuditDetailPanel.h"
#include "settings/tests/SettingsScreenFixture.h"

#include <QComboBox>
#include <QToolButton>

#include <algorithm>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;
using testing::runTask;

// Drives the audit trail view as a user would, from a signed-in account to the widgets on screen,
// and saves pictures of its states. The helpers read the widget tree by object name, so those
// names are a contract between the view and these tests. A test seeds data, opens the account's
// container, builds the view in a window and waits with `eventually` or `eventuallyChild`, because
// the view loads and rebuilds itself asynchronously. The window's width decides between the list
// with the detail beside it and one of them at a time. The account must be open before a view is
// built on its container.
QString labelText(const QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label reads as empty text, so a comparison with the expected words fails with a
    // message instead of crashing on a null pointer.
    return label ? label->text() : QString();
}

// The texts of every label below `root`, joined by lines.
QString allText(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

QList<QWidget*> tiles(const QWidget* root)
{
    QList<QWidget*> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // `findChildren` also returns hidden widgets. Counting the visible ones lets a test tell
        // whether the list is on screen, not merely whether it exists.
        if (w->objectName().startsWith(u"audit-activity-"_qs) && w->isVisible())
            found.append(w);
    }
    return found;
}

class AuditTrailScreenTest : public SettingsScreenTest {
protected:
    // An edit of the responsible person after the bank account was added, both written to the
    // trail by the database's triggers. (Each request carries its own correlation id, so separate
    // saves stay separate activities.)
    void editThroughTheScreens(ProviderContainer& container)
    {
        CompanyProfileController& profile = container.read(companyProfileControllerProvider);
        runTask(profile.updateMol(u"Georgi Georgiev"_qs));
    }

    // Calls `shoot(window, suffix)` with a window themed before anything is built in it, for light
    // and dark, English and Bulgarian, as the application builds its screens.
    template<typename Shoot>
    void everyPicture(QSize size, Shoot shoot)
    {
        for (bool dark : {false, true}) {
            for (Language language : {Language::english, Language::bulgarian}) {
                // A new window for each combination; the one before it, with everything built
                // inside, is destroyed at the end of its round.
                auto window = testing::makeWindow(size, language);
                const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
                applyApplicationTheme(theme);
                applyTheme(theme, window.get());
                window->setAutoFillBackground(true);
                shoot(*window, QString::fromLatin1(dark ? "dark-" : "light-") +
                        QString::fromLatin1(language == Language::english ? "en" : "bg"));
            }
        }
        // The application theme is global, and the last round leaves the dark one set, which later
        // tests would inherit.
        applyApplicationTheme(buildLightTheme());
    }

    // The window owns the layout and the view as its children, so the returned pointer is valid
    // only while the window lives.
    AuditTrailView* showView(ProviderContainer& container, QWidget& window)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new AuditTrailView(container, std::nullopt, std::nullopt, &window);
        layout->addWidget(view);
        window.show();
        return view;
    }
};

TEST_F(AuditTrailScreenTest, WideViewCombinesTheRecordedEditsAndFilters)
{
    // The order matters: the bank account is seeded first and the responsible person is edited
    // afterwards, which makes the edit the newest activity and so the one selected at the start.
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    editThroughTheScreens(container);
    auto window = testing::makeWindow(QSize(1200, 800));
    AuditTrailView* view = showView(container, *window);

    // The newest activity (the edit of the responsible person) is selected at once.
    ASSERT_TRUE(testing::eventuallyChild(view, "auditResultHeading", [](QWidget*) { return true; }));
    // A reference into the view, so the waits further down see its current values, while
    // `selected` is a copy taken now.
    const AuditTrailViewState& state = view->state();
    const std::optional<AuditActivity> selected = state.selectedActivity();
    ASSERT_TRUE(selected);
    EXPECT_EQ(labelText(view, "auditDetailHeadline"), u"Company profile Balkan Freight · Updated"_qs)
        << allText(view).toStdString();
    EXPECT_EQ(labelText(view, "auditResultHeading"), u"Overall result"_qs);
    auto* card = view->findChild<QWidget*>(u"auditFieldCard-mol_name"_qs);
    ASSERT_NE(card, nullptr) << allText(view).toStdString();
    // A change that can be shown in full has no note; the IBAN's card further down is the opposite
    // case.
    EXPECT_EQ(card->findChild<QLabel*>(u"auditFieldNote"_qs), nullptr);
    EXPECT_EQ(labelText(card, "auditBeforeValue"), u"Maria Ivanova"_qs);
    EXPECT_EQ(labelText(card, "auditAfterValue"), u"Georgi Georgiev"_qs);
    EXPECT_TRUE(card->findChild<AuditResponsivePair*>(u"auditBeforeAfter"_qs)->isSideBySide());
    // Record keeping stays under the technical details.
    EXPECT_EQ(view->findChild<QWidget*>(u"auditFieldCard-updated_at"_qs), nullptr);

    // The individual edits open on demand and tell each step.
    const QString edits = u"audit-edits-"_qs + selected->events.first().id;
    auto* editsBody = view->findChild<QWidget*>(edits + u"-body"_qs);
    ASSERT_NE(editsBody, nullptr);
    // The body is found even while it is closed, so its visibility has to be checked separately
    // from its existence.
    EXPECT_FALSE(editsBody->isVisible());
    view->findChild<QToolButton*>(edits + u"-toggle"_qs)->click();
    EXPECT_TRUE(editsBody->isVisible());
    const QString told = allText(editsBody);
    EXPECT_TRUE(told.contains(u"Changed from Maria Ivanova to Georgi Georgiev."_qs)) << told.toStdString();
    EXPECT_FALSE(told.contains(u"Last updated date"_qs));

    // The bank account's activity: its IBAN is private.
    QWidget* bankTile = nullptr;
    for (QWidget* tile : tiles(view)) {
        if (labelText(tile, "auditActivityHeadline").startsWith(u"Bank account"_qs))
            bankTile = tile;
    }
    ASSERT_NE(bankTile, nullptr) << allText(view).toStdString();
    EXPECT_TRUE(labelText(bankTile, "auditActivityHeadline").endsWith(u" · Created"_qs));
    testing::click(bankTile);
    // The click replaces the detail panel's content some time later, so the card is looked up
    // again on each try and no pointer from before the click is used.
    ASSERT_TRUE(testing::eventually([&] {
        auto* iban = view->findChild<QWidget*>(u"auditFieldCard-iban"_qs);
        return iban && labelText(iban, "auditFieldNote") == u"Private information changed. Values are hidden."_qs;
    })) << allText(view).toStdString();
    // For a private field the widget for the old value is not built at all, so there is no hidden
    // text left in the tree to read.
    EXPECT_EQ(view->findChild<QWidget*>(u"auditFieldCard-iban"_qs)->findChild<QWidget*>(u"auditBefore"_qs), nullptr);

    // Filters: only bank accounts; the button counts one active filter.
    auto opened = view->openFilterDialog();
    ASSERT_TRUE(testing::eventuallyChild(window.get(), "auditFilterDialog", [](QWidget* w) { return w->isVisible(); }));
    auto* dialog = window->findChild<QDialog*>(u"auditFilterDialog"_qs);
    auto* entity = dialog->findChild<QComboBox*>(u"audit-filter-entity-"_qs);
    ASSERT_NE(entity, nullptr);
    // `findData` gives -1 for an unknown entry, which would clear the choice. The name check on
    // the next line would catch that, because the combo box carries its current value in its
    // object name.
    entity->setCurrentIndex(entity->findData(u"bank_account"_qs));
    EXPECT_EQ(entity->objectName(), u"audit-filter-entity-bank_account"_qs);
    testing::click(testing::child(dialog, "auditFilterApply"));
    runTask(std::move(opened));
    // The loading flag alone is not enough, as it may still be false before the new read begins.
    // Together with the single remaining tile it shows that the filtered list has arrived.
    ASSERT_TRUE(testing::eventually([&] { return !state.timelineLoading && tiles(view).size() == 1; }));
    EXPECT_EQ(testing::child<QPushButton>(view, "audit-filters")->text(), u"Filters (1)"_qs);

    // Cancel changes nothing.
    auto cancelled = view->openFilterDialog();
    ASSERT_TRUE(testing::eventuallyChild(window.get(), "auditFilterDialog", [](QWidget* w) { return w->isVisible(); }));
    dialog = window->findChild<QDialog*>(u"auditFilterDialog"_qs);
    // Reset inside the dialog touches only the dialog's own choices. Cancel then drops them, so
    // the filter applied before must still be in the state.
    testing::click(testing::child(dialog, "auditFilterReset"));
    testing::click(testing::child(dialog, "auditFilterCancel"));
    runTask(std::move(cancelled));
    EXPECT_EQ(state.entityTypeFilter, u"bank_account"_qs);

    // A filter that finds nothing: the empty state, whose "Reset filters" brings the trail back.
    auto source = view->state().applyFilterChoice(AuditFilterChoice{std::nullopt, std::nullopt, u"import"_qs,
                                                      std::nullopt, false, false},
        state.scopeKey);
    runTask(std::move(source));
    ASSERT_TRUE(testing::eventuallyChild(view, "auditEmptyState", [](QWidget* w) { return w->isVisible(); }));
    testing::click(testing::child(view, "auditResetFilters"));
    // At least two tiles, the edit and the bank account, which the single tile of the filtered
    // list could not satisfy.
    ASSERT_TRUE(testing::eventually([&] { return !state.timelineLoading && tiles(view).size() >= 2; }));
}

// The rows of the company's settings are named by the company, in both languages, not by the first
// characters of the settings row's id; a record of a table the trail has no words for keeps its
// type's own words and the short form of its id.
TEST_F(AuditTrailScreenTest, RowsNameTheCompanySettingsByTheCompanyAndAnUnknownTableByItsWordsAndId)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    // The invoicing switch's own procedure, as the settings screen calls it.
    runTask(client->rpc(u"set_company_attachment_payment_terms_enabled"_qs,
                      Json{{"p_company_id", companyId.toStdString()}, {"p_enabled", true}}).execute());
    // The type has no wording in either language, so 'fuel_cards' is shown as "Fuel Cards" and the
    // id is cut to its first eight characters, "0f8fad5b…". Only the action after the dot is
    // translated.
    seed.exec(u"insert into public.audit_events (company_id, entity_type, entity_id, action, source, table_name, actor_name_snapshot) "
              "values ($1, 'fuel_cards', '0f8fad5b-d9cb-469f-a165-70867728950e', 'update', 'system', 'fuel_cards', 'Olga Petrova')"_qs,
        Json::array({companyId.toStdString()}));
    const QString settingsId = seed.value(u"select id::text from public.company_settings where company_id = $1"_qs,
        Json::array({companyId.toStdString()})).value_or(QString());
    // With an empty id the check at the end would fail for every headline, because a string always
    // contains the empty string.
    ASSERT_FALSE(settingsId.isEmpty());

    struct Case {
        Language language;
        QStringList headlines;
    };
    const Case cases[] = {
        {Language::english, {u"Company settings Balkan Freight · Updated"_qs, u"Company settings Balkan Freight · Created"_qs,
            u"Fuel Cards 0f8fad5b… · Updated"_qs}},
        {Language::bulgarian, {u"Фирмени настройки Balkan Freight · Обновено"_qs, u"Фирмени настройки Balkan Freight · Създадено"_qs,
            u"Fuel Cards 0f8fad5b… · Обновено"_qs}},
    };
    for (const Case& c : cases) {
        auto window = testing::makeWindow(QSize(1200, 800), c.language);
        AuditTrailView* view = showView(container, *window);
        QStringList shown;
        // `shown` is emptied on each try, so after the wait it holds the headlines of the last
        // look, for the failure message and the check below.
        const bool all = testing::eventually([&] {
            shown.clear();
            for (const QWidget* tile : tiles(view))
                shown << labelText(tile, "auditActivityHeadline");
            return std::all_of(c.headlines.begin(), c.headlines.end(), [&](const QString& h) { return shown.contains(h); });
        });
        EXPECT_TRUE(all) << shown.join(u" | "_qs).toStdString();
        // Eight characters is the short form used for records without a name; finding those of the
        // settings row would mean it had fallen back to its id.
        for (const QString& headline : shown)
            EXPECT_FALSE(headline.contains(settingsId.left(8))) << headline.toStdString();
    }
}

TEST_F(AuditTrailScreenTest, NarrowViewOpensTheDetailAndGoesBack)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    editThroughTheScreens(container);
    // A width of 999 gets the single-pane layout; the same view is widened to 1200 at the end of
    // the test.
    auto window = testing::makeWindow(QSize(999, 800));
    AuditTrailView* view = showView(container, *window);
    ASSERT_TRUE(testing::eventually([&] { return !tiles(view).isEmpty(); }));
    // Narrow: nothing is selected by itself and the list stands alone.
    EXPECT_FALSE(view->state().selectedEventId);
    EXPECT_EQ(view->findChild<QWidget*>(u"auditTwoPane"_qs), nullptr);
    // The day header of today's edits and the footer's count of loaded events (not activities).
    EXPECT_EQ(labelText(view, "auditDayHeader"), u"Today"_qs);
    EXPECT_EQ(labelText(view, "auditLoadedCount"),
        QString::number(view->state().timelineEvents.size()) + u" loaded records"_qs);

    testing::click(tiles(view).first());
    ASSERT_TRUE(testing::eventuallyChild(view, "audit-back-history", [](QWidget* w) { return w->isVisible(); }));
    ASSERT_TRUE(testing::eventuallyChild(view, "auditResultHeading", [](QWidget* w) { return w->isVisible(); }));
    // The filter bar stays in the widget tree while the detail is open and is only hidden, which
    // is why it can be dereferenced here.
    EXPECT_FALSE(view->findChild<QWidget*>(u"auditFilterBar"_qs)->isVisible());
    // The system back closes the detail before it could leave the screen.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(testing::eventually([&] { return !tiles(view).isEmpty(); }));
    EXPECT_FALSE(view->state().detailOpen);
    // The detail is opened a second time so that its own back button is tried as well as the key.
    testing::click(tiles(view).first());
    ASSERT_TRUE(testing::eventuallyChild(view, "audit-back-history", [](QWidget* w) { return w->isVisible(); }));
    testing::click(testing::child(view, "audit-back-history"));
    // `tiles` counts visible tiles only, so a result that is not empty means the list is on screen
    // again.
    ASSERT_TRUE(testing::eventually([&] { return !tiles(view).isEmpty(); }));

    // Widening the window shows both panes with the selection kept.
    window->resize(1200, 800);
    ASSERT_TRUE(testing::eventuallyChild(view, "auditTwoPane", [](QWidget* w) { return w->isVisible(); }));
}

TEST_F(AuditTrailScreenTest, AnotherCompanySeesNoneOfIt)
{
    seedCompanyData();
    {
        // This reference is confined to the block, because the account is opened again below for
        // another user.
        ProviderContainer& container = openAccount(*client, userId);
        waitForData(container);
        editThroughTheScreens(container);
    }
    // The fixture's `companyId` is about to become the rival's, so the first company's id is kept
    // for the checks.
    const QString ownCompany = companyId;
    companyId = seed.createCompany(u"Rival Transport"_qs);
    auto rivalClient = testing::newBackendClient();
    const QString rival = signIn(*rivalClient, u"owner"_qs, u"Ralitsa"_qs);
    ProviderContainer& container = openAccount(*rivalClient, rival);
    auto window = testing::makeWindow(QSize(1200, 800));
    AuditTrailView* view = showView(container, *window);
    ASSERT_TRUE(testing::eventually([&] { return !view->state().timelineLoading; }));
    // Waits for the footer or the empty state, whichever the finished screen shows. The checks
    // that follow look for things that must be absent and would pass on a screen that had not
    // loaded yet.
    ASSERT_TRUE(testing::eventually([&] { return !view->findChildren<QLabel*>(u"auditLoadedCount"_qs).isEmpty() ||
                                                 view->findChild<QWidget*>(u"auditEmptyState"_qs); }));
    EXPECT_FALSE(allText(view).contains(u"Company profile"_qs));
    for (const AuditEvent& event : view->state().timelineEvents)
        EXPECT_NE(event.companyId, ownCompany);
    // Even asked by id, the other company's events do not come back.
    const QString foreign = seed.value(u"select id::text from public.audit_events where company_id = $1 limit 1"_qs,
        Json::array({ownCompany.toStdString()})).value_or(QString());
    ASSERT_FALSE(foreign.isEmpty());
    EXPECT_ANY_THROW(runTask(AuditRepository(*rivalClient).fetchEventsByIds({foreign})));
    // The fixture's members outlive this function, but `rivalClient` does not. The window goes
    // first, since its view uses the container, then the account and the app, all while the client
    // still exists.
    window.reset();
    account.reset();
    app.reset();
}

TEST_F(AuditTrailScreenTest, LoadErrorRetriesAndDriversHaveNoAccess)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    // Five views load under this fault, four for the pictures and one for the retry, and 20
    // failures leave room for repeated requests. The message is the text that the error box has to
    // show.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/audit_events"}, {"status", 503},
        {"code", "XX000"}, {"message", "Audit store unavailable"}, {"times", 20}});
    // An ASSERT returns from the innermost function only. Inside these lambdas it ends the current
    // picture, and the test itself goes on.
    const auto picture = [&](ProviderContainer& owner, const char* name, const char* shown) {
        everyPicture(QSize(1200, 700), [&](QWidget& window, const QString& suffix) {
            AuditTrailView* view = showView(owner, window);
            ASSERT_TRUE(testing::eventuallyChild(view, shown, [](QWidget* w) { return w->isVisible(); }));
            // The picture is taken after the window has stopped changing, so that it does not
            // catch a half-finished transition.
            EXPECT_TRUE(testing::untilStill(&window));
            const QString file = QStringLiteral("settings-audit-%1-%2.png").arg(QString::fromLatin1(name), suffix);
            EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(file))) << file.toStdString();
        });
    };
    picture(container, "load-error", "auditLoadError");
    {
        auto window = testing::makeWindow(QSize(1200, 700));
        AuditTrailView* view = showView(container, *window);
        ASSERT_TRUE(testing::eventuallyChild(view, "auditLoadErrorBoxText", [](QWidget* w) {
            return static_cast<QLabel*>(w)->text() == u"Audit store unavailable"_qs;
        }));
        // The fault has to go before the click, otherwise the retry could be answered with the
        // same error.
        seed.clearFaults();
        testing::click(testing::child(view, "auditLoadErrorBoxRetry"));
        ASSERT_TRUE(testing::eventually([&] { return !tiles(view).isEmpty(); }));
    }

    auto driverClient = testing::newBackendClient();
    const QString driver = signIn(*driverClient, u"driver"_qs, u"Dimitar"_qs);
    ProviderContainer& driverContainer = openAccount(*driverClient, driver);
    {
        auto window = testing::makeWindow(QSize(1200, 700));
        AuditTrailView* view = showView(driverContainer, *window);
        ASSERT_TRUE(testing::eventuallyChild(view, "auditNoAccess", [](QWidget* w) { return w->isVisible(); }));
        // Without access there is no scope at all, so the view has nothing to load a timeline for
        // and its list of events stays empty.
        EXPECT_FALSE(view->state().scopeKey);
        EXPECT_TRUE(view->state().timelineEvents.isEmpty());
    }
    picture(driverContainer, "no-access", "auditNoAccess");
    // As `driverClient` is local, the account and the app built on it are taken down before it
    // goes out of scope.
    account.reset();
    app.reset();
}

TEST_F(AuditTrailScreenTest, Pictures)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    editThroughTheScreens(container);
    // Must come after the edit, which writes an event of its own, and before any view is built, so
    // that every window reads the fixed times.
    fixTheAuditTrail(testing::utc("2025-03-05T09:00:00Z"));
    {
        // The newest activity, the edit, is today's at the test's time, whatever the day of the run.
        auto window = testing::makeWindow(QSize(1200, 800));
        AuditTrailView* view = showView(container, *window);
        ASSERT_TRUE(testing::eventuallyChild(view, "auditDetailActor", [](QWidget*) { return true; })) << allText(view).toStdString();
        EXPECT_TRUE(labelText(view, "auditDetailActor").startsWith(u"Olga Petrova · Mar 5, 2025 "_qs)) << labelText(view, "auditDetailActor").toStdString();
        EXPECT_EQ(labelText(view, "auditDayHeader"), u"Today"_qs);
    }
    // `prepare` brings the loaded view into the state to be shown. It runs after the list has
    // arrived and before the wait for a still window, so whatever it sets moving is finished when
    // the picture is taken.
    const auto shoot = [&](QSize size, const char* name, const std::function<void(AuditTrailView*, QWidget*)>& prepare) {
        everyPicture(size, [&](QWidget& window, const QString& suffix) {
            AuditTrailView* view = showView(container, window);
            ASSERT_TRUE(testing::eventually([&] { return !view->state().timelineLoading && !tiles(view).isEmpty(); }));
            prepare(view, &window);
            EXPECT_TRUE(testing::untilStill(&window));
            const QString file = QStringLiteral("settings-audit-%1-%2.png").arg(QString::fromLatin1(name), suffix);
            EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(file))) << file.toStdString();
        });
    };
    // The wait for the heading comes first because `selectedActivity` is dereferenced right after
    // it, and it is empty until an activity has been selected. Both collapsible parts are then
    // opened so that the picture shows their content.
    shoot(QSize(1200, 800), "detail-wide", [](AuditTrailView* view, QWidget*) {
        ASSERT_TRUE(testing::eventuallyChild(view, "auditResultHeading", [](QWidget*) { return true; }));
        const QString id = view->state().selectedActivity()->events.first().id;
        view->findChild<QToolButton*>(u"audit-technical-"_qs + id + u"-toggle"_qs)->click();
        view->findChild<QToolButton*>(u"audit-edits-"_qs + id + u"-toggle"_qs)->click();
    });
    shoot(QSize(420, 800), "list-narrow", [](AuditTrailView*, QWidget*) {});
    // In a narrow window nothing is selected by itself, so a tile has to be clicked to reach the
    // detail.
    shoot(QSize(420, 800), "detail-narrow", [](AuditTrailView* view, QWidget*) {
        testing::click(tiles(view).first());
        ASSERT_TRUE(testing::eventuallyChild(view, "auditResultHeading", [](QWidget* w) { return w->isVisible(); }));
    });
    // A filter that matches none of the seeded events; its task is finished before the empty state
    // is expected.
    shoot(QSize(1200, 800), "empty", [](AuditTrailView* view, QWidget*) {
        AuditTrailViewState& state = view->state();
        runTask(state.applyFilterChoice(AuditFilterChoice{u"gps"_qs, std::nullopt, std::nullopt, std::nullopt, true, false},
            state.scopeKey));
        ASSERT_TRUE(testing::eventuallyChild(view, "auditEmptyState", [](QWidget* w) { return w->isVisible(); }));
    });

    // The dialog sets its texts when it opens: one dialog for each theme and language.
    everyPicture(QSize(1200, 800), [&](QWidget& window, const QString& suffix) {
        AuditTrailView* view = showView(container, window);
        ASSERT_TRUE(testing::eventually([&] { return !view->state().timelineLoading && !tiles(view).isEmpty(); }));
        auto opened = view->openFilterDialog();
        ASSERT_TRUE(testing::eventuallyChild(&window, "auditFilterDialog", [](QWidget* w) { return w->isVisible(); }));
        auto* dialog = window.findChild<QDialog*>(u"auditFilterDialog"_qs);
        // A fixed size keeps the pictures comparable between languages, whose texts differ in
        // length.
        dialog->resize(420, 480);
        EXPECT_TRUE(testing::untilStill(dialog));
        const QString file = QStringLiteral("settings-audit-filters-%1.png").arg(suffix);
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(file))) << file.toStdString();
        // The dialog has to close before its task can end, and the task has to end before this
        // callback returns, because the window and the view are destroyed right after it.
        testing::click(testing::child(dialog, "auditFilterCancel"));
        runTask(std::move(opened));
    });
}

} // namespace
} // namespace quorvane
