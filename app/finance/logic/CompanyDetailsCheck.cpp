/*
 * Decides whether a finance document names both parties well enough to print, and words what is
 * missing. Text checks feed findMissingPdfCompanyFields, whose result drives both the dialog gate
 * in ensureCompanyDetailsComplete and the paragraph and banner texts. The gate is a coroutine that
 * returns true only when nothing is missing or the user chose to generate anyway. It waits on the
 * surface, so it checks again afterwards that the answer still applies.
 */
#include "finance/logic/CompanyDetailsCheck.h"

#include "core/util/RoutingCountries.h"

#include <QRegularExpression>
#include <QSet>

namespace quorvane {

namespace {

// Entries must be lower case, because isMeaningfulPartyText lowers the text before the lookup. The
// whole text has to match: "N/A" is a placeholder, "NA Trading" is not.
const QSet<QString>& placeholderTexts()
{
    static const QSet<QString> texts = {u"-"_qs, u"—"_qs, u"n/a"_qs, u"na"_qs, u"null"_qs, u"unknown"_qs,
        u"client name"_qs, u"company name"_qs, u"your company"_qs, u"our company"_qs, u"име на фирмата"_qs,
        u"име на клиента"_qs};
    return texts;
}

// Country words an address field is often filled with instead of an address.
const QSet<QString>& countryOnlyWords()
{
    // Built once, on the first call, and kept for the life of the process. The fixed words add
    // names in Bulgarian and English to whatever the routing table holds; duplicates collapse in
    // the set.
    static const QSet<QString> words = [] {
        QSet<QString> out = {u"bg"_qs, u"bgr"_qs, u"bulgaria"_qs, u"българия"_qs, u"de"_qs, u"germany"_qs,
            u"германия"_qs, u"at"_qs, u"austria"_qs, u"австрия"_qs, u"ro"_qs, u"romania"_qs, u"румъния"_qs, u"gr"_qs,
            u"greece"_qs, u"гърция"_qs, u"nl"_qs, u"netherlands"_qs, u"нидерландия"_qs};
        for (const RoutingCountry& country : routingCountries()) {
            out.insert(country.name.toLower());
            out.insert(country.iso2.toLower());
            out.insert(country.iso3.toLower());
        }
        return out;
    }();
    return words;
}

// Both kinds of note share the client fields and differ only in the member holding their number,
// so the caller passes that in. The values are matched by position, so their order must follow the
// fields of DocumentCounterparty.
template <class Note>
DocumentCounterparty noteCounterparty(const Note& note, const QString& number)
{
    return {number, note.clientName, note.clientAddress, note.clientVatNumber, note.clientEik};
}

// One line for one party, with its missing fields in the order they were found, or an empty string
// when that party lacks nothing. Callers test for empty to leave the line out.
QString partyLine(const IncompleteDocumentDetails& document, FinancialPdfCompanyParty party, Language language)
{
    QStringList labels;
    for (const MissingPdfCompanyField& m : document.missing)
        if (m.party == party)
            labels.append(enumLabel(m.field, language));
    if (labels.isEmpty())
        return {};
    const TextPair title = party == FinancialPdfCompanyParty::ownCompany ? TextPair{"Your company", "Вашата фирма"}
                                                                         : TextPair{"Customer / supplier", "Клиент / доставчик"};
    return title.pick(language) + u": "_qs + labels.join(u", "_qs);
}

} // namespace

DocumentCounterparty documentCounterparty(const Invoice& invoice)
{
    return {invoice.invoiceNumber, invoice.clientName, invoice.clientAddress, invoice.clientVatNumber, invoice.clientEik};
}

DocumentCounterparty documentCounterparty(const CreditNote& note)
{
    return noteCounterparty(note, note.creditNoteNumber);
}

DocumentCounterparty documentCounterparty(const DebitNote& note)
{
    return noteCounterparty(note, note.debitNoteNumber);
}

// An absent value is treated as empty text, so null, blanks and placeholders all count as missing.
bool isMeaningfulPartyText(const std::optional<QString>& text)
{
    const QString value = text.value_or(QString()).trimmed().toLower();
    return !value.isEmpty() && !placeholderTexts().contains(value);
}

bool isMeaningfulAddress(const std::optional<QString>& text)
{
    // Also rules out an absent value, which makes the dereference of text below valid.
    if (!isMeaningfulPartyText(text))
        return false;
    static const QRegularExpression separators(u"[\\s,.;]+"_qs);
    // Runs of blanks, commas, dots and semicolons become one space, so "Bulgaria." turns into
    // "bulgaria" and is rejected as a bare country.
    const QString normalised = text->trimmed().toLower().replace(separators, u" "_qs).trimmed();
    if (countryOnlyWords().contains(normalised))
        return false;
    // At least four characters must remain without spaces: "a, 12" leaves "a12" and fails, "str 1"
    // leaves "str1" and passes.
    return QString(normalised).remove(QLatin1Char(' ')).size() > 3;
}

// Fields come out in a fixed order, own company before counterparty, and the texts shown to the
// user keep it. An empty result means the document is complete.
std::vector<MissingPdfCompanyField> findMissingPdfCompanyFields(const std::optional<CompanyProfile>& profile,
    const DocumentCounterparty& counterparty, bool includeOwnCompany)
{
    using P = FinancialPdfCompanyParty;
    using F = FinancialPdfCompanyField;
    std::vector<MissingPdfCompanyField> out;
    if (includeOwnCompany) {
        // Placeholder profiles stand in before the real one is loaded: their values print nothing real.
        const bool unusable = !profile || profile->id == u"temp"_qs || profile->id == u"default"_qs;
        // unusable is tested first in each condition, so an absent profile is never dereferenced
        // and all three own fields are reported.
        if (unusable || !isMeaningfulPartyText(profile->companyName))
            out.push_back({P::ownCompany, F::name});
        if (unusable || !isMeaningfulAddress(profile->address))
            out.push_back({P::ownCompany, F::address});
        if (unusable || !isMeaningfulPartyText(profile->vatNumber))
            out.push_back({P::ownCompany, F::vatNumber});
    }
    if (!isMeaningfulPartyText(counterparty.clientName))
        out.push_back({P::counterparty, F::name});
    if (!isMeaningfulAddress(counterparty.clientAddress))
        out.push_back({P::counterparty, F::address});
    // Either identifier is enough for the counterparty, whereas the own company is asked for its
    // VAT number.
    if (!isMeaningfulPartyText(counterparty.clientVatNumber) && !isMeaningfulPartyText(counterparty.clientEik))
        out.push_back({P::counterparty, F::taxIdentifier});
    return out;
}

// Up to three lines: the document number if there is one, then a line for each party that lacks
// something.
QString incompleteDocumentParagraph(const IncompleteDocumentDetails& document, Language language)
{
    QStringList lines;
    if (const QString number = document.counterparty.documentNumber.value_or(QString()); !number.isEmpty())
        lines.append(number);
    for (const auto party : {FinancialPdfCompanyParty::ownCompany, FinancialPdfCompanyParty::counterparty})
        if (const QString line = partyLine(document, party, language); !line.isEmpty())
            lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

// The parameters are taken by value because the coroutine reads them after it has been suspended.
// An empty stillWanted means the caller never withdraws the request.
QCoro::Task<bool> ensureCompanyDetailsComplete(std::optional<CompanyProfile> profile,
    std::shared_ptr<CompanyDetailsCheckSurface> surface, QList<DocumentCounterparty> counterparties,
    std::function<bool()> stillWanted)
{
    const auto wanted = [&] { return !stillWanted || stillWanted(); };
    if (!surface->mounted() || !wanted())
        co_return false;
    // Taken before the dialog opens, so that an answer given after the session has changed can be
    // recognised and dropped.
    const quint64 generation = surface->sessionGeneration();
    QList<IncompleteDocumentDetails> incomplete;
    for (const DocumentCounterparty& counterparty : counterparties)
        if (auto missing = findMissingPdfCompanyFields(profile, counterparty); !missing.empty())
            incomplete.append({counterparty, std::move(missing)});
    if (incomplete.isEmpty())
        co_return true;

    // Tasks are named before the wait: GCC 12 destroys the temporaries of an awaited expression twice.
    auto asking = surface->showDialog(incomplete);
    // No choice at all compares unequal to both edit and generate, so it ends in false with no
    // message.
    const std::optional<CompanyDetailsDialogChoice> choice = co_await std::move(asking);
    if (!surface->mounted() || surface->sessionGeneration() != generation || !wanted())
        co_return false;
    if (choice == CompanyDetailsDialogChoice::edit) {
        // The settings hold only the own company's details. When just counterparties are
        // incomplete they are not opened, and the hint is shown instead, as it is when opening
        // fails.
        const bool ownMissing = std::any_of(incomplete.begin(), incomplete.end(), [](const IncompleteDocumentDetails& d) {
            return std::any_of(d.missing.begin(), d.missing.end(),
                [](const MissingPdfCompanyField& m) { return m.party == FinancialPdfCompanyParty::ownCompany; });
        });
        bool opened = false;
        if (ownMissing) {
            auto editing = surface->openCompanySettings();
            opened = co_await std::move(editing);
        }
        if (!opened)
            surface->showMessage(kCompanyDetailsEditorHint.pick(surface->language()));
    }
    // Choosing edit gives false even if the settings opened.
    co_return choice == CompanyDetailsDialogChoice::generate;
}

QString companyDetailsBannerText(const std::vector<MissingPdfCompanyField>& missing, Language language)
{
    if (missing.empty())
        return {};
    // The counterparty stays empty because partyLine reads only the missing fields.
    const IncompleteDocumentDetails document{{}, missing};
    QStringList lines{TextPair{"Company details are incomplete", "Непълни фирмени данни"}.pick(language)};
    for (const auto party : {FinancialPdfCompanyParty::ownCompany, FinancialPdfCompanyParty::counterparty})
        if (const QString line = partyLine(document, party, language); !line.isEmpty())
            lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvane
