// A read work order taken into the editor through the controller, over stand-in lookups: the
// five matches at once, exact customers only, plates split and matched near, the driver, and the
// values written for each order mode.

#include "core/runtime/ProviderContainer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripImportController.h"
#include "work_orders/tests/EditorHostFake.h"

#include <QHash>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include <qcoro/qcorotimer.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

Customer customer(const QString& id, const QString& name)
{
    Customer made;
    made.id = id;
    made.name = name;
    return made;
}

Truck vehicle(const QString& id, const QString& plate, const QString& type = u"truck"_s)
{
    Truck made;
    made.id = id;
    made.plateNumber = plate;
    made.vehicleType = type;
    return made;
}

// The phone keeps its spaces so that a test can see them dropped: the editor is expected to hold
// "+359888111222".
Worker worker(const QString& id, const QString& name, bool active = true)
{
    Worker made;
    made.id = id;
    made.name = name;
    made.isActive = active;
    made.phone = u"+359 888 111 222"_s;
    return made;
}

// Each list answers after a turn of the event loop, counting how many reads are waiting at once.
struct StandIns {
    int waiting = 0;
    int mostAtOnce = 0;
    int reads = 0;
    // Both customers come back whatever name is asked for, so choosing between them is left to the
    // code under test.
    QList<Customer> customers{customer(u"c1"_s, u"Alpha Logistik GmbH"_s), customer(u"c2"_s, u"Beta Trans OOD"_s)};
    // The trailer t2 stands in this list as well as in the trailers, told apart by its type.
    QList<Truck> vehicles{vehicle(u"t1"_s, u"CA1234AB"_s), vehicle(u"t2"_s, u"CB5678EE"_s, u"trailer"_s)};
    QList<Truck> trailers{vehicle(u"t2"_s, u"CB5678EE"_s, u"trailer"_s)};
    // The second name differs by one letter and its worker is inactive, so a match that ignored
    // the active flag would have two close candidates.
    QList<Worker> drivers{worker(u"w1"_s, u"Georgi Ivanov"_s), worker(u"w2"_s, u"Georgi Ivanova"_s, false)};

    // The list is taken by value, so the coroutine holds its own copy across the wait.
    template <typename T>
    QCoro::Task<QList<T>> answer(QList<T> list)
    {
        ++reads;
        // The count goes up before the first suspension and down after it. Reads started one after
        // another would leave the peak at 1; five started together bring it to 5.
        mostAtOnce = std::max(mostAtOnce, ++waiting);
        // Answers on a later turn of the loop, so that the reads asked together are seen together.
        QCoro::Task<> turning = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await std::move(turning);
        --waiting;
        co_return list;
    }

    // The contact persons of a customer, read anew for each import; a customer without a list
    // here cannot be read.
    QHash<QString, QList<CustomerContractor>> contacts;
    // An id is noted before the wait and before the check that may throw, so a failed read counts
    // here too.
    QStringList contactReads;
    QCoro::Task<QList<CustomerContractor>> contactsOf(QString customerId)
    {
        contactReads.append(customerId);
        // Answers on a later turn of the loop, as a read does.
        QCoro::Task<> turning = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await std::move(turning);
        // A customer entered with an empty list is read as having no contacts, while one that was
        // never entered throws. The exception reaches whoever awaits the task.
        if (!contacts.contains(customerId))
            throw std::runtime_error("contacts unavailable");
        co_return contacts.value(customerId);
    }

    // Passes each lookup on to the shared lists and counters. It holds only a reference, so the
    // StandIns must outlive every controller that was given one.
    struct Lookups final : TripImportLookups {
        explicit Lookups(StandIns& given) : lists(given) {}
        QCoro::Task<QList<Customer>> customersNamed(QString) override { return lists.answer(lists.customers); }
        QCoro::Task<QList<Truck>> vehicles() override { return lists.answer(lists.vehicles); }
        QCoro::Task<QList<Truck>> trailers() override { return lists.answer(lists.trailers); }
        QCoro::Task<QList<Worker>> drivers() override { return lists.answer(lists.drivers); }
        QCoro::Task<QList<CustomerContractor>> contacts(QString id) override { return lists.contactsOf(std::move(id)); }
        StandIns& lists;
    };
    std::unique_ptr<TripImportLookups> lookups() { return std::make_unique<Lookups>(*this); }
};

// A forwarder order with the awkward spellings the import has to tidy: spaces around the number,
// punctuation in the phone, two plates in one field, a lower-case currency and a price with three
// decimals. The recipient has a name only, so no contact is looked up for it.
TripOcrData forwarded()
{
    TripOcrData order;
    order.tripNumber = u" ORD-77 "_s;
    order.supplierIssuerParty = TripOcrParty{u"Alpha Logistik GmbH"_s, u"Anna Berg"_s, u"anna@alpha.example"_s, u"+49 (231) 55-10"_s};
    order.shipperRecipientParty = TripOcrParty{u"Beta Trans OOD"_s};
    order.vehicle = TripOcrVehicle{.plateNumber = u"CA1234AB / CB5678EE"_s};
    order.driver = TripOcrDriver{.name = u"Georgi Ivanov"_s};
    order.paymentTerms = TripOcrPaymentTerms{.days = 60};
    order.pricing.totalAmount = 1234.567;
    order.pricing.currency = u"eur"_s;
    order.orderMode = TripOcrOrderMode::forwarder;
    order.importIssues = {{u"missing-loading"_s, u"OCR import is missing a loading activity. Review before saving."_s, true}};
    return order;
}

class TripImportControllerTest : public ::testing::Test {
protected:
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    TripEditorState editor{account, std::nullopt, std::make_shared<testing::EditorHostFake>()};
    StandIns standIns;
    TripImportController controller{account, standIns.lookups()};
};

TEST_F(TripImportControllerTest, TheFiveMatchesRunAtOnceAndAForwardedOrderFillsBothSides)
{
    CustomerContractor anna;
    anna.id = u"k1"_s;
    anna.customerId = u"c1"_s;
    anna.contractorName = u"Anna Berg-Schulz"_s;
    anna.email = u"anna@alpha.example"_s;
    anna.phoneNumber = u"+4923155"_s;
    CustomerContractor other = anna;
    other.id = u"k2"_s;
    other.contractorName = u"Otto Klein"_s;
    other.email = u"otto@alpha.example"_s;
    // The wrong person comes first and shares the phone number, so neither taking the first entry
    // nor comparing phones would find k1.
    standIns.contacts.insert(u"c1"_s, {other, anna});
    const TripOcrData order = forwarded();
    testing::runTask(controller.reviewImportedTrip(order));
    EXPECT_EQ(standIns.mostAtOnce, 5) << "ordering, recipient, truck, trailer and driver side by side";
    const TripImportReview& review = controller.review();
    EXPECT_EQ(review.issues, order.importIssues) << "the import's issues stay open in the review";
    EXPECT_EQ(review.orderingCustomerId, u"c1"_s);
    EXPECT_EQ(review.recipientCustomerId, u"c2"_s);
    EXPECT_EQ(review.truckPlateText, u"CA1234AB"_s) << "a combined plate gives the truck its first part";
    EXPECT_EQ(review.truckId, u"t1"_s);
    EXPECT_EQ(review.trailerPlateText, u"CB5678EE"_s) << "and the trailer its second";
    EXPECT_EQ(review.trailerId, u"t2"_s);
    EXPECT_EQ(review.driverId, u"w1"_s) << "the inactive near namesake is not a candidate";
    // 60 days becomes the choice "custom" with the number kept as text beside it, whereas 45 days,
    // used further down, is a choice of its own.
    EXPECT_EQ(review.paymentTermsChoice, u"custom"_s);
    EXPECT_EQ(review.customDaysText, u"60"_s);
    // 1234.567 is rounded to two decimals for the review, and the same rounded value is expected
    // in the editor's pricing.
    EXPECT_EQ(review.priceText, u"1234.57"_s);

    // Filling draws on the matches the finished review holds, so it must come after
    // reviewImportedTrip has run to its end.
    EXPECT_EQ(controller.fillEditorFromImportReview(order), 0);
    EXPECT_TRUE(account.read(editorIsForwarderProvider));
    EXPECT_EQ(account.read(editorSupplierOrderNumberProvider), u"ORD-77"_s);
    ASSERT_TRUE(account.read(editorSupplierProvider));
    EXPECT_EQ(account.read(editorSupplierProvider)->id, u"c1"_s);
    ASSERT_TRUE(account.read(editorCustomerProvider));
    EXPECT_EQ(account.read(editorCustomerProvider)->id, u"c2"_s);
    // The ordering party's stored contact named by the e-mail read; the recipient's contacts
    // cannot be read, and its party names no person: nothing stored, nothing typed.
    EXPECT_EQ(standIns.contactReads, QStringList{u"c1"_s}) << "only a matched customer whose party names a contact";
    ASSERT_TRUE(account.read(editorSupplierContractorProvider));
    EXPECT_EQ(account.read(editorSupplierContractorProvider)->id, u"k1"_s);
    EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider), u"k1"_s);
    EXPECT_EQ(account.read(editorSupplierContractorNameProvider), u"Anna Berg-Schulz"_s) << "the stored values";
    EXPECT_EQ(account.read(editorSupplierContractorPhoneProvider), u"+4923155"_s);
    EXPECT_FALSE(account.read(editorContractorProvider));
    EXPECT_EQ(account.read(editorContractorNameProvider), std::nullopt);
    EXPECT_EQ(account.read(editorSupplierPaymentTermsProvider), u"custom"_s);
    EXPECT_EQ(account.read(editorCustomSupplierPaymentTermsProvider), 60);
    ASSERT_TRUE(account.read(editorTruckProvider));
    EXPECT_EQ(account.read(editorTrailerProvider)->id, u"t2"_s);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Georgi Ivanov"_s);
    EXPECT_EQ(account.read(editorDriverPhoneProvider), u"+359888111222"_s) << "the chosen driver's phone, digits and +";
    EXPECT_DOUBLE_EQ(account.read(editorPricingProvider).supplierPrice, 1234.57);
    EXPECT_EQ(account.read(editorPricingProvider).currency, u"EUR"_s);
    EXPECT_TRUE(account.read(editorGoodsProvider).isEmpty());

    // A second import reuses the vehicle and driver lists read for the first; each party's
    // customers are looked up by its name again. The contacts are read again; when they cannot
    // be, the contact is the one read from the document.
    const int reads = standIns.reads;
    // With no entry left for c1, the next contact read throws, and the import has to carry on
    // without it.
    standIns.contacts.clear();
    testing::runTask(controller.reviewImportedTrip(order));
    // The two extra reads are the name lookups of the ordering party and the recipient.
    EXPECT_EQ(standIns.reads, reads + 2);
    EXPECT_EQ(standIns.contactReads.size(), 2);
    controller.fillEditorFromImportReview(order);
    // The first fill had put k1 here, so this also shows that a stored contact from an earlier
    // import is cleared.
    EXPECT_FALSE(account.read(editorSupplierContractorProvider));
    EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider), std::nullopt);
    EXPECT_EQ(account.read(editorSupplierContractorNameProvider), u"Anna Berg"_s);
    // "+49 (231) 55-10" is reduced to its plus sign and digits, +492315510.
    EXPECT_EQ(account.read(editorSupplierContractorPhoneProvider), u"+49231551 0"_s.remove(u' '));
}

// The account ends while the matches wait: the review still takes what they found (the controller
// is its caller's), but reads no contact person through the ended account.
TEST_F(TripImportControllerTest, AReviewThatOutlivesItsAccountReadsNoContacts)
{
    // An empty entry lets a contact read succeed, so if one were made it would show up in
    // contactReads rather than as an error.
    standIns.contacts.insert(u"c1"_s, {});
    // Held by pointer so that the test can end this account midway; the fixture's own account
    // lives on.
    auto ending = std::make_unique<ProviderContainer>(app, ProviderScope::account);
    const auto reviewer = std::make_shared<TripImportController>(*ending, standIns.lookups());
    const TripOcrData order = forwarded();
    // The task starts running when it is called and stops at its first wait, so the lookups are
    // already pending before the event loop turns.
    QCoro::Task<void> reviewing = reviewer->reviewImportedTrip(order);
    ASSERT_GT(standIns.waiting, 0) << "the matches wait";
    // No event loop runs between the start and this line, so the account is certain to end before
    // any match has answered.
    ending.reset();
    testing::runTask(std::move(reviewing));
    EXPECT_EQ(reviewer->review().orderingCustomerId, u"c1"_s);
    EXPECT_EQ(reviewer->review().truckId, u"t1"_s);
    EXPECT_TRUE(standIns.contactReads.isEmpty());
    EXPECT_FALSE(reviewer->review().orderingContact);
}

TEST_F(TripImportControllerTest, OnlyTheSameCompanyNameAndNearPlatesAreTaken)
{
    struct Case {
        const char* name;
        QString customer;
        QString truck;
        // Empty means that no stored customer may be chosen; the name read then stays as typed
        // text.
        std::optional<QString> customerId;
        std::optional<QString> truckId;
        // A matched truck shows its stored plate, so "CA1234AC" turns into "CA1234AB"; an
        // unmatched plate keeps what was read.
        QString truckText;
    };
    const QList<Case> cases{
        {"exact name, exact plate", u"Alpha Logistik GmbH"_s, u"CA1234AB"_s, u"c1"_s, u"t1"_s, u"CA1234AB"_s},
        {"one letter off: the name stays typed", u"Alpha Logistic GmbH"_s, u"CA 1234 AB"_s, std::nullopt, u"t1"_s, u"CA1234AB"_s},
        {"a plate one letter off is near", u"Beta Trans OOD"_s, u"CA1234AC"_s, u"c2"_s, u"t1"_s, u"CA1234AB"_s},
        {"a plate one digit off is not", u"Gamma"_s, u"CA1235AB"_s, std::nullopt, std::nullopt, u"CA1235AB"_s},
    };
    // The cases share one controller and one account, so each also checks that nothing is left
    // over from the case before: the second must drop the customer c1 that the first selected.
    for (const Case& c : cases) {
        TripOcrData order;
        order.supplierIssuerParty = TripOcrParty{c.customer};
        order.vehicle = TripOcrVehicle{.plateNumber = c.truck};
        order.orderMode = TripOcrOrderMode::carrier;
        order.paymentTerms = TripOcrPaymentTerms{.days = 45};
        order.goods = TripOcrGoods{.description = u"Steel coils"_s};
        testing::runTask(controller.reviewImportedTrip(order));
        EXPECT_EQ(controller.review().orderingCustomerId, c.customerId) << c.name;
        EXPECT_EQ(controller.review().truckId, c.truckId) << c.name;
        EXPECT_EQ(controller.review().truckPlateText, c.truckText) << c.name;
        EXPECT_EQ(controller.review().paymentTermsChoice, u"45"_s) << c.name;

        // Put in before each fill, so that an empty supplier name afterwards proves it was cleared
        // and not merely never set.
        account.set(editorSupplierNameProvider, std::optional<QString>(u"filled before"_s));
        controller.fillEditorFromImportReview(order);
        EXPECT_FALSE(account.read(editorIsForwarderProvider)) << c.name;
        EXPECT_EQ(account.read(editorSupplierNameProvider), std::nullopt) << "an own order clears the supplier";
        EXPECT_EQ(account.read(editorCustomerProvider).has_value(), c.customerId.has_value()) << c.name;
        // A matched customer leaves the typed name empty, and an unmatched one leaves only the
        // name, so the two are not both filled.
        EXPECT_EQ(account.read(editorCustomerNameProvider),
            c.customerId ? std::nullopt : std::optional<QString>(c.customer)) << c.name;
        EXPECT_EQ(account.read(editorPaymentTermsProvider), u"45"_s) << c.name;
        // The size stays 1 through all four cases, so the imported goods replace the earlier ones;
        // appending would give 2 in the second case.
        EXPECT_EQ(account.read(editorGoodsProvider).size(), 1) << c.name;
    }
}

// The arguments are the truck's text and then the trailer's, but the expected pairs hold the
// trailer first and the truck second.
TEST(ImportedPlates, CombinedPlatesSplitWhereTheOtherIsMissing)
{
    using Plates = std::pair<std::optional<QString>, std::optional<QString>>;
    EXPECT_EQ(importedPlates(u"CB1234AB / CB5678EE"_s, std::nullopt), (Plates{u"CB5678EE"_s, u"CB1234AB"_s}));
    // A trailer plate read separately wins over the second part of the combined text, while the
    // truck is still cut down to its first part.
    EXPECT_EQ(importedPlates(u"CB1234AB|CB5678EE"_s, u"PB0001XX"_s), (Plates{u"PB0001XX"_s, u"CB1234AB"_s}));
    // The split works from the trailer's text too: the first part goes to the missing truck and
    // the second stays with the trailer.
    EXPECT_EQ(importedPlates(std::nullopt, u" CB1234AB \\ CB5678EE "_s), (Plates{u"CB5678EE"_s, u"CB1234AB"_s}));
    EXPECT_EQ(importedPlates(u"CA1234AB / 12"_s, std::nullopt), (Plates{std::nullopt, u"CA1234AB / 12"_s}))
        << "a part too short to be a plate";
    // With both plates present and nothing to split, only the outer spaces go. The letters, typed
    // in Cyrillic here, come back unchanged, so both literals must keep the same script.
    EXPECT_EQ(importedPlates(u" СА1234ВК "_s, u"CB5678EE"_s), (Plates{u"CB5678EE"_s, u"СА1234ВК"_s}));
}

} // namespace
} // namespace quorvane
