// The members of the settings screen's test fixture (SettingsScreenFixture.h).

#include "core/tests/ui/StillPicture.h"
#include "settings/tests/SettingsScreenFixture.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyController.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/auth/SettledSignIn.h"
#include "team/TeamModule.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

namespace quorvane::testing {

namespace {
// A digest of the running test's name and `more`: the same on every run, and another for each test.
QByteArray testDigest(const QByteArray& more)
{
    // The test info is null while no test is running, so callers must run inside one, as SetUp and
    // the test bodies do. The digest comes out as 40 hex characters, enough for the 10 and the 22
    // that callers cut from it.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return QCryptographicHash::hash(QByteArray(test->test_suite_name()) + '.' + test->name() + '/' + more, QCryptographicHash::Sha1)
        .toHex();
}
} // namespace

SettingsScreenTest::SettingsScreenTest() = default;

// Members go in the reverse of their declaration order: `account` before the `app` it was built
// on, and both before the keeper, the reporter, the preferences and the clients. Moving a
// declaration in the header changes this order.
SettingsScreenTest::~SettingsScreenTest() = default;

void SettingsScreenTest::SetUp()
{
    testing::ensureFonts();
    // A steady text cursor: a focused field's blinking one is drawn or not as a picture happens
    // to catch it.
    QApplication::setCursorFlashTime(0);
    seed.clearFaults();
    companyId = seed.createCompany(u"Balkan Freight"_qs);
    // The company has to exist first, because signIn adds its user to `companyId`.
    userId = signIn(*client, u"owner"_qs, u"Olga Petrova"_qs);
    // The key is loaded with the owner's client, so it follows the sign-in. A failure here is
    // fatal, and gtest then skips the test body.
    ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
}

// Writes the user, the membership and the profile through the seed before the session opens, so a
// signed-in client finds them in place. Users who must be signed in at the same time need a client
// each.
QString SettingsScreenTest::signIn(BackendClient& c, const QString& role, const QString& name)
{
    // An address made from the test's name and how many it signed in before, not drawn afresh:
    // the claim review shows it, the same on every run.
    const QString email = u"screen-"_qs + QString::fromLatin1(testDigest(QByteArray::number(signedIn++)).left(10)) + u"@example.test"_qs;
    // The address was made with the count before its increment, the join day below uses the count
    // after it. The owner, signed in first, gets the address of 0 and joins on 4 March 2025; a
    // second user gets that of 1 and joins on 5 March.
    const QString id = seed.createUser(email, kTestPassword);
    seed.addMember(companyId, id, role);
    // A join day of the test's own, not the run's: the team section shows it.
    seed.exec(u"update public.company_members set joined_at = '2025-03-03T09:00:00Z'::timestamptz + make_interval(days => $3::int) "
              "where company_id = $1 and user_id = $2"_qs,
        Json::array({companyId.toStdString(), id.toStdString(), signedIn}));
    seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, $2, $3)"_qs,
        Json::array({id.toStdString(), name.toStdString(), companyId.toStdString()}));
    runTask(c.auth().signInWithPassword(email, kTestPassword));
    return id;
}

// Rewrites the rows already in the database, so call it once the events a picture shows are
// written: later ones keep the ids and times they were given.
void SettingsScreenTest::fixTheAuditTrail(Instant at)
{
    // One hour in microseconds; the LL makes the whole product 64-bit, as 3,600,000,000 does not
    // fit a 32-bit int. An `at` in the last hour of a day would put the clock on the next day, and
    // the events would no longer be today's.
    clientClock.fix(Instant::fromUtcMicros(at.toUtc().microsSinceEpoch() + 3600LL * 1000 * 1000));
    // Every id the trail shows, in the order it first shows: the events', their records', their
    // actors' and their requests'.
    static const QRegularExpression uuid(u"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"_qs);
    // Counted from the start, the rest the test's own: the events of every test share the table.
    const QString own = QString::fromLatin1(testDigest("audit"));
    // Old id to new id, shared by every call of `fixed` below, so a user named as an actor, in a
    // summary and in a changed value keeps one id throughout.
    QHash<QString, QString> ids;
    const auto fixed = [&](const Json& value) -> Json {
        // A column that is null in the database arrives as a JSON null and goes back as one.
        if (!value.is_string())
            return value;
        QString text = QString::fromStdString(value.get<std::string>());
        for (const QRegularExpressionMatch& match : uuid.globalMatch(text)) {
            // The new id is a counter of eight decimal digits followed by 22 characters of the
            // digest, with the 4 and the 8 that a random uuid has in those places. With a digest
            // starting 0123456789abcdef012345 the first id becomes
            // 00000001-0123-4456-8789-abcdef012345, which the uuid columns still accept.
            if (!ids.contains(match.captured()))
                ids.insert(match.captured(), u"%1-%2-4%3-8%4-%5"_qs.arg(ids.size() + 1, 8, 10, QLatin1Char('0'))
                    .arg(own.mid(0, 4), own.mid(4, 3), own.mid(7, 3), own.mid(10, 12)));
        }
        // The replacing waits until the matches are read, so the text does not change under the
        // iterator. Ids from earlier texts are tried too and simply find nothing.
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            text.replace(it.key(), it.value());
        return text.toStdString();
    };
    // The metadata is read as text so that ids anywhere inside the JSON are found by the same
    // search; the update casts it back to jsonb.
    const Json events = seed.rows(u"select id::text as id, entity_id, parent_entity_id, actor_user_id::text as actor, correlation_id, "
                                  "target_label, summary, metadata::text as metadata from public.audit_events where company_id = $1 "
                                  "order by occurred_at, id"_qs,
        Json::array({companyId.toStdString()}));
    // The first event lands on `at` itself, the third two seconds after it.
    int second = 0;
    for (const Json& event : events) {
        // The event's own id is numbered before the others in its row. Those follow in the order
        // of the braced list below, which C++ evaluates from left to right, so the numbering does
        // not depend on the compiler.
        const Json id = fixed(event["id"]);
        // The changes move to the event's new id in the same statement, which the key checks at its end.
        seed.exec(u"with moved as (update public.audit_event_changes set event_id = $2::uuid where event_id = $1::uuid) "
                  "update public.audit_events set id = $2::uuid, occurred_at = $3::timestamptz + make_interval(secs => $4::int), "
                  "entity_id = $5, parent_entity_id = $6, actor_user_id = $7::uuid, correlation_id = $8, target_label = $9, "
                  "summary = $10, metadata = $11::jsonb where id = $1::uuid"_qs,
            Json::array({event["id"], id, at.toIsoUtc().toStdString(), second++, fixed(event["entity_id"]), fixed(event["parent_entity_id"]),
                fixed(event["actor"]), fixed(event["correlation_id"]), fixed(event["target_label"]), fixed(event["summary"]),
                fixed(event["metadata"])}));
    }
    // Read after the events have their new ids: the zero-padded counter leads each id, so ordering
    // by event_id follows the trail, and an id first met in a changed value gets the same number
    // on each run.
    const Json changes = seed.rows(u"select id::text as id, old_value::text as old, new_value::text as new from public.audit_event_changes "
                                   "where company_id = $1 order by event_id, sort_order, id"_qs,
        Json::array({companyId.toStdString()}));
    // The change's own id is a bigint, not a uuid, and stays as it is.
    for (const Json& change : changes)
        seed.exec(u"update public.audit_event_changes set old_value = $2::jsonb, new_value = $3::jsonb where id = $1::bigint"_qs,
            Json::array({change["id"], fixed(change["old"]), fixed(change["new"])}));
}

void SettingsScreenTest::seedCompanyData()
{
    // The row's key is the owner's user id, not the company's, so SetUp must have signed the owner
    // in.
    seed.exec(u"insert into public.company_profiles (id, vat_number, company_name, country_code, address, city, "
              "postal_code, mol_name, is_valid) values ($1, 'BG175074752', 'Balkan Freight', 'BG', '1 Vitosha Blvd', "
              "'Sofia', '1000', 'Maria Ivanova', true)"_qs,
        Json::array({userId.toStdString()}));
    BankAccount account;
    account.bankName = u"First Investment Bank"_qs;
    account.iban = u"BG80BNBG96611020345678"_qs;
    account.swiftCode = u"FINVBGSF"_qs;
    account.currency = u"EUR"_qs;
    // Goes through the repository with the test's field encryption, not through SQL like the
    // profile above, so the row is stored the way the application stores it.
    runTask(BankAccountRepository(*client, encryption.fields).createBankAccount(account));
}

// Replaces the account opened before: a container reference from an earlier call is dangling after
// this one. The client must already be signed in as `user`, or the wait at the end fails.
ProviderContainer& SettingsScreenTest::openAccount(BackendClient& c, const QString& user)
{
    // The account container was built on `app`, so it has to go first.
    account.reset();
    app.reset();
    // Realtime changes reach the account as its signed-in user, as the application's keeper does.
    keeper = std::make_unique<RealtimeTokenKeeper>();
    keeper->start(c);
    // The team and claim review sections are the team area's.
    AppModules team;
    registerTeamModule(team);
    std::vector<ProviderOverride> list = team.appOverrides();
    list.push_back(overrideBackendClient(c));
    list.push_back(encryption.override());
    list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    // The reporter is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; the default one would delete an object that was not made with new.
    list.push_back(appErrorReporterProvider.overrideWithValue(std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {})));
    // The extra overrides and, below, the clock are read here, so a test sets `appOverrides` and
    // `containerClock` before it opens the account.
    for (const ProviderOverride& extra : appOverrides)
        list.push_back(extra);
    app = std::make_unique<ProviderContainer>(std::move(list), *containerClock);
    account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
        std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(user),
            storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, user))});
    // The profile loads again once the session names its user: a section built before that is
    // built again, and a change made meanwhile (a picture, the currency) is made to a profile
    // that is on its way back.
    EXPECT_TRUE(testing::waitForSettledSignIn(*account, user));
    // The wait above is an EXPECT because gtest's ASSERT returns without a value, which does not
    // compile in a function that returns a reference. The container is returned even when the wait
    // failed.
    return *account;
}

// The context points at the container and at members of the fixture, so a screen built with it
// must be gone before they are.
PageContext SettingsScreenTest::context(ProviderContainer& container)
{
    PageContext c;
    c.account = &container;
    c.themeMode = &themeMode;
    c.locale = &locale;
    // A navigation is recorded and not carried out: the screen stays where it is and the test
    // reads `navigations`.
    c.navigate = [this](const QString& location, bool push) { navigations.append({location, push}); };
    return c;
}

// Takes four pictures of each shot. A failed ASSERT returns from here and leaves out the remaining
// pictures; a failed EXPECT lets them go on.
void SettingsScreenTest::picture(ProviderContainer& container, const QList<Shot>& shots)
{
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            for (const Shot& shot : shots) {
                // A new window for each picture, so no scroll position or focus carries over. It
                // owns the screen and takes it along at the end of the round.
                auto window = std::make_unique<QWidget>();
                const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
                applyApplicationTheme(theme);
                applyTheme(theme, window.get());
                window->setAutoFillBackground(true);
                AppStrings::setScope(window.get(), language);
                window->resize(shot.wide ? QSize(1200, 800) : QSize(420, 800));
                auto* layout = new QVBoxLayout(window.get());
                layout->setContentsMargins(0, 0, 0, 0);
                auto* screen = new SettingsScreen(context(container), shot.section, std::nullopt, std::nullopt,
                    std::nullopt, window.get());
                layout->addWidget(screen);
                window->show();
                refreshFromScope(window.get());
                // This section and the ones below fill in after the screen is shown, so a picture
                // taken at once could catch them loading. Each wait names the widgets that mark
                // the end of loading.
                if (shot.section == SettingsSection::audit) {
                    // The section is under 1000 px wide beside the sidebar: the timeline alone.
                    ASSERT_TRUE(testing::eventually([&] {
                        return screen->findChild<QWidget*>(u"auditFooter"_qs) != nullptr ||
                            screen->findChild<QWidget*>(u"auditEmptyState"_qs) != nullptr;
                    }));
                }
                if (shot.section == SettingsSection::companyVerification) {
                    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"noPendingClaims"_qs) != nullptr
                                                              || screen->findChild<QWidget*>(u"claimCard"_qs) != nullptr; }));
                }
                if (shot.section == SettingsSection::operations) {
                    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"company-routing-provider"_qs) != nullptr
                                                              || screen->findChild<QWidget*>(u"routingUnavailable"_qs) != nullptr; }));
                }
                // This wait knows a single outcome, so a team shot needs a company without listed
                // invitations.
                if (shot.section == SettingsSection::team) {
                    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"invitationsEmpty"_qs) != nullptr; }));
                }
                EXPECT_TRUE(testing::untilStill(window.get()));
                // Every field keeps the height its text needs: a section whose height leaves out a
                // wrapped line squeezes the fields above it and cuts their text.
                for (const QLineEdit* edit : screen->findChildren<QLineEdit*>()) {
                    // Hidden fields are left out, as a layout need not give them a height.
                    if (edit->isVisibleTo(screen)) {
                        // A field capped below its hint is measured against the cap: a hint of 40
                        // with a maximum of 36 asks for 36.
                        EXPECT_GE(edit->height(), qMin(edit->sizeHint().height(), edit->maximumHeight()))
                            << shot.name << (shot.wide ? " wide" : " compact") << (language == Language::english ? " en" : " bg")
                            << ": " << edit->objectName().toStdString();
                    }
                }
                // The section fits the window's width: it scrolls down, never sideways.
                if (auto* scroll = screen->findChild<QScrollArea*>(u"settingsScroll"_qs)) {
                    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
                        << shot.name << (shot.wide ? " wide" : " compact") << (language == Language::english ? " en" : " bg")
                        << ": the section needs " << scroll->widget()->minimumSizeHint().width() << " px of "
                        << scroll->viewport()->width();
                }
                // A wide shot named "team" gives settings-team-wide-dark-bg.png in the dark theme
                // and Bulgarian. Two shots with the same name and width would overwrite each
                // other.
                const QString file = QStringLiteral("settings-%1-%2-%3-%4.png")
                                         .arg(QString::fromLatin1(shot.name), shot.wide ? u"wide"_qs : u"compact"_qs,
                                             dark ? u"dark"_qs : u"light"_qs,
                                             language == Language::english ? u"en"_qs : u"bg"_qs);
                EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(file))) << file.toStdString();
            }
        }
    }
}

// The window owns the screen. No layout ties them, so the screen takes the window's size once and
// does not follow a later resize.
SettingsScreen* SettingsScreenTest::showSection(ProviderContainer& container, SettingsSection section, QWidget& window)
{
    auto* screen = new SettingsScreen(context(container), section, std::nullopt, std::nullopt, std::nullopt, &window);
    screen->resize(window.size());
    window.show();
    return screen;
}

// Afterwards `app` and `account` are the member's, and a container opened for the owner is gone.
// The owner's session on `client` is untouched.
ProviderContainer& SettingsScreenTest::openMemberAccount()
{
    memberClient = testing::newBackendClient();
    const QString memberId = signIn(*memberClient, u"member"_qs, u"Mira"_qs);
    seed.exec(u"insert into public.company_profiles (id, vat_number, company_name, country_code, is_valid) values ($1, "
              "'BG175074752', 'Balkan Freight', 'BG', true)"_qs,
        Json::array({memberId.toStdString()}));
    ProviderContainer& container = openAccount(*memberClient, memberId);
    waitForData(container);
    return container;
}

void SettingsScreenTest::dialogPictures(QWidget& window, const char* opener, const char* dialogName, const QString& name)
{
    // Looked up afresh at each use, because the dialog of one round is destroyed before the next.
    const auto dialog = [&] { return window.findChild<QDialog*>(QString::fromLatin1(dialogName)); };
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        // Lets work posted by the change of theme and language run before the click.
        QCoreApplication::processEvents();
        testing::click(window.findChild<QWidget*>(QString::fromLatin1(opener)));
        ASSERT_TRUE(testing::eventually([&] { return dialog() && dialog()->isVisible(); })) << name.toStdString();
        EXPECT_TRUE(testing::untilStill(dialog()));
        EXPECT_TRUE(dialog()->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        dialog()->reject();
        // Waits until the dialog is destroyed, not just hidden; otherwise the next round could
        // find the old one. A dialog that survives its closing fails here.
        ASSERT_TRUE(testing::eventually([&] { return !dialog(); }));
    });
}

void SettingsScreenTest::waitForData(ProviderContainer& container)
{
    CompanyProfileController& profile = container.read(companyProfileControllerProvider);
    BankAccountsController& banks = container.read(bankAccountsControllerProvider);
    // The profile, the bank accounts and the company pass in any state but loading, while the
    // member must have a value. A timeout returns from this function alone, and the caller goes on
    // unless it checks for the failure.
    ASSERT_TRUE(testing::eventually([&] {
        return !std::holds_alternative<CompanyProfileStateLoading>(profile.state()) && !banks.state().isLoading &&
            container.read(currentCompanyMemberProvider).hasValue()
            && !std::holds_alternative<CompanyStateLoading>(container.read(companyControllerProvider).state());
    }));
}

} // namespace quorvane::testing
