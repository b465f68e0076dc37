// Steps that every walk through the real window starts with.
#pragma once

#include "RealApp.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <QStringList>
#include <QtGlobal>

class QCalendarWidget;
class QTableView;
class QWidget;

#include <functional>
#include <utility>

namespace quorvane::testing {

class UrlCapture;

// Generous: the local backend and the fakes answer on a loaded machine; a sanitizer build runs
// several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlow = 90000;
#else
inline constexpr int kSlow = 30000;
#endif

// A zone as a stop's time names it at a wall time of a day: Sofia's "EET (UTC+2)" or
// "EEST (UTC+3)", Berlin's "CET (UTC+1)" or "CEST (UTC+2)", as summer time runs then.
QString sofiaZoneAt(QDate day, QTime at);
QString berlinZoneAt(QDate day, QTime at);

// The file `path` chosen in the file dialog that the last click opened: its path typed where the
// dialog puts the focus, then Enter.
void chooseFile(RealApp& app, const QString& path);

// Runs `walk` with its first failed check ending it (every later step stands on the ones before
// it): a failed check is recorded already; anything else that comes out of the application's own
// event handling is a fault of its own. A picture shows where the walk stopped.
void walkThrough(RealApp& app, const std::function<void()>& walk);

// The text of a PDF file, through poppler; empty when it cannot be read.
QString pdfText(const QString& path);

// The cells' texts of the one sheet of the spreadsheet at `path`, each row's by column, keyed by
// row (0 the first); empty (and a failed check) when it cannot be read or holds no single sheet.
QHash<int, QStringList> spreadsheetRows(const QString& path);

// Waits for the application to open one more local file than `before` on the desktop; its path
// (empty when none opened in time), with `before` moved past it.
QString nextOpenedFile(const UrlCapture& desktop, qsizetype& before);

// The new user's sign-in, for a walk that signs out and back in.
struct JourneyAccount {
    QString email;
    QString password;
    // The company's VAT number, once startCompany has created it.
    QString vatNumber;
};

// What the sign-in, registration and onboarding screens show, in the language they are walked in.
struct SignUpTexts {
    QString login;
    QString createAnAccount;
    QString registerHeading;
    QString firstName;
    QString lastName;
    QString email;
    QString password;
    QString confirmPassword;
    QString createAccount;
    QString goToLogin;
    QString created;
    QString signIn;
    QString onboardingHeading;
    QString createCompany;
    QString settings;
    QString signOut;
    QString signOutQuestion;

    static SignUpTexts english();
    static SignUpTexts bulgarian();
};

// Sign Out in the settings, confirmed; ends on the sign-in screen.
void signOut(RealApp& app, const SignUpTexts& texts);

// Registers a new user with that name (at account.email when it is set), confirms the address
// through the outbox and signs in: ends on the onboarding's choice to join a company or create one.
void registerAccount(RealApp& app, JourneyAccount& account, const QString& firstName, const QString& lastName,
    const SignUpTexts& texts = SignUpTexts::english());

// Registers a new user, confirms the address through the outbox, signs in and creates the company
// from its VAT number: ends on the new company's dashboard.
void startCompany(RealApp& app, JourneyAccount& account);

// On the onboarding's choice (registerAccount), the company created from a new VAT number: ends
// on the new company's dashboard.
void createTheCompany(RealApp& app, JourneyAccount& account);

// The text shown right after the label `label` (a card's figure beside its caption); empty when
// the label does not show.
QString shownAfter(const RealApp& app, const QString& label);

// The texts the window shows after `label`, `count` of them; fewer when the label does not show.
QStringList shownAfterLabel(const RealApp& app, const QString& label, qsizetype count);

// Waits until the texts shown after `label` (shownAfterLabel) are `texts`.
void expectShownAfter(const RealApp& app, const QString& label, const QStringList& texts);

// The number a save gave the work order, as its message says it; empty while none shows.
QString savedWorkOrderNumber(const RealApp& app);

// Every text the window shows now, one line, for a failed check to name.
QString shown(const RealApp& app);

// Whether the window's message bar comes to show `text` (waits up to kSlow).
bool messageShows(const QString& text);

// On the payroll screen, `opener` ("Create Payroll", the empty list's; "Create Payroll Period") and
// the worker `name` chosen in its dialog, calculated: ends on the dialog's earnings breakdown.
void calculateAPayroll(RealApp& app, const QString& opener, const QString& name);

// What the office enters into a calculated payroll: the days worked and the kilometres checked,
// each with the line total it gives, the payroll's total after both, and the reason for the change.
struct PayrollEntry {
    QString days;
    QString daysLine;
    QString kilometres;
    QString kilometresLine;
    QString total;
    QString reason;
};

// The entry typed into the calculated payroll's dialog (its picture "payroll-entered"), then
// Create: ends back on the payroll screen once the dialog has gone.
void createThePayroll(RealApp& app, const PayrollEntry& entry);

// Signs in on the sign-in screen with the account's address and password: ends on the dashboard.
void signIn(RealApp& app, const JourneyAccount& account);

// A worker as the add-worker form takes one.
struct WorkerEntry {
    QString name;
    QString jobTitle;
    QString phone;
};

// The worker added from the dashboard's quick action "Add Worker" (the dashboard shown): ends once
// the dashboard counts `total` ("Total workers: 1"). The filled form's picture is `shot`, when given.
void addWorker(RealApp& app, const WorkerEntry& worker, const QString& total, const QString& shot = {});

// In the calendar that the last click opened, `day` (the 15th to the 22nd of its month, which the
// grid shows once whatever the month) picked as a person picks it: the year typed into the
// calendar's year box, the month from its month menu, then the day's cell; then Save. `shot` names the
// picture of the calendar. Ends once the calendar has closed.
void chooseDay(RealApp& app, QDate day, const QString& shot);

// An Iveco Daily truck of 2021 with the plate `plate`, added from the fleet as a user adds one;
// ends back on the fleet.
void addTruck(RealApp& app, const QString& plate);

// Once the messages shown in English have gone (as they would while the user reads them), the
// interface language Bulgarian, chosen in the settings' General section; ends on the settings in
// Bulgarian.
void chooseBulgarian(RealApp& app);

// Whether the window is drawn in the dark theme.
bool isDark(const RealApp& app);

// chooseBulgarian, and the window at its least width, 1024 px.
void inBulgarianAt1024(RealApp& app);

// A vehicle of `category` ("Truck", "Car", "Trailer") with the plate `plate` and the brand `brand`
// from the reference catalogue, added from the fleet as a user adds one: each choice is the text
// its box shows before, and the item picked in it. The filled form's picture is `shot`, when
// given. Ends back on the fleet.
using VehicleChoices = QList<std::pair<QString, QString>>;
void addVehicle(RealApp& app, const QString& plate, const QString& category, const QString& brand,
    const VehicleChoices& choices, const QString& shot = {});

// The page of the vehicle `plate`, opened from the fleet's list of vehicles: ends on the section it
// was left on, the overview the first time.
void openTruck(RealApp& app, const QString& plate);

// A customer added from the dashboard's quick action with its name, e-mail and VAT number (none
// typed when empty); ends once the dashboard tells it added.
void addCustomer(RealApp& app, const QString& name, const QString& email, const QString& vatNumber = {});

// A driver or a truck a carrier sends, kept on the carrier's profile.
struct CarrierDriver {
    QString name;
    QString phone;
};
struct CarrierTruck {
    QString plate;
    QString brand;
    QString model;
};

// The driver and the truck of the customer `carrier`, added as external ones on its profile from
// the customers' list; ends on the profile, showing both.
void carriersDriverAndTruck(RealApp& app, const QString& carrier, const CarrierDriver& driver, const CarrierTruck& truck);

// The company's first work order begun from the navigation: Transport, Work Orders (none yet), Add,
// Create New Work Order; ends in the new order's editor.
void beginTheFirstWorkOrder(RealApp& app);

// Create Work Order in the new order's editor, past the question about unassigned goods when it is
// asked: the number the save's message gives (empty when none shows in time). A message of an order
// saved `before` may still show: its number is not taken for this one's.
QString createTheWorkOrder(RealApp& app, const QStringList& before = {});

// Cancel in an editor titled `title`, the changes discarded when the user is asked: ends once the
// editor has gone.
void cancelWithoutSaving(RealApp& app, const QString& title);

// The transport order's PDF from the open detail's menu, after the question about unassigned goods
// when it is asked: the path the desktop opened (empty when none opened in time).
QString workOrderPdfFromTheDetail(RealApp& app, const UrlCapture& desktop);

// A stop's address as the user searches it: the text typed, then the entry picked among those
// offered.
struct StopChoice {
    QString typed;
    QString offered;
};

// + Add Activity in the editor until the stop `activity` ("Activity 3") shows. The form moves as the
// route's alternatives come in: a click that landed beside the button is made again, after closing
// what it opened instead (a stop's date and time).
void addActivity(RealApp& app, const QString& activity);

// The editor's two stops, each picked from what typing in its address search offers; ends once both
// addresses are checked.
void stopsAddressed(RealApp& app, const StopChoice& loading, const StopChoice& unloading);

// The editor's two stops (stopsAddressed), the loading on today's date without a time; ends once the
// appointment's dialog is closed.
void stopsOfToday(RealApp& app, const StopChoice& loading, const StopChoice& unloading);

// In the new order's editor, once its customers are read: the customer `customer` picked as its
// supplier, the truck `truck` and the stops of today from Sofia to Plovdiv (stopsOfToday).
void customersOrderOfToday(RealApp& app, const QString& customer, const QString& truck = QStringLiteral("CA 1234 AB"));

// The month calendar of the dialog that shows, once it shows; null when none shows in time.
QCalendarWidget* shownCalendar(const RealApp& app);

// Waits until the input that the label `label` names (RealApp::field) holds `text`.
void expectFieldText(const RealApp& app, const QString& label, const QString& text);
// Sofia's centre, where a walk's truck starts its day.
inline constexpr double kSofiaLat = 42.6977082;
inline constexpr double kSofiaLng = 23.3218675;

// The truck (RangeGPS vehicle 1001) stands at `lat`, `lng`, seen there `secondsAgo`, as the
// provider answers every position request from here on, the server's and the window's; the
// account's other vehicle stands in Varna.
void truckAt(RealApp& app, double lat, double lng, qint64 secondsAgo = 0);

// The company's RangeGPS account (the fake's) connected from the GPS entry, its vehicle CA1234AB
// matched to the fleet's truck "CA 1234 AB" (added before) and confirmed in the review; ends on
// that vehicle's details in the GPS vehicle list.
void connectGps(RealApp& app);

// The GPS entry on the dispatcher's full-HD screen (the window made 1600 px wide): the live map's
// wide layout, whose vehicle list beside the map holds the vehicles' rows.
void wideLiveMap(RealApp& app);

// The count on the notification bell's badge; empty while it shows none.
QString bellBadge(const RealApp& app);
// Waits (up to 75 s) until the bell's badge reads `count`.
void expectBadge(const RealApp& app, const QString& count);
// Clicks the bell and runs `inPanel` while its panel is up; a panel still up after it goes with
// Escape.
void withTheBellsPanel(RealApp& app, const std::function<void()>& inPanel);


// Clicks the shown button `text`, where a label with the same text shows too (a tile's caption, a
// dialog's title).
void clickButton(RealApp& app, const QString& text);

// Waits until the figure beside `label` reads `figure`.
void expectFigure(const RealApp& app, const QString& label, const QString& figure);

// Each of `parts` in the text of the PDF file at `path`, its runs of blanks read as one.
void expectInPdf(const QString& path, const QStringList& parts);

// The invoice list's Add, Invoice, then the kind `kind` entered by hand: ends in its editor, once
// the editor is ready for input (`question` is the kind's choice of how, `editor` its title).
void enterByHand(RealApp& app, const QString& kind, const QString& question, const QString& editor);

// A supplier's bill of one line at a price and a VAT rate.
struct SupplierBill {
    QString number;
    QString supplier;
    QString description;
    QString price;
    QString taxRate;
    // The total the editor shows for it ("EUR 360.00").
    QString total;
};

// The bill entered by hand from the open invoice list as a credit invoice, its filled editor's
// picture `shot`: ends back on the list, which shows it received.
void aSupplierBillByHand(RealApp& app, const SupplierBill& bill, const QString& shot);

// In an open credit- or debit-note editor, Add Item and the line of `quantity` x `price` described
// `description` given in its line dialog (its picture `shot`, when given); ends once the dialog has
// gone.
void addNoteLine(RealApp& app, const QString& description, const QString& quantity, const QString& price,
    const QString& shot = {});

// Save Invoice in the open editor of the new invoice `number`, told saved; then the invoice opened
// from the list again and its PDF made, past the question about the customer's missing details (the
// pictures "invoice-saved" and "invoice-pdf"): the path the desktop opened (empty, and a failed
// check, when none opened in time).
QString savedInvoicesPdf(RealApp& app, const UrlCapture& desktop, const QString& number);

// Finance, then Invoicing while the company has no invoice yet, then a debit invoice entered by
// hand: ends in its editor.
void aFirstDebitInvoiceByHand(RealApp& app);

// Gmail connected in the personal settings, the user's browser standing in as the test: the
// consent page approves at once and sends the browser back to the application's loopback port.
// Ends on the personal profile, told that Gmail is connected.
void connectGmail(RealApp& app, const UrlCapture& desktop);

// The invoice list's table as the user sees it; null while none shows.
QTableView* invoiceTable(const RealApp& app);

// Ticks the box at the start of the invoice list's row that shows `number`, brought up with the
// wheel first when it is below the shown part of the list.
void tickInvoiceRow(RealApp& app, const QString& number);

// Ticks the shown table's rows of `numbers` (tickInvoiceRow): ends once the selection bar counts
// `selected`.
void tickWorkOrders(RealApp& app, const QStringList& numbers, const QString& selected);

// A work order of today's from Sofia to Plovdiv for `customer` (added before), on the fleet's truck
// `truck` (picked among those its first seven characters offer), at `price` in `currency` (the
// editor's own currency, EUR, or one picked instead), begun from Transport, Work Orders and Add;
// saved: its number, as createTheWorkOrder gives it (the message of an order saved `before` may
// still show).
QString aWorkOrderOfToday(RealApp& app, const QString& customer, const QString& price, const QString& currency,
    const QStringList& before = {}, const QString& truck = QStringLiteral("CA 1234 AB"));

// The menu of the shown table's row that shows `text`, opened with a click of the right button on
// the row (brought up with the wheel first when it is below the shown part): ends once it shows.
void openRowMenu(RealApp& app, const QString& text);

// Rests the pointer on the point `at` of `widget` (scrolled into view first), as a person does to
// read what its tooltip says.
void hover(RealApp& app, QWidget* widget, QPoint at);

// The invoice number the automatic numbering gives the month's `n`th invoice (of today's month).
QString numberOfTheMonth(int n);

// The first shown text that starts with `prefix`; empty when none.
QString shownStartingWith(const RealApp& app, const QString& prefix);

// The invoice list's row `number` ticked alone and the selection bar's Attach Files clicked: ends
// in the dialog that takes the files.
void openTheAttachDialog(RealApp& app, const QString& number);

// Once the messages shown before have gone, as they would while the user reads them: they stand
// over the bottom of the window.
void messagesRead();

// Save Invoice in an editor titled `title` that was opened over another page (a work order's
// list or detail, the dashboard): ends back on that page once the editor has gone; the invoice's
// number, as the saved message tells it.
QString saveTheInvoiceAndGoBack(RealApp& app, const QString& title);

// The shown invoice list's row `number` opened in the editor (a sent invoice through its detail's
// Edit Invoice Details): ends once the editor shows, prepared.
void openFromTheInvoiceList(RealApp& app, const QString& number);

// Transport, Work Orders and the order `number` clicked in the list: ends on its detail, loaded.
void openTheWorkOrderFromTheList(RealApp& app, const QString& number);

// A photo of a sheet of paper on a dark desk with `text` at its top, as a phone takes one, saved
// as the PNG `name` in the run's folder: its path (empty, and a failed check, when not saved).
QString photoOfAPaper(const RealApp& app, const QString& name, const QString& text);

// The first work order of `driver` (a worker already), of today from Sofia to Plovdiv for the new
// supplier `supplier` on the fleet's truck `truck`, begun from Transport, Work Orders (none yet)
// and saved (its picture "work-order"), then completed from its detail's More (its picture
// "work-order-completed"): its number, empty (and a failed check) when none was given.
QString aCompletedWorkOrderOfToday(RealApp& app, const QString& supplier, const QString& truck, const QString& driver);

// The worker `name`'s page from People, Workers; Edit there, each of `fields` (label, value) typed
// into the form (its picture `shot`), then Save: ends on his page, told the worker is saved.
void editTheWorker(RealApp& app, const QString& name, const QList<std::pair<QString, QString>>& fields, const QString& shot);

// The worker `name`'s page from People, Workers; Assign truck there and the truck `plate` chosen
// and saved: ends on his page once the dialog has gone.
void assignTheTruck(RealApp& app, const QString& name, const QString& plate);

} // namespace quorvane::testing

namespace quorvane::testing {

// The work order `number`'s invoice, from its row's menu in the work-order list: saved under the
// month's `n`th number; the editor goes back to the list.
QString invoiceFromTheWorkOrderList(RealApp& app, const QString& number, int n);

// The open invoice paid in full through its payments panel: `amount` typed, what its header shows
// left to pay before (`balance`).
void payInFull(RealApp& app, const QString& amount, const QString& balance);

// Cancel in the open invoice's editor once it is done with what it was doing: ends once it has gone.
void closeTheInvoice(RealApp& app);

// The invoice list's Add, Note, and in the note type chooser the credit note entered by hand:
// ends in its editor.
void aCreditNoteByHand(RealApp& app);

} // namespace quorvane::testing
