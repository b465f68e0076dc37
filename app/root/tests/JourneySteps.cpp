/*
 * Drives the application through its screens as a user would, from registering and founding a
 * company to fleet, GPS, customers, work orders, invoices and payroll. A step finds its widgets by
 * the text they show, acts on them through RealApp and waits for the text that proves it done, so
 * the next one starts from a settled screen. What later steps need travels in JourneyAccount, in
 * returned numbers and in the caller's place in UrlCapture's list of opened links. Order counts:
 * the company comes after the account, and the GPS match needs its truck in the fleet. A failed
 * ASSERT leaves just the function it stands in; walkThrough turns it into an exception that ends
 * the walk, and elsewhere callers ask HasFatalFailure.
 */
#include "JourneySteps.h"

#include "core/spreadsheet/SpreadsheetReader.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "testing/PdfReadBack.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <vector>

namespace quorvane::testing {

namespace {
// The office's machine keeps Sofia's time, as the company's calendar days are Sofia's: set before
// the application starts and reads the system's zone, for every walk.
const bool walksKeepSofiaTime = [] {
    // The last argument, 1, replaces a TZ the machine has set already. On a runner in UTC, 23:00
    // is past midnight in Sofia, and the days the checks work out would differ from those of the
    // application. tzset makes the C library take up the new value.
    setenv("TZ", "Europe/Sofia", 1);
    tzset();
    return true;
}();
} // namespace

// With throw_on_failure set, a failed EXPECT throws just as a failed ASSERT does, through however
// many nested steps, so the walk ends at its first failure. The flag belongs to the whole process
// and is left false on the way out, so walks must not be nested: the inner one would switch it off
// for the outer.
void walkThrough(RealApp& app, const std::function<void()>& walk)
{
    GTEST_FLAG_SET(throw_on_failure, true);
    try {
        walk();
    } catch (const std::exception& error) {
        // A failed check is recorded already; anything else came out of the application's own
        // event handling, which is a fault of its own. The picture shows where the walk stopped.
        GTEST_FLAG_SET(throw_on_failure, false);
        // The flag is off by now on purpose: with it on, ADD_FAILURE would itself throw out of
        // this handler, and the picture below would not be taken.
        if (!::testing::Test::HasFailure())
            ADD_FAILURE() << "the application threw out of its event loop: " << error.what();
        app.screenshot(QStringLiteral("failed"));
    }
    GTEST_FLAG_SET(throw_on_failure, false);
}

// Filled by position: the strings must stand in the order of the struct's fields, here and in
// bulgarian(). Two of them swapped would still compile, all being QStrings, and show up as a click
// on the wrong text.
SignUpTexts SignUpTexts::english()
{
    return {QStringLiteral("Login"), QStringLiteral("Create an account"), QStringLiteral("Register"), QStringLiteral("First Name"),
        QStringLiteral("Last Name"), QStringLiteral("Email"), QStringLiteral("Password"), QStringLiteral("Confirm Password"),
        QStringLiteral("Create Account"), QStringLiteral("Go to Login"), QStringLiteral("Account created successfully!"),
        QStringLiteral("Sign In"), QStringLiteral("How do you want to continue?"), QStringLiteral("Create a new company"),
        QStringLiteral("Settings"), QStringLiteral("Sign Out"), QStringLiteral("Are you sure you want to sign out of your account?")};
}

// The link to the form and the button that sends it read the same in Bulgarian, where the English
// ones differ. registerAccount therefore waits for the form's heading after the link, before it
// fills anything in.
SignUpTexts SignUpTexts::bulgarian()
{
    return {QStringLiteral("Вход"), QStringLiteral("Създай акаунт"), QStringLiteral("Регистрация"), QStringLiteral("Име"),
        QStringLiteral("Фамилия"), QStringLiteral("Имейл"), QStringLiteral("Парола"), QStringLiteral("Потвърди парола"),
        QStringLiteral("Създай акаунт"), QStringLiteral("Към вход"), QStringLiteral("Акаунтът е създаден успешно!"),
        QStringLiteral("Влез"), QStringLiteral("Как искате да продължите?"), QStringLiteral("Създайте нова компания"),
        QStringLiteral("Настройки"), QStringLiteral("Изход"), QStringLiteral("Сигурни ли сте, че искате да излезете от акаунта си?")};
}

void signOut(RealApp& app, const SignUpTexts& texts)
{
    app.click(texts.settings);
    app.click(texts.signOut);
    ASSERT_TRUE(app.waitFor(texts.signOutQuestion));
    // The same words stand on the entry just clicked and on the question's button, so the click is
    // tied to the one near the question.
    app.clickNear(texts.signOutQuestion, texts.signOut);
    ASSERT_TRUE(app.waitFor(texts.login, kSlow)) << app.visibleTexts().join(u'|').toStdString();
}

// Starts on the login page and ends signed in, with the account asked to join or create a company;
// createTheCompany can go on from there. The e-mail and password are left in account, where signIn
// finds them for a later session. The caller may set the e-mail beforehand, while the password is
// overwritten.
void registerAccount(RealApp& app, JourneyAccount& account, const QString& firstName, const QString& lastName,
    const SignUpTexts& texts)
{
    // Register.
    ASSERT_TRUE(app.waitFor(texts.login, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("sign-in"));
    app.click(texts.createAnAccount);
    ASSERT_TRUE(app.waitFor(texts.registerHeading));
    // An address known beforehand (the one a colleague was invited at), else a new one.
    if (account.email.isEmpty())
        account.email = quorvane::testing::uniqueEmail(QStringLiteral("journey"));
    const QString email = account.email;
    const QString password = account.password = QStringLiteral("Journey-Secret-7");
    app.fill(texts.firstName, firstName);
    app.fill(texts.lastName, lastName);
    app.fill(texts.email, email);
    app.fill(texts.password, password);
    app.fill(texts.confirmPassword, password);
    app.screenshot(QStringLiteral("register"));
    app.click(texts.createAccount);
    // Registering is answered by the server, so the way to the login is waited for; the success
    // text belongs to the same screen and is then just looked at.
    ASSERT_TRUE(app.waitFor(texts.goToLogin, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(texts.created));
    app.screenshot(QStringLiteral("registered"));

    // Confirm through the e-mail in the outbox, as the browser opens its link.
    const QString confirmation = app.outboxLink(email, QStringLiteral("signup"));
    // Without the link the address stays unconfirmed, so the walk stops here, at the cause, and
    // not at the sign-in further down.
    ASSERT_FALSE(confirmation.isEmpty());
    app.followLink(confirmation);

    // Sign in: an account without a company is asked to join or create one.
    app.click(texts.goToLogin);
    ASSERT_TRUE(app.waitFor(texts.signIn));
    app.fill(texts.email, email);
    app.fill(texts.password, password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(texts.onboardingHeading, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(texts.createCompany));
    app.screenshot(QStringLiteral("onboarding"));
}

// The text of a PDF file, through poppler.
QString pdfText(const QString& path)
{
    // A file that cannot be opened gives an empty text, so a check for a part of it fails with a
    // readable message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Held in a variable so that the folder lasts until pdfToText has returned.
    const TempDir temp;
    return pdfToText(file.readAll(), temp);
}

// before is where the search starts and, on success, is moved past the file found, so that a
// second call gives the next one. With before = 2, a web address at 2 and a file at 3, the file is
// returned and before becomes 4. When nothing comes in time, before stays as it was.
QString nextOpenedFile(const UrlCapture& desktop, qsizetype& before)
{
    QString path;
    // None opened in time leaves the path empty, which the caller's check names.
    (void)QTest::qWaitFor([&] {
        for (qsizetype i = before; i < desktop.opened.size(); ++i)
            if (desktop.opened[i].isLocalFile()) {
                path = desktop.opened[i].toLocalFile();
                before = i + 1;
                return true;
            }
        return false;
    }, kSlow);
    return path;
}

void startCompany(RealApp& app, JourneyAccount& account)
{
    registerAccount(app, account, QStringLiteral("Vesela"), QStringLiteral("Dimova"));
    // Without this, a failed registration would go on to look for the VAT field on a page that has
    // none.
    if (::testing::Test::HasFatalFailure())
        return;
    createTheCompany(app, account);
}

// Needs the onboarding page that registerAccount ends on. The VAT number is BG2 and the last eight
// digits of the clock in milliseconds, padded with zeros: 1700000012345 leaves 12345 and gives
// BG200012345. Walks run one after another thus get different numbers; the eight digits come round
// again after some 28 hours.
void createTheCompany(RealApp& app, JourneyAccount& account)
{
    // The company from its VAT number: VIES (the fake) fills in its name and address.
    const QString vat = QStringLiteral("BG2%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
    account.vatNumber = vat;
    app.fill(QStringLiteral("EU VAT number"), vat);
    app.click(QStringLiteral("Validate and create"));
    // The new company lands on its dashboard, with nothing in it yet.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total customers: 0")));
    app.screenshot(QStringLiteral("company-dashboard"));
}

// Takes a value to be the text listed straight after its label, so it leans on the order of
// visibleTexts. For Net|100.00|VAT|20.00 the label VAT gives 20.00. The label must be the whole
// text and its first occurrence counts; one that is absent or last gives an empty string. It looks
// once and does not wait.
QString shownAfter(const RealApp& app, const QString& label)
{
    const QStringList texts = app.visibleTexts();
    const qsizetype at = texts.indexOf(label);
    return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
}

QStringList shownAfterLabel(const RealApp& app, const QString& label, qsizetype count)
{
    const QStringList texts = app.visibleTexts();
    const qsizetype at = texts.indexOf(label);
    // An absent label has to be caught first: at is -1 then, and mid(0, count) would return the
    // screen's first texts as if they followed it. Near the end of the list mid gives fewer than
    // count.
    return at < 0 ? QStringList() : texts.mid(at + 1, count);
}

void expectShownAfter(const RealApp& app, const QString& label, const QStringList& texts)
{
    // Kept outside the wait so that the failure message can tell what was read last. The whole
    // list is compared, in order, so the wait goes on until all the values are there together; an
    // empty list of expected texts passes at once, label or not.
    QStringList read;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (read = shownAfterLabel(app, label, texts.size())) == texts; }, kSlow))
        << label.toStdString() << ": " << read.join(u'|').toStdString() << " where " << texts.join(u'|').toStdString()
        << " is expected\n" << shown(app).toStdString();
}

// Looks once and does not wait; createTheWorkOrder calls it again and again. The pattern takes the
// whole text, with a number of six digits, a dash and five digits, such as 123456-00042, and the
// first message that fits wins.
QString savedWorkOrderNumber(const RealApp& app)
{
    static const QRegularExpression saved(QStringLiteral("^Work order (\\d{6}-\\d{5}) saved successfully$"));
    for (const QString& text : app.visibleTexts())
        if (const QRegularExpressionMatch m = saved.match(text); m.hasMatch())
            return m.captured(1);
    return {};
}

// The whole screen on one line, meant for failure messages. What is streamed into a gtest check is
// evaluated when the check fails, so the passing ones do not pay for it.
QString shown(const RealApp& app)
{
    return app.visibleTexts().join(u'|');
}

// Compares the whole message, line breaks included, and records no failure of its own: the caller
// has to check the result. A host not yet there counts as not yet shown.
bool messageShows(const QString& text)
{
    return QTest::qWaitFor([&] {
        const MessageHost* host = MessageHost::appHost();
        return host && host->currentText() == text;
    }, kSlow);
}

// opener is the text of the button that leads to the payroll form, name the worker as the list
// offers him. Ends with the earnings laid out, where createThePayroll takes over.
void calculateAPayroll(RealApp& app, const QString& opener, const QString& name)
{
    clickButton(app, opener);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select a worker and calculate earnings before saving payroll."))) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Select Worker")));
    app.clickItem(name);
    // Calculate waits for the worker's rates.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* calculate = app.find(QStringLiteral("Calculate"));
        return calculate && calculate->isEnabled();
    }, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Calculate"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Earnings Breakdown"), kSlow)) << shown(app).toStdString();
}

// Goes on from calculateAPayroll. daysLine, kilometresLine and total are texts the caller has
// worked out, exactly as the screen writes them. Each figure's line is awaited before the next
// step, so a wrong calculation stops at the figure that caused it and not at the total.
void createThePayroll(RealApp& app, const PayrollEntry& entry)
{
    app.fill(QStringLiteral("days · Quantity"), entry.days);
    ASSERT_TRUE(app.waitFor(entry.daysLine)) << shown(app).toStdString();
    // Without distance evidence the kilometres stay empty until the user enters those he checked,
    // and a changed figure asks for its reason.
    app.fill(QStringLiteral("KM · Quantity"), entry.kilometres);
    ASSERT_TRUE(app.waitFor(entry.kilometresLine)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(entry.total)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Reason for manual adjustment"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Reason for manual adjustment"), entry.reason);
    app.screenshot(QStringLiteral("payroll-entered"));
    app.click(QStringLiteral("Create"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Payroll period created"), kSlow)) << shown(app).toStdString();
    // The message alone does not show that the form has closed, and a following step would click
    // into it.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select Worker"), kSlow)) << shown(app).toStdString();
}

// For an account that has a company already, as it expects to land on the dashboard; one without a
// company gets the onboarding page, which registerAccount handles itself. The labels are the
// English ones.
void signIn(RealApp& app, const JourneyAccount& account)
{
    ASSERT_TRUE(app.waitFor(QStringLiteral("Email"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Email"), account.email);
    app.fill(QStringLiteral("Password"), account.password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
}

// total is the text the page shows once the new worker is counted in. It has to differ from what
// stood there before, or the last wait would pass at once and prove nothing. An empty shot means
// no picture.
void addWorker(RealApp& app, const WorkerEntry& worker, const QString& total, const QString& shot)
{
    app.click(QStringLiteral("Add Worker"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter worker name"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Name"), worker.name);
    app.fill(QStringLiteral("Job Title"), worker.jobTitle);
    app.fill(QStringLiteral("Phone"), worker.phone);
    if (!shot.isEmpty())
        app.screenshot(shot);
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(total, kSlow)) << shown(app).toStdString();
}

// The caller has opened the dialog that holds the calendar; this picks the day, saves and waits
// for it to close.
void chooseDay(RealApp& app, QDate day, const QString& shot)
{
    // The dialog may delete itself, calendar and all, once it has closed.
    const QPointer<QCalendarWidget> grid = shownCalendar(app);
    ASSERT_NE(grid, nullptr) << shown(app).toStdString();
    // When the dialog opens on the wanted day there is nothing to pick, and saving is enough.
    if (grid->selectedDate() != day) {
        // The year first: the month menu offers only the months of the shown year that the
        // calendar's first and last days let in.
        if (grid->yearShown() != day.year()) {
            app.click(QString::number(grid->yearShown()));
            // Selects the old year so that typing replaces it; otherwise the new digits would be
            // added to it.
            app.press(Qt::Key_A, Qt::ControlModifier);
            app.type(QString::number(day.year()));
            app.press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->yearShown() == day.year(); }, kSlow)) << shown(app).toStdString();
        }
        // The month button and its menu are found by their English names, so this step belongs to
        // a walk in the English interface.
        const QLocale english(QLocale::English);
        if (grid->monthShown() != day.month())
            app.clickMenuEntry(english.standaloneMonthName(grid->monthShown()), english.standaloneMonthName(day.month()));
        // The day is clicked by its number alone, so the right month's page has to be shown first;
        // on the old page the same number would mean another date.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->monthShown() == day.month() && grid->yearShown() == day.year(); }, kSlow));
        app.clickItem(QString::number(day.day()));
    }
    app.screenshot(shot);
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid || !grid->isVisible(); }, kSlow)) << shown(app).toStdString();
}

// The brand, model and year are fixed. connectGps expects this brand and model in its review line,
// so a change here has to be made there too.
void addTruck(RealApp& app, const QString& plate)
{
    addVehicle(app, plate, QStringLiteral("Truck"), QStringLiteral("Iveco"),
        {{QStringLiteral("Select the vehicle's model"), QStringLiteral("Daily")}, {QStringLiteral("Select year"), QStringLiteral("2021")}});
}

void openTruck(RealApp& app, const QString& plate)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("Vehicles"));
    ASSERT_TRUE(app.waitFor(plate, kSlow));
    app.doubleClickItem(plate);
    // The page's sections, on the one it was left on (the overview at first).
    ASSERT_TRUE(app.waitFor(QStringLiteral("3D model"), kSlow)) << shown(app).toStdString();
}

// choices are pairs of a box's text and the entry to take from it. They are worked through in the
// order given, after the brand, so a box that depends on an earlier one has to come later in the
// list.
void addVehicle(RealApp& app, const QString& plate, const QString& category, const QString& brand,
    const VehicleChoices& choices, const QString& shot)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    // Below 1200 px the action shows its plus alone, its name in the tooltip.
    app.click(app.window().width() < 1200 ? QStringLiteral("+") : QStringLiteral("+ Add Vehicle"));
    app.fill(QStringLiteral("Plate Number"), plate);
    app.click(QStringLiteral("Select the vehicle category"));
    app.clickItem(category);
    // The brand from the reference catalogue (the fake's), picked from what typing offers.
    app.fill(QStringLiteral("Search brands..."), brand.left(3));
    // Three letters were typed, so the full name can come from nothing but the offered list.
    app.clickItem(brand);
    for (const auto& [box, item] : choices) {
        app.click(box);
        app.clickItem(item);
    }
    if (!shot.isEmpty())
        app.screenshot(shot);
    // One form for every category: a trailer is added with "Add truck" too.
    app.click(QStringLiteral("Add truck"));
    // Back on the fleet page means the form was accepted; that the new plate is listed is left to
    // a later step such as openTruck.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management"), kSlow)) << shown(app).toStdString();
}

// The company's GPS account from the GPS entry: its vehicles on the live map, the one whose plate
// is the fleet truck's matched to it, both in the vehicle list, the matched one's details.
void customersOrderOfToday(RealApp& app, const QString& customer, const QString& truck)
{
    // The work order form has to be open already; aWorkOrderOfToday, for one, opens it first.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search shippers"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Search or type new Supplier name"));
    app.clickItem(customer);
    // Seven characters are enough for the list to offer the truck: CA 1234 AB is typed as CA 1234,
    // and the whole plate is then picked.
    app.fill(QStringLiteral("Truck plate number"), truck.left(7));
    app.clickItem(truck);
    stopsOfToday(app, {QStringLiteral("Sofia"), QStringLiteral("Sofia, Bulgaria")}, {QStringLiteral("Plovdiv"), QStringLiteral("Plovdiv, Bulgaria")});
}

// Changes what the GPS fake answers from its next request on; the map follows when the application
// asks again. With secondsAgo = 600 the position is ten minutes old. Vehicle 1001 is the one that
// moves, while 1003 stays at its fixed place, but both carry the same time.
void truckAt(RealApp& app, double lat, double lng, qint64 secondsAgo)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    app.fakes().rangeGps().answerPositionsOf(QString::fromLatin1(RangeGpsFake::kUser),
        RangeGpsFake::positionsAnswer({{QStringLiteral("1001"), lat, lng, now}, {QStringLiteral("1003"), 43.2141, 27.9147, now}}));
}

// Needs the truck with the plate CA 1234 AB in the fleet beforehand, as addTruck makes it; without
// it there is no match to confirm. Ends on the details of the linked vehicle.
void connectGps(RealApp& app)
{
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Connect your GPS"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("gps-connect"));
    app.fill(QStringLiteral("Username"), QString::fromLatin1(RangeGpsFake::kUser));
    app.fill(QStringLiteral("Password"), QString::fromLatin1(RangeGpsFake::kPassword));
    app.fill(QStringLiteral("Name (optional)"), QStringLiteral("Main fleet"));
    app.click(QStringLiteral("Connect RangeGPS"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add GPS"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("gps-connected"));

    // The match with the fleet's truck waits for review in the header.
    app.click(QStringLiteral("Review GPS to Fleet matches"));
    // The GPS side writes the plate without blanks, CA1234AB, so this line also shows that the two
    // spellings are matched.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Selected truck: CA 1234 AB • Iveco • Daily"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Exact suggestion")));
    app.screenshot(QStringLiteral("gps-review"));
    app.click(QStringLiteral("Confirm matches (1)"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked 1 GPS vehicle(s) to Fleet."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Review GPS to Fleet matches")));
    app.screenshot(QStringLiteral("gps-linked"));

    app.clickItem(QStringLiteral("Vehicles"));
    // Both of the account's vehicles are listed, the linked one and the one without a truck in the
    // fleet.
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 vehicles"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Address: Near Sofia, BG")));
    app.screenshot(QStringLiteral("gps-vehicles"));
    app.click(QStringLiteral("CA1234AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Back to all vehicles"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Main fleet"), QStringLiteral("Fuel Level (%)"), QStringLiteral("Odometer: 123 457 km")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("gps-selected"));
}

void wideLiveMap(RealApp& app)
{
    app.window().resize(1600, 900);
    // A resize may take effect after the call returns, so the width is awaited before the page is
    // opened; otherwise the click could go by the old layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == 1600; }, kSlow)) << app.window().width();
    app.click(QStringLiteral("GPS"));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
}

// Empty when no badge is visible, so expectBadge with an empty count checks that the bell shows
// none.
QString bellBadge(const RealApp& app)
{
    // The navigation keeps a bell for its narrow form and one for its wide form: the one shown.
    for (auto* badge : app.window().findChildren<QLabel*>(QStringLiteral("notificationBellBadge")))
        if (badge->isVisible())
            return badge->text();
    return {};
}

// Has a limit of its own, 75 seconds, in place of kSlow. count is compared as text, exactly as the
// badge writes it.
void expectBadge(const RealApp& app, const QString& count)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return bellBadge(app) == count; }, 75000))
        << "the bell's badge reads \"" << bellBadge(app).toStdString() << "\" where \"" << count.toStdString() << "\" is due";
}

// Runs inPanel while the bell's panel is open and sees to it that no popup is left over the page.
// The steps in inPanel may close the panel themselves.
void withTheBellsPanel(RealApp& app, const std::function<void()>& inPanel)
{
    QToolButton* bell = nullptr;
    for (auto* button : app.window().findChildren<QToolButton*>(QStringLiteral("notificationBell")))
        if (button->isVisible())
            bell = button;
    ASSERT_NE(bell, nullptr);
    app.click(bell);
    // Any popup could be the active one, so the panel is told by its object name.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* popup = QApplication::activePopupWidget();
        return popup && popup->objectName() == QLatin1String("notificationPanel");
    }, kSlow)) << shown(app).toStdString();
    inPanel();
    // Asked again after inPanel, as the panel may be gone by now. Escape goes to the popup itself,
    // whatever has the focus.
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kSlow));
}

// For a text that a label or heading may carry as well as the button: of all the widgets with that
// text the first real button is taken.
void clickButton(RealApp& app, const QString& text)
{
    QAbstractButton* button = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The cast is stored on each try, so button is null again after a widget that is none, and
        // holds the right one when the wait ends well.
        for (QWidget* widget : app.findAll(text))
            if ((button = qobject_cast<QAbstractButton*>(widget)))
                return true;
        return false;
    }, kSlow)) << text.toStdString() << " is no button on screen:\n" << shown(app).toStdString();
    app.click(button);
}

// An empty vatNumber leaves the field untouched. A customer saved that way is what
// savedInvoicesPdf counts on, since it expects to be asked about the missing details.
void addCustomer(RealApp& app, const QString& name, const QString& email, const QString& vatNumber)
{
    app.click(QStringLiteral("Add Customer"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer Name"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Customer Name"), name);
    app.fill(QStringLiteral("Email"), email);
    if (!vatNumber.isEmpty())
        app.fill(QStringLiteral("VAT Number"), vatNumber);
    app.click(QStringLiteral("Add"));
    // The form closes once the customer is saved (a refused value keeps it open).
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Customer Name"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Customer added successfully"), kSlow)) << shown(app).toStdString();
}

// The carrier must be among the customers already. Its profile gets the driver first and then the
// truck, through the same steps, as the two forms differ just in their fields.
void carriersDriverAndTruck(RealApp& app, const QString& carrier, const CarrierDriver& driver, const CarrierTruck& truck)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("All Customers"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(carrier, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("customers"));
    app.clickItem(carrier);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saved Drivers"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("carrier-profile"));
    // Each added as an external one: its first field takes the focus as the form opens (a user who
    // sees no caret there clicks it), the next ones are reached with Tab.
    const auto addExternal = [&app](const QString& list, const QString& button, const QStringList& values, const QString& shot) {
        // Both lists stand on one page, so the button is looked for near its own list's heading.
        app.clickNear(list, button);
        ASSERT_TRUE(app.waitFor(QStringLiteral("External"), kSlow)) << shown(app).toStdString();
        app.click(QStringLiteral("External"));
        const auto caretInAField = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };
        if (!QTest::qWaitFor(caretInAField, 5000)) {
            QWidget* form = QApplication::activeModalWidget();
            QLineEdit* first = form ? form->findChild<QLineEdit*>() : nullptr;
            ASSERT_NE(first, nullptr) << shown(app).toStdString();
            app.click(first);
            ASSERT_TRUE(QTest::qWaitFor(caretInAField, kSlow)) << shown(app).toStdString();
        }
        // No Tab before the first value, as the caret is in its field by now. The values must
        // therefore follow the form's tab order: name and phone for a driver, plate, brand and
        // model for a truck.
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                app.press(Qt::Key_Tab);
            app.type(values[i]);
        }
        app.screenshot(shot);
        app.click(QStringLiteral("Add"));
        ASSERT_TRUE(app.waitFor(values.first(), kSlow)) << shown(app).toStdString();
    };
    addExternal(QStringLiteral("Saved Drivers"), QStringLiteral("Add driver"), {driver.name, driver.phone}, QStringLiteral("carrier-driver"));
    addExternal(QStringLiteral("Saved Trucks"), QStringLiteral("Add truck"), {truck.plate, truck.brand, truck.model},
        QStringLiteral("carrier-truck"));
}

// For a company without any work order, as it waits for the empty list's text; aWorkOrderOfToday
// takes the same way without that condition. Leaves the new order's form open.
void beginTheFirstWorkOrder(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No trips yet"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Create New Work Order"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Work Order"), kSlow)) << shown(app).toStdString();
}

// Saves the open form and returns the number given to it. before holds the numbers of the orders
// saved earlier in the walk.
QString createTheWorkOrder(RealApp& app, const QStringList& before)
{
    app.click(QStringLiteral("Create Work Order"));
    // Two outcomes are possible: the question about goods not assigned, or the form closing at
    // once. Waiting for either avoids sitting out the whole limit for a question that does not
    // come.
    const auto savedOrAsked = [&] { return app.find(QStringLiteral("No assigned goods")) != nullptr || !app.find(QStringLiteral("Add Work Order")); };
    EXPECT_TRUE(QTest::qWaitFor(savedOrAsked, kSlow)) << shown(app).toStdString();
    if (app.find(QStringLiteral("No assigned goods")))
        app.click(QStringLiteral("Continue"));
    QString number;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        number = savedWorkOrderNumber(app);
        // The message of an earlier save may still be on screen and would be read as this one's,
        // so a number already in before does not count.
        return !number.isEmpty() && !before.contains(number);
    }, kSlow)) << shown(app).toStdString();
    return number;
}

// title is the heading of the editor to be left. The question about discarding comes up for a form
// with changes, so it is answered if it is there and passed over if not.
void cancelWithoutSaving(RealApp& app, const QString& title)
{
    app.click(QStringLiteral("Cancel"));
    app.waitForAnswers();
    if (app.find(QStringLiteral("Discard Changes")))
        app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitUntilGone(title, kSlow)) << shown(app).toStdString();
}

QString workOrderPdfFromTheDetail(RealApp& app, const UrlCapture& desktop)
{
    // Taken before the click, so that a file opened straight away is still counted as new, while
    // those of earlier steps are not.
    qsizetype seen = desktop.opened.size();
    app.clickNear(QStringLiteral("Activity Timeline"), QStringLiteral("More"));
    app.clickItem(QStringLiteral("Generate PDF"));
    // Asked about the unassigned goods first, as before the save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("No assigned goods")) || desktop.opened.size() > seen; }, kSlow))
        << shown(app).toStdString();
    if (app.find(QStringLiteral("No assigned goods")))
        app.click(QStringLiteral("Continue"));
    return nextOpenedFile(desktop, seen);
}

// activity is the text the new activity shows, such as Activity 3. A round that does not bring it
// up within three seconds is tried again until kSlow is over.
void addActivity(RealApp& app, const QString& activity)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The time dialog may still be open from the stop before and would stand in the way of the
        // button, so it is closed first; if it does not go, the round starts anew.
        if (app.shows(QStringLiteral("Select time type"))) {
            app.press(Qt::Key_Escape);
            if (!app.waitUntilGone(QStringLiteral("Select time type")))
                return false;
        }
        app.click(QStringLiteral("+  Add Activity"));
        return app.waitFor(activity, 3000);
    }, kSlow)) << shown(app).toStdString();
}

// Expects a form with two activities, the first for loading and the second for unloading.
void stopsAddressed(RealApp& app, const StopChoice& loading, const StopChoice& unloading)
{
    // Both address fields have the same label; the activity's name tells them apart. The typed
    // text just brings up the offers, and the one picked is what counts as the address.
    app.fill(QStringLiteral("Search for address"), loading.typed, QStringLiteral("Activity 1"));
    app.clickItem(loading.offered);
    app.fill(QStringLiteral("Search for address"), unloading.typed, QStringLiteral("Activity 2"));
    app.clickItem(unloading.offered);
    // The addresses are still being checked after they are picked, so the form is not settled
    // until this notice has gone for both.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Checking address…"), kSlow)) << shown(app).toStdString();
}

// Puts a date on the first stop and leaves the second without one. No day is chosen in the dialog:
// it is saved with the day it opens on.
void stopsOfToday(RealApp& app, const StopChoice& loading, const StopChoice& unloading)
{
    stopsAddressed(app, loading, unloading);
    if (::testing::Test::HasFatalFailure())
        return;
    app.clickNear(QStringLiteral("Activity 1"), QStringLiteral("Set date and time"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Select time type"))) << shown(app).toStdString();
    app.click(QStringLiteral("Date only"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select time type"))) << shown(app).toStdString();
}

// Looks through every reachable window, since the calendar sits in a dialog with a window of its
// own.
QCalendarWidget* shownCalendar(const RealApp& app)
{
    QCalendarWidget* grid = nullptr;
    // None in time leaves it null, which the caller's check names.
    (void)QTest::qWaitFor([&] {
        for (QWidget* top : app.reachableWindows())
            if ((grid = top->findChild<QCalendarWidget*>()) && grid->isVisible())
                return true;
        // The loop may have ended on a calendar that is hidden; cleared here, it is not returned
        // when time runs out.
        grid = nullptr;
        return false;
    }, kSlow);
    return grid;
}

void expectFieldText(const RealApp& app, const QString& label, const QString& text)
{
    QString read;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Read through the property so that the kind of input does not matter, as long as it has
        // one named text, as a line edit does; a widget without it reads as empty.
        QWidget* input = app.field(label);
        return input && (read = input->property("text").toString()) == text;
    }, kSlow)) << label.toStdString() << ": " << read.toStdString() << " where " << text.toStdString() << " is expected\n"
               << shown(app).toStdString();
}

// Like expectShownAfter for a single value. An empty figure also passes where the label is absent,
// as shownAfter gives an empty string for both.
void expectFigure(const RealApp& app, const QString& label, const QString& figure)
{
    QString read;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (read = shownAfter(app, label)) == figure; }, kSlow))
        << label.toStdString() << ": " << read.toStdString() << " where " << figure.toStdString() << " is expected\n"
        << shown(app).toStdString();
}

// Parts have to be written with single blanks, even across a line break of the page: a total
// followed by EUR on the next line is looked for as 120.00 EUR. A file that cannot be read has an
// empty text, so every part is reported.
void expectInPdf(const QString& path, const QStringList& parts)
{
    // The PDF's text runs its columns into one line each; single blanks keep the checks readable.
    const QString text = pdfText(path).simplified();
    for (const QString& part : parts)
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in " << path.toStdString() << ":\n" << text.toStdString();
}

// Starts where the Add menu is shown and ends in the empty editor. question and editor are the
// texts that go with kind; waiting for the question shows that the kind was taken before Manual
// Entry is clicked.
void enterByHand(RealApp& app, const QString& kind, const QString& question, const QString& editor)
{
    app.clickMenuEntry(QStringLiteral("Add"), QStringLiteral("Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of invoice do you want to create?"), kSlow)) << shown(app).toStdString();
    app.click(kind);
    ASSERT_TRUE(app.waitFor(question, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Manual Entry"));
    ASSERT_TRUE(app.waitFor(editor, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Preparing invoice..."), kSlow)) << shown(app).toStdString();
}

// The bill keeps the supplier's own number, typed in, where the office's own invoices are numbered
// by the application. The quantity is fixed at 1, so total is the price with its tax: 100 at 20
// per cent makes 120, written as the form shows it.
void aSupplierBillByHand(RealApp& app, const SupplierBill& bill, const QString& shot)
{
    enterByHand(app, QStringLiteral("Credit Invoice"), QStringLiteral("How do you want to create the credit invoice?"),
        QStringLiteral("Create Credit Invoice"));
    app.fill(QStringLiteral("Invoice Number"), bill.number);
    app.fill(QStringLiteral("Business"), bill.supplier);
    app.fill(QStringLiteral("Description"), bill.description);
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), bill.price);
    app.fill(QStringLiteral("Tax Rate:"), bill.taxRate);
    // Awaited before the save, so that the picture and the saved bill hold the finished
    // calculation.
    ASSERT_TRUE(app.waitFor(bill.total, kSlow)) << shown(app).toStdString();
    app.screenshot(shot);
    app.click(QStringLiteral("Save Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(bill.number, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Received"))) << shown(app).toStdString();
}

// Adds one line to the open note and can be called again for the next, as it returns when the
// line's dialog has closed. An empty shot means no picture.
void addNoteLine(RealApp& app, const QString& description, const QString& quantity, const QString& price, const QString& shot)
{
    app.click(QStringLiteral("Add Item"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Line Item"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Description"), description);
    app.fill(QStringLiteral("Quantity"), quantity);
    app.fill(QStringLiteral("Unit Price"), price);
    if (!shot.isEmpty())
        app.screenshot(shot);
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Add Line Item"), kSlow)) << shown(app).toStdString();
}

// Takes the filled editor of a new invoice, saves it, opens it again from the list and returns the
// path of its PDF. number is the one the caller expects, as numberOfTheMonth gives it.
QString savedInvoicesPdf(RealApp& app, const UrlCapture& desktop, const QString& number)
{
    app.click(QStringLiteral("Save Invoice"));
    // ASSERT returns without a value and so cannot stand in a function that returns a QString. The
    // checks are put in a lambda called at once, and the question below it tells whether they all
    // passed.
    [&] {
        ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice %1 saved successfully").arg(number), kSlow)) << shown(app).toStdString();
        ASSERT_TRUE(app.waitForAnswers());
        app.screenshot(QStringLiteral("invoice-saved"));
        app.doubleClickItem(number);
        ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    }();
    if (::testing::Test::HasFatalFailure())
        return {};
    // Counted after the save, right before the PDF is asked for, so that nextOpenedFile passes
    // over whatever was opened earlier.
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Generate & Save as PDF"));
    // The customer has no address or VAT number: the user is told, and generates it anyway.
    if (!app.waitFor(QStringLiteral("Generate anyway"), kSlow)) {
        ADD_FAILURE() << "not asked about the customer's details: " << shown(app).toStdString();
        return {};
    }
    app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-pdf"));
    return pdf;
}

// For a company without invoices, as it waits for the empty list. Ends in the empty editor; once
// that is filled in, savedInvoicesPdf can go on from it.
void aFirstDebitInvoiceByHand(RealApp& app)
{
    app.click(QStringLiteral("Finance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Revenue Breakdown"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No invoices yet"), kSlow)) << shown(app).toStdString();
    enterByHand(app, QStringLiteral("Debit Invoice"), QStringLiteral("How would you like to create the debit invoice?"),
        QStringLiteral("Create Debit Invoice"));
}

// The zone label to expect beside a time in Sofia: a day in July gives EEST (UTC+3), one in
// January EET (UTC+2). The time matters on the days the clocks change, when both zones occur.
QString sofiaZoneAt(QDate day, QTime at)
{
    const bool summer = sofiaZoneAbbreviation(sofiaWallTimeToUtc(Instant::fromDateTime(QDateTime(day, at)))) == u"EEST";
    return summer ? QStringLiteral("EEST (UTC+3)") : QStringLiteral("EET (UTC+2)");
}

// The same for Berlin, an hour behind: July gives CEST (UTC+2), January CET (UTC+1).
QString berlinZoneAt(QDate day, QTime at)
{
    ensureTimeZonesInitialized();
    const bool summer = QTimeZone("Europe/Berlin").isDaylightTime(QDateTime(day, at, QTimeZone("Europe/Berlin")));
    return summer ? QStringLiteral("CEST (UTC+2)") : QStringLiteral("CET (UTC+1)");
}

// Works with Qt's own file dialog, which has to be the active modal widget; a dialog of the system
// would not be seen here. The path is typed where the focus is and confirmed with Return.
void chooseFile(RealApp& app, const QString& path)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, kSlow))
        << shown(app).toStdString();
    app.type(path);
    app.press(Qt::Key_Return);
}

// From here on the interface is in Bulgarian, so the steps that look for English texts no longer
// find them, and signOut needs SignUpTexts::bulgarian(). Any message on screen or in the queue is
// waited out first, for up to a minute; no host at all counts as none.
void chooseBulgarian(RealApp& app)
{
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return !host || (host->currentText().isEmpty() && host->queuedCount() == 0);
    }, 60000)) << MessageHost::appHost()->currentText().toStdString();
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("General"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("App appearance and interface language")));
    app.click(QStringLiteral("English"));
    app.clickItem(QStringLiteral("Български"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Настройки"), kSlow)) << shown(app).toStdString();
}

// Lightness runs from 0 to 255: a window of #202020 has 32 and is dark, a white one has 255.
bool isDark(const RealApp& app)
{
    return app.window().palette().color(QPalette::Window).lightness() < 100;
}

void inBulgarianAt1024(RealApp& app)
{
    chooseBulgarian(app);
    if (::testing::Test::HasFatalFailure())
        return;
    // Below the 1200 px under which addVehicle expects its button to show the plus alone. The
    // language is changed first, in the layout the walk had until then.
    app.window().resize(1024, 768);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == 1024; }, kSlow)) << app.window().width();
}

// Plays the browser's part in the sign-in: the application opens the consent address, this fetches
// it and follows the answer back. desktop must be catching the opened addresses before the click.
void connectGmail(RealApp& app, const UrlCapture& desktop)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Personal profile"));
    const qsizetype before = desktop.opened.size();
    app.click(QStringLiteral("Connect Gmail"));
    QUrl consent;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (qsizetype i = before; i < desktop.opened.size(); ++i)
            if (desktop.opened[i].path().endsWith(QStringLiteral("/o/oauth2/v2/auth")))
                consent = desktop.opened[i];
        return consent.isValid();
    }, kSlow)) << QUrl::toStringList(desktop.opened).join(u' ').toStdString();
    // Declared before the replies, so that they are destroyed first, while their manager is still
    // there.
    QNetworkAccessManager browser;
    QNetworkRequest page(consent);
    // The address to go back to stands in the Location header of this first answer; a redirect
    // followed by itself would hide it.
    page.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> consentPage(browser.get(page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return consentPage->isFinished(); }, kSlow));
    const QUrl back = consentPage->header(QNetworkRequest::LocationHeader).toUrl();
    ASSERT_TRUE(back.isValid()) << consentPage->readAll().toStdString();
    // This request brings the consent back to the application. Its reply is kept until the end of
    // the function, as deleting it early would break the request off; the text on screen shows
    // that it arrived.
    std::unique_ptr<QNetworkReply> returned(browser.get(QNetworkRequest(back)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Gmail connected"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("gmail-connected"));
}

// The first visible table with more than three columns, which leaves narrower ones aside. The work
// order steps go through it too, by way of tickInvoiceRow and openRowMenu. Null when there is
// none.
QTableView* invoiceTable(const RealApp& app)
{
    for (QTableView* table : app.window().findChildren<QTableView*>())
        if (table->isVisible() && table->model() && table->model()->columnCount() > 3)
            return table;
    return nullptr;
}

namespace {
// The cell `column` of the shown table's row that shows `text`, brought up with the wheel first when
// it is below the shown part of the list; its table, or null when the row does not show in time.
QTableView* shownRowCell(RealApp& app, const QString& text, int column, QModelIndex& cell)
{
    QTableView* table = nullptr;
    int row = -1;
    const bool found = QTest::qWaitFor([&] {
        table = invoiceTable(app);
        if (!table)
            return false;
        // Searches the model and not the view, so a row below the shown part is found as well. The
        // text may be just a part of a cell, and the first row with it wins; column 0, the one
        // with the tick box, is left out.
        for (int r = 0; r < table->model()->rowCount(); ++r)
            for (int c = 1; c < table->model()->columnCount(); ++c)
                if (table->model()->index(r, c).data().toString().contains(text)) {
                    row = r;
                    return true;
                }
        return false;
    }, kSlow);
    EXPECT_TRUE(found) << text.toStdString() << " not in the list:\n" << shown(app).toStdString();
    if (!found)
        return nullptr;
    cell = table->model()->index(row, column);
    // Turns down while the cell's top is below the upper edge and up otherwise, until the whole
    // cell is in view. Twenty turns are the limit, so a row that cannot be reached ends in a
    // failure and not in an endless loop.
    for (int turn = 0; turn < 20 && !table->viewport()->rect().contains(table->visualRect(cell)); ++turn)
        app.turnWheelOver(table->viewport(), table->visualRect(cell).top() > 0 ? 1 : -1);
    // Asked again, as the loop may have ended by its count with the cell still outside.
    const bool inView = table->viewport()->rect().contains(table->visualRect(cell));
    EXPECT_TRUE(inView) << text.toStdString() << " not scrolled into the list";
    return inView ? table : nullptr;
}
} // namespace

void tickInvoiceRow(RealApp& app, const QString& number)
{
    QModelIndex cell;
    QTableView* table = shownRowCell(app, number, 0, cell);
    ASSERT_NE(table, nullptr);
    // The box where the style draws the cell's tick, as the user sees it: at the cell's start.
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualRect(cell);
    // Without this the style lays the cell out with no box, and there would be no place to click.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.widget = table;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    app.click(table->viewport(), box.center());
}

// Keyed by the row number the reader gives, so empty rows are simply not in the hash. The workbook
// must have exactly one sheet; otherwise a failure is recorded and the hash is empty.
QHash<int, QStringList> spreadsheetRows(const QString& path)
{
    QHash<int, QStringList> rows;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const std::vector<SpreadsheetReadSheet> sheets = readSpreadsheet(file.readAll());
    EXPECT_EQ(sheets.size(), 1u) << path.toStdString();
    // EXPECT_EQ does not leave the function, and front() below needs a sheet to be there.
    if (sheets.size() != 1)
        return rows;
    for (const SpreadsheetReadCell& cell : sheets.front().cells) {
        QStringList& row = rows[cell.row];
        // Grows the row up to the cell's column: with one text so far, a cell in column 3 makes it
        // four long, and columns 1 and 2 stay empty. It does not shrink, so the cells may come in
        // any order.
        if (row.size() <= cell.column)
            row.resize(cell.column + 1);
        row[cell.column] = cell.text;
    }
    return rows;
}

// selected is the text that counts the ticked rows, such as 2 selected. Rows ticked before the
// call are counted too.
void tickWorkOrders(RealApp& app, const QStringList& numbers, const QString& selected)
{
    for (const QString& number : numbers) {
        tickInvoiceRow(app, number);
        // Stops at the first row that could not be ticked; the count at the end would otherwise be
        // the one to fail, without naming the row.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    ASSERT_TRUE(app.waitFor(selected, kSlow)) << shown(app).toStdString();
}

// Makes a whole order from the menu to its number. price has to be whole and without separators,
// as the check below adds .00 to it itself. before is handed on to createTheWorkOrder.
QString aWorkOrderOfToday(RealApp& app, const QString& customer, const QString& price, const QString& currency,
    const QStringList& before, const QString& truck)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Create New Work Order"));
    customersOrderOfToday(app, customer, truck);
    if (::testing::Test::HasFatalFailure())
        return {};
    // The form starts with EUR, so that is the text to click when another currency is wanted.
    if (currency != QStringLiteral("EUR")) {
        app.click(QStringLiteral("EUR"));
        app.clickItem(currency);
    }
    // The price field's label names the currency, so waiting for it shows that the change was
    // taken up. For 1200 in BGN the summary then has to read Total price (BGN): 1200.00 BGN.
    const QString total = QStringLiteral("Total price (%1)").arg(currency);
    EXPECT_TRUE(app.waitFor(total, kSlow)) << shown(app).toStdString();
    app.fill(total, price);
    EXPECT_TRUE(app.waitFor(QStringLiteral("%1: %2.00 %3").arg(total, price, currency), kSlow)) << shown(app).toStdString();
    return createTheWorkOrder(app, before);
}

// Leaves the menu open for the caller's clickItem. Column 1 is clicked, as column 0 holds the tick
// box.
void openRowMenu(RealApp& app, const QString& text)
{
    QModelIndex cell;
    QTableView* table = shownRowCell(app, text, 1, cell);
    ASSERT_NE(table, nullptr);
    QWidget* viewport = table->viewport();
    QWidget* top = viewport->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    // Sent to the window and not to the table, because Qt makes the context menu event from the
    // window's mouse press; one delivered straight to the widget opens no menu. The point is
    // therefore mapped into the window.
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, viewport->mapTo(top, table->visualRect(cell).center()));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, kSlow))
        << "no menu on the row of " << text.toStdString() << "\n" << shown(app).toStdString();
}

void hover(RealApp& app, QWidget* widget, QPoint at)
{
    // at is in the widget's own coordinates. A square of 8 by 8 around it is brought into view,
    // from (46, 16) for the point (50, 20), so that the pointer does not land on the very edge.
    app.scrollIntoView(widget, QRect(at - QPoint(4, 4), QSize(8, 8)));
    QWidget* top = widget->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    // Tooltips show in the active window only. Xvfb runs no window manager: a closed dialog (the
    // progress of a save) leaves no window active, where a desktop's gives the window back.
    if (!top->isActiveWindow()) {
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    }
    const QPoint inTop = widget->mapTo(top, at);
    // From beside the point onto it: a move within the widget, as a hand's last stretch.
    QTest::mouseMove(top->windowHandle(), inTop - QPoint(6, 0));
    QTest::mouseMove(top->windowHandle(), inTop);
}

// Year and month in Sofia, then n padded to four digits: n = 7 ends in 0007. The month is that of
// the moment of the call, so the number is to be worked out close to the save it is compared with.
QString numberOfTheMonth(int n)
{
    return sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("yyyyMM")) + QString::number(n).rightJustified(4, u'0');
}

// Gives the whole text, prefix included, for lines whose end the walk does not know beforehand. It
// looks once; none found gives an empty string.
QString shownStartingWith(const RealApp& app, const QString& prefix)
{
    const QStringList texts = app.visibleTexts();
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const QString& text) { return text.startsWith(prefix); });
    return it == texts.end() ? QString() : *it;
}

// Nothing else may be ticked in the list beforehand, or the count would not read 1 selected.
void openTheAttachDialog(RealApp& app, const QString& number)
{
    tickInvoiceRow(app, number);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Attach Files"));
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("workOrderAttachDialog");
    }, kSlow)) << shown(app).toStdString();
}

// Waits for the messages to go by themselves and closes none. Unlike chooseBulgarian, it needs a
// host: without one the wait fails.
void messagesRead()
{
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return host && host->currentText().isEmpty() && host->queuedCount() == 0;
    }, kSlow)) << (MessageHost::appHost() ? MessageHost::appHost()->currentText().toStdString() : std::string());
}

// Leaves the order's detail open and loaded, as workOrderPdfFromTheDetail needs it. The heading
// can show before the data, so the loading notice is waited out as well.
void openTheWorkOrderFromTheList(RealApp& app, const QString& number)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading data..."), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
}

// A dark picture with a white sheet on it, 150 px from the sides and 200 from top and bottom. The
// text is a single line, cut off where it passes 800 px.
QString photoOfAPaper(const RealApp& app, const QString& name, const QString& text)
{
    QImage photo(1200, 1600, QImage::Format_RGB32);
    photo.fill(QColor(0x30, 0x30, 0x30));
    {
        // In a block of its own so that the painter is finished with the image before it is saved.
        QPainter painter(&photo);
        painter.fillRect(QRect(150, 200, 900, 1200), Qt::white);
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Inter"), 40));
        painter.drawText(QRect(200, 260, 800, 100), Qt::AlignLeft, text);
    }
    const QString path = app.folder().filePath(name);
    // The format follows from the ending of name, so it has to be one that Qt can write. A picture
    // that could not be saved gives an empty path and a failure.
    const bool saved = photo.save(path);
    EXPECT_TRUE(saved) << path.toStdString();
    return saved ? path : QString();
}

} // namespace quorvane::testing
