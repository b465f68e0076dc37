// Bulk actions on the ticked invoices against the real local backend, each with one invoice that
// fails: every other invoice is still done, the failure is listed, what changed is refreshed and
// only the failed row stays ticked. Also the selection's resolution, a cancelled export, the
// duplicates with their plate rewriting, and files attached to the ticked invoices.

#include "core/util/SofiaTime.h"
#include "core/runtime/AppErrors.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "finance/documents/BulkInvoiceActions.h"
#include "finance/documents/InvoiceAttachmentUpload.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/tests/AnsweringCompanyDetailsCheck.h"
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

// Stands in for the PDF layout: it throws for one invoice number and returns a sample PDF for the
// others. A number that no invoice has gives a renderer that always succeeds.
class FailingForNumber final : public InvoicePdfRenderer {
public:
    explicit FailingForNumber(QString number) : m_number(std::move(number)) {}
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        // This is a coroutine, so the exception travels in the returned task and reaches the
        // caller when it awaits the result, not at the call itself.
        if (request.invoice.invoiceNumber == m_number)
            throw StateError(u"layout failed"_qs);
        co_return testing::samplePdf(1);
    }

private:
    QString m_number;
};

// The list's screen as a run sees it: what it was told, and the answers a test gives its dialogs
// (no guard, delete confirmed, nothing picked, the terms kept unless given).
struct BulkScreen final : BulkActionDialogs {
    QList<std::pair<QString, Tone>> messages;
    QList<BulkActionResult> results;
    QStringList opened;
    QStringList progress;
    // A negative value means the run is never cancelled. Otherwise it is the number of checks
    // answered with "go on" before the first "cancelled".
    int cancelAfterChecks = -1;
    int checks = 0;
    // The functions from here on are the optional answers of the dialogs. They are looked up when
    // a dialog is asked for, so a test may set them after it has called surface().
    std::function<bool(QList<QString>, QString)> guard;
    std::function<QCoro::Task<std::optional<DuplicateInvoiceOptions>>(QList<QString>, int)> duplicateOptions;
    std::function<QCoro::Task<std::optional<PickedInvoiceAttachments>>()> attachments;
    std::function<QCoro::Task<std::optional<PaymentTermStartChoice>>()> paymentTerms;
    std::function<QCoro::Task<void>(QList<Invoice>)> reminders;

    // The surface points back to this object through its callbacks and its dialogs pointer, so the
    // screen must outlive each run that uses the surface and must not be moved meanwhile.
    BulkActionSurface surface()
    {
        BulkActionSurface s;
        s.screen.showMessage = [this](QString text, Tone tone) { messages.append({text, tone}); };
        s.screen.openFile = [this](QString path) { opened.append(path); };
        // Built from an empty owner, the pointer refers to this object without counting or
        // deleting it, which a screen on the stack requires. A weak pointer made from it would
        // count as expired at once.
        s.dialogs = std::shared_ptr<BulkActionDialogs>(std::shared_ptr<BulkActionDialogs>(), this); // the test owns it
        return s;
    }
    // True stops the run. Without a guard the answer is false and the run goes ahead.
    bool rejectNoteRows(QList<QString> ids, QString operation) override { return guard && guard(ids, operation); }
    BulkProgressHandle showProgress(QString text) override
    {
        progress.append(text);
        BulkProgressHandle handle;
        // With cancelAfterChecks at 1, the first check compares 0 with 1 and lets the run go on,
        // and the second compares 1 with 1 and cancels. The counter moves only when a limit is
        // set, because the first condition ends the expression early.
        handle.cancelled = [this] { return cancelAfterChecks >= 0 && checks++ >= cancelAfterChecks; };
        return handle;
    }
    QCoro::Task<bool> confirmDelete(int) override { co_return true; }
    void showResult(BulkActionResult r) override { results.append(r); }
    QCoro::Task<std::optional<DuplicateInvoiceOptions>> chooseDuplicateOptions(QList<QString> plates, int count) override
    {
        // Without an answer the dialog counts as closed. The lambda captures nothing, so its task
        // does not depend on the temporary closure, which is gone after this statement.
        if (!duplicateOptions)
            return []() -> QCoro::Task<std::optional<DuplicateInvoiceOptions>> { co_return std::nullopt; }();
        return duplicateOptions(std::move(plates), count);
    }
    QCoro::Task<std::optional<PickedInvoiceAttachments>> pickAttachments() override
    {
        if (!attachments)
            return []() -> QCoro::Task<std::optional<PickedInvoiceAttachments>> { co_return std::nullopt; }();
        return attachments();
    }
    QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermOverride() override
    {
        // The default differs from the other dialogs: a default choice keeps the terms and lets
        // the run continue, while an empty optional would give the run up.
        if (!paymentTerms)
            return []() -> QCoro::Task<std::optional<PaymentTermStartChoice>> { co_return PaymentTermStartChoice{}; }();
        return paymentTerms();
    }
    QCoro::Task<void> resetFullServiceReminders(QList<Invoice> stored) override
    {
        if (!reminders)
            return []() -> QCoro::Task<void> { co_return; }();
        return reminders(std::move(stored));
    }
};

// Two companies share one backend. The invoice of the second one is mixed into the first owner's
// rows, so the failures come from the backend's own refusal and not from a fake.
class BulkInvoiceActionsTest : public ::testing::Test {
protected:
    QString status(const QString& id)
    {
        return seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({id.toStdString()}))
            .value_or(u"<none>"_qs);
    }
    // Works only for stored invoices, because each id is dereferenced without a check.
    void tick(const QList<Invoice>& rows)
    {
        QList<QString> ids;
        for (const Invoice& r : rows)
            ids.append(*r.id);
        setTicked(*owner.account, ids);
    }
    // Replaces the whole selection. It is a set, so the order of the ids is lost and a run has to
    // take its order from somewhere else. Any string can be ticked, including the id of a credit
    // note.
    static void setTicked(ProviderContainer& account, const QList<QString>& ids)
    {
        account.read(financeDocumentSelectionProvider).setSelection(QSet<QString>(ids.begin(), ids.end()));
    }
    QList<QString> ticked() { return tickedFinanceDocumentIds(*owner.account, visible); }

    // Members are initialised in the order they are declared: the seed must come before the
    // company, the company before its owner, and the owner before the invoices. Moving one up
    // would use something not yet built.
    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Bulk One"_qs);
    testing::FinanceTestMember owner{seed, companyId, u"owner"_qs, testing::systemClock()};
    testing::FinanceTestMember stranger{seed, seed.createCompany(u"Bulk Two"_qs), u"owner"_qs, testing::systemClock()};
    // B-1 is created before B-3, which matters where a result is expected newest first.
    Invoice first = owner.invoice(u"B-1"_qs);
    Invoice theirs = stranger.invoice(u"T-1"_qs);
    Invoice third = owner.invoice(u"B-3"_qs);
    // The foreign invoice sits in the middle, so a run that stopped at the failure would leave B-3
    // untouched and be noticed.
    QList<Invoice> visible{first, theirs, third};
};

TEST_F(BulkInvoiceActionsTest, DeleteGoesOnPastAFailureAndRefreshes)
{
    ProviderContainer& account = *owner.account;
    // The loaded list is filled by hand so that the test can see the deleted invoices being taken
    // out of it.
    account.set(loadedInvoicesProvider, visible);
    tick(visible);
    BulkScreen screen;
    const BulkRunOutcome outcome = runTask(bulkDeleteInvoices(account, screen.surface(), visible));
    EXPECT_EQ(outcome.changed, 2);
    // A delete that removes no record is reported as a failure instead of being counted as done.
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
    // A run with a failure reports through the result dialog alone. The message is for runs in
    // which everything worked, as the second half shows.
    EXPECT_TRUE(screen.messages.isEmpty());

    // Nothing ticked: the visible rows; all done gives the green message.
    const Invoice fourth = owner.invoice(u"B-4"_qs);
    // T-1 is still ticked from the run above and has to be cleared first, otherwise the run would
    // work on the selection and not on the visible rows.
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
    // Only the beginning is compared, which leaves the wording of the reason open.
    EXPECT_TRUE(outcome.errors[0].startsWith(u"Invoice T-1: "_qs)) << outcome.errors[0].toStdString();
    EXPECT_EQ(status(*first.id), u"paid"_qs);
    EXPECT_EQ(status(*third.id), u"paid"_qs);
    EXPECT_EQ(status(*theirs.id), u"sent"_qs);
    EXPECT_EQ(ticked(), QList<QString>{*theirs.id});

    // The invoice was set to paid above and now goes back to sent. With one row ticked out of
    // three visible, the count in the message must be 1.
    tick({first});
    BulkScreen bg;
    BulkActionSurface s = bg.surface();
    // The language belongs to this local surface, so it has to be changed here and this same
    // surface passed to the run.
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
    // The lambda is a coroutine that captures the profile, so its closure has to live as long as
    // its task. Keeping it in the context, which outlasts every run of this test, ensures that.
    context.loadProfile = [profile]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile; };
    context.companyDetails = std::make_shared<testing::AnsweringCompanyDetailsCheck>();
    context.pdf.renderer = std::make_shared<FailingForNumber>(u"B-1"_qs);
    context.folder = folder.path();

    // The foreign invoice is left out here, so the renderer is the only source of failure.
    tick({first, third});
    BulkScreen screen;
    const BulkRunOutcome outcome = runTask(bulkExportInvoicePdfs(account, screen.surface(), visible, context));
    EXPECT_EQ(outcome.changed, 1);
    EXPECT_EQ(outcome.errors, QStringList{u"Invoice B-1: layout failed"_qs});
    // The number counts the ticked invoices, not the three visible ones, and includes the one that
    // fails later.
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
    // A cancelled run still reports what it finished, and counts only that.
    EXPECT_EQ(cancelling.messages.last(), std::make_pair(u"Exported 1 PDF(s) successfully"_qs, Tone::success));

    // A note among the rows: the guard stops the run before anything happens.
    BulkScreen guarded;
    BulkActionSurface s = guarded.surface();
    QList<QString> asked;
    // Answers true for this exact operation name only, so the check for 0 changes also fixes the
    // name the export passes to the guard.
    guarded.guard = [&](QList<QString> ids, QString operation) {
        asked = ids;
        return operation == u"Bulk PDF export"_qs;
    };
    // This id is not among the visible rows, yet the guard must receive it: the ids come from the
    // selection as it is.
    setTicked(account, {u"credit-note:x"_qs});
    EXPECT_EQ(runTask(bulkExportInvoicePdfs(account, s, visible, context)).changed, 0);
    EXPECT_EQ(asked, QList<QString>{u"credit-note:x"_qs});
    EXPECT_TRUE(guarded.opened.isEmpty());
}

TEST_F(BulkInvoiceActionsTest, SelectionResolvesFreshThenVisibleThenNothing)
{
    ProviderContainer& account = *owner.account;
    // Same id as the stored invoice but an outdated name, which tells a row read again from one
    // merely passed through.
    Invoice stale = first;
    stale.clientName = u"Old name"_qs;
    Invoice gone;
    // A well-formed id that matches no invoice and no visible row, so nothing can be resolved for
    // it.
    gone.id = u"00000000-0000-0000-0000-000000000000"_qs;
    // Five ids are ticked and three invoices come back: the credit note and the unknown id drop
    // out without an error. B-3 is readable but not visible, so it follows the visible ones.
    setTicked(account, {*third.id, *theirs.id, u"credit-note:abc"_qs, *gone.id, *first.id});
    // The visible rows' order first, then the rest.
    const QList<Invoice> resolved = runTask(resolveSelectedFinanceDocuments(account, {stale, theirs}));
    ASSERT_EQ(resolved.size(), 3);
    EXPECT_EQ(resolved[0].id, first.id);
    EXPECT_EQ(resolved[0].clientName, u"Acme"_qs) << "re-read, not the stale row";
    EXPECT_EQ(resolved[1], theirs) << "not readable for us: the visible row";
    EXPECT_EQ(resolved[2].id, third.id);

    setTicked(account, {});
    // With nothing ticked the visible rows come back unchanged. They are not read again, so the
    // old name stays.
    EXPECT_EQ(runTask(resolveSelectedFinanceDocuments(account, {stale})), QList<Invoice>{stale});
}

TEST_F(BulkInvoiceActionsTest, DuplicatesAreNewDraftsOnTheChosenPlate)
{
    // Each case holds the description, the new plate, the old plate and the expected text.
    // Matching ignores case, spaces, hyphens and the difference between Cyrillic and Latin letters
    // of the same shape. A plate inside a longer word is left alone, other plates stay, and a
    // blank new plate changes nothing.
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

    // The reference differs from call to call and one of them could consist of digits alone, so
    // several are tried to make a wrong letter case show up.
    for (int i = 0; i < 20; ++i) {
        const QString reference = newDuplicateReference();
        EXPECT_TRUE(QRegularExpression(u"^COPY-[0-9A-F]{12}$"_qs).match(reference).hasMatch()) << reference.toStdString();
    }

    Invoice source = first;
    // These values are changed in memory only and never stored, so the copy must be built from the
    // invoice passed in.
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
    // The identity belongs to the old vehicle and must not stay on a line that now names another
    // plate.
    EXPECT_FALSE(copy.items[0].vehicleIdentityId);
    EXPECT_EQ(copy.items[0].description, u"Freight CB 7777 KK"_qs);

    Invoice incoming = first;
    incoming.paymentType = PaymentType::credit;
    // A copy of an incoming invoice starts as received, where an outgoing one starts as a draft.
    EXPECT_EQ(buildInvoiceDuplicateCopy(incoming, {QDate(2025, 1, 1), QDate(2025, 1, 2), std::nullopt}).status,
        InvoiceStatus::received);
}


// Adds direct counts of copies, attachment rows and stored files, which show what a run really
// left behind, whatever it reported.
class BulkDuplicateAndAttachTest : public BulkInvoiceActionsTest {
protected:
    // Takes a query with one parameter that yields a single text value, which is why the queries
    // cast their counts to text and the tests compare with strings such as "2".
    QString count(const QString& sql, const QString& param)
    {
        return seed.value(sql, nlohmann::json::array({param.toStdString()})).value_or(u"<none>"_qs);
    }
    // Recognises copies by the prefix of their generated number, which none of the fixture's own
    // invoices has.
    QString copiesOf(const QString& company)
    {
        return count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number like 'COPY-%'"_qs,
            company);
    }
    QString attachmentsOf(const QString& invoiceId)
    {
        return count(u"select count(*)::text from public.invoice_custom_attachments where invoice_id = $1"_qs, invoiceId);
    }
    // Counts the files in storage apart from their rows in the database, so a file left behind
    // without a row is found.
    QString objectsOfCompany()
    {
        return count(u"select count(*)::text from storage.objects where bucket_id = 'invoice_files' and name like $1"_qs,
            companyId + u"/custom_%"_qs);
    }
    // The company's day, which the payment terms start on.
    QDate today() { return sofiaCalendarDay(owner.account->clock().now()); }
    // The upper-case extension shows that the name is kept while the type is lowered, and the text
    // is 12 bytes long, a size checked later.
    static QList<PickedAttachmentFile> twoFiles()
    {
        return {{u"Contract.PDF"_qs, testing::samplePdf(1)}, {u"receipt.txt"_qs, QByteArray("paid in cash")}};
    }
};

TEST_F(BulkDuplicateAndAttachTest, DuplicatesTheTickedInvoicesAndListsTheUnreadableOne)
{
    ProviderContainer& account = *owner.account;
    // Two spellings of one plate, a trailer and a blank plate: one choice each for the trucks.
    const std::pair<const char*, const char*> trucks[] = {{"CB 7777 KK", "truck"}, {"cb 7777 kk", "truck"},
        {"PB 1111 AA", nullptr}, {"TR 0001 XX", "trailer"}, {"  ", "truck"}};
    // Of the five trucks two plates are offered: the second spelling merges with the first, and
    // the trailer and the blank plate drop out. A missing type is stored as null and still counts
    // as a truck.
    for (const auto& [plate, type] : trucks)
        seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, $3)"_qs,
            nlohmann::json::array({companyId.toStdString(), plate, type ? nlohmann::json(type) : nlohmann::json()}));
    tick({first, theirs, third});
    BulkScreen screen;
    BulkActionSurface surface = screen.surface();
    QList<QString> offered;
    int askedFor = 0;
    // This coroutine captures by reference, so its closure must outlive the task. Storing it in
    // the screen keeps it alive for the whole run.
    screen.duplicateOptions = [&](QList<QString> plates, int n) -> QCoro::Task<std::optional<DuplicateInvoiceOptions>> {
        offered = plates;
        askedFor = n;
        co_return DuplicateInvoiceOptions{QDate(2026, 1, 5), QDate(2026, 2, 4), u"CB 7777 KK"_qs};
    };
    QList<QList<Invoice>> handed;
    screen.reminders = [&](QList<Invoice> stored) -> QCoro::Task<void> {
        handed.append(stored);
        co_return;
    };
    const BulkRunOutcome outcome = runTask(bulkDuplicateInvoices(account, surface, visible));
    ASSERT_EQ(handed.size(), 1) << "the copies go to the full-service reminders once";
    ASSERT_EQ(handed[0].size(), 2);
    for (const Invoice& copy : handed[0])
        EXPECT_TRUE(copy.id && *copy.id != *first.id && *copy.id != *third.id) << "the stored copies, not the originals";
    EXPECT_EQ(offered, (QList<QString>{u"CB 7777 KK"_qs, u"PB 1111 AA"_qs}));
    // The dialog is told about all three ticked invoices, because the unreadable one only fails
    // later, when it is its turn.
    EXPECT_EQ(askedFor, 3);
    EXPECT_EQ(screen.progress, QStringList{u"Duplicating 3 invoice(s)..."_qs});
    EXPECT_EQ(outcome.changed, 2);
    // The message names the id and not the number T-1, unlike the delete run.
    EXPECT_EQ(outcome.errors, QStringList{u"Invoice "_qs + *theirs.id + u": not found"_qs})
        << "another company's invoice cannot be read, so it is not copied";
    ASSERT_EQ(screen.results.size(), 1);
    EXPECT_EQ(screen.results[0].total, 3);
    EXPECT_EQ(screen.results[0].successful, 2);
    EXPECT_EQ(screen.results[0].failed, 1);
    EXPECT_EQ(copiesOf(companyId), u"2"_qs);
    EXPECT_EQ(copiesOf(*seed.value(u"select company_id::text from public.invoices where id = $1"_qs,
                  nlohmann::json::array({theirs.id->toStdString()}))),
        u"0"_qs);
    // Both copies share status and dates, so "distinct" folds them into one entry. A copy with
    // other values would add a second entry after a comma and fail the comparison.
    EXPECT_EQ(count(u"select string_agg(distinct status || ' ' || issue_date::date::text || ' ' || due_date::date::text, ',') "
                    "from public.invoices where company_id = $1 and invoice_number like 'COPY-%'"_qs,
                  companyId),
        u"draft 2026-01-05 2026-02-04"_qs);
    EXPECT_TRUE(ticked().isEmpty()) << "a duplicate run unticks everything";

    // Nothing ticked: the visible rows are not copied and nothing is asked.
    askedFor = 0;
    // Relies on the run above having cleared the selection. Deleting falls back to the visible
    // rows in this case, duplicating must not.
    runTask(bulkDuplicateInvoices(account, surface, visible));
    EXPECT_EQ(askedFor, 0);
    // The dialog closed: nothing is copied and the selection stays.
    tick({first});
    screen.duplicateOptions = [](QList<QString>, int) -> QCoro::Task<std::optional<DuplicateInvoiceOptions>> {
        co_return std::nullopt;
    };
    runTask(bulkDuplicateInvoices(account, surface, visible));
    EXPECT_EQ(copiesOf(companyId), u"2"_qs);
    EXPECT_EQ(ticked(), QList<QString>{*first.id});
    EXPECT_EQ(handed.size(), 1) << "nothing stored, nothing handed";

    // All copied: the green message, no result dialog.
    BulkScreen clean;
    BulkActionSurface s = clean.surface();
    clean.duplicateOptions = [](QList<QString>, int) -> QCoro::Task<std::optional<DuplicateInvoiceOptions>> {
        // Without a plate the vehicles are not changed, and a due date equal to the issue date is
        // accepted.
        co_return DuplicateInvoiceOptions{QDate(2026, 1, 5), QDate(2026, 1, 5), std::nullopt};
    };
    // B-1 is still ticked from the closed dialog above, which is why one invoice is copied.
    runTask(bulkDuplicateInvoices(account, s, visible));
    EXPECT_TRUE(clean.results.isEmpty());
    EXPECT_EQ(clean.messages, (QList<std::pair<QString, Tone>>{{u"Duplicated 1 invoice(s) successfully"_qs, Tone::success}}));
}

TEST_F(BulkDuplicateAndAttachTest, AttachesTheFilesToEveryTickedInvoiceAndRestartsTheTerms)
{
    ProviderContainer& account = *owner.account;
    Invoice incoming = testing::sampleInvoice(u"SUP-9"_qs);
    incoming.paymentType = PaymentType::credit;
    incoming.status = InvoiceStatus::draft;
    incoming.paymentTerms = u"30"_qs;
    // Stored through the repository because the test needs an incoming draft with terms of 30
    // days. The returned invoice carries the id used from here on.
    incoming = runTask(account.read(invoiceRepositoryProvider).createInvoice(incoming));
    tick({first, theirs, incoming});
    BulkScreen screen;
    BulkActionSurface surface = screen.surface();
    screen.attachments = []() -> QCoro::Task<std::optional<PickedInvoiceAttachments>> {
        co_return PickedInvoiceAttachments{twoFiles(), u"Contract"_qs};
    };
    screen.paymentTerms = []() -> QCoro::Task<std::optional<PaymentTermStartChoice>> {
        // Starting the terms today sets the start date to the company's current day and the due
        // date 30 days after it.
        co_return PaymentTermStartChoice{InvoiceAttachmentPaymentTermOverrideChoice::today, std::nullopt};
    };
    const BulkRunOutcome outcome = runTask(bulkAttachFilesToInvoices(account, surface, {first, theirs, incoming}));
    // The foreign invoice is dropped before the work starts: it appears neither as an error nor in
    // the count of the progress text, unlike in the delete run.
    EXPECT_EQ(outcome.changed, 2) << "another company's invoice is no target";
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(u"\n"_qs).toStdString();
    EXPECT_EQ(screen.progress, QStringList{u"Attaching 2 file(s) to 2 selected invoices..."_qs});
    EXPECT_EQ(screen.messages, (QList<std::pair<QString, Tone>>{{u"Attached files to 2 selected invoices"_qs, Tone::success}}));
    EXPECT_EQ(attachmentsOf(*first.id), u"2"_qs);
    EXPECT_EQ(attachmentsOf(*incoming.id), u"2"_qs);
    EXPECT_EQ(attachmentsOf(*theirs.id), u"0"_qs);
    // Puts name, type, label and size of both rows into one string in name order, so a single
    // comparison covers them all. The %1 is filled with the size of the sample PDF.
    EXPECT_EQ(count(u"select string_agg(file_name || ':' || file_type || ':' || coalesce(label, '-') || ':' || file_size, ',' "
                    "order by file_name) from public.invoice_custom_attachments where invoice_id = $1"_qs,
                  *first.id),
        u"Contract.PDF:pdf:Contract:%1,receipt.txt:txt:Contract:12"_qs.arg(testing::samplePdf(1).size()));
    // Two files for each of two invoices: every invoice gets its own stored copies.
    EXPECT_EQ(objectsOfCompany(), u"4"_qs);
    EXPECT_EQ(status(*incoming.id), u"received"_qs) << "an incoming draft with a new document is received";
    EXPECT_EQ(status(*first.id), u"sent"_qs);
    EXPECT_EQ(count(u"select payment_term_start_date::text || ' ' || due_date::date::text from public.invoices where id = $1"_qs,
                  *incoming.id),
        today().toString(Qt::ISODate) + u" "_qs + today().addDays(30).toString(Qt::ISODate));
    EXPECT_TRUE(ticked().isEmpty());

    // Keep the terms: the dates stay as they are. An empty file fails its invoice only.
    tick({third, first});
    // Taken before the run, so the dates can be compared with themselves afterwards without
    // knowing their values.
    const QString thirdDates =
        count(u"select coalesce(payment_term_start_date::text, '-') || ' ' || due_date::text from public.invoices where id = $1"_qs,
            *third.id);
    BulkScreen keep;
    BulkActionSurface k = keep.surface();
    keep.attachments = []() -> QCoro::Task<std::optional<PickedInvoiceAttachments>> {
        co_return PickedInvoiceAttachments{{{u"empty.pdf"_qs, QByteArray()}}, std::nullopt};
    };
    const BulkRunOutcome failed = runTask(bulkAttachFilesToInvoices(account, k, visible));
    EXPECT_EQ(failed.changed, 0);
    ASSERT_EQ(keep.results.size(), 1);
    EXPECT_EQ(keep.results[0].total, 2);
    EXPECT_EQ(keep.results[0].failed, 2);
    // Both invoices are tried although the first one fails. B-3 was created after B-1 and
    // therefore comes first.
    EXPECT_EQ(keep.results[0].errors,
        (QStringList{u"Invoice B-3: Failed to upload empty.pdf to storage"_qs, u"Invoice B-1: Failed to upload empty.pdf to storage"_qs}))
        << "in the order of the company's invoices, newest first";
    EXPECT_EQ(count(u"select coalesce(payment_term_start_date::text, '-') || ' ' || due_date::text from public.invoices where id = $1"_qs,
                  *third.id),
        thirdDates);
    // Still the four files of the first run: a failed upload leaves nothing in storage.
    EXPECT_EQ(objectsOfCompany(), u"4"_qs);

    // Given up in the dialog or the payment question: nothing is stored.
    tick({third});
    BulkScreen cancelled;
    BulkActionSurface c = cancelled.surface();
    cancelled.attachments = []() -> QCoro::Task<std::optional<PickedInvoiceAttachments>> {
        co_return PickedInvoiceAttachments{twoFiles(), std::nullopt};
    };
    // The files are already picked when this question is given up. The run must end before it
    // opens its progress dialog and must keep the row ticked.
    cancelled.paymentTerms = []() -> QCoro::Task<std::optional<PaymentTermStartChoice>> { co_return std::nullopt; };
    runTask(bulkAttachFilesToInvoices(account, c, visible));
    EXPECT_EQ(attachmentsOf(*third.id), u"0"_qs);
    EXPECT_TRUE(cancelled.progress.isEmpty());
    EXPECT_EQ(ticked(), QList<QString>{*third.id});
}

// Cancel in the progress dialog stops both runs before their next invoice: what was done stays.
TEST_F(BulkDuplicateAndAttachTest, DuplicateAndAttachStopBeforeTheNextInvoiceOnceCancelled)
{
    ProviderContainer& account = *owner.account;
    tick({first, third});
    BulkScreen duplicating;
    // The first check lets one invoice through and the second stops the run, so exactly one of the
    // two is copied.
    duplicating.cancelAfterChecks = 1;
    BulkActionSurface d = duplicating.surface();
    duplicating.duplicateOptions = [](QList<QString>, int) -> QCoro::Task<std::optional<DuplicateInvoiceOptions>> {
        co_return DuplicateInvoiceOptions{QDate(2026, 1, 5), QDate(2026, 2, 4), std::nullopt};
    };
    const BulkRunOutcome copied = runTask(bulkDuplicateInvoices(account, d, visible));
    EXPECT_TRUE(copied.cancelled);
    EXPECT_EQ(copied.changed, 1);
    EXPECT_EQ(copiesOf(companyId), u"1"_qs) << "the second invoice was never copied";

    tick({first, third});
    BulkScreen attaching;
    attaching.cancelAfterChecks = 1;
    BulkActionSurface a = attaching.surface();
    attaching.attachments = []() -> QCoro::Task<std::optional<PickedInvoiceAttachments>> {
        co_return PickedInvoiceAttachments{twoFiles(), std::nullopt};
    };
    const BulkRunOutcome attached = runTask(bulkAttachFilesToInvoices(account, a, visible));
    EXPECT_TRUE(attached.cancelled);
    EXPECT_EQ(attached.changed, 1);
    // Counts over the whole company, because the test does not settle which of the two invoices
    // comes first.
    EXPECT_EQ(count(u"select count(*)::text from public.invoice_custom_attachments a join public.invoices i on i.id = a.invoice_id "
                    "where i.company_id = $1"_qs,
                  companyId),
        u"2"_qs)
        << "one invoice got both files, the other none";
}

TEST_F(BulkDuplicateAndAttachTest, ARefusedRecordRemovesTheUploadedFilesAgain)
{
    // The files land in our company's folder, but the rows for another company's invoice are
    // refused: nothing of the batch stays.
    CompanyDocumentStorage& storage = owner.account->read(companyDocumentStorageProvider);
    InvoiceCustomAttachmentService& attachments = owner.account->read(invoiceCustomAttachmentServiceProvider);
    try {
        // Calls the upload directly, since the bulk run would drop the foreign invoice before
        // reaching this step.
        runTask(uploadInvoiceCustomAttachments(attachments, twoFiles(), *theirs.id, u"x"_qs));
        // Records the failure without throwing, so the catch below cannot swallow it.
        ADD_FAILURE() << "the insert should be refused";
    } catch (const std::exception&) {
    }
    // The rows and the files live in separate places, so a refused insert does not undo the upload
    // by itself. The upload has to delete its files again.
    EXPECT_EQ(objectsOfCompany(), u"0"_qs);
    EXPECT_EQ(attachmentsOf(*theirs.id), u"0"_qs);

    const QList<InvoiceCustomAttachment> rows =
        runTask(uploadInvoiceCustomAttachments(attachments, twoFiles(), *first.id, u"  "_qs));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].label) << "a blank label is none";
    // The address is made of the bucket, the company's folder and a name that starts with the
    // invoice id, the same folder and prefix that objectsOfCompany() counts.
    EXPECT_TRUE(rows[0].fileUrl.startsWith(u"storage://invoice_files/"_qs + companyId + u"/custom_"_qs + *first.id + u"_"_qs))
        << rows[0].fileUrl.toStdString();
    EXPECT_TRUE(rows[0].fileUrl.endsWith(u".pdf"_qs));
    // The rows come back in the order of the files, so the second one is the text file, and its
    // stored address must lead to the same bytes.
    EXPECT_EQ(runTask(storage.downloadDocument(rows[1].fileUrl)), QByteArray("paid in cash"));

    // The type is what follows the last dot, in lower case, so "archive.tar.GZ" gives "gz". A name
    // without a dot is used whole.
    const std::pair<QString, QString> types[] = {{u"a.PDF"_qs, u"pdf"_qs}, {u"archive.tar.GZ"_qs, u"gz"_qs},
        {u"README"_qs, u"readme"_qs}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(invoiceAttachmentFileType(name), type);
    // The slash and both dots of the id become underscores, so "a/b..c" turns into "a_b__c" and
    // cannot open another folder level. Only the two ends of the name are checked.
    EXPECT_TRUE(invoiceAttachmentObjectName(u"a/b..c"_qs, u"x.Docx"_qs).startsWith(u"custom_a_b__c_"_qs));
    EXPECT_TRUE(invoiceAttachmentObjectName(u"a/b..c"_qs, u"x.Docx"_qs).endsWith(u".docx"_qs));
}

} // namespace
} // namespace quorvane
