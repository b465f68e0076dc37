/*
 * Reconciles the client of an invoice with the customer register and links the editor to the
 * customer found or created. The entry function copies the form's values, waits for the earlier
 * run over the same repository, and then lets a Registration read candidates, pick one, write what
 * changed and notify the surface. Because the account or the form can change during each wait, the
 * run tests its scope again after reads and before writes, and compares the form with its copy
 * before touching the editor. An exception ends the run and goes to the surface's report.
 */
#include "finance/editor/InvoiceCustomerRegistration.h"

#include "core/runtime/AppErrors.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomersRepository.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "partners/api/CustomerMatching.h"
#include "partners/api/MatchingNormalForms.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

constexpr TextPair newCustomerSaved{"New customer saved to customer list", "Новият клиент е добавен в списъка"};

// Treats null and empty alike, so that a missing value against an empty one does not count as a
// change in mergeInto.
QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// The last registration of each repository; a new one waits for it, also when it failed.
QHash<const CustomersRepository*, QFuture<void>>& registrationTails()
{
    // Shared by the whole process and keyed by the repository's address. An entry stays after its
    // run; being finished, it delays nobody, and the next registration replaces it.
    static QHash<const CustomersRepository*, QFuture<void>> tails;
    return tails;
}

// The customer a merged one went to, following its merges; the targets not among `known` are read.
QCoro::Task<Customer> followMerges(Customer start, QList<Customer> known, CustomersRepository& customers)
{
    QSet<QString> seen;
    Customer current = std::move(start);
    while (current.mergedIntoCustomerId && !current.mergedIntoCustomerId->isEmpty()) {
        // With A merged into B and B into A, the walk returns to A, finds it in the set and throws
        // instead of looping forever.
        if (seen.contains(current.id))
            throw StateError(u"Customer merge aliases contain a cycle"_s);
        seen.insert(current.id);
        const QString target = *current.mergedIntoCustomerId;
        auto it = std::find_if(known.cbegin(), known.cend(), [&](const Customer& c) { return c.id == target; });
        if (it == known.cend()) {
            QCoro::Task<QList<Customer>> reading = customers.customersByIds({target}, true);
            const QList<Customer> read = co_await std::move(reading);
            known.append(read);
            // Appending can reallocate the list, so the target is searched again rather than
            // reached through the old iterator.
            it = std::find_if(known.cbegin(), known.cend(), [&](const Customer& c) { return c.id == target; });
        }
        if (it == known.cend())
            throw StateError(u"Merged customer target is unavailable"_s);
        current = *it;
    }
    // Only the end of the chain must be active; archived customers on the way are passed through.
    if (current.isDeleted)
        throw StateError(u"Merged customer target is archived"_s);
    co_return current;
}

// One run of the registration. Values and link are copied at construction and stay fixed, so later
// typing cannot mix into what is written. The controller is held by a QPointer because it may be
// destroyed during an await; the repository and the surface are plain references and must outlive
// the run.
class Registration {
public:
    Registration(InvoiceEditorController& controller, CustomersRepository& customers, CustomerRegistrationSurface& surface)
        : m_controller(&controller), m_customers(customers), m_surface(surface),
          m_values(invoiceClientValues(controller.fields())), m_link(controller.customerLink())
    {
    }

    bool mounted() const { return m_controller && m_surface.mounted(); }
    // Throws to abandon the run, so that data read under one account or company is not written
    // under another.
    void scopeTest() const { m_surface.checkStillActive(); }

    QCoro::Task<void> reconcile()
    {
        scopeTest();
        const std::optional<QString> vat = emptyToNull(m_values.vatNumber);
        const std::optional<QString> eik = emptyToNull(m_values.eik);
        const CustomerMatchQuery party{.name = m_values.name, .eik = eik, .vatNumber = vat, .email = emptyToNull(m_values.email)};
        // Every rule below needs a name, tax identifier or e-mail of the party to be the
        // customer's, or the linked customer: those are all it reads of the register.
        QCoro::Task<QList<Customer>> loading = m_customers.matchCandidates(customerMatchKeys(party), true);
        QList<Customer> all = co_await loading;
        scopeTest();
        // The linked customer may share no key with the typed client and is then read by its id.
        // If that finds nothing, the link is ignored below.
        if (m_link.linkedCustomerId
            && std::none_of(all.cbegin(), all.cend(), [&](const Customer& c) { return c.id == *m_link.linkedCustomerId; })) {
            QCoro::Task<QList<Customer>> reading = m_customers.customersByIds({*m_link.linkedCustomerId});
            all.append(co_await std::move(reading));
            scopeTest();
        }
        // Tested before the first write, so clashing tax identifiers leave the register unchanged.
        if (differentEikShapedIds(vat, eik))
            throw StateError(u"Invoice customer registrations conflict"_s);

        QList<Customer> active;
        for (const Customer& c : all) {
            if (!c.isDeleted)
                active.append(c);
        }
        // The name is left empty and no e-mail is given, so this match rests on the tax
        // identifiers alone.
        const std::optional<Customer> taxMatch =
            findBestCustomerMatch(CustomerMatchQuery{.name = QString(), .eik = eik, .vatNumber = vat}, active);
        std::optional<Customer> linked;
        if (m_link.linkedCustomerId) {
            auto it = std::find_if(active.cbegin(), active.cend(), [&](const Customer& c) { return c.id == *m_link.linkedCustomerId; });
            // The editor's link gives way to the tax identifiers: linked to A while they match B,
            // the link is dropped and B becomes the candidate.
            if (it != active.cend() && !customerConflictsWithTaxIds(*it, eik, vat) && (!taxMatch || taxMatch->id == it->id))
                linked = *it;
        }
        std::optional<Customer> candidate = taxMatch ? taxMatch : linked ? linked : findBestCustomerMatch(party, active);

        // A client whose name belongs to a customer merged into another one goes to the target.
        QList<Customer> merged;
        for (const Customer& c : all) {
            if (c.isDeleted && c.mergedIntoCustomerId && sameCompanyName(c.name, m_values.name)) {
                // Only this copy is marked as not deleted for the matcher; the entry in the list
                // keeps its flag.
                Customer revived = c;
                revived.isDeleted = false;
                merged.append(revived);
            }
        }
        const std::optional<Customer> alias = merged.isEmpty() ? std::nullopt : findBestCustomerMatch(party, merged);
        const bool chosen = linked && m_link.chosenFromList;
        bool redirected = false;
        // The merged name decides only if the user did not pick the customer and no tax match
        // bears the same name. A tax match under another name is therefore replaced by the merge
        // target.
        if (alias && !chosen && !(taxMatch && sameCompanyName(taxMatch->name, m_values.name))) {
            QCoro::Task<Customer> following = followMerges(*alias, all, m_customers);
            candidate = co_await std::move(following);
            scopeTest();
            // A redirected run only links the target: update stays false, so neither the invoice's
            // values nor its mol are stored there.
            redirected = true;
        }

        bool update = false;
        bool created = false;
        if (!redirected && !candidate) {
            scopeTest();
            Customer fresh;
            fresh.id = u"temp"_s;
            fresh.name = m_values.name;
            fresh.email = m_values.email;
            fresh.phoneNumber = emptyToNull(m_values.phone);
            fresh.vatNumber = vat;
            fresh.eik = eik;
            fresh.address = emptyToNull(m_values.address);
            fresh.iban = emptyToNull(m_values.iban);
            QCoro::Task<Customer> creating = m_customers.createCustomer(fresh);
            // The customer returned by the repository replaces the draft, and its id is the one
            // used for the link and the mol below.
            candidate = co_await creating;
            created = true;
            update = true;
        } else if (!redirected) {
            // A customer found under a different name is linked but not altered, unless the user
            // chose it from the list.
            update = chosen || sameCompanyName(candidate->name, m_values.name);
            if (update) {
                QCoro::Task<Customer> merging = mergeInto(*candidate, chosen);
                candidate = co_await merging;
            }
        }
        scopeTest();

        // The link is set only if the editor still shows the same client and link as at the start;
        // otherwise a choice made during the awaits would be overwritten. No await lies between
        // this test and the write.
        if (mounted() && m_controller->customerLink().linkedCustomerId == m_link.linkedCustomerId
            && invoiceClientValues(m_controller->fields()) == m_values) {
            InvoiceCustomerLink link = m_controller->customerLink();
            link.linkedCustomerId = candidate->id;
            // The flag lets a later registration overwrite stored values, so it must not pass to a
            // customer the user did not pick.
            if (redirected || !linked)
                link.chosenFromList = false;
            m_controller->setCustomerLink(link);
        }
        if (update && !m_values.mol.isEmpty()) {
            QCoro::Task<CustomerMol> recording = m_customers.saveCustomerMol(candidate->id, m_values.mol);
            co_await recording;
            scopeTest();
        }
        if (mounted())
            m_surface.customersChanged();
        if (created && m_surface.announcesNewCustomer() && mounted()
            && invoiceClientValues(m_controller->fields()) == m_values)
            m_surface.showMessage(newCustomerSaved.pick(m_surface.language()));
    }

private:
    // The invoice's values over the stored ones: all of them for a customer the user chose, else
    // only where the stored customer has none (a real e-mail over a placeholder).
    QCoro::Task<Customer> mergeInto(Customer stored, bool overwrite)
    {
        Customer merged = stored;
        if (overwrite)
            merged.name = m_values.name;
        // An e-mail that isRealEmail rejects does not replace the stored one, even when
        // overwriting.
        if (isRealEmail(m_values.email) && (overwrite || !isRealEmail(stored.email)))
            merged.email = m_values.email;
        // An empty invoice value never clears a stored one. With a stored phone of 111 and 222 on
        // the invoice, 111 stays unless overwrite is set.
        const auto fill = [&](std::optional<QString>& field, const QString& value) {
            if (!value.isEmpty() && (overwrite || text(field).isEmpty()))
                field = value;
        };
        fill(merged.phoneNumber, m_values.phone);
        fill(merged.vatNumber, m_values.vatNumber);
        fill(merged.eik, m_values.eik);
        fill(merged.address, m_values.address);
        fill(merged.iban, m_values.iban);
        const bool changed = merged.name != stored.name || merged.email != stored.email
            || text(merged.phoneNumber) != text(stored.phoneNumber) || text(merged.vatNumber) != text(stored.vatNumber)
            || text(merged.eik) != text(stored.eik) || text(merged.address) != text(stored.address)
            || text(merged.iban) != text(stored.iban);
        if (!changed)
            co_return stored;
        scopeTest();
        QCoro::Task<Customer> writing = m_customers.updateCustomer(merged);
        co_return co_await writing;
    }

    QPointer<InvoiceEditorController> m_controller;
    CustomersRepository& m_customers;
    CustomerRegistrationSurface& m_surface;
    InvoiceClientValues m_values;
    InvoiceCustomerLink m_link;
};

} // namespace

InvoiceClientValues invoiceClientValues(const InvoiceEditorFields& fields)
{
    // Filled by position: the order must follow the struct's fields, and since all are QString the
    // compiler would not notice a swap.
    return InvoiceClientValues{fields.clientName.text().trimmed(), fields.clientEmail.text().trimmed(),
        fields.clientPhoneNumber.text().trimmed(), fields.clientVatNumber.text().trimmed(),
        fields.clientEik.text().trimmed(), fields.clientAddress.text().trimmed(), fields.iban.text().trimmed(),
        fields.mol.text().trimmed()};
}

QCoro::Task<void> registerInvoiceCustomer(InvoiceEditorController& controller, CustomersRepository& customers,
    CustomerRegistrationSurface& surface)
{
    if (invoiceClientValues(controller.fields()).name.isEmpty())
        co_return;
    // Built before the wait below, so it holds the client as it was when the registration was
    // asked for.
    Registration registration(controller, customers, surface);

    // Registrations over one repository never overlap.
    auto mine = std::make_shared<QPromise<void>>();
    mine->start();
    // The earlier future is read and replaced with no await in between, which makes a chain: of A,
    // B and C, B waits for A and C for B.
    QFuture<void> previous = registrationTails().value(&customers);
    registrationTails().insert(&customers, mine->future());
    if (previous.isValid() && !previous.isFinished())
        co_await previous;

    // The exception is kept for after the handler, since co_await is not allowed inside a catch
    // block and the promise must be finished first.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> reconciling = registration.reconcile();
        co_await reconciling;
    } catch (...) {
        failure = std::current_exception();
    }
    // Finished before the report is awaited, so a slow report does not hold up the next
    // registration.
    mine->finish();
    if (failure) {
        try {
            QCoro::Task<void> reporting = surface.report(failure);
            co_await reporting;
        } catch (...) {
            // Nothing more to tell: the registration never fails the invoice.
        }
    }
}

} // namespace quorvane
