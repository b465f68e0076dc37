/*
 * Turns a note's original invoice number, payment type and look-up answer into the localised title
 * and text of its link banner. originalInvoiceBannerContent keeps no state and tests its cases in
 * a fixed order: no number, no answer yet, nothing usable found, linked. The answer comes from
 * OriginalInvoiceBannerLookup, which remembers one answer for one trimmed number. resolve has to
 * finish for a number before answerFor yields anything for it; until then the content stays in its
 * loading state.
 */
#include "finance/notes/OriginalInvoiceBanner.h"

#include "core/runtime/OwnerGone.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <exception>

namespace quorvane {

namespace {

namespace bannerTexts {
// The pieces are joined by plain concatenation, so each carries the blanks it needs at its own
// ends.
constexpr TextPair beforeWord{" does not exist in the app yet. This ", " все още не съществува в приложението. Това "};
constexpr TextPair afterWord{
    " will be saved as an unlinked document. Revenue/expense dashboard calculations may be wrong until the original "
    "invoice is imported or linked.",
    " ще бъде запазено като несвързан документ. Изчисленията на приходите/разходите в таблото може да са неточни, "
    "докато оригиналната фактура не бъде импортирана или свързана."};
constexpr TextPair noOriginal{"No original invoice entered", "Не е въведена оригинална фактура"};
constexpr TextPair classifiedDebit{"Classified as a debit/sales adjustment.", "Класифицирано като корекция на дебит/продажба."};
constexpr TextPair classifiedCredit{"Classified as a credit/purchase adjustment.", "Класифицирано като корекция на кредит/покупка."};
constexpr TextPair classifyMissing{"Choose a payment type so the note can be classified correctly.",
    "Изберете вид плащане, за да бъде известието класифицирано правилно."};
constexpr TextPair notFoundBefore{"Original invoice ", "Оригиналната фактура "};
constexpr TextPair linkedTo{"Linked to invoice ", "Свързано с фактура "};
constexpr TextPair invoiceSeparator{" invoice · ", " фактура · "};
} // namespace bannerTexts

} // namespace

QString originalInvoiceNotFoundText(const QString& number, const QString& documentWord, Language language)
{
    return financeSharedTexts::invoice.pick(language) + number + bannerTexts::beforeWord.pick(language) + documentWord
        + bannerTexts::afterWord.pick(language);
}

QString unlinkedNoteClassificationText(std::optional<PaymentType> paymentType, Language language)
{
    if (!paymentType)
        return bannerTexts::classifyMissing.pick(language);
    // A type other than debit takes the credit wording; a missing type was answered above, so the
    // dereference is valid.
    return (*paymentType == PaymentType::debit ? bannerTexts::classifiedDebit : bannerTexts::classifiedCredit).pick(language);
}

QString linkedInvoiceKindLabel(PaymentType paymentType, Language language)
{
    static constexpr TextPair debit{"Debit", "Дебитна"};
    static constexpr TextPair credit{"Credit", "Кредитна"};
    return (paymentType == PaymentType::debit ? debit : credit).pick(language);
}

QString linkedInvoiceStatusLabel(InvoiceStatus status, Language language)
{
    switch (status) {
    case InvoiceStatus::draft: return TextPair{"Draft", "Чернова"}.pick(language);
    case InvoiceStatus::sent: return TextPair{"Sent", "Изпратена"}.pick(language);
    case InvoiceStatus::received: return TextPair{"Received", "Получена"}.pick(language);
    case InvoiceStatus::paid: return TextPair{"Paid", "Платена"}.pick(language);
    case InvoiceStatus::overdue: return TextPair{"Overdue", "Просрочена"}.pick(language);
    case InvoiceStatus::cancelled: return TextPair{"Cancelled", "Анулирана"}.pick(language);
    }
    // The switch has no default, so a compiler that checks enum switches can point out a status
    // added later. A value outside the cases ends here with an empty label.
    return QString();
}

OriginalInvoiceBannerContent originalInvoiceBannerContent(const std::optional<QString>& originalInvoiceNumber,
    std::optional<PaymentType> paymentType, const std::optional<InvoiceNumberLookup>& found, Language language)
{
    using State = OriginalInvoiceBannerContent::State;
    // A missing number and one made of blanks both become empty here and count as unlinked.
    const QString number = originalInvoiceNumber.value_or(QString()).trimmed();
    if (number.isEmpty())
        return {State::unlinked, bannerTexts::noOriginal.pick(language), unlinkedNoteClassificationText(paymentType, language)};
    if (!found)
        return {State::loading, QString(), QString()};
    // Both tests are needed: an ambiguous answer fails the first, and the second guards the
    // dereference below.
    if (found->outcome != InvoiceNumberLookup::Outcome::found || !found->invoice) {
        return {State::notFound,
            bannerTexts::notFoundBefore.pick(language) + number + financeSharedTexts::notFoundAfter.pick(language),
            originalInvoiceNotFoundText(number, financeSharedTexts::note.pick(language), language)};
    }
    const Invoice& invoice = *found->invoice;
    // The title shows the number stored on the invoice, not the one typed. A paid debit invoice
    // A-1 gives "Linked to invoice A-1" and "Debit invoice · Paid".
    return {State::linked, bannerTexts::linkedTo.pick(language) + invoice.invoiceNumber,
        linkedInvoiceKindLabel(invoice.paymentType, language) + bannerTexts::invoiceSeparator.pick(language)
            + linkedInvoiceStatusLabel(invoice.status, language)};
}

QCoro::Task<InvoiceNumberLookup> OriginalInvoiceBannerLookup::resolve(QString number)
{
    const QString trimmed = number.trimmed();
    // A failed look-up is remembered too, as a default answer, so it is not repeated until the
    // number changes. A second call made while the first still runs finds no answer and starts its
    // own look-up.
    if (m_answer && trimmed == m_number)
        co_return *m_answer;
    m_number = trimmed;
    // Cleared before the coroutine suspends, so that answerFor cannot return the previous number's
    // invoice under the new number.
    m_answer.reset();
    // If "A" takes generation 1 and "B" takes 2, a late answer for "A" still goes to its own
    // caller but is not stored over that of "B".
    const std::uint64_t generation = ++m_generation;
    ++m_lookups;
    // Taken before the await because this object may be destroyed during it; no member may be
    // touched afterwards until the ticket has been checked.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    InvoiceNumberLookup answer;
    try {
        answer = co_await m_lookup.findByNumber(trimmed);
    } catch (const std::exception&) {
        answer = InvoiceNumberLookup{};
    }
    // The banner that holds this look-up closed meanwhile.
    if (!alive)
        throw OwnerGoneError();
    if (generation == m_generation)
        m_answer = answer;
    co_return answer;
}

const std::optional<InvoiceNumberLookup>& OriginalInvoiceBannerLookup::answerFor(const QString& number) const
{
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::optional<InvoiceNumberLookup> none;
    return number.trimmed() == m_number ? m_answer : none;
}

} // namespace quorvane
