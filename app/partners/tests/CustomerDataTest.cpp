// The customer register against the real local backend: customers written and read through the
// repository and the screens' notifier with their encrypted columns, merged ones, contacts under
// their revision, MOLs, the VAT lookup through VIES and the stored customers, and labels. A
// carrier's assets are in CustomerCarrierDataTest.cpp, what the customers' work orders leave and
// add up to in CustomerTripDataTest.cpp.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/CommonTexts.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/tests/CustomerDataFixture.h"
#include "partners/api/VatLookupService.h"
#include "partners/api/ViesClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/TestSupport.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/ViesFake.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CustomerDataTest;
using testing::runTask;

// The VIES fake over TLS and the look-up service asking it; a retry runs on the next turn of the
// loop (no wall-clock wait).
struct ViesLookupHarness {
    // Static, because it runs while the members below are still being initialised. The fake's own
    // CA certificate is given as trust root so that the client can verify the TLS server it
    // connects to.
    static ViesSettings settingsFor(const testing::FakeHttpServer& server)
    {
        ViesSettings settings;
        settings.host = server.baseUrl();
        settings.trustRootPem = testing::fakeCaPem();
        settings.retryDelay = std::chrono::milliseconds(0);
        return settings;
    }

    // The order of these four members matters: the fake and the client's settings need the server,
    // and the service needs the client. Destruction runs the other way round, so the server goes
    // last.
    testing::FakeHttpServer server{testing::fakeTlsServerOptions()};
    testing::ViesFake fake{server};
    ViesClient vies{settingsFor(server), testing::systemClock()};
    VatLookupService service{vies};
};

// A screen that records what it was told.
class FakeLookupEditor : public InvoiceVatLookupEditor {
public:
    // The object is a member, so it lives exactly as long as the editor does.
    QObject* lifetimeObject() override { return &lifetime; }
    void showMessage(const TextPair& text, const QString& detail) override
    {
        // The English text and the detail are joined with no separator, so an expected message has
        // to be the exact concatenation of both.
        messages << QString::fromUtf8(text.en) + detail;
    }
    // Progress is counted in two numbers rather than held in one flag, so a test sees a progress
    // that was shown and left open, or closed twice, as a difference between them.
    void showProgress() override { ++progressShown; }
    void closeProgress() override { ++progressClosed; }
    QString clientVatText() const override { return vat; }
    // Answers at once from the preset value and never suspends, so the reference to the customer
    // stays valid throughout. The id is recorded first, which lets a test see that the question
    // was asked.
    QCoro::Task<std::optional<bool>> askUseStoredCustomer(const Customer& customer) override
    {
        asked << customer.id;
        co_return answer;
    }
    void applyStoredCustomer(const Customer& customer) override { storedApplied << customer.id; }
    std::optional<QString> requesterVat() const override { return requester; }
    void applyVatResult(const VatLookupResult& result) override { results << result; }

    QObject lifetime;
    QString vat;
    // True takes the stored customer's data and false goes on to VIES. It stays empty in the tests
    // where no stored customer is found and the question does not come up.
    std::optional<bool> answer;
    std::optional<QString> requester;
    QStringList messages;
    QStringList asked;
    QStringList storedApplied;
    QList<VatLookupResult> results;
    int progressShown = 0;
    int progressClosed = 0;
};

// Follows one customer through create, MOL, update, search and delete. Raw column values are read
// through the seed, past the repository, because the repository hands back decrypted text and
// could not show what is stored.
TEST_F(CustomerDataTest, CustomersAreWrittenEncryptedAndReadBack)
{
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    Customer created = runTask(repository.createCustomer(customer(u"Acme"_qs)));
    // The fixture's customer carries the id "temp", so a different id shows that the draft's one
    // was replaced when the row was stored.
    EXPECT_NE(created.id, u"temp"_qs);
    EXPECT_EQ(created.companyId, companyId);
    EXPECT_EQ(created.address, u"ул. Шипка 12, София"_qs);
    for (const char* column : {"iban", "eik", "address", "email"}) {
        // A column name cannot be a bound parameter, so it is put into the text through %1, while
        // the id is bound as $1. An encrypted value starts with an opening brace, which none of
        // the plain values does; a null column fails the check as well.
        const auto stored = seed.value(u"select %1 from public.customers where id = $1"_qs.arg(QLatin1String(column)),
            nlohmann::json::array({created.id.toStdString()}));
        EXPECT_TRUE(stored && stored->startsWith(u'{')) << column;
    }
    // The VAT number is stored as plain text, unlike the four columns above.
    EXPECT_EQ(seed.value(u"select vat_number from public.customers where id = $1"_qs,
                  nlohmann::json::array({created.id.toStdString()})), u"BG123456789"_qs);

    // An update with no MOL keeps the stored one; a null EIK clears it.
    runTask(repository.saveCustomerMol(created.id, u"Иван Петров"_qs));
    Customer changed = runTask(repository.getCustomer(created.id));
    EXPECT_EQ(changed.currentMol, u"Иван Петров"_qs);
    changed.currentMol.reset();
    changed.eik.reset();
    changed.name = u"Acme Ltd"_qs;
    const Customer updated = runTask(repository.updateCustomer(changed));
    EXPECT_EQ(updated.name, u"Acme Ltd"_qs);
    EXPECT_EQ(updated.currentMol, u"Иван Петров"_qs);
    EXPECT_FALSE(updated.eik);
    // Saving the same name a second time adds no entry: the MOL was saved before the update and
    // again here, and the list still holds one.
    runTask(repository.saveCustomerMol(created.id, u"Иван Петров"_qs));
    EXPECT_EQ(runTask(repository.loadMols(created.id)).size(), 1);

    // The VAT search is exact; a deleted customer is gone from every read.
    EXPECT_TRUE(runTask(repository.findCustomerByVatNumber(u"BG123456789"_qs)));
    EXPECT_FALSE(runTask(repository.findCustomerByVatNumber(u"bg123456789"_qs)));
    runTask(repository.deleteCustomer(created.id));
    EXPECT_FALSE(runTask(repository.findCustomerByVatNumber(u"BG123456789"_qs)));
    EXPECT_TRUE(runTask(repository.loadCustomers()).isEmpty());
    // Reading a deleted customer by id throws, whereas the search by VAT number above returns an
    // empty result. A caller has to handle the two differently.
    EXPECT_FALSE(failure([&] { runTask(repository.getCustomer(created.id)); }).empty());

    // A record of another company is refused before any write.
    Customer foreign = customer(u"Foreign"_qs);
    // The client is signed in for the fixture's company, so this id does not match. The fixture's
    // customer leaves companyId unset, and the record created above came back with the signed-in
    // company's id.
    foreign.companyId = seed.createCompany(u"Elsewhere"_qs);
    EXPECT_EQ(failure([&] { runTask(repository.createCustomer(foreign)); }), "Customer belongs to another company");
}

// Runs create, update, a failing update and a delete through one notifier, checking the state
// after each and the whole sequence of emitted states at the end.
TEST_F(CustomerDataTest, ActionsNotifierStates)
{
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    CustomerActionsNotifier actions(repository);
    QList<CustomerActionState::Kind> seen;
    // Connected before the first operation, so the list also holds the passing saving states,
    // which are gone by the time runTask returns.
    QObject::connect(&actions, &CustomerActionsNotifier::stateChanged, [&](const CustomerActionState& state) { seen << state.kind; });
    using Kind = CustomerActionState::Kind;

    runTask(actions.create(u"Delta Trans"_qs, u"office@delta.bg"_qs, u"+359 2 123"_qs, u"BG555555555"_qs, u"Varna"_qs,
                           std::nullopt, u"Petar Petrov"_qs));
    ASSERT_EQ(actions.state().kind, Kind::saved);
    // A copy, because the operations below replace the state it is taken from. The ASSERT above
    // ends the test when the save failed, so an empty customer is not dereferenced.
    const Customer stored = *actions.state().customer;
    EXPECT_NE(stored.id, u"temp"_qs);
    EXPECT_EQ(stored.responsiblePerson, u"Petar Petrov"_qs);
    EXPECT_EQ(stored.companyId, companyId);

    Customer renamed = stored;
    renamed.name = u"Delta Trans Ltd"_qs;
    runTask(actions.update(renamed));
    ASSERT_EQ(actions.state().kind, Kind::saved);
    EXPECT_EQ(actions.state().customer->name, u"Delta Trans Ltd"_qs);

    // A failure is a state, never an exception; the next operation starts again at saving.
    Customer missing = stored;
    // A well-formed UUID that belongs to no row, so the update fails on the missing customer and
    // not on the syntax of its id.
    missing.id = u"00000000-0000-4000-8000-000000000000"_qs;
    runTask(actions.update(missing));
    EXPECT_EQ(actions.state().kind, Kind::failed);
    // The state is already failed here, so the sequence checked below matters too: a state emitted
    // by this call would stand between failed and the last saving.
    runTask(actions.recordMol(u"00000000-0000-4000-8000-000000000000"_qs, u"Nobody"_qs));
    EXPECT_EQ(actions.state().kind, Kind::failed) << "recording a MOL leaves the state alone";
    runTask(actions.deleteCustomer(stored.id));
    EXPECT_EQ(actions.state().kind, Kind::idle);
    // Four operations give two entries each: create and rename end in saved, the missing customer
    // in failed, the delete in idle. Recording the MOL adds none, which makes eight.
    EXPECT_EQ(seen, (QList<Kind>{Kind::saving, Kind::saved, Kind::saving, Kind::saved, Kind::saving, Kind::failed,
                                 Kind::saving, Kind::idle}));
    EXPECT_TRUE(runTask(repository.loadCustomers()).isEmpty());
}

// The account's customer actions count every stored customer in the customers' revision, which
// the areas that count or list customers watch; a failed save counts nothing.
TEST_F(CustomerDataTest, TheAccountsActionsCountStoredCustomersInTheRevision)
{
    ProviderContainer app({}, testing::systemClock());
    // The override hands the repository the fixture's signed-in client. The notifier and the
    // revision are both read from this account container, so the test sees the count that the
    // notifier's saves change. The parent container is declared first and so outlives it.
    ProviderContainer account(app, ProviderScope::account,
        {customersRepositoryProvider.overrideWith([this](Ref&) {
            return std::make_unique<CustomersRepository>(*client, encryption.fields, testing::systemClock());
        })});
    CustomerActionsNotifier& actions = account.read(customerActionsProvider);
    runTask(actions.create(u"Omega Trans"_qs, u"office@omega.bg"_qs, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_EQ(actions.state().kind, CustomerActionState::Kind::saved);
    // One stored customer gives 1. The failed update below must leave it there.
    EXPECT_EQ(account.read(customersRevisionProvider), 1);
    Customer missing = *actions.state().customer;
    missing.id = u"00000000-0000-4000-8000-000000000000"_qs;
    runTask(actions.update(missing));
    EXPECT_EQ(actions.state().kind, CustomerActionState::Kind::failed);
    EXPECT_EQ(account.read(customersRevisionProvider), 1);
}

TEST_F(CustomerDataTest, ActionsSoftDeleteTakesTheCustomerOutOfTheList)
{
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    CustomerActionsNotifier actions(repository);
    for (const QString& name : {u"Delta Trans"_qs, u"Бета Логистик"_qs, u"Transit Gamma"_qs}) {
        runTask(actions.create(name, QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        ASSERT_EQ(actions.state().kind, CustomerActionState::Kind::saved);
    }
    // The state holds the customer saved last, which is Transit Gamma, the final name of the loop.
    const QString deleted = actions.state().customer->id;
    runTask(actions.deleteCustomer(deleted));
    QStringList names;
    for (const Customer& customer : runTask(repository.loadCustomers()))
        names << customer.name;
    // Sorting makes the check independent of the order of loading. QString compares by code unit,
    // so the Latin D (U+0044) comes before the Cyrillic Б (U+0411).
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Delta Trans"_qs, u"Бета Логистик"_qs}));
}

// Three customers tell the cases apart: an ordinary one, one merged into it and one simply
// deleted. The merged one comes back only on request, the deleted one in neither list.
TEST_F(CustomerDataTest, MergedCustomersOnlyWithIncludeMerged)
{
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    const Customer target = runTask(repository.createCustomer(customer(u"Target"_qs)));
    const Customer merged = runTask(repository.createCustomer(customer(u"Merged"_qs)));
    const Customer deleted = runTask(repository.createCustomer(customer(u"Deleted"_qs)));
    // The merge is written straight to the table. A merged row carries the deleted flag as well as
    // its target, so the flag alone does not tell it from a deleted customer; the target id does.
    seed.exec(u"update public.customers set is_deleted = true, merged_into_customer_id = $1 where id = $2"_qs,
        nlohmann::json::array({target.id.toStdString(), merged.id.toStdString()}));
    runTask(repository.deleteCustomer(deleted.id));

    QStringList names;
    for (const Customer& c : runTask(repository.loadCustomers()))
        names << c.name;
    EXPECT_EQ(names, QStringList{u"Target"_qs});
    QStringList withMerged;
    for (const Customer& c : runTask(repository.loadCustomers(true)))
        withMerged << c.id;
    QStringList expected{target.id, merged.id};
    // The ids are generated, so the expected pair is sorted here. The loaded list is compared as
    // it comes, which means that loading with merged customers has to return them in ascending
    // order of id.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(withMerged, expected);
}

TEST_F(CustomerDataTest, ContactsUnderTheirRevision)
{
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    const Customer owner = runTask(repository.createCustomer(customer(u"Owner"_qs)));
    // With no contact id the call creates a contact; the next call passes the id and changes that
    // same contact.
    const CustomerContractor contact = runTask(repository.saveContractor(std::nullopt, std::nullopt,
        u"Maria"_qs, owner.id, u"maria@example.bg"_qs, u"+359 88 123"_qs));
    EXPECT_EQ(contact.companyId, companyId);
    // The missing email clears the stored address. This differs from a customer update, where a
    // missing MOL keeps the stored one.
    const CustomerContractor renamed = runTask(repository.saveContractor(std::nullopt, contact.id,
        u"Maria Ivanova"_qs, owner.id, std::nullopt, u"+359 88 123"_qs));
    EXPECT_EQ(renamed.contractorName, u"Maria Ivanova"_qs);
    EXPECT_FALSE(renamed.email);

    // The customer id is two spaces, not an empty string, so a blank id is refused like a missing
    // one. The text of the failure begins with the field's name.
    EXPECT_EQ(failure([&] { runTask(repository.saveContractor(std::nullopt, std::nullopt, u"X"_qs, u"  "_qs,
                  std::nullopt, std::nullopt)); }),
        "customerId: A customer is required for a contractor contact");

    runTask(repository.deleteContractor(contact.id));
    EXPECT_TRUE(runTask(repository.loadContractors(owner.id)).isEmpty());
}

// The order of the steps matters: the table of cases runs while the company has no stored
// customer, so each number goes directly to the format check or VIES. The customer with the same
// VAT number is added only afterwards.
TEST_F(CustomerDataTest, VatLookupFromViesAndStoredCustomers)
{
    ViesLookupHarness vat;
    testing::ViesFake& fake = vat.fake;
    VatLookupService& service = vat.service;
    CustomersRepository customers(*client, encryption.fields, testing::systemClock());

    // The parts present are joined with a comma and a space, and the absent second part leaves no
    // gap. In the next line the blank part counts as absent, and a country code on its own gives
    // an empty address instead of "BG".
    EXPECT_EQ(vatLookupAddress(u"Main St 1"_qs, std::nullopt, u"SOFIA"_qs, u"BG"_qs), u"Main St 1, SOFIA, BG"_qs);
    EXPECT_EQ(vatLookupAddress(std::nullopt, u" "_qs, std::nullopt, u"BG"_qs), QString());

    struct Case {
        const char* vat;
        QString message;
        int requests;
        bool result;
    };
    // The request count shows where each lookup ends. An empty or badly formed number stops before
    // any request, a valid or invalid answer takes one, and the busy case takes two: the first try
    // and one retry. A valid number with incomplete details still delivers a result.
    const Case cases[] = {
        {"BG123456789", u"VAT number validated and details updated"_qs, 1, true},
        {"DE111111111",
         u"VAT number is valid. Some company details are unavailable from VIES. Please enter or review the company name and address manually."_qs,
         1, true},
        {"BG000000000", u"Error validating VAT number: The provided VAT number is not valid"_qs, 1, false},
        {"BG500000003", QString::fromUtf8(commonTexts::busy.en), 2, false},
        {"BG", u"Invalid VAT number format"_qs, 0, false},
        {"", u"Please enter a VAT number"_qs, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vat);
        FakeLookupEditor editor;
        editor.vat = QString::fromLatin1(c.vat);
        // The fake is shared by all the cases and its counter keeps rising, so each case compares
        // the difference.
        const int before = fake.requestCount();
        runTask(lookupVatNumber(editor, customers, service));
        EXPECT_EQ(fake.requestCount() - before, c.requests);
        ASSERT_EQ(editor.messages.size(), 1) << editor.messages.join(u'|').toStdString();
        EXPECT_EQ(editor.messages[0], c.message);
        EXPECT_EQ(editor.results.size(), c.result ? 1 : 0);
        // Equality instead of a fixed number also fits the cases that are refused early, where no
        // progress need be shown.
        EXPECT_EQ(editor.progressShown, editor.progressClosed);
    }
    {
        FakeLookupEditor editor;
        editor.vat = u"BG123456789"_qs;
        runTask(lookupVatNumber(editor, customers, service));
        ASSERT_EQ(editor.results.size(), 1);
        EXPECT_FALSE(editor.results[0].companyName.isEmpty());
        // The EIK is the VAT number without its country prefix: BG123456789 gives 123456789. The
        // address ends with the country code because that is the last part joined.
        EXPECT_EQ(editor.results[0].eik, u"123456789"_qs);
        EXPECT_TRUE(editor.results[0].address.endsWith(u", BG"_qs));
    }

    // A stored customer: "Use This Data" asks nothing of VIES; "Update from API" asks it and brings
    // the customer up to date with the non-empty values.
    Customer stored = customer(u"Old Name"_qs);
    stored.vatNumber = u"BG123456789"_qs;
    stored = runTask(customers.createCustomer(stored));
    {
        FakeLookupEditor editor;
        // The stored number has no spaces and the search is exact, so finding the customer shows
        // that the entered text is trimmed first.
        editor.vat = u" BG123456789 "_qs;
        editor.answer = true;
        const int before = fake.requestCount();
        runTask(lookupVatNumber(editor, customers, service));
        EXPECT_EQ(fake.requestCount(), before);
        EXPECT_EQ(editor.storedApplied, QStringList{stored.id});
        EXPECT_EQ(editor.messages, QStringList{u"Customer data loaded"_qs});
    }
    {
        FakeLookupEditor editor;
        editor.vat = u"BG123456789"_qs;
        editor.answer = false;
        runTask(lookupVatNumber(editor, customers, service));
        EXPECT_EQ(editor.results.size(), 1);
        // Read again from the register, because the lookup writes the customer itself. Name, EIK
        // and address take the values from VIES, while the IBAN, which the lookup does not supply,
        // must survive the update.
        const Customer updated = runTask(customers.getCustomer(stored.id));
        EXPECT_EQ(updated.name, editor.results[0].companyName);
        EXPECT_EQ(updated.eik, u"123456789"_qs);
        EXPECT_EQ(updated.address, editor.results[0].address);
        EXPECT_EQ(updated.iban, stored.iban);
    }
}

// The log lines of one scope, whatever their level.
class LogLines {
public:
    // The target is set before the handler is installed, so the first message already finds it.
    // Only one instance may exist at a time, since there is a single static target: an inner one
    // would clear it on leaving and the outer one would record nothing more.
    LogLines() { s_current = this, m_previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines()
    {
        // The earlier handler is restored before the target is cleared, so later messages go to it
        // again. While this object lives, messages are collected here and not passed on.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    // Qt takes a plain function pointer as handler, so this is static and reaches the object
    // through s_current.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_current)
            s_current->lines.append(text);
    }
    static inline LogLines* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// The register failing around a VAT look-up: a failed stored-customer search is logged and VIES is
// asked all the same; a customer that cannot be brought up to date is logged, nothing is shown.
TEST_F(CustomerDataTest, VatLookupGoesOnAndLogsWhenTheRegisterFails)
{
    ViesLookupHarness vat;
    VatLookupService& service = vat.service;

    // A backend address where no backend answers: the stored-customer search fails.
    testing::FakeHttpServer nowhere;
    BackendClient unreachableClient(BackendConfig{QUrl(nowhere.baseUrl()), u"anon"_qs},
        buildBackendHttpClient(nullptr, testing::systemClock()), testing::systemClock());
    CustomersRepository unreachable(unreachableClient, encryption.fields, testing::systemClock());
    {
        LogLines log;
        FakeLookupEditor editor;
        editor.vat = u"BG123456789"_qs;
        // The look-up must return normally although the search inside it throws. The editor's
        // answer stays empty, as no stored customer is found to ask about.
        runTask(lookupVatNumber(editor, unreachable, service));
        EXPECT_EQ(editor.results.size(), 1) << "VIES answered after the failed search";
        // The success text is the only message, so the failed search reaches the log but not the
        // screen.
        EXPECT_EQ(editor.messages, QStringList{u"VAT number validated and details updated"_qs});
        // Only the start of the line is compared, because the failure's own text follows it. Other
        // lines may be logged in the same scope without upsetting the count.
        const auto logged = std::count_if(log.lines.begin(), log.lines.end(),
            [](const QString& line) { return line.startsWith(u"Stored customer lookup failed; checking VIES: "_qs); });
        EXPECT_EQ(logged, 1) << log.lines.join(u'|').toStdString();
    }
    {
        LogLines log;
        CustomersRepository customers(*client, encryption.fields, testing::systemClock());
        VatLookupResult result;
        result.companyName = u"New Name"_qs;
        // Here the register does answer, but the id matches no customer, so the update fails. That
        // runTask returns without an exception shows that the failure stays inside the function.
        runTask(updateCustomerAfterVatLookup(customers, u"00000000-0000-4000-8000-000000000000"_qs, result));
        const auto logged = std::count_if(log.lines.begin(), log.lines.end(),
            [](const QString& line) { return line.startsWith(u"Could not update customer after VAT lookup: "_qs); });
        EXPECT_EQ(logged, 1) << log.lines.join(u'|').toStdString();
    }
}

// Each sync call takes the labels the customer has and the labels wanted, and the outcome is read
// back through the customer repository rather than from the notifier.
TEST_F(CustomerDataTest, LabelsAreSynchronisedRemovalsFirst)
{
    CustomerLabelsRepository labels(*client, testing::systemClock());
    CustomerLabel a;
    a.name = u"A"_qs;
    // The colour text leaves out the top byte and writes the other three as two lower-case hex
    // digits each: 0xFF12AB0C gives "#12ab0c", with the leading zero of the last byte kept.
    a.color = labelColorText(0xFF12AB0Cu);
    const CustomerLabel labelA = runTask(labels.createLabel(a));
    EXPECT_EQ(labelA.color, u"#12ab0c"_qs);
    a.name = u"B"_qs;
    const CustomerLabel labelB = runTask(labels.createLabel(a));
    const QString owner = insertId(u"customers"_qs, {{"name", "Labelled"}});

    CustomerLabelActionsNotifier actions(labels);
    using State = CustomerLabelActionsNotifier::State;
    runTask(syncCustomerLabels(actions, owner, {}, {labelA}));
    // From A to B: A is removed and B assigned, so exactly one label remains.
    runTask(syncCustomerLabels(actions, owner, {labelA}, {labelB}));
    CustomersRepository repository(*client, encryption.fields, testing::systemClock());
    const Customer read = runTask(repository.getCustomer(owner));
    ASSERT_EQ(read.labels.size(), 1);
    EXPECT_EQ(read.labels[0].id, labelB.id);
    EXPECT_EQ(actions.state(), State::idle) << "assignments that succeed leave the state alone";

    // A label that cannot be assigned only marks the notifier failed: the sync goes on with the next.
    CustomerLabel gone = labelA;
    gone.id = u"00000000-0000-4000-8000-00000000dead"_qs;
    // B is removed, the unknown label fails and A is assigned after it. That later success does
    // not reset the state, which is still failed when the sync ends.
    runTask(syncCustomerLabels(actions, owner, {labelB}, {gone, labelA}));
    EXPECT_EQ(actions.state(), State::failed);
    EXPECT_EQ(runTask(repository.getCustomer(owner)).labels.size(), 1) << "B removed, A added, the missing one skipped";

    // Creating: done with the stored label; a failure is the state and is passed on.
    const CustomerLabel created = runTask(actions.create(u"C"_qs, u"#0000ff"_qs));
    EXPECT_EQ(actions.state(), State::done);
    EXPECT_NE(created.id, u"temp"_qs);
    EXPECT_FALSE(created.isSystem);
    // The fault matches only POST on the labels table, so the create of D is refused while reads
    // are not affected.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/customer_labels"}, {"code", "42501"}});
    EXPECT_ANY_THROW(runTask(actions.create(u"D"_qs, u"#00ff00"_qs)));
    // EXPECT_ANY_THROW does not end the test when nothing is thrown, so the fault is cleared in
    // that case too.
    seed.clearFaults();
    EXPECT_EQ(actions.state(), State::failed);
    QStringList names;
    for (const CustomerLabel& l : runTask(labels.loadLabels()))
        names << l.name;
    // The labels come back in the reverse of the order in which they were created, and D is absent
    // because its insert was refused.
    EXPECT_EQ(names, (QStringList{u"C"_qs, u"B"_qs, u"A"_qs}));
}

} // namespace
} // namespace quorvane
