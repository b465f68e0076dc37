// A saved invoice of 50 lines linking 20 work orders, opened in the editor page until it is ready
// (the invoice read, its work orders resolved, missing lines merged, the form built and shown),
// beside the bare reads of the same invoice and work orders. On the local backend, offscreen.
// Prints the figures; run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/finance/tests/finance_invoice_open_benchmark

#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/tests/FinanceTestWorkOrders.h"
#include "finance/tests/StubInvoiceEditorServices.h"
#include "finance/ui/InvoiceEditorPage.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/InvoiceWorkOrders.h"
#include "work_orders/api/TripsRepository.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace quorvane;
using namespace Qt::StringLiterals;
using quorvane::testing::median;
using quorvane::testing::runTask;

namespace {

constexpr int kLines = 50;
constexpr int kWorkOrders = 20;
// With an odd count the median is a real sample, the fourth of seven in sorted order, so one slow
// first round does not shift it much.
constexpr int kRounds = 7;

// Blocks until the work order is stored. The index keeps the numbers distinct, BW-0 to BW-19.
Trip seedWorkOrder(TripsRepository& trips, int index)
{
    return runTask(trips.createTripWithNumber(
        quorvane::testing::sofiaToVarna(*Instant::parseIso(u"2025-02-01T08:00:00Z"_s), u"Acme"_s),
        u"BW-"_s + QString::number(index)));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quorvane::testing::ensureFonts();
    quorvane::testing::AccountSeed seed;
    quorvane::testing::TestEncryption encryption;
    // The repositories are built from this client and from the encryption fields, so both are
    // declared first and destroyed last.
    auto client = quorvane::testing::newBackendClient();
    const QString companyId = seed.createCompany(u"Open Benchmark"_s);
    QString userId;
    // A failed sign-in ends the run with 1 before any work order or invoice is created.
    if (!quorvane::testing::signInMemberWithCompanyKey(seed, *client, encryption.service, companyId, u"opener"_s, userId,
            u"Opener"_s, u"owner"_s)) {
        std::fprintf(stderr, "no company key\n");
        return 1;
    }
    TripsRepository trips(*client, encryption.fields, quorvane::testing::systemClock());
    InvoiceRepository invoices(*client, encryption.fields);

    QList<QString> tripIds;
    for (int i = 0; i < kWorkOrders; ++i)
        tripIds.append(seedWorkOrder(trips, i).id);
    Invoice draft = quorvane::testing::sampleInvoice(u"OPEN-1"_s, 2, 150);
    // Taken by value, because the list it comes from is cleared on the next line. It serves as the
    // template for all 50 lines.
    const InvoiceLineItem line = draft.items.first();
    draft.items.clear();
    for (int i = 0; i < kLines; ++i) {
        InvoiceLineItem copy = line;
        copy.position = i;
        copy.description = u"Freight "_s + QString::number(i);
        // The first 19 work orders carry a line; the last one is linked without, so the open
        // merges its line as a stored invoice whose link lost its line would.
        if (i < kWorkOrders - 1)
            copy.tripId = tripIds[i];
        draft.items.append(copy);
    }
    // All 20 ids are linked although the lines name only 19, which leaves exactly one line for the
    // open to add.
    draft.tripIds = tripIds;
    const QString invoiceId = *runTask(invoices.createInvoice(draft)).id;

    std::vector<double> bare, opened, built;
    // Stays false after one bad round. The remaining rounds still run, and the exit code reports
    // it at the end.
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        invoices.invalidateCache();
        // The reads run one after another, each runTask finishing before the next starts, so this
        // figure is the sum of the invoice read and every linked work order read.
        bare.push_back(quorvane::testing::ms([&] {
            const std::optional<Invoice> invoice = runTask(invoices.fetchInvoiceWithLines(invoiceId));
            for (const QString& id : invoiceLinkedTripIds(*invoice))
                runTask(trips.fetchTrip(id, true));
        }));

        // The bare read has just fetched this same invoice, so the cache is dropped again before
        // the open is timed.
        invoices.invalidateCache();
        QElapsedTimer timer;
        timer.start();
        const std::optional<Invoice> invoice = runTask(invoices.fetchInvoiceWithLines(invoiceId));
        InvoiceEditorPageParams params;
        params.invoice = invoice;
        params.paymentType = PaymentType::debit;
        auto page = std::make_unique<QWidget>();
        // Declared before the services because they keep a reference to this pointer, not a copy.
        // It is still null when they are built and gets its value once the page is constructed.
        QPointer<InvoiceEditorPage> editor;
        // The preparation the screen runs: the linked work orders read and their lines added.
        class Services final : public quorvane::testing::StubInvoiceEditorServices {
        public:
            Services(std::optional<Invoice> invoice, QPointer<InvoiceEditorPage>& editor, TripsRepository& trips)
                : StubInvoiceEditorServices(quorvane::testing::systemClock()), m_invoice(std::move(invoice)),
                  m_editor(editor), m_trips(trips)
            {
            }
            QCoro::Task<void> prepare() override
            {
                InvoiceLinkedWorkOrdersEditor linked;
                linked.invoice = m_invoice;
                linked.editor = m_editor.data();
                // The pointer is tested on each call because the page may be gone by the time a
                // pending load gets here.
                linked.addLinesFromWorkOrders = [this](const QList<Trip>& workOrders, bool) {
                    if (m_editor)
                        m_editor->controller().addLinesFromWorkOrders(workOrders, WorkOrderLineOptions{});
                };
                TripsRepository& trips = m_trips;
                // The id is taken by value so that it lives in the coroutine while the read is
                // suspended. The flag passed to fetchTrip matches the bare reads, which keeps the
                // two figures comparable.
                QCoro::Task<void> loading = loadInvoiceLinkedWorkOrders(std::move(linked),
                    [&trips](QString id) -> QCoro::Task<std::optional<Trip>> {
                        QCoro::Task<std::optional<Trip>> reading = trips.fetchTrip(std::move(id), true);
                        co_return co_await reading;
                    });
                // Awaited here so that prepare() does not finish before the linked work orders are
                // loaded.
                co_await loading;
            }

        private:
            std::optional<Invoice> m_invoice;
            QPointer<InvoiceEditorPage>& m_editor;
            TripsRepository& m_trips;
        };
        auto services = std::make_unique<Services>(invoice, editor, trips);
        page->resize(1300, 900);
        // The parent widget owns the page, so no separate delete is needed. The params and the
        // services each hold their own copy of the invoice.
        editor = new InvoiceEditorPage(std::move(params), std::move(services), page.get());
        editor->resize(1300, 900);
        page->show();
        // Running into the time limit gives false, which marks the run as failed but does not stop
        // it.
        const bool ready = quorvane::testing::waitUntil([&] { return !editor->controller().isPreparing(); }, 20000);
        // Handles events still pending from showing the page, so their cost falls inside the
        // measured time.
        QCoreApplication::processEvents();
        opened.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Expects 51 lines, the 50 stored ones plus the one added for the last work order, and 20
        // selected work orders. Checked after the timer is read, so it costs nothing in the
        // figure.
        ok = ok && ready && editor->fields().lineItems.size() == kLines + 1 && editor->fields().selectedTrips.size() == kWorkOrders;
        // The form alone: built again for the ready invoice.
        built.push_back(quorvane::testing::ms([&] {
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack and its handling falls inside the timed block.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(editor, &change);
            QCoreApplication::processEvents();
        }));
        // Left to scope exit, locals would go in reverse order and the editor pointer would die
        // before the page. Resetting here destroys the page while that pointer still exists, and
        // outside any timing.
        page.reset();
        QCoreApplication::processEvents();
    }
    std::printf("saved invoice of %d lines linking %d work orders, %d rounds, medians\n", kLines, kWorkOrders, kRounds);
    std::printf("  bare reads (invoice with lines, %d work orders): %.1f ms\n", kWorkOrders, median(bare));
    std::printf("  editor page opened to ready:                   %.1f ms\n", median(opened));
    std::printf("  form rebuilt once ready (language change):     %.1f ms\n", median(built));
    // The figures are printed even after a failed round, so the exit code decides whether they
    // count.
    if (!ok)
        std::fprintf(stderr, "the page did not reach the expected ready state\n");
    return ok ? 0 : 1;
}
