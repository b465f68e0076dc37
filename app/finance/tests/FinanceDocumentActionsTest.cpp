// One document's writes on the real local backend: status, paid, analytics and deletion of an
// invoice with the loaded list changed at once and rolled back when the write is refused; note
// status and deletion with the lines; another company's ids change nothing; writes whose account
// ended while they waited.

#include "core/runtime/AppErrors.h"
#include "finance/api/NoteProviders.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using testing::runTask;
using Tone = FinanceRowActionSurface::Tone;

struct Messages {
    QList<std::pair<QString, Tone>> shown;
    FinanceRowActionSurface surface(Language language = Language::english)
    {
        FinanceRowActionSurface s;
        s.showMessage = [this](QString text, Tone tone) { shown.append({text, tone}); };
        s.language = language;
        return s;
    }
};

class FinanceDocumentActionsTest : public ::testing::Test {
protected:
    QString column(const QString& table, const QString& column, const QString& id)
    {
        return seed.value(u"select %1::text from public.%2 where id = $1"_qs.arg(column, table),
                   nlohmann::json::array({id.toStdString()}))
            .value_or(u"<none>"_qs);
    }
    QString lineCount(const QString& table, const QString& parent, const QString& id)
    {
        return seed.value(u"select count(*)::text from public.%1 where %2 = $1"_qs.arg(table, parent),
                   nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    }
    // `row` alone on the account's loaded list, with the status the list shows at each change the
    // invoice actions tell of kept in `shownDuringWrite`.
    InvoiceActionsController& listWatched(ProviderContainer& account, const Invoice& row)
    {
        account.set(loadedInvoicesProvider, QList<Invoice>{row});
        InvoiceActionsController& actions = account.read(invoiceActionsProvider);
        actions.onChanged([this, &account] { shownDuringWrite.append(account.read(loadedInvoicesProvider).value(0).status); });
        return actions;
    }
    CreditNote creditNote(testing::FinanceTestMember& member, const QString& number)
    {
        CreditNote note = testing::acmeCreditNote(number);
        InvoiceLineItem line;
        line.description = u"Refund"_qs;
        line.quantity = 1;
        line.unitPrice = 10;
        note.items = {line, line};
        return runTask(member.account->read(creditNotesRepositoryProvider).createCreditNote(note));
    }

    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Actions One"_qs);
    QString otherCompanyId = seed.createCompany(u"Actions Two"_qs);
    testing::FinanceTestMember owner{seed, companyId, u"owner"_qs, testing::systemClock()};
    testing::FinanceTestMember stranger{seed, otherCompanyId, u"owner"_qs, testing::systemClock()};
    QList<InvoiceStatus> shownDuringWrite;
};

TEST_F(FinanceDocumentActionsTest, StatusPaidAndAnalyticsAreStoredAndShownAtOnce)
{
    ProviderContainer& account = *owner.account;
    const Invoice created = owner.invoice(u"A-1"_qs);
    // What the list shows while the write is under way.
    InvoiceActionsController& actions = listWatched(account, created);

    Messages messages;
    ASSERT_TRUE(runTask(markInvoicePaid(account, messages.surface(Language::bulgarian), created)));
    EXPECT_EQ(column(u"invoices"_qs, u"status"_qs, *created.id), u"paid"_qs);
    EXPECT_EQ(shownDuringWrite.value(0), InvoiceStatus::paid) << "the row changed before the write finished";
    EXPECT_EQ(account.read(loadedInvoicesProvider).value(0).status, InvoiceStatus::paid);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].first, u"Фактура A-1 е маркирана като платена"_qs);
    EXPECT_EQ(messages.shown[0].second, Tone::success);
    // updated_at went out in UTC: the stored instant is the client's clock, not shifted by a zone.
    const QString stamp = column(u"invoices"_qs, u"extract(epoch from updated_at)::bigint"_qs, *created.id);
    EXPECT_LE(std::abs(stamp.toLongLong() - testing::systemClock().now().microsSinceEpoch() / 1000000), 60);

    const Invoice paid = account.read(loadedInvoicesProvider).value(0);
    ASSERT_TRUE(runTask(toggleInvoiceAnalyticsExclusion(account, messages.surface(), paid)));
    EXPECT_EQ(column(u"invoices"_qs, u"exclude_from_analytics"_qs, *created.id), u"true"_qs);
    EXPECT_EQ(messages.shown.last().first, u"Invoice excluded from analytics"_qs);
    ASSERT_TRUE(runTask(toggleInvoiceAnalyticsExclusion(account, messages.surface(), account.read(loadedInvoicesProvider).value(0))));
    EXPECT_EQ(column(u"invoices"_qs, u"exclude_from_analytics"_qs, *created.id), u"false"_qs);
    EXPECT_EQ(messages.shown.last().first, u"Invoice included in analytics"_qs);

    // The same status again: no optimistic change, the write still goes out.
    const QString before = column(u"invoices"_qs, u"updated_at"_qs, *created.id);
    runTask(actions.setStatus(account.read(loadedInvoicesProvider).value(0), InvoiceStatus::paid));
    EXPECT_NE(column(u"invoices"_qs, u"updated_at"_qs, *created.id), before);

    // An incoming invoice set to draft is stored as received.
    Invoice incoming = testing::sampleInvoice(u"IN-1"_qs);
    incoming.paymentType = PaymentType::credit;
    incoming.status = InvoiceStatus::received;
    incoming = runTask(account.read(invoiceRepositoryProvider).createInvoice(incoming));
    EXPECT_EQ(runTask(actions.setStatus(incoming, InvoiceStatus::draft)).status, InvoiceStatus::received);
}

// A sign-out while a write of the invoice or note actions waits on the backend: the account and
// its controllers end, then the answer comes. The write still answers with what was stored, and
// nothing of the ended controllers, lists or container is touched (the sanitizer build sees it).
TEST_F(FinanceDocumentActionsTest, WritesWhoseAccountEndedWhileTheyWaitedStillAnswer)
{
    const struct {
        const char* what;
        testing::HeldRequest held;
        std::function<QCoro::Task<QString>(ProviderContainer&, const Invoice&, const CreditNote&)> run;
        QString answer;
    } cases[] = {
        // Its own write, not the overdue maintenance the account starts.
        {"an invoice's status", {"PATCH", u"/rest/v1/invoices"_qs, u"id=eq."_qs},
            [](ProviderContainer& account, const Invoice& invoice, const CreditNote&) -> QCoro::Task<QString> {
                co_return enumName((co_await account.read(invoiceActionsProvider).setStatus(invoice, InvoiceStatus::paid)).status);
            },
            u"paid"_qs},
        {"an invoice's deletion", {"DELETE", u"/rest/v1/invoices"_qs},
            [](ProviderContainer& account, const Invoice& invoice, const CreditNote&) -> QCoro::Task<QString> {
                const std::optional<QString> failure = co_await account.read(invoiceActionsProvider).deleteInvoice(*invoice.id);
                co_return failure.value_or(u"deleted"_qs);
            },
            u"deleted"_qs},
        {"a credit note's status", {"PATCH", u"/rest/v1/credit_notes"_qs},
            [](ProviderContainer& account, const Invoice&, const CreditNote& note) -> QCoro::Task<QString> {
                co_await account.read(creditNoteMutationProvider).setStatus(*note.id, DocumentStatus::paid);
                co_return u"changed"_qs;
            },
            u"changed"_qs},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        testing::HeldRequests held;
        testing::FinanceTestMember member{seed, companyId, u"owner"_qs, testing::systemClock(), {}, {}, held.http()};
        const Invoice invoice = member.invoice(u"END-"_qs + QString::number(round));
        const CreditNote note = creditNote(member, u"CN-END-"_qs + QString::number(round));
        member.account->set(loadedInvoicesProvider, QList<Invoice>{invoice});
        // Started, so that the write's end has controllers and lists to reach.
        member.account->read(financeDocumentListProvider);
        EXPECT_EQ(held.endWhileHeld(c.held, [&] { return c.run(*member.account, invoice, note); },
                      [&] { member.account.reset(); }),
            c.answer);
        EXPECT_EQ(held.inFlightWhenEnded, 0);
    }
    EXPECT_EQ(column(u"invoices"_qs, u"status"_qs, seed.value(u"select id::text from public.invoices where invoice_number = 'END-1'"_qs).value_or(QString())),
        u"paid"_qs);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.invoices where invoice_number = 'END-2'"_qs), u"0"_qs);
    EXPECT_EQ(seed.value(u"select status from public.credit_notes where credit_note_number = 'CN-END-3'"_qs), u"paid"_qs);
}

TEST_F(FinanceDocumentActionsTest, RefusedWritesRollBackAndAreShown)
{
    ProviderContainer& account = *owner.account;
    const Invoice theirs = stranger.invoice(u"T-1"_qs);
    // A row that names another company's invoice: the backend finds no row for us.
    InvoiceActionsController& actions = listWatched(account, theirs);

    Messages messages;
    EXPECT_FALSE(runTask(changeDocumentRowStatus(account, messages.surface(), theirs, InvoiceStatus::cancelled)));
    EXPECT_EQ(shownDuringWrite.value(0), InvoiceStatus::cancelled);
    EXPECT_EQ(account.read(loadedInvoicesProvider).value(0), theirs) << "rolled back";
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].first.startsWith(u"Failed to update invoices: "_qs)) << messages.shown[0].first.toStdString();
    EXPECT_EQ(messages.shown[0].second, Tone::error);

    EXPECT_FALSE(runTask(toggleInvoiceAnalyticsExclusion(account, messages.surface(Language::bulgarian), theirs)));
    EXPECT_EQ(messages.shown.last().first, u"Настройката за анализи на фактурата не можа да бъде обновена"_qs);
    EXPECT_FALSE(account.read(loadedInvoicesProvider).value(0).excludeFromAnalytics);

    // A refused deletion gives its error (the list's dialog shows it) and the row stays.
    EXPECT_EQ(runTask(actions.deleteInvoice(*theirs.id)), std::optional<QString>(u"Invoice deletion did not remove a record."_qs));
    EXPECT_EQ(account.read(loadedInvoicesProvider).size(), 1);
    EXPECT_EQ(column(u"invoices"_qs, u"status"_qs, *theirs.id), u"sent"_qs) << "nothing of theirs changed";
    EXPECT_EQ(column(u"invoices"_qs, u"exclude_from_analytics"_qs, *theirs.id), u"false"_qs);

    Invoice withoutId = theirs;
    withoutId.id.reset();
    EXPECT_THROW(runTask(actions.setStatus(withoutId, InvoiceStatus::paid)), StateError);

    // Our own invoice is deleted with its lines and leaves the list.
    const Invoice ours = owner.invoice(u"O-1"_qs);
    account.set(loadedInvoicesProvider, QList<Invoice>{ours, theirs});
    EXPECT_EQ(runTask(actions.deleteInvoice(*ours.id)), std::nullopt);
    EXPECT_EQ(column(u"invoices"_qs, u"id"_qs, *ours.id), u"<none>"_qs);
    EXPECT_EQ(lineCount(u"invoice_line_items"_qs, u"invoice_id"_qs, *ours.id), u"0"_qs);
    EXPECT_EQ(account.read(loadedInvoicesProvider), QList<Invoice>{theirs});
}

TEST_F(FinanceDocumentActionsTest, MarkSentOnlyTurnsDrafts)
{
    InvoiceRepository& repository = owner.account->read(invoiceRepositoryProvider);
    // Due ahead: reading the repository starts the account's overdue sweep, whose write may land
    // after the mark, and a sent invoice already past its due date rightly turns overdue then.
    Invoice draft = testing::sampleInvoice(u"D-1"_qs, 1, 100, u"2099-03-31"_qs);
    draft.status = InvoiceStatus::draft;
    draft = runTask(repository.createInvoice(draft));
    runTask(repository.markSent(*draft.id));
    EXPECT_EQ(column(u"invoices"_qs, u"status"_qs, *draft.id), u"sent"_qs);

    Invoice paid = owner.invoice(u"P-1"_qs);
    paid = runTask(repository.setStatus(paid, InvoiceStatus::paid));
    runTask(repository.markSent(*paid.id));
    EXPECT_EQ(column(u"invoices"_qs, u"status"_qs, *paid.id), u"paid"_qs) << "a paid invoice stays paid";

    const Invoice theirs = stranger.invoice(u"T-2"_qs);
    EXPECT_ANY_THROW(runTask(repository.markSent(*theirs.id))) << "another company's invoice is gone for us";
    EXPECT_THROW(runTask(repository.markSent(QString())), ArgumentError);
}

TEST_F(FinanceDocumentActionsTest, NotesChangeStatusAndLeaveWithTheirLines)
{
    ProviderContainer& account = *owner.account;
    const CreditNote note = creditNote(owner, u"CN-1"_qs);
    const CreditNote theirs = creditNote(stranger, u"CN-1"_qs);
    EXPECT_EQ(lineCount(u"credit_note_line_items"_qs, u"credit_note_id"_qs, *note.id), u"2"_qs);

    Messages messages;
    const Invoice row = creditNoteAsInvoiceView(note);
    ASSERT_TRUE(runTask(changeDocumentRowStatus(account, messages.surface(), row, InvoiceStatus::paid)));
    EXPECT_EQ(column(u"credit_notes"_qs, u"status"_qs, *note.id), u"paid"_qs);
    EXPECT_EQ(account.read(creditNoteMutationProvider).state(), NoteMutationState::done);
    EXPECT_TRUE(messages.shown.isEmpty());

    // Another company's note: no row changes, and that is a failure now.
    EXPECT_FALSE(runTask(changeDocumentRowStatus(account, messages.surface(), creditNoteAsInvoiceView(theirs),
        InvoiceStatus::cancelled)));
    EXPECT_EQ(account.read(creditNoteMutationProvider).state(), NoteMutationState::error);
    EXPECT_EQ(column(u"credit_notes"_qs, u"status"_qs, *theirs.id), u"received"_qs);

    Invoice noId = row;
    noId.id = u"credit-note:"_qs;
    EXPECT_FALSE(runTask(changeDocumentRowStatus(account, messages.surface(), noId, InvoiceStatus::paid)));
    EXPECT_EQ(messages.shown.last().first, u"Failed to update invoices: Cannot update credit note status without ID"_qs);

    // The stranger's note stays with its lines; the dialog stays open.
    int closed = 0;
    EXPECT_FALSE(runTask(deleteCreditNoteConfirmed(account, messages.surface(Language::bulgarian), theirs, [&] { ++closed; })));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(messages.shown.last().first.startsWith(u"Грешка при изтриване на фактурите: "_qs));
    EXPECT_EQ(lineCount(u"credit_note_line_items"_qs, u"credit_note_id"_qs, *theirs.id), u"2"_qs);

    const qint64 counter = account.read(financeDocumentRefreshCounter);
    EXPECT_TRUE(runTask(deleteCreditNoteConfirmed(account, messages.surface(), note, [&] { ++closed; })));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(column(u"credit_notes"_qs, u"id"_qs, *note.id), u"<none>"_qs);
    EXPECT_EQ(lineCount(u"credit_note_line_items"_qs, u"credit_note_id"_qs, *note.id), u"0"_qs);
    EXPECT_GT(account.read(financeDocumentRefreshCounter), counter);
}


// The note mutation controllers tell every listener of each change: a create numbers the note when
// it has none and answers the stored note; an update stores the edit; a refused one is recorded
// and thrown; a dropped handle hears nothing more.
TEST_F(FinanceDocumentActionsTest, NoteSavesGoThroughTheControllersThatTellTheirListeners)
{
    ProviderContainer& account = *owner.account;
    CreditNoteMutationController& credits = account.read(creditNoteMutationProvider);
    QList<NoteMutationState> heard;
    std::shared_ptr<void> listening = credits.listen([&] { heard.append(credits.state()); });
    int second = 0;
    std::shared_ptr<void> other = credits.listen([&] { ++second; });

    CreditNote draft;
    draft.issueDate = *Instant::parseIso(u"2025-03-10"_qs);
    draft.clientName = u"Acme"_qs;
    draft.status = DocumentStatus::draft;
    draft.currency = u"EUR"_qs;
    InvoiceLineItem line;
    line.description = u"Refund"_qs;
    line.quantity = 1;
    line.unitPrice = 25;
    draft.items = {line};
    const CreditNote created = runTask(credits.create(draft, 0, InvoiceNumberingMode::monthly, QByteArray("%PDF-1.4 cn")));
    ASSERT_TRUE(created.id);
    EXPECT_FALSE(created.creditNoteNumber.trimmed().isEmpty()) << "numbered by the backend";
    EXPECT_EQ(column(u"credit_notes"_qs, u"credit_note_number"_qs, *created.id), created.creditNoteNumber);
    EXPECT_NE(column(u"credit_notes"_qs, u"file_url"_qs, *created.id), u"<none>"_qs) << "the PDF stored with it";
    EXPECT_EQ(heard, (QList<NoteMutationState>{NoteMutationState::loading, NoteMutationState::done}));
    ASSERT_TRUE(credits.lastStored());
    EXPECT_EQ(credits.lastStored()->id, created.id);

    CreditNote edited = created;
    edited.clientName = u"Acme Updated"_qs;
    const CreditNote updated = runTask(credits.update(edited));
    EXPECT_EQ(updated.clientName, u"Acme Updated"_qs);
    const std::optional<CreditNote> reread = runTask(account.read(creditNotesRepositoryProvider).getById(*created.id));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->clientName, u"Acme Updated"_qs);
    EXPECT_EQ(heard.size(), 4);

    // Another company's note cannot be updated through ours.
    other.reset();
    CreditNote theirs = creditNote(stranger, u"CN-X"_qs);
    const QString theirName = column(u"credit_notes"_qs, u"client_name"_qs, *theirs.id);
    theirs.clientName = u"Taken over"_qs;
    EXPECT_ANY_THROW(runTask(credits.update(theirs)));
    EXPECT_EQ(credits.state(), NoteMutationState::error);
    EXPECT_FALSE(credits.lastError().isEmpty());
    EXPECT_FALSE(credits.lastStored());
    EXPECT_EQ(heard.last(), NoteMutationState::error);
    EXPECT_EQ(second, 4) << "the dropped handle heard nothing more";
    EXPECT_EQ(column(u"credit_notes"_qs, u"client_name"_qs, *theirs.id), theirName);

    // A debit note under its own number.
    DebitNoteMutationController& debits = account.read(debitNoteMutationProvider);
    int debitChanges = 0;
    std::shared_ptr<void> debitListening = debits.listen([&] { ++debitChanges; });
    DebitNote debit;
    debit.debitNoteNumber = u" DN-77 "_qs;
    debit.issueDate = *Instant::parseIso(u"2025-03-11"_qs);
    debit.clientName = u"Acme"_qs;
    debit.currency = u"EUR"_qs;
    const DebitNote storedDebit = runTask(debits.create(debit));
    ASSERT_TRUE(storedDebit.id);
    EXPECT_EQ(column(u"debit_notes"_qs, u"debit_note_number"_qs, *storedDebit.id), u"DN-77"_qs);
    EXPECT_EQ(debitChanges, 2);
}

} // namespace
} // namespace quorvane
