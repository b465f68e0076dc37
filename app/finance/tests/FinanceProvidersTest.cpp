// The finance providers of signed-in accounts on the local backend: the live invoice count of
// two companies and a driver, the combined list and its reload after a burst of note changes,
// and the refresh after an invoice change.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanySessionScope.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/shell/PageContext.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/backend/HangingHttpClient.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MessageHost.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "extraction/api/FakeInvoiceDocumentExtractor.h"
#include "finance/api/CustomerCountProvider.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/FinanceSearchTokenBackfill.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/NoteProviders.h"
#include "finance/import/ImportJobTracker.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/lists/RelatedDocuments.h"
#include "finance/notes/NotesRepository.h"
#include "finance/pdf/FinancePdfModule.h"
#include "finance/preview/PreviewProviders.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/tests/FinanceTestWorkOrders.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "finance/ui/BulkImportOverviewDialog.h"
#include "finance/ui/InvoiceCardGrid.h"
#include "finance/ui/InvoiceListCard.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/InvoiceRelationPanels.h"
#include "finance/ui/InvoiceRowDialogs.h"
#include "finance/ui/InvoiceRowFlows.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/InvoicingPage.h"
#include "finance/ui/InvoicingScreen.h"
#include "insights/ui/HomeQueueListPage.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/PdfReadBack.h"
#include "testing/RecordingOpener.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QListWidget>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using testing::waitUntil;
using namespace std::chrono_literals;

using Member = testing::FinanceTestMember;

// The local preferences of the account kept in `preferences`.
ProviderOverride preferencesIn(testing::MemoryPreferenceStore& preferences)
{
    // Callers declare the store before the Member that uses it, so it is destroyed after the
    // account, since locals go in reverse order.
    return localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory()));
}

// The invoicing page of a member's account, 1200 px wide and shown.
// The page made once the account knows its company (unless asked not to wait): the table settings
// are scoped by it, and a page opened earlier makes its screen anew when it arrives.
const PageContext& afterCompanyKnown(Member& member, const PageContext& context, bool wait)
{
    // The wait comes before the page's constructor and not after it: a page made first would bind
    // its table settings to the scope without a company, and its screen would be replaced while a
    // test still holds a pointer to it.
    if (wait) {
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this
        // one must return the context. On a timeout the failure is recorded and the page is built
        // all the same.
        EXPECT_TRUE(waitUntil([&] { return member.account->read(profileCompanyIdProvider).has_value(); }));
    }
    // Handing the same reference back lets the wait sit inside a member initialiser: the argument
    // of the page's constructor is evaluated, wait included, before the page exists.
    return context;
}

// Bundles the context and the page over one member's account. The context holds a raw pointer to
// the account, so the Member must outlive this object; tests declare it first.
struct ShownInvoicingPage {
    // Passing false skips the wait for the company, for a test that needs the page to be there
    // first and the company to arrive afterwards.
    explicit ShownInvoicingPage(Member& member, bool waitForCompany = true)
        : context{.account = member.account.get()}, page(afterCompanyKnown(member, context, waitForCompany))
    {
        // At 1200 px the page takes its wide form with the table. Tests that want the card list
        // resize it to 480 afterwards, and then have to wait for the form to change.
        page.resize(1200, 600);
        page.show();
    }
    // Looked up at each call on purpose. The page can replace its screen, for example when the
    // company becomes known, so a pointer kept across such a change would dangle. Returns null
    // while there is no screen.
    InvoicingScreen* screen() { return page.findChild<InvoicingScreen*>(); }
    // The filter popup of the table's column, opened from its header.
    QWidget* openColumnFilter(const QString& columnId)
    {
        // Emits the header's own signal instead of a mouse event, so neither focus nor a real
        // pointer is needed. The point is 2 px inside the section, in header viewport coordinates,
        // from which the column can be found again. The screen and its table must exist already.
        QHeaderView* header = screen()->findChild<QTableView*>(u"invoiceTable"_qs)->horizontalHeader();
        for (int i = 0; i < screen()->tableModel()->columnCount(); ++i)
            if (screen()->tableModel()->columnId(i) == columnId)
                header->customContextMenuRequested(QPoint(header->sectionViewportPosition(i) + 2, 2));
        // Null if no column has that id, as then no request was sent; callers assert on it before
        // they read the list.
        return page.findChild<QWidget*>(u"invoiceColumnFilterPopup"_qs);
    }
    // The values a filter popup lists.
    static QStringList listed(QWidget* popup)
    {
        // A popup without its list gives an empty result and no failure, so the function can be
        // polled while the values are still being read.
        QStringList values;
        if (auto* list = popup->findChild<QListWidget*>(u"columnFilterList"_qs))
            for (int i = 0; i < list->count(); ++i)
                values.append(list->item(i)->text());
        return values;
    }

    // Declared before the page, which is made from it: members are built in the order of
    // declaration and destroyed in reverse, so the page goes first.
    PageContext context;
    InvoicingPage page;
};

// Three accounts on one backend: two owners of different companies and a driver of the first. The
// feeds are subscribed and settled at zero before anything is written, so a later count can come
// from an event and not from the first read.
TEST(FinanceProviders, InvoicesAreCountedLiveWithinTheCompanyOnly)
{
    testing::AccountSeed seed;
    const QString first = seed.createCompany(u"Count One"_qs);
    const QString second = seed.createCompany(u"Count Two"_qs);
    Member owner(seed, first, u"owner"_qs, testing::systemClock());
    Member other(seed, second, u"owner"_qs, testing::systemClock());
    Member driver(seed, first, u"driver"_qs, testing::systemClock());
    InvoiceCountFeed& own = owner.account->read(invoiceCountProvider);
    InvoiceCountFeed& theirs = other.account->read(invoiceCountProvider);
    InvoiceCountFeed& drivers = driver.account->read(invoiceCountProvider);
    // The user id stands between the prefix and a further colon, so two members of one company do
    // not share a channel name. What follows that colon is left open here.
    EXPECT_TRUE(own.channelName().startsWith(u"realtime:invoice-count:"_qs + owner.userId + u':'));
    // Without this wait the invoice below could be stored before the channel listens, and the
    // count of 1 would then prove the first read and not the live path.
    ASSERT_TRUE(waitUntil([&] { return own.isSubscribed() && theirs.isSubscribed() && drivers.isSubscribed(); }));
    ASSERT_TRUE(waitUntil([&] { return own.count() == 0 && theirs.count() == 0 && drivers.count() == 0; }));

    owner.invoice(u"C-1"_qs);
    // Nothing invalidates or reads again between the write and this wait.
    ASSERT_TRUE(waitUntil([&] { return own.count() == 1; })) << "heard, not asked for";
    // A barrier: the other company's own invoice reaches it after anything of ours could have.
    other.invoice(u"C-1"_qs);
    ASSERT_TRUE(waitUntil([&] { return theirs.count() == 1; }));
    // Two invoices numbered C-1 exist by now, one for each company. A count across companies would
    // be 2, so 1 shows that the equal number does not mix them.
    EXPECT_EQ(theirs.count(), 1);
    // The driver belongs to the first company, which has one invoice, and is subscribed like the
    // others; the zero comes from the role and not from a feed that never started.
    EXPECT_EQ(drivers.count(), 0) << "a driver counts no invoice";
}

// Covers what the customer count leaves out (deleted customers, other companies) and then the two
// ways it is read again: an explicit invalidation and a bump of the customers' revision.
TEST(FinanceProviders, CustomersAreCountedWithoutTheDeletedAndWithinTheCompany)
{
    testing::AccountSeed seed;
    Member owner(seed, seed.createCompany(u"Customers One"_qs), u"owner"_qs, testing::systemClock(),
        {overrideCustomersRepository()});
    Member other(seed, seed.createCompany(u"Customers Two"_qs), u"owner"_qs, testing::systemClock(),
        {overrideCustomersRepository()});
    // Returns the stored customer, not the one passed in, because the id needed for the deletion
    // below is on the stored one.
    const auto add = [](Member& member, const QString& name) {
        Customer customer;
        customer.name = name;
        return runTask(member.account->read(customersRepositoryProvider).createCustomer(customer));
    };
    add(owner, u"Alpha"_qs);
    const Customer gone = add(owner, u"Beta"_qs);
    add(owner, u"Gamma"_qs);
    runTask(owner.account->read(customersRepositoryProvider).deleteCustomer(gone.id));
    add(other, u"Delta"_qs);

    // The listener lives for the duration of the call, while the count is read. value() throws the
    // error of a failed read, so a failure shows as an exception and not as a wrong number.
    const auto count = [](Member& member) {
        auto listening = member.account->listen(customerCountProvider);
        EXPECT_TRUE(waitUntil([&] { return !member.account->read(customerCountProvider).isLoading(); }));
        return member.account->read(customerCountProvider).value();
    };
    // Alpha, Beta and Gamma were added and Beta deleted, which leaves 2. Delta belongs to the
    // other company and gives its count of 1.
    EXPECT_EQ(count(owner), 2);
    EXPECT_EQ(count(other), 1);

    // Asked once: a new customer counts after the invalidation the creating flow does.
    add(owner, u"Epsilon"_qs);
    auto listening = owner.account->listen(customerCountProvider);
    // Epsilon is stored by now, yet the answer is still the earlier 2: saving through the
    // repository alone does not make the provider read again.
    EXPECT_EQ(owner.account->read(customerCountProvider).value(), 2);
    owner.account->invalidate(customerCountProvider);
    // isLoading is tested first so that value() is asked of a finished read. 3 is Alpha, Gamma and
    // Epsilon.
    ASSERT_TRUE(waitUntil([&] {
        const auto& value = owner.account->read(customerCountProvider);
        return !value.isLoading() && value.value() == 3;
    }));

    // A customer saved through the customer actions counts the customers' revision up: the count
    // reads again without anyone invalidating it.
    add(owner, u"Zeta"_qs);
    // The bump stands in for what the customer actions do after a save; the repository call above
    // does not touch the revision.
    bumpRevision(*owner.account, customersRevisionProvider);
    // valueOrNull is asked before value() because value() throws on a failed read, and that would
    // leave the polling lambda. The expected 4 is Alpha, Gamma, Epsilon and Zeta.
    EXPECT_TRUE(waitUntil([&] {
        const auto& value = owner.account->read(customerCountProvider);
        return !value.isLoading() && value.valueOrNull() && value.value() == 4;
    }));
}

// Runs without the local backend: the HTTP client holds the request back, and a manual clock moves
// the time, so the limit is reached without any real waiting.
TEST(FinanceProviders, ACustomerCountWithoutAnswerTimesOutAfterTwelveSeconds)
{
    testing::ManualClock clock;
    testing::TestEncryption encryption;
    auto http = std::make_shared<testing::HangingHttpClient>();
    std::unique_ptr<BackendClient> client = testing::newBackendClient(http);
    // The containers are built by hand, the account as a child of the app. The clock given to the
    // app is the one the repository receives through ref.clock(), so the advances below are what
    // its time limit sees.
    ProviderContainer app({overrideBackendClient(*client), encryption.override()}, clock);
    ProviderContainer account(app, ProviderScope::account, {customersRepositoryProvider.overrideWith([&](Ref& ref) {
        return std::make_unique<CustomersRepository>(*client, encryption.fields, ref.clock());
    })});
    auto listening = account.listen(customerCountProvider);
    // Time is moved only once the request is under way; moved earlier, the advance could fall
    // before the limit has begun to run.
    ASSERT_TRUE(waitUntil([&] { return !http->requests.isEmpty(); }));
    // One millisecond short of the limit the count must still be loading, and the one that follows
    // must end it. The two steps together pin the exact boundary.
    clock.advance(kCustomerCountTimeLimit - 1ms);
    // Gives an early timeout the chance to be delivered; without it the check below could pass
    // merely because the event had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(account.read(customerCountProvider).isLoading());
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return !account.read(customerCountProvider).isLoading(); }));
    // The failure is kept in the provider's value and thrown when value() is called. Another
    // exception type is not caught here and fails the test as well.
    try {
        account.read(customerCountProvider).value();
        ADD_FAILURE() << "a count came";
    } catch (const TimeoutError& error) {
        EXPECT_EQ(error.message(), u"Timed out while loading customer count"_qs);
    }
    // Lets the held request finish while the client and both containers still exist; they are
    // destroyed when the test returns.
    http->release->fire();
}

// Follows one list controller through three things: its first load, a burst of refresh signals
// drawn together into one load, and the direct update after a save or a deletion. The manual clock
// makes the gaps within the burst exact.
TEST(FinanceProviders, TheCombinedListLoadsAndReloadsOnceAfterABurst)
{
    testing::AccountSeed seed;
    testing::ManualClock clock;
    Member owner(seed, seed.createCompany(u"List Transport"_qs), u"owner"_qs, clock);
    owner.invoice(u"L-1"_qs);
    // Reading the provider creates the controller and its first load begins without a further
    // call, which the wait below relies on.
    FinanceDocumentListController& list = owner.account->read(financeDocumentListProvider);
    ASSERT_TRUE(waitUntil([&] { return list.state().invoices.size() == 1 && !list.state().isLoading; }));
    int loads = 0;
    // Connected after the first load has settled, so that load is not counted. A load is
    // recognised by a state change announced while isLoading is set, so the test also expects a
    // load to announce that state once.
    QObject::connect(&list, &FinanceDocumentListController::stateChanged, [&] {
        if (list.state().isLoading)
            ++loads;
    });
    owner.invoice(u"L-2"_qs);
    // Signals fall at 0, 100 and 200 ms and the loop ends at 300 ms. Each signal restarts the 150
    // ms wait, so the load is due at 350 ms and none has begun yet.
    for (int i = 0; i < 3; ++i) {
        owner.account->set(financeDocumentRefreshCounter, owner.account->read(financeDocumentRefreshCounter) + 1);
        clock.advance(100ms);
    }
    EXPECT_EQ(loads, 0) << "each change within 150 ms of the last one";
    // Takes the clock from 300 to 360 ms, past the 350 ms at which the load is due.
    clock.advance(60ms);
    ASSERT_TRUE(waitUntil([&] { return list.state().invoices.size() == 2 && !list.state().isLoading; }));
    // Three signals, one load: the burst is not replayed as three.
    EXPECT_EQ(loads, 1);

    // After a save the list shows the invoice at once, and a deletion takes it out.
    int views = 0;
    // Replaces the refresh of the views that depend on finance data with a counter. The method is
    // const but may still raise the count, because the member is a reference and constness does
    // not reach what it refers to.
    struct CountedViews final : FinanceDependentViews {
        explicit CountedViews(int& count) : count(count) {}
        void invalidate(ProviderContainer&) const override { ++count; }
        int& count;
    };
    // Set on the app container, though the refresh below is given the account: the account finds
    // it through its parent. The pointer is converted to the base type, which is the type the
    // point holds.
    owner.app->set(financeDependentViewsPoint, std::shared_ptr<FinanceDependentViews>(std::make_shared<CountedViews>(views)));
    Invoice third = owner.invoice(u"L-3"_qs);
    // No wait is needed after runTask: the invoice is in the list when the task ends, at the
    // front, as it is the newest.
    runTask(refreshAfterInvoiceChange(*owner.account, third));
    EXPECT_EQ(list.state().invoices.first().invoiceNumber, u"L-3"_qs);
    // A deletion is told by the id alone, with no document. L-3 is still stored on the backend
    // here, so it leaves the list by this id and not through a new load.
    runTask(refreshAfterInvoiceChange(*owner.account, std::nullopt, third.id));
    EXPECT_EQ(list.state().invoices.size(), 2);
    // One refresh of the dependent views for each of the two calls.
    EXPECT_EQ(views, 2);
}

// Two members of one company: what the colleague saves has to reach the owner's open list without
// any call on the owner's side.
TEST(FinanceProviders, TheInvoiceListFollowsChangesOfAnotherMember)
{
    testing::AccountSeed seed;
    const QString company = seed.createCompany(u"Live List"_qs);
    Member owner(seed, company, u"owner"_qs, testing::systemClock());
    Member colleague(seed, company, u"member"_qs, testing::systemClock());
    owner.invoice(u"LL-1"_qs);
    // Held to the end of the test, so the provider keeps a listener while its feed is used through
    // a reference.
    auto subscription = owner.account->listen(invoiceListProvider);
    InvoiceListFeed& list = owner.account->read(invoiceListProvider);
    // Both conditions are needed before the colleague writes: without the subscription the event
    // could be missed, and without the first read LL-2 could simply arrive with it. invoices() is
    // empty until that read, hence the check before the dereference.
    ASSERT_TRUE(waitUntil([&] { return list.isSubscribed() && list.invoices() && list.invoices()->size() == 1; }));
    const Invoice added = colleague.invoice(u"LL-2"_qs);
    ASSERT_TRUE(waitUntil([&] { return list.invoices()->size() == 2; })) << "heard, the cache dropped, read again";
    EXPECT_EQ(list.invoices()->first().id, added.id) << "newest first";
}

// The combined list is loaded at sign-in, long before Invoicing may be opened: an invoice another
// member saves meanwhile comes into it.
TEST(FinanceProviders, TheCombinedListTakesInTheInvoicesOfAnotherMember)
{
    testing::AccountSeed seed;
    const QString company = seed.createCompany(u"Shared List"_qs);
    Member owner(seed, company, u"owner"_qs, testing::systemClock());
    Member colleague(seed, company, u"member"_qs, testing::systemClock());
    owner.invoice(u"SL-1"_qs);
    // No page is open and nobody raises financeDocumentRefreshCounter in this test, so the
    // colleague's invoice has to reach the controller by itself.
    FinanceDocumentListController& list = owner.account->read(financeDocumentListProvider);
    ASSERT_TRUE(waitUntil([&] { return list.state().invoices.size() == 1 && !list.state().isLoading; }));
    const Invoice added = colleague.invoice(u"SL-2"_qs);
    // The loading flag is part of the condition, so the order checked below is that of a settled
    // list and not of one being filled.
    ASSERT_TRUE(waitUntil([&] { return list.state().invoices.size() == 2 && !list.state().isLoading; }));
    EXPECT_EQ(list.state().invoices.first().id, added.id) << "newest first";
}

// Stands in for the real layout: it gives a small byte string that names the invoice and counts
// how often it was asked, so a test can tell a PDF left alone from one made again.
class CountingRenderer final : public InvoicePdfRenderer {
public:
    // The request is taken by value, so the coroutine's frame owns it even if the caller's object
    // is gone before the body ends.
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        ++renders;
        co_return QByteArray("%PDF-1.4 ") + request.invoice.invoiceNumber.toUtf8();
    }
    int renders = 0;
};

// The invoice steps of the work-order attachment flow.
TEST(FinanceProviders, AttachmentsSetIncomingInvoicesReceivedAndRestartTheirTerm)
{
    testing::AccountSeed seed;
    // Kept in the test as well as in the account, so that the number of renders can be read
    // afterwards.
    auto renderer = std::make_shared<CountingRenderer>();
    // The provider's function below captures this variable by reference, so resetting it later
    // changes what the account is told without building the account anew.
    std::optional<CompanyProfile> profile = CompanyProfile{.id = u"p"_qs, .companyName = u"Attach Transport"_qs};
    testing::FixedInvoicePreferences preferences;
    preferences.language = u"bg"_qs;
    Member owner(seed, seed.createCompany(u"Attach Transport"_qs), u"owner"_qs, testing::systemClock(),
        {invoicePdfRendererProvider.overrideWithValue(std::shared_ptr<InvoicePdfRenderer>(renderer)),
            testing::fixedInvoicePreferences(preferences),
            financeCompanyProfileProvider.overrideWithValue(
                std::function<QCoro::Task<std::optional<CompanyProfile>>()>([&]() -> QCoro::Task<std::optional<CompanyProfile>> {
                    // Read at each call, not once when the override is made; that is what makes
                    // the missing profile at the end of the test possible.
                    co_return profile;
                }))});
    WorkOrderAttachmentFinanceService& attachments = owner.account->read(workOrderAttachmentFinanceServiceProvider);
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);

    // An outgoing invoice without a term start has neither of the reasons for a change: it is not
    // an incoming one to be marked received, and no due date is to be moved.
    const Invoice outgoing = owner.invoice(u"A-1"_qs);
    EXPECT_FALSE(runTask(attachments.markReceivedAndRefresh(outgoing, std::nullopt))) << "nothing applies";

    Invoice incoming = testing::sampleInvoice(u"SUP-1"_qs);
    // The payment type credit is what makes this an incoming invoice for the service; the status
    // sent leaves it something to change.
    incoming.paymentType = PaymentType::credit;
    incoming.status = InvoiceStatus::sent;
    const Invoice storedIncoming = runTask(invoices.createInvoice(incoming, QByteArray("%PDF-1.4 supplier")));
    const auto received = runTask(attachments.markReceivedAndRefresh(storedIncoming, std::nullopt));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->status, InvoiceStatus::received);
    EXPECT_EQ(received->fileUrl, storedIncoming.fileUrl) << "no start: the PDF is left alone";
    EXPECT_EQ(renderer->renders, 0);

    // A new term start on an invoice with a stored PDF: due 30 days later, the PDF made again.
    const Invoice withPdf = runTask(invoices.createInvoice(testing::sampleInvoice(u"A-2"_qs), QByteArray("%PDF-1.4 old")));
    // 10 January plus 30 days is 9 February, as January has 31 days (10 + 30 - 31 = 9). The date
    // is far ahead so that the invoice is not overdue when the test runs.
    const auto restarted = runTask(attachments.markReceivedAndRefresh(withPdf, QDate(2099, 1, 10)));
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->dueDate.toDateTime().date(), QDate(2099, 2, 9));
    // A PDF made again is stored under a new address and not over the old one, so the changed
    // fileUrl shows that the stored document was replaced.
    EXPECT_NE(restarted->fileUrl, withPdf.fileUrl);
    EXPECT_EQ(renderer->renders, 1);

    // Strict: rendered and stored under the revision; without a profile the failure is passed on.
    const auto strict = runTask(attachments.markReceivedAndRefresh(*restarted, QDate(2099, 2, 1), true));
    EXPECT_NE(strict->fileUrl, restarted->fileUrl);
    // From here on the account has no company profile, which the renderer needs.
    profile.reset();
    // Reaching FAIL means the strict form swallowed the missing profile. Only StateError is
    // caught; gtest reports any other exception as a failure by itself.
    try {
        runTask(attachments.markReceivedAndRefresh(*strict, QDate(2099, 3, 1), true));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Company profile unavailable for PDF refresh"_qs);
    }
}

// The account's renderers are the real layout once the PDF module is registered: the attachment
// flow stores an invoice PDF that reads back, and a credit note prints with the note's title.
TEST(FinanceProviders, TheAccountRendersRealInvoiceAndNotePdfs)
{
    // The same attachment flow as above, but with the renderers the PDF module registers, so the
    // text is read back out of real PDFs.
    testing::AccountSeed seed;
    AppModules modules;
    registerFinancePdfModule(modules);
    // Taken after the registration: the overrides are what the module has added to the list by
    // then.
    std::vector<ProviderOverride> extra = modules.appOverrides();
    std::optional<CompanyProfile> profile = CompanyProfile{.id = u"p"_qs, .companyName = u"Layout Transport"_qs};
    testing::FixedInvoicePreferences preferences;
    preferences.language = u"en"_qs;
    extra.push_back(testing::fixedInvoicePreferences(preferences));
    extra.push_back(financeCompanyProfileProvider.overrideWithValue(
        std::function<QCoro::Task<std::optional<CompanyProfile>>()>([&]() -> QCoro::Task<std::optional<CompanyProfile>> {
            co_return profile;
        })));
    Member owner(seed, seed.createCompany(u"Layout Transport"_qs), u"owner"_qs, testing::systemClock(), extra);
    testing::TempDir temp;

    // The provider holds a pointer that may be empty; the check comes first so that a missing
    // registration is told apart from a failed render.
    ASSERT_TRUE(owner.account->read(invoicePdfRendererProvider)) << "the service gets a renderer";
    WorkOrderAttachmentFinanceService& attachments = owner.account->read(workOrderAttachmentFinanceServiceProvider);
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
    const Invoice withPdf = runTask(invoices.createInvoice(testing::sampleInvoice(u"A-7"_qs), QByteArray("%PDF-1.4 old")));
    const auto restarted = runTask(attachments.markReceivedAndRefresh(withPdf, QDate(2099, 1, 10)));
    // Two levels may be empty, the result and its address, and both are dereferenced on the next
    // line.
    ASSERT_TRUE(restarted && restarted->fileUrl);
    // Reads the bytes back from the storage, so the check covers what was stored and not merely
    // what the renderer returned.
    const QByteArray stored = runTask(owner.storage->downloadDocument(*restarted->fileUrl));
    const QString invoiceText = testing::pdfToText(stored, temp);
    EXPECT_TRUE(invoiceText.contains(u"INVOICE"_qs)) << invoiceText.toStdString();
    EXPECT_TRUE(invoiceText.contains(u"A-7"_qs));
    EXPECT_TRUE(invoiceText.contains(u"Layout Transport"_qs));

    NotePdfRequest note;
    note.invoice = testing::sampleInvoice(u"CN-3"_qs);
    note.profile = *profile;
    // The request carries its own language. The account's preference above is English, so
    // Bulgarian text in the result shows that the request decides.
    note.language = u"bg"_qs;
    // The title and the number label are chosen by key, which is how one note renderer serves more
    // than one kind of note.
    note.options.titleLabelKey = u"creditNote"_qs;
    note.options.numberLabelKey = u"creditNoteNo"_qs;
    const QByteArray notePdf = runTask(owner.account->read(notePdfRendererProvider).render(note));
    const QString noteText = testing::pdfToText(notePdf, temp);
    EXPECT_TRUE(noteText.contains(u"КРЕДИТНО ИЗВЕСТИЕ"_qs)) << noteText.toStdString();
    EXPECT_TRUE(noteText.contains(u"CN-3"_qs));
    // The invoice's title must be gone, not merely joined by the note's.
    EXPECT_FALSE(noteText.contains(u"ФАКТУРА"_qs));
}

// The finance PDF module's overrides, with the company profile `profile` answers.
std::vector<ProviderOverride> pdfOverrides(std::function<std::optional<CompanyProfile>()> profile)
{
    // The modules object is local; what the caller gets is the list of overrides, returned by
    // value.
    AppModules modules;
    registerFinancePdfModule(modules);
    std::vector<ProviderOverride> overrides = modules.appOverrides();
    // The profile function is asked on each call of the provider's value, so a test may change its
    // answer between two exports. The std::function type is spelled out because a bare lambda is
    // not the type the provider holds.
    overrides.push_back(financeCompanyProfileProvider.overrideWithValue(std::function<QCoro::Task<std::optional<CompanyProfile>>()>(
        [profile]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile(); })));
    return overrides;
}

// A sample invoice whose client has what the company-details check asks of an export.
Invoice exportableInvoice(const QString& number)
{
    // Without the address and the VAT number the export would stop at the company-details check,
    // and a test of the PDF would never reach the renderer.
    Invoice invoice = testing::sampleInvoice(number);
    invoice.clientAddress = u"bul. Bulgaria 100, Sofia"_qs;
    invoice.clientVatNumber = u"BG204567890"_qs;
    return invoice;
}

// The invoicing page's PDF export prints as every invoice PDF does: in the chosen document
// language with the payment method and the show preferences.
TEST(FinanceProviders, TheInvoicingPageExportsInTheDocumentLanguage)
{
    testing::AccountSeed seed;
    // The VAT number and the address are set for the same check on the company's own side; the
    // preview tests, which export nothing, leave the address out.
    const CompanyProfile profile{.id = u"p"_qs, .vatNumber = u"BG123456789"_qs, .companyName = u"Export Transport"_qs,
        .address = u"ul. Vitosha 12, Sofia"_qs};
    std::vector<ProviderOverride> extra = pdfOverrides([profile] { return std::optional<CompanyProfile>(profile); });
    testing::FixedInvoicePreferences preferences;
    // Differs from the interface, which is left in its default language, so the language of the
    // PDF can only have come from this preference.
    preferences.language = u"bg"_qs;
    preferences.amountInWords = false;
    extra.push_back(testing::fixedInvoicePreferences(preferences));
    testing::MemoryPreferenceStore stored;
    Member owner(seed, seed.createCompany(u"Export Transport"_qs), u"owner"_qs, testing::systemClock(), extra,
        {preferencesIn(stored)});
    runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(exportableInvoice(u"EXP-1"_qs)));

    // Records the path it is asked to open and starts no program; the test reads the written file
    // from there.
    testing::RecordingOpener opener;
    // Awaited by hand because this test fills the context itself, with an opener, and so cannot
    // use ShownInvoicingPage.
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    PageContext context{.account = owner.account.get()};
    // Set before the page is made from the context.
    context.opener = &opener;
    InvoicingPage page(context);
    page.resize(1200, 600);
    page.show();
    InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 1; }));
    auto* table = screen->findChild<QTableView*>(u"invoiceTable"_qs);
    ASSERT_NE(table, nullptr);
    // A click in column 0 ticks the row, while a click in column 2 opens the action dialog in the
    // tests further down. The signal is emitted directly, so no mouse position is involved.
    table->clicked(table->model()->index(0, 0));
    QPushButton* exportButton = nullptr;
    // The button is looked up at each poll and must also be visible, since the selection bar
    // appears in answer to the tick.
    ASSERT_TRUE(waitUntil([&] {
        exportButton = page.findChild<QPushButton*>(u"selectionExportPdf"_qs);
        return exportButton && exportButton->isVisible();
    }));
    exportButton->click();
    // The longer limit of 20 seconds leaves time for the real layout to load its resources and
    // render.
    ASSERT_TRUE(waitUntil([&] { return opener.opened.size() == 1; }, 20000));
    QFile written(opener.opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    testing::TempDir temp;
    const QString text = testing::pdfToText(written.readAll(), temp);
    // The export writes a real file outside the test's own directory, so the test removes it after
    // reading.
    written.remove();
    EXPECT_TRUE(text.contains(u"ФАКТУРА"_qs)) << text.toStdString();
    // Guards against a second, English title beside the Bulgarian one.
    EXPECT_FALSE(text.contains(u"INVOICE"_qs));
    EXPECT_FALSE(text.contains(u"Сума с думи"_qs)) << "the amount in words is turned off";
}

// "Export PDF" of a grid card and of the compact sheet renders an invoice that has no stored PDF
// and writes it as "Invoice_<number>.pdf"; the wide form tells the outcome in the floating
// colours, the compact list in green or, on failure, with its error.
TEST(FinanceProviders, AGridCardAndTheCompactSheetExportTheInvoiceAsItsOwnPdf)
{
    testing::AccountSeed seed;
    const CompanyProfile profile{.id = u"p"_qs, .vatNumber = u"BG123456789"_qs, .companyName = u"Card Export Transport"_qs,
        .address = u"ul. Vitosha 12, Sofia"_qs};
    // Captured by reference in the override, so one page and one account can run through the cases
    // with and without a profile.
    bool profileStored = true;
    std::vector<ProviderOverride> extra = pdfOverrides([&] { return profileStored ? std::optional<CompanyProfile>(profile) : std::nullopt; });
    testing::MemoryPreferenceStore stored;
    Member owner(seed, seed.createCompany(u"Card Export Transport"_qs), u"owner"_qs, testing::systemClock(), extra,
        {preferencesIn(stored)});
    runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(exportableInvoice(u"CARD/7"_qs)));

    testing::RecordingOpener opener;
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    // Chosen before the page is made, so its wide form starts with the cards and not with the
    // table.
    owner.account->read(invoiceViewModeProvider).setMode(InvoiceViewMode::grid);
    PageContext context{.account = owner.account.get()};
    context.opener = &opener;
    InvoicingPage page(context);
    // Declared after the page it belongs to, so it is destroyed before it.
    MessageHost messages(&page, testing::systemClock());
    page.resize(1200, 700);
    page.show();

    // The export entry of the shown form: the grid card's menu, or the compact card's sheet.
    const auto exportFrom = [&](bool compact) {
        // Looked up at each call, because the form may have changed between two cases.
        InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
        if (!compact) {
            InvoiceGridCard* card = nullptr;
            // Polls and returns false rather than asserting: ASSERT cannot be used in a lambda
            // that returns a value, so the caller asserts on the result.
            if (!waitUntil([&] {
                    card = page.findChild<InvoiceGridCard*>();
                    return card && card->isVisible();
                }))
                return false;
            // The action is found inside the card's menu and triggered without opening the menu,
            // so no popup has to be closed afterwards.
            QAction* action = card->findChild<QMenu*>(u"invoiceGridCardMenu"_qs)->findChild<QAction*>(u"gridMenu_export"_qs);
            if (!action)
                return false;
            action->trigger();
            return true;
        }
        InvoiceListCard* card = nullptr;
        if (!waitUntil([&] {
                card = screen ? screen->findChild<InvoiceListCard*>() : nullptr;
                return card && card->isVisible();
            }))
            return false;
        // The compact card has no menu button to press here: the sheet opens on a context menu
        // event, sent straight to the card with its local and its global position.
        QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(card, &press);
        QPushButton* tile = nullptr;
        // A sheet from an earlier case may still be among the page's children, so the tile is
        // picked by visibility and not by name alone.
        if (!waitUntil([&] {
                for (QPushButton* candidate : page.findChildren<QPushButton*>(u"sheetAction_export"_qs))
                    if (candidate->isVisible())
                        tile = candidate;
                return tile != nullptr;
            }))
            return false;
        tile->click();
        return true;
    };
    // One export from one form: compact picks the width and the entry, profile says whether the
    // account has a company profile, and the message with its tone is what the page must say.
    struct Case {
        const char* what;
        bool compact;
        bool profile;
        QString message;
        MessageHost::Tone tone;
    };
    const Case cases[] = {
        {"grid card", false, true, u"PDF exported successfully"_qs, MessageHost::Tone::floating},
        {"grid card without a profile", false, false, u"Failed to export PDF"_qs, MessageHost::Tone::floating},
        {"compact sheet", true, true, u"PDF exported successfully"_qs, MessageHost::Tone::success},
        {"compact sheet without a profile", true, false,
            u"Failed to export PDF: Company profile not found. Please set up your profile first."_qs, MessageHost::Tone::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 480 px brings the compact list, 1200 px the wide form. The change is waited for below,
        // as the entry differs between the two.
        page.resize(c.compact ? 480 : 1200, 700);
        ASSERT_TRUE(waitUntil([&] {
            InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
            return screen && screen->isCompact() == c.compact;
        }));
        profileStored = c.profile;
        // The opener keeps its list over all cases, so each case compares with the length before
        // it: after the first success a refused export must leave it at 1, and the next success
        // makes it 2.
        const qsizetype before = opener.opened.size();
        // Two cases expect the same text. A message left over from an earlier one would satisfy
        // the wait before the new export had even started.
        while (!messages.currentText().isEmpty())
            messages.dismissCurrent();
        ASSERT_TRUE(exportFrom(c.compact));
        ASSERT_TRUE(waitUntil([&] { return messages.currentText() == c.message; }, 20000)) << messages.currentText().toStdString();
        EXPECT_EQ(messages.currentTone(), c.tone);
        // A refused export ends here: there is no file to open, and the lines below would read the
        // previous case's path.
        if (!c.profile) {
            EXPECT_EQ(opener.opened.size(), before) << "nothing is written";
            continue;
        }
        ASSERT_EQ(opener.opened.size(), before + 1);
        // The slash of CARD/7 cannot stand in a file name, so it is written as an underscore.
        EXPECT_EQ(QFileInfo(opener.opened.last()).fileName(), u"Invoice_CARD_7.pdf"_qs);
        QFile written(opener.opened.last());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        testing::TempDir temp;
        const QString text = testing::pdfToText(written.readAll(), temp);
        written.remove();
        EXPECT_TRUE(text.contains(u"CARD/7"_qs)) << text.toStdString();
    }

    // The compact list with its green message, in each theme and language.
    profileStored = true;
    // The page is still in its compact form from the last case, so the export starts from the
    // sheet in each round.
    testing::inEveryThemeAndLanguage(&page, [&](const QString& suffix) {
        while (!messages.currentText().isEmpty())
            messages.dismissCurrent();
        ASSERT_TRUE(exportFrom(true));
        // The suffix names the theme and the language of the round; its ending picks the expected
        // text.
        const QString said = suffix.endsWith(u"-bg"_qs) ? u"PDF е експортиран успешно"_qs : u"PDF exported successfully"_qs;
        ASSERT_TRUE(waitUntil([&] { return messages.currentText() == said; }, 20000)) << messages.currentText().toStdString();
        // Lets the page paint the new message before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-compact-exported-"_qs + suffix + u".png"_qs)));
    });
    // Removes what the rounds above exported. The files of the table's cases are gone already, and
    // removing a missing file merely returns false.
    for (const QString& file : std::as_const(opener.opened))
        QFile::remove(file);
}

// The previews of one pane over a real account: the invoice preview and the debit-note preview
// are the account's layouts (the debit note through the notes' own PDF path), with the preview
// placeholders, and the load is recorded with the document session's generation.
TEST(FinanceProviders, ThePanePreviewsAreTheAccountsLayouts)
{
    testing::AccountSeed seed;
    AppModules modules;
    registerFinancePdfModule(modules);
    std::vector<ProviderOverride> extra = modules.appOverrides();
    const CompanyProfile profile{.id = u"p"_qs, .vatNumber = u"BG123456789"_qs, .companyName = u"Preview Transport"_qs};
    extra.push_back(financeCompanyProfileProvider.overrideWithValue(
        std::function<QCoro::Task<std::optional<CompanyProfile>>()>([profile]() -> QCoro::Task<std::optional<CompanyProfile>> {
            co_return profile;
        })));
    Member owner(seed, seed.createCompany(u"Preview Transport"_qs), u"owner"_qs, testing::systemClock(), extra);
    testing::TempDir temp;
    // One key for both generators: the invoice preview and the debit note preview belong to the
    // same pane.
    const PreviewPaneKey pane = nextPreviewPaneKey();
    // The listeners keep the pane's generators in use while their tasks run; each is read again
    // below and must be the same one.
    auto invoicePane = owner.account->listen(invoicePreviewPdfGeneratorProvider(pane));
    auto debitPane = owner.account->listen(debitNotePreviewGeneratorProvider(pane));
    (void)owner.account->read(previewCompanyProfileStateProvider);

    InvoicePreviewRequest request{u"en"_qs, u"none"_qs, {}};
    // Neither a client nor a number is filled in, so the texts found below have to be the
    // placeholders.
    request.data.currency = u"EUR"_qs;
    request.data.showAmountInWords = true;
    const std::optional<QByteArray> invoicePdf =
        runTask(owner.account->read(invoicePreviewPdfGeneratorProvider(pane)).generate(request));
    ASSERT_TRUE(invoicePdf);
    const QString invoiceText = testing::pdfToText(*invoicePdf, temp);
    EXPECT_TRUE(invoiceText.contains(u"PREVIEW-"_qs)) << invoiceText.toStdString();
    EXPECT_TRUE(invoiceText.contains(u"Client Name"_qs));
    EXPECT_TRUE(invoiceText.contains(u"Preview Transport"_qs));
    // Recorded by the load the invoice preview caused, hence read after it.
    const auto& recorded = owner.account->read(previewCompanyProfileStateProvider).current();
    ASSERT_TRUE(recorded);
    // The generation ties the recorded profile to the session it was loaded in, so one left from
    // an earlier session can be told apart.
    EXPECT_EQ(recorded->scopeEpoch, owner.account->read(documentSessionProvider).generation());

    DebitNotePreviewData data;
    data.currency = u"EUR"_qs;
    data.paymentType = PaymentType::debit;
    data.showAmountInWords = true;
    data.showPaymentTerms = true;
    // The debit note goes through its own generator with its own language: the invoice preview
    // above was English, this one is Bulgarian.
    const std::optional<QByteArray> notePdf =
        runTask(owner.account->read(debitNotePreviewGeneratorProvider(pane)).buildPreviewPdf(false, u"bg"_qs, data));
    ASSERT_TRUE(notePdf);
    const QString noteText = testing::pdfToText(*notePdf, temp);
    EXPECT_TRUE(noteText.contains(u"ДЕБИТНО ИЗВЕСТИЕ"_qs)) << noteText.toStdString();
    // The number's placeholder differs from the invoice's, which begins with PREVIEW-.
    EXPECT_TRUE(noteText.contains(u"DN-XXXXXX"_qs));
    EXPECT_TRUE(noteText.contains(u"Client Name"_qs));
}

// The invoicing screen's state over the real list of one company among two: select-all through
// three pages of 50, a selection change and a page error that stop it, a search that reads the next
// page only when asked, a column filter that pages through everything, and Refresh dropping the
// full set.
TEST(FinanceProviders, TheInvoicingScreenPagesSelectsAndRefreshesOverTheRealList)
{
    // Drives the screen's model without a widget: the test supplies the list, the selection and
    // the document source, counts the pages fetched, and can make a chosen fetch fail or act while
    // it is under way.
    testing::AccountSeed seed;
    Member owner(seed, seed.createCompany(u"Paging Transport"_qs), u"owner"_qs, testing::systemClock());
    Member other(seed, seed.createCompany(u"Other Transport"_qs), u"owner"_qs, testing::systemClock());
    // Three invoices of another company on the same backend, to be missed from each result below.
    for (int i = 0; i < 3; ++i)
        other.invoice(u"OTHER-%1"_qs.arg(i));
    // P-000 to P-119, zero padded. Read newest first in pages of 50 this gives P-119 to P-070,
    // P-069 to P-020, and a last page of 20.
    for (int i = 0; i < 120; ++i)
        owner.invoice(u"P-%1"_qs.arg(i, 3, 10, QChar(u'0')));

    InvoiceRepository& repository = owner.account->read(invoiceRepositoryProvider);
    // Counts over the whole test, the first load included, so the fetch numbers used below are
    // absolute: the first select-all makes fetch 2.
    int fetches = 0;
    int failAt = 0;
    std::function<void()> onSecondPage;
    // No note sources are given, so the combined list holds invoices alone and the page counts
    // stay exact.
    FinanceListSources sources = FinanceListSources::of(repository, nullptr, nullptr);
    // Copied before the member is replaced; the wrapper captures the copy by value. Going through
    // sources.invoicePage it would call itself.
    const auto realPage = sources.invoicePage;
    sources.invoicePage = [&, realPage](int limit, std::optional<Instant> at, std::optional<QString> id)
        -> QCoro::Task<FinanceDocumentPage> {
        // The number is taken before the wait, so each call keeps its own even if another starts
        // meanwhile.
        const int fetch = ++fetches;
        // Runs after the page was asked for and before its rows arrive, which is the moment at
        // which a user's change must stop the run.
        if (fetch == 2 && onSecondPage)
            onSecondPage();
        if (fetch == failAt)
            throw StateError(u"page refused"_qs);
        // Named before the wait: GCC 12 destroys the temporaries of an awaited full expression twice.
        auto reading = realPage(limit, std::move(at), std::move(id));
        co_return co_await std::move(reading);
    };
    // Made from the sources after the wrapper is in place, so each of its pages is counted.
    FinanceDocumentListController list(sources);
    runTask(list.loadFirstPage());
    ASSERT_EQ(list.state().invoices.size(), 50);

    FinanceDocumentSelection selection;
    // The account's full set, the frame's callbacks held until the test runs them.
    struct Documents final : InvoicingDocumentSource {
        explicit Documents(ProviderContainer& account) : account(account) {}
        QCoro::Task<QList<Invoice>> loadAllDocuments() override { return readFuture(account, allFinanceDocumentsProvider); }
        void dropAllDocuments() override
        {
            // Counted besides the real invalidation, so the test sees both that the drop was asked
            // for and that the set is gone.
            ++fullDrops;
            account.invalidate(allFinanceDocumentsProvider);
        }
        void invalidateSources() override {}
        // Stored and not called: there is no frame without a widget, and the test can first look
        // at what was queued.
        void afterFrame(std::function<void()> callback) override { frame.push_back(std::move(callback)); }
        // An empty answer, so the rows a search shows come from the loaded list.
        QCoro::Task<FinanceSearchResult> searchNextPage(QString, FinanceSearchCursors) override { co_return {}; }
        ProviderContainer& account;
        std::vector<std::function<void()>> frame;
        int fullDrops = 0;
    } documents(*owner.account);
    std::vector<std::function<void()>>& frame = documents.frame;
    int& fullDrops = documents.fullDrops;
    InvoicingScreenModel::Dependencies deps;
    deps.list = &list;
    deps.selection = &selection;
    deps.columns = invoiceTableColumnLabel(Language::english);
    deps.source = &documents;
    // The model holds plain pointers to the list, the selection and the documents, all declared
    // before it and therefore destroyed after it.
    InvoicingScreenModel screen(deps);
    QStringList messages;
    QObject::connect(&screen, &InvoicingScreenModel::message, [&](const QString& text) { messages.append(text); });

    // The user clears the selection while the second page loads: no third page is asked for.
    onSecondPage = [&] { selection.clear(); };
    // The run begins with the rows already shown, the 50 of the first page, and fetches the rest
    // itself.
    runTask(screen.selectAllMatchingDocuments(screen.rows().shown));
    EXPECT_TRUE(selection.ids().isEmpty());
    // The first load was fetch 1 and the cleared run made fetch 2; a run that went on would have
    // made fetch 3.
    EXPECT_EQ(fetches, 2);
    // The flag has to be released on the stopped run too, or the next select-all would find one
    // still in progress.
    EXPECT_FALSE(selection.selectAllInProgress());
    onSecondPage = nullptr;

    // A failing page ends the run with the message; what was selected stays.
    failAt = 3;
    runTask(screen.selectAllMatchingDocuments(screen.rows().shown));
    // The 100 already loaded stay ticked; the failing page held the last 20.
    EXPECT_EQ(selection.ids().size(), 100);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], u"Error loading invoices: page refused"_qs);
    failAt = 0;

    // Fetch 4 now succeeds and brings the last 20. It starts from where the failed run stopped and
    // repeats no page.
    runTask(screen.selectAllMatchingDocuments(screen.rows().shown));
    EXPECT_EQ(selection.ids().size(), 120) << "all three pages, the other company's invoices never among them";
    // Names are taken from the known rows by id, so each ticked id must also be one the screen
    // knows.
    for (const QString& id : selection.ids())
        EXPECT_TRUE(screen.rows().known.value(id).invoiceNumber.startsWith(u"P-"_qs));

    // Refresh: the first page again, the full set dropped.
    screen.requestAllFinanceDocuments();
    ASSERT_TRUE(waitUntil([&] { return screen.allDocumentsComplete(); }));
    EXPECT_EQ(screen.allDocuments()->value().size(), 120);
    runTask(screen.refresh());
    // Empty again, not an old list marked as stale: after a Refresh the full set has to be asked
    // for anew.
    EXPECT_FALSE(screen.allDocuments());
    // At least one, as the number of drops a Refresh makes is no part of the rule.
    EXPECT_GE(fullDrops, 1);
    // The list falls back from 120 to its first page.
    EXPECT_EQ(list.state().invoices.size(), 50);

    // A search reads no page by itself: the rows asked for next are the list's next page (the
    // backend did not answer this search). A column filter pages through the whole list.
    const int beforeSearch = fetches;
    screen.setSearchText(u"P-11"_qs);
    // Called by hand in place of the widget, which would call it after a rebuild; this is where
    // the model may queue work for the next frame.
    screen.afterBuild();
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(screen.rows().shown.size(), 10) << "P-110 ... P-119, on the first page";
    runTask(screen.loadMoreRows());
    // Exactly one more page, although the search is still set: asking for more rows does not start
    // a run through the list.
    EXPECT_EQ(fetches, beforeSearch + 1);
    EXPECT_EQ(list.state().invoices.size(), 100);
    // Back to one loaded page, so the filter below has to do the paging itself.
    runTask(screen.refresh());
    screen.setSearchText({});
    // P-119 is on the first page and P-000 on the last, so both are shown only once all three
    // pages have been read.
    screen.setFilters({{u"invoiceNumber"_qs, {u"P-000"_qs, u"P-119"_qs}}});
    screen.afterBuild();
    ASSERT_EQ(frame.size(), 2u) << "the preload and the paging";
    // The queue is emptied before the callbacks run: a callback may queue another one, which would
    // otherwise change the vector during the loop.
    for (auto& callback : std::exchange(frame, {}))
        callback();
    // Three things end separately: the list has no further page, the paging has stopped, and the
    // full set is complete.
    ASSERT_TRUE(waitUntil([&] { return !list.state().hasMore && !screen.autoLoadingPages() && screen.allDocumentsComplete(); }));
    EXPECT_EQ(screen.rows().shown.size(), 2);
    EXPECT_EQ(screen.totalCount(), 120) << "no search: the invoices loaded, as no count is known";
}

// The invoicing page of a signed-in account shows that company's documents, not another's.
TEST(FinanceProviders, TheInvoicingPageShowsTheAccountsOwnDocuments)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    const QString company = seed.createCompany(u"Page Transport"_qs);
    // The totals bar sums in the company's reporting currency.
    seed.exec(u"update public.companies set currency = 'BGN' where id = $1"_qs, nlohmann::json::array({company.toStdString()}));
    Member owner(seed, company, u"owner"_qs, testing::systemClock(), {}, {preferencesIn(preferences)});
    Member other(seed, seed.createCompany(u"Other Page Transport"_qs), u"owner"_qs, testing::systemClock());
    owner.invoice(u"PAGE-1"_qs);
    owner.invoice(u"PAGE-2"_qs);
    other.invoice(u"ELSEWHERE-1"_qs);
    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
    for (const Invoice& row : screen->tableRows())
        EXPECT_TRUE(row.invoiceNumber.startsWith(u"PAGE-"_qs));
    // True when some label names the wanted currency and none names the euro without it. A bar
    // still reading only euro amounts fails, and so does a bar that is not there yet, so the check
    // can be polled.
    const auto totalsIn = [&](const QString& code) {
        auto* bar = screen->findChild<InvoiceTotalsBar*>();
        if (!bar)
            return false;
        const QList<QLabel*> labels = bar->findChildren<QLabel*>();
        return !labels.isEmpty() && std::all_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
            return !label->text().contains(u"EUR"_qs) || label->text().contains(code);
        }) && std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) { return label->text().contains(code); });
    };
    // Polled because the currency arrives after the bar was made.
    EXPECT_TRUE(waitUntil([&] { return totalsIn(u"BGN"_qs); })) << "not the euro the bar started with";

    // The search text belongs to the account, not to the field: the list opened again shows it.
    auto* search = screen->findChild<QLineEdit*>(u"invoiceSearchField"_qs);
    ASSERT_NE(search, nullptr);
    // Typed key by key as a user would, so the field's own change signals carry the text into the
    // account.
    QTest::keyClicks(search, u"PAGE-2"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 1; }));
    // A second page over the same account, opened while the first is still there; it has never
    // seen the typing.
    std::optional<ShownInvoicingPage> again;
    again.emplace(owner);
    ASSERT_NE(again->screen(), nullptr);
    EXPECT_EQ(again->screen()->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->text(), u"PAGE-2"_qs);
    // The rows must follow too, not just the text: the second page applies the search it shows.
    EXPECT_TRUE(waitUntil([&] { return again->screen()->tableRows().size() == 1; }));
}

// An invoice in leva shows its net and gross in the base currency (euro: the member's profile names
// none) on the cells' second line, at the lev's fixed rate; a euro invoice has no second line.
TEST(FinanceProviders, ARowInAnotherCurrencyShowsItsAmountsInTheBaseCurrency)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Lev Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    // Quantity 1 at 100 net. With 20 % VAT the gross is 120, the figure expected below.
    Invoice leva = testing::sampleInvoice(u"LEV-1"_qs, 1, 100, u"2099-03-31"_qs);
    leva.currency = u"BGN"_qs;
    runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(leva));
    owner.invoice(u"EUR-1"_qs);
    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
    // The cell's text and its second line for one invoice and column. An unknown row or column
    // gives an empty list, which equals no expected pair, so a poll goes on until the row is
    // there.
    const auto lines = [&](const QString& number, const QString& column) {
        const InvoiceTableModel* table = screen->tableModel();
        // The invoice number is part of the inner loop's condition, so the columns of other rows
        // are skipped. The table may be null, which the outer condition covers.
        for (int r = 0; table && r < table->rowCount(); ++r)
            for (int c = 0; table->rowAt(r).invoiceNumber == number && c < table->columnCount(); ++c)
                if (table->columnId(c) == column) {
                    const QModelIndex index = table->index(r, c);
                    return QStringList{index.data().toString(), index.data(tableRowRoles::secondLine).toString()};
                }
        return QStringList();
    };
    // One euro is 1.95583 leva: 120 / 1.95583 is 61.355, shown as 61.36, and the net 100 / 1.95583
    // is 51.129, shown as 51.13.
    EXPECT_TRUE(waitUntil([&] { return lines(u"LEV-1"_qs, u"total"_qs) == QStringList{u"BGN 120.00"_qs, u"EUR 61.36"_qs}; }))
        << lines(u"LEV-1"_qs, u"total"_qs).join(u'|').toStdString();
    EXPECT_EQ(lines(u"LEV-1"_qs, u"subtotal"_qs), (QStringList{u"BGN 100.00"_qs, u"EUR 51.13"_qs}));
    // The euro row is already in its base currency, so the role has no value; converted to a
    // string it equals the null QString expected here.
    EXPECT_EQ(lines(u"EUR-1"_qs, u"total"_qs), (QStringList{u"EUR 120.00"_qs, QString()}));
}

// The Client column's filter offers every client of the company's documents, past the first page
// and whatever the column filters leave shown, its own included.
TEST(FinanceProviders, TheColumnFilterOffersTheClientsOfTheWholeSetWhateverTheFilters)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Filter Values Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    QStringList clients;
    // 55 documents against a page of 50, so five clients lie past the first page. The zero padding
    // makes the text order that of the numbers, and the popup's list can be compared with clients
    // as it is.
    for (int i = 0; i < 55; ++i) {
        Invoice invoice = testing::sampleInvoice(u"FV-%1"_qs.arg(i, 2, 10, QChar(u'0')), 1, 100, u"2099-03-31"_qs);
        invoice.clientName = u"Client %1"_qs.arg(i, 2, 10, QChar(u'0'));
        clients.append(invoice.clientName);
        runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(invoice));
    }
    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 50; })) << "the first page";
    InvoiceTableSettings& settings = owner.account->read(invoiceTableSettingsProvider);
    // The filters are read from the preferences after the page opens. Setting one before that read
    // has ended could lose it to the stored state.
    ASSERT_TRUE(waitUntil([&] { return settings.filters().loaded(); }));
    // Client 03 is among the five oldest, so it is not on the first page. The filter leaves one
    // row, yet the popup opened on that same column must still offer all 55.
    settings.filters().setColumnFilter(u"clientName"_qs, {u"Client 03"_qs});
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 1; }));

    // The backend names a document of each client; the whole set is not read for it.
    QWidget* popup = shown.openColumnFilter(u"clientName"_qs);
    ASSERT_NE(popup, nullptr);
    QStringList values;
    // The assignment inside the condition keeps the last list read for the failure text. The limit
    // is 20 seconds, as the names come from the backend and are decrypted here.
    EXPECT_TRUE(waitUntil([&] { return (values = ShownInvoicingPage::listed(popup)) == clients; }, 20s))
        << values.join(u',').toStdString();
    // exists asks without creating the provider. Reading it would load the whole set and make the
    // check fail by itself.
    EXPECT_FALSE(owner.account->exists(allFinanceDocumentsProvider)) << "no whole set read";
    popup->close();
}

// The documents of the tests of the client, vehicles, categories and amount columns: invoices
// and a credit note of one company, one invoice whose cells the backend does not keep yet (its
// tokens were stored before there were cells) and one with no tokens at all, and another
// company's invoice.
struct CellDocuments {
    // The members are built in the order of their declaration, company first, because the owner
    // and the driver are made from it. The documents are stored in the body, when all three
    // accounts exist.
    explicit CellDocuments(testing::AccountSeed& seed)
        : company(seed.createCompany(u"Cell Values Transport"_qs)),
          owner(seed, company, u"owner"_qs, testing::systemClock(), noteSourceOverrides()),
          driver(seed, company, u"driver"_qs, testing::systemClock()),
          other(seed, seed.createCompany(u"Cell Values Other"_qs), u"owner"_qs, testing::systemClock())
    {
        InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
        // Stores one invoice with a single line. The quantity times 100 is the net amount, and 20
        // % VAT comes on top, so a quantity of 2 gives 200, 40 and 240.
        const auto add = [&](const QString& number, const QString& client, const QString& description,
                             std::optional<QString> vehicle, std::optional<QString> category, double quantity,
                             QList<QString> workOrders = {}, std::optional<QString> lineWorkOrder = std::nullopt) {
            Invoice invoice = testing::sampleInvoice(number, quantity, 100, u"2099-03-31"_qs);
            invoice.tripIds = workOrders;
            invoice.items.first().tripId = lineWorkOrder;
            invoice.clientName = client;
            invoice.items.first().description = description;
            invoice.items.first().vehicle = vehicle;
            invoice.items.first().itemType = category;
            return runTask(invoices.createInvoice(invoice));
        };
        // The first two name a work order: the first itself, the second on its line.
        const QString workOrder = u"7d6f3c1e-2b1a-4c3d-9e8f-0a1b2c3d4e5f"_qs;
        // The blanks around Freight are there to be trimmed: this line and CE-4 must count as one
        // category. The plate stands in the description, with no vehicle set.
        add(u"CE-1"_qs, u"Acme"_qs, u"Sofia - Berlin, CA1234AB"_qs, std::nullopt, u" Freight "_qs, 1, {workOrder});
        // The opposite case: the plate is in the line's vehicle field, and the work order is named
        // by the line and not by the invoice.
        add(u"CE-2"_qs, u"Beta Cargo"_qs, u"Diesel"_qs, u"CB9999XX"_qs, u"Fuel"_qs, 2, {}, workOrder);
        // Neither a plate nor a category: the document behind the empty value. A quantity of 0.5
        // gives 50 net, 10 VAT and 60 gross.
        add(u"CE-3"_qs, u"Acme"_qs, u"Service"_qs, std::nullopt, std::nullopt, 0.5);
        const Invoice before = add(u"CE-4"_qs, u"Delta Trans"_qs, u"Ruse, CA5555BB"_qs, std::nullopt, u"Freight"_qs, 3);
        const Invoice untokened = add(u"CE-5"_qs, u"Epsilon"_qs, u"Tolls"_qs, std::nullopt, u"Tolls"_qs, 4);
        // A note with a client of its own, so a value or filter that read invoices alone would
        // miss Gamma Ltd.
        CreditNote note = testing::sampleCreditNote(u"CE-CN-1"_qs, u"CE-1"_qs);
        note.clientName = u"Gamma Ltd"_qs;
        runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note));
        other.invoice(u"CE-OTHER"_qs);
        // Takes the cells away and leaves the tokens, as for a document stored before there were
        // cells.
        seed.exec(u"update app.finance_document_search_tokens set client = null, vehicles = null, total_text = null"
                  " where document_id = $1"_qs, nlohmann::json::array({before.id->toStdString()}));
        // Takes the whole token row away. The backend thus has two kinds of documents it cannot
        // judge: a row with empty cells and no row at all.
        seed.exec(u"delete from app.finance_document_search_tokens where document_id = $1"_qs,
            nlohmann::json::array({untokened.id->toStdString()}));
    }

    // The owner and what the tests read through.
    struct Reads {
        Member& owner;
        InvoiceRepository& invoices;
        const FieldEncryption& fields;
        FinanceNoteSource* debits;
        FinanceNoteSource* credits;
    };
    Reads reads()
    {
        // The note sources are shared pointers held by the account, so the plain pointers taken
        // here stay valid while the account lives.
        return {owner, owner.account->read(invoiceRepositoryProvider), owner.account->read(fieldEncryptionProvider),
            owner.account->read(debitNoteSourceProvider).get(), owner.account->read(creditNoteSourceProvider).get()};
    }

    // The order of these members is the order in which they are built; company has to stay first.
    QString company;
    Member owner;
    Member driver;
    Member other;
};

// The client, vehicles, categories and amounts' filters list their values over every document of
// the company as the backend samples them: a client's name decrypted from one document of each, the
// plates and amounts of one document of each (and of those whose cells are not kept yet, read
// whole), the lines' trimmed categories, the empty value for documents without a plate or a
// category; capped with the notice's flag; a driver is refused.
TEST(FinanceProviders, TheBackendListsTheClientsPlatesCategoriesAndAmountsOfEveryDocument)
{
    testing::AccountSeed seed;
    CellDocuments documents(seed);
    auto [owner, invoices, fields, debits, credits] = documents.reads();
    // The values are sorted as text, so EUR 30.00 follows EUR 240.00, and the empty value stands
    // last. The 0.00 among the net and VAT amounts belongs to the credit note, as the five
    // invoices all have both.
    const struct {
        QString column;
        int cap;
        QStringList values;
        bool capped;
    } cases[] = {
        {u"clientName"_qs, 10, {u"Acme"_qs, u"Beta Cargo"_qs, u"Delta Trans"_qs, u"Epsilon"_qs, u"Gamma Ltd"_qs}, false},
        {u"clientName"_qs, 2, {}, true}, // capped: which two depends on the tokens' order
        {u"vehicles"_qs, 10, {u"CA1234AB"_qs, u"CA5555BB"_qs, u"CB9999XX"_qs, QString()}, false},
        {u"categoryTypes"_qs, 10, {u"Freight"_qs, u"Fuel"_qs, u"Tolls"_qs, QString()}, false},
        {u"categoryTypes"_qs, 1, {}, true},
        {u"total"_qs, 10, {u"EUR 120.00"_qs, u"EUR 240.00"_qs, u"EUR 30.00"_qs, u"EUR 360.00"_qs, u"EUR 480.00"_qs, u"EUR 60.00"_qs},
            false},
        {u"subtotal"_qs, 10, {u"EUR 0.00"_qs, u"EUR 100.00"_qs, u"EUR 200.00"_qs, u"EUR 300.00"_qs, u"EUR 400.00"_qs, u"EUR 50.00"_qs},
            false},
        {u"vat"_qs, 10, {u"EUR 0.00"_qs, u"EUR 10.00"_qs, u"EUR 20.00"_qs, u"EUR 40.00"_qs, u"EUR 60.00"_qs, u"EUR 80.00"_qs}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.toStdString() + " cap " + std::to_string(c.cap));
        const FinanceColumnValues read = runTask(readFinanceColumnValues(invoices, fields, debits, credits, c.column, c.cap));
        // A capped read is checked by its size alone, since which values are kept is not fixed;
        // the flag is checked in both cases.
        if (c.capped)
            EXPECT_EQ(read.values.size(), c.cap) << read.values.join(u',').toStdString();
        else
            EXPECT_EQ(read.values, c.values) << read.values.join(u',').toStdString();
        EXPECT_EQ(read.capped, c.capped);
    }
    // The driver is of the same company, so the refusal comes from the role. No note sources are
    // passed, so the failure is that of the invoices' read.
    EXPECT_THROW(runTask(readFinanceColumnValues(documents.driver.account->read(invoiceRepositoryProvider),
                     documents.driver.account->read(fieldEncryptionProvider), nullptr, nullptr, u"clientName"_qs, 10)),
        std::exception);
}

// A filter of those columns is narrowed on the backend: the pages hold only the documents that
// match (by the clients' and plates' tokens, the amounts' texts, the lines' categories, the work
// orders named by the document or its lines), those
// whose cells are not kept yet besides until the fill-in stores them.
TEST(FinanceProviders, TheBackendNarrowsTheClientPlateCategoryAndAmountFilters)
{
    testing::AccountSeed seed;
    CellDocuments documents(seed);
    auto [owner, invoices, fields, debits, credits] = documents.reads();
    // Runs one filter through the backend with a page of 50, far more than the six documents, and
    // gives the numbers of both kinds. They are sorted because invoices and notes come in separate
    // lists.
    const auto numbers = [&](const ColumnFilters& filters) {
        const FinanceSearchResult page =
            runTask(filterFinanceDocumentPages(invoices, fields, debits, credits, backendColumnFilters(filters), 50));
        QStringList found;
        for (const Invoice& invoice : page.invoices)
            found.append(invoice.invoiceNumber);
        for (const CreditNote& note : page.creditNotes)
            found.append(note.creditNoteNumber);
        found.sort();
        return found;
    };
    // The two documents whose cells were taken away in CellDocuments.
    const QStringList pending{u"CE-4"_qs, u"CE-5"_qs};
    // Neither of the two has the client Beta Cargo. The backend cannot rule them out, so it sends
    // them along rather than hide a possible match.
    EXPECT_EQ(numbers({{u"clientName"_qs, {u"Beta Cargo"_qs}}}), (QStringList{u"CE-2"_qs} + pending))
        << "the documents without cells come until they are filled in";
    // Returns how many documents it filled in, here CE-4 and CE-5. After it the results below are
    // exact, with no pending documents among them.
    EXPECT_EQ(runTask(owner.account->read(financeSearchTokenBackfillProvider).run()), 2);

    // Values of one column are alternatives, different columns must all hold: Acme has CE-1 and
    // CE-3, Freight has CE-1 and CE-4, and the two together leave CE-1. An empty value asks for
    // documents without a plate or category.
    const struct {
        const char* name;
        ColumnFilters filters;
        QStringList numbers;
    } cases[] = {
        {"a client", {{u"clientName"_qs, {u"Acme"_qs}}}, {u"CE-1"_qs, u"CE-3"_qs}},
        {"clients of an invoice and a note", {{u"clientName"_qs, {u"Gamma Ltd"_qs, u"Delta Trans"_qs}}},
            {u"CE-4"_qs, u"CE-CN-1"_qs}},
        {"a plate of a description", {{u"vehicles"_qs, {u"CA5555BB"_qs}}}, {u"CE-4"_qs}},
        {"a plate of a vehicle and none", {{u"vehicles"_qs, {u"CB9999XX"_qs, QString()}}},
            {u"CE-2"_qs, u"CE-3"_qs, u"CE-5"_qs, u"CE-CN-1"_qs}},
        {"a category", {{u"categoryTypes"_qs, {u"Freight"_qs}}}, {u"CE-1"_qs, u"CE-4"_qs}},
        {"no category", {{u"categoryTypes"_qs, {QString()}}}, {u"CE-3"_qs, u"CE-CN-1"_qs}},
        {"an amount", {{u"total"_qs, {u"EUR 240.00"_qs, u"EUR 30.00"_qs}}}, {u"CE-2"_qs, u"CE-CN-1"_qs}},
        {"a net amount", {{u"subtotal"_qs, {u"EUR 200.00"_qs}}}, {u"CE-2"_qs}},
        {"VAT amounts", {{u"vat"_qs, {u"EUR 10.00"_qs, u"EUR 80.00"_qs}}}, {u"CE-3"_qs, u"CE-5"_qs}},
        {"a client and a category", {{u"clientName"_qs, {u"Acme"_qs}}, {u"categoryTypes"_qs, {u"Freight"_qs}}}, {u"CE-1"_qs}},
        {"a client and a status", {{u"clientName"_qs, {u"Acme"_qs}}, {u"status"_qs, {u"paid"_qs}}}, {}},
        {"linked to a work order", {{QStringView(workOrderLinkFilterKey).toString(), {u"linked"_qs}}}, {u"CE-1"_qs, u"CE-2"_qs}},
        {"linked to none", {{QStringView(workOrderLinkFilterKey).toString(), {u"unlinked"_qs}}},
            {u"CE-3"_qs, u"CE-4"_qs, u"CE-5"_qs, u"CE-CN-1"_qs}},
        {"a name nobody holds", {{u"clientName"_qs, {u"Nobody"_qs}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CE-1 is found under Freight although its line was stored with blanks around the word.
        EXPECT_EQ(numbers(c.filters), c.numbers) << numbers(c.filters).join(u',').toStdString();
    }
    // A filter is refused for the driver just as the list of values is; it does not come back as
    // an empty page.
    EXPECT_THROW(runTask(filterFinanceDocumentPages(documents.driver.account->read(invoiceRepositoryProvider),
                     documents.driver.account->read(fieldEncryptionProvider), nullptr, nullptr,
                     backendColumnFilters({{u"clientName"_qs, {u"Acme"_qs}}}), 50)),
        std::exception);
}

// The backend lists a column's filter values over the company's invoices and notes: the kinds
// present, the stored statuses and payment types (a credit note without one is a credit), the
// numbers in order up to the cap, and tells when it cut them; a driver of the company gets none.
TEST(FinanceProviders, TheBackendListsAColumnsFilterValuesOverEveryDocumentUpToTheCap)
{
    testing::AccountSeed seed;
    const QString company = seed.createCompany(u"Column Values Transport"_qs);
    Member owner(seed, company, u"owner"_qs, testing::systemClock());
    Member driver(seed, company, u"driver"_qs, testing::systemClock());
    Member other(seed, seed.createCompany(u"Column Values Other"_qs), u"owner"_qs, testing::systemClock());
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
    const FieldEncryption& fields = owner.account->read(fieldEncryptionProvider);
    // Stored out of order, CV-2 before CV-1, so the sorted numbers below are the backend's doing.
    // Two invoices share the status paid, which must be listed once.
    for (const auto& [number, status] : {std::pair{u"CV-2"_qs, InvoiceStatus::paid}, std::pair{u"CV-1"_qs, InvoiceStatus::draft},
             std::pair{u"CV-3"_qs, InvoiceStatus::paid}}) {
        Invoice invoice = testing::sampleInvoice(number, 1, 100, u"2099-03-31"_qs);
        invoice.status = status;
        runTask(invoices.createInvoice(invoice));
    }
    CreditNote note = testing::sampleCreditNote(u"CV-CN-1"_qs, u"CV-1"_qs);
    // No payment type is stored for the note. The invoices are all debit here, so the credit in
    // the list below can only be the note's default.
    note.paymentType.reset();
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    other.invoice(u"OTHER-1"_qs);

    // The status received is the note's, as the invoices have paid and draft. The last case cuts
    // four numbers to the first two in order and sets the flag.
    const struct {
        QString column;
        int cap;
        QStringList values;
        bool capped;
    } cases[] = {
        {u"documentType"_qs, 10, {u"Credit Note"_qs, u"Invoice"_qs}, false},
        {u"status"_qs, 10, {u"draft"_qs, u"paid"_qs, u"received"_qs}, false},
        {u"paymentType"_qs, 10, {u"credit"_qs, u"debit"_qs}, false},
        {u"invoiceNumber"_qs, 10, {u"CV-1"_qs, u"CV-2"_qs, u"CV-3"_qs, u"CV-CN-1"_qs}, false},
        {u"invoiceNumber"_qs, 2, {u"CV-1"_qs, u"CV-2"_qs}, true},
    };
    for (const auto& c : cases) {
        const FinanceColumnValues read = runTask(readFinanceColumnValues(invoices, fields, nullptr, nullptr, c.column, c.cap));
        EXPECT_EQ(read.values, c.values) << c.column.toStdString() << " " << read.values.join(u',').toStdString();
        EXPECT_EQ(read.capped, c.capped) << c.column.toStdString();
    }
    // A driver of the same company gets an error and not an empty list.
    EXPECT_THROW(runTask(readFinanceColumnValues(driver.account->read(invoiceRepositoryProvider),
                     driver.account->read(fieldEncryptionProvider), nullptr, nullptr, u"status"_qs, 10)),
        std::exception);
}

// The search tokens' procedures run as their owner, so they refuse a driver themselves, as the
// documents' policies do: a driver of the company finds no candidate, reads no source, counts
// nothing and stores no token, while the owner of the same company does all four.
TEST(FinanceProviders, TheSearchTokensProceduresGiveADriverNothing)
{
    testing::AccountSeed seed;
    const QString company = seed.createCompany(u"Token Rights Transport"_qs);
    Member owner(seed, company, u"owner"_qs, testing::systemClock());
    Member driver(seed, company, u"driver"_qs, testing::systemClock());
    const Invoice invoice = owner.invoice(u"TR-1"_qs);
    // The invoice's tokens are deleted so that there is something to count and a source to read;
    // the owner's calls then give 1 each.
    seed.exec(u"delete from app.finance_document_search_tokens where document_id = $1"_qs,
        nlohmann::json::array({invoice.id->toStdString()}));

    // Both token lists are null, which sets no condition, so the owner's invoice is a candidate
    // although it has no tokens.
    const nlohmann::json search{{"p_company_id", company.toStdString()}, {"p_kind", "invoice"},
        {"p_text_tokens", nullptr}, {"p_plate_tokens", nullptr}};
    const nlohmann::json sources{{"p_company_id", company.toStdString()}, {"p_kind", "invoice"}};
    const nlohmann::json count{{"p_company_id", company.toStdString()}};
    // Calls the procedure over the member's own connection, past the repositories, so that what
    // answers is the backend's own check.
    const auto call = [](Member& m, const char* name, const nlohmann::json& args) {
        return runTask(m.client->rpc(QString::fromLatin1(name), args).execute());
    };
    EXPECT_EQ(call(owner, "search_finance_document_candidates", search).size(), 1u);
    EXPECT_EQ(call(owner, "get_finance_document_search_token_sources", sources).size(), 1u);
    // The default of -1 makes a missing key fail the check instead of passing for a count.
    EXPECT_EQ(call(owner, "count_finance_documents_without_tokens", count).value("invoice", -1), 1);

    EXPECT_EQ(call(driver, "search_finance_document_candidates", search).size(), 0u);
    EXPECT_EQ(call(driver, "get_finance_document_search_token_sources", sources).size(), 0u);
    // The count answers a driver with null, not with zero: a zero would say that all documents
    // have their tokens.
    EXPECT_TRUE(call(driver, "count_finance_documents_without_tokens", count).is_null());
    // A well-formed row for an invoice that exists, so that the refusal below is about the caller
    // and not about the data.
    const nlohmann::json rows = nlohmann::json::array(
        {{{"id", invoice.id->toStdString()}, {"source_key", "x"}, {"tokens", nlohmann::json::array({1, 2})}}});
    // The reads above answer a driver with nothing, but a write has to fail loudly: a silent no-op
    // would look like a stored token.
    EXPECT_THROW(call(driver, "set_finance_document_search_tokens",
                     {{"p_company_id", company.toStdString()}, {"p_kind", "invoice"}, {"p_rows", rows}}),
        std::exception);
}

// The notes' numbers are answered with the payment types of this company's invoices that carry
// them, blanks and case aside; an invoice whose number has the same digits is not one of them,
// another company's is never read, and a driver is refused as by the invoices' policies.
TEST(FinanceProviders, TheNotesNumbersReadOnlyTheCompanysInvoicesOfThoseNumbers)
{
    testing::AccountSeed seed;
    const QString company = seed.createCompany(u"Directions Transport"_qs);
    Member owner(seed, company, u"owner"_qs, testing::systemClock());
    Member driver(seed, company, u"driver"_qs, testing::systemClock());
    const QString otherCompany = seed.createCompany(u"Other Directions"_qs);
    Member other(seed, otherCompany, u"owner"_qs, testing::systemClock());
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
    // The payment type is what the index gives back for a number, so each invoice is stored with a
    // known one.
    const auto create = [](Member& member, const QString& number, PaymentType type) {
        Invoice invoice = testing::sampleInvoice(number, 1, 100, u"2099-03-31"_qs);
        invoice.paymentType = type;
        runTask(member.account->read(invoiceRepositoryProvider).createInvoice(invoice));
    };
    // DIR-10, IN 10 and the other company's OTHER-10 share the digits 10, to show that the match
    // is on the whole number. Both-7 and both-7 differ in case alone and have different payment
    // types.
    create(owner, u"DIR-10"_qs, PaymentType::debit);
    create(owner, u"IN 10"_qs, PaymentType::credit);
    create(owner, u"Both-7"_qs, PaymentType::debit);
    create(owner, u"both-7"_qs, PaymentType::credit);
    create(owner, u"Plain"_qs, PaymentType::credit);
    create(other, u"OTHER-10"_qs, PaymentType::debit);

    // The numbers as a note might have them: blanks around, a doubled blank inside, another case,
    // another company's number, one that nobody has, and one of blanks alone.
    const InvoicePaymentTypeIndex found = runTask(readInvoiceDirectionsOfNumbers(invoices,
        {u" dir-10 "_qs, u"in  10"_qs, u"BOTH-7"_qs, u"plain"_qs, u"OTHER-10"_qs, u"NONE-10"_qs, u"  "_qs}));
    // The keys are in normalised form, lower case with single blanks. The two invoices of both-7
    // meet under one key with both types; the last three numbers asked for have no entry.
    const InvoicePaymentTypeIndex expected{{u"dir-10"_qs, {PaymentType::debit}}, {u"in 10"_qs, {PaymentType::credit}},
        {u"both-7"_qs, {PaymentType::debit, PaymentType::credit}}, {u"plain"_qs, {PaymentType::credit}}};
    EXPECT_EQ(found, expected);
    // No numbers is an ordinary question with an empty answer, not an error.
    EXPECT_TRUE(runTask(readInvoiceDirectionsOfNumbers(invoices, {})).isEmpty());
    EXPECT_THROW(runTask(readInvoiceDirectionsOfNumbers(driver.account->read(invoiceRepositoryProvider), {u"DIR-10"_qs})),
        std::exception);
    // Goes past the repository, which sends the account's own company. Naming the other company
    // directly must be refused by the backend itself.
    EXPECT_THROW(runTask(owner.client->rpc(u"get_invoice_directions_of_numbers"_qs,
                     {{"p_company_id", otherCompany.toStdString()}, {"p_numbers", {"OTHER-10"}}}).execute()),
        std::exception);
}

// The Invoice # column's filter lists the numbers of every document of the company, past the first
// page, as the backend sends them: the screen does not read the whole set for it.
TEST(FinanceProviders, TheNumberColumnsFilterListsEveryNumberWithoutReadingTheWholeSet)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Number Values Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    QStringList numbers;
    // 55 numbers against a page of 50. They are zero padded, so the sorted list from the backend
    // equals the order in which they were made.
    for (int i = 0; i < 55; ++i) {
        numbers.append(u"NV-%1"_qs.arg(i, 2, 10, QChar(u'0')));
        runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(
            testing::sampleInvoice(numbers.last(), 1, 100, u"2099-03-31"_qs)));
    }
    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 50; })) << "the first page";
    // The popup is opened by the header's context menu signal at a point just inside the Invoice #
    // section.
    QHeaderView* header = screen->findChild<QTableView*>(u"invoiceTable"_qs)->horizontalHeader();
    for (int i = 0; i < screen->tableModel()->columnCount(); ++i)
        if (screen->tableModel()->columnId(i) == u"invoiceNumber")
            header->customContextMenuRequested(QPoint(header->sectionViewportPosition(i) + 2, 2));
    QWidget* popup = shown.page.findChild<QWidget*>(u"invoiceColumnFilterPopup"_qs);
    ASSERT_NE(popup, nullptr);
    auto* list = popup->findChild<QListWidget*>(u"columnFilterList"_qs);
    ASSERT_NE(list, nullptr);
    QStringList values;
    EXPECT_TRUE(waitUntil([&] {
        // Emptied at each poll, or the values of several polls would pile up and never equal the
        // numbers.
        values.clear();
        for (int i = 0; i < list->count(); ++i)
            values.append(list->item(i)->text());
        return values == numbers;
    })) << values.join(u',').toStdString();
    // The notice exists in the popup either way; it is its visibility that says whether the list
    // was cut.
    EXPECT_FALSE(popup->findChild<QLabel*>(u"invoiceColumnFilterCapped"_qs)->isVisible()) << "not capped";
    EXPECT_FALSE(owner.account->exists(allFinanceDocumentsProvider));
    popup->close();
}

// A column filter's rows come from the backend a page at a time, the old documents past the list's
// first page included, without the list read through or the whole set loaded: the plain columns,
// the clients, amounts and categories and the date ranges narrow on the backend, the other filters
// on the rows it sends; the next page comes as the table scrolls to its end.
TEST(FinanceProviders, TheBackendAnswersTheColumnFiltersAPageAtATime)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    // The application's note sources: the backend reads their notes.
    Member owner(seed, seed.createCompany(u"Filter Pages Transport"_qs), u"owner"_qs, testing::systemClock(), noteSourceOverrides(),
        {preferencesIn(preferences)});
    InvoiceRepository& repository = owner.account->read(invoiceRepositoryProvider);
    // The oldest three are paid, two of them for another client and issued later.
    for (int i = 0; i < 58; ++i) {
        // Sample invoices have the status sent, so this makes 55 sent and 3 paid. The newest 50
        // are FP-08 to FP-57, which leaves the three paid ones past the first page.
        Invoice invoice = testing::sampleInvoice(u"FP-%1"_qs.arg(i, 2, 10, QChar(u'0')), 1, 100, u"2099-03-31"_qs);
        if (i < 3) {
            invoice.status = InvoiceStatus::paid;
            // FP-00 goes to Acme and keeps its issue date, FP-01 and FP-02 go to Beta Cargo with a
            // day in June 2025. The cases below tell them apart by client and by date.
            invoice.clientName = i == 0 ? u"Acme"_qs : u"Beta Cargo"_qs;
            if (i > 0)
                invoice.issueDate = *Instant::parseIso(u"2025-06-10"_qs);
        }
        runTask(repository.createInvoice(invoice));
    }
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(testing::sampleCreditNote(u"FP-CN-1"_qs, u"FP-00"_qs)));
    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 50; })) << "the first page";
    InvoiceTableSettings& settings = owner.account->read(invoiceTableSettingsProvider);
    ASSERT_TRUE(waitUntil([&] { return settings.filters().loaded(); }));
    // Sorted, so that a case states which documents are shown and not in which order.
    const auto shownNumbers = [&] {
        QStringList numbers;
        for (const Invoice& row : screen->tableRows())
            numbers.append(row.invoiceNumber);
        numbers.sort();
        return numbers;
    };
    // Filters on one page in turn, with the documents each must leave. Most of the expected ones
    // lie past the first page, so filtering the loaded rows would not find them.
    const struct {
        const char* name;
        ColumnFilters filters;
        QStringList numbers;
    } cases[] = {
        {"a status", {{u"status"_qs, {u"paid"_qs}}}, {u"FP-00"_qs, u"FP-01"_qs, u"FP-02"_qs}},
        {"a status and a client", {{u"status"_qs, {u"paid"_qs}}, {u"clientName"_qs, {u"Beta Cargo"_qs}}}, {u"FP-01"_qs, u"FP-02"_qs}},
        {"a client alone", {{u"clientName"_qs, {u"Beta Cargo"_qs}}}, {u"FP-01"_qs, u"FP-02"_qs}},
        {"an amount and a category", {{u"total"_qs, {u"EUR 120.00"_qs}}, {u"categoryTypes"_qs, {QString()}}, {u"status"_qs, {u"paid"_qs}}},
            {u"FP-00"_qs, u"FP-01"_qs, u"FP-02"_qs}},
        {"a range of issue days", {{u"issueDate"_qs, {u"range:2025-06-01:2025-06-30"_qs}}}, {u"FP-01"_qs, u"FP-02"_qs}},
        {"a kind", {{u"documentType"_qs, {u"Credit Note"_qs}}}, {u"FP-CN-1"_qs}},
        {"numbers", {{u"invoiceNumber"_qs, {u"FP-00"_qs, u"FP-CN-1"_qs}}}, {u"FP-00"_qs, u"FP-CN-1"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filters live in the account's settings and would otherwise add up from case to case.
        settings.filters().clearAll();
        for (auto it = c.filters.cbegin(); it != c.filters.cend(); ++it)
            settings.filters().setColumnFilter(it.key(), it.value());
        // Several filters are set one after another, so the table may pass through other results
        // first; the poll waits for the one of the full set.
        EXPECT_TRUE(waitUntil([&] { return shownNumbers() == c.numbers; })) << shownNumbers().join(u',').toStdString();
    }
    // The drafts and the sent: more than a page, the rest once the table is scrolled to its end.
    settings.filters().clearAll();
    // 58 invoices less the three paid ones make 55 sent, which is one page of 50 and 5 more.
    settings.filters().setColumnFilter(u"status"_qs, {u"sent"_qs});
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 50; }));
    auto* table = screen->findChild<QTableView*>(u"invoiceTable"_qs);
    // The scroll bar has no range until the rows are laid out. Before that its maximum is 0, and
    // setting it would change nothing and ask for no page.
    ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->maximum() > 0; }));
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil([&] { return screen->tableRows().size() == 55; })) << screen->tableRows().size();
    EXPECT_FALSE(owner.account->exists(allFinanceDocumentsProvider)) << "no whole set read";
    // The combined list is still at its first page: the 55 rows came from the filter's own pages.
    EXPECT_EQ(owner.account->read(financeDocumentListProvider).state().loadedCount(), 50) << "nor the list read through";
}

// A note list the backend refuses (its reads go out unsigned) is told above the compact cards,
// the other note list and the invoices are not.
TEST(FinanceProviders, TheInvoicingPageTellsOfTheNoteListTheBackendRefused)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    // A client nobody has signed in on. Declared before the Member, whose override refers to it,
    // so it is destroyed after the account.
    std::unique_ptr<BackendClient> signedOut = testing::newBackendClient();
    Member owner(seed, seed.createCompany(u"Refused Notes Transport"_qs), u"owner"_qs, testing::systemClock(),
        {debitNotesRepositoryProvider.overrideWith([&signedOut](Ref& ref) {
            // Only the debit notes are read over the unsigned client; the decryption and the other
            // lists are the account's own, so a single list fails.
            return std::make_unique<DebitNotesRepository>(*signedOut, ref.watch(fieldEncryptionProvider), nullptr);
        })}, {preferencesIn(preferences)});
    owner.invoice(u"REFUSED-1"_qs);
    ShownInvoicingPage shown(owner);
    // Narrow enough for the compact form, where the banners stand above the cards.
    shown.page.resize(480, 800);
    // Looks at each widget of that name, since more than one may exist; a hidden banner counts as
    // not shown.
    const auto visible = [&](const QString& name) {
        const auto found = shown.page.findChildren<QWidget*>(name);
        return std::any_of(found.begin(), found.end(), [](QWidget* w) { return w->isVisible(); });
    };
    // The provider's error comes first and the banner follows from it, so two waits show which of
    // the steps failed.
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(debitNoteListProvider).hasError(); }, 20s));
    ASSERT_TRUE(waitUntil([&] { return visible(u"debitNotesUnavailableBanner"_qs); }));
    EXPECT_FALSE(owner.account->read(creditNoteListProvider).hasError());
    // Asked after the debit banner has appeared, so the page has had its chance to show this one
    // as well.
    EXPECT_FALSE(visible(u"creditNotesUnavailableBanner"_qs));
    ASSERT_TRUE(waitUntil([&] { return shown.screen()->tableRows().size() == 1; }));
    EXPECT_EQ(shown.screen()->tableRows().first().invoiceNumber, u"REFUSED-1"_qs);
}

// The compact list shows the company's notes from the live note lists (one a colleague saves comes
// in), and the wide table's column filters do not narrow it.
TEST(FinanceProviders, TheCompactListTakesItsNotesFromTheLiveListsNotTheTablesFilters)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    const QString company = seed.createCompany(u"Compact Notes Transport"_qs);
    Member owner(seed, company, u"owner"_qs, testing::systemClock(), {}, {preferencesIn(preferences)});
    Member colleague(seed, company, u"member"_qs, testing::systemClock());
    owner.invoice(u"CL-1"_qs);
    ShownInvoicingPage shown(owner);
    shown.page.resize(480, 800);
    // Reads cardRows, the compact list's own rows; tableRows are those of the wide table. Without
    // a screen the answer is empty, so it can be polled.
    const auto cardNumbers = [&] {
        QStringList numbers;
        if (InvoicingScreen* screen = shown.screen())
            for (const Invoice& row : screen->cardRows())
                numbers << row.invoiceNumber;
        return numbers;
    };
    ASSERT_TRUE(waitUntil([&] { return cardNumbers() == QStringList{u"CL-1"_qs}; })) << cardNumbers().join(u',').toStdString();
    // A filter of the wide table that leaves none of its rows.
    owner.account->read(invoiceTableSettingsProvider).filters().setColumnFilter(u"status"_qs, {u"paid"_qs});
    // Stored by the colleague while the owner's filter asks for paid documents. The invoice is not
    // paid either, so a list narrowed by that filter would lose CL-1 too.
    runTask(colleague.account->read(creditNotesRepositoryProvider).createCreditNote(testing::sampleCreditNote(u"CL-CN-1"_qs, u"CL-1"_qs)));
    EXPECT_TRUE(waitUntil([&] {
        // Sorted, because the place of the note among the cards is not the point here.
        QStringList numbers = cardNumbers();
        numbers.sort();
        return numbers == QStringList{u"CL-1"_qs, u"CL-CN-1"_qs};
    }, 20s)) << cardNumbers().join(u',').toStdString();
}

// Refresh, F5 in the table and F5 in the compact list count the notes again and drop the note
// repositories' cached lists (the note count has no live feed of its own); a search typed again
// after a Refresh reads the notes anew.
TEST(FinanceProviders, RefreshAndF5CountTheNotesAgainInBothForms)
{
    // The account's credit notes, its reads counted.
    struct Counted {
        // Plain numbers in a copyable struct, so that a snapshot can be taken before each refresh.
        int counts = 0;
        int drops = 0;
        int searches = 0; // the note search's reads
    } counted;
    // Passes each call on to the real credit note repository and counts three of them: the note
    // count, the dropped cache and the note search. The page thus works on real data while the
    // test sees what a refresh asks for.
    struct CountingNotes final : FinanceNoteSource {
        CountingNotes(FinanceNoteSource& real, Counted& counted) : real(real), counted(counted) {}
        FinanceDocumentTableType kind() const override { return real.kind(); }
        QCoro::Task<FinanceDocumentPage> fetchPage(int limit, std::optional<Instant> at, std::optional<QString> id) override
        {
            return real.fetchPage(limit, std::move(at), std::move(id));
        }
        QCoro::Task<QList<FinanceDocument>> loadAll() override { return real.loadAll(); }
        QCoro::Task<QList<FinanceDocument>> searchNotes(QString text) override
        {
            // Counted before the real search runs, so a search answered from an earlier result,
            // without reaching this source, leaves the number as it was.
            ++counted.searches;
            return real.searchNotes(std::move(text));
        }
        QCoro::Task<QList<FinanceDocument>> fetchSummaries() override { return real.fetchSummaries(); }
        QCoro::Task<qint64> countNotes() override
        {
            ++counted.counts;
            return real.countNotes();
        }
        QCoro::Task<void> markOverdue(QString source) override { return real.markOverdue(std::move(source)); }
        void invalidateCache() override
        {
            ++counted.drops;
            // The real cache has to be dropped as well, or the page would go on with the old list
            // although the drop was counted.
            real.invalidateCache();
        }
        FinanceNoteSource& real;
        Counted& counted;
    };
    std::vector<ProviderOverride> sources{
        debitNoteSourceProvider.overrideWith([](Ref& ref) {
            // Built with an empty owner: the shared pointer refers to the repository without
            // owning it and never deletes it. The account's container owns the repository.
            return std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &ref.watch(debitNotesRepositoryProvider));
        }),
        creditNoteSourceProvider.overrideWith([&counted](Ref& ref) -> std::shared_ptr<FinanceNoteSource> {
            return std::make_shared<CountingNotes>(ref.watch(creditNotesRepositoryProvider), counted);
        })};
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Refresh Transport"_qs), u"owner"_qs, testing::systemClock(), sources,
        {preferencesIn(preferences)});
    owner.invoice(u"RF-1"_qs);
    ShownInvoicingPage shown(owner);
    // Waits for the first count too, so that it cannot arrive later and be taken for the result of
    // the first refresh.
    ASSERT_TRUE(waitUntil([&] { return shown.screen() && shown.screen()->tableRows().size() == 1 && counted.counts >= 1; }));

    // Sent straight to the widget, so the test does not depend on which widget has the focus or on
    // an active window.
    const auto pressF5 = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    };
    // One way to refresh, with the page width that brings up the form it belongs to.
    struct Case {
        const char* what;
        int width;
        std::function<void(InvoicingScreen*)> refresh;
    };
    const Case cases[] = {
        {"the Refresh button", 1200, [](InvoicingScreen* screen) {
             screen->findChild<QToolButton*>(u"invoiceRefreshButton"_qs)->click();
         }},
        {"F5 in the table", 1200, [&](InvoicingScreen* screen) { pressF5(screen->findChild<QTableView*>(u"invoiceTable"_qs)); }},
        {"F5 in the compact list", 480, [&](InvoicingScreen* screen) { pressF5(screen->findChild<QWidget*>(u"invoiceCardList"_qs)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.page.resize(c.width, 800);
        ASSERT_TRUE(waitUntil([&] {
            // Widths under 600 must give the compact form. The screen has to be visible as well,
            // as the refresh acts on its children at once.
            InvoicingScreen* screen = shown.screen();
            return screen && screen->isCompact() == (c.width < 600) && screen->isVisible();
        }));
        // A copy and not a reference: the counters go on while this one keeps the state before the
        // refresh.
        const Counted before = counted;
        c.refresh(shown.screen());
        // Asks for more than before and not for an exact number, since a refresh may reasonably
        // count or drop more than once.
        EXPECT_TRUE(waitUntil([&] { return counted.counts > before.counts && counted.drops > before.drops; }))
            << counted.counts << " counts, " << counted.drops << " drops";
    }

    // The same search typed again after a Refresh looks through the notes anew.
    shown.page.resize(1200, 800);
    ASSERT_TRUE(waitUntil([&] { return shown.screen() && !shown.screen()->isCompact() && shown.screen()->isVisible(); }));
    auto* search = shown.screen()->findChild<QLineEdit*>(u"invoiceSearchField"_qs);
    ASSERT_NE(search, nullptr);
    // Answers whether typing the text made the note source search; the wait runs out if the result
    // came from memory.
    const auto searchFor = [&](const QString& text) {
        const int before = counted.searches;
        search->setText(text);
        return waitUntil([&] { return counted.searches > before; });
    };
    ASSERT_TRUE(searchFor(u"RF-CN"_qs));
    search->clear();
    shown.screen()->findChild<QToolButton*>(u"invoiceRefreshButton"_qs)->click();
    // The cleared search and the Refresh have to settle first, so that the second typing starts
    // from the plain list.
    ASSERT_TRUE(waitUntil([&] { return shown.screen()->tableRows().size() == 1; }));
    // The text is the same as before. Only a Refresh that forgets the earlier answer lets it reach
    // the source again.
    EXPECT_TRUE(searchFor(u"RF-CN"_qs)) << "the answer before the Refresh was used again";
}

// The Add menu offers the bulk import only where documents can be read; while a read document
// waits for review, it opens the overview of it.
TEST(FinanceProviders, TheAddMenusBulkImportOpensTheImportOverview)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Bulk Entry Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    // Gathers the object names over all the page's Add menus, as there may be more than one.
    const auto entries = [](QWidget& page) {
        QStringList names;
        for (QMenu* menu : page.findChildren<QMenu*>(u"invoiceAddMenu"_qs))
            for (QAction* action : menu->actions())
                names.append(action->objectName());
        return names;
    };
    {
        // In a block of its own, so this page is gone before the extractor is set and the next
        // page is made.
        ShownInvoicingPage without(owner);
        EXPECT_FALSE(entries(without.page).contains(u"addMenu_bulk_import"_qs)) << "no extractor, no bulk import";
    }
    // Converted to the base type, which is the type the provider holds. From here on the account
    // can read documents, which is what puts the entry into the menu.
    owner.account->set(invoiceDocumentExtractorProvider,
        std::shared_ptr<InvoiceDocumentExtractor>(std::make_shared<FakeInvoiceDocumentExtractor>()));
    // The job is tagged with the present session's scope; the tracker and the overview can tell by
    // it whose document is waiting.
    const CompanySessionScope scope = CompanySessionScope::capture(owner.account->read(backendClientProvider),
        owner.account->read(encryptionServiceProvider));
    // A job that has its draft already: read, and waiting for the user's review.
    InvoiceImportJob waiting;
    waiting.fileName = u"waiting.pdf"_qs;
    waiting.draft = testing::sampleInvoice(u"WAITING-1"_qs);
    waiting.scope = scope;
    // Tracked before the page opens and before the entry is triggered, so the bulk import finds a
    // waiting document.
    owner.account->read(importJobTrackerProvider).track(waiting);
    ShownInvoicingPage shown(owner);
    ASSERT_TRUE(entries(shown.page).contains(u"addMenu_bulk_import"_qs));
    for (QMenu* menu : shown.page.findChildren<QMenu*>(u"invoiceAddMenu"_qs))
        if (QAction* bulk = menu->findChild<QAction*>(u"addMenu_bulk_import"_qs))
            bulk->trigger();
    // The dialog is a window of its own and opens some time after the action, hence the search by
    // type with a long limit.
    auto* overview = testing::eventuallyShown<BulkImportOverviewDialog>(20000);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->findChild<QLabel*>(u"bulkImportOverviewFile"_qs)->text(), u"waiting.pdf"_qs);
    // Closes the dialog without deciding on the document, so nothing of it outlives the page.
    overview->reject();
}

// The notes issued against an invoice, read for its action dialog on the invoicing page: the
// company's own credit and debit notes, never another company's note against the same number.
TEST(FinanceProviders, AnInvoicesActionDialogListsOnlyItsCompanysNotes)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    const std::vector<ProviderOverride> stored{preferencesIn(preferences)};
    Member owner(seed, seed.createCompany(u"Notes Transport"_qs), u"owner"_qs, testing::systemClock(), {}, stored);
    Member other(seed, seed.createCompany(u"Other Notes Transport"_qs), u"owner"_qs, testing::systemClock());
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
    const Invoice invoice = runTask(invoices.createInvoice(testing::sampleInvoice(u"REL-1"_qs), QByteArray("%PDF-1.4 rel")));
    owner.invoice(u"REL-2"_qs);
    const auto credit = testing::sampleCreditNote;
    // Built field by field and tied to the invoice by originalInvoiceNumber alone; that text is
    // the whole link between a note and its invoice.
    DebitNote debit;
    debit.debitNoteNumber = u"REL-DN-1"_qs;
    debit.issueDate = *Instant::parseIso(u"2025-03-11"_qs);
    debit.dueDate = *Instant::parseIso(u"2025-04-11"_qs);
    debit.clientName = u"Acme"_qs;
    debit.originalInvoiceNumber = u"REL-1"_qs;
    debit.status = DocumentStatus::sent;
    debit.currency = u"EUR"_qs;
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(credit(u"REL-CN-1"_qs, u"REL-1"_qs)));
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(credit(u"REL-CN-2"_qs, u"REL-2"_qs)));
    runTask(owner.account->read(debitNotesRepositoryProvider).createDebitNote(debit));
    // The same original number in another company: a search by number without the company would
    // find it.
    runTask(other.account->read(creditNotesRepositoryProvider).createCreditNote(credit(u"ELSE-CN-1"_qs, u"REL-1"_qs)));

    const RelatedNotes related = runTask(loadRelatedNotes(owner.account->read(creditNotesRepositoryProvider),
        owner.account->read(debitNotesRepositoryProvider), invoice));
    // Three credit notes are stored: one for REL-1, one for REL-2 and the other company's for
    // REL-1. One may remain.
    ASSERT_EQ(related.creditNotes.size(), 1);
    EXPECT_EQ(related.creditNotes[0].creditNoteNumber, u"REL-CN-1"_qs);
    ASSERT_EQ(related.debitNotes.size(), 1);
    EXPECT_EQ(related.debitNotes[0].debitNoteNumber, u"REL-DN-1"_qs);
    // Trailing blanks on the invoice's side. A lookup with both the typed and the trimmed number
    // could list the note twice, which the size of 1 rules out.
    Invoice blank = invoice;
    blank.invoiceNumber = u"REL-1  "_qs;
    const RelatedNotes trimmed = runTask(loadRelatedNotes(owner.account->read(creditNotesRepositoryProvider),
        owner.account->read(debitNotesRepositoryProvider), blank));
    EXPECT_EQ(trimmed.creditNotes.size(), 1) << "the trimmed number finds the note, once";

    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    // Finds the row by id, as the place of the invoice in the table depends on the sort. -1 means
    // not listed yet.
    const auto rowOfInvoice = [&] {
        for (int r = 0; r < screen->tableRows().size(); ++r)
            if (screen->tableRows()[r].id == invoice.id)
                return r;
        return -1;
    };
    ASSERT_TRUE(waitUntil([&] { return rowOfInvoice() >= 0; }));
    auto* table = screen->findChild<QTableView*>(u"invoiceTable"_qs);
    ASSERT_NE(table, nullptr);
    const int row = rowOfInvoice();
    // Column 2 opens the action dialog; column 0 would tick the row.
    table->clicked(table->model()->index(row, 2));
    // The dialog exists as soon as the signal has been handled; its notes are loaded afterwards,
    // which is what the next wait is for.
    auto* dialog = screen->findChild<InvoiceActionDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Waits for the end of loading and not for success, so that a failed load is reported by the
    // check below and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return dialog->relatedNotes()->state() != RelatedNotesPanel::State::loading; }));
    EXPECT_EQ(dialog->relatedNotes()->state(), RelatedNotesPanel::State::loaded);
    QStringList titles;
    for (const QLabel* label : dialog->relatedNotes()->findChildren<QLabel*>())
        titles.append(label->text());
    EXPECT_TRUE(titles.contains(u"Credit Note #REL-CN-1"_qs)) << titles.join(u" | "_qs).toStdString();
    EXPECT_TRUE(titles.contains(u"Debit Note #REL-DN-1"_qs));
    EXPECT_FALSE(titles.join(u' ').contains(u"ELSE-CN-1"_qs));
    dialog->reject();
}

// The selection bar of the invoicing page over the real backend: a status change of the ticked
// invoices, the note-rows guard, and a deletion that goes on past an invoice removed meanwhile and
// lists it in its result dialog, keeping only that row ticked.
// Opened before the account knows its company: the table settings are made anew for the company's
// scope, and the screen follows the new ones.
TEST(FinanceProviders, APageOpenedBeforeTheCompanyIsKnownFollowsItsTableSettings)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Early Page Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    // The page is made at once, whether or not the company has arrived, so its first screen may
    // belong to the settings without a company.
    ShownInvoicingPage shown(owner, false);
    // Stored after the page was opened, so the list is refreshed explicitly below instead of
    // trusting its first load.
    owner.invoice(u"EP-1"_qs);
    owner.invoice(u"EP-2"_qs);
    owner.invoice(u"EP-3"_qs);
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    {
        // The task is named first and then moved into runTask, so it is not a temporary of the
        // call.
        auto refreshing = owner.account->read(financeDocumentListProvider).refresh(true);
        runTask(std::move(refreshing));
    }
    ASSERT_TRUE(waitUntil([&] { return shown.screen() && shown.screen()->tableRows().size() == 3; }));
    // value(0) gives an empty invoice while there are no rows, where an index would run out of
    // range.
    const auto firstRow = [&] { return shown.screen()->tableRows().value(0).invoiceNumber; };
    // Set on the settings made for the company. Descending order puts EP-3 first, but so does the
    // usual newest-first order, so this step alone proves little.
    owner.account->read(invoiceTableSettingsProvider).sort().update(u"invoiceNumber"_qs, false);
    ASSERT_TRUE(waitUntil([&] { return shown.screen() && firstRow() == u"EP-3"_qs; }));
    // Ascending order puts EP-1 first, which newest-first never does: the screen has to be
    // following these settings.
    owner.account->read(invoiceTableSettingsProvider).sort().update(u"invoiceNumber"_qs, true);
    ASSERT_TRUE(waitUntil([&] { return firstRow() == u"EP-1"_qs; }));
}

// One page and one selection through three runs: a status change, a deletion refused because of a
// note row, and a deletion that meets an invoice already gone. Each outcome is checked in the
// database as well as on the page.
TEST(FinanceProviders, TheSelectionBarChangesAndDeletesTheTickedInvoices)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Bulk Page Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    Member other(seed, seed.createCompany(u"Other Bulk Page Transport"_qs), u"owner"_qs, testing::systemClock());
    const Invoice first = owner.invoice(u"BP-1"_qs);
    const Invoice second = owner.invoice(u"BP-2"_qs);
    const Invoice third = owner.invoice(u"BP-3"_qs);
    // Has the same number as the owner's first invoice, so an action that went by number would
    // touch it.
    const Invoice theirs = other.invoice(u"BP-1"_qs);
    const auto status = [&](const Invoice& invoice) {
        return seed.value(u"select status from public.invoices where id = $1"_qs,
                   nlohmann::json::array({invoice.id->toStdString()}))
            .value_or(u"<none>"_qs);
    };
    // The table settings are scoped by the profile's company: the page is opened once it is known.
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 3; }));
    FinanceDocumentSelection& selection = owner.account->read(financeDocumentSelectionProvider);
    const auto tick = [&](QSet<QString> ids) {
        // The selection is set directly and the events are handled at once, so that the bar's
        // buttons have their new state before a test presses them.
        selection.setSelection(std::move(ids));
        QCoreApplication::processEvents();
    };

    tick({*first.id, *second.id});
    auto* paid = shown.page.findChild<QAction*>(u"selectionStatus_paid"_qs);
    ASSERT_NE(paid, nullptr);
    // The status entry is triggered as an action, without opening the menu it stands in.
    paid->trigger();
    ASSERT_TRUE(waitUntil([&] { return status(first) == u"paid"_qs && status(second) == u"paid"_qs; }));
    EXPECT_EQ(status(third), u"sent"_qs) << "not ticked";
    // The run ends after its last write by unticking what succeeded; ticking again before that
    // would be undone by it.
    ASSERT_TRUE(waitUntil([&] { return selection.ids().isEmpty(); }));

    // A note row among the ticked ones: the run stops before it asks anything.
    tick({*first.id, u"credit-note:00000000-0000-0000-0000-000000000001"_qs});
    auto* remove = shown.page.findChild<QPushButton*>(u"selectionDelete"_qs);
    ASSERT_NE(remove, nullptr);
    // The button stays enabled with a note among the rows: the refusal comes from the run itself.
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    QCoreApplication::processEvents();
    // Had the run gone on, it would have asked for a confirmation first. No sheet and an unchanged
    // status together show that it stopped at the start.
    EXPECT_EQ(shown.page.findChild<QWidget*>(u"confirmSheet"_qs), nullptr);
    EXPECT_EQ(status(first), u"paid"_qs);

    tick({*first.id, *second.id, *third.id});
    // Removed behind the page's back while it is still ticked, and in the middle of the run, so
    // that the run has one to do after the failure.
    seed.exec(u"delete from public.invoices where id = $1"_qs, nlohmann::json::array({second.id->toStdString()}));
    remove->click();
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = shown.page.findChild<QPushButton*>(u"confirmSheetConfirm"_qs);
        return confirm != nullptr;
    }));
    auto* question = shown.page.findChild<QLabel*>(u"confirmSheetMessage"_qs);
    ASSERT_NE(question, nullptr);
    // Counts the ticked invoices, the missing one included: the page does not know yet that it is
    // gone.
    EXPECT_EQ(question->text(), u"Are you sure you want to delete 3 invoice(s)?"_qs);
    confirm->click();
    QDialog* result = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        result = shown.page.findChild<QDialog*>(u"bulkResultDialog"_qs);
        return result != nullptr;
    }));
    EXPECT_EQ(result->windowTitle(), u"Delete Invoices Result"_qs);
    const auto text = [&](const char* name) { return result->findChild<QLabel*>(QString::fromLatin1(name))->text(); };
    // The totals must add up: 2 deleted and 1 failed make the 3 that were ticked.
    EXPECT_EQ(text("bulkResultTotal"), u"Total: 3"_qs);
    EXPECT_EQ(text("bulkResultSuccessful"), u"Successful: 2"_qs);
    EXPECT_EQ(text("bulkResultFailed"), u"Failed: 1"_qs);
    auto* errors = result->findChild<QListWidget*>(u"bulkResultErrors"_qs);
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->count(), 1);
    // Names the invoice by its number although its row is gone from the database; the reason after
    // the colon is left open.
    EXPECT_TRUE(errors->item(0)->text().startsWith(u"- Invoice BP-2: "_qs)) << errors->item(0)->text().toStdString();
    EXPECT_EQ(status(first), u"<none>"_qs);
    EXPECT_EQ(status(third), u"<none>"_qs) << "the invoice after the failing one is deleted too";
    EXPECT_EQ(status(theirs), u"sent"_qs) << "another company's invoice of the same number stays";
    // Keeping the failed one ticked lets the user see it and try again, while the deleted ids do
    // not linger in the selection.
    EXPECT_EQ(selection.ids(), QSet<QString>{*second.id}) << "only the failed row stays ticked";
    // Also rids the table of BP-2, which the run could not delete but which no longer exists.
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().isEmpty(); })) << "the list was read again";
    result->accept();
}

// Duplicate and Attach Files from the selection bar: the duplicate dialog's answer makes drafted
// copies of the ticked invoices only; the attach dialog's files land on each ticked invoice.
TEST(FinanceProviders, TheSelectionBarDuplicatesAndAttachesFilesToTheTickedInvoices)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Copy Page Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences),
            attachFilesDialogsPoint.overrideWithValue(makeAttachFilesDialogs())});
    const Invoice first = owner.invoice(u"CP-1"_qs);
    const Invoice second = owner.invoice(u"CP-2"_qs);
    // The company was made inside the Member's arguments, so its id is fetched back through one of
    // its invoices.
    const QString company = *seed.value(u"select company_id::text from public.invoices where id = $1"_qs,
        nlohmann::json::array({first.id->toStdString()}));
    // Runs a query that takes the company as its one parameter, so that each check stays within
    // this company.
    const auto value = [&](const QString& sql) {
        return seed.value(sql, nlohmann::json::array({company.toStdString()})).value_or(u"<none>"_qs);
    };
    testing::TempDir dir;
    const QString file = QDir(dir.path()).filePath(u"CMR.pdf"_qs);
    {
        // The block ends the QFile, which flushes and closes it before the page reads the file
        // from disk.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A real one-page PDF, so that the attachment passes as the file its name says it is.
        out.write(testing::samplePdf(1));
    }
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    // The copies go on to the full-service reminders, once.
    QStringList reminded;
    // Replaces the app's reminder handling with one that writes the invoice numbers down; set
    // before the page is made.
    owner.app->set(fullServiceReminderResetPoint, testing::recordingFullServiceReminders(reminded));
    PageContext context{.account = owner.account.get()};
    // Answers in place of the system's file dialog. The lambda is a coroutine, so its captured
    // file is reached through the context, which lives to the end of the test.
    context.chooser = [file](QStringList, bool) -> QCoro::Task<QStringList> { co_return QStringList{file}; };
    InvoicingPage page(context);
    page.resize(1200, 600);
    page.show();
    InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
    FinanceDocumentSelection& selection = owner.account->read(financeDocumentSelectionProvider);
    selection.setSelection({*first.id});
    QCoreApplication::processEvents();

    auto* duplicate = page.findChild<QPushButton*>(u"selectionDuplicate"_qs);
    ASSERT_NE(duplicate, nullptr);
    ASSERT_TRUE(duplicate->isEnabled());
    // One ticked invoice gives the singular text.
    EXPECT_EQ(duplicate->text(), u"Duplicate Invoice"_qs);
    duplicate->click();
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = page.findChild<QPushButton*>(u"duplicateConfirm"_qs);
        return confirm && confirm->isVisible();
    }));
    // The dialog's own choices are left as they are; the copy is made from its defaults.
    confirm->click();
    ASSERT_TRUE(waitUntil([&] {
        // The copy is known by its COPY- prefix. One copy shows that CP-2, which was not ticked,
        // was left out.
        return value(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number like 'COPY-%'"_qs)
            == u"1"_qs;
    }));
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 3; })) << "the copy is listed";
    EXPECT_TRUE(selection.ids().isEmpty());
    // The reminders are told after the copy is stored and listed, so they are waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !reminded.isEmpty(); }));
    EXPECT_EQ(reminded.size(), 1);
    EXPECT_TRUE(reminded.value(0).startsWith(u"COPY-"_qs)) << reminded.value(0).toStdString();

    // The two originals are ticked again, since the duplication cleared the selection.
    selection.setSelection({*first.id, *second.id});
    QCoreApplication::processEvents();
    auto* attach = page.findChild<QPushButton*>(u"selectionAttachFiles"_qs);
    ASSERT_NE(attach, nullptr);
    ASSERT_TRUE(attach->isEnabled());
    attach->click();
    QPushButton* choose = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Searched from the window and not from the page, as the attach dialog need not be a child
        // of the page.
        choose = page.window()->findChild<QPushButton*>(u"workOrderAttachChoose"_qs);
        return choose && choose->isVisible();
    }));
    choose->click();
    ASSERT_TRUE(waitUntil([&] {
        // COPY- does not match CP-%, so the copy is left out and two invoices remain. The same
        // name twice means one attachment on each; their order does not matter, as the names are
        // equal.
        return value(u"select string_agg(a.file_name, ',') from public.invoice_custom_attachments a "
                     "join public.invoices i on i.id = a.invoice_id where i.company_id = $1 and i.invoice_number like 'CP-%'"_qs)
            == u"CMR.pdf,CMR.pdf"_qs;
    }));
    ASSERT_TRUE(waitUntil([&] { return selection.ids().isEmpty(); }));
}

// A credit note row of the table: its stored PDF opens through the row menu, and its delete asks
// first, then removes the note with its lines; another company's note of the same number stays.
TEST(FinanceProviders, ANoteRowOpensItsPdfAndIsDeletedAfterItsConfirmation)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Note Rows Transport"_qs), u"owner"_qs, testing::systemClock(), noteSourceOverrides(),
        {preferencesIn(preferences)});
    Member other(seed, seed.createCompany(u"Other Note Rows Transport"_qs), u"owner"_qs, testing::systemClock());
    owner.invoice(u"NR-1"_qs);
    const CreditNote note = testing::sampleCreditNote(u"NR-CN-1"_qs, u"NR-1"_qs);
    const QByteArray pdf = testing::samplePdf(1, u"Credit note"_qs);
    // Stored with its PDF, whose bytes are compared below with what the opener is given.
    const CreditNote stored = runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note, 0, pdf));
    runTask(other.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    const auto notes = [&] {
        // Counts over both companies on purpose: 2 at first, and 1 at the end means that exactly
        // one of the two equal numbers was deleted.
        return seed.value(u"select count(*)::text from public.credit_notes where credit_note_number = 'NR-CN-1'"_qs).value_or(u"?"_qs);
    };
    ASSERT_EQ(notes(), u"2"_qs);

    testing::RecordingOpener opener;
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    // The account's document cache follows the member's session, as the storage provider makes it do.
    owner.account->read(documentSessionProvider).begin(owner.userId, *owner.account->read(profileCompanyIdProvider));
    PageContext context{.account = owner.account.get()};
    // Records what would be opened, and can be told to refuse, which the second part of the test
    // uses.
    context.opener = &opener;
    InvoicingPage page(context);
    page.resize(1200, 600);
    page.show();
    InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
    // The table holds an invoice and a note; the note's row is found by its kind, as the order of
    // the two is not fixed here.
    int noteRow = -1;
    for (int i = 0; i < screen->tableRows().size(); ++i)
        if (isNoteRow(screen->tableRows()[i]))
            noteRow = i;
    ASSERT_GE(noteRow, 0);
    auto* table = page.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    // Opens the row menu, triggers one entry and closes the menu again. Returns whether the entry
    // was there, so the caller can assert on it.
    const auto pick = [&](const QString& key) {
        table->customContextMenuRequested(table->visualRect(table->model()->index(noteRow, 2)).center());
        QMenu* menu = nullptr;
        waitUntil([&] {
            // Menus of earlier calls may still be children of the page, so the last one is taken,
            // and only once it is visible.
            const QList<QMenu*> menus = page.findChildren<QMenu*>(u"invoiceRowMenu"_qs);
            menu = menus.isEmpty() || !menus.last()->isVisible() ? nullptr : menus.last();
            return menu != nullptr;
        });
        QAction* action = menu ? menu->findChild<QAction*>(u"rowMenu_"_qs + key) : nullptr;
        if (action)
            action->trigger();
        if (menu)
            menu->close();
        return action != nullptr;
    };

    ASSERT_TRUE(pick(u"view_pdf"_qs));
    ASSERT_TRUE(waitUntil([&] { return opener.opened.size() == 1; }));
    QFile opened(opener.opened[0]);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // The file opened holds the stored bytes unchanged: nothing was rendered anew.
    EXPECT_EQ(opened.readAll(), pdf);
    // A refusal of the system's opener is said on the page.
    MessageHost messages(&page, testing::systemClock());
    // The opener still records the attempt, which is why the list grows to 2 although the opening
    // failed.
    opener.refusal = u"No application for PDF files"_qs;
    ASSERT_TRUE(pick(u"view_pdf"_qs));
    ASSERT_TRUE(waitUntil([&] { return opener.opened.size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return messages.currentText() == u"Error opening document: No application for PDF files"_qs; }))
        << messages.currentText().toStdString();
    EXPECT_EQ(messages.currentTone(), MessageHost::Tone::error);
    opener.refusal.clear();

    // Cancel keeps it; Delete removes it.
    for (const char* button : {"deleteNoteCancel", "deleteNoteConfirm"}) {
        ASSERT_TRUE(pick(u"delete"_qs));
        QDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            dialog = page.findChild<QDialog*>(u"deleteNoteDialog"_qs);
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->windowTitle(), u"Delete Credit Note"_qs);
        EXPECT_EQ(dialog->findChild<QLabel*>(u"deleteNoteText"_qs)->text(),
            u"Are you sure you want to delete credit note NR-CN-1?"_qs);
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        // Waits until the dialog is destroyed and not merely hidden; otherwise the next round
        // could find the old one by its name.
        ASSERT_TRUE(waitUntil([&] { return page.findChild<QDialog*>(u"deleteNoteDialog"_qs) == nullptr; }));
    }
    ASSERT_TRUE(waitUntil([&] { return notes() == u"1"_qs; }));
    // The note's lines have to go with it and not stay behind without a note.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.credit_note_line_items where credit_note_id = $1"_qs,
                  nlohmann::json::array({stored.id->toStdString()})),
        u"0"_qs);
    // Of the invoice and the note, the invoice is left.
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 1; })) << "the list was read again";
}

// A row's duplicate reads the stored document again (another company's never) and opens a copy
// without ids or number; an invoice's linked work orders are read from the backend, the missing
// and the other company's dropped, and the action dialog lists them and goes to the tapped one.
TEST(FinanceProviders, ARowIsDuplicatedFromItsStoredDocumentAndItsWorkOrdersAreOpened)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Duplicate Transport"_qs), u"owner"_qs, testing::systemClock(), {},
        {preferencesIn(preferences)});
    Member other(seed, seed.createCompany(u"Other Duplicate Transport"_qs), u"owner"_qs, testing::systemClock());
    // A work order from Sofia to Varna under a given number; the action dialog below shows that
    // route.
    const auto trip = [](Member& member, const QString& number) {
        const TripSaveValues values = testing::sofiaToVarna(testing::isoInstant("2025-02-01T08:00:00Z"));
        return runTask(member.account->read(tripsRepositoryProvider).createTripWithNumber(values, number));
    };
    const Trip first = trip(owner, u"WO-DUP-1"_qs);
    const Trip second = trip(owner, u"WO-DUP-2"_qs);
    const Trip foreign = trip(other, u"WO-ELSE-1"_qs);

    // Two lines: the sample's own and a copy with another description, which carries a work order
    // of its own.
    Invoice draft = testing::sampleInvoice(u"DUP-1"_qs, 2, 150);
    InvoiceLineItem second_line = draft.items.first();
    second_line.description = u"Waiting time"_qs;
    second_line.tripId = second.id; // linked through a line only
    draft.items.append(second_line);
    // Three ids on the invoice: a good one, one of the other company and one that exists nowhere.
    // The second good one is named by a line alone.
    draft.tripIds = {first.id, foreign.id, u"00000000-0000-0000-0000-000000000000"_qs};
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
    const Invoice invoice = runTask(invoices.createInvoice(draft, QByteArray("%PDF-1.4 dup")));
    ASSERT_TRUE(invoice.id);

    CreditNote note = testing::acmeCreditNote(u"DUP-CN-1"_qs, u"DUP-1"_qs);
    InvoiceLineItem noteLine;
    noteLine.description = u"Refund"_qs;
    noteLine.quantity = 1;
    noteLine.unitPrice = 40;
    note.items = {noteLine};
    const CreditNote storedNote = runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    // The same note in the other company, with the same number but an id of its own.
    const CreditNote foreignNote = runTask(other.account->read(creditNotesRepositoryProvider).createCreditNote(note));

    ProviderContainer& account = *owner.account;
    // The readers go through the owner's repositories, so what they can see is what this account
    // may see.
    FinanceDocumentReaders read;
    read.invoice = [&account](QString id) { return account.read(invoiceRepositoryProvider).fetchInvoiceWithLines(id); };
    read.creditNote = [&account](QString id) { return account.read(creditNotesRepositoryProvider).getById(id); };
    read.debitNote = [&account](QString id) { return account.read(debitNotesRepositoryProvider).getById(id); };
    QList<Invoice> invoiceCopies;
    QList<CreditNote> noteCopies;
    // Takes the place of the editors: the copies are kept for the checks instead of being opened.
    FinanceDocumentEditors open;
    open.invoice = [&](Invoice copy) { invoiceCopies.append(copy); };
    open.creditNote = [&](CreditNote copy) { noteCopies.append(copy); };
    QStringList messages;
    QStringList busy;
    FinanceRowActionSurface surface;
    surface.showMessage = [&](QString text, FinanceRowActionSurface::Tone) { messages.append(text); };
    // Returns the function that ends the busy display. Logging both the text and the end shows
    // that the duplicate closes what it opened.
    surface.showBusy = [&](QString text) {
        busy.append(text);
        return std::function<void()>([&] { busy.append(u"closed"_qs); });
    };

    // The row holds an id and a number and no lines, so lines in the copy can only come from a new
    // read of the stored document.
    Invoice invoiceRow;
    invoiceRow.id = invoice.id;
    invoiceRow.invoiceNumber = invoice.invoiceNumber;
    EXPECT_TRUE(runTask(duplicateFinanceDocument(surface, read, open, invoiceRow)));
    ASSERT_EQ(invoiceCopies.size(), 1);
    // Without an id the copy is a new document when it is saved; the lines below lose theirs for
    // the same reason.
    EXPECT_FALSE(invoiceCopies[0].id);
    EXPECT_TRUE(invoiceCopies[0].invoiceNumber.isEmpty());
    ASSERT_EQ(invoiceCopies[0].items.size(), 2) << "the lines read with the invoice";
    QStringList descriptions;
    for (const InvoiceLineItem& line : invoiceCopies[0].items) {
        descriptions.append(line.description);
        EXPECT_FALSE(line.id);
    }
    // The stored lines may come back in another order.
    descriptions.sort();
    EXPECT_EQ(descriptions, (QStringList{u"Freight"_qs, u"Waiting time"_qs}));
    EXPECT_EQ(busy, (QStringList{u"Loading"_qs, u"closed"_qs}));

    Invoice noteRow;
    // A note's row in the table looks like an invoice whose id begins with credit-note:. The
    // prefix picks the reader and is cut off before the read.
    noteRow.id = u"credit-note:"_qs + *storedNote.id;
    noteRow.invoiceNumber = storedNote.creditNoteNumber;
    EXPECT_TRUE(runTask(duplicateFinanceDocument(surface, read, open, noteRow)));
    ASSERT_EQ(noteCopies.size(), 1);
    EXPECT_FALSE(noteCopies[0].id);
    ASSERT_EQ(noteCopies[0].items.size(), 1);
    EXPECT_EQ(noteCopies[0].items[0].description, u"Refund"_qs);

    // The number stays that of the owner's note, and the id alone points to the other company's:
    // the message below therefore names DUP-CN-1.
    noteRow.id = u"credit-note:"_qs + *foreignNote.id;
    EXPECT_FALSE(runTask(duplicateFinanceDocument(surface, read, open, noteRow)));
    EXPECT_EQ(noteCopies.size(), 1) << "another company's note is never read";
    // The one message of the whole test: the two duplicates that worked have said nothing.
    EXPECT_EQ(messages, QStringList{u"Error loading invoices: Invoice DUP-CN-1 not found"_qs});

    // The linked work orders: the company's two, the line's included; the rest dropped.
    const LinkedWorkOrderReader readTrip = [&account](QString id) {
        return account.read(tripsRepositoryProvider).fetchTrip(id);
    };
    // Of four ids the foreign and the unknown one are dropped without an error, and the rest
    // follow in order, the invoice's own before its line's.
    const QList<Trip> linked = runTask(loadLinkedWorkOrders(invoice, readTrip));
    QStringList numbers;
    for (const Trip& t : linked)
        numbers.append(t.tripNumber);
    EXPECT_EQ(numbers, (QStringList{u"WO-DUP-1"_qs, u"WO-DUP-2"_qs}));

    // Through the page: the action dialog's work orders, a tap goes to the editor.
    ASSERT_TRUE(waitUntil([&] { return owner.account->read(profileCompanyIdProvider).has_value(); }));
    QStringList locations;
    PageContext context{.account = owner.account.get()};
    // Writes down where the page wants to go. A pushed page would be marked, so the plain address
    // below also shows that the editor was not pushed.
    context.navigate = [&](const QString& location, bool push) {
        locations.append(location + (push ? u" (push)"_qs : QString()));
    };
    InvoicingPage page(context);
    page.resize(1200, 600);
    page.show();
    InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
    ASSERT_NE(screen, nullptr);
    const auto rowOf = [&](const std::optional<QString>& id) {
        for (int r = 0; r < screen->tableRows().size(); ++r)
            if (screen->tableRows()[r].id == id)
                return r;
        return -1;
    };
    // The wait is needed for the index taken below: rowOf answers -1 until the invoice is listed.
    ASSERT_TRUE(waitUntil([&] { return rowOf(invoice.id) >= 0; }));
    auto* table = screen->findChild<QTableView*>(u"invoiceTable"_qs);
    table->clicked(table->model()->index(rowOf(invoice.id), 2));
    auto* dialog = screen->findChild<InvoiceActionDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The section exists for this invoice because it has linked work orders; it is tested before
    // its loading state is asked for.
    ASSERT_NE(dialog->linkedWorkOrders(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialog->linkedWorkOrders()->isLoading(); }));
    const QList<QPushButton*> tiles = dialog->linkedWorkOrders()->findChildren<QPushButton*>(u"linkedWorkOrder"_qs);
    ASSERT_EQ(tiles.size(), 2);
    QStringList tileTexts;
    for (const QLabel* label : tiles[1]->findChildren<QLabel*>())
        tileTexts.append(label->text());
    EXPECT_EQ(tileTexts, (QStringList{u"WO-DUP-2"_qs, u"Sofia → Varna"_qs}));
    // The second tile is the work order linked through the line, so the tap must carry that one's
    // id.
    tiles[1]->click();
    EXPECT_EQ(locations, QStringList{u"/transport/work-orders/edit-trip/"_qs + second.id});

    // The account's progress card is shown over the page while it is set.
    showInvoiceProgressOverlay(account, InvoiceProgressOverlay{u"Extracting data"_qs, u"Reading credit note fields."_qs});
    auto* card = screen->findChild<QWidget*>(u"invoiceProgressCard"_qs);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->findChild<QLabel*>(u"invoiceProgressTitle"_qs)->text(), u"Extracting data"_qs);
    showInvoiceProgressOverlay(account, std::nullopt);
    // The card is gone from the screen's children and not merely hidden.
    EXPECT_EQ(screen->findChild<QWidget*>(u"invoiceProgressCard"_qs), nullptr);
}

// The page reports the backend's counts in the filter banner and adds what the backend finds for
// the typed text: an invoice named as original by a matching note, never another company's.
// The search text lives with the account, not the field: the invoice list opened again shows
// the last search and its rows.
TEST(FinanceProviders, TheInvoiceListOpenedAgainKeepsItsSearch)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Search Again Transport"_qs), u"owner"_qs, testing::systemClock(),
        noteSourceOverrides(), {preferencesIn(preferences)});
    owner.invoice(u"AGAIN-1"_qs);
    owner.invoice(u"AGAIN-2"_qs);
    {
        // The block destroys the first page, so the text found in the second cannot come from a
        // field that still exists.
        ShownInvoicingPage shown(owner);
        InvoicingScreen* screen = shown.screen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
        screen->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->setText(u"AGAIN-2"_qs);
        // Waits until the search has taken effect before the page goes, so that the text has
        // reached the account.
        ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 1; }));
    }
    ShownInvoicingPage again(owner);
    InvoicingScreen* screen = again.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->text(), u"AGAIN-2"_qs);
    // The rows must be narrowed without any typing on the second page.
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 1; }));
    EXPECT_EQ(screen->tableRows().first().invoiceNumber, u"AGAIN-2"_qs);
}

// The counts and the further matches both come from the backend here: first through the banner
// over a column filter, then through a search that no loaded row of an invoice could answer.
TEST(FinanceProviders, TheInvoicingPageCountsOnTheBackendAndAddsItsSearchMatches)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Search Transport"_qs), u"owner"_qs, testing::systemClock(), noteSourceOverrides(),
        {preferencesIn(preferences)});
    Member other(seed, seed.createCompany(u"Other Search Transport"_qs), u"owner"_qs, testing::systemClock());
    const Invoice original = owner.invoice(u"ORIG-9"_qs);
    owner.invoice(u"S-1"_qs);
    owner.invoice(u"S-2"_qs);
    // Has the number that the other company's equal note names as its original; it must never show
    // up among the owner's results.
    const Invoice theirs = other.invoice(u"ORIG-9"_qs);
    const CreditNote note = testing::acmeCreditNote(u"SCN-77"_qs, u"ORIG-9"_qs);
    runTask(owner.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    runTask(other.account->read(creditNotesRepositoryProvider).createCreditNote(note));

    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    const auto numbers = [&] {
        QStringList found;
        for (const Invoice& row : screen->tableRows())
            found.append(row.invoiceNumber);
        return found.join(u", "_qs).toStdString();
    };
    // Three invoices and the note, as notes are rows of the same table.
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 4; })) << numbers();

    // A column filter: the banner counts the shown rows of the backend's three invoices and one note.
    InvoiceTableSettings& settings = owner.account->read(invoiceTableSettingsProvider);
    settings.filters().setColumnFilter(u"invoiceNumber"_qs, {u"S-1"_qs});
    auto* banner = screen->findChild<QLabel*>(u"invoiceFilterBannerText"_qs);
    ASSERT_NE(banner, nullptr);
    // 1 is the shown row, 4 the backend's three invoices and one note. The table itself holds just
    // the one row now, so the total has to come from a count.
    EXPECT_TRUE(waitUntil([&] { return banner->isVisible() && banner->text() == u"Filtered: showing 1 of 4 invoices"_qs; }))
        << banner->text().toStdString();
    screen->findChild<QToolButton*>(u"invoiceClearFilters"_qs)->click();
    EXPECT_TRUE(waitUntil([&] { return !banner->isVisible() && screen->tableRows().size() == 4; }));

    // The note's number finds it locally; the backend adds the invoice it was issued against.
    const auto ids = [&] {
        QStringList found;
        for (const Invoice& row : screen->tableRows())
            found.append(row.id.value_or(QString()));
        return found;
    };
    // Nothing in ORIG-9 contains SCN-77: the invoice can be found only through the note that names
    // it.
    screen->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->setText(u"SCN-77"_qs);
    // Compared by id and not by number, since both companies have an ORIG-9.
    ASSERT_TRUE(waitUntil([&] { return ids().contains(*original.id); })) << ids().join(u", "_qs).toStdString();
    EXPECT_EQ(ids().size(), 2) << "the note row and its original invoice";
    EXPECT_FALSE(ids().contains(*theirs.id));
    screen->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->clear();
    EXPECT_TRUE(waitUntil([&] { return screen->tableRows().size() == 4; }));
}

// A customer typed like markup is found by what was typed, brackets and ampersand included, and
// its row, selected, is counted by the selection bar in both languages.
TEST(FinanceProviders, ACustomerNamedLikeMarkupIsSearchedAndSelectedAsTyped)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Markup Search Transport"_qs), u"owner"_qs, testing::systemClock(), noteSourceOverrides(),
        {preferencesIn(preferences)});
    // The name holds tags and an ampersand as plain text. Escaped or stripped anywhere on the way,
    // it would no longer match what is typed.
    Invoice bold = testing::sampleInvoice(u"MK-1"_qs, 1, 100, u"2099-03-31"_qs);
    bold.clientName = u"<b>Bold</b> Freight & Co"_qs;
    bold = runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(bold));
    owner.invoice(u"MK-2"_qs);

    ShownInvoicingPage shown(owner);
    InvoicingScreen* screen = shown.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
    const auto numbers = [&] {
        QStringList found;
        for (const Invoice& row : screen->tableRows())
            found.append(row.invoiceNumber);
        return found;
    };
    auto* search = screen->findChild<QLineEdit*>(u"invoiceSearchField"_qs);
    // An opening tag, the ampersand and a closing tag, each in another case than the stored name:
    // the search ignores case but keeps the signs.
    for (const QString& typed : {u"<b>bold"_qs, u"& co"_qs, u"</B> FREIGHT"_qs}) {
        search->setText(typed);
        EXPECT_TRUE(waitUntil([&] { return numbers() == QStringList{u"MK-1"_qs}; }))
            << typed.toStdString() << ": " << numbers().join(u", "_qs).toStdString();
    }

    auto* table = screen->findChild<QTableView*>(u"invoiceTable"_qs);
    ASSERT_NE(table, nullptr);
    // The last search is still set, so row 0 is MK-1, the one row shown.
    table->clicked(table->model()->index(0, 0));
    auto* count = screen->findChild<QLabel*>(u"invoiceSelectionBar"_qs);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(waitUntil([&] { return count->isVisible() && count->text() == u"1 selected"_qs; })) << count->text().toStdString();
    // Changes the language of the page in place. The bar has to word itself anew while the row
    // stays ticked.
    AppStrings::setScope(&shown.page, Language::bulgarian);
    EXPECT_TRUE(waitUntil([&] { return count->text() == u"1 избрани"_qs; })) << count->text().toStdString();
    AppStrings::setScope(&shown.page, Language::english);
    search->clear();
    EXPECT_TRUE(waitUntil([&] { return screen->tableRows().size() == 2; }));
}

// The stored documents without search tokens get theirs when the invoicing page opens: the line
// over the list says how far the fill-in has come, in the interface's language, and goes when it
// ends; every document then has its tokens, and the search typed meanwhile finds its match.
TEST(FinanceProviders, TheInvoicingPageFillsInTheSearchTokensAndTellsHowFarItCame)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    const QString companyId = seed.createCompany(u"Token Transport"_qs);
    Member owner(seed, companyId, u"owner"_qs, testing::systemClock(), noteSourceOverrides(), {preferencesIn(preferences)});
    // The one document that the search typed below should find, by its client's VAT number; the
    // other two have none of it.
    Invoice vat = testing::sampleInvoice(u"T-1"_qs, 1, 100, u"2099-03-31"_qs);
    vat.clientName = u"Балкан Логистик"_qs;
    vat.clientVatNumber = u"BG100042"_qs;
    const Invoice matching = runTask(owner.account->read(invoiceRepositoryProvider).createInvoice(vat));
    owner.invoice(u"T-2"_qs);
    owner.invoice(u"T-3"_qs);
    // Read straight from the database: the number of this company's documents that have a token
    // row.
    const auto withTokens = [&] {
        return seed.value(u"select count(*) from app.finance_document_search_tokens where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    };
    ASSERT_EQ(withTokens(), u"3"_qs) << "each save stores its tokens";
    // Puts the company back into the state before tokens: the documents are there, and the fill-in
    // has three to do.
    seed.exec(u"delete from app.finance_document_search_tokens where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // The stores are held, so that the line stands still while it is looked at.
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_finance_document_search_tokens"},
        {"delay_ms", 5000}, {"times", -1}});

    // Opened after the fault is set, since opening the page is what starts the fill-in.
    ShownInvoicingPage shown(owner);
    auto* note = shown.page.findChild<QWidget*>(u"financeTokenFillNote"_qs);
    auto* text = shown.page.findChild<QLabel*>(u"financeTokenFillText"_qs);
    ASSERT_NE(note, nullptr);
    ASSERT_NE(text, nullptr);
    // Taken as UTF-8, because the Bulgarian text is passed as a plain string.
    const auto shows = [&](const char* shown) {
        return waitUntil([&] { return note->isVisible() && text->text() == QString::fromUtf8(shown); });
    };
    ASSERT_TRUE(shows("Preparing the search: 0 of 3 documents")) << text->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shown.screen() && shown.screen()->tableRows().size() == 3; }));
    testing::saveThemedPictures(&shown.page, u"invoicing-token-fill"_qs);
    // The line must follow a change of language while it is shown, with its numbers kept.
    AppStrings::setScope(&shown.page, Language::bulgarian);
    EXPECT_TRUE(shows("Подготовка на търсенето: 0 от 3 документа")) << text->text().toStdString();
    AppStrings::setScope(&shown.page, Language::english);
    // Typed in lower case while the stores are still held, when the backend has no token to find
    // the invoice by.
    shown.screen()->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->setText(u"bg100042"_qs);
    seed.clearFaults();
    // The line goes when the last document is done; the longer limit leaves room for a store that
    // was already being delayed.
    EXPECT_TRUE(waitUntil([&] { return !note->isVisible(); }, 20s));
    EXPECT_EQ(withTokens(), u"3"_qs);
    const auto ids = [&] {
        QStringList found;
        for (const Invoice& row : shown.screen()->tableRows())
            found.append(row.id.value_or(QString()));
        return found;
    };
    // The search is not typed again: the result has to come right by itself and name T-1 alone.
    EXPECT_TRUE(waitUntil([&] { return ids() == QStringList{*matching.id}; })) << ids().join(u", "_qs).toStdString();
}

// A search with more matches than the backend's page of 50: the first page is shown, the rest comes
// a page at a time as the table is scrolled to its end, from the backend's search and never by
// reading the list through; the list keeps its first page.
TEST(FinanceProviders, TheInvoicingPageReadsASearchsFurtherMatchesAsTheTableScrolls)
{
    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    Member owner(seed, seed.createCompany(u"Scroll Transport"_qs), u"owner"_qs, testing::systemClock(), noteSourceOverrides(),
        {preferencesIn(preferences)});
    InvoiceRepository& invoices = owner.account->read(invoiceRepositoryProvider);
    // The matches are the oldest: none of them is on the list's first page.
    for (int i = 0; i < 55; ++i) {
        // These 55 are stored before the 50 others and are therefore older, so the list's first
        // page, newest first, holds none of them.
        Invoice invoice = testing::sampleInvoice(u"M-%1"_qs.arg(i, 2, 10, QChar(u'0')), 1, 100, u"2099-03-31"_qs);
        invoice.clientName = u"Марица Спед"_qs;
        runTask(invoices.createInvoice(invoice));
    }
    for (int i = 0; i < 50; ++i)
        owner.invoice(u"N-%1"_qs.arg(i, 2, 10, QChar(u'0')));

    ShownInvoicingPage shown(owner);
    ASSERT_TRUE(waitUntil([&] { return shown.screen() && shown.screen()->tableRows().size() == 50; }));
    const FinanceDocumentListController& list = owner.account->read(financeDocumentListProvider);
    // Counts the matches among the shown rows by their client, so that the first page of other
    // invoices counts as 0.
    const auto matches = [&] {
        return std::count_if(shown.screen()->tableRows().cbegin(), shown.screen()->tableRows().cend(),
            [](const Invoice& row) { return row.clientName == u"Марица Спед"_qs; });
    };
    // Typed in lower case against a client's name with capitals, in Cyrillic.
    shown.screen()->findChild<QLineEdit*>(u"invoiceSearchField"_qs)->setText(u"марица"_qs);
    ASSERT_TRUE(waitUntil([&] { return matches() == 50; }, 20s)) << matches();
    // All 50 rows are matches: no row of the earlier list is left among them.
    EXPECT_EQ(shown.screen()->tableRows().size(), 50);
    auto* table = shown.screen()->findChild<QTableView*>(u"invoiceTable"_qs);
    ASSERT_NE(table, nullptr);
    // Until the new rows are laid out there is nothing to scroll, and setting the maximum would
    // ask for no further page.
    ASSERT_TRUE(waitUntil([&] { return table->verticalScrollBar()->maximum() > 0; }));
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return matches() == 55; }, 20s)) << matches();
    // 50 and 5: the second page is added to the first and neither repeats nor replaces it.
    EXPECT_EQ(shown.screen()->tableRows().size(), 55);
    EXPECT_EQ(list.state().invoices.size(), 50) << "the list was not read through";
}

// The home queue page over the real queue procedure: the company's 26 drafts, 25 a page, another
// company's drafts never among them.
TEST(FinanceProviders, TheHomeQueuePagePagesTheCompanysDraftsTwentyFiveAtATime)
{
    testing::AccountSeed seed;
    Member owner(seed, seed.createCompany(u"Queue Transport"_qs), u"owner"_qs, testing::systemClock());
    Member other(seed, seed.createCompany(u"Other Queue Transport"_qs), u"owner"_qs, testing::systemClock());
    const auto draft = [](Member& member, const QString& number) {
        Invoice invoice = testing::sampleInvoice(number, 1, 100, u"2099-03-31"_qs);
        invoice.status = InvoiceStatus::draft;
        runTask(member.account->read(invoiceRepositoryProvider).createInvoice(invoice));
    };
    // Counted from 1, so the 26 drafts are Q-01 to Q-26: one full page of 25 and a single one
    // after it.
    for (int i = 1; i <= 26; ++i)
        draft(owner, u"Q-%1"_qs.arg(i, 2, 10, QChar(u'0')));
    draft(other, u"ELSEWHERE-Q"_qs);
    // Another of the owner's invoices, so that the total of 26 also shows the queue keeps to
    // drafts.
    owner.invoice(u"SENT-1"_qs); // not a draft

    HomeQueueListPage page(homeQueuePageDependencies(*owner.account, HomeQueueCategory::drafts, {}));
    page.resize(800, 700);
    page.show();
    // Gives an empty text while the label is missing or hidden, so that it can be polled during a
    // load.
    const auto range = [&] {
        auto* label = page.findChild<QLabel*>(u"homeQueueRange"_qs);
        return label && label->isVisible() ? label->text() : QString();
    };
    // The label is worked out from the page and the total: records 1 to 25 of 26, and after Next
    // the last page holds number 26 alone.
    ASSERT_TRUE(waitUntil([&] { return range() == u"1–25 of 26"_qs; })) << range().toStdString();
    QStringList titles;
    for (const QLabel* label : page.findChildren<QLabel*>(u"homeRecordTitle"_qs))
        titles.append(label->text());
    EXPECT_EQ(titles.size(), 25);
    for (const QString& title : titles)
        EXPECT_TRUE(title.startsWith(u"Invoice Q-"_qs)) << title.toStdString();
    page.findChild<QPushButton*>(u"homeQueueNext"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return range() == u"26–26 of 26"_qs; })) << range().toStdString();
    // On the last page there is a way back and none forward.
    EXPECT_TRUE(page.findChild<QPushButton*>(u"homeQueuePrevious"_qs)->isEnabled());
    EXPECT_FALSE(page.findChild<QPushButton*>(u"homeQueueNext"_qs)->isEnabled());
    // The first page was checked by the start of its titles; this covers the other company's draft
    // on the second.
    for (const QLabel* label : page.findChildren<QLabel*>(u"homeRecordTitle"_qs))
        EXPECT_FALSE(label->text().contains(u"ELSEWHERE"_qs));
}

} // namespace
} // namespace quorvane
