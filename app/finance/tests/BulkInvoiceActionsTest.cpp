// Bulk actions on the ticked invoices against the real local backend, each with one invoice that
// fails: every other invoice is still done, the failure is listed, what changed is refreshed and
// only the failed row stays ticked. Also the selection's resolution, a cancelled export, and the
// duplicates with their plate rewriting.

#include "core/runtime/AppErrors.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/documents/BulkInvoiceActions.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using Tone = FinanceRowActionSurface::Tone;

class FailingForNumber final : public InvoicePdfRenderer {
public:
    explicit FailingForNumber(QString number) : m_number(std::move(number)) {}
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        if (request.invoice.invoiceNumber == m_number)
            throw StateError(u"layout failed"_qs);
        co_return testing::samplePdf(1);
    }

private:
    QString m_number;
};

struct BulkScreen {
    QList<std::pair<QString, Tone>> messages;
    QList<BulkActionResult> results;
    QStringList opened;
    QStringList progress;
    int cancelAfterChecks = -1;
    int checks = 0;
    BulkActionSurface surface()
    {
        BulkActionSurface s;
        s.screen.showMessage = [this](QString text, Tone tone) { messages.append({text, tone}); };
        s.screen.openFile = [this](QString path) { opened.append(path); };
        s.showProgress = [this](QString text) {
            progress.append(text);
            BulkProgressHandle handle;
            handle.cancelled = [this] { return cancelAfterChecks >= 0 && checks++ >= cancelAfterChecks; };
            return handle;
        };
        s.confirmDelete = [](int) -> QCoro::Task<bool> { co_return true; };
        s.showResult = [this](BulkActionResult r) { results.append(r); };
        return s;
    }
};

class BulkInvoiceActionsTest : public ::testing::Test {
protected:
    QString status(const QString& id)
    {
        return seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({id.toStdString()}))
            .value_or(u"<none>"_qs);
    }
    void tick(const QList<Invoice>& rows)
    {
        QList<QString> ids;
        for (const Invoice& r : rows)
            ids.append(*r.id);
        setTicked(*owner.account, ids);
    }
    static void setTicked(ProviderContainer& account, const QList<QString>& ids)
    {
        account.read(financeDocumentSelectionProvider).setSelection(QSet<QString>(ids.begin(), ids.end()));
    }
    QList<QString> ticked() { return tickedFinanceDocumentIds(*owner.account, visible); }

    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Bulk One"_qs);
    testing::FinanceTestMember owner{seed, companyId, u"owner"_qs, testing::systemClock()};
    testing::FinanceTestMember stranger{seed, seed.createCompany(u"Bulk Two"_qs), u"owner"_qs, testing::systemClock()};
    Invoice first = owner.invoice(u"B-1"_qs);
    Invoice theirs = stranger.invoice(u"T-1"_qs);
    Invoice third = owner.invoice(u"B-3"_qs);
    QList<Invoice> visible{first, theirs, third};
};

TEST_F(BulkInvoiceActionsTest, DeleteGoesOnPastAFailureAndRefreshes)
{
    ProviderContainer& account = *owner.account;
    account.set(loadedInvoicesProvider, visible);
    tick(visible);
    BulkScreen screen;
    const BulkRunOutcome outcome = runTask(bulkDeleteInvoices(account, screen.surface(), visible));
    EXPECT_EQ(outcome.changed, 2);
    EXPECT_EQ(outcome.errors, QStringList{u"Invoice T-1: Invoice deletion did not remove a record."_qs});
    EXPECT_EQ(status(*first.id), u"<none>"_qs);
    EXPECT_EQ(status(*third.id), u"<none>"_qs) << "the invoice after the failing one is deleted too";
    EXPECT_EQ(status(*theirs.id), u"sent"_qs);
    EXPECT_EQ(ticked(), QList<QString>{*theirs.id}) << "only the failed row stays ticked";
    EXPECT_EQ(account.read(loadedInvoicesProvider), QList<Invoice>{theirs}) << "deleted invoices left the list";
    ASSERT_EQ(screen.results.size(), 1);
    EXPECT_EQ(screen.results[0].total, 3);
    EXPECT_EQ(screen.results[0].successful, 2);
    EXPECT_EQ(screen.results[0].failed, 1);
    EXPECT_TRUE(screen.messages.isEmpty());

    // Nothing ticked: the visible rows; all done gives the green message.
    const Invoice fourth = owner.invoice(u"B-4"_qs);
    setTicked(account, {});
    runTask(bulkDeleteInvoices(account, screen.surface(), {fourth}));
    EXPECT_EQ(screen.messages.last(), std::make_pair(u"Deleted 1 invoice(s)"_qs, Tone::success));
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(BulkInvoiceActionsTest, StatusChangeListsTheRefusedInvoice)
{
    ProviderContainer& account = *owner.account;
    tick(visible);
    BulkScreen screen;
    const BulkRunOutcome outcome = runTask(bulkUpdateInvoiceStatus(account, screen.surface(), visible, InvoiceStatus::paid));
    EXPECT_EQ(outcome.changed, 2);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_TRUE(outcome.errors[0].startsWith(u"Invoice T-1: "_qs)) << outcome.errors[0].toStdString();
    EXPECT_EQ(status(*first.id), u"paid"_qs);
    EXPECT_EQ(status(*third.id), u"paid"_qs);
    EXPECT_EQ(status(*theirs.id), u"sent"_qs);
    EXPECT_EQ(ticked(), QList<QString>{*theirs.id});

    tick({first});
    BulkScreen bg;
    BulkActionSurface s = bg.surface();
    s.screen.language = Language::bulgarian;
    runTask(bulkUpdateInvoiceStatus(account, s, visible, InvoiceStatus::sent));
    ASSERT_EQ(bg.messages.size(), 1);
    EXPECT_TRUE(bg.messages[0].first.startsWith(u"Обновени 1 фактура(и) към "_qs)) << bg.messages[0].first.toStdString();
}

TEST_F(BulkInvoiceActionsTest, ExportGoesOnPastAFailureAndStopsWhenCancelled)
{
    ProviderContainer& account = *owner.account;
    testing::TempDir folder;
    InvoiceExportContext context;
    CompanyProfile profile;
    profile.id = u"p"_qs;
    profile.companyName = u"Quorvane Transport"_qs;
    profile.address = u"ul. Vitosha 12, Sofia"_qs;
    profile.vatNumber = u"BG1"_qs;
    context.loadProfile = [profile]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile; };
    context.companyDetails.mounted = [] { return true; };
    context.companyDetails.sessionGeneration = [] { return quint64(1); };
    context.companyDetails.showDialog = [](QList<IncompleteDocumentDetails>) -> QCoro::Task<std::optional<CompanyDetailsDialogChoice>> {
        co_return CompanyDetailsDialogChoice::generate;
    };
    context.pdf.renderer = std::make_shared<FailingForNumber>(u"B-1"_qs);
    context.folder = folder.path();

    tick({first, third});
    BulkScreen screen;
    const BulkRunOutcome outcome = runTask(bulkExportInvoicePdfs(account, screen.surface(), visible, context));
    EXPECT_EQ(outcome.changed, 1);
    EXPECT_EQ(outcome.errors, QStringList{u"Invoice B-1: layout failed"_qs});
    EXPECT_EQ(screen.progress, QStringList{u"Generating 2 PDF(s)..."_qs});
    ASSERT_EQ(screen.opened.size(), 1);
    EXPECT_EQ(QFileInfo(screen.opened[0]).fileName(), u"Invoice_B-3.pdf"_qs);
    EXPECT_EQ(ticked(), QList<QString>{*first.id});

    // Cancelled after the first invoice: the rest is not exported and stays ticked.
    context.pdf.renderer = std::make_shared<FailingForNumber>(u"none"_qs);
    tick({first, third});
    BulkScreen cancelling;
    cancelling.cancelAfterChecks = 1;
    const BulkRunOutcome stopped = runTask(bulkExportInvoicePdfs(account, cancelling.surface(), visible, context));
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.changed, 1);
    EXPECT_EQ(ticked(), QList<QString>{*third.id});
    EXPECT_EQ(cancelling.messages.last(), std::make_pair(u"Exported 1 PDF(s) successfully"_qs, Tone::success));

    // A note among the rows: the guard stops the run before anything happens.
    BulkScreen guarded;
    BulkActionSurface s = guarded.surface();
    QList<QString> asked;
    s.rejectNoteRows = [&](QList<QString> ids, QString operation) {
        asked = ids;
        return operation == u"Bulk PDF export"_qs;
    };
    setTicked(account, {u"credit-note:x"_qs});
    EXPECT_EQ(runTask(bulkExportInvoicePdfs(account, s, visible, context)).changed, 0);
    EXPECT_EQ(asked, QList<QString>{u"credit-note:x"_qs});
    EXPECT_TRUE(guarded.opened.isEmpty());
}

TEST_F(BulkInvoiceActionsTest, SelectionResolvesFreshThenVisibleThenNothing)
{
    ProviderContainer& account = *owner.account;
    Invoice stale = first;
    stale.clientName = u"Old name"_qs;
    Invoice gone;
    gone.id = u"00000000-0000-0000-0000-000000000000"_qs;
    setTicked(account, {*third.id, *theirs.id, u"credit-note:abc"_qs, *gone.id, *first.id});
    // The visible rows' order first, then the rest.
    const QList<Invoice> resolved = runTask(resolveSelectedFinanceDocuments(account, {stale, theirs}));
    ASSERT_EQ(resolved.size(), 3);
    EXPECT_EQ(resolved[0].id, first.id);
    EXPECT_EQ(resolved[0].clientName, u"Acme"_qs) << "re-read, not the stale row";
    EXPECT_EQ(resolved[1], theirs) << "not readable for us: the visible row";
    EXPECT_EQ(resolved[2].id, third.id);

    setTicked(account, {});
    EXPECT_EQ(runTask(resolveSelectedFinanceDocuments(account, {stale})), QList<Invoice>{stale});
}

TEST_F(BulkInvoiceActionsTest, DuplicatesAreNewDraftsOnTheChosenPlate)
{
    const std::tuple<QString, QString, QString, QString> cases[] = {
        {u"Sofia - Berlin, CA1234AB"_qs, u"CB 9999 XX"_qs, u"CA 1234 AB"_qs, u"Sofia - Berlin, CB 9999 XX"_qs},
        {u"CA-1234-AB and PB 5555 KK"_qs, u"X1"_qs, u"ca1234ab"_qs, u"X1 and PB 5555 KK"_qs},
        {u"Курс СА 1234 АВ до Варна"_qs, u"CB 1 A"_qs, u"CA1234AB"_qs, u"Курс CB 1 A до Варна"_qs},
        {u"XCA1234AB stays"_qs, u"N"_qs, u"CA1234AB"_qs, u"XCA1234AB stays"_qs},
        {u"no plate here"_qs, u"N"_qs, u"CA1234AB"_qs, u"no plate here"_qs},
        {u"CA1234AB"_qs, u" "_qs, u"CA1234AB"_qs, u"CA1234AB"_qs},
    };
    for (const auto& [description, plate, old, expected] : cases)
        EXPECT_EQ(replacePlateInLineDescription(description, plate, old), expected) << description.toStdString();

    for (int i = 0; i < 20; ++i) {
        const QString reference = newDuplicateReference();
        EXPECT_TRUE(QRegularExpression(u"^COPY-[0-9A-F]{12}$"_qs).match(reference).hasMatch()) << reference.toStdString();
    }

    Invoice source = first;
    source.items[0].vehicle = u"CA 1234 AB"_qs;
    source.items[0].vehicleIdentityId = u"v1"_qs;
    source.items[0].description = u"Freight CA1234AB"_qs;
    const DuplicateInvoiceOptions options{QDate(2025, 5, 2), QDate(2025, 6, 1), u"CB 7777 KK"_qs};
    const Invoice copy = runTask(duplicateInvoice(owner.account->read(invoiceRepositoryProvider), source, options));
    EXPECT_NE(copy.id, first.id);
    EXPECT_TRUE(copy.invoiceNumber.startsWith(u"COPY-"_qs));
    EXPECT_EQ(copy.status, InvoiceStatus::draft);
    EXPECT_EQ(copy.issueDate.toDateTime().date(), QDate(2025, 5, 2));
    EXPECT_FALSE(copy.fileUrl);
    ASSERT_EQ(copy.items.size(), 1);
    EXPECT_EQ(copy.items[0].vehicle, u"CB 7777 KK"_qs);
    EXPECT_FALSE(copy.items[0].vehicleIdentityId);
    EXPECT_EQ(copy.items[0].description, u"Freight CB 7777 KK"_qs);

    Invoice incoming = first;
    incoming.paymentType = PaymentType::credit;
    EXPECT_EQ(buildInvoiceDuplicateCopy(incoming, {QDate(2025, 1, 1), QDate(2025, 1, 2), std::nullopt}).status,
        InvoiceStatus::received);
}

} // namespace
} // namespace quorvane
