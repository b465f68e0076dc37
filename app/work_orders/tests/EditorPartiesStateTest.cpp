// The editor's parties as the party picker keeps them: typed names and chosen customers, the
// contact chosen automatically (and when not), late contact answers, and the suggestion rules of
// the party fields and the shipper sheet.

#include "core/runtime/ProviderContainer.h"
#include "testing/Latch.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/editor/ForwarderSwitch.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/WorkOrderPartiesStepState.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace quorvane {
namespace {

using Side = WorkOrderPartiesStepState::Side;

Customer customer(const char* id, const char* name, std::optional<QString> person = std::nullopt,
    std::optional<QString> phone = std::nullopt, QString email = {})
{
    Customer c{};
    c.id = QString::fromLatin1(id);
    c.name = QString::fromUtf8(name);
    c.responsiblePerson = std::move(person);
    c.phoneNumber = std::move(phone);
    c.email = std::move(email);
    return c;
}

CustomerContractor contact(const char* id, const char* name, std::optional<QString> phone = std::nullopt)
{
    CustomerContractor c{};
    c.id = QString::fromLatin1(id);
    c.contractorName = QString::fromUtf8(name);
    c.phoneNumber = std::move(phone);
    return c;
}

class EditorPartiesStateTest : public ::testing::Test {
protected:
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    // Per customer id: its contacts, an answer held until the test opens its latch, or a failure.
    QHash<QString, QList<CustomerContractor>> contacts;
    QHash<QString, std::shared_ptr<testing::Latch>> held;
    QSet<QString> failing;
    int loads = 0;
    // Loads whose answer (or failure) came, in time or too late to count.
    int answered = 0;
    int hidden = 0;
    std::unique_ptr<WorkOrderPartiesStepState> state;

    std::vector<std::unique_ptr<ProviderSubscription>> keep;

    void SetUp() override
    {
        // The screen keeps the form's values while it is open.
        for (const auto* p : {&editorCustomerNameProvider, &editorSupplierNameProvider, &editorContractorIdProvider,
                 &editorSupplierContractorSelectionIdProvider, &editorContractorNameProvider, &editorContractorPhoneProvider,
                 &editorContractorEmailProvider, &editorSupplierContractorNameProvider, &editorSupplierContractorPhoneProvider,
                 &editorSupplierContractorEmailProvider})
            keep.push_back(account.listen(*p, [] {}));
        for (const auto* p : {&editorCustomerProvider, &editorSupplierProvider})
            keep.push_back(account.listen(*p, [] {}));
        for (const auto* p : {&editorContractorProvider, &editorSupplierContractorProvider})
            keep.push_back(account.listen(*p, [] {}));
        make();
    }

    void make()
    {
        state = std::make_unique<WorkOrderPartiesStepState>(account, [this](QString id) -> QCoro::Task<QList<CustomerContractor>> {
            ++loads;
            const bool fails = failing.contains(id);
            const QList<CustomerContractor> answer = contacts.value(id);
            const std::shared_ptr<testing::Latch> holding = held.value(id);
            // Every answer comes on a later turn of the loop, as a read's does.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (holding)
                co_await testing::passLatch(*holding);
            ++answered;
            if (fails)
                throw std::runtime_error("contacts unavailable");
            co_return answer;
        });
        WorkOrderPartiesStepState::Hooks hooks;
        hooks.hideSuggestions = [this](Side) { ++hidden; };
        state->setHooks(std::move(hooks));
        state->start();
    }

    bool settled() { return !state->carrierContactsLoading && !state->supplierContactsLoading; }
    // Every load started (a pick or a listener starts one at once) has answered and been taken.
    void settle() { ASSERT_TRUE(testing::waitUntil([&] { return answered == loads && settled(); }, 2000)); }
};

TEST_F(EditorPartiesStateTest, APickedPartyGetsItsNewestContactOrItsOwnDetails)
{
    const Customer withContacts = customer("c1", "Acme");
    contacts[u"c1"_qs] = {contact("k2", "Newest", u"+359 1"_qs), contact("k1", "Older")};
    const Customer without = customer("c2", "Bare", u"  Ivan Petrov "_qs, u"   "_qs, u" ivan@bare.bg "_qs);
    const Customer unreachable = customer("c3", "Down", u"Maria"_qs);
    failing.insert(u"c3"_qs);

    struct Case {
        Customer party;
        QString name;
        std::optional<QString> phone, email, contactId;
    };
    const Case cases[] = {
        {withContacts, u"Newest"_qs, u"+359 1"_qs, std::nullopt, u"k2"_qs},
        // Trimmed, a blank phone stays empty.
        {without, u"Ivan Petrov"_qs, std::nullopt, u"ivan@bare.bg"_qs, std::nullopt},
        // A failed load falls back to the party's own details.
        {unreachable, u"Maria"_qs, std::nullopt, std::nullopt, std::nullopt},
    };
    for (Side side : {Side::carrier, Side::supplier}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.party.name + (side == Side::carrier ? u" carrier"_qs : u" supplier"_qs)).toStdString());
            account.set(editorSupplierContactUnresolvedProvider, true);
            state->pickParty(side, c.party);
            EXPECT_EQ(state->partyText(side), c.party.name);
            EXPECT_FALSE(state->partyIsNew(side));
            settle();
            const bool supplier = side == Side::supplier;
            EXPECT_EQ(account.read(supplier ? editorSupplierProvider : editorCustomerProvider)->id, c.party.id);
            EXPECT_EQ(account.read(supplier ? editorSupplierNameProvider : editorCustomerNameProvider), std::nullopt);
            EXPECT_EQ(account.read(supplier ? editorSupplierContractorNameProvider : editorContractorNameProvider), c.name);
            EXPECT_EQ(account.read(supplier ? editorSupplierContractorPhoneProvider : editorContractorPhoneProvider), c.phone);
            EXPECT_EQ(account.read(supplier ? editorSupplierContractorEmailProvider : editorContractorEmailProvider), c.email);
            EXPECT_EQ(account.read(supplier ? editorSupplierContractorSelectionIdProvider : editorContractorIdProvider), c.contactId);
            EXPECT_EQ(supplier ? state->supplierContactNameText : state->carrierContactNameText, c.name);
            EXPECT_EQ(supplier ? state->supplierContactPhoneText : state->carrierContactPhoneText, c.phone.value_or(QString()));
            if (supplier) {
                EXPECT_FALSE(account.read(editorSupplierContactUnresolvedProvider));
            }
        }
    }
}

TEST_F(EditorPartiesStateTest, OnlyTheLatestContactLoadCounts)
{
    contacts[u"slow"_qs] = {contact("s1", "Slow contact")};
    contacts[u"fast"_qs] = {contact("f1", "Fast contact")};
    held[u"slow"_qs] = std::make_shared<testing::Latch>();
    const int before = answered;
    state->pickParty(Side::carrier, customer("slow", "Slow Ltd"));
    state->pickParty(Side::carrier, customer("fast", "Fast Ltd"));
    // The slow answer comes after the fast one too.
    ASSERT_TRUE(testing::waitUntil([&] { return answered == before + 1; }, 2000));
    held[u"slow"_qs]->open();
    settle();
    EXPECT_EQ(account.read(editorContractorNameProvider), u"Fast contact"_qs);
    ASSERT_EQ(state->carrierContacts.size(), 1);
    EXPECT_EQ(state->carrierContacts[0].id, u"f1"_qs);

    // An answer that arrives after the party was cleared fills nothing.
    held[u"fast"_qs] = std::make_shared<testing::Latch>();
    state->pickParty(Side::carrier, customer("fast", "Fast Ltd"));
    state->clearParty(Side::carrier);
    held[u"fast"_qs]->open();
    ASSERT_TRUE(testing::waitUntil([&] { return answered == loads; }, 2000)) << "the late answer came";
    EXPECT_EQ(account.read(editorContractorNameProvider), std::nullopt);
    EXPECT_TRUE(state->carrierContacts.isEmpty());
    EXPECT_FALSE(state->carrierContactsLoading);
    EXPECT_TRUE(state->partyText(Side::carrier).isEmpty());
}

TEST_F(EditorPartiesStateTest, TypingNamesANewPartyAndDropsAChosenOne)
{
    contacts[u"c1"_qs] = {contact("k1", "Saved")};
    state->pickParty(Side::carrier, customer("c1", "Acme"));
    settle();
    ASSERT_EQ(account.read(editorContractorIdProvider), u"k1"_qs);

    // The first key over a chosen party: the choice goes, the typed contact values stay.
    state->typePartyName(Side::carrier, u"  Acme Two "_qs);
    EXPECT_EQ(account.read(editorCustomerProvider), std::nullopt);
    EXPECT_EQ(account.read(editorCustomerNameProvider), u"Acme Two"_qs);
    EXPECT_TRUE(state->partyIsNew(Side::carrier));
    EXPECT_EQ(account.read(editorContractorProvider), std::nullopt);
    EXPECT_EQ(account.read(editorContractorIdProvider), std::nullopt);
    EXPECT_EQ(account.read(editorContractorNameProvider), u"Saved"_qs);
    EXPECT_TRUE(state->carrierContacts.isEmpty());
    EXPECT_TRUE(state->contactTypedWithoutSelection(Side::carrier));

    // Only blanks: no name and no note.
    state->typePartyName(Side::carrier, u"   "_qs);
    EXPECT_EQ(account.read(editorCustomerNameProvider), std::nullopt);
    EXPECT_FALSE(state->partyIsNew(Side::carrier));

    // Editing a chosen saved contact keeps it chosen.
    state->pickParty(Side::supplier, customer("c1", "Acme"));
    settle();
    state->typeContact(Side::supplier, WorkOrderPartiesStepState::ContactField::name, u"Saved (night shift)"_qs);
    state->typeContact(Side::supplier, WorkOrderPartiesStepState::ContactField::phone, QString());
    EXPECT_EQ(account.read(editorSupplierContractorNameProvider), u"Saved (night shift)"_qs);
    EXPECT_EQ(account.read(editorSupplierContractorPhoneProvider), std::nullopt);
    EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider), u"k1"_qs);
}

TEST_F(EditorPartiesStateTest, APartySetFromOutsideChoosesAContactOnlyWhenNothingElseFillsTheForm)
{
    contacts[u"c1"_qs] = {contact("k1", "Saved")};
    struct Case {
        const char* name;
        const EditorValueProvider<bool>* flag;
        bool chooses;
    };
    const Case cases[] = {
        {"plain set", nullptr, true},
        {"loaded for edit", &editorLoadedForEditProvider, false},
        {"save resolving a typed name", &editorResolvingPartyProvider, false},
        {"forwarder switch", &partyModeSwitchInProgressProvider, false},
        {"import", &importInProgressProvider, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.set(editorCustomerProvider, std::optional<Customer>());
        account.set(editorContractorNameProvider, std::optional<QString>(u"Came with the order"_qs));
        if (c.flag)
            account.set(*c.flag, true);
        const int started = loads;
        account.set(editorCustomerProvider, std::optional<Customer>(customer("c1", "Acme")));
        if (c.flag)
            account.set(*c.flag, false);
        // An import's frame shows the party only after it, so its load starts a turn later.
        ASSERT_TRUE(testing::waitUntil([&] { return loads > started; }, 2000));
        settle();
        EXPECT_EQ(state->partyText(Side::carrier), u"Acme"_qs) << "shown also after an import's frame";
        EXPECT_EQ(state->carrierContacts.size(), 1) << "the party's contacts are listed";
        EXPECT_EQ(account.read(editorContractorNameProvider), c.chooses ? u"Saved"_qs : u"Came with the order"_qs);
    }

    // The same customer again, already shown: nothing is loaded.
    const int before = loads;
    account.set(editorCustomerProvider, std::optional<Customer>(customer("c1", "Acme")));
    // A load would start at once (or, in an import's frame, a turn of the loop later).
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, before);
}

TEST_F(EditorPartiesStateTest, NamesFromOutsideAndTheFirstFrameRestore)
{
    // A typed name from an import shows as a new party; with a party chosen the field keeps its name.
    account.set(editorSupplierNameProvider, std::optional<QString>(u"Imported Trans"_qs));
    EXPECT_EQ(state->partyText(Side::supplier), u"Imported Trans"_qs);
    EXPECT_TRUE(state->partyIsNew(Side::supplier));
    state->pickParty(Side::carrier, customer("c9", "Chosen"));
    account.set(editorCustomerNameProvider, std::optional<QString>(u"Something else"_qs));
    EXPECT_EQ(state->partyText(Side::carrier), u"Chosen"_qs);
    EXPECT_FALSE(state->partyIsNew(Side::carrier));
    settle();

    // A form holding a saved party and a typed one: a new picker shows both and chooses nothing.
    contacts[u"c5"_qs] = {contact("k5", "Listed")};
    account.set(editorCustomerProvider, std::optional<Customer>(customer("c5", "Stored Ltd")));
    account.set(editorContractorNameProvider, std::optional<QString>(u"Kept"_qs));
    settle();
    account.set(editorContractorNameProvider, std::optional<QString>(u"Kept"_qs));
    account.set(editorContractorIdProvider, std::optional<QString>());
    make();
    EXPECT_EQ(state->partyText(Side::carrier), u"Stored Ltd"_qs);
    EXPECT_EQ(state->partyText(Side::supplier), u"Imported Trans"_qs);
    EXPECT_TRUE(state->partyIsNew(Side::supplier));
    EXPECT_EQ(state->carrierContactNameText, u"Kept"_qs);
    settle();
    EXPECT_EQ(state->carrierContacts.size(), 1);
    EXPECT_EQ(account.read(editorContractorNameProvider), u"Kept"_qs);
    EXPECT_FALSE(state->contactBlockHidden(Side::carrier));

    // Clearing: party, name, contact and its list go, the suggestions close.
    const int closed = hidden;
    account.set(editorSupplierContactUnresolvedProvider, true);
    state->clearParty(Side::supplier);
    EXPECT_EQ(account.read(editorSupplierNameProvider), std::nullopt);
    EXPECT_FALSE(state->partyIsNew(Side::supplier));
    EXPECT_FALSE(account.read(editorSupplierContactUnresolvedProvider));
    EXPECT_TRUE(state->contactBlockHidden(Side::supplier));
    EXPECT_GT(hidden, closed);
}

TEST(EditorPartySuggestions, FieldsSuggestByNameAndTheSheetByNameOrVat)
{
    QList<Customer> list{customer("1", "Alfa Trans"), customer("2", "Beta Cargo"), customer("3", ""),
        customer("4", "ГАМА ЕООД")};
    list[1].vatNumber = u"BG123ALF"_qs;
    list[0].email = u"office@cargo.bg"_qs;
    struct Case {
        const char* query;
        QList<int> field, sheet;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"  trans ", {0}, {}},                // the field trims, the sheet searches as typed
        {"alf", {0}, {0, 1}},                 // the sheet also finds the VAT number, any case
        {"cargo", {1}, {1}},                  // an e-mail is no match
        {"гама", {3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(partyNameSuggestions(list, QString::fromUtf8(c.query)), c.field);
        EXPECT_EQ(shipperSheetMatches(list, QString::fromUtf8(c.query)), c.sheet);
    }
    EXPECT_EQ(shipperAvatarLetter(list[0]), u"A"_qs);
    EXPECT_EQ(shipperAvatarLetter(list[2]), u"?"_qs);
    EXPECT_EQ(shipperAvatarLetter(customer("5", "ѝлия")), u"Ѝ"_qs);
}

} // namespace
} // namespace quorvane
