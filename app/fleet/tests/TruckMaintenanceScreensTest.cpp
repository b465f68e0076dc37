// The truck page's maintenance over the company's real backend: recording a service from the Next
// Full Service card, the history by category with Load more, a record's Edit and Delete, the
// schedules dialog with its editor, and the fleet operations of the availability panel.

#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/maintenance/MaintenanceHistoryView.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/tests/GpsDayHistoryFakes.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/TruckDetailsSectionView.h"
#include "fleet/logic/TruckDetailsTabs.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/ui/inspector/VehicleInspector.h"
#include "fleet/ui/inspector/VehicleSystemsPanel.h"
#include "fleet/ui/maintenance/FleetOperationDialog.h"
#include "fleet/ui/maintenance/MaintenanceActions.h"
#include "fleet/ui/maintenance/MaintenanceEditors.h"
#include "fleet/ui/maintenance/MaintenanceScheduleEditor.h"
#include "fleet/ui/maintenance/MaintenanceHistoryPanel.h"

#include "core/auth/CompanyMemberProviders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace quorvane {
namespace fleettest {
namespace {

// Tests the maintenance part of the truck page at two levels. The first tests call the history's
// text, chip, icon and fuel functions directly; the rest show the real page or dialog, click
// through it, and compare the message, the widgets and the rows stored in the backend. Rows are
// written through the fixture's seed connection before the page is shown, and a provider that may
// already hold older data is invalidated after such a write. Answers arrive through the event
// loop, so most results are waited for and not read at once. The window, the message host, the
// account container and the recorded requests are shared by the steps of a test.
VehicleHistoryEntry fuelLine(double quantity, std::optional<double> price, double subtotal, const QString& currency)
{
    VehicleHistoryEntry entry;
    entry.source = VehicleMaintenanceHistorySource::expenseInvoice;
    entry.quantity = quantity;
    entry.unitPrice = price;
    entry.subtotal = subtotal;
    entry.currency = currency;
    return entry;
}

TEST(MaintenanceHistoryViewTest, ChipsDateRangeCategoryChipsAndFuelFigures)
{
    // Without a list of the company's categories the bar still has its two fixed chips.
    EXPECT_EQ(maintenanceHistoryChips(std::nullopt), (QStringList{u"All"_qs, u"Other"_qs}));
    // The blank name is dropped, and "ALL" and " other" are recognised as the fixed chips despite
    // case and padding, so neither appears twice. Other moves to the end, behind Tolls.
    EXPECT_EQ(maintenanceHistoryChips(QStringList{u"Fuel"_qs, u" "_qs, u"ALL"_qs, u" other"_qs, u"Tolls"_qs}),
        (QStringList{u"All"_qs, u"Fuel"_qs, u"Tolls"_qs, u"Other"_qs}));
    EXPECT_EQ(maintenanceHistoryChipLabel(Language::bulgarian, u"All"_qs), u"Всички"_qs);
    // The All chip stands for no category filter, hence no value; a real category passes through
    // unchanged.
    EXPECT_EQ(maintenanceHistoryCategory(u"All"_qs), std::nullopt);
    EXPECT_EQ(maintenanceHistoryCategory(u"Fuel"_qs), u"Fuel"_qs);

    const auto at = [](const char* iso) {
        VehicleHistoryEntry entry;
        entry.occurredAt = *Instant::parseIso(QString::fromLatin1(iso));
        return entry;
    };
    struct RangeCase {
        QList<VehicleHistoryEntry> entries;
        QString range;
    };
    // Entries are given newest first, as the history lists them. Two in the same month collapse to
    // one name, two in different months read newer to older, and no entries give an empty text.
    const RangeCase ranges[] = {
        {{}, QString()},
        {{at("2025-03-20T10:00:00Z"), at("2025-03-02T10:00:00Z")}, u"Mar 2025"_qs},
        {{at("2025-03-20T10:00:00Z"), at("2024-01-05T10:00:00Z")}, u"Mar 2025 - Jan 2024"_qs},
    };
    for (const RangeCase& c : ranges)
        EXPECT_EQ(maintenanceHistoryDateRange(c.entries, Language::english), c.range);

    struct ChipCase {
        std::optional<QString> category;
        QString description;
        std::optional<QString> chip;
    };
    // A chip appears when it adds something to the row. " Fuel " beside the description "fuel"
    // differs only in case and padding, so it gets none, and a blank or absent category gets none
    // either. A stored type such as full_service is turned into words.
    const ChipCase chips[] = {
        {u"full_service"_qs, u"Annual service"_qs, u"Full service"_qs},
        {u" Fuel "_qs, u"fuel"_qs, std::nullopt},
        {u"Tolls"_qs, u"A4 toll"_qs, u"Tolls"_qs},
        {u"  "_qs, u"x"_qs, std::nullopt},
        {std::nullopt, u"x"_qs, std::nullopt},
    };
    for (const ChipCase& c : chips)
        EXPECT_EQ(maintenanceHistoryCategoryChip(c.category, c.description), c.chip) << c.description.toStdString();
    EXPECT_EQ(maintenanceHistoryCategoryChip(u"full_service"_qs, u"Annual service"_qs, Language::bulgarian),
        QString::fromUtf8("Пълно обслужване"));
    EXPECT_EQ(maintenanceHistoryCategoryChip(u"Tolls"_qs, u"A4 toll"_qs, Language::bulgarian), u"Tolls"_qs) << "a company's own name";

    // A record named by its stored type alone reads as the type; a custom name and an invoice line
    // as they are.
    struct TitleCase {
        VehicleMaintenanceHistorySource source;
        QString description;
        std::optional<QString> category;
        Language language;
        QString title;
    };
    // The same text oil_change is translated for a maintenance record and left alone for an
    // invoice line, so the source decides. "lube" is not a known type and stays as stored.
    const TitleCase titles[] = {
        {VehicleMaintenanceHistorySource::maintenanceRecord, u"oil_change"_qs, u"oil_change"_qs, Language::english, u"Oil change"_qs},
        {VehicleMaintenanceHistorySource::maintenanceRecord, u"full_service"_qs, u"full_service"_qs, Language::bulgarian,
            QString::fromUtf8("Пълно обслужване")},
        {VehicleMaintenanceHistorySource::maintenanceRecord, u"Tachograph check"_qs, u"custom"_qs, Language::english, u"Tachograph check"_qs},
        {VehicleMaintenanceHistorySource::expenseInvoice, u"oil_change"_qs, u"oil_change"_qs, Language::english, u"oil_change"_qs},
        {VehicleMaintenanceHistorySource::maintenanceRecord, u"lube"_qs, u"lube"_qs, Language::english, u"lube"_qs},
    };
    for (const TitleCase& c : titles) {
        VehicleHistoryEntry entry;
        entry.source = c.source;
        entry.description = c.description;
        entry.category = c.category;
        EXPECT_EQ(maintenanceHistoryTitle(entry, c.language), c.title) << c.description.toStdString();
    }

    // Litres have three decimals, the unit price six and the total two: 1.23456 reads 1.234560,
    // and the line's 49.38 is also what 40 times 1.23456 rounds to.
    const FuelEntryFigures priced = fuelEntryFigures(fuelLine(40, 1.23456, 49.38, u"EUR"_qs));
    EXPECT_EQ(priced.litres, u"40.000 L"_qs);
    EXPECT_EQ(priced.netPrice, u"1.234560 EUR/L"_qs);
    EXPECT_EQ(priced.total, u"49.38 EUR"_qs);
    // Without a unit price the total is a dash as well, although the line carries a subtotal of
    // 60.
    const FuelEntryFigures unpriced = fuelEntryFigures(fuelLine(40, std::nullopt, 60, u"EUR"_qs));
    EXPECT_EQ(unpriced.litres, u"40.000 L"_qs);
    EXPECT_EQ(unpriced.netPrice, u"—"_qs);
    EXPECT_EQ(unpriced.total, u"—"_qs);

    // Litres count every line; the spend and the weighted price only the priced ones.
    const QList<RefuellingTotals> totals = refuellingSummary({fuelLine(40, std::nullopt, 60, u"EUR"_qs),
        fuelLine(100, 1.5, 150, u"EUR"_qs), fuelLine(50, 2.9, 145, u"BGN"_qs), fuelLine(60, 1.0, 60, u"EUR"_qs)});
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].currency, u"EUR"_qs);
    EXPECT_EQ(totals[0].litres, u"200.000 L"_qs);
    EXPECT_EQ(totals[0].spend, u"210.00 EUR"_qs);
    EXPECT_EQ(totals[0].weightedPrice, u"1.312500 EUR/L"_qs);
    EXPECT_EQ(totals[1].currency, u"BGN"_qs);
    EXPECT_EQ(totals[1].weightedPrice, u"2.900000 BGN/L"_qs);
    // No priced litres means there is nothing to divide by, so the price is a dash with the
    // currency still named.
    EXPECT_EQ(refuellingSummary({fuelLine(40, std::nullopt, 60, u"USD"_qs)})[0].weightedPrice, u"— USD/L"_qs);
}

TEST(MaintenanceHistoryViewTest, RowIconsFollowTheCategoryFirstMatchFirst)
{
    struct Case {
        std::optional<QString> category;
        HistoryCategoryIcon icon;
    };
    // The order of the rules shows where two words meet: "tire service" gets the service icon
    // while "tire_rotation" gets the tyre. Case does not matter, as ROAD_TAX shows, and an unknown
    // or absent category falls back to the handyman icon.
    const Case cases[] = {{u"full_service"_qs, HistoryCategoryIcon::service}, {u"Fuel"_qs, HistoryCategoryIcon::fuel},
        {u"ROAD_TAX"_qs, HistoryCategoryIcon::toll}, {u"Tolls"_qs, HistoryCategoryIcon::toll},
        {u"AdBlue"_qs, HistoryCategoryIcon::drop}, {u"tire_rotation"_qs, HistoryCategoryIcon::tyre},
        {u"brake_inspection"_qs, HistoryCategoryIcon::brake}, {u"tire service"_qs, HistoryCategoryIcon::service},
        {u"Parking"_qs, HistoryCategoryIcon::handyman}, {std::nullopt, HistoryCategoryIcon::handyman}};
    for (const Case& c : cases)
        EXPECT_EQ(maintenanceHistoryCategoryIcon(c.category), c.icon) << c.category.value_or(u"none"_qs).toStdString();
}

// Adds to the fleet fixture what the maintenance tests share: writers of records and invoices that
// go straight to the tables, finders for history rows and their menus, and waits for dialogs and
// messages. The finders return null instead of failing, so they can be called inside a wait before
// the widget exists.
class TruckMaintenanceScreensTest : public FleetScreensTest {
protected:
    // `count` records of the truck, a day apart, the newest on 1 December 2026.
    void seedRecords(const Truck& truck, int count)
    {
        // Row g is dated g days before 1 December 2026 and has the odometer 100000 - g. The first
        // row is thus 30 November with 99999, and date and mileage fall together, which gives the
        // history one clear order.
        seed.exec(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, service_date, "
                  "odometer_at_service, cost, currency) select $1::uuid, $2::uuid, 'oil_change', "
                  "timestamptz '2026-12-01 09:00:00+00' - make_interval(days => g), 100000 - g, 10, 'EUR' "
                  "from generate_series(1, $3::int) g"_qs,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), count}));
    }
    QString insertRecord(const Truck& truck, const QString& type, const std::optional<QString>& name, const QString& at)
    {
        // A missing name is sent as JSON null, so the column is NULL and not an empty text; the
        // edit test relies on that difference. The returned id is dereferenced at once, so an
        // insert that gives none must not happen here.
        return *seed.value(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, "
                           "custom_type_name, service_date, odometer_at_service, currency) values ($1, $2, $3, $4, "
                           "$5::timestamptz, 120000, 'EUR') returning id::text"_qs,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), type.toStdString(),
                name ? nlohmann::json(name->toStdString()) : nlohmann::json(nullptr), at.toStdString()}));
    }
    // A received incoming invoice of the company, due a month after `issued`; its id.
    std::string seedSupplierInvoice(const char* number, const char* issued, const char* supplier)
    {
        return seed.value(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, "
                          "payment_type, status, currency) values ($1, $2, $3::date, $3::date + interval '1 month', $4, "
                          "'credit', 'received', 'EUR') returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number, issued, supplier})).value_or(QString()).toStdString();
    }
    // Null until the page has built its history panel, which is why the waits test it before they
    // ask it for entries.
    MaintenanceHistoryPanel* history(QWidget* page) { return page->findChild<MaintenanceHistoryPanel*>(); }
    // Finds a row by the id of the record it stands for. Rows that were explicitly hidden are
    // passed over, so a test does not act on one the list no longer shows.
    QWidget* rowOf(QWidget* page, const QString& id)
    {
        for (QWidget* row : page->findChildren<QWidget*>(u"maintenanceHistoryRow"_qs)) {
            if (row->property("sourceId").toString() == id && !row->isHidden())
                return row;
        }
        return nullptr;
    }
    // Accepts a null row and returns null while the row has no button or its button has no menu. A
    // test can therefore wait on the whole chain from record id to menu entry in one condition.
    QAction* action(QWidget* row, const char* name)
    {
        auto* button = row ? row->findChild<QToolButton*>(u"maintenanceHistoryRowMenu"_qs) : nullptr;
        return button && button->menu() ? button->menu()->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    }
    // Waits until the named dialog exists and is visible. A timeout records a failure but does not
    // stop the test, and the result may then be null, so callers assert it before using it.
    template<typename D>
    D* openDialog(const char* name)
    {
        D* found = nullptr;
        EXPECT_TRUE(eventually([&] {
            found = window->findChild<D*>(QString::fromLatin1(name));
            return found && found->isVisible();
        })) << name;
        return found;
    }
    // Compares the message now on show, not those queued behind it. If the same text is expected
    // twice in a row, the first has to be dismissed in between, or the second wait is met by the
    // old message.
    bool messageShown(const QString& text)
    {
        return eventually([&] { return messages && messages->currentText() == text; });
    }
    // One picture per theme and language of the dialog `make` builds inside the window.
    void pictureDialog(const QString& name, const std::function<QDialog*(QWidget*)>& make, QSize size)
    {
        // Two themes times two languages give four pictures for one name. Each round shows a new
        // holder, so a test that goes on afterwards shows its page again and opens its dialog
        // anew.
        for (bool dark : {false, true}) {
            for (Language language : {Language::english, Language::bulgarian}) {
                auto* holder = show(new QWidget, dark, language, size);
                QDialog* dialog = make(holder);
                // As a plain widget the dialog becomes part of the holder instead of a window of
                // its own; otherwise grabbing the test window would not catch it.
                dialog->setWindowFlags(Qt::Widget);
                // A widget can have one layout, so a new one is made just when the holder came
                // without.
                holder->layout() ? void() : void(new QVBoxLayout(holder));
                holder->layout()->addWidget(dialog);
                dialog->show();
                EXPECT_TRUE(untilStill(window.get()));
                const QString file = QStringLiteral("%1-%2-%3.png")
                                         .arg(name, dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs);
                EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(file)));
            }
        }
    }
};

// Follows one full service from the card to the table and back into the history. The editor is
// first made to refuse its input, then saves, and a second editor is cancelled, so the stored
// count must stay at one.
TEST_F(TruckMaintenanceScreensTest, RecordingFromTheCardLinksTheFullServiceAndTheHistoryShowsIt)
{
    const Truck truck = storedTruck(u"CB 7100 KX"_qs, 120000);
    // The day is fixed before the page is built, so what the page and its editor take from the
    // clock is the same on every run.
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    // The empty state shows up once the first page has been read, so the click below meets a
    // history that has finished loading.
    ASSERT_TRUE(eventually([&] { return history(page) && history(page)->findChild<QWidget*>(u"maintenanceHistoryEmpty"_qs); }));

    QTest::mouseClick(child<QPushButton>(page, "nextFullServiceRecord"), Qt::LeftButton);
    auto* editor = openDialog<MaintenanceRecordEditorDialog>("maintenanceRecordEditor");
    ASSERT_TRUE(editor);
    auto* type = child<QComboBox>(editor, "maintenanceRecordType");
    // Opened from the full service card, the editor starts on that type and on the truck's stored
    // mileage.
    EXPECT_EQ(type->currentText(), u"Full Service"_qs);
    EXPECT_EQ(type->itemText(type->count() - 1), u"Custom…"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceRecordOdometer")->text(), u"120000"_qs);
    // A blank name under Custom… and an empty odometer are refused with their messages.
    type->setCurrentIndex(type->count() - 1);
    child<QLineEdit>(editor, "maintenanceRecordCustomName")->setText(u"   "_qs);
    child<QLineEdit>(editor, "maintenanceRecordOdometer")->clear();
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    // One click on Save reports both fields, so the check does not stop at the first mistake. The
    // errors are read without a wait because no request is involved.
    EXPECT_EQ(child<QLabel>(editor, "maintenanceRecordCustomNameError")->text(), u"Please enter a custom type name"_qs);
    EXPECT_EQ(child<QLabel>(editor, "maintenanceRecordOdometerError")->text(), u"Please enter odometer reading"_qs);
    EXPECT_TRUE(editor->isVisible());
    type->setCurrentIndex(0);
    // Typed key by key, so the field's own input handling takes part; setText would go around a
    // validator. The comma in the cost must be read as a decimal sign and arrive in the table as
    // 12.5.
    QTest::keyClicks(child<QLineEdit>(editor, "maintenanceRecordOdometer"), u"120400"_qs);
    QTest::keyClicks(child<QLineEdit>(editor, "maintenanceRecordCost"), u"12,5"_qs);
    child<QComboBox>(editor, "maintenanceRecordCurrency")->setCurrentText(u"BGN"_qs);
    // The provider's name contains markup, so the history has text that a rich-text label would
    // render instead of showing it as written.
    child<QLineEdit>(editor, "maintenanceRecordProvider")->setText(u"<b>Sofia</b> Trucks"_qs);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Maintenance recorded successfully"_qs));
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);

    // The inner join drops a record without a schedule, so finding one row proves both the insert
    // and the link.
    const nlohmann::json rows = seed.rows(u"select r.maintenance_type, r.cost::float8 as cost, r.currency, r.service_provider, "
                                          "r.next_service_due_km::float8 as due, s.maintenance_type as schedule_type, "
                                          "s.interval_km::float8 as interval from public.maintenance_records r "
                                          "join public.maintenance_schedules s on s.id = r.schedule_id where r.truck_id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    ASSERT_EQ(rows.size(), 1u) << "a full service is always linked to a schedule";
    EXPECT_EQ(rows[0]["maintenance_type"], "full_service");
    // The seed connection returns numbers as text, so plain values are compared as strings and the
    // calculation below goes through stod.
    EXPECT_EQ(rows[0]["cost"], "12.5");
    EXPECT_EQ(rows[0]["currency"], "BGN");
    EXPECT_EQ(rows[0]["schedule_type"], "full_service");
    // The next due mileage counts from the odometer that was entered, 120400, and not from the
    // truck's earlier 120000. With an interval of 25000 it would be 145400.
    EXPECT_EQ(std::stod(rows[0]["due"].get<std::string>()), 120400 + std::stod(rows[0]["interval"].get<std::string>()));

    // The history reads its first page again and lists the record with its menu, as plain text.
    ASSERT_TRUE(eventually([&] { return history(page)->shownEntries().size() == 1 && page->findChild<QToolButton*>(u"maintenanceHistoryRowMenu"_qs); }));
    EXPECT_EQ(child<QLabel>(page, "maintenanceHistoryCount")->text(), u"1 Record"_qs);
    EXPECT_EQ(child<QLabel>(page, "maintenanceHistoryRowAmount")->text(), u"12.50"_qs);
    EXPECT_EQ(child<QLabel>(page, "maintenanceHistoryRowAmount")->textFormat(), Qt::PlainText);

    // A cancelled editor writes nothing.
    QTest::mouseClick(child<QPushButton>(page, "nextFullServiceRecord"), Qt::LeftButton);
    editor = openDialog<MaintenanceRecordEditorDialog>("maintenanceRecordEditor");
    ASSERT_TRUE(editor);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogCancel"), Qt::LeftButton);
    // Time for a write of the cancelled editor to reach the backend: none may.
    QTest::qWait(100);
    // Still the one record saved above, so neither opening nor cancelling the second editor stored
    // anything.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.maintenance_records where truck_id = $1"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        u"1"_qs);

    picture(u"truck-maintenance-history"_qs, [&] { return new TruckDetailsScreen(context(), truck.id, u"history"_qs); },
        [this](QWidget* p) { return history(p) && history(p)->shownEntries().size() == 1; }, QSize(1100, 900));
    // Reads back the saved record for the pictures; a page size of one is enough because the truck
    // has just this one.
    MaintenanceRecord record = runTask(account().read(maintenanceRepositoryProvider).fetchRecordsPageForTruck(truck.id, {}, 1)).records.first();
    PartReplaced pads;
    pads.name = u"Brake pads"_qs;
    pads.quantity = 2;
    pads.cost = 15.5;
    // The parts are added to the copy in memory, so the picture shows a filled parts list while
    // the stored record stays as it was.
    record.partsReplaced = {pads};
    pictureDialog(u"maintenance-record-editor"_qs, [&](QWidget* holder) {
        MaintenanceRecordEditorInputs inputs;
        inputs.record = record;
        return new MaintenanceRecordEditorDialog(truck, {}, inputs, account().clock(), holder);
    }, QSize(560, 760));
    pictureDialog(u"maintenance-add-part"_qs, [&](QWidget* holder) {
        return new AddPartDialog(u"EUR"_qs, AppStrings::of(holder).language(), holder);
    }, QSize(460, 320));
}

// Works on 54 records, more than one page of 50, so that paging, editing and deleting meet each
// other. Each change must bring the history back to a correct first page.
TEST_F(TruckMaintenanceScreensTest, EditAndDeleteKeepTheStoredKindAndPageTheHistoryAgain)
{
    const Truck truck = storedTruck(u"CB 7200 KX"_qs, 130000);
    // With the two records below there are 54: a first page of 50 and a second of 4. Those two are
    // dated later than the seeded ones, so they head the first page and can be reached without
    // Load more.
    seedRecords(truck, 52);
    const QString service = insertRecord(truck, u"service"_qs, std::nullopt, u"2026-12-20T09:00:00Z"_qs);
    const QString frontAxle = insertRecord(truck, u"oil_change"_qs, u"Front axle"_qs, u"2026-12-19T09:00:00Z"_qs);
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return history(page) && history(page)->shownEntries().size() == 50; }));
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"maintenanceHistoryMore"_qs) && rowOf(page, service) && action(rowOf(page, service), "maintenanceHistoryEdit"); }));
    QTest::mouseClick(child<QPushButton>(page, "maintenanceHistoryMore"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return history(page)->shownEntries().size() == 54; }));
    EXPECT_EQ(page->findChild<QPushButton*>(u"maintenanceHistoryMore"_qs), nullptr) << "the last page has no more";

    // A record of the page Load more added opens as stored, read by its id; the truck's records
    // are never read whole.
    const QString oldest = history(page)->shownEntries().last().sourceId;
    ASSERT_TRUE(eventually([&] { return action(rowOf(page, oldest), "maintenanceHistoryEdit"); }));
    action(rowOf(page, oldest), "maintenanceHistoryEdit")->trigger();
    auto* oldestEditor = openDialog<MaintenanceRecordEditorDialog>("maintenanceRecordEditor");
    ASSERT_TRUE(oldestEditor);
    QTest::mouseClick(child<QPushButton>(oldestEditor, "maintenanceDialogCancel"), Qt::LeftButton);
    // Looks through the recorded requests: each read of the records must name one id or carry a
    // limit. A request with neither would fetch the whole table of the truck.
    for (const QUrl& url : requests->urls) {
        if (url.path().endsWith(u"/rest/v1/maintenance_records"_qs)) {
            const QUrlQuery query(url);
            EXPECT_TRUE(query.hasQueryItem(u"id"_qs) || query.hasQueryItem(u"limit"_qs)) << url.toString().toStdString();
        }
    }

    // An unchanged edit of a plain service and of a named oil change keeps what was stored.
    struct Case {
        QString id;
        QString shown;
        const char* type;
        std::optional<std::string> name;
    };
    // The editor has to show a named oil change by its name without turning it into a custom type,
    // and a plain service without giving it a name. No expected name stands for a NULL column.
    const Case cases[] = {
        {service, u"Service"_qs, "service", std::nullopt},
        {frontAxle, u"Front axle"_qs, "oil_change", std::string("Front axle")},
    };
    for (const Case& c : cases) {
        // The list was read again after the previous save and its rows were rebuilt, so the row
        // and its menu are looked up anew.
        ASSERT_TRUE(eventually([&] { return action(rowOf(page, c.id), "maintenanceHistoryEdit"); }));
        action(rowOf(page, c.id), "maintenanceHistoryEdit")->trigger();
        auto* editor = openDialog<MaintenanceRecordEditorDialog>("maintenanceRecordEditor");
        ASSERT_TRUE(editor);
        EXPECT_EQ(child<QComboBox>(editor, "maintenanceRecordType")->currentText(), c.shown);
        EXPECT_EQ(child<QLabel>(editor, "maintenanceDialogTitle")->text(), u"Edit"_qs);
        QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
        ASSERT_TRUE(messageShown(u"Updated successfully"_qs));
        // Both rounds expect the same text; left in place, this message would satisfy the next
        // round before its save had finished.
        messages->dismissCurrent();
        const nlohmann::json stored = seed.rows(u"select maintenance_type, custom_type_name from public.maintenance_records where id = $1"_qs,
            nlohmann::json::array({c.id.toStdString()}));
        EXPECT_EQ(stored[0]["maintenance_type"], c.type);
        if (c.name)
            EXPECT_EQ(stored[0]["custom_type_name"], *c.name);
        else
            EXPECT_TRUE(stored[0]["custom_type_name"].is_null());
        // The change pages again from the first page: nothing is listed twice.
        ASSERT_TRUE(eventually([&] { return history(page)->shownEntries().size() == 50; }));
    }

    // Delete: Cancel keeps the record; Delete removes it from the list and the table.
    ASSERT_TRUE(eventually([&] { return action(rowOf(page, service), "maintenanceHistoryDelete"); }));
    action(rowOf(page, service), "maintenanceHistoryDelete")->trigger();
    // The question opens in the window and not inside the page, so it is searched for from there.
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Record deleted successfully"_qs));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.maintenance_records where id = $1"_qs,
                  nlohmann::json::array({service.toStdString()})),
        u"0"_qs);
    ASSERT_TRUE(eventually([&] {
        const QList<VehicleHistoryEntry> shown = history(page)->shownEntries();
        // 53 records remain, so the first page is still full with 50. The count alone would not
        // tell the lists apart, hence the search for the deleted id.
        return shown.size() == 50 && std::none_of(shown.begin(), shown.end(), [&](const VehicleHistoryEntry& e) { return e.sourceId == service; });
    }));

    // A refused delete shows the error once and keeps the record listed.
    seed.fault({{"kind", "error"}, {"method", "DELETE"}, {"path", "/rest/v1/maintenance_records"}, {"status", 500},
        {"code", "XX000"}, {"message", "delete refused"}, {"times", 1}});
    ASSERT_TRUE(eventually([&] { return action(rowOf(page, frontAxle), "maintenanceHistoryDelete"); }));
    action(rowOf(page, frontAxle), "maintenanceHistoryDelete")->trigger();
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return messages->currentText().startsWith(u"Error: "_qs); }));
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::error);
    // The failed delete must not take the row away: it is still found by its id.
    EXPECT_TRUE(rowOf(page, frontAxle));
    EXPECT_EQ(messages->queuedCount(), 0) << "no success message follows";

    // Fuel lists the lines as purchases; another category starts again at its first page.
    history(page)->selectCategory(u"Fuel"_qs);
    // The truck has no fuel lines here, so choosing the category ends in the empty state and not
    // in leftover rows of the previous one.
    ASSERT_TRUE(eventually([&] { return history(page)->findChild<QWidget*>(u"maintenanceHistoryEmpty"_qs); }));
    QStringList chips;
    auto* bar = child<FleetSectionTabBar>(page, "maintenanceHistoryChip");
    // The bar returns null behind its last chip, which ends the loop without knowing the count.
    for (int i = 0; bar->button(i); ++i)
        chips.append(bar->button(i)->text());
    EXPECT_EQ(chips, (QStringList{u"All"_qs, u"Fuel"_qs, u"service"_qs, u"Tolls"_qs, u"Other"_qs}));
}

// Takes schedules through their whole life in one dialog: the empty list, a full service, a custom
// one, an edit and a deletion. What the editor offers depends on what is already stored, so the
// order of the steps matters.
TEST_F(TruckMaintenanceScreensTest, TheSchedulesDialogAddsEditsAndDeletesSchedules)
{
    const Truck truck = storedTruck(u"CB 7300 KX"_qs, 50000);
    // The truck starts with an active schedule of its own; switching it off in the table gives the
    // dialog an empty list. The provider is then invalidated, because a direct write does not pass
    // through it.
    seed.exec(u"update public.maintenance_schedules set is_active = false where truck_id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    account().invalidate(truckMaintenanceSchedulesProvider(truck.id));
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"nextFullServiceConfigure"_qs); }));
    QTest::mouseClick(child<QPushButton>(page, "nextFullServiceConfigure"), Qt::LeftButton);
    auto* dialog = openDialog<MaintenanceSchedulesDialog>("maintenanceSchedulesDialog");
    ASSERT_TRUE(dialog);
    // This button belongs to the empty state; once a schedule exists the dialog is used through
    // its ordinary Add button.
    ASSERT_TRUE(eventually([&] { return dialog->findChild<QPushButton*>(u"maintenanceSchedulesAddFirst"_qs); }));
    EXPECT_EQ(child<QLabel>(dialog, "maintenanceSchedulesEmpty")->text(), u"No maintenance schedules configured"_qs);

    // With no full service the editor starts on one: 25000 km, 180 days, reminders on and locked.
    QTest::mouseClick(child<QPushButton>(dialog, "maintenanceSchedulesAddFirst"), Qt::LeftButton);
    auto* editor = openDialog<MaintenanceScheduleEditorDialog>("maintenanceScheduleEditor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(child<QComboBox>(editor, "maintenanceScheduleType")->currentText(), u"Full Service"_qs);
    EXPECT_EQ(child<QComboBox>(editor, "maintenanceScheduleType")->count(), 9);
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceScheduleKm")->text(), u"25000"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceScheduleDays")->text(), u"180"_qs);
    EXPECT_TRUE(child<QCheckBox>(editor, "maintenanceScheduleReminders")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(editor, "maintenanceScheduleReminders")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(editor, "maintenanceScheduleCost"), u"145.00"_qs);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Schedule added successfully"_qs));
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QWidget*>(u"maintenanceScheduleRow"_qs).size() == 1; }));
    // The amount typed as 145.00 comes back on the row with its currency sign, read from the
    // stored schedule.
    EXPECT_EQ(child<QLabel>(dialog, "maintenanceScheduleCost")->text(), u"€145.00"_qs);

    // Now a custom one: a name of blanks is refused; Oil Change's defaults replace what was typed.
    QTest::mouseClick(child<QPushButton>(dialog, "maintenanceSchedulesAdd"), Qt::LeftButton);
    editor = openDialog<MaintenanceScheduleEditorDialog>("maintenanceScheduleEditor");
    ASSERT_TRUE(editor);
    auto* type = child<QComboBox>(editor, "maintenanceScheduleType");
    // A full service exists now, so the editor starts on Custom instead of proposing a second one.
    EXPECT_EQ(type->currentText(), u"Custom"_qs);
    child<QLineEdit>(editor, "maintenanceScheduleCustomName")->setText(u"   "_qs);
    child<QLineEdit>(editor, "maintenanceScheduleDays")->clear();
    // Zero is a number but not a usable interval, so it is refused like a wrong entry. The days
    // are blank, which leaves no other interval to fall back on.
    child<QLineEdit>(editor, "maintenanceScheduleKm")->setText(u"0"_qs);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(editor, "maintenanceScheduleCustomNameError")->text(), u"Please enter a custom type name"_qs);
    EXPECT_EQ(child<QLabel>(editor, "maintenanceScheduleKmError")->text(), u"Please enter a valid number"_qs);
    type->setCurrentIndex(type->findText(u"Oil change"_qs));
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceScheduleKm")->text(), u"15000"_qs);
    // Going back to Custom brings its own defaults, 10000 km and 90 days, and not the 0 and the
    // blank typed before. Each change of type rewrites these fields, so own values have to be
    // entered after the last one.
    type->setCurrentIndex(type->findText(u"Custom"_qs));
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceScheduleKm")->text(), u"10000"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceScheduleDays")->text(), u"90"_qs);
    child<QLineEdit>(editor, "maintenanceScheduleCustomName")->setText(u"  Reefer unit "_qs);
    child<QLineEdit>(editor, "maintenanceScheduleCost")->setText(u"12,5"_qs);
    child<QPlainTextEdit>(editor, "maintenanceScheduleNotes")->setPlainText(u"Check the seals"_qs);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Schedule added successfully"_qs));
    // The message reads the same as for the first schedule, so it is the second row that shows
    // this one has arrived.
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QWidget*>(u"maintenanceScheduleRow"_qs).size() == 2; }));
    nlohmann::json custom = seed.rows(u"select id::text as id, custom_type_name, estimated_cost::float8 as cost, notes "
                                      "from public.maintenance_schedules where truck_id = $1 and maintenance_type = 'custom'"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0]["custom_type_name"], "Reefer unit") << "stored trimmed";
    EXPECT_EQ(custom[0]["cost"], "12.5");

    pictureDialog(u"maintenance-schedules-dialog"_qs,
        [&](QWidget* holder) { return new MaintenanceSchedulesDialog(account(), truck.id, holder); }, QSize(560, 520));
    pictureDialog(u"maintenance-schedule-editor"_qs,
        [&](QWidget* holder) { return new MaintenanceScheduleEditorDialog(std::nullopt, MaintenanceType::custom, holder); },
        QSize(540, 720));

    // An edit that clears the notes and the cost leaves them stored; the interval changes.
    page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"nextFullServiceConfigure"_qs); }));
    QTest::mouseClick(child<QPushButton>(page, "nextFullServiceConfigure"), Qt::LeftButton);
    dialog = openDialog<MaintenanceSchedulesDialog>("maintenanceSchedulesDialog");
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QWidget*>(u"maintenanceScheduleRow"_qs).size() == 2; }));
    // The row is found by its title, since the list is ordered by interval and not by when a
    // schedule was added.
    QWidget* reefer = nullptr;
    for (QWidget* row : dialog->findChildren<QWidget*>(u"maintenanceScheduleRow"_qs)) {
        if (row->findChild<QLabel*>(u"maintenanceScheduleTitle"_qs)->text() == u"Reefer unit"_qs)
            reefer = row;
    }
    ASSERT_TRUE(reefer);
    EXPECT_EQ(reefer->findChild<QLabel*>(u"maintenanceScheduleSubtitle"_qs)->text(), u"Every 10000 km or 90 days"_qs);
    QTest::mouseClick(reefer->findChild<QToolButton*>(u"maintenanceScheduleEdit"_qs), Qt::LeftButton);
    editor = openDialog<MaintenanceScheduleEditorDialog>("maintenanceScheduleEditor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(child<QLabel>(editor, "maintenanceDialogTitle")->text(), u"Edit Maintenance Schedule"_qs);
    child<QLineEdit>(editor, "maintenanceScheduleKm")->setText(u"12000"_qs);
    child<QLineEdit>(editor, "maintenanceScheduleCost")->clear();
    child<QPlainTextEdit>(editor, "maintenanceScheduleNotes")->clear();
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Maintenance schedule updated successfully"_qs));
    // Copied out first, because the next query replaces the rows this id is read from.
    const std::string reeferId = custom[0]["id"].get<std::string>();
    custom = seed.rows(u"select interval_km::float8 as km, estimated_cost::float8 as cost, notes from public.maintenance_schedules "
                       "where id = $1::uuid"_qs,
        nlohmann::json::array({reeferId}));
    EXPECT_EQ(custom[0]["km"], "12000");
    // Cost and notes are still those of the first save: a field emptied in the editor is not
    // written as empty. The changed interval shows that the save itself went through.
    EXPECT_EQ(custom[0]["cost"], "12.5");
    EXPECT_EQ(custom[0]["notes"], "Check the seals");

    // Delete deactivates the row: it leaves the list and stays in the table.
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QToolButton*>(u"maintenanceScheduleDelete"_qs).size() == 2; }));
    // The reefer unit now has 12000 km against the full service's 25000, so the first delete
    // button is its own.
    QTest::mouseClick(dialog->findChildren<QToolButton*>(u"maintenanceScheduleDelete"_qs).first(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Maintenance schedule deleted successfully"_qs));
    ASSERT_TRUE(eventually([&] { return dialog->findChildren<QWidget*>(u"maintenanceScheduleRow"_qs).size() == 1; }));
    // The shortest interval is listed first: the reefer unit's row was deleted.
    EXPECT_EQ(seed.value(u"select is_active::text from public.maintenance_schedules where id = $1::uuid"_qs,
                  nlohmann::json::array({reeferId})),
        u"false"_qs);
    QTest::mouseClick(child<QPushButton>(dialog, "maintenanceSchedulesClose"), Qt::LeftButton);
}

// A sign-out while the schedules dialog waits for an answer (the editor of a new schedule, the
// question of a deletion): the dialog, still open, adds and removes nothing once it is given, and
// the page's refresh after the dialog touches nothing of the ended account.
TEST_F(TruckMaintenanceScreensTest, TheSchedulesDialogWritesNothingOnceTheAccountEnded)
{
    const struct {
        const char* what;
        const char* button;
        // Answers what the button opened.
        std::function<void()> answer;
    } cases[] = {
        {"add", "maintenanceSchedulesAdd",
            [&] {
                auto* editor = openDialog<MaintenanceScheduleEditorDialog>("maintenanceScheduleEditor");
                ASSERT_TRUE(editor);
                // With the truck's full service in place the editor starts on Custom, which
                // refuses a blank name; without this line the save would stop in the editor and
                // prove nothing.
                child<QLineEdit>(editor, "maintenanceScheduleCustomName")->setText(u"Reefer unit"_qs);
                QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
            }},
        {"delete", "maintenanceScheduleDelete",
            [&] {
                ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
                QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before ended the session, so it is opened again. The company id has to be
        // readable before the next page is built, because its reads depend on it.
        if (!session->container()) {
            session->follow(userId);
            ASSERT_TRUE(eventually([&] { return session->container() && account().read(profileCompanyIdProvider) == companyId; }));
        }
        // The index within the array makes the plates CB 750 KX and CB 751 KX, so the rounds do
        // not share a truck.
        const Truck truck = storedTruck(QStringLiteral("CB 75%1 KX").arg(int(&c - cases)), 50000);
        // Counts the rows and the active ones together. An added schedule changes the first
        // number, and a deletion, which just deactivates the row, changes the second.
        const auto schedules = [&] {
            return seed.value(u"select count(*)::text || ' ' || count(*) filter (where is_active)::text "
                              "from public.maintenance_schedules where truck_id = $1"_qs,
                nlohmann::json::array({truck.id.toStdString()}));
        };
        auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
        ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"nextFullServiceConfigure"_qs); }));
        QTest::mouseClick(child<QPushButton>(page, "nextFullServiceConfigure"), Qt::LeftButton);
        auto* dialog = openDialog<MaintenanceSchedulesDialog>("maintenanceSchedulesDialog");
        ASSERT_TRUE(dialog);
        const QString button = QString::fromLatin1(c.button);
        ASSERT_TRUE(eventually([&] { return dialog->findChild<QAbstractButton*>(button) != nullptr; }));
        const QString before = schedules().value_or(QString());
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(button), Qt::LeftButton);
        // The dialog may be destroyed while the test still holds it; the guarded pointer turns
        // null instead of dangling.
        QPointer<MaintenanceSchedulesDialog> open(dialog);
        // The table shows writes alone. Counting the requests also catches a read that the page or
        // the dialog might start after the sign-out.
        const auto schedulesAsked = [&] {
            return std::count_if(requests->urls.begin(), requests->urls.end(),
                [](const QUrl& url) { return url.path().contains(u"maintenance_schedules"_qs); });
        };
        // Taken once the dialog has loaded and its question is open, so the requests made on the
        // way there do not count.
        const auto asked = schedulesAsked();
        // Ends the session while the question is still open; the container must be gone before the
        // answer is given.
        session->follow(std::nullopt);
        ASSERT_EQ(session->container(), nullptr);
        c.answer();
        // Time for a read or write of the ended account: none may.
        QTest::qWait(200);
        EXPECT_EQ(schedules(), before);
        EXPECT_EQ(schedulesAsked(), asked) << "nothing was asked of the ended account";
        if (open)
            QTest::mouseClick(child<QPushButton>(open.data(), "maintenanceSchedulesClose"), Qt::LeftButton);
        // Waits until the dialog object is really gone, so the next round cannot find it in place
        // of its own.
        EXPECT_TRUE(eventually([&] { return !open; }));
    }
}

// Takes one repair job through plan, approval, start and completion, each in its own dialog opened
// from the page. The buttons depend on the job's stored status, so each step waits until the page
// has caught up with the one before.
TEST_F(TruckMaintenanceScreensTest, AnOwnerPlansApprovesStartsAndCompletesARepairWithABookedExpense)
{
    const Truck truck = storedTruck(u"CB 7400 KX"_qs, 99000);
    // A record with an invoice behind it, so the completion can offer it as a booked expense. Its
    // full cost is 100 + 2 x 20 + 5 = 145, where the bolt without a quantity counts once, and its
    // mileage of 120399.6 rounds to 120400.
    const QString booked = *seed.value(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, "
                                       "service_date, odometer_at_service, cost, currency, service_provider, source_invoice_id, "
                                       "parts_replaced) values ($1, $2, 'brake_inspection', '2026-12-01T10:00:00Z', 120399.6, 100, "
                                       "'EUR', 'Sofia Trucks', gen_random_uuid(), $3::jsonb) returning id::text"_qs,
        nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(),
            R"([{"name":"Pads","cost":20,"quantity":2},{"name":"Bolt","cost":5}])"}));
    const nlohmann::json truckId = nlohmann::json::array({truck.id.toStdString()});
    const QString mechanic = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Georgi Mechanic') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.workers (company_id, name, is_active) values ($1, 'Former Worker', false)"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    auto* page = show(new TruckDetailsScreen(context(), truck.id), false, Language::english, QSize(1100, 900));
    // Waits for the button, because the page offers it only after it has read the job's status.
    // Returns null if it does not come, which the callers assert.
    const auto open = [&](const char* button) -> FleetOperationDialog* {
        if (!eventually([&] { return page->findChild<QPushButton*>(QString::fromLatin1(button)); }))
            return nullptr;
        QTest::mouseClick(page->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        return openDialog<FleetOperationDialog>("fleetOperationDialog");
    };
    // A dialog counts as closed when it is hidden or destroyed, whichever the wait sees first; the
    // guarded pointer keeps the check valid in both cases.
    const auto closed = [&](FleetOperationDialog* dialog) {
        QPointer<FleetOperationDialog> watched(dialog);
        return eventually([&] { return !watched || !watched->isVisible(); });
    };

    // Plan: a budget to approve needs its estimate.
    FleetOperationDialog* dialog = open("truckOperationPlan");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(child<QLabel>(dialog, "fleetOperationTitle")->text(), u"Plan repair"_qs);
    child<QPlainTextEdit>(dialog, "fleet-operation-description")->setPlainText(u"Brake pads"_qs);
    // The operator is one of the company's active workers, or nobody.
    auto* operators = child<QComboBox>(dialog, "fleet-operation-operator");
    // The list is filled once the workers have been read: the entry for nobody and the one active
    // worker make two.
    ASSERT_TRUE(eventually([&] { return operators->count() == 2; }));
    EXPECT_EQ(operators->itemText(0), u"Unassigned"_qs);
    EXPECT_EQ(operators->itemText(1), u"Georgi Mechanic"_qs) << "an inactive worker is not offered";
    operators->setCurrentIndex(1);
    child<QCheckBox>(dialog, "fleet-repair-requires-approval")->setChecked(true);
    // The estimate is optional for a plain plan, but with approval ticked there must be an amount
    // to approve, so this save is refused and the dialog stays open.
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return child<QLabel>(dialog, "fleet-operation-cost-error")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(dialog, "fleet-operation-cost-error")->text(), u"Please enter a valid number"_qs);
    QTest::keyClicks(child<QLineEdit>(dialog, "fleet-operation-cost"), u"145.00"_qs);
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(closed(dialog));
    nlohmann::json job = seed.rows(u"select id::text as id, status, estimated_cost::float8::text as cost, requires_approval, "
                                   "assigned_to::text as operator from public.fleet_repair_jobs where truck_id = $1"_qs, truckId);
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0]["operator"], mechanic.toStdString());
    EXPECT_EQ(job[0]["status"], "planned");
    EXPECT_EQ(job[0]["cost"], "145");
    // PostgreSQL's text form of a true boolean.
    EXPECT_EQ(job[0]["requires_approval"], "t");

    // The owner is offered the approval; the job cannot start before it.
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"truckRepairApprove"_qs); }));
    EXPECT_EQ(page->findChild<QPushButton*>(u"truckRepairStart"_qs), nullptr);
    dialog = open("truckRepairApprove");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(child<QLabel>(dialog, "fleetOperationJob")->text(), u"Brake pads · €145.00"_qs);
    // An approval needs a reason: the first save must stop at the field, and the job stays as
    // planned until the second.
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(dialog, "fleet-operation-reason-error")->text(), u"Enter a reason"_qs);
    child<QPlainTextEdit>(dialog, "fleet-operation-reason")->setPlainText(u"Within budget"_qs);
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(closed(dialog));

    dialog = open("truckRepairStart");
    ASSERT_TRUE(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(closed(dialog));
    // Read from the table, so the next step starts from the stored status and not from what the
    // page happens to show.
    ASSERT_TRUE(eventually([&] {
        return seed.value(u"select status from public.fleet_repair_jobs where truck_id = $1"_qs, truckId) == u"in_progress"_qs;
    }));

    // Complete with the booked expense: its cost with the parts and its mileage, read-only.
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"truckRepairComplete"_qs) && !page->findChild<QPushButton*>(u"truckRepairStart"_qs); }));
    dialog = open("truckRepairComplete");
    ASSERT_TRUE(dialog);
    auto* expenses = child<QComboBox>(dialog, "fleet-operation-booked-expense");
    ASSERT_TRUE(eventually([&] { return expenses->count() == 2; }));
    EXPECT_EQ(expenses->itemText(1), u"01.12.2026 · Sofia Trucks · €145.00"_qs);
    // Before an expense is chosen, the field proposes the truck's own mileage.
    EXPECT_EQ(child<QLineEdit>(dialog, "fleet-operation-odometer")->text(), u"99000"_qs);
    expenses->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    emit expenses->activated(1);
    // The parts are included, 145 and not the record's bare 100. Both figures now come from the
    // expense, so the cost can no longer be typed over.
    EXPECT_EQ(child<QLineEdit>(dialog, "fleet-operation-cost")->text(), u"145.00"_qs);
    EXPECT_EQ(child<QLineEdit>(dialog, "fleet-operation-odometer")->text(), u"120400"_qs);
    EXPECT_TRUE(child<QLineEdit>(dialog, "fleet-operation-cost")->isReadOnly());
    child<QPlainTextEdit>(dialog, "fleet-operation-reason")->setPlainText(u"Pads replaced"_qs);
    child<QCheckBox>(dialog, "fleet-operation-return")->setChecked(true);
    pictureDialog(u"fleet-operation-plan"_qs, [&](QWidget* holder) {
        auto* shown = new FleetOperationDialog(account(), truck, FleetOperationsSnapshot{}, FleetOperation::plan, std::nullopt,
            std::nullopt, holder);
        return shown;
    }, QSize(620, 900));
    pictureDialog(u"fleet-operation-complete"_qs, [&](QWidget* holder) {
        auto* shown = new FleetOperationDialog(account(), truck, FleetOperationsSnapshot{}, FleetOperation::complete, std::nullopt,
            std::nullopt, holder);
        return shown;
    }, QSize(620, 700));
    // The pictures have put other content on show, and the dialog filled in above was not saved.
    // Page and dialog are opened again and the same choices repeated before the real save.
    page = show(new TruckDetailsScreen(context(), truck.id), false, Language::english, QSize(1100, 900));
    dialog = open("truckRepairComplete");
    ASSERT_TRUE(dialog);
    expenses = child<QComboBox>(dialog, "fleet-operation-booked-expense");
    ASSERT_TRUE(eventually([&] { return expenses->count() == 2; }));
    expenses->setCurrentIndex(1);
    emit expenses->activated(1);
    child<QPlainTextEdit>(dialog, "fleet-operation-reason")->setPlainText(u"Pads replaced"_qs);
    child<QCheckBox>(dialog, "fleet-operation-return")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(closed(dialog));
    job = seed.rows(u"select status, maintenance_record_id::text as record from public.fleet_repair_jobs where truck_id = $1"_qs, truckId);
    EXPECT_EQ(job[0]["status"], "completed");
    EXPECT_EQ(job[0]["record"], booked.toStdString()) << "the booked expense is taken over, not booked again";
    // The record seeded at the start is still the only one: completing the job linked it and added
    // no second.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.maintenance_records where truck_id = $1"_qs, truckId), u"1"_qs);
}

// Opens the dialog for several operations with different fields and measures the scroll area: no
// scrolling, and no large gap below the last field.
TEST_F(TruckMaintenanceScreensTest, AnOperationDialogIsAsTallAsItsFields)
{
    const Truck truck = storedTruck(u"CB 7450 KX"_qs, 50000);
    // Job and defect exist in memory only. Nothing is saved here, so the dialog just needs them to
    // build its fields.
    FleetRepairJob job;
    job.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.truckId = truck.id;
    job.description = u"Brake valve"_qs;
    job.status = u"planned"_qs;
    FleetDefect defect;
    defect.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    defect.truckId = truck.id;
    defect.summary = u"Brake pressure warning"_qs;
    defect.severity = u"major"_qs;
    QWidget* page = show(new QWidget, false, Language::english, QSize(1100, 900));
    const struct {
        FleetOperation operation;
        const char* name;
    } cases[] = {{FleetOperation::start, "start"}, {FleetOperation::resolve, "resolve"}, {FleetOperation::cancel, "cancel"},
        {FleetOperation::defect, "defect"}, {FleetOperation::complete, "complete"}};
    for (const auto& c : cases) {
        auto* dialog = new FleetOperationDialog(account(), truck, FleetOperationsSnapshot{}, c.operation, job, defect, page);
        dialog->show();
        // Lets the pending layout work run first; sizes read straight after show could still be
        // those from before it.
        QCoreApplication::processEvents();
        auto* scroll = dialog->findChild<QScrollArea*>();
        // A scroll bar whose maximum is 0 has nothing to scroll, so the whole form fits into the
        // viewport.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << c.name << ": every field shown";
        EXPECT_LE(scroll->viewport()->height() - scroll->widget()->sizeHint().height(), 48)
            << c.name << ": no more room under its fields than the scroll area's least height leaves";
        // Deleted by hand, since its parent lives until the end of the test and would otherwise
        // collect one open dialog per case.
        delete dialog;
    }
}

// The dialog opens without the expected return and shows it when the state changes. It has to grow
// by that much instead of starting to scroll or squeezing the reason field.
TEST_F(TruckMaintenanceScreensTest, TheAvailabilityDialogGrowsForTheExpectedReturnItShowsOutOfService)
{
    const Truck truck = storedTruck(u"CB 7460 KX"_qs, 50000);
    QWidget* page = show(new QWidget, false, Language::english, QSize(1100, 900));
    auto* dialog = new FleetOperationDialog(account(), truck, FleetOperationsSnapshot{}, FleetOperation::availability, std::nullopt,
        std::nullopt, page);
    dialog->show();
    QCoreApplication::processEvents();
    auto* scroll = dialog->findChild<QScrollArea*>();
    // The form must fit before the change; otherwise the check after it would say nothing about
    // growing.
    ASSERT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    auto* availability = child<QComboBox>(dialog, "fleet-operation-availability");
    // Chosen by the value stored with the entry, so neither the order nor the language of the list
    // matters.
    availability->setCurrentIndex(availability->findData(int(FleetAvailability::inWorkshop)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(child<QWidget>(dialog, "fleetOperationExpectedReturn")->isVisibleTo(dialog));
    // Waited for, because the new height can need more turns of the event loop than the one just
    // processed.
    EXPECT_TRUE(eventually([&] { return scroll->verticalScrollBar()->maximum() == 0; })) << "the expected return and the rule under it shown";
    // Two lines are measured with the field's own font, so the limit holds for whatever font the
    // machine uses.
    const int lines = child<QPlainTextEdit>(dialog, "fleet-operation-reason")->fontMetrics().lineSpacing() * 2;
    EXPECT_GE(child<QPlainTextEdit>(dialog, "fleet-operation-reason")->viewport()->height(), lines) << "the reason keeps its two lines";
    delete dialog;
}

// Covers what a plain member sees for a job awaiting approval, then two dialogs that first fail,
// one in the backend and one on a blank field. What was entered before the failure must be part of
// the save that follows.
TEST_F(TruckMaintenanceScreensTest, AMemberIsNotOfferedTheApprovalAndARefusedCallKeepsWhatWasTyped)
{
    const Truck truck = storedTruck(u"CB 7500 KX"_qs, 50000);
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()});
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description, requires_approval, estimated_cost) "
              "values ($1, $2, 'Gearbox overhaul', true, 1250)"_qs, ids);
    // The role is changed straight in the table, so the membership already held by the account has
    // to be read again.
    seed.exec(u"update public.company_members set role = 'member' where user_id = $1"_qs, nlohmann::json::array({userId.toStdString()}));
    account().invalidate(currentCompanyMemberProvider);
    TruckDocumentValues photoValues;
    photoValues.title = u"<b>Leak</b> photo"_qs;
    // The photo is stored before the page is shown, so the defect dialog further down can offer
    // it.
    const TruckDocument photo = runTask(account().read(truckDocumentEditorProvider)
            .create(truck.id, photoValues, PickedDocumentFile{u"leak.jpg"_qs, QByteArray("\xff\xd8\xff leak")}));
    auto* page = show(new TruckDetailsScreen(context(), truck.id), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"truckRepairCancel"_qs); }));
    // A missing Approve button proves something only when both the job and the member's role are
    // known. The Cancel button shows that the job has arrived, and this wait covers the role.
    ASSERT_TRUE(eventually([&] { return account().read(currentCompanyMemberProvider).hasValue(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->findChild<QPushButton*>(u"truckRepairApprove"_qs), nullptr) << "a member waits for an owner or admin";
    EXPECT_EQ(page->findChild<QPushButton*>(u"truckRepairComplete"_qs), nullptr);

    // Availability: the expected return only away from service; a refused call keeps the inputs.
    QTest::mouseClick(child<QPushButton>(page, "truckOperationAvailability"), Qt::LeftButton);
    auto* dialog = openDialog<FleetOperationDialog>("fleetOperationDialog");
    ASSERT_TRUE(dialog);
    auto* state = child<QComboBox>(dialog, "fleet-operation-availability");
    EXPECT_EQ(state->currentText(), u"Available"_qs);
    // Asks for the widget's own hidden flag, so the answer is about the field and not about the
    // dialog around it.
    EXPECT_TRUE(child<QWidget>(dialog, "fleetOperationExpectedReturn")->isHidden());
    state->setCurrentIndex(state->findData(int(FleetAvailability::inWorkshop)));
    EXPECT_FALSE(child<QWidget>(dialog, "fleetOperationExpectedReturn")->isHidden());
    child<QPlainTextEdit>(dialog, "fleet-operation-reason")->setPlainText(u"Gearbox"_qs);
    // One refusal, then the backend answers normally again: the first save fails and the second,
    // with untouched inputs, goes through.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/fleet_set_availability"}, {"status", 500},
        {"code", "XX000"}, {"message", "availability refused"}, {"times", 1}});
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return child<QLabel>(dialog, "fleetOperationError")->isVisible(); }));
    EXPECT_TRUE(child<QLabel>(dialog, "fleetOperationError")->text().startsWith(u"Error: "_qs));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "fleet-operation-reason")->toPlainText(), u"Gearbox"_qs);
    // Taken while the dialog is known to exist, because the successful save destroys it.
    QPointer<FleetOperationDialog> watched(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !watched; }));
    ASSERT_TRUE(eventually([&] {
        return seed.value(u"select state from public.fleet_vehicle_states where truck_id = $1"_qs,
                   nlohmann::json::array({truck.id.toStdString()}))
            == u"in_workshop"_qs;
    }));

    // A defect with its photo ticked; the title is shown as it was typed.
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"truckOperationDefect"_qs); }));
    QTest::mouseClick(child<QPushButton>(page, "truckOperationDefect"), Qt::LeftButton);
    dialog = openDialog<FleetOperationDialog>("fleetOperationDialog");
    ASSERT_TRUE(dialog);
    // The box's object name ends in the document's id, so it is found without relying on the
    // title, which contains markup here.
    const QString boxName = u"fleetOperationDocument_"_qs + photo.id;
    ASSERT_TRUE(eventually([&] { return dialog->findChild<QCheckBox*>(boxName); }));
    EXPECT_EQ(dialog->findChild<QCheckBox*>(boxName)->text(), u"<b>Leak</b> photo"_qs);
    dialog->findChild<QCheckBox*>(boxName)->setChecked(true);
    // Refused for the missing description. The photo was ticked before this, and its id in the
    // stored row below shows that the tick survived the refusal.
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(dialog, "fleet-operation-description-error")->text(), u"Enter a description"_qs);
    child<QPlainTextEdit>(dialog, "fleet-operation-description")->setPlainText(u"Oil leak"_qs);
    // Read before the save, since the dialog is gone afterwards. The stored defect must carry the
    // same id, which ties the row to this one dialog.
    const QString requestId = dialog->requestId();
    watched = dialog;
    QTest::mouseClick(child<QPushButton>(dialog, "fleet-operation-save"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !watched; }));
    const nlohmann::json defect = seed.rows(u"select request_id::text as request, document_ids::text as documents, severity "
                                            "from public.fleet_defects where truck_id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    ASSERT_EQ(defect.size(), 1u);
    EXPECT_EQ(defect[0]["request"], requestId.toStdString());
    // PostgreSQL writes an array of ids as text in braces; with one element there is no comma.
    EXPECT_EQ(defect[0]["documents"], "{" + photo.id.toStdString() + "}");
    EXPECT_EQ(defect[0]["severity"], "major");
    // The downtime began when the test says, not when it ran; the change reaches the page by the
    // change feed.
    const Instant downtimeStart = testing::utc("2025-03-05T09:15:00Z");
    seed.exec(u"update public.fleet_downtime set started_at = $2::timestamptz where truck_id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString(), downtimeStart.toIsoUtc().toStdString()}));
    // Sofia is two hours ahead of UTC in early March, before summer time, so 09:15 becomes 11:15.
    const QString downtimeStamp = u"05.03.2025 11:15"_qs; // on the Sofia clock
    picture(u"truck-availability-operations"_qs, [&] { return new TruckDetailsScreen(context(), truck.id); },
        [&](QWidget* p) {
            const QList<QLabel*> labels = p->findChildren<QLabel*>();
            // The page counts as ready when the open defect has its button and some label ends in
            // the moved start time. Without the second condition a picture could still show the
            // time at which the test ran.
            return p->findChild<QPushButton*>(u"truckDefectResolve"_qs) != nullptr
                && std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text().endsWith(u": "_qs + downtimeStamp); });
        },
        QSize(1100, 900));
}

// The same recording as on the wide page, but through the narrow page's More sheet and its tabs,
// with a custom type in place of the full service.
TEST_F(TruckMaintenanceScreensTest, TheNarrowPageRecordsFromItsMoreSheetAndShowsTheHistory)
{
    const Truck truck = storedTruck(u"CB 7600 KX"_qs, 64000);
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    // The open tab is kept in a provider and not in the page, so setting it first makes the page
    // start on the history.
    account().set(mobileTruckDetailsTabProvider(truck.id), MobileTruckDetailsTab::history);
    auto* page = show(new TruckDetailsScreen(context(), truck.id), false, Language::english, QSize(420, 800));
    ASSERT_TRUE(eventually([&] { return page->findChild<QWidget*>(u"mobileTruckDetailsPage"_qs) && history(page)
            && history(page)->findChild<QWidget*>(u"maintenanceHistoryEmpty"_qs); }));
    EXPECT_TRUE(page->findChild<QPushButton*>(u"nextFullServiceConfigure"_qs));
    // The default plan's full service is 39,000 km overdue: one card, no last-service line.
    ASSERT_TRUE(eventually([&] { return page->findChild<QLabel*>(u"maintenanceWarningTitle"_qs); }));
    EXPECT_EQ(child<QLabel>(page, "maintenanceWarningTitle")->text(), u"Full Service"_qs);
    EXPECT_EQ(child<QLabel>(page, "maintenanceWarningChip")->text(), u"Attention Required"_qs);
    // Without a recorded service the full service is due at 25000 km, so at 64000 km it is 64000 -
    // 25000 = 39000 km over.
    EXPECT_EQ(child<QLabel>(page, "maintenanceWarningDescription")->text(), u"Overdue by 39000 km · 180 days"_qs);
    EXPECT_EQ(page->findChild<QWidget*>(u"lastServiceLine"_qs), nullptr);

    // The sheet closes first; the editor opens after it, with the page's odometer.
    QTest::mouseClick(child<QToolButton>(page, "mobileTruckMore"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return window->findChild<QPushButton*>(u"mobileTruckActionRecord"_qs); }));
    EXPECT_TRUE(window->findChild<QPushButton*>(u"mobileTruckActionConfigure"_qs)->text().endsWith(u"Maintenance Schedules"_qs));
    QTest::mouseClick(window->findChild<QPushButton*>(u"mobileTruckActionRecord"_qs), Qt::LeftButton);
    auto* editor = openDialog<MaintenanceRecordEditorDialog>("maintenanceRecordEditor");
    ASSERT_TRUE(editor);
    // The mileage comes from the truck of the page, as it does when the editor is opened from the
    // card.
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceRecordOdometer")->text(), u"64000"_qs);
    auto* type = child<QComboBox>(editor, "maintenanceRecordType");
    type->setCurrentIndex(type->count() - 1);
    child<QLineEdit>(editor, "maintenanceRecordCustomName")->setText(u"Reefer unit"_qs);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogSave"), Qt::LeftButton);
    ASSERT_TRUE(messageShown(u"Maintenance recorded successfully"_qs));
    ASSERT_TRUE(eventually([&] { return history(page)->shownEntries().size() == 1; }));
    const nlohmann::json stored = seed.rows(u"select maintenance_type, custom_type_name, schedule_id from public.maintenance_records "
                                            "where truck_id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["maintenance_type"], "custom");
    EXPECT_EQ(stored[0]["custom_type_name"], "Reefer unit");
    // A custom record is linked by its name. The truck has no schedule called Reefer unit, so the
    // link stays empty and the record is stored all the same.
    EXPECT_TRUE(stored[0]["schedule_id"].is_null()) << "no schedule of that name reminds";
    account().set(mobileTruckDetailsTabProvider(truck.id), MobileTruckDetailsTab::overview);
    // The tiles are drawn again with the page's figures (the first ones go at the next turn).
    const auto tileValues = [&] {
        QStringList values;
        for (const char* name : {"maintenanceStatusTileValue", "maintenanceWarningsTileValue"}) {
            for (QLabel* label : page->findChildren<QLabel*>(QString::fromLatin1(name))) {
                if (label->isVisible())
                    values.append(label->text());
            }
        }
        return values;
    };
    // One warning is left after the custom record, since that record does not count as the overdue
    // full service.
    EXPECT_TRUE(eventually([&] { return tileValues() == QStringList{u"Attention Required"_qs, u"1"_qs}; })) << tileValues().join(u'|').toStdString();
    // The picture builds new pages that read the same provider, so the tab is put back to the
    // history first.
    account().set(mobileTruckDetailsTabProvider(truck.id), MobileTruckDetailsTab::history);
    picture(u"truck-maintenance-mobile"_qs, [&] { return new TruckDetailsScreen(context(), truck.id); },
        [this](QWidget* p) { return history(p) && history(p)->shownEntries().size() == 1; }, QSize(420, 800));
}

// Fuel lines of a supplier invoice appear as purchases with a summary above them. The first half
// runs without a GPS vehicle, so the mileage is unknown; the second links one and expects its
// odometer for the day.
TEST_F(TruckMaintenanceScreensTest, FuelListsTheTrucksFuelLinesAsPurchasesUnderTheirSummary)
{
    const Truck truck = storedTruck(u"CB 7700 KX"_qs, 70000);
    // Truck and invoice lines are joined by this identity and not by the plate, so both get the
    // same one.
    const std::string identity = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string company = companyId.toStdString();
    seed.exec(u"update public.trucks set vehicle_identity_id = $2 where id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString(), identity}));
    const std::string invoice = seedSupplierInvoice("F-1", "2026-11-10", "Fuel Depot");
    // The two lines share their invoice's day, and the history breaks the tie by their ids: ids of
    // the test's own keep the pictures' order.
    seed.exec(u"insert into public.invoice_line_items (id, invoice_id, company_id, vehicle_identity_id, item_type, description, "
              "quantity, unit_price) values ('7f3c2a10-0000-4000-8000-000000000002', $1, $2, $3, 'Fuel', 'Diesel', 100, 1.5), "
              "('7f3c2a10-0000-4000-8000-000000000001', $1, $2, $3, 'Fuel', 'Diesel top-up', 40, 0)"_qs,
        nlohmann::json::array({invoice, company, identity}));
    // The truck list may already be held without the new identity; read again, it lets the page
    // find the lines.
    account().invalidate(fleetTrucksStreamProvider);
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return history(page) && history(page)->shownEntries().size() == 2; }));
    history(page)->selectCategory(u"Fuel"_qs);
    ASSERT_TRUE(eventually([&] { return page->findChildren<QWidget*>(u"maintenanceHistoryFuelTile"_qs).size() == 2; }));
    // The litres include both lines, 100 + 40 = 140. The 40 litres at price 0 count as unpriced,
    // so the spend is 150 and the weighted price 150 / 100 = 1.5.
    EXPECT_EQ(child<QLabel>(page, "refuellingLitres")->text(), u"Total litres: 140.000 L"_qs);
    EXPECT_EQ(child<QLabel>(page, "refuellingSpend")->text(), u"Fuel spend: 150.00 EUR"_qs);
    EXPECT_EQ(child<QLabel>(page, "refuellingPrice")->text(), u"Weighted net price: 1.500000 EUR/L"_qs);
    QStringList prices;
    for (QLabel* label : page->findChildren<QLabel*>(u"fuelTileNetPrice"_qs))
        prices.append(label->text());
    // The two lines share their invoice's day: their order is the feed's tie-break, not ours.
    prices.sort();
    // After sorting, the figure comes before the dash, because digits have lower code points.
    EXPECT_EQ(prices, (QStringList{u"1.500000 EUR/L"_qs, u"—"_qs}));
    // The day's GPS reading is unknown: the mileage ends as unknown, not as a wait.
    ASSERT_TRUE(eventually([&] {
        const QList<QLabel*> mileages = page->findChildren<QLabel*>(u"fuelTileMileage"_qs);
        return mileages.size() == 2 && std::all_of(mileages.begin(), mileages.end(), [](QLabel* l) { return l->text() == u"—"_qs; });
    }));
    picture(u"truck-maintenance-fuel"_qs, [&] {
        auto* shown = new TruckDetailsScreen(context(), truck.id, u"history"_qs);
        return shown;
    }, [this](QWidget* p) {
        // The pictured page opens on the whole history, so the check waits for the two lines first
        // and then picks Fuel itself; the summary card shows that the choice has taken effect.
        if (!history(p) || history(p)->shownEntries().size() != 2)
            return false;
        history(p)->selectCategory(u"Fuel"_qs);
        return p->findChild<QWidget*>(u"refuellingSummaryCard"_qs) != nullptr;
    }, QSize(1100, 900));

    // Tied to a GPS vehicle, the truck's lines show the odometer its history gives for their day.
    auto gps = std::make_shared<DayHistory>();
    // Both replacements are in place before the second page is built: one answers the day's
    // history and records what it was asked, the other ties this truck to a vehicle.
    account().set(gpsAccountRegistryProvider, std::shared_ptr<GpsAccountRegistry>(gps));
    account().set(fleetGpsLinksPoint, std::shared_ptr<FleetGpsLinks>(std::make_shared<LinkedTruck>(truck.id)));
    auto* linked = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return history(linked) && history(linked)->shownEntries().size() == 2; }));
    history(linked)->selectCategory(u"Fuel"_qs);
    ASSERT_TRUE(eventually([&] {
        const QList<QLabel*> mileages = linked->findChildren<QLabel*>(u"fuelTileMileage"_qs);
        return mileages.size() == 2 && std::all_of(mileages.begin(), mileages.end(), [](QLabel* l) { return l->text() == u"412345 km"_qs; });
    }));
    // The invoice's 10 November is a day on the Sofia clock, two hours ahead of UTC, so it runs
    // from 22:00 on the 9th to just before 22:00 on the 10th. The two lines share the answer.
    EXPECT_EQ(gps->reads, QStringList{u"acc-1 veh-7 2026-11-09T22:00:00.000000Z 2026-11-10T21:59:59.999000Z"_qs}) << "one read for the day of both lines";
}

// Older supplier lines that name the truck alone are tied to it and listed; one that names it
// beside another vehicle is left for review, and the history says so.
TEST_F(TruckMaintenanceScreensTest, OlderLinesNamingTheTruckAreTiedAndOnesNamingOthersTooAreLeftForReview)
{
    const Truck truck = storedTruck(u"CB 7800 KX"_qs, 70000);
    const std::string company = companyId.toStdString();
    // The truck needs an identity to which lines can be tied; any new one will do, as no line
    // carries it yet.
    seed.exec(u"update public.trucks set vehicle_identity_id = gen_random_uuid() where id = $1"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    const std::string invoice = seedSupplierInvoice("L-1", "2024-05-01", "Old Supplier");
    // Neither line has a vehicle identity, so the description is all there is to go by. The first
    // names this plate alone; the second also names CB 7801 KX and must stay untied.
    seed.exec(u"insert into public.invoice_line_items (invoice_id, company_id, item_type, description, quantity, unit_price) "
              "values ($1, $2, 'Tyres', 'Tyres for CB 7800 KX', 1, 800), ($1, $2, 'Brakes', 'Brakes CB 7800 KX and CB 7801 KX', 1, 300)"_qs,
        nlohmann::json::array({invoice, company}));
    account().invalidate(fleetTrucksStreamProvider);
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(messageShown(u"1 legacy invoice line(s) mention this vehicle ambiguously and were left unlinked for review."_qs));
    // Returns an empty list while the page has no history panel yet, so it can be used both in the
    // wait and in the failure text.
    const auto descriptions = [&] {
        QStringList shown;
        if (history(page))
            for (const VehicleHistoryEntry& entry : history(page)->shownEntries())
                shown.append(entry.description);
        return shown;
    };
    ASSERT_TRUE(eventually([&] { return descriptions() == QStringList{u"Tyres for CB 7800 KX"_qs}; })) << descriptions().join(u", "_qs).toStdString();
}

// Each operation has one list that it reads from the backend. When that read fails, the list is
// disabled and a retry button appears, while another field of the same dialog stays usable.
TEST_F(TruckMaintenanceScreensTest, AListThatCannotBeReadDisablesOnlyItsChoiceAndOffersTryAgain)
{
    // A vehicle id the backend refuses to read fails both lists.
    Truck broken;
    broken.id = u"not-a-vehicle-id"_qs;
    broken.plateNumber = u"CB 0000 XX"_qs;
    // Names, for each operation, the list that fails, the button that reads it again and a field
    // that must not be affected.
    struct Case {
        FleetOperation operation;
        const char* list;
        const char* retry;
        const char* other;
    };
    const Case cases[] = {
        {FleetOperation::plan, "fleet-operation-schedule", "fleetOperationSchedulesRetry", "fleet-operation-description"},
        {FleetOperation::complete, "fleet-operation-booked-expense", "fleetOperationBookedRetry", "fleet-operation-reason"},
    };
    for (const Case& c : cases) {
        auto* dialog = show(new FleetOperationDialog(account(), broken, FleetOperationsSnapshot{}, c.operation, std::nullopt,
            std::nullopt, nullptr));
        auto* retry = child<QPushButton>(dialog, c.retry);
        // The dialog opens before its list is read, so the button appears once the failure has
        // come back.
        ASSERT_TRUE(eventually([&] { return retry->isVisibleTo(dialog); })) << c.retry;
        EXPECT_FALSE(child<QComboBox>(dialog, c.list)->isEnabled());
        EXPECT_TRUE(child<QWidget>(dialog, c.other)->isEnabled()) << "the rest of the dialog works";
        QTest::mouseClick(retry, Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return retry->isVisibleTo(dialog); })) << "read again, and failed again";
    }
}

// Compares the provider behind the maintenance warnings with the card on the page; both must tell
// the same due mileage for a truck with its stored schedules.
TEST_F(TruckMaintenanceScreensTest, ThePageShowsTheTrucksOwnServiceDueItems)
{
    const Truck truck = storedTruck(u"CB 7300 KX"_qs, 120000);
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return account().read(truckMaintenanceWarningsProvider(truck.id)).hasValue(); }));
    const TruckViewModel model = account().read(truckMaintenanceWarningsProvider(truck.id)).value();
    EXPECT_EQ(model.truck.id, truck.id);
    EXPECT_EQ(model.mileage, 120000);
    // Asserted and not just expected, since the value is dereferenced below.
    ASSERT_TRUE(model.nextFullServiceDueKm);
    EXPECT_TRUE(model.hasMaintenanceData) << "its schedules and records were read";
    // The card reads the same figures.
    ASSERT_TRUE(eventually([&] { return !child<QLabel>(page, "nextFullServiceKilometres")->text().isEmpty(); }));
    // Formatted with the thousands separator of US English, so 25000 is looked for as "25,000".
    const QString expected = QLocale(QLocale::English, QLocale::UnitedStates).toString(*model.nextFullServiceDueKm, 'f', 0);
    // The card names either the mileage at which the service is due or, once that has passed, how
    // far it is overdue; the wording decides which of the two is checked.
    EXPECT_TRUE(child<QLabel>(page, "nextFullServiceKilometres")->text().contains(expected)
        || child<QLabel>(page, "nextFullServiceKilometres")->text().contains(u"overdue"_qs))
        << child<QLabel>(page, "nextFullServiceKilometres")->text().toStdString();
}

// The wide page's Maintenance tab tells every schedule as it stands, not only the full service,
// and records from its panel as from the card.
TEST_F(TruckMaintenanceScreensTest, TheWideMaintenanceTabShowsEveryScheduleAndRecordsFromItsPanel)
{
    const Truck truck = storedTruck(u"CB 7400 KX"_qs, 120000);
    // Added to the full service the truck already has, so the tab has two schedules to tell, each
    // with its own interval.
    seed.exec(u"insert into public.maintenance_schedules (company_id, truck_id, maintenance_type, interval_km, is_active, "
              "reminders_enabled) values ($1, $2, 'oil_change', 15000, true, true)"_qs,
        nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()}));
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::english, QSize(1100, 900));
    QStringList cards;
    ASSERT_TRUE(eventually([&] {
        // Collected from scratch on each try; otherwise the cards of an earlier try would be
        // counted again.
        cards.clear();
        for (QLabel* title : page->findChildren<QLabel*>(u"maintenanceWarningTitle"_qs))
            if (title->isVisibleTo(page))
                cards.append(title->text() + u" | "_qs + title->parentWidget()->findChild<QLabel*>(u"maintenanceWarningDescription"_qs)->text());
        return cards.size() == 2;
    })) << cards.join(u", "_qs).toStdString();
    // Never done, both are due from the start: the oil change at 15,000 km, the full service at 25,000.
    EXPECT_TRUE(cards.contains(u"Oil change | Overdue by 105000 km"_qs)) << cards.join(u", "_qs).toStdString();
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](const QString& c) { return c.startsWith(u"Full Service | Overdue by 95000 km"_qs); }))
        << cards.join(u", "_qs).toStdString();

    QTest::mouseClick(child<QPushButton>(page, "maintenanceStatusRecord"), Qt::LeftButton);
    auto* editor = openDialog<MaintenanceRecordEditorDialog>("maintenanceRecordEditor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceRecordOdometer")->text(), u"120000"_qs);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogCancel"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return !editor->isVisible(); }));
}

// The truck's page opened again in Bulgarian on its overview, its history's first page still held
// from the first visit: the Maintenance tab's history speaks the page's language from the start.
TEST_F(TruckMaintenanceScreensTest, TheHistoryOfAPageOpenedAgainSpeaksItsLanguage)
{
    const Truck truck = storedTruck(u"CB 7470 KX"_qs, 50000);
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"history"_qs), false, Language::bulgarian, QSize(1100, 900));
    ASSERT_TRUE(eventually([&] { return history(page) && history(page)->findChild<QWidget*>(u"maintenanceHistoryEmpty"_qs); }));
    // Removes the page but not the account container, which keeps what the page had read.
    delete page;

    page = show(new TruckDetailsScreen(context(), truck.id, u"overview"_qs), false, Language::bulgarian, QSize(1100, 900));
    auto* tabs = child<FleetSectionTabBar>(page, "truckSection");
    ASSERT_TRUE(eventually([&] { return tabs->button(1) && tabs->button(1)->isVisibleTo(page); }));
    // The second page starts on the overview, so its history becomes visible with this click.
    QTest::mouseClick(tabs->button(1), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return history(page) && history(page)->findChild<QWidget*>(u"maintenanceHistoryEmpty"_qs); }));
    // What a rebuild let go of is gone first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(child<QLabel>(page, "maintenanceHistoryTitle")->text(), QString::fromUtf8("История на поддръжката"));
    QStringList english;
    // Looks for the two English texts the panel would show if it had been filled before it knew
    // its language; the list names them if the check fails.
    for (QLabel* label : history(page)->findChildren<QLabel*>())
        if (label->text() == u"No maintenance records yet"_qs || label->text() == u"Maintenance History"_qs)
            english.append(label->text());
    EXPECT_TRUE(english.isEmpty()) << english.join(u", "_qs).toStdString();
}

// The same for the 3D model tab: its systems panel, made once the truck is read, speaks the page's
// language.
TEST_F(TruckMaintenanceScreensTest, TheSystemsPanelOfAPageInBulgarianSpeaksItsLanguage)
{
    const Truck truck = storedTruck(u"CB 7480 KX"_qs, 50000);
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"overview"_qs), false, Language::bulgarian, QSize(1100, 900));
    auto* tabs = child<FleetSectionTabBar>(page, "truckSection");
    ASSERT_TRUE(eventually([&] { return tabs->button(2) && tabs->button(2)->isVisibleTo(page); }));
    QTest::mouseClick(tabs->button(2), Qt::LeftButton);
    // Waits for the title, because opening the tab does not mean that the truck has been read and
    // the panel made.
    ASSERT_TRUE(eventually([&] { return page->findChild<QLabel*>(u"vehicleSystemsTitle"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(page, "vehicleSystemsTitle")->text(), QString::fromUtf8("Системи на автомобила"));
    // Its inspector's reads answered before the page goes.
    ASSERT_TRUE(eventually([&] { return !page->findChild<VehicleSystemsPanel*>()->inspector()->isLoading(); }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
