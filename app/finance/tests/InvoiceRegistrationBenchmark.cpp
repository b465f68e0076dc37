// Registering an invoice's client among 10,000 customers of one company, on the local backend: a
// client found by its VAT number (its missing values written), and an unknown client created;
// beside the bare read of the same customer list through the repository. Prints the figures; run
// by hand:
//   build/app/finance/tests/finance_registration_benchmark

#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "domain/customers/CustomersRepository.h"
#include "finance/editor/InvoiceCustomerRegistration.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/tests/RecordingRegistrationSurface.h"
#include "partners/tests/CustomerSeeding.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::median;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

// The seeded list is also the base of the closing count: 10,000 customers and one new client from
// each of 5 rounds must give 10,005.
constexpr int kCustomers = 10000;
constexpr int kRounds = 5;

// One registration of the client below; false when it reported a failure.
bool registerClient(CustomersRepository& customers, const QString& name, const QString& vat, const QString& address)
{
    // Each call builds its own fields and controller, so no link or text from an earlier
    // registration is carried into the next.
    InvoiceEditorOpening opening;
    opening.paymentType = PaymentType::debit;
    InvoiceEditorFields fields(opening);
    InvoiceEditorController controller(fields, testing::systemClock(), {});
    fields.clientName.setText(name);
    fields.clientVatNumber.setText(vat);
    fields.clientAddress.setText(address);
    quorvane::testing::RecordingRegistrationSurface surface(false);
    runTask(registerInvoiceCustomer(controller, customers, surface));
    for (const QString& failure : surface.reported)
        std::fprintf(stderr, "registration failed: %s\n", qPrintable(failure));
    // Success needs both halves: no failure reported and a customer linked. A run that quietly
    // linked nobody counts as failed.
    return surface.reported.isEmpty() && controller.customerLink().linkedCustomerId.has_value();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::AccountSeed seed;
    EncryptionService service;
    FieldEncryption encryption(service);
    auto client = testing::newBackendClient();
    const QString companyId = seed.createCompany(u"Registration Benchmark"_qs);
    // The customers are seeded and read encrypted, so without the company key the run stops here
    // with exit code 1.
    if (!testing::signInWithCompanyKey(seed, *client, service, companyId, u"registration"_qs)) {
        std::fprintf(stderr, "no company key\n");
        return 1;
    }
    // Seeding is timed apart and does not enter the three medians.
    const double seeding = ms([&] { testing::seedEncryptedCustomers(encryption, *client, companyId, kCustomers); });
    std::printf("seeded %d customers in %.0f ms\n", kCustomers, seeding);

    CustomersRepository customers(*client, encryption, testing::systemClock());
    std::vector<double> bare, matched, created;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        // Read before the round's own registrations, so with those succeeding the list holds
        // 10,000 customers in round 0 and 10,004 in round 4.
        bare.push_back(ms([&] { runTask(customers.loadCustomers(true)); }));
        matched.push_back(ms([&] {
            // The call stands to the left of &&, so it runs even after an earlier failure; the
            // other way round, a false ok would skip the work and a nearly empty body would be
            // timed. Name and VAT number stay the same while the street number goes from 0 to 4
            // with the round.
            ok = registerClient(customers, u"Транс Логистик 4242 ЕООД"_qs, u"BG100004242"_qs,
                     QStringLiteral("ул. Витоша %1, София").arg(round))
                && ok;
        }));
        // Name and VAT number both change with the round, DE811907980 to DE811907984, so a client
        // created in one round is not found in the next.
        created.push_back(ms([&] {
            ok = registerClient(customers, QStringLiteral("New Client %1 Ltd").arg(round),
                     QStringLiteral("DE81190%1").arg(7980 + round), u"Hamburg"_qs)
                && ok;
        }));
    }
    // Shows whether the matched rounds really matched: had one of them created a customer, the
    // total would exceed 10,005 and the exit code would be 1.
    const qsizetype total = runTask(customers.loadCustomers()).size();
    std::printf("customers after the runs: %lld\n", qlonglong(total));
    std::printf("bare loadCustomers(includeMerged)          median %8.1f ms\n", median(bare));
    std::printf("registration, found by VAT and updated     median %8.1f ms\n", median(matched));
    std::printf("registration, unknown client created       median %8.1f ms\n", median(created));
    return ok && total == kCustomers + kRounds ? 0 : 1;
}
