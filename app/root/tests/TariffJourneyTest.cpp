// The installation of the one company that bills its building-material shippers by their own
// tariff tables, through the real window, as a person does it: only clicks on what is shown, typed
// keys, Enter, Escape and Tab. The company starts as every new one does; the operator then names it
// in the installation's environment and the program starts again. Each step checks what the user
// sees and leaves a picture in <build>/screenshots/tariff/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "core/spreadsheet/SpreadsheetReader.h"
#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::JourneyAccount;
using quorvane::testing::RealApp;
using quorvane::testing::kSlow;
using quorvane::testing::shown;
using quorvane::testing::messageShows;
using quorvane::testing::signIn;

namespace {

// What the operator sets up for the tariff company: its two shippers as customers, their loading
// plants and factories in its address book, and the configuration rows that point at them.
struct Installation {
    QString companyId;
    QString baumitId;
    QString austrotermId;
};

Installation configureTheTariffCompany(const JourneyAccount& owner);
void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(TariffJourney, TheTariffCompanysPriceListsAndOrderImportsThroughTheRealWindow)
{
    quorvane::testing::UrlCapture desktop({QStringLiteral("file")});
    JourneyAccount owner;
    {
        RealApp first(QStringLiteral("tariff/first-start"));
        quorvane::testing::walkThrough(first, [&] { quorvane::testing::startCompany(first, owner); });
    }
    ASSERT_FALSE(::testing::Test::HasFailure());
    const Installation installation = configureTheTariffCompany(owner);
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The operator's setting of the installation, read when the program starts again.
    qputenv("QUORVANE_TARIFF_COMPANY_ID", installation.companyId.toUtf8());
    qputenv("QUORVANE_AUSTROTERM_CUSTOMER_ID", installation.austrotermId.toUtf8());
    {
        RealApp app(QStringLiteral("tariff"));
        quorvane::testing::walkThrough(app, [&] {
            signIn(app, owner);
            walk(app, desktop);
        });
    }
    qunsetenv("QUORVANE_TARIFF_COMPANY_ID");
    qunsetenv("QUORVANE_AUSTROTERM_CUSTOMER_ID");
    quorvane::testing::expectNoneRefusedOnTheWay();
}

namespace {

Installation configureTheTariffCompany(const JourneyAccount& owner)
{
    quorvane::testing::AccountSeed seed;
    Installation made;
    made.companyId = seed.value(QStringLiteral("select id::text from public.companies where claimed_vat_number = $1"),
                         nlohmann::json::array({owner.vatNumber.toStdString()}))
                         .value_or(QString());
    EXPECT_FALSE(made.companyId.isEmpty()) << "no company of " << owner.vatNumber.toStdString();
    if (made.companyId.isEmpty())
        return made;
    const std::string company = made.companyId.toStdString();
    // Each site under its company's name in the address book, as the stops' company field offers it.
    const auto address = [&](const char* name, const char* text, double lat, double lng) {
        return seed
            .value(QStringLiteral("insert into public.addresses (company_id, company_name, address, lat, lng) "
                                  "values ($1, $2, $3, $4, $5) returning id::text"),
                nlohmann::json::array({company, name, text, lat, lng}))
            .value_or(QString())
            .toStdString();
    };
    const auto customer = [&](const char* name) {
        return seed
            .value(QStringLiteral("insert into public.customers (company_id, name, email) values ($1, $2, '') returning id::text"),
                nlohmann::json::array({company, name}))
            .value_or(QString());
    };
    made.baumitId = customer("Baumit Bulgaria");
    made.austrotermId = customer("Austroterm");
    seed.exec(QStringLiteral("insert into public.baumit_import_config (company_id, enabled, elin_pelin_address_id, yambol_address_id, "
                             "baumit_customer_id) values ($1, true, $2, $3, $4)"),
        nlohmann::json::array({company, address("Baumit Elin Pelin", "Завод Баумит, гр. Елин Пелин", 42.66, 23.6),
            address("Baumit Yambol", "Промишлена зона, Ямбол", 42.48, 26.5), made.baumitId.toStdString()}));
    seed.exec(QStringLiteral("insert into public.austroterm_import_config (company_id, enabled, customer_id, sofia_address_id, "
                             "aytos_address_id) values ($1, true, $2, $3, $4)"),
        nlohmann::json::array({company, made.austrotermId.toStdString(), address("Austroterm Sofia", "Завод Аустротерм, София", 42.7, 23.3),
            address("Austroterm Aytos", "Завод Аустротерм, Айтос", 42.7, 27.25)}));
    return made;
}

// The invoice list, where the tariff company's entries stand.
void openTheInvoiceList(RealApp& app)
{
    app.click(QStringLiteral("Dashboard"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Baumit tariffs"), kSlow)) << shown(app).toStdString();
}

// The Baumit price list: both plants, a destination with its base and toll prices added.
void baumitPriceList(RealApp& app)
{
    openTheInvoiceList(app);
    app.screenshot(QStringLiteral("invoice-list-tariff-entries"));
    app.click(QStringLiteral("Baumit tariffs"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Yambol"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Elin Pelin")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* add = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Add destination")));
        return add && add->isEnabled();
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-tariffs-empty"));
    app.click(QStringLiteral("Add destination"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Destination (include region for villages)"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Destination (include region for villages)"), QStringLiteral("Stara Zagora"));
    app.fill(QStringLiteral("Base transport price (EUR)"), QStringLiteral("180.50"));
    app.fill(QStringLiteral("Toll charge (EUR)"), QStringLiteral("12"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total (EUR): 192.50"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-destination-editor"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Destination (include region for villages)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Stara Zagora"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-tariffs-one-destination"));
}

// Clicks the tab `text` of the shown tab bar that has one.
void clickTab(RealApp& app, const QString& text)
{
    for (QWidget* top : app.reachableWindows())
        for (QTabBar* tabs : top->findChildren<QTabBar*>())
            for (int tab = 0; tabs->isVisible() && tab < tabs->count(); ++tab)
                if (tabs->tabText(tab) == text) {
                    app.click(tabs, tabs->tabRect(tab).center());
                    return;
                }
    ADD_FAILURE() << "no tab " << text.toStdString() << ": " << shown(app).toStdString();
}

// The Baumit template saved where the user chooses, then a filled workbook of the same layout
// imported after its review; a damaged file refused with the prices kept.
void baumitWorkbooks(RealApp& app)
{
    app.click(QStringLiteral("Download template"));
    const QString templatePath = app.folder().filePath(QStringLiteral("baumit-template.xlsx"));
    quorvane::testing::chooseFile(app, templatePath);
    ASSERT_TRUE(messageShows(QStringLiteral("Tariff template saved."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-template-saved"));
    QFile saved(templatePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(saved.readAll());
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Yambol"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Elin Pelin"));
    for (const SpreadsheetReadSheet& plant : {sheets[0], sheets[1]}) {
        EXPECT_EQ(plant.text(0, 0), QStringLiteral("Destination"));
        EXPECT_EQ(plant.text(0, 1), QStringLiteral("Base transport price (EUR)"));
        EXPECT_EQ(plant.text(0, 2), QStringLiteral("Toll charge (EUR)"));
    }

    // The template filled in as the office does: a new destination on each plant's sheet, one
    // with its toll not known yet.
    SpreadsheetWorkbook filled;
    for (const auto& [plant, destination, base, toll] :
        {std::tuple{"Yambol", "Plovdiv", 150.0, 12.0}, std::tuple{"Elin Pelin", "Haskovo", 120.5, -1.0}}) {
        SpreadsheetSheet sheet = filled.addSheet(QString::fromLatin1(plant));
        sheet.setText(0, 0, QStringLiteral("Destination"));
        sheet.setText(0, 1, QStringLiteral("Base transport price (EUR)"));
        sheet.setText(0, 2, QStringLiteral("Toll charge (EUR)"));
        sheet.setText(1, 0, QString::fromLatin1(destination));
        sheet.setNumber(1, 1, base);
        if (toll >= 0)
            sheet.setNumber(1, 2, toll);
    }
    const QString filledPath = app.folder().write(QStringLiteral("baumit-prices.xlsx"), filled.toBytes());
    app.click(QStringLiteral("Import Excel"));
    quorvane::testing::chooseFile(app, filledPath);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Import Baumit tariffs"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("New destinations: 2 · New dated rates: 0 · Same-date corrections: 0 · Unchanged: 0"), kSlow))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("baumit-prices.xlsx")));
    EXPECT_TRUE(app.shows(QStringLiteral("Haskovo")));
    EXPECT_TRUE(app.shows(QStringLiteral("Plovdiv")));
    app.screenshot(QStringLiteral("baumit-import-review"));
    app.click(QStringLiteral("Apply tariffs"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Import Baumit tariffs"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Stara Zagora")));
    EXPECT_TRUE(app.shows(QStringLiteral("162.00")));
    app.screenshot(QStringLiteral("baumit-tariffs-imported"));

    // A workbook that is not one: refused, saying so, and the prices stay as they were.
    const QString damagedPath = app.folder().write(QStringLiteral("baumit-damaged.xlsx"), QByteArray("PK\x03\x04 not a workbook"));
    app.click(QStringLiteral("Import Excel"));
    quorvane::testing::chooseFile(app, damagedPath);
    ASSERT_TRUE(app.waitFor(QStringLiteral("The file is not a valid template-compatible XLSX workbook."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-import-damaged"));
    auto* apply = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Apply tariffs")));
    EXPECT_TRUE(apply == nullptr || !apply->isEnabled());
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Import Baumit tariffs"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Stara Zagora")));
    // Haskovo stands on the other plant's list, its toll marked unknown.
    clickTab(app, QStringLiteral("Elin Pelin"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Haskovo"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Plovdiv")));
    app.screenshot(QStringLiteral("baumit-tariffs-elin-pelin"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Rates valid on: ") + sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy")), kSlow))
        << shown(app).toStdString();
}

// The address `address` searched for at `activity` and its suggestion `place` picked.
void placeStop(RealApp& app, const QString& activity, const QString& address, const QString& place)
{
    app.fill(QStringLiteral("Search for address"), address, activity);
    app.clickItem(place);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << shown(app).toStdString();
}

// The loading of the first activity set to today, a date without a time.
void loadToday(RealApp& app)
{
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type")));
    app.click(QStringLiteral("Date only"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type")));
}

// Create New Work Order of the options shown: the editor with the shipper `customer` picked, loaded
// today at the site `site` of the address book (chosen by its company's name) and unloaded at the
// town `to`, picked from the address search.
void newWorkOrderFor(RealApp& app, const QString& customer, const QString& site, const QString& to)
{
    app.click(QStringLiteral("Create New Work Order"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(customer);
    app.fill(QStringLiteral("Company Name"), site, QStringLiteral("Activity 1"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved Companies"), kSlow)) << shown(app).toStdString();
    app.clickItem(site);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << shown(app).toStdString();
    placeStop(app, QStringLiteral("Activity 2"), to, to + QStringLiteral(", Bulgaria"));
    loadToday(app);
}

// A work order for Baumit loaded at the Yambol plant and unloaded in Sofia, then Plovdiv: once
// the user puts the unloadings in that order, the editor prices it from the tariff of Plovdiv,
// with the surcharge of the second unloading address.
void baumitWorkOrder(RealApp& app, QString& number)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No trips yet"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Import Baumit table"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Paste Baumit rows or upload a screenshot, then review and save the orders.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Import Austroterm table")));
    // Five ways fit the window: the last one shows without turning the sheet's wheel.
    QWidget* last = app.find(QStringLiteral("Create New Work Order"));
    ASSERT_NE(last, nullptr) << shown(app).toStdString();
    EXPECT_EQ(last->visibleRegion().boundingRect(), last->rect()) << "the last way is cut off or scrolled away";
    app.screenshot(QStringLiteral("new-work-order-ways"));
    newWorkOrderFor(app, QStringLiteral("Baumit Bulgaria"), QStringLiteral("Baumit Yambol"), QStringLiteral("Plovdiv"));
    quorvane::testing::addActivity(app, QStringLiteral("Activity 3"));
    if (::testing::Test::HasFatalFailure())
        return;
    placeStop(app, QStringLiteral("Activity 3"), QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria"));
    EXPECT_FALSE(app.shows(QStringLiteral("Final unloading: "))) << shown(app).toStdString();
    // Sofia dragged by its handle above Plovdiv.
    QWidget* handle = app.findNear(QStringLiteral("Activity 3"), QStringLiteral("Drag to reorder stop"));
    QWidget* second = app.find(QStringLiteral("Activity 2"));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(second, nullptr);
    app.drag(handle, handle->rect().center(), second, QPoint(second->width() / 2, 2));
    // 150.00 + 12.00 toll + 17.90 for the second unloading address.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Baumit billing price updated. Save the work order to keep the change."), kSlow))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Tariff for Plovdiv: transport 150.00 EUR + toll 12.00 EUR + extra stops 17.90 EUR = 179.90 EUR.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Total price (EUR): 179.90 EUR"))) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Baumit billing price updated. Save the work order to keep the change.")));
    app.screenshot(QStringLiteral("baumit-work-order-priced"));
    number = quorvane::testing::createTheWorkOrder(app);
    app.screenshot(QStringLiteral("baumit-work-order-saved"));
}

// The shown paste box of an order-table import named `name`.
QPlainTextEdit* pasteBox(const RealApp& app, const QString& name)
{
    for (QWidget* top : app.reachableWindows())
        if (auto* box = top->findChild<QPlainTextEdit*>(name); box && box->isVisible())
            return box;
    return nullptr;
}

// The loading day of the walk's orders, as the shippers' tables write it.
QString tableDay()
{
    return sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
}

// Baumit's transport list pasted from its e-mail into the import of the new-work-order options:
// two transport groups of the Yambol plant, one with two unloading points, each priced from the
// tariff and saved as a work order of its own.
void importABaumitTable(RealApp& app)
{
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Import Baumit table"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Import Baumit table"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Read table"), kSlow)) << shown(app).toStdString();
    // First a screenshot of last March's list, which the model (the fake) transcribes: its
    // orders show, without a tariff for their towns; the user changes the input to the list of today.
    QImage picture(QSize(600, 300), QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString screenshotPath = app.folder().filePath(QStringLiteral("baumit-list.png"));
    ASSERT_TRUE(picture.save(screenshotPath, "PNG"));
    app.click(QStringLiteral("Upload screenshot"));
    quorvane::testing::chooseFile(app, screenshotPath);
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 orders · 3 unloading stops"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Baumit price: no tariff price"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("baumit-screenshot-orders"));
    app.click(QStringLiteral("Change input"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("2 orders · 3 unloading stops"), kSlow)) << shown(app).toStdString();
    const QString day = tableDay();
    QGuiApplication::clipboard()->setText(QStringLiteral("Дата\tТранспортна група\tКлиент\tЗавод\tГрад\tНомер на ТС\n")
        + day + QStringLiteral("\t0457\tСтрой ООД\tЯМБОЛ\tСтара Загора\tCB1234AB\n")
        + day + QStringLiteral("\t0457\tМазилки ЕООД\tЯМБОЛ\tPlovdiv\tCB1234AB\n")
        + day + QStringLiteral("\t0458\tКъщи АД\tЯМБОЛ\tStara Zagora\tCB5678AB\n"));
    QPlainTextEdit* paste = pasteBox(app, QStringLiteral("baumitImportPaste"));
    ASSERT_NE(paste, nullptr) << shown(app).toStdString();
    app.click(paste);
    app.press(Qt::Key_V, Qt::ControlModifier);
    app.screenshot(QStringLiteral("baumit-table-pasted"));
    app.click(QStringLiteral("Read table"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 orders · 3 unloading stops"), kSlow)) << shown(app).toStdString();
    // Plovdiv after Stara Zagora: Plovdiv's tariff and the second stop's surcharge.
    EXPECT_TRUE(app.waitFor(QStringLiteral("Baumit price: 179.90 EUR"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Baumit price: 192.50 EUR"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-table-orders"));
    app.click(QStringLiteral("Save selected orders"));
    ASSERT_TRUE(messageShows(QStringLiteral("Imported 2 work orders."))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Read table"), kSlow)) << shown(app).toStdString();
    // Both on the work-order list, on their trucks, beside the one entered by hand.
    ASSERT_TRUE(app.waitFor(QStringLiteral("CB5678AB"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("CB1234AB")));
    // 179.90 EUR entered by hand, 179.90 and 192.50 EUR imported.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::shownAfter(app, QStringLiteral("Total Revenue")) == QStringLiteral("552.30 EUR"); },
        kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-table-imported"));
}

// Every cell of `sheet`, one line a row, for a failed check to name.
std::string sheetText(const SpreadsheetReadSheet& sheet)
{
    QStringList lines;
    for (const SpreadsheetReadCell& cell : sheet.cells)
        lines << QStringLiteral("%1,%2: %3").arg(cell.row).arg(cell.column).arg(cell.text);
    return lines.join(u'\n').toStdString();
}

// The sheets of the workbook the application opens next on the desktop; none when it opens none.
std::vector<SpreadsheetReadSheet> nextOpenedWorkbook(const quorvane::testing::UrlCapture& desktop, qsizetype& seen)
{
    const QString path = quorvane::testing::nextOpenedFile(desktop, seen);
    QFile written(path);
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")) && written.open(QIODevice::ReadOnly)) << path.toStdString();
    return written.isOpen() ? readSpreadsheet(written.readAll()) : std::vector<SpreadsheetReadSheet>();
}

// The row of `sheet` whose cell in `column` reads `text`; -1 when none.
int rowWith(const SpreadsheetReadSheet& sheet, int column, const QString& text)
{
    for (const SpreadsheetReadCell& cell : sheet.cells)
        if (cell.column == column && cell.text == text)
            return cell.row;
    return -1;
}

// The work order entered by hand invoiced from its detail, then the month's Baumit statement
// written from the invoice list and opened: its load with the price, VAT, toll and surcharge.
void baumitStatement(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    app.clickNear(QStringLiteral("Edit"), QStringLiteral("Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked work orders (1)"), kSlow)) << shown(app).toStdString();
    // Saved, the editor goes back to the work order's detail.
    const QString invoiceNumber = quorvane::testing::saveTheInvoiceAndGoBack(app, QStringLiteral("Create Debit Invoice"));
    ASSERT_FALSE(invoiceNumber.isEmpty());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();

    openTheInvoiceList(app);
    app.click(QStringLiteral("Baumit Excel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoiced Baumit loads by loading date, using the saved work-order prices and 20% VAT."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-statement-period"));
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Generate Excel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Excel file saved."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("1 invoiced loads"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("baumit-statement-saved"));
    const std::vector<SpreadsheetReadSheet> sheets = nextOpenedWorkbook(desktop, seen);
    ASSERT_EQ(sheets.size(), 1u);
    const SpreadsheetReadSheet& month = sheets[0];
    const int load = rowWith(month, 4, invoiceNumber);
    ASSERT_GE(load, 0) << sheetText(month);
    // 179.90 EUR without VAT, 215.88 with it, of which the toll 12.00 and the second address 17.90.
    for (const auto& [column, figure] : {std::pair{5, 179.90}, std::pair{6, 215.88}, std::pair{7, 12.0}, std::pair{8, 17.90}}) {
        const SpreadsheetReadCell* cell = month.cell(load, column);
        ASSERT_NE(cell, nullptr) << column << "\n" << sheetText(month);
        EXPECT_NEAR(cell->number, figure, 0.001) << column << "\n" << sheetText(month);
    }
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Generate Excel"), kSlow)) << shown(app).toStdString();
}

// Austroterm's price list from the invoice list's menu: a destination of the Sofia factory with
// its three prices.
void austrotermPriceList(RealApp& app)
{
    openTheInvoiceList(app);
    app.clickMenuEntry(QStringLiteral("Austroterm"), QStringLiteral("Austroterm tariffs"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sofia"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* add = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Add destination")));
        return add && add->isEnabled();
    }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.everyShownText().contains(QStringLiteral("Aytos"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("austroterm-tariffs-empty"));
    app.click(QStringLiteral("Add destination"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("40 m³ (one address, below 70 m³)"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Destination"), QStringLiteral("Plovdiv"));
    app.fill(QStringLiteral("40 m³ (one address, below 70 m³)"), QStringLiteral("210"));
    app.fill(QStringLiteral("80 m³ (one address, 70 m³ or more)"), QStringLiteral("260,5"));
    app.fill(QStringLiteral("80 m³ / two addresses"), QStringLiteral("290"));
    app.screenshot(QStringLiteral("austroterm-tariff-editor"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("40 m³ (one address, below 70 m³)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("210.00 / 260.50 / 290.00 EUR")); }, kSlow))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Plovdiv")));
    app.screenshot(QStringLiteral("austroterm-tariffs-one-destination"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Add destination"), kSlow)) << shown(app).toStdString();
}

// A work order for Austroterm from the Sofia factory to Plovdiv: the editor's suggestion from the
// tariff, applied to the price, and saved.
void austrotermWorkOrder(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create New Work Order"), kSlow)) << shown(app).toStdString();
    newWorkOrderFor(app, QStringLiteral("Austroterm"), QStringLiteral("Austroterm Sofia"), QStringLiteral("Plovdiv"));
    // 60 m³ of insulation boards: the price of a load below 70 m³.
    app.click(QStringLiteral("+  Add Goods"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Goods Type")));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("20"));
    app.click(QStringLiteral("▸ Dimensions & capacity\nOptional · volume is calculated from dimensions and quantity"));
    app.fill(QStringLiteral("Volume (m³)"), QStringLiteral("60"));
    app.clickNear(QStringLiteral("Goods Type"), QStringLiteral("Add Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Goods Type")));
    app.waitForAnswers();
    if (app.find(QStringLiteral("Assign goods to activity")))
        app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Assign goods to activity"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Austroterm tariff suggestion"), kSlow)) << shown(app).toStdString();
    // The picked town reads "4000 Plovdiv": the suggestion finds no tariff by that name and asks
    // for the destination, which the user chooses.
    ASSERT_TRUE(app.waitFor(QStringLiteral("No applicable tariff. Select a tariff destination or enter the agreed net price. "
                                           "Trips with more than two addresses need a manual price."), kSlow))
        << shown(app).toStdString();
    app.clickNear(QStringLiteral("Tariff destination (optional override)"), QStringLiteral("Automatic"));
    app.clickItem(QStringLiteral("Plovdiv"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* apply = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Apply tariff")));
        return apply && apply->isEnabled();
    }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Plovdiv · 60.000 m³ · 1 · 210.00 EUR"))) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Apply tariff")));
    app.screenshot(QStringLiteral("austroterm-work-order-suggestion"));
    app.click(QStringLiteral("Apply tariff"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total price (EUR): 210.00 EUR"), kSlow)) << shown(app).toStdString();
    QString number;
    number = quorvane::testing::createTheWorkOrder(app);
    app.screenshot(QStringLiteral("austroterm-work-order-saved"));
}

// The Austroterm workbook of the month, exported from the invoice list's menu and opened: the one
// work order with its price.
void austrotermExport(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    openTheInvoiceList(app);
    app.clickMenuEntry(QStringLiteral("Austroterm"), QStringLiteral("Austroterm Excel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Export Excel"), kSlow)) << shown(app).toStdString();
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Export Excel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 Items"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("austroterm-export"));
    const std::vector<SpreadsheetReadSheet> sheets = nextOpenedWorkbook(desktop, seen);
    ASSERT_EQ(sheets.size(), 1u);
    const SpreadsheetReadSheet& sheet = sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("Аустротерм"));
    EXPECT_EQ(sheet.text(0, 5), QStringLiteral("цена на услугата без ДДС"));
    ASSERT_NE(sheet.cell(1, 0), nullptr) << sheetText(sheet);
    EXPECT_DOUBLE_EQ(sheet.cell(1, 0)->number, 1) << sheetText(sheet);
    ASSERT_NE(sheet.cell(1, 5), nullptr) << sheetText(sheet);
    EXPECT_DOUBLE_EQ(sheet.cell(1, 5)->number, 210) << sheetText(sheet);
    EXPECT_EQ(sheet.rowCount(), 2) << sheetText(sheet);
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Export Excel"), kSlow)) << shown(app).toStdString();
}

// A picture of what shows, and every text of it in Bulgarian.
void inBulgarian(RealApp& app, const QString& shot)
{
    app.screenshot(shot);
    quorvane::testing::expectBulgarianOnly(app);
}

// Austroterm's order table pasted from its e-mail: the factory chosen, the order priced from the
// tariff and saved as a work order, loaded tomorrow.
void importAnAustrotermTable(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Import Austroterm table"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Import Austroterm table"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Read table"), kSlow)) << shown(app).toStdString();
    QGuiApplication::clipboard()->setText(QStringLiteral("Град\tПоръчка\tАдрес\tОбем\tФирма\tПалети\n"
                                                         "Plovdiv\t4700\tPlovdiv, ul. Lipa 3\t10\tStroy OOD\t4\n"));
    QPlainTextEdit* paste = pasteBox(app, QStringLiteral("austrotermImportPaste"));
    ASSERT_NE(paste, nullptr) << shown(app).toStdString();
    app.click(paste);
    app.press(Qt::Key_V, Qt::ControlModifier);
    app.click(QStringLiteral("Read table"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("4700"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("austroterm-table-read"));
    // The factory of the whole table, from the box that names it.
    app.click(QStringLiteral("Loading factory"));
    app.clickItem(QStringLiteral("Sofia"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv · 40 m³ (one address, below 70 m³) · 210.00 EUR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("austroterm-table-priced"));
    app.click(QStringLiteral("Save selected orders"));
    // Saved under its number; the street the fake geocoder does not know is left to review in the
    // work order, and the import stays open with its card until the user closes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Saved: ")); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Some stops need a date or address review in the work order."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("austroterm-table-saved"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Read table"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total Revenue"), kSlow)) << shown(app).toStdString();
    // 552.30 EUR of Baumit and twice 210.00 EUR of Austroterm.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::shownAfter(app, QStringLiteral("Total Revenue")) == QStringLiteral("972.30 EUR"); },
        kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("austroterm-table-imported"));
}

// In Bulgarian at the window's least width: both price lists, the Baumit editor and workbook
// import, the two period reports, and the two table imports, one of them given a table it cannot
// read.
void tariffsInBulgarianAt1024(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.click(QStringLiteral("Табло"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Тарифи Баумит"), kSlow)) << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("invoice-list-bg-narrow"));
    app.click(QStringLiteral("Тарифи Баумит"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Stara Zagora"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Ямбол")));
    EXPECT_TRUE(app.shows(QStringLiteral("Елин Пелин")));
    inBulgarian(app, QStringLiteral("baumit-tariffs-bg-narrow"));
    app.click(QStringLiteral("Добавяне на дестинация"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Дестинация (с район за селата)"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Дестинация (с район за селата)"), QStringLiteral("Stara Zagora"));
    app.fill(QStringLiteral("Основна транспортна цена (EUR)"), QStringLiteral("1.234"));
    // A name the plant has already, then an amount of three decimals: each refused, in Bulgarian.
    app.click(QStringLiteral("Запази"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Тази дестинация вече съществува за този начален град. Редактирайте тарифата ѝ.")))
        << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("baumit-destination-duplicate-bg-narrow"));
    app.fill(QStringLiteral("Дестинация (с район за селата)"), QStringLiteral("Kazanlak"));
    app.click(QStringLiteral("Запази"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Въведете неотрицателна сума в EUR с до два знака след запетаята или оставете празно.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Дестинация (с район за селата)"))) << "the editor stays open";
    inBulgarian(app, QStringLiteral("baumit-destination-editor-bg-narrow"));
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Дестинация (с район за селата)"), kSlow)) << shown(app).toStdString();

    // The template in Bulgarian, Plovdiv's price of today corrected on its sheet and imported: the
    // review asks to confirm the correction, then saves it.
    app.click(QStringLiteral("Изтегли шаблон"));
    const QString templatePath = app.folder().filePath(QStringLiteral("baumit-shablon.xlsx"));
    quorvane::testing::chooseFile(app, templatePath);
    ASSERT_TRUE(messageShows(QStringLiteral("Шаблонът за тарифи е записан."))) << shown(app).toStdString();
    QFile saved(templatePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(saved.readAll());
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Ямбол"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Елин Пелин"));
    EXPECT_EQ(sheets[2].name, QStringLiteral("Инструкции"));
    EXPECT_EQ(sheets[0].text(0, 0), QStringLiteral("Населено място"));
    SpreadsheetWorkbook filled;
    SpreadsheetSheet yambol = filled.addSheet(QStringLiteral("Ямбол"));
    for (int column = 0; column < 3; ++column)
        yambol.setText(0, column, sheets[0].text(0, column));
    yambol.setText(1, 0, QStringLiteral("Пловдив"));
    yambol.setNumber(1, 1, 155);
    yambol.setNumber(1, 2, 12);
    const QString filledPath = app.folder().write(QStringLiteral("baumit-ceni.xlsx"), filled.toBytes());
    app.click(QStringLiteral("Импорт от Excel"));
    quorvane::testing::chooseFile(app, filledPath);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Нови населени места: 0 · Нови датирани тарифи: 0 · Корекции за същата дата: 1 · Без промяна: 0"),
        kSlow)) << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("baumit-import-review-bg-narrow"));
    auto* apply = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Запиши тарифите")));
    ASSERT_NE(apply, nullptr) << shown(app).toStdString();
    EXPECT_FALSE(apply->isEnabled()) << "a correction waits for its confirmation";
    app.click(QStringLiteral("Потвърждавам замяната на съществуващите цени за същата дата Валидни от."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return apply->isEnabled(); }, kSlow)) << shown(app).toStdString();
    app.click(apply);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Запиши тарифите"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("167,00"), kSlow)) << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("baumit-tariffs-corrected-bg-narrow"));
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Добавяне на дестинация"), kSlow)) << shown(app).toStdString();

    // The two period reports, each written and opened again.
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Баумит Excel"));
    app.click(QStringLiteral("Генерирай Excel"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Excel файлът е запазен."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("1 фактурирани превоза"))) << shown(app).toStdString();
    EXPECT_EQ(nextOpenedWorkbook(desktop, seen).size(), 1u);
    inBulgarian(app, QStringLiteral("baumit-statement-bg-narrow"));
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Генерирай Excel"), kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(QStringLiteral("Аустротерм"), QStringLiteral("Аустротерм Excel"));
    app.click(QStringLiteral("Експорт в Excel"));
    // The order entered by hand, and the imported one when tomorrow is still in this month.
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    const int austrotermOrders = today.addDays(1).month() == today.month() ? 2 : 1;
    ASSERT_TRUE(app.waitFor(QString::number(austrotermOrders) + QStringLiteral(" Артикули"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(nextOpenedWorkbook(desktop, seen).size(), 1u);
    inBulgarian(app, QStringLiteral("austroterm-export-bg-narrow"));
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Експорт в Excel"), kSlow)) << shown(app).toStdString();

    app.clickMenuEntry(QStringLiteral("Аустротерм"), QStringLiteral("Тарифи Аустротерм"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Plovdiv"), kSlow)) << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("austroterm-tariffs-bg-narrow"));
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Тарифи Аустротерм"), kSlow)) << shown(app).toStdString();

    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    app.click(QStringLiteral("Добави"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Импорт на таблица Баумит"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Поставете редове от Баумит или качете снимка, прегледайте и запазете заявките.")))
        << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("new-work-order-ways-bg-narrow"));
    app.click(QStringLiteral("Импорт на таблица Баумит"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Прочети таблицата"), kSlow)) << shown(app).toStdString();
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t3"));
    QPlainTextEdit* paste = pasteBox(app, QStringLiteral("baumitImportPaste"));
    ASSERT_NE(paste, nullptr) << shown(app).toStdString();
    app.click(paste);
    app.press(Qt::Key_V, Qt::ControlModifier);
    app.click(QStringLiteral("Прочети таблицата"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Таблицата не може да бъде подготвена. Проверете колоните или снимката и опитайте отново."),
        kSlow)) << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("baumit-table-unreadable-bg-narrow"));
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Прочети таблицата"), kSlow)) << shown(app).toStdString();

    app.click(QStringLiteral("Добави"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Импорт на таблица Аустротерм"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Импорт на таблица Аустротерм"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Прочети таблицата"), kSlow)) << shown(app).toStdString();
    inBulgarian(app, QStringLiteral("austroterm-table-import-bg-narrow"));
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Прочети таблицата"), kSlow)) << shown(app).toStdString();
}

// The Baumit work order `number` edited in Bulgarian: its unloadings swapped, Sofia becomes the
// last one, which has no tariff; the user keeps the entered price and leaves without saving.
void baumitWorkOrderInBulgarian(RealApp& app, const QString& number)
{
    app.clickItem(number);
    app.click(QStringLiteral("Редактирай"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Дейност 3"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << shown(app).toStdString();
    QWidget* handle = app.findNear(QStringLiteral("Дейност 3"), QStringLiteral("Плъзнете, за да преместите спирката"));
    QWidget* second = app.find(QStringLiteral("Дейност 2"));
    ASSERT_NE(handle, nullptr) << shown(app).toStdString();
    ASSERT_NE(second, nullptr) << shown(app).toStdString();
    // Both in view on the narrow window: the handle, then the card it goes above.
    app.scrollIntoView(handle);
    app.scrollIntoView(second);
    app.drag(handle, handle->rect().center(), second, QPoint(second->width() / 2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Последно разтоварване: ")); }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Запази въведената цена"), kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("Запази въведената цена")));
    inBulgarian(app, QStringLiteral("baumit-work-order-no-tariff-bg-narrow"));
    app.click(QStringLiteral("Запази въведената цена"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Запази въведената цена"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Отказ"));
    app.waitForAnswers();
    if (app.find(QStringLiteral("Отхвърли промените")))
        app.click(QStringLiteral("Отхвърли промените"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Дейност 3"), kSlow)) << shown(app).toStdString();
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    baumitPriceList(app);
    baumitWorkbooks(app);
    QString priced;
    baumitWorkOrder(app, priced);
    importABaumitTable(app);
    baumitStatement(app, desktop, priced);
    austrotermPriceList(app);
    austrotermWorkOrder(app);
    austrotermExport(app, desktop);
    importAnAustrotermTable(app);
    tariffsInBulgarianAt1024(app, desktop);
    baumitWorkOrderInBulgarian(app, priced);
}

} // namespace
