// The stops section on a stand-in editor over the local backend: every card edit reaches the route
// draft (type, company name, typed address, picks from the address book, typed coordinates, note,
// appointment, add, remove and reorder with the editor's texts following), the banner's review
// buttons, and pictures in both themes and languages.

#include "EditorTestHost.h"

#include "core/shell/AppModules.h"
#include "core/ui/SuggestionOverlay.h"
#include "partners/PartnersModule.h"
#include "testing/LocalTimeZone.h"
#include "testing/ManualClock.h"
#include "work_orders/ui/ActivityCard.h"
#include "work_orders/ui/ReorderableStopList.h"
#include "work_orders/ui/StopCardParts.h"
#include "work_orders/ui/AddressSearchField.h"
#include "work_orders/ui/StopSuggestionFields.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quorvane {
namespace {

using testing::eventually;

class TripStopsSectionTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override
    {
        // The loading stops' typical loading time is the partners area's chip.
        AppModules partners;
        registerPartnersModule(partners);
        appOverrides = partners.appOverrides();
        signIn(u"Stops Section"_qs, u"stops-section"_qs);
    }

    QString addEntry(const char* company, const char* address, std::optional<double> lat)
    {
        return *seed.value(u"insert into public.addresses (company_id, company_name, address, lat, lng, place_id, "
                           "usage_count, last_used_at) values ($1, $2, $3, $4, $5, 'book-place', 3, now()) "
                           "returning id"_qs,
            nlohmann::json::array({companyId.toStdString(), company, address, lat ? nlohmann::json(*lat) : nlohmann::json(),
                lat ? nlohmann::json(24.75) : nlohmann::json()}));
    }

    static QDialog* openDialog(QWidget* window, const char* name)
    {
        QDialog* found = nullptr;
        eventually([&] {
            found = window->findChild<QDialog*>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        return found;
    }
};

TEST_F(TripStopsSectionTest, CardEditsReachTheRouteDraft)
{
    testing::EditorTestHost host(*account);
    TripStopsSection* section = host.addStopsSection();
    host.show();
    RouteDraftController& draft = host.draft;
    ASSERT_EQ(draft.rows().size(), 2);
    ASSERT_NE(section->card(1), nullptr);

    // Typing goes to the draft key by key; the input being typed in is never rebuilt.
    QLineEdit* address = section->card(1)->addressInput();
    address->setFocus();
    QTest::keyClicks(address, u"Vitosha 1, Sofia"_qs);
    EXPECT_EQ(section->card(1)->addressInput(), address);
    EXPECT_EQ(draft.rows()[1].address, u"Vitosha 1, Sofia"_qs);
    EXPECT_EQ(draft.rows()[1].addressResolutionState, ActivityAddressResolutionState::resolving);
    EXPECT_EQ(host.editor.stopAddressTexts[1], u"Vitosha 1, Sofia"_qs);
    EXPECT_EQ(section->card(1)->findChild<QLabel*>(u"activity-address-status-text"_qs)->text(),
        QString::fromUtf8("Checking address…"));

    section->card(0)->companyNameInput()->setFocus();
    QTest::keyClicks(section->card(0)->companyNameInput(), u"Acme"_qs);
    EXPECT_EQ(draft.rows()[0].companyName, u"Acme"_qs);
    EXPECT_EQ(host.editor.stopCompanyNameTexts[0], u"Acme"_qs);

    auto* type = section->card(1)->findChild<QComboBox*>(u"activity-type"_qs);
    type->setCurrentIndex(2);
    emit type->activated(2);
    EXPECT_EQ(draft.rows()[1].activity, ActivityType::midpoint);

    // The appointment dialog's result reaches the stop, and the later stop takes its day.
    testing::click(section->card(0)->findChild<QPushButton*>(u"activity-date-time-field"_qs));
    QDialog* appointment = openDialog(host.window.get(), "appointment-dialog");
    ASSERT_NE(appointment, nullptr);
    auto* start = appointment->findChild<QLineEdit*>(u"appointment-start"_qs);
    start->selectAll();
    QTest::keyClicks(start, u"0930"_qs);
    testing::click(appointment->findChild<QPushButton*>(u"appointment-save"_qs));
    ASSERT_TRUE(eventually([&] { return draft.rows()[0].dateTime.has_value(); }));
    EXPECT_EQ(draft.rows()[0].dateTime->toDateTime().time(), QTime(9, 30));
    ASSERT_TRUE(draft.rows()[1].dateTime);
    EXPECT_EQ(draft.rows()[1].dateTime->toDateTime().date(), draft.rows()[0].dateTime->toDateTime().date());
    EXPECT_NE(section->card(0)->findChild<QPushButton*>(u"activity-date-time-field"_qs)->text(), u"Set date and time"_qs);

    // A note through its dialog, then deleted from its tile.
    testing::click(section->card(0)->findChild<QPushButton*>(u"activity-add-note"_qs));
    QDialog* note = openDialog(host.window.get(), "stop-note-dialog");
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note->findChild<QPlainTextEdit*>(u"stop-note-input"_qs), u"  Gate 4, call first  "_qs);
    testing::click(note->findChild<QPushButton*>(u"stop-note-save"_qs));
    ASSERT_TRUE(eventually([&] { return draft.rows()[0].comment.has_value(); }));
    EXPECT_EQ(draft.rows()[0].comment, u"Gate 4, call first"_qs);
    EXPECT_FALSE(section->card(0)->findChild<QWidget*>(u"activity-note-tile"_qs)->isHidden());
    EXPECT_TRUE(section->card(0)->findChild<QPushButton*>(u"activity-add-note"_qs)->isHidden());
    testing::click(section->card(0)->findChild<QAbstractButton*>(u"activity-note-delete"_qs));
    EXPECT_EQ(draft.rows()[0].comment, QString());
    EXPECT_FALSE(section->card(0)->findChild<QPushButton*>(u"activity-add-note"_qs)->isHidden());

    // Add: an unloading stop on the last dated stop's day, date only.
    testing::click(section->findChild<QPushButton*>(u"add_activity_button"_qs));
    ASSERT_EQ(draft.rows().size(), 3);
    ASSERT_NE(section->card(2), nullptr);
    EXPECT_EQ(draft.rows()[2].activity, ActivityType::unloading);
    EXPECT_EQ(draft.rows()[2].timeType, ActivityTimeType::none);
    EXPECT_EQ(host.editor.stopAddressTexts.size(), 3);

    // The first of three to the end: the stop and both of its texts end at index 2.
    const QString moved = draft.rows()[0].identity;
    QTest::keyClick(host.window->findChild<QToolButton*>(u"activity-drag-handle-0"_qs), Qt::Key_Down, Qt::AltModifier);
    section->reorder(1, 2);
    EXPECT_EQ(draft.rows()[2].identity, moved);
    EXPECT_EQ(host.editor.stopCompanyNameTexts, (QStringList{QString(), QString(), u"Acme"_qs}));
    EXPECT_EQ(host.editor.stopAddressTexts, (QStringList{u"Vitosha 1, Sofia"_qs, QString(), QString()}));
    EXPECT_EQ(section->card(2)->companyNameInput()->text(), u"Acme"_qs);

    // Remove: the stop goes with its texts; a single stop cannot be removed.
    testing::click(section->card(1)->findChild<QToolButton*>(u"activity-remove"_qs));
    ASSERT_EQ(draft.rows().size(), 2);
    EXPECT_EQ(host.editor.stopCompanyNameTexts, (QStringList{QString(), u"Acme"_qs}));
    testing::click(section->card(1)->findChild<QToolButton*>(u"activity-remove"_qs));
    ASSERT_EQ(draft.rows().size(), 1);
    EXPECT_FALSE(section->card(0)->findChild<QToolButton*>(u"activity-remove"_qs)->isEnabled());

    // A stop the route calculation could not place says so in words, not by the check's own code.
    draft.markRowsUnresolved(draft.rows(), {0});
    const auto status = [&] {
        QLabel* label = section->card(0) ? section->card(0)->findChild<QLabel*>(u"activity-address-status-text"_qs) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(eventually([&] { return status() == u"Details conflict · the route could not place this address, choose it again"_qs; }))
        << status().toStdString();
}

TEST_F(TripStopsSectionTest, PicksFillTheStopAndTheBannerLeadsToStopsUnderReview)
{
    addEntry("Depot Ltd", "Depot street 4, Plovdiv", 42.15);
    testing::EditorTestHost host(*account);
    TripStopsSection* section = host.addStopsSection();
    host.show();
    RouteDraftController& draft = host.draft;

    // A company from the address book: its name and address fill the stop, which is located.
    QLineEdit* company = section->card(0)->companyNameInput();
    company->setFocus();
    auto* companyField = section->card(0)->findChild<CompanyNameSuggestField*>(u"activity-company-field"_qs);
    ASSERT_TRUE(eventually([&] { return companyField->isOverlayShown() && !companyField->suggestions().isEmpty(); }));
    companyField->chooseSuggestion(companyField->suggestions().first());
    EXPECT_EQ(section->card(0)->addressInput()->text(), u"Depot street 4, Plovdiv"_qs);
    EXPECT_EQ(draft.rows()[0].companyName, u"Depot Ltd"_qs);
    EXPECT_EQ(draft.rows()[0].address, u"Depot street 4, Plovdiv"_qs);
    EXPECT_EQ(draft.rows()[0].addressResolutionState, ActivityAddressResolutionState::resolved);
    EXPECT_EQ(host.editor.stopAddressTexts[0], u"Depot street 4, Plovdiv"_qs);
    // The placed loading stop tells its typical loading time (none measured yet); the unplaced
    // unloading stop shows no hint.
    ASSERT_TRUE(eventually([&] {
        auto* hint = section->card(0)->findChild<QLabel*>(u"gpsLoadingVisitText"_qs);
        return hint && hint->isVisible() && hint->text() == u"No completed GPS loading visits yet"_qs;
    }));
    EXPECT_TRUE(section->card(1)->findChild<QWidget*>(u"activity-loading-hint"_qs)->isHidden());

    // The address field's address-book choice also names the company; the place report after it
    // is not applied a second time.
    Address bare;
    bare.companyName = u"Yard Co"_qs;
    bare.address = u"Yard 2, Ruse"_qs;
    auto* search = section->card(1)->findChild<AddressSearchField*>(u"activity-address-field"_qs);
    const int revision = draft.rows()[1].addressRevision;
    search->chooseAddressBookEntry(bare);
    EXPECT_EQ(draft.rows()[1].addressRevision, revision + 1);
    EXPECT_EQ(section->card(1)->companyNameInput()->text(), u"Yard Co"_qs);
    EXPECT_EQ(draft.rows()[1].addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    EXPECT_EQ(draft.rows()[1].addressResolutionIssue, u"invalid-coordinates"_qs);

    // The banner counts the stop and its button brings the card into view.
    auto* bannerText = section->findChild<QLabel*>(u"stop-plan-status-text"_qs);
    EXPECT_EQ(bannerText->text(), u"1 stops need address review."_qs);
    auto* review = section->findChild<QPushButton*>(u"stop-review-1"_qs);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->text(), u"2"_qs);
    host.window->resize(760, 420);
    // The page scrolls once the smaller window has laid it out again.
    ASSERT_TRUE(eventually([&] { return host.scroll->verticalScrollBar()->maximum() > 0; }));
    host.scroll->verticalScrollBar()->setValue(0);
    testing::click(review);
    EXPECT_GT(host.scroll->verticalScrollBar()->value(), 0);

    // Typed coordinates locate a stop.
    QLineEdit* address = section->card(1)->addressInput();
    address->setFocus();
    address->clear();
    QTest::keyClicks(address, u"42.1, 24.7"_qs);
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(draft.rows()[1].addressResolutionState, ActivityAddressResolutionState::resolved);
    ASSERT_TRUE(draft.rows()[1].location);
    EXPECT_DOUBLE_EQ(draft.rows()[1].location->latitude, 42.1);
    EXPECT_TRUE(section->findChild<QWidget*>(u"stop-plan-status-banner"_qs)->isHidden());
}

// 22:30 UTC on New Year's Eve, on a machine set to UTC: Sofia has gone into New Year's Day, and the
// dispatch board shows 1 January as today.
class TripStopsSectionLateEveningTest : public TripStopsSectionTest {
protected:
    void SetUp() override
    {
        m_zone.emplace("UTC");
        appClock = &clock;
        TripStopsSectionTest::SetUp();
    }
    void TearDown() override
    {
        // The containers run on the clock, which goes with this fixture.
        account.reset();
        app.reset();
        m_zone.reset();
    }

    testing::ManualClock clock{*Instant::parseIso(u"2026-12-31T22:30:00Z"_qs)};

private:
    std::optional<testing::LocalTimeZone> m_zone;
};

TEST_F(TripStopsSectionLateEveningTest, DefaultDaysAreTheCompanysDay)
{
    testing::EditorTestHost host(*account);
    TripStopsSection* section = host.addStopsSection();
    host.show();
    RouteDraftController& draft = host.draft;
    ASSERT_FALSE(draft.rows()[0].dateTime);
    ASSERT_FALSE(draft.rows()[1].dateTime);

    // An address-book entry with a loading time dates an undated stop the company's tomorrow.
    Address depot;
    depot.companyName = u"Depot Ltd"_qs;
    depot.address = u"Depot street 4, Plovdiv"_qs;
    depot.preferredLoadingTime = u"08:00"_qs;
    depot.lat = 42.15;
    depot.lng = 24.75;
    section->card(1)->findChild<AddressSearchField*>(u"activity-address-field"_qs)->chooseAddressBookEntry(depot);
    ASSERT_TRUE(draft.rows()[1].dateTime);
    EXPECT_EQ(draft.rows()[1].dateTime->toDateTime(), QDateTime(QDate(2027, 1, 2), QTime(8, 0)));

    // An undated stop's appointment dialog opens on Sofia's day, which it saves.
    testing::click(section->card(0)->findChild<QPushButton*>(u"activity-date-time-field"_qs));
    QDialog* appointment = openDialog(host.window.get(), "appointment-dialog");
    ASSERT_NE(appointment, nullptr);
    testing::click(appointment->findChild<QPushButton*>(u"appointment-save"_qs));
    ASSERT_TRUE(eventually([&] { return draft.rows()[0].dateTime.has_value(); }));
    EXPECT_EQ(draft.rows()[0].dateTime->toDateTime().date(), QDate(2027, 1, 1));
}

TEST_F(TripStopsSectionTest, Pictures)
{
    testing::EditorTestHost host(*account, QSize(820, 1180));
    TripStopsSection* section = host.addStopsSection();
    RouteDraftController& draft = host.draft;
    ActivityFormRow first = draft.rows()[0];
    first.companyName = u"Acme Logistics"_qs;
    first.comment = u"Gate 4, call the warehouse 30 minutes ahead."_qs;
    first.isCompleted = false;
    draft.setRow(0, first);
    draft.applyStopLocation(0, u"Industrial zone 12, Sofia"_qs, u"BG"_qs, u"p1"_qs, LatLng{42.70, 23.40});
    ActivityFormRow timed = draft.rows()[0];
    timed.dateTime = Instant::fromDateTime(QDateTime(QDate(2027, 3, 12), QTime(8, 0), Qt::LocalTime));
    timed.timeType = ActivityTimeType::slot;
    timed.slotEnd = QTime(10, 0);
    draft.applyRowTime(0, timed);
    host.editor.stopAddressTexts = {u"Industrial zone 12, Sofia"_qs, u"Port of Varna"_qs};
    host.editor.stopCompanyNameTexts = {u"Acme Logistics"_qs, QString()};
    draft.markStopCoordinatesInvalid(1, u"Port of Varna"_qs);
    host.show();
    host.pictures(u"stops-section"_qs, [&] { section->refresh(); });
    // A stop's drag handle and delete icon follow a switch of theme: set once, they kept the light
    // theme's grey and dark red on the dark cards.
    testing::inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        const ColorScheme& scheme = themeOf(section).scheme;
        auto* handle = host.window->findChild<QToolButton*>(u"activity-drag-handle-0"_qs);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->palette().color(QPalette::ButtonText), scheme.onSurfaceVariant) << qPrintable(suffix);
        // The list's 40 or 48 px square, which the app's tool buttons would make larger.
        EXPECT_TRUE(handle->size() == QSize(40, 40) || handle->size() == QSize(48, 48))
            << qPrintable(suffix) << ' ' << handle->width() << 'x' << handle->height();
        auto* remove = host.window->findChild<QToolButton*>(u"activity-remove"_qs);
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(testing::iconInk(remove->icon()), scheme.error.rgb()) << qPrintable(suffix);
    });
}

} // namespace
} // namespace quorvane
