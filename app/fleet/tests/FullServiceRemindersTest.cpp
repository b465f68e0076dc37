// A stored full-service supplier invoice restarting the serviced trucks' reminders: the lines
// tied to one truck each, the proposals, the confirmation, the records written and rewritten on
// the real local backend, the dialog's checks and its pictures, and the finance hook the fleet
// module fills.

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppModules.h"
#include "domain/common/DomainRevisions.h"
#include "core/util/PlateNumbers.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "fleet/FleetModule.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/maintenance/FullServiceReminders.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/tests/GpsDayHistoryFakes.h"
#include "testing/LocalTimeZone.h"
#include "fleet/ui/FullServiceResetDialog.h"

#include <QCheckBox>
#include <QUuid>

namespace quorvane {
namespace fleettest {
namespace {

using namespace Qt::StringLiterals;

// Builds an invoice line in memory. The quantity is fixed at 1, so the net price is also the
// line's share of the cost; identity and vehicle text stay unset unless a test needs them for
// matching.
InvoiceLineItem line(const QString& itemType, const QString& description, double net = 100,
    std::optional<QString> identity = std::nullopt, std::optional<QString> vehicle = std::nullopt)
{
    InvoiceLineItem item;
    item.itemType = itemType;
    item.description = description;
    item.quantity = 1;
    item.unitPrice = net;
    item.vehicleIdentityId = identity;
    item.vehicle = vehicle;
    return item;
}

// Builds an invoice from a supplier. It is dated now unless told otherwise, which matters because
// the odometer proposed for a truck depends on the invoice's day. The id is taken as given, so an
// empty one stands for an invoice not yet stored.
Invoice supplierInvoice(const QString& id, QList<InvoiceLineItem> lines, Instant issued = Instant::nowUtc())
{
    Invoice invoice;
    invoice.id = id;
    invoice.invoiceNumber = u"SRV-"_s + id.left(4);
    // The tests use credit for an invoice received and switch it to debit where they need an
    // outgoing one.
    invoice.paymentType = PaymentType::credit;
    invoice.issueDate = issued;
    invoice.clientName = u"Truck Service Ltd"_s;
    invoice.currency = u"EUR"_s;
    invoice.items = std::move(lines);
    return invoice;
}

// A truck that exists only in memory, for the matching and the dialog, which need no stored row.
Truck truckOf(const QString& id, const QString& plate, const QString& type = u"truck"_s,
    std::optional<QString> identity = std::nullopt)
{
    Truck truck;
    truck.id = id;
    truck.plateNumber = plate;
    truck.vehicleType = type;
    truck.vehicleIdentityId = identity;
    return truck;
}

// Runs each rule of matching on an invoice with a single line, then several lines together, and
// last the test of whether an invoice counts at all.
TEST(FullServiceMatching, EachLineGoesToExactlyOneTruckOrCountsAsUnmatched)
{
    // The fleet is built for the cases below: only t1 has an identity, t3 and t4 share a plate,
    // and t5 is a trailer with its type written with a capital letter.
    const QList<Truck> fleet{truckOf(u"t1"_s, u"CB 1111 AB"_s, u"truck"_s, u"vin-1"_s), truckOf(u"t2"_s, u"CB 2222 AB"_s),
        truckOf(u"t3"_s, u"CB 3333 AB"_s), truckOf(u"t4"_s, u"CB 3333 AB"_s), truckOf(u"t5"_s, u"CB 5555 AB"_s, u"Trailer"_s)};
    // A case without a truck expects its line to be counted as unmatched.
    struct Case {
        const char* what;
        InvoiceLineItem item;
        std::optional<QString> truck;
    };
    // In the first case the text names the plate of t2 while the identity belongs to t1, so a
    // result of t1 shows which of the two is looked at first. The blanks around "vin-1" must not
    // get in the way.
    const Case cases[] = {
        {"the identity wins over a plate in the text", line(u"Full Service"_s, u"Service of CB 2222 AB"_s, 100, u" vin-1 "_s), u"t1"_s},
        {"one plate of one truck written without blanks; the item type in capitals with blanks around", line(u"  FULL SERVICE "_s, u"Service CB2222AB"_s), u"t2"_s},
        {"the vehicle text when the description has no plate", line(u"Full Service"_s, u"Annual service"_s, 100, {}, u"CB 2222 AB"_s), u"t2"_s},
        {"two plates named", line(u"Full Service"_s, u"CB 1111 AB and CB 2222 AB"_s), std::nullopt},
        {"a plate two vehicles share", line(u"Full Service"_s, u"CB 3333 AB"_s), std::nullopt},
        {"a trailer", line(u"Full Service"_s, u"CB 5555 AB"_s), std::nullopt},
        {"no plate and no identity", line(u"Full Service"_s, u"Workshop hours"_s), std::nullopt},
        {"an unknown identity and no plate", line(u"Full Service"_s, u"Service"_s, 100, u"vin-9"_s), std::nullopt},
    };
    for (const Case& c : cases) {
        // One line for each call, so the count of unmatched lines can only be 0 or 1 and belongs
        // to this case alone.
        const FullServiceMatchResult result = matchFullServiceLinesToTrucks({supplierInvoice(u"i1"_s, {c.item})}, fleet);
        if (c.truck) {
            ASSERT_EQ(result.matches.size(), 1) << c.what;
            EXPECT_EQ(result.matches.first().truck.id, *c.truck) << c.what;
            EXPECT_EQ(result.unmatched, 0) << c.what;
        } else {
            EXPECT_TRUE(result.matches.isEmpty()) << c.what << " " << (result.matches.isEmpty() ? "" : result.matches.first().truck.id.toStdString());
            EXPECT_EQ(result.unmatched, 1) << c.what;
        }
    }

    // Lines of other kinds are not counted at all; two lines of one truck make one row.
    const FullServiceMatchResult mixed = matchFullServiceLinesToTrucks(
        {supplierInvoice(u"i2"_s, {line(u"Full Service"_s, u"CB 2222 AB oil"_s, 120), line(u"Full Service extra"_s, u"CB 2222 AB"_s),
             line(u"Parts"_s, u"CB 2222 AB"_s), line(u"Full Service"_s, u"CB 2222 AB filters"_s, 80.5)})},
        fleet);
    // Four lines go in and one row comes out. "Full Service extra" and "Parts" are other item
    // types, so they neither join the row nor raise the unmatched count.
    ASSERT_EQ(mixed.matches.size(), 1);
    EXPECT_EQ(mixed.unmatched, 0);
    EXPECT_EQ(mixed.matches.first().lines.size(), 2);
    // The cost is the sum of the truck's lines: 120 + 80.5 = 200.5.
    EXPECT_DOUBLE_EQ((FullServiceResetCandidate{mixed.matches.first().truck, mixed.matches.first().invoice,
                          mixed.matches.first().lines, std::nullopt, std::nullopt}
                          .cost()),
        200.5);

    Invoice outgoing = supplierInvoice(u"i3"_s, {line(u"Full Service"_s, u"CB 2222 AB"_s)});
    outgoing.paymentType = PaymentType::debit;
    Invoice unsaved = supplierInvoice(QString(), {line(u"Full Service"_s, u"CB 2222 AB"_s)});
    EXPECT_FALSE(hasFullServiceLine(outgoing)) << "an outgoing invoice is never a service bought";
    EXPECT_FALSE(hasFullServiceLine(unsaved)) << "an invoice without id was not stored";
    // The item type is compared without regard to case, and no truck is needed for an invoice to
    // count as having such a line.
    EXPECT_TRUE(hasFullServiceLine(supplierInvoice(u"i4"_s, {line(u"full service"_s, u"x"_s)})));
}

TEST(FullServiceMatching, OdometerTextsReadWithEitherDecimalMark)
{
    EXPECT_EQ(parseOdometerText(u"12,5"_s), 12.5);
    EXPECT_EQ(parseOdometerText(u" 250000 "_s), 250000.0);
    // Zero is a reading like any other and must not be taken for "nothing entered".
    EXPECT_EQ(parseOdometerText(u"0"_s), 0.0);
    // Besides negative numbers, letters, an empty text and a second decimal point, "inf" is
    // refused: Qt's number parsing accepts it, but it is no odometer reading.
    for (const QString& bad : {u"-3"_s, u"abc"_s, QString(), u"1.2.3"_s, u"inf"_s})
        EXPECT_FALSE(parseOdometerText(bad).has_value()) << bad.toStdString();
}

// Adds to the screens' fixture a reset that needs no dialog: run() plays the user, and the two
// lists keep what was announced and what was proposed for the tests to look at.
class FullServiceResetTest : public FleetScreensTest {
protected:
    QString sql(const QString& statement, const QString& id)
    {
        return seed.value(statement, nlohmann::json::array({id.toStdString()})).value_or(u"<none>"_s);
    }

    // The run over a surface that records what it shows and answers the confirmation with `answer`.
    int run(QList<Invoice> invoices,
        std::function<std::optional<QList<FullServiceResetChoice>>(const QList<FullServiceResetCandidate>&)> answer)
    {
        FullServiceResetSurface surface;
        surface.showMessage = [this](const QString& text, bool success) { shown.append({text, success}); };
        // This lambda is a coroutine and reaches its captures through the lambda object. The
        // surface holding it lives until run() returns, and run() waits for the whole reset, so
        // the captures last as long as the coroutine needs them.
        surface.confirm = [this, answer](QList<FullServiceResetCandidate> candidates)
            -> QCoro::Task<std::optional<QList<FullServiceResetChoice>>> {
            // Kept before the answer is worked out, so the proposals can be checked even when the
            // answer is to skip.
            offered = candidates;
            co_return answer(candidates);
        };
        // The result is the number of trucks whose reminder was restarted.
        return runTask(resetFullServiceRemindersFromInvoice(account(), surface, std::move(invoices)));
    }

    // Accepts every proposal with the same reading, whatever odometer was proposed for it.
    static std::optional<QList<FullServiceResetChoice>> allAt(const QList<FullServiceResetCandidate>& candidates, double km)
    {
        QList<FullServiceResetChoice> choices;
        for (const FullServiceResetCandidate& candidate : candidates)
            choices.append({candidate, km});
        return choices;
    }

    // Message and success flag in the order shown. The list grows over several runs, so a test
    // that looks at one run clears it first.
    QList<std::pair<QString, bool>> shown;
    // The proposals of the latest run that got as far as asking; a run that never asks leaves the
    // list as it was.
    QList<FullServiceResetCandidate> offered;
};

// Follows one invoice through skipping, booking and booking again, then a truck whose plan has
// been deleted. The steps build on each other: the second booking needs the record of the first.
TEST_F(FullServiceResetTest, ABookedFullServiceRestartsTheReminderAndABookingAgainRewritesItsRecord)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 7001 KX"_s)));
    const Truck other = runTask(trucks().createTruck(vehicle(u"CB 7002 KX"_s)));
    // The two readings differ, so the proposal of 412345.4 can only come from the last odometer
    // and not from the mileage.
    seed.exec(u"update public.trucks set last_odometer = 412345.4, mileage = 400000 where id = $1"_s,
        nlohmann::json::array({truck.id.toStdString()}));
    // Without any reading the second truck has nothing to propose from.
    seed.exec(u"update public.trucks set last_odometer = null, mileage = null where id = $1"_s,
        nlohmann::json::array({other.id.toStdString()}));
    const QString invoiceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString olderId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Two lines belong to the first truck, its plate written once with and once without blanks,
    // and cost 300 + 150.25 = 450.25 together. The third names no truck and gives the one
    // unmatched line of the message.
    const Invoice today = supplierInvoice(invoiceId,
        {line(u"Full Service"_s, u"CB 7001 KX oil and filters"_s, 300), line(u"Full Service"_s, u"CB7001KX labour"_s, 150.25),
            line(u"Full Service"_s, u"Unknown van"_s)});
    const Invoice yesterday = supplierInvoice(olderId, {line(u"Full Service"_s, u"CB 7002 KX"_s, 90)},
        Instant::fromDateTime(QDateTime::currentDateTime().addDays(-1)));

    // Skipped: nothing is written and nothing is announced but the unmatched line.
    EXPECT_EQ(run({today, yesterday}, [](const auto&) { return std::nullopt; }), 0);
    // The two trucks are proposed in the order of their invoices, which the indexes below rely on.
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].truck.id, truck.id);
    EXPECT_DOUBLE_EQ(offered[0].cost(), 450.25);
    EXPECT_EQ(offered[0].proposedOdometer, 412345.4) << "dated today: the live odometer";
    EXPECT_FALSE(offered[1].proposedOdometer.has_value()) << "dated yesterday, no GPS and no mileage: typed by the user";
    // The unmatched line is told even though the user skipped, and nothing else is.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first,
        u"1 Full Service line(s) could not be matched to one fleet truck and did not reset a reminder."_s);
    EXPECT_EQ(sql(u"select count(*)::text from public.maintenance_records where truck_id = $1"_s, truck.id), u"0"_s);

    shown.clear();
    // Read before the booking, since only a comparison can show that the revision has moved.
    const qint64 revision = account().read(maintenanceRevisionProvider);
    // The result is 1 although two lines were booked: it counts vehicles, not lines.
    EXPECT_EQ(run({today}, [](const auto& c) { return allAt(c, 412350.5); }), 1);
    EXPECT_GT(account().read(maintenanceRevisionProvider), revision) << "the fleet's maintenance views read again";
    // Only the last message is compared, because the unmatched line of the same invoice is
    // announced in this run as well.
    EXPECT_EQ(shown.last(), std::make_pair(u"Full Service reminder updated for 1 vehicle(s)."_s, true));
    const QString written = u"select r.maintenance_type || ' ' || odometer_at_service || ' ' || cost || ' ' || currency || ' ' "
                            "|| coalesce(service_provider, '-') || ' ' || next_service_due_km || ' ' "
                            "|| ((next_service_due_date at time zone 'Europe/Sofia')::date - (service_date at time zone 'Europe/Sofia')::date) "
                            "|| ' ' || (s.maintenance_type = 'full_service')::text "
                            "from public.maintenance_records r join public.maintenance_schedules s on s.id = r.schedule_id "
                            "where r.source_invoice_id = $1"_s;
    // The next service is due at 412350.5 + 25000 = 437350.5 km.
    EXPECT_EQ(sql(written, invoiceId), u"full_service 412350.5 450.25 EUR Truck Service Ltd 437350.5 180 true"_s)
        << "under the truck's full-service plan: 25,000 km and 180 days on";
    EXPECT_EQ(sql(u"select count(*)::text from public.maintenance_schedules where truck_id = $1"_s, truck.id), u"1"_s)
        << "the truck's own plan is used, none added";

    // Booked again: the record is proposed and rewritten, its notes and parts kept.
    seed.exec(u"update public.maintenance_records set notes = 'brake pads checked', parts_replaced = '[{\"name\":\"filter\"}]' "
              "where source_invoice_id = $1"_s,
        nlohmann::json::array({invoiceId.toStdString()}));
    EXPECT_EQ(run({today}, [](const auto& c) { return allAt(c, 412400); }), 1);
    ASSERT_EQ(offered.size(), 1);
    // The record found for this invoice and truck is what makes the second booking a rewrite
    // instead of a second row.
    ASSERT_TRUE(offered[0].existing.has_value());
    EXPECT_EQ(offered[0].proposedOdometer, 412350.5) << "the stored reading comes first";
    // A count of 1 shows that no second record was added. The reading is the new one, while notes
    // and parts, which the invoice knows nothing about, are still there.
    EXPECT_EQ(sql(u"select count(*)::text || ' ' || max(odometer_at_service) || ' ' || max(notes) || ' ' || max(parts_replaced->0->>'name') "
                  "from public.maintenance_records where source_invoice_id = $1"_s,
                  invoiceId),
        u"1 412400 brake pads checked filter"_s);

    // A truck without a plan gets one.
    seed.exec(u"delete from public.maintenance_schedules where truck_id = $1"_s, nlohmann::json::array({other.id.toStdString()}));
    EXPECT_EQ(run({yesterday}, [](const auto& c) { return allAt(c, 98000); }), 1);
    // The new plan has the same intervals as the first truck's, 25,000 km and 180 days, with
    // reminders switched on.
    EXPECT_EQ(sql(u"select maintenance_type || ' ' || interval_km || ' ' || interval_days || ' ' || reminders_enabled "
                  "from public.maintenance_schedules where truck_id = $1"_s,
                  other.id),
        u"full_service 25000 180 true"_s);
}

// A write that fails midway keeps the records written before it, and the views and the vehicle
// history pages still read again before the failure reaches the caller; no success is announced.
TEST_F(FullServiceResetTest, AFailingWriteStillRefreshesTheViewsBeforeTheErrorGoesOn)
{
    const Truck first = runTask(trucks().createTruck(vehicle(u"CB 7101 KX"_s)));
    runTask(trucks().createTruck(vehicle(u"CB 7102 KX"_s)));
    InvoiceRepository& invoices = account().read(invoiceRepositoryProvider);
    // Counts the requests for history pages by method and path. The count tells a page read from
    // the backend from one the repository still remembers.
    const auto historyCalls = [&] { return requests->counts.value("POST /rest/v1/rpc/fleet_vehicle_history_page"); };
    // Fills the repository's memory with an empty page. Without this first read there would be
    // nothing to forget, and the check at the end would prove little.
    EXPECT_TRUE(runTask(invoices.fetchVehicleHistoryPage({std::nullopt, std::nullopt, first.id})).entries.isEmpty());
    const int cached = historyCalls();

    const QString invoiceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // One invoice for two trucks gives two writes, in the order of the lines.
    const Invoice both = supplierInvoice(invoiceId, {line(u"Full Service"_s, u"CB 7101 KX"_s, 200), line(u"Full Service"_s, u"CB 7102 KX"_s, 300)});
    EXPECT_THROW(run({both},
                     [](const auto& c) {
                         // Both proposals are accepted and then the second is spoilt, so the
                         // failure comes after the first record has been written.
                         auto choices = allAt(c, 150000);
                         (*choices)[1].candidate.truck.companyId.reset(); // the second write cannot be made
                         return choices;
                     }),
        StateError);
    EXPECT_TRUE(shown.isEmpty()) << "no success announced";
    // The writes are not undone together: what was stored before the failure remains.
    EXPECT_EQ(sql(u"select count(*)::text from public.maintenance_records where source_invoice_id = $1"_s, invoiceId), u"1"_s)
        << "the first vehicle's record stays";
    const VehicleHistoryPage after = runTask(invoices.fetchVehicleHistoryPage({std::nullopt, std::nullopt, first.id}));
    // Exactly one request more for the same page: the remembered one was dropped although the
    // reset ended in an error.
    EXPECT_EQ(historyCalls(), cached + 1) << "the history pages were forgotten";
    ASSERT_EQ(after.entries.size(), 1);
    // The page read anew holds the record written just before the failure, so the user sees what
    // was really stored.
    EXPECT_EQ(after.entries.first().source, VehicleMaintenanceHistorySource::maintenanceRecord);
}

// The two invoices fall out for different reasons: one goes out to a customer, the other has no
// line of the right type. Both name a truck that exists, so the plate cannot be the reason.
TEST_F(FullServiceResetTest, InvoicesWithoutFullServiceChangeNothingAndSayNothing)
{
    runTask(trucks().createTruck(vehicle(u"CB 7003 KX"_s)));
    Invoice outgoing = supplierInvoice(QUuid::createUuid().toString(QUuid::WithoutBraces),
        {line(u"Full Service"_s, u"CB 7003 KX"_s)});
    outgoing.paymentType = PaymentType::debit;
    const Invoice fuel = supplierInvoice(QUuid::createUuid().toString(QUuid::WithoutBraces),
        {line(u"Fuel"_s, u"CB 7003 KX"_s)});
    // Set only inside the confirmation. A result of 0 alone would not tell "never asked" from
    // "asked and skipped".
    bool asked = false;
    EXPECT_EQ(run({outgoing, fuel}, [&](const auto&) {
        asked = true;
        return std::nullopt;
    }),
        0);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(shown.isEmpty());
}

// Works on trucks and an invoice made up in memory, since the dialog only gathers choices and
// writes nothing itself. It is opened twice, once confirmed and once skipped, and then pictured.
TEST_F(FullServiceResetTest, TheDialogChecksTheSelectedOdometersAndAnswersTheChosenRows)
{
    const Truck first = truckOf(u"t1"_s, u"CB 1111 AB"_s);
    const Truck second = truckOf(u"t2"_s, u"CB 2222 AB"_s);
    const Invoice invoice = supplierInvoice(u"i1"_s, {line(u"Full Service"_s, u"x"_s, 320.5)});
    MaintenanceRecord earlier;
    earlier.odometerAtService = 120000;
    // The rows differ on purpose: the first has a proposed reading and no record yet, the second
    // has an earlier record and no reading.
    const QList<FullServiceResetCandidate> candidates{
        {first, invoice, invoice.items, std::nullopt, 250000.4}, {second, invoice, invoice.items, earlier, std::nullopt}};
    auto* host = show(new QWidget);
    // Two levels of "nothing": the outer one is empty while the dialog is still open, the inner
    // one when the user skipped. Only with both filled are there choices to read.
    std::optional<std::optional<QList<FullServiceResetChoice>>> answer;
    // Forgets the previous answer and starts the dialog as a task of the host, so the test goes on
    // while the dialog waits for the user. It gives back the dialog once it is on screen.
    const auto open = [&] {
        answer.reset();
        startOwnedTask(host, u"fullServiceDialog"_s, [&]() -> QCoro::Task<void> {
            auto asking = showFullServiceResetDialog(host, candidates);
            answer = co_await std::move(asking);
        });
        return eventuallyShown<FullServiceResetDialog>(10000);
    };
    FullServiceResetDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The fields, boxes and costs are taken by position: index 0 is the row of the first candidate
    // and index 1 that of the second.
    const auto fields = dialog->findChildren<QLineEdit*>(u"fullServiceOdometer"_s);
    const auto boxes = dialog->findChildren<QCheckBox*>(u"fullServiceSelected"_s);
    const auto costs = dialog->findChildren<QLabel*>(u"fullServiceCost"_s);
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), u"250000"_s) << "rounded to whole kilometres";
    EXPECT_TRUE(fields[1]->text().isEmpty());
    // Amounts always get two decimals, 320.5 becoming "320.50". The second row also warns that an
    // earlier record will be overwritten.
    EXPECT_EQ(costs[0]->text(), u"EUR 320.50"_s);
    EXPECT_EQ(costs[1]->text(), u"EUR 320.50 • updates existing record"_s);

    // Letters or a negative number keep the dialog open; the unselected row is never checked.
    const auto confirm = [&] { QTest::mouseClick(child<QPushButton>(dialog, "fullServiceConfirm"), Qt::LeftButton); };
    // isHidden() tells whether the label itself was hidden, whatever the state of the widgets
    // around it.
    const auto errorShown = [&](int row) { return !dialog->findChildren<QLabel*>(u"fullServiceOdometerError"_s)[row]->isHidden(); };
    fields[1]->setText(u"abc"_s);
    confirm();
    EXPECT_TRUE(errorShown(1));
    EXPECT_FALSE(errorShown(0));
    fields[1]->setText(u"-4"_s);
    confirm();
    EXPECT_TRUE(errorShown(1));
    EXPECT_FALSE(answer.has_value());
    // The field still holds "-4". Clearing the box takes the row out of the check, so the
    // confirmation below can go through.
    boxes[1]->setChecked(false);
    EXPECT_FALSE(fields[1]->isEnabled());
    fields[0]->setText(u"12,5"_s);
    confirm();
    ASSERT_TRUE(eventually([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    // Only the ticked row is answered; the other one is left out, not returned without a reading.
    ASSERT_EQ((*answer)->size(), 1);
    EXPECT_EQ((*answer)->first().candidate.truck.id, u"t1"_s);
    EXPECT_EQ((*answer)->first().odometer, 12.5);

    // Opening again also empties the answer, so the wait below cannot be satisfied by the one from
    // the first round.
    dialog = open();
    QTest::mouseClick(child<QPushButton>(dialog, "fullServiceSkip"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value()) << "Skip answers nothing";

    // Four pictures, one for each pair of theme and language, with both told in the file name.
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            QWidget* shownHost = show(new QWidget, dark, language, QSize(900, 760));
            // Built directly and not through the function that asks, so no task waits for an
            // answer and the dialog can simply be deleted after the picture.
            auto* picture = new FullServiceResetDialog(candidates, language, shownHost);
            picture->show();
            EXPECT_TRUE(untilStill(picture));
            EXPECT_TRUE(picture->grab().save(QDir(screenshotDir()).filePath(QStringLiteral("full-service-reset-%1-%2.png")
                                                                             .arg(dark ? u"dark"_s : u"light"_s,
                                                                                 language == Language::english ? u"en"_s : u"bg"_s))));
            delete picture;
        }
    }
}

// Goes the way finance goes: the hook is read from what the fleet module registers, then called
// with a parent widget, and the real dialog is filled in and confirmed.
TEST_F(FullServiceResetTest, TheFleetModuleGivesFinanceTheResetWithItsDialog)
{
    AppModules modules;
    registerFleetModule(modules);
    // A container of its own with the module's overrides, apart from the test's account, so a hook
    // found here can only have come from the registration.
    ProviderContainer registered(modules.appOverrides(), testing::systemClock());
    const std::shared_ptr<FullServiceReminderReset> reminders = registered.read(fullServiceReminderResetPoint);
    ASSERT_TRUE(reminders);

    runTask(trucks().createTruck(vehicle(u"CB 7004 KX"_s)));
    const QString invoiceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto* host = show(new QWidget);
    // Empty while the reset is waiting for the dialog, so it also tells when the task has ended.
    std::optional<int> reset;
    startOwnedTask(host, u"reset"_s, [&]() -> QCoro::Task<void> {
        // The hook comes from the separate container, but the data it works on is that of the
        // signed-in test account.
        auto resetting = reminders->resetFullServiceReminders(account(), host,
            {supplierInvoice(invoiceId, {line(u"Full Service"_s, u"CB 7004 KX"_s, 500)})});
        reset = co_await std::move(resetting);
    });
    FullServiceResetDialog* dialog = eventuallyShown<FullServiceResetDialog>(10000);
    ASSERT_NE(dialog, nullptr);
    // Replaces whatever the dialog proposed, so the stored 301000 must be what the user typed.
    dialog->findChild<QLineEdit*>(u"fullServiceOdometer"_s)->setText(u"301000"_s);
    QTest::mouseClick(child<QPushButton>(dialog, "fullServiceConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return reset.has_value(); }));
    EXPECT_EQ(*reset, 1);
    EXPECT_EQ(sql(u"select odometer_at_service::text from public.maintenance_records where source_invoice_id = $1"_s, invoiceId),
        u"301000"_s);
    // The message host is checked for null before it is asked, and the text is waited for because
    // the message may come after the result.
    ASSERT_TRUE(eventually([&] { return messages && !messages->currentText().isEmpty(); }));
    EXPECT_EQ(messages->currentText(), u"Full Service reminder updated for 1 vehicle(s)."_s);
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);
}

TEST(GpsOdometerAtDate, TheDaysLastPointWithAnOdometerGivesIt)
{
    // The last Sunday of March, when clocks in the European Union go forward, so this local day
    // has only 23 hours.
    const QDate day(2026, 3, 29);
    // Covers the edges of a day: two points at the same time of which one has no odometer, one in
    // the day's last millisecond, and one five minutes into the next day.
    const QList<GpsHistoryPoint> points{pointAt(day, QTime(8, 0), 100), pointAt(day, QTime(17, 30), std::nullopt),
        pointAt(day, QTime(17, 30), 180), pointAt(day, QTime(23, 59, 59, 999), 185), pointAt(day.addDays(1), QTime(0, 5), 190)};
    EXPECT_EQ(lastOdometerAtDate(points, day), 185.0) << "the next day's point in the answer is not the day's";
    // Without the last two points the latest time is 17:30. One of its two points has no reading,
    // so the other gives 180.
    EXPECT_EQ(lastOdometerAtDate(points.mid(0, 3), day), 180.0) << "a point without an odometer is skipped";
    // A later point in the list replaces the one found so far only if its time is later too; at
    // equal times the first, 50, stays.
    EXPECT_EQ(lastOdometerAtDate({pointAt(day, QTime(9, 0), 50), pointAt(day, QTime(9, 0), 60)}, day), 50.0)
        << "the earlier listed of equal times";
    EXPECT_EQ(lastOdometerAtDate({pointAt(day, QTime(9, 0), std::nullopt)}, day), std::nullopt);
    EXPECT_EQ(lastOdometerAtDate({}, day), std::nullopt);
}

// Where a task waits until the test opens it.
struct Gate {
    bool open = false;
    // Room for one waiting coroutine; a second one would overwrite the first, so each read gets a
    // gate of its own.
    std::coroutine_handle<> waiting;
    // Opens the gate before resuming, so code that waits on it again goes straight through. The
    // handle is taken out first, so it cannot be resumed twice. The waiting coroutine runs on
    // inside this call, up to its next stop or its end.
    void release()
    {
        open = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
    // The promise may copy what it awaits: the copy points here.
    struct Wait {
        Gate* gate;
        // An open gate does not suspend at all, so it makes no difference whether release() comes
        // before or after the wait.
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) const { gate->waiting = handle; }
        void await_resume() const {}
    };
    Wait wait() { return Wait{this}; }
};

// Four reads share three turns. Each stops at its own gate, so the test decides when one ends and
// can see who is let in next.
TEST(GpsOdometerAtDate, FourReadsRunThreeAtATimeInTheOrderTheyCame)
{
    ConcurrencyLimiter limiter(3);
    std::array<Gate, 4> gates;
    QList<int> started;
    QList<int> ended;
    // Keeps the tasks until the end of the test. Being declared after the gates and the lists, it
    // is destroyed before them, so no coroutine outlives what it refers to.
    std::vector<QCoro::Task<int>> runs;
    for (int i = 0; i < 4; ++i) {
        std::function<QCoro::Task<int>()> read = [&gates, &started, i]() -> QCoro::Task<int> {
            // Noted before the gate, so the list shows which reads were let in, not which were
            // finished.
            started.append(i);
            co_await gates[std::size_t(i)].wait();
            if (i == 1)
                throw std::runtime_error("refused");
            co_return i;
        };
        // This lambda captures nothing and gets everything as parameters. A coroutine keeps its
        // parameters in its own frame, while the captures of this temporary lambda would be gone
        // once it first suspends.
        runs.push_back([](ConcurrencyLimiter& l, std::function<QCoro::Task<int>()> r, QList<int>& done) -> QCoro::Task<int> {
            int result = -1;
            try {
                result = co_await l.run(std::move(r));
            } catch (const std::runtime_error&) {
                // Marks the refused read, so that it can be told from the others in the list of
                // endings.
                result = -1;
            }
            done.append(result);
            co_return result;
        }(limiter, std::move(read), ended));
    }
    // Checked without running the event loop: the tasks start at the call, so the first three have
    // already reached their gates and the fourth has not begun.
    EXPECT_EQ(started, (QList<int>{0, 1, 2}));
    EXPECT_EQ(limiter.running(), 3);
    EXPECT_EQ(limiter.waiting(), 1);
    // A failing read gives its turn on too.
    gates[1].release();
    EXPECT_EQ(ended, QList<int>{-1});
    // The fourth read is waited for, since its start need not happen within the release of the
    // second.
    ASSERT_TRUE(eventually([&] { return started.size() == 4; }));
    EXPECT_EQ(started.last(), 3);
    // Reads 0, 2 and 3 now hold the turns: the one given up by the failure was passed on, neither
    // lost nor handed out twice.
    EXPECT_EQ(limiter.running(), 3);
    for (std::size_t i : {0u, 2u, 3u})
        gates[i].release();
    // The endings follow the order in which the gates were opened, the refused read first.
    EXPECT_EQ(ended, (QList<int>{-1, 0, 2, 3}));
    EXPECT_EQ(limiter.running(), 0);
}

TEST_F(FullServiceResetTest, TheOdometerAtAServiceDayComesFromTheLinkedVehiclesHistoryOfThatDay)
{
    const Truck linked = runTask(trucks().createTruck(vehicle(u"CB 7101 KX"_s)));
    const Truck alone = runTask(trucks().createTruck(vehicle(u"CB 7102 KX"_s)));
    // Stands in for the GPS service and writes down each read it is asked for, so the test can
    // compare the exact time span and count the requests.
    auto history = std::make_shared<DayHistory>();
    account().set(gpsAccountRegistryProvider, std::shared_ptr<GpsAccountRegistry>(history));
    // Ties only the first truck to a GPS vehicle; the second has none and serves as the
    // counterexample.
    account().set(fleetGpsLinksPoint, std::shared_ptr<FleetGpsLinks>(std::make_shared<LinkedTruck>(linked.id)));
    // The truck's row arrives later than the read that asks for it, so the lookup is tried only
    // once the row is there.
    ASSERT_TRUE(eventually([&] { return account().read(fleetVehicleRowProvider(linked.id)).has_value(); }));

    // The same lookup serves all cases and remembers the days it has read. Each case therefore has
    // a day of its own; with a repeated day the history would not be asked again.
    const OdometerAtDate& lookup = account().read(mileageAtDateProvider);
    // The whole Bulgarian day, whatever the computer's zone: on one far east of Sofia the local
    // day would end before the evening's reading.
    const struct {
        const char* machineZone;
        QDate day;
        // The expected span is the Sofia day in UTC. In June Sofia is three hours ahead, so 12
        // June starts at 21:00 on the 11th; in December it is two hours ahead and the day starts
        // at 22:00. Tokyo's own 13 June would end at 15:00 UTC, almost six hours too early.
        const char* read;
    } cases[] = {
        {"Europe/Sofia", QDate(2026, 6, 12), "acc-1 veh-7 2026-06-11T21:00:00.000000Z 2026-06-12T20:59:59.999000Z"},
        {"Asia/Tokyo", QDate(2026, 6, 13), "acc-1 veh-7 2026-06-12T21:00:00.000000Z 2026-06-13T20:59:59.999000Z"},
        {"America/New_York", QDate(2026, 12, 1), "acc-1 veh-7 2026-11-30T22:00:00.000000Z 2026-12-01T21:59:59.999000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineZone);
        const testing::LocalTimeZone machine(c.machineZone);
        // The reads of the previous case are dropped so that the counts below belong to this one.
        history->reads.clear();
        EXPECT_EQ(runTask(lookup(linked.id, c.day)), 412345.0);
        EXPECT_EQ(history->reads, QStringList{QString::fromLatin1(c.read)});
        EXPECT_EQ(runTask(lookup(linked.id, c.day)), 412345.0);
        EXPECT_EQ(history->reads.size(), 1) << "a day read is kept";
        // No value rather than zero, so the caller can tell "unknown" from a real reading.
        EXPECT_EQ(runTask(lookup(alone.id, c.day)), std::nullopt);
        EXPECT_EQ(history->reads.size(), 1) << "a truck without a GPS vehicle asks nothing";
    }
}

} // namespace
} // namespace fleettest
} // namespace quorvane
