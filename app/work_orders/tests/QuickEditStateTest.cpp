// The quick-edit dialog's state with a stand-in write: its titles and starting texts, the checks
// before a save, a save without a change, and the three ways a write ends.

#include "core/backend/RevisionCheckedWrite.h"
#include "testing/RunTask.h"
#include "work_orders/quick_edit/QuickEditState.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// These tests drive QuickEditState without a dialog: a state is built from a trip, a section and
// an optional stop, its text fields are set by hand, and save is run to its end through runTask.
// One order serves as the base, priced at 1.2 EUR for each of 800 kilometres, which makes 960. In
// the save test the write callback counts its calls and hands them to a swappable answer, so one
// state can meet a failure and then a conflict.
Trip pricedOrder()
{
    Trip trip;
    trip.id = u"t-1"_qs;
    trip.tripNumber = u"202612-00007"_qs;
    trip.totalDistance = 512300;
    trip.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::kilometerBased, .ratePrice = 0,
        .totalKilometers = 800, .pricePerKilometer = 1.2, .calculatedTotal = 960, .currency = u"EUR"_qs};
    // A loading stop at index 0 and a custom one at index 1. The second is titled "Edit unloading
    // date", so a custom stop is worded like an unloading.
    trip.activities = {TripActivity{.type = TripActivityType::loading}, TripActivity{.type = TripActivityType::custom}};
    return trip;
}

TEST(QuickEditState, TitlesLabelsAndStartingTexts)
{
    const Trip trip = pricedOrder();
    const struct {
        WorkOrderQuickEditSection section;
        std::optional<int> stop;
        const char* english;
    } titles[] = {
        {WorkOrderQuickEditSection::vehicle, std::nullopt, "Edit vehicle details"},
        {WorkOrderQuickEditSection::carrier, std::nullopt, "Change carrier"},
        {WorkOrderQuickEditSection::appointment, 0, "Edit loading date"},
        {WorkOrderQuickEditSection::appointment, 1, "Edit unloading date"},
        {WorkOrderQuickEditSection::price, std::nullopt, "Edit price"},
        {WorkOrderQuickEditSection::distance, std::nullopt, "Edit distance"},
        {WorkOrderQuickEditSection::priceAndDistance, std::nullopt, "Edit price & kilometers"},
    };
    for (const auto& t : titles)
        EXPECT_EQ(quickEditTitle(t.section, trip, t.stop, Language::english), QString::fromUtf8(t.english));
    EXPECT_EQ(quickEditTitle(WorkOrderQuickEditSection::appointment, trip, 0, Language::bulgarian),
        QString::fromUtf8("Промяна на датата на товарене"));

    QuickEditState perKm(trip, WorkOrderQuickEditSection::priceAndDistance, std::nullopt, Language::english);
    // The stored 512300 is shown divided by 1000 with one decimal, while money has two, so 1.2
    // becomes "1.20". The 800 kilometres use the distance form, "800.0", which is why
    // secondValueIsMoney must be false here.
    EXPECT_EQ(perKm.distanceText, u"512.3"_qs);
    EXPECT_EQ(perKm.priceText, u"1.20"_qs);
    EXPECT_EQ(perKm.secondValueText, u"800.0"_qs);
    EXPECT_EQ(perKm.priceLabel(), u"Rate (EUR/km)"_qs);
    EXPECT_EQ(perKm.secondValueLabel(), u"Billing kilometers"_qs);
    EXPECT_FALSE(perKm.secondValueIsMoney());

    Trip forwarded = trip;
    forwarded.isForwarder = true;
    forwarded.supplierPrice = 1000;
    forwarded.clientPrice = 812.5;
    QuickEditState fwd(forwarded, WorkOrderQuickEditSection::price, std::nullopt, Language::bulgarian);
    EXPECT_EQ(fwd.priceText, u"1000.00"_qs);
    EXPECT_EQ(fwd.secondValueText, u"812.50"_qs);
    EXPECT_EQ(fwd.priceLabel(), QString::fromUtf8("Цена на доставчика (EUR)"));
    EXPECT_EQ(fwd.secondValueLabel(), QString::fromUtf8("Разход на превозвача (EUR)"));

    QuickEditState bare(Trip{}, WorkOrderQuickEditSection::price, std::nullopt, Language::english);
    EXPECT_EQ(bare.distanceText, QString());
    EXPECT_EQ(bare.priceText, u"0.00"_qs);
    EXPECT_EQ(bare.priceLabel(), u"Total price (EUR)"_qs);
    EXPECT_FALSE(bare.showsSecondValue());
}

TEST(QuickEditState, SaveChecksWritesOnlyARealChangeAndEndsThreeWays)
{
    int writes = 0;
    std::function<QCoro::Task<Trip>(Trip, Trip)> answer;
    // Counts before it answers, so even a call made while answer is still empty shows in writes.
    // It holds answer by reference, and each later assignment changes how the next save ends.
    const QuickEditState::Save write = [&](Trip opened, Trip edited, std::optional<CustomerDriver>, std::optional<int>) {
        ++writes;
        return answer(std::move(opened), std::move(edited));
    };

    QuickEditState state(pricedOrder(), WorkOrderQuickEditSection::priceAndDistance, std::nullopt, Language::english);
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::unchanged);
    state.priceText = u""_qs;
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::invalid);
    state.priceText = u"1e308"_qs;
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::invalid);
    // Each text reads as about 1e200, which a double holds; the product, about 1e400, it does not.
    // The two fields therefore have to be checked together as well as one by one.
    state.priceText = QString(u'9').repeated(200);
    state.secondValueText = QString(u'9').repeated(200);
    EXPECT_EQ(state.validationMessage(), u"Please enter a valid number"_qs) << "rate times kilometres overflows";
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::invalid);
    EXPECT_EQ(writes, 0);

    state.priceText = u"1,30"_qs;
    state.secondValueText = u"800"_qs;
    // With no co_return in its body this lambda is a plain function, so it throws during the call
    // itself and not from a returned task. The save must make that call inside its own error
    // handling to turn it into an outcome.
    answer = [](Trip, Trip) -> QCoro::Task<Trip> { throw std::runtime_error("network down"); };
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::failed);
    EXPECT_EQ(state.errorText(), u"Error saving work order: network down"_qs);
    EXPECT_FALSE(state.saving());
    EXPECT_TRUE(state.canSave()) << "a failed save can be tried again";

    answer = [](Trip, Trip) -> QCoro::Task<Trip> { throw RevisionConflictError(); };
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::stale);
    EXPECT_TRUE(state.stale());
    EXPECT_FALSE(state.canSave());
    // A stale state turns the save away before the write, so the count stays at two: one for the
    // failure and one for the conflict.
    EXPECT_EQ(runTask(state.save(write)), QuickEditState::SaveOutcome::ignored);
    EXPECT_EQ(writes, 2);

    QuickEditState fresh(pricedOrder(), WorkOrderQuickEditSection::distance, std::nullopt, Language::english);
    fresh.distanceText = u""_qs;
    Trip written;
    answer = [&](Trip, Trip edited) -> QCoro::Task<Trip> {
        written = edited;
        co_return edited;
    };
    EXPECT_EQ(runTask(fresh.save(write)), QuickEditState::SaveOutcome::saved);
    EXPECT_FALSE(written.totalDistance) << "an empty distance clears it";
    EXPECT_EQ(fresh.result(), written);

    QuickEditState carrier(pricedOrder(), WorkOrderQuickEditSection::carrier, std::nullopt, Language::english);
    EXPECT_FALSE(carrier.canSave()) << "no carrier chosen yet";
    carrier.selectedCarrier = Customer{.id = u"c-9"_qs, .name = u"Next Carrier"_qs};
    EXPECT_TRUE(carrier.canSave());
}

} // namespace
} // namespace quorvane
