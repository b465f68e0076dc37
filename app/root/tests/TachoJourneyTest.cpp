// A new user's tachograph work through the real window, as a person does it: only clicks on what is
// shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees and leaves a picture
// in <build>/screenshots/tacho/.
#include "BulgarianCheck.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/ExpectedWarnings.h"
#include "testing/TestSupport.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::addTruck;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

using namespace quorvane::tacho::testing;

// A day of the card, `days` before today. A tachograph records its days from midnight UTC to midnight
// UTC: the walk runs on Sofia's time, whose date is already the next one from 22:00 UTC in winter.
QDate daysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().date().addDays(-days);
}

// A day as the tachograph screens write it in English: "3 Jan 2027", and with a leading zero
// ("03 Jan 2027") on the cards of findings, health and saved imports.
QString englishDay(QDate day, bool twoDigits = false)
{
    return QLocale(QLocale::English).toString(day, twoDigits ? u"dd MMM yyyy"_qs : u"d MMM yyyy"_qs);
}

// A chip of the available dates: its weekday and day, as the strip writes them in English (3/1)
// and in Bulgarian (03.01).
QString chipDay(QDate day, bool english = true)
{
    const QLocale locale(english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(day, QStringLiteral("ddd")) + u'\n' + locale.toString(day, english ? u"d/M"_qs : u"dd.MM"_qs);
}

// Waits for the first of `parts` to show as a text of its own, then for each of them within what the
// window shows (the parts of a screen load one after another).
void expectShown(const RealApp& app, const QStringList& parts)
{
    ASSERT_TRUE(app.waitFor(parts.first(), kSlow)) << parts.first().toStdString() << " not on " << shown(app).toStdString();
    for (const QString& part : parts)
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.shows(part); }, kSlow)) << part.toStdString() << " not on " << shown(app).toStdString();
}

// The driver's last three days before today, as his card holds them: three days ago 5 h 30 min at
// the wheel without a break, two days ago 13 h 30 min of driving and a short night's rest after
// it, yesterday a day within the rules (9 h in two halves of 4 h 30 min).
const QList<Change> kFairDay{{Act::rest, 0}, {Act::driving, 360}, {Act::rest, 630}, {Act::driving, 675}, {Act::work, 945},
    {Act::rest, 1005}};
const QList<Change> kLongDay{{Act::rest, 0}, {Act::driving, 300}, {Act::rest, 570}, {Act::driving, 615}, {Act::rest, 885},
    {Act::driving, 930}, {Act::rest, 1080}, {Act::driving, 1125}, {Act::rest, 1245}};
const QList<Change> kNoBreakDay{{Act::rest, 0}, {Act::driving, 360}, {Act::work, 690}, {Act::rest, 750}};

QByteArray driverCard()
{
    CardHolder holder;
    holder.surname = "PETROV";
    holder.firstNames = "IVAN";
    const QList<CardDay> oldestFirst{{daysAgo(3), 410, kNoBreakDay}, {daysAgo(2), 820, kLongDay}, {daysAgo(1), 690, kFairDay}};
    return cardFile(holder, cardActivityData(oldestFirst, 600, 20));
}

// The file through the file dialog that the import button opens: its path typed where the dialog
// has put the focus, then Enter.
void importThroughTheDialog(RealApp& app, const QString& button, const QString& path)
{
    app.click(button);
    quorvane::testing::chooseFile(app, path);
}

// A driver from the dashboard's quick action and his truck from the fleet.
void theDriverAndHisTruck(RealApp& app)
{
    app.click(QStringLiteral("Add Worker"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter worker name")));
    app.fill(QStringLiteral("Name"), QStringLiteral("Ivan Petrov"));
    app.fill(QStringLiteral("Job Title"), QStringLiteral("Driver"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total workers: 1"), kSlow)) << shown(app).toStdString();
    addTruck(app, QStringLiteral("CB 1234 AB"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("CB 1234 AB"), kSlow)) << shown(app).toStdString();
}

// The driver's card download from the tachograph page: the page of the import names the driver and
// his days.
void importTheDriverCard(RealApp& app)
{
    const QString card = app.folder().write(QStringLiteral("C_20260101_PETROV.ddd"), driverCard());
    app.click(QStringLiteral("Tachograph Data"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No Saved Imports"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("tachograph-empty"));
    importThroughTheDialog(app, QStringLiteral("Import DDD File"), card);
    ASSERT_TRUE(app.waitFor(QStringLiteral("24-Hour Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    // The holder and his card, the three days to pick, the period's totals and the newest day's.
    expectShown(app, {QStringLiteral("DRIVER INFORMATION"), QStringLiteral("Ivan Petrov"), QStringLiteral("0000000123456700"),
        chipDay(daysAgo(1)), chipDay(daysAgo(2)), chipDay(daysAgo(3)), englishDay(daysAgo(3)) + u" – "_qs + englishDay(daysAgo(1)),
        QStringLiteral("28h"), QStringLiteral("42h"), QStringLiteral("1920 km"), QStringLiteral("690 km"),
        QLocale(QLocale::English).toString(daysAgo(1), u"ddd, d MMM yyyy"_qs), QStringLiteral("6 activities recorded"),
        QStringLiteral("No worker linked yet")});
    app.screenshot(QStringLiteral("driver-card-imported"));
}

// The day view of the card's days: the records of the newest day, then the long day picked from
// the strip of dates, then the driver linked to the worker of the same name.
void theDaysOfTheCard(RealApp& app)
{
    // The table of the day: the two halves at the wheel, the work and the rests between.
    app.scrollIntoView(app.find(QStringLiteral("7h 15m")));
    expectShown(app, {QStringLiteral("START"), QStringLiteral("END"), QStringLiteral("ACTIVITY"), QStringLiteral("DURATION"),
        QStringLiteral("06:00"), QStringLiteral("10:30"), QStringLiteral("4h 30m"), QStringLiteral("15:45"), QStringLiteral("16:45"),
        QStringLiteral("45m")});
    app.screenshot(QStringLiteral("driver-card-records"));
    // The long day, marked on its chip, shows its driving over the limit.
    app.click(chipDay(daysAgo(2)));
    expectShown(app, {QLocale(QLocale::English).toString(daysAgo(2), u"ddd, d MMM yyyy"_qs), QStringLiteral("13h 30m"),
        QStringLiteral("Limit"), QStringLiteral("820 km"), QStringLiteral("9 activities recorded")});
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("driver-card-long-day"));
    // The picker offers the worker by the holder's name.
    app.click(QStringLiteral("Link existing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create new"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("driver-card-link-worker"));
    app.clickItem(QStringLiteral("Ivan Petrov"));
    expectShown(app, {QStringLiteral("Linked Ivan Petrov to tachograph import."),
        QStringLiteral("This tachograph import is connected to a worker and can be used for payroll kilometer calculations."),
        QStringLiteral("Change link")});
    app.screenshot(QStringLiteral("driver-card-linked"));
}

// The tachograph page after the card: the driver's hours, the data health and the findings of
// his days.
void theFindings(RealApp& app)
{
    app.click(QStringLiteral("Tachograph Data"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Compliance review"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    // Three days of a fortnight: the hours are to be checked; nothing driven today.
    expectShown(app, {QStringLiteral("Effective DDD/API timeline used by dispatch, ETA and payroll"), QStringLiteral("CHECK DATA"), QStringLiteral("10h 0m"),
        QStringLiteral("DDD file • No live activity"), QStringLiteral("5 finding(s) need review"), QStringLiteral("CURRENT"),
        QStringLiteral("Coverage is current"), englishDay(daysAgo(1), true)});
    app.screenshot(QStringLiteral("tachograph-page"));
    // Each rule the days broke, on the days it broke it.
    const auto period = [](int from, int to) { return englishDay(daysAgo(from), true) + u'–' + englishDay(daysAgo(to), true); };
    app.scrollIntoView(app.find(QStringLiteral("Ivan Petrov • Daily driving exceeded 10 hours")));
    expectShown(app, {QStringLiteral("Ivan Petrov • Daily driving exceeded 10 hours"),
        QStringLiteral("EU561_DAILY_DRIVING_10H • ") + period(2, 2),
        QStringLiteral("Ivan Petrov • Continuous driving exceeded 4h 30m"), QStringLiteral("Recorded value 5h 30m exceeds 4h 30m."),
        QStringLiteral("EU561_CONTINUOUS_DRIVING_4H30 • ") + period(3, 3), QStringLiteral("Ivan Petrov • Daily rest was too short"),
        QStringLiteral("EU561_DAILY_REST • ") + period(2, 1), QStringLiteral("Ivan Petrov • More than six hours worked without a break"),
        QStringLiteral("Ivan Petrov • Working-time breaks are insufficient"), QStringLiteral("No documented exceptions.")});
    app.screenshot(QStringLiteral("tachograph-findings"));

    // The break he could not take, documented as an emergency, and its evidence accepted.
    app.clickNear(QStringLiteral("Ivan Petrov • Continuous driving exceeded 4h 30m"), QStringLiteral("Document exception"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Exception type"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Operational derogation"));
    app.clickItem(QStringLiteral("Emergency / Article 12"));
    // Tab from the type to the note.
    app.press(Qt::Key_Tab);
    app.type(QStringLiteral("Road closed after an accident; the police kept the lorries moving to the next parking."));
    app.screenshot(QStringLiteral("document-exception"));
    app.click(QStringLiteral("Save evidence"));
    // The evidence names its kind as stored, waits for a reviewer, and the finding counts as seen.
    expectShown(app, {QStringLiteral("Exception evidence saved for review."), QStringLiteral("Ivan Petrov • emergency article 12"),
        QStringLiteral("PENDING"), QStringLiteral("Road closed after an accident; the police kept the lorries moving to the next parking."),
        QStringLiteral("Accept evidence"), QStringLiteral("4 finding(s) need review")});
    app.scrollIntoView(app.find(QStringLiteral("Accept evidence")));
    app.screenshot(QStringLiteral("exception-evidence"));
    app.click(QStringLiteral("Accept evidence"));
    expectShown(app, {QStringLiteral("Exception evidence accepted."), QStringLiteral("ACCEPTED")});
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_FALSE(app.find(QStringLiteral("Accept evidence"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("exception-accepted"));
    // The short rest, seen and marked reviewed.
    app.clickNear(QStringLiteral("Ivan Petrov • Daily rest was too short"), QStringLiteral("Mark reviewed"));
    expectShown(app, {QStringLiteral("Tachograph finding marked reviewed."), QStringLiteral("3 finding(s) need review")});
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("finding-reviewed"));

    app.scrollIntoView(app.find(QStringLiteral("Saved Imports")));
    expectShown(app, {QStringLiteral("All (1)"), QStringLiteral("Drivers (1)"), QStringLiteral("Trucks (0)"), QStringLiteral("1 total"),
        QStringLiteral("Card: 0000000123456700"), QStringLiteral("Worker: Ivan Petrov"),
        englishDay(daysAgo(3), true) + u" - "_qs + englishDay(daysAgo(1), true) + u" • 3 days"_qs});
    app.screenshot(QStringLiteral("tachograph-saved-imports"));
}

// The truck's vehicle-unit download: the page of the import names the vehicle and its day.
void importTheVehicleUnit(RealApp& app)
{
    const QList<Change> day{{Act::rest, 0}, {Act::work, 330}, {Act::driving, 360}, {Act::rest, 630}, {Act::driving, 675},
        {Act::rest, 900}};
    const QString unit = app.folder().write(QStringLiteral("V_CB1234AB.ddd"),
        vuGen1Overview("WMA06XZZ7CP012345", "CB1234AB") + vuGen1Activities({daysAgo(1), 182000, day}));
    importThroughTheDialog(app, QStringLiteral("Import DDD File"), unit);
    ASSERT_TRUE(app.waitFor(QStringLiteral("24-Hour Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    // Titled by its registration, with the vehicle's number and its one day.
    expectShown(app, {QStringLiteral("VEHICLE UNIT"), QStringLiteral("CB1234AB"), QStringLiteral("WMA06XZZ7CP012345"),
        QStringLiteral("Vehicles: CB1234AB"), QStringLiteral("8h 15m"), QStringLiteral("6 activities recorded"),
        QStringLiteral("No truck linked yet")});
    app.screenshot(QStringLiteral("vehicle-unit-imported"));
    // The vehicle linked to the truck of the fleet: the picker searches for the registration as the
    // download writes it, which the plate as the user wrote it does not hold; the digits find it.
    app.click(QStringLiteral("Link truck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No trucks match this search."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("vehicle-unit-link-truck"));
    app.fill(QStringLiteral("Search trucks..."), QStringLiteral("1234"));
    app.clickItem(QStringLiteral("CB 1234 AB"));
    expectShown(app, {QStringLiteral("Linked truck CB 1234 AB to tachograph import."),
        QStringLiteral("This vehicle-unit tachograph import is connected to a truck in your fleet."), QStringLiteral("Iveco Daily")});
    app.screenshot(QStringLiteral("vehicle-unit-linked"));
}

// A file that is no tachograph download, then a driver card whose download broke off part way: the
// user is told the one could not be read and what was kept of the other; what was saved before
// stays.
void importDamagedFiles(RealApp& app)
{
    const QString notes = app.folder().write(QStringLiteral("notes.ddd"), QByteArray("Delivery notes, not a download\n").repeated(20));
    app.click(QStringLiteral("Tachograph Data"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Compliance review"), kSlow)) << shown(app).toStdString();
    {
        // The import logs why it read nothing.
        const quorvane::testing::ExpectedWarning notRead(QStringLiteral("Tachograph file not read:"));
        importThroughTheDialog(app, QStringLiteral("Import DDD File"), notes);
        ASSERT_TRUE(app.waitFor(QStringLiteral("The DDD file could not be parsed. Make sure it is a valid digital tachograph driver-card file."),
            kSlow)) << shown(app).toStdString();
    }
    app.screenshot(QStringLiteral("not-a-download"));
    expectShown(app, {QStringLiteral("All (2)"), QStringLiteral("Import DDD File")});

    CardHolder holder;
    holder.surname = "DIMOV";
    holder.firstNames = "STOYAN";
    holder.cardNumber = "0000000765432100";
    QByteArray broken = cardFile(holder, cardActivityData({{daysAgo(2), 300, kFairDay}, {daysAgo(1), 280, kFairDay}}, 400, 0));
    broken.chop(broken.size() / 3);
    const QString path = app.folder().write(QStringLiteral("C_DIMOV_broken.ddd"), broken);
    importThroughTheDialog(app, QStringLiteral("Import DDD File"), path);
    const QString kept = QStringLiteral("This download is damaged in the driver activity data. Only the days read whole were kept: 2 (")
                         + daysAgo(2).toString(u"dd.MM.yyyy"_qs) + u" – "_qs + daysAgo(1).toString(u"dd.MM.yyyy"_qs) + u")."_qs;
    expectShown(app, {kept, QStringLiteral("Stoyan Dimov"), QStringLiteral("0000000765432100")});
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("damaged-card"));
    app.click(QStringLiteral("Tachograph Data"));
    expectShown(app, {QStringLiteral("All (3)"), QStringLiteral("Drivers (2)"), QStringLiteral("Trucks (1)"),
        QStringLiteral("Worker: Ivan Petrov"), QStringLiteral("Truck: CB 1234 AB")});
    app.screenshot(QStringLiteral("three-imports"));
}

// The driver's page, from the workers: his driving hours from the linked card.
void theDriversPage(RealApp& app)
{
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Ivan Petrov"), kSlow));
    app.clickItem(QStringLiteral("Ivan Petrov"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Driver hours"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    expectShown(app, {QStringLiteral("Drive today"), QStringLiteral("0h 0m"), QStringLiteral("Until break"), QStringLiteral("4h 30m"),
        QStringLiteral("DDD file")});
    app.screenshot(QStringLiteral("worker-driver-hours"));
    app.click(QStringLiteral("Driver hours"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Compliance review"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("worker-to-tachograph"));
}

// A new work order for the driver: the editor's driver field says what his card's days leave of his
// driving time; the order is left unsaved.
void theDriverOnANewWorkOrder(RealApp& app)
{
    quorvane::testing::beginTheFirstWorkOrder(app);
    ASSERT_TRUE(app.waitForAnswers());
    app.fill(QStringLiteral("Driver name (optional)"), QStringLiteral("Ivan"));
    app.clickItem(QStringLiteral("Ivan Petrov"));
    // Three days of a fortnight's are too few to plan on.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Assignment warning: recent tachograph coverage is incomplete."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-driver"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitForAnswers());
    if (app.find(QStringLiteral("Discard Changes")))
        app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No trips yet"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-left"));
}

// The English of the product's own texts that a Bulgarian screen shows, data aside. The kind of a
// saved import ("Driver", "Truck") is written the same in both languages.
void expectBulgarianOnly(const RealApp& app, QStringList& refused)
{
    static const quorvane::testing::BulgarianCheck check(quorvane::testing::sourceDir() + QStringLiteral("/app"));
    QSet<QString> data = app.typed();
    for (const QWidget* window : app.reachableWindows())
        for (const QLabel* kind : window->findChildren<QLabel*>(QStringLiteral("savedImportKindText")))
            if (kind->isVisible())
                data << kind->text();
    for (const QString& text : check.refused(app.everyShownText(), data))
        if (!refused.contains(text))
            refused << text;
}

// The interface in Bulgarian from the settings, the window at its least width: the findings, the
// saved imports and the day view of the driver's long day speak Bulgarian.
void inBulgarianAtTheLeastWidth(RealApp& app, QStringList& refused)
{
    quorvane::testing::inBulgarianAt1024(app);

    app.click(QStringLiteral("Тахограф"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Проверка за съответствие"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("tachograph-bg"));
    expectBulgarianOnly(app, refused);
    app.scrollIntoView(app.find(QStringLiteral("Ivan Petrov • Дневното шофиране надхвърля 10 часа")));
    app.screenshot(QStringLiteral("findings-bg"));
    expectBulgarianOnly(app, refused);
    app.scrollIntoView(app.find(QStringLiteral("Запазени импорти")));
    app.screenshot(QStringLiteral("saved-imports-bg"));
    expectBulgarianOnly(app, refused);
    // A file that is no download, said in Bulgarian.
    {
        const quorvane::testing::ExpectedWarning notRead(QStringLiteral("Tachograph file not read:"));
        importThroughTheDialog(app, QStringLiteral("Импортирай DDD файл"), app.folder().filePath(QStringLiteral("notes.ddd")));
        ASSERT_TRUE(app.waitFor(QStringLiteral("DDD файлът не може да бъде обработен. Уверете се, че е валиден файл с данни от "
                                               "дигитален тахограф за карта на водач."), kSlow)) << shown(app).toStdString();
        app.screenshot(QStringLiteral("not-a-download-bg"));
        expectBulgarianOnly(app, refused);
    }
    // The driver's import, in one column at this width: the newest day, then the long day picked
    // from the strip down the page, which stays in view with its figures.
    app.click(QStringLiteral("Card: 0000000123456700"));
    expectShown(app, {QStringLiteral("ИНФОРМАЦИЯ ЗА ШОФЬОРА"), QStringLiteral("Обобщение за период"),
        daysAgo(3).toString(u"dd.MM.yyyy"_qs) + u" – "_qs + daysAgo(1).toString(u"dd.MM.yyyy"_qs), QStringLiteral("28 ч"),
        QStringLiteral("1920 км"), QStringLiteral("Записани активности: 6")});
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("day-view-bg"));
    expectBulgarianOnly(app, refused);
    app.click(chipDay(daysAgo(2), false));
    expectShown(app, {QStringLiteral("Записани активности: 9"), QStringLiteral("13 ч 30 мин"), QStringLiteral("820 км")});
    ASSERT_TRUE(app.waitForAnswers());
    ASSERT_TRUE(app.waitFor(chipDay(daysAgo(2), false))) << "the strip stays in view";
    app.screenshot(QStringLiteral("long-day-bg"));
    expectBulgarianOnly(app, refused);
    // The day's records as cards at this width.
    app.scrollIntoView(app.find(QStringLiteral("Записани активности: 9")));
    app.turnWheelOver(app.find(QStringLiteral("Записани активности: 9")), 5);
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("long-day-records-bg"));
    expectBulgarianOnly(app, refused);

    // The driver's hours on his page.
    app.click(QStringLiteral("Персонал"));
    app.click(QStringLiteral("Служители"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Ivan Petrov"), kSlow)) << shown(app).toStdString();
    app.clickItem(QStringLiteral("Ivan Petrov"));
    expectShown(app, {QStringLiteral("Часове на шофьора"), QStringLiteral("Шофиране днес"), QStringLiteral("До почивката"),
        QStringLiteral("3 нарушение/я за съответствие изискват преглед.")});
    ASSERT_TRUE(app.waitForAnswers());
    app.scrollIntoView(app.find(QStringLiteral("3 нарушение/я за съответствие изискват преглед.")));
    app.screenshot(QStringLiteral("worker-driver-hours-bg"));
    expectBulgarianOnly(app, refused);
}

void walk(RealApp& app, QStringList& refused)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    theDriverAndHisTruck(app);
    importTheDriverCard(app);
    theDaysOfTheCard(app);
    theFindings(app);
    importTheVehicleUnit(app);
    importDamagedFiles(app);
    theDriversPage(app);
    theDriverOnANewWorkOrder(app);
    inBulgarianAtTheLeastWidth(app, refused);
}

} // namespace

TEST(TachoJourney, ANewUsersTachographWork)
{
    RealApp app(QStringLiteral("tacho"));
    QStringList refused;
    quorvane::testing::walkThrough(app, [&] { walk(app, refused); });
    EXPECT_TRUE(refused.isEmpty()) << "English on the Bulgarian screens:\n" << refused.join(u'\n').toStdString();
}
