// The truck page's documents panel on the real backend: chips and search narrow the rows, a wide
// panel previews the selected document beside the list, a narrow one opens the preview over the
// window; the chosen document is kept for the truck when its page opens again.

#include "fleet/tests/FleetScreensFixture.h"
#include "core/ui/MaterialIcons.h"
#include "testing/LocalTimeZone.h"

namespace quorvane {
namespace fleettest {
namespace {

TEST_F(FleetScreensTest, TheDocumentsPanelFiltersSearchesAndPreviewsBesideTheList)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 5151 KX"_qs)));
    TruckDocumentEditor& editor = account().read(truckDocumentEditorProvider);
    // The day the panel counts its expiries from, and the one its pictures show.
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    const QDate today(2025, 3, 5);
    TruckDocumentValues expired;
    expired.title = u"Inspection"_qs;
    expired.expirationDate = today.addDays(-7);
    TruckDocumentValues valid;
    valid.title = u"Vignette"_qs;
    valid.expirationDate = today.addDays(100);
    TruckDocumentValues open;
    open.title = u"Permit"_qs;
    const TruckDocument inspection = runTask(editor.create(truck.id, expired, std::nullopt));
    const TruckDocument vignette = runTask(editor.create(truck.id, valid, PickedDocumentFile{u"policy.PDF"_qs, "%PDF-1.4 x"}));
    runTask(editor.create(truck.id, open, std::nullopt));

    const auto panelOf = [](QWidget* page) { return page->findChild<TruckDocumentsPanel*>(); };
    picture(u"truck-documents-panel"_qs, [&] { return new TruckDetailsScreen(context(), truck.id, u"documents"_qs); },
        [&](QWidget* page) { return documentRows(page) == 3; }, QSize(1300, 900));

    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs), false, Language::english, QSize(1300, 900));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 3; }));
    TruckDocumentsPanel* panel = panelOf(page);
    ASSERT_TRUE(eventually([&] { return panel->isWide(); }));
    EXPECT_EQ(panel->shownIds(), (QStringList{inspection.id, vignette.id, panel->shownIds().value(2)}));
    EXPECT_EQ(child<QLabel>(panel, "truckDocumentsCount")->text(), u"3 documents"_qs);
    EXPECT_EQ(child<QAbstractButton>(panel, "truckDocumentChip_expired")->text(), u"EXPIRED 1"_qs);
    // Without a stored choice the first document with a file is previewed, beside the list.
    EXPECT_EQ(panel->selectedId(), vignette.id);
    EXPECT_TRUE(eventually([&] { return panel->findChild<TruckDocumentPreview*>() != nullptr; }));

    QTest::mouseClick(child<QAbstractButton>(panel, "truckDocumentChip_expired"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return panel->shownIds() == QStringList{inspection.id}; }));
    QTest::keyClicks(child<QLineEdit>(panel, "truckDocumentSearch"), u"policy"_qs);
    EXPECT_TRUE(eventually([&] { return panel->shownIds().isEmpty(); })) << "the policy file is valid, not expired";
    EXPECT_TRUE(eventually([&] { return panel->findChild<QWidget*>(u"truckDocumentNoPreview"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(panel, "truckDocumentChip_all"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return panel->shownIds() == QStringList{vignette.id}; })) << "the file name is searched";

    // Narrow, a tapped row opens the preview over the window.
    window->resize(700, 900);
    ASSERT_TRUE(eventually([&] { return !panel->isWide(); }));
    panel->tapRow(vignette.id);
    EXPECT_TRUE(eventually([&] { return window->findChild<QDialog*>(u"truckDocumentPreviewDialog"_qs) != nullptr; }));

    // The choice outlives the panel: the truck's page opened again selects the same document.
    page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs), false, Language::english, QSize(1300, 900));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 3 && panelOf(page)->isWide(); }));
    panelOf(page)->tapRow(inspection.id);
    EXPECT_EQ(account().read(selectedTruckDocumentIdProvider(truck.id)), inspection.id);
    page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs), false, Language::english, QSize(1300, 900));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 3 && panelOf(page)->isWide(); }));
    EXPECT_EQ(panelOf(page)->selectedId(), inspection.id) << "not the first document with a file";
}

// From 22:00 UTC in winter Sofia's date is already the next one: the panel counts its expiries from
// Sofia's day whatever the machine's own zone, as the dashboard's expiring documents do.
TEST_F(FleetScreensTest, TheDocumentsPanelCountsExpiriesFromSofiasDayLateInTheUtcEvening)
{
    testing::LocalTimeZone machine("UTC");
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 5252 KX"_qs)));
    TruckDocumentEditor& editor = account().read(truckDocumentEditorProvider);
    fixTheDay(testing::utc("2027-01-04T23:30:00Z"));
    const struct {
        const char* title;
        QDate expires;
        const char* badge;
    } cases[] = {
        {"Inspection", QDate(2027, 1, 4), "EXPIRED"},
        {"Vignette", QDate(2027, 1, 5), "0 days"},
    };
    for (const auto& c : cases) {
        TruckDocumentValues values;
        values.title = QString::fromUtf8(c.title);
        values.expirationDate = c.expires;
        runTask(editor.create(truck.id, values, std::nullopt));
    }

    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs), false, Language::english, QSize(1300, 900));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 2; }));
    auto* panel = page->findChild<TruckDocumentsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(child<QAbstractButton>(panel, "truckDocumentChip_expired")->text(), u"EXPIRED 1"_qs);
    QStringList badges;
    for (const DocumentExpiryBadge* badge : panel->findChildren<DocumentExpiryBadge*>())
        badges << badge->text();
    badges.sort();
    QStringList expected;
    for (const auto& c : cases)
        expected << QString::fromUtf8(c.badge);
    expected.sort();
    EXPECT_EQ(badges, expected);
}

} // namespace
} // namespace fleettest
} // namespace quorvane

namespace quorvane {
namespace fleettest {
namespace {

TEST(DocumentExpiryBadgeTest, EachStateHasItsIconTextAndColours)
{
    const QDate today(2025, 3, 10);
    const auto document = [&](std::optional<int> days, qint64 reminder) {
        TruckDocument d;
        d.title = u"Insurance"_qs;
        if (days)
            d.expirationDate = today.addDays(*days);
        d.reminderDaysBefore = reminder;
        d.isActive = true;
        return d;
    };
    const struct {
        TruckDocument document;
        const char* text;
        char16_t glyph;
    } cases[] = {
        {document(90, 30), "Valid for 90 days", materialIcon::checkCircle},
        {document(0, 0), "0 days", materialIcon::warning},
        {document(-1, 30), "EXPIRED", char16_t(0xe000)},
        {document(std::nullopt, 30), "No expiry date set", char16_t(0xe615)},
    };
    for (const auto& c : cases) {
        DocumentExpiryBadge badge(c.document, today);
        EXPECT_EQ(badge.text(), QString::fromUtf8(c.text));
        auto* icon = badge.findChild<MaterialIconLabel*>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->glyph(), c.glyph) << c.text;
    }
}

} // namespace
} // namespace fleettest
} // namespace quorvane
