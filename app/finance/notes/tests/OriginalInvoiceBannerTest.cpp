// What the original-invoice banner of a stored note says in every state and both languages, and
// that its look-up is made once per number.

#include "core/runtime/AppErrors.h"
#include "finance/notes/OriginalInvoiceBanner.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using State = OriginalInvoiceBannerContent::State;
using testing::runTask;

// Only the type and status vary. The number stays 0000000007, so the linked rows can expect the
// same title whatever the status.
InvoiceNumberLookup foundInvoice(PaymentType type, InvoiceStatus status)
{
    Invoice invoice;
    invoice.invoiceNumber = u"0000000007"_qs;
    invoice.paymentType = type;
    invoice.status = status;
    return {InvoiceNumberLookup::Outcome::found, invoice};
}

TEST(OriginalInvoiceBannerTest, StatesInBothLanguages)
{
    // An empty optional stands for a look-up that has not answered yet, while the
    // default-constructed look-up below is expected to give the notFound state. The two must stay
    // distinct, or the loading row would expect the same input as the not found row.
    const std::optional<InvoiceNumberLookup> running;
    const InvoiceNumberLookup none;
    const InvoiceNumberLookup several{InvoiceNumberLookup::Outcome::ambiguous, std::nullopt};
    // Each row pairs one input with the exact state and texts. An absent, empty or all-space
    // number must give unlinked even though its look-up is also empty, so the number is what
    // separates unlinked from loading. The not found row passes the number with spaces around it
    // and expects it trimmed in both title and text.
    struct Case {
        const char* name;
        std::optional<QString> number;
        // This is the type of the note, not of the invoice. The paid rows use a credit note with a
        // debit invoice and expect "Debit invoice", so the linked text must take its type from the
        // invoice found.
        std::optional<PaymentType> type;
        std::optional<InvoiceNumberLookup> found;
        Language language;
        State state;
        QString title;
        QString text;
    } cases[] = {
        {"blank, credit", u"   "_qs, PaymentType::credit, std::nullopt, Language::english, State::unlinked,
            u"No original invoice entered"_qs, u"Classified as a credit/purchase adjustment."_qs},
        {"missing, debit", std::nullopt, PaymentType::debit, std::nullopt, Language::bulgarian, State::unlinked,
            u"Не е въведена оригинална фактура"_qs, u"Класифицирано като корекция на дебит/продажба."_qs},
        {"blank, no type", QString(), std::nullopt, std::nullopt, Language::english, State::unlinked,
            u"No original invoice entered"_qs, u"Choose a payment type so the note can be classified correctly."_qs},
        {"running", u"0000000007"_qs, PaymentType::debit, running, Language::english, State::loading, QString(), QString()},
        {"not found", u" 0000000007 "_qs, PaymentType::debit, none, Language::english, State::notFound,
            u"Original invoice 0000000007 not found"_qs,
            u"Invoice 0000000007 does not exist in the app yet. This Note will be saved as an unlinked document. Revenue/expense dashboard calculations may be wrong until the original invoice is imported or linked."_qs},
        {"several", u"0000000007"_qs, PaymentType::debit, several, Language::bulgarian, State::notFound,
            u"Оригиналната фактура 0000000007 не е намерена"_qs,
            u"Фактура 0000000007 все още не съществува в приложението. Това Бележка ще бъде запазено като несвързан документ. Изчисленията на приходите/разходите в таблото може да са неточни, докато оригиналната фактура не бъде импортирана или свързана."_qs},
        {"paid sales invoice", u"0000000007"_qs, PaymentType::credit, foundInvoice(PaymentType::debit, InvoiceStatus::paid),
            Language::english, State::linked, u"Linked to invoice 0000000007"_qs, u"Debit invoice · Paid"_qs},
        {"paid sales invoice, bg", u"0000000007"_qs, PaymentType::credit, foundInvoice(PaymentType::debit, InvoiceStatus::paid),
            Language::bulgarian, State::linked, u"Свързано с фактура 0000000007"_qs, u"Дебитна фактура · Платена"_qs},
        {"overdue purchase invoice", u"0000000007"_qs, PaymentType::credit, foundInvoice(PaymentType::credit, InvoiceStatus::overdue),
            Language::bulgarian, State::linked, u"Свързано с фактура 0000000007"_qs, u"Кредитна фактура · Просрочена"_qs},
    };
    for (const Case& c : cases) {
        // All rows share the same three checks, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        const OriginalInvoiceBannerContent content = originalInvoiceBannerContent(c.number, c.type, c.found, c.language);
        EXPECT_EQ(content.state, c.state);
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.text, c.text);
    }
}

class CountingLookup final : public OriginalInvoiceLookup {
public:
    QList<QString> asked;
    bool fail = false;
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString number) override
    {
        asked.append(number);
        if (fail)
            throw StateError(u"offline"_qs);
        // The answer ignores the number asked for, so tests may rely on its outcome but not on its
        // invoice number.
        co_return foundInvoice(PaymentType::debit, InvoiceStatus::sent);
    }
};

TEST(OriginalInvoiceBannerTest, ANumberIsLookedUpOnceAndFailuresCountAsNotFound)
{
    CountingLookup invoices;
    OriginalInvoiceBannerLookup banner(invoices);
    // Three calls with a leading space must leave a single entry, already trimmed, in the list of
    // numbers asked.
    for (int repaint = 0; repaint < 3; ++repaint)
        runTask(banner.resolve(u" 0000000007"_qs));
    EXPECT_EQ(invoices.asked, QList<QString>{u"0000000007"_qs});
    // This stops the test when there is no answer, because the next line dereferences it. The
    // trailing space checks that reading an answer trims as well.
    ASSERT_TRUE(banner.answerFor(u"0000000007 "_qs));
    EXPECT_EQ(banner.answerFor(u"0000000007"_qs)->outcome, InvoiceNumberLookup::Outcome::found);
    EXPECT_FALSE(banner.answerFor(u"0000000008"_qs)) << "nothing known for another number";

    // Failure is switched on only after the first number has its answer. A new number is then
    // needed to reach the source again, and its exception must come back as notFound. The count of
    // 2 is one look-up for each number, the failed one included.
    invoices.fail = true;
    const InvoiceNumberLookup failed = runTask(banner.resolve(u"0000000008"_qs));
    EXPECT_EQ(failed.outcome, InvoiceNumberLookup::Outcome::notFound);
    EXPECT_EQ(banner.lookupsMade(), 2);
}

} // namespace
} // namespace quorvane
