// The two parties of a read work order put right by the labels of the document's own text:
// Bulgarian "ОТ:"/"ДО:" orders, English and Dutch/German address labels, client and service
// provider signature blocks, and the charter orders of one large forwarder, whose letterhead the
// model tends to take for the addressee.

#include "extraction/TripReplyParsing.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// With Unicode properties on, \s also takes a no-break space and \b treats Cyrillic letters as
// word characters. The Bulgarian labels and names below depend on this.
constexpr auto kUnicode = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kPlain = QRegularExpression::CaseInsensitiveOption;

// The lookahead requires the end of the text, a blank or punctuation right after the form, so "АД"
// at the start of a longer word does not count. A closing quote there also blocks the match, which
// is why callers strip outer quotes first.
const QString kLegalForms = u"(?:B\\.?V\\.?|N\\.?V\\.?|LTD\\.?|LIMITED|GMBH|OOD|ЕООД|ООД|АД)(?=$|[\\s,.;])"_s;

std::optional<QString> nameOf(const std::optional<TripOcrParty>& party)
{
    return party ? nonBlankTrimmed(party->name) : std::nullopt;
}

// The contact person, e-mail, phone and address stay empty. A party renamed from a label must not
// keep the details of the company it replaces.
TripOcrParty namedParty(const QString& name)
{
    TripOcrParty party;
    party.name = name;
    return party;
}

// Edits the caller's string in place and returns the same string for chaining.
QString& removeQuoteRuns(QString& text)
{
    static const QRegularExpression quotes(u"[\"“”„'`]+"_s);
    return text.remove(quotes);
}

// Stricter than normaliseCompanyForCompare, since blanks and punctuation go too: "Alfa B.V." and
// "ALFA BV" both become "alfabv". It is meant for exact equality, not for containment.
QString compactCompanyKey(const QString& name)
{
    static const QRegularExpression noise(u"[\\s\"“”„'`.,:;()\\-]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return name.toLower().remove(noise);
}

bool hasLegalFormSuffix(const std::optional<QString>& name)
{
    static const QRegularExpression form(kLegalForms, kUnicode);
    return !isBlank(name) && form.match(*name).hasMatch();
}

// Only the two ends are touched; quotes inside the name are left to removeQuoteRuns. The second
// trim takes the blanks that stood just inside the quotes.
QString stripOuterQuotes(const QString& text)
{
    static const QRegularExpression outer(u"^[\"“”„']+|[\"“”„']+$"_s);
    return text.trimmed().remove(outer).trimmed();
}

// Cuts from the Dutch attention mark to the end, so "Alfa B.V. t.a.v. Planning" becomes "Alfa
// B.V.". A blank has to precede the mark.
QString& removeAttentionTail(QString& text)
{
    static const QRegularExpression attention(u"\\s+t\\.?a\\.?v\\.?:?.*$"_s, kPlain);
    return text.remove(attention);
}

// Keeps the whole label line, unlike cleanLabelCompany, which cuts after the legal form. Blanks
// are collapsed last because removing quotes can leave two in a row. A value with nothing left
// counts as no label at all.
std::optional<QString> normaliseLabelValue(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    static const QRegularExpression blanks(u"\\s{2,}"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString text = stripOuterQuotes(*value);
    removeQuoteRuns(text);
    removeAttentionTail(text);
    text = text.replace(blanks, u" "_s).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> cleanLabelCompany(const QString& value)
{
    // The lazy prefix ends the match at the first legal form, so "Alfa Trans B.V., Rotterdam"
    // gives "Alfa Trans B.V.".
    static const QRegularExpression upToForm(u"^(.+?"_s + kLegalForms + u")"_s, kUnicode);
    static const QRegularExpression blanks(u"\\s{2,}"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression bv(u"\\bB\\.V$"_s, kPlain);
    static const QRegularExpression nv(u"\\bN\\.V$"_s, kPlain);
    QString text = stripOuterQuotes(value);
    removeAttentionTail(text);
    // A text without a legal form is kept whole, so a result does not prove that a company was
    // found. Callers that need such proof ask hasLegalFormSuffix.
    if (const QRegularExpressionMatch match = upToForm.match(text); match.hasMatch())
        text = match.captured(1);
    text = text.replace(blanks, u" "_s).trimmed();
    text = removeQuoteRuns(text).trimmed();
    // A cut can end before the last dot: "Alfa B.V, Rotterdam" yields "Alfa B.V", completed here
    // to "Alfa B.V.". The form without dots, "BV", is left as written.
    text.replace(bv, u"B.V."_s);
    text.replace(nv, u"N.V."_s);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Takes a value only when the label opens a line and has a colon. The blanks after the colon may
// include a line break, so "ОТ:" with the name on the next line is read as well. The label goes
// into the pattern as it stands, so it must not contain characters with a regex meaning.
std::optional<QString> lineLabelValue(const QString& context, const QString& label)
{
    const QRegularExpression pattern(u"(?:^|\\n)\\s*"_s + label + u"\\s*:\\s*([^\\n]+)"_s, kUnicode);
    const QRegularExpressionMatch match = pattern.match(context);
    if (!match.hasMatch())
        return std::nullopt;
    return nonBlankTrimmed(stripOuterQuotes(match.captured(1)));
}

// The colon is optional here: "CARRIER Alfa B.V." works, as does the name on the line below the
// label. Labels are tried in list order, not in the order of the text, and for each one just its
// first match is looked at.
std::optional<QString> firstLabelValue(const QString& context, const QStringList& labels)
{
    for (const QString& label : labels) {
        const QRegularExpression pattern(u"(?:^|\\n)\\s*"_s + label + u"(?:\\s*:|\\s+)([^\\n]+)"_s, kUnicode);
        const QRegularExpressionMatch match = pattern.match(context);
        if (!match.hasMatch())
            continue;
        // A label whose value is nothing but quotes or blanks does not end the search; the next
        // label gets its turn.
        const QString value = stripOuterQuotes(match.captured(1)).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

const QStringList& supplierLabels()
{
    // The order is a priority: with "CLIENT: Alfa" printed above "FROM: Beta", the answer is Beta.
    static const QStringList labels{
        u"FROM"_s, u"ISSUED BY"_s, u"ORDERED BY"_s, u"SUPPLIER"_s, u"FORWARDER"_s, u"CLIENT"_s, u"CUSTOMER"_s};
    return labels;
}

const QStringList& recipientLabels()
{
    // Matching ignores case but does not equate "AE" with "Ä", so both spellings are listed.
    static const QStringList labels{u"TO"_s, u"AAN"_s, u"FOR"_s, u"CARRIER"_s, u"RECIPIENT"_s, u"CONSIGNEE"_s,
        u"SHIPPER"_s, u"EMPFAENGER"_s, u"EMPFÄNGER"_s, u"FRACHTFUEHRER"_s, u"FRACHTFÜHRER"_s};
    return labels;
}

// Tries the Bulgarian label first, then the list, then "AN", and normalises whichever value is
// found so that it can be compared with names and shown in notes.
std::optional<QString> recipientLabelValue(const QString& context)
{
    std::optional<QString> value = lineLabelValue(context, u"ДО"_s);
    if (!value)
        value = firstLabelValue(context, recipientLabels());
    // "An" is a recipient only with its colon: "An der Autobahn 5" is a street.
    if (!value)
        value = lineLabelValue(context, u"AN"_s);
    return normaliseLabelValue(value);
}

// The pattern must have the company in its first capture group.
std::optional<QString> matchedCompany(const QString& context, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(context);
    if (!match.hasMatch())
        return std::nullopt;
    return cleanLabelCompany(match.captured(1));
}

// Unlike lineLabelValue, the label may stand anywhere in a line, and the value is cut after its
// legal form.
std::optional<QString> labelledCompany(const QString& context, const QString& label)
{
    return matchedCompany(context, QRegularExpression(label + u"\\s*:\\s*([^\\n]+)"_s, kUnicode));
}

// Reads the company of the first unloading stop in the text. The party corrections use it to
// recognise a name that the model took from a stop instead of from the letterhead.
std::optional<QString> unloadingCompanyFromText(const QString& context)
{
    static const QRegularExpression unloading(u"Разтоварване\\s*:?\\s*([^\\n]+)"_s, kUnicode);
    const QRegularExpressionMatch match = unloading.match(context);
    if (!match.hasMatch() || match.captured(1).trimmed().isEmpty())
        return std::nullopt;
    return cleanLabelCompany(match.captured(1));
}

// Looks for the addressee among the first eight lines that are not blank. The first line holding a
// legal form wins.
std::optional<QString> addressedCompanyFromHeader(const QString& context)
{
    int taken = 0;
    for (const QString& raw : context.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (++taken > 8)
            break;
        // The regarding line ends the address block. A company named in it or after it is not the
        // addressee, so the search gives up instead of going on.
        if (line.toLower().contains(u"относно"_s))
            return std::nullopt;
        const std::optional<QString> company = cleanLabelCompany(line);
        if (!isBlank(company) && hasLegalFormSuffix(company))
            return normaliseLabelValue(company);
    }
    return std::nullopt;
}

bool isMainfreightDocument(const QString& context)
{
    // Normalising turns line breaks into single blanks, so a marker split over two lines, such as
    // "CHARTER" above "ORDER", is still found.
    const QString text = normaliseCompanyForCompare(context);
    if (!text.contains(u"mainfreight"_s))
        return false;
    // The forwarder's name alone is not enough, as it can occur in papers of other issuers. One of
    // these phrases has to be there too.
    for (const QString& marker :
        {u"charter order"_s, u"charter assignment"_s, u"mft nlinvoice"_s, u"uw contactpersoon bij mainfreight"_s}) {
        if (text.contains(marker))
            return true;
    }
    return false;
}

// Finds who issued the order from wording other than the from/to labels. The candidates are ranked
// by their order in the list, and one without a legal form is passed over.
std::optional<QString> issuerFromDocumentContext(const QString& context)
{
    static const QRegularExpression contact(u"(?:^|\\n)\\s*Uw\\s+contactpersoon\\s+bij\\s+([^\\n]+)"_s, kUnicode);
    static const QRegularExpression charter(u"(?:^|\\n)\\s*CHARTER\\s+ASSIGNMENT\\s+for\\s+([^\\n]+)"_s, kUnicode);
    static const QRegularExpression forwarder(u"\\b(Mainfreight(?:\\s+[A-Za-z]+)*\\s+B\\.?V\\.?)\\b"_s, kUnicode);
    for (const std::optional<QString>& candidate : {matchedCompany(context, contact),
             labelledCompany(context, u"Данни за фактура"_s), labelledCompany(context, u"Адрес за кореспонденция"_s),
             matchedCompany(context, charter)}) {
        if (hasLegalFormSuffix(candidate))
            return candidate;
    }
    if (isMainfreightDocument(context)) {
        // The closing \b cannot match between the last dot of "B.V." and a blank, so the capture
        // stops at "B.V". cleanLabelCompany then puts the dot back.
        if (const QRegularExpressionMatch match = forwarder.match(context); match.hasMatch())
            return cleanLabelCompany(match.captured(1));
    }
    return std::nullopt;
}

bool hasMainfreightEmail(const std::optional<TripOcrParty>& party)
{
    if (!party || !party->email)
        return false;
    const QString email = party->email->toLower();
    return email.contains(u'@') && email.contains(u"mainfreight"_s);
}

// Takes the name from the document and the contact person from the model's party. The e-mail is
// carried over only if both it and the issuer's name belong to the forwarder; phone and address
// stay empty.
TripOcrParty issuerPartyFromContext(const std::optional<TripOcrParty>& reply, const QString& issuer)
{
    TripOcrParty party = namedParty(issuer);
    if (reply) {
        party.contactPerson = reply->contactPerson;
        if (hasMainfreightEmail(reply) && normaliseCompanyForCompare(issuer).contains(u"mainfreight"_s))
            party.email = reply->email;
    }
    return party;
}

QString quoted(const QString& text)
{
    return u"\""_s + text + u"\""_s;
}

// (client, service provider) of a CLIENT / SERVICE PROVIDER signature block.
std::optional<std::pair<QString, QString>> findContractRoles(const QString& context)
{
    // Covers two columns flattened into lines: both headings on one line, then both companies on
    // the next. In "Company: Alfa Ltd   Company: Beta OOD" the lazy first group stops at the
    // second label, giving "Alfa Ltd" and "Beta OOD".
    static const QRegularExpression sideBySide(
        u"(?:^|\\n)\\s*(?:CLIENT|ВЪЗЛОЖИТЕЛ)\\s*:\\s*(?:SERVICE\\s*PROVIDER|ИЗПЪЛНИТЕЛ)\\s*:\\s*\\n\\s*(?:Company|Фирма)\\s*:\\s*([^\\n]+?)\\s+(?:Company|Фирма)\\s*:\\s*([^\\n]+)"_s,
        kUnicode | QRegularExpression::MultilineOption);
    // Covers blocks printed one below the other, with up to four lines of other text, such as an
    // address, between the client's company and the provider's heading.
    static const QRegularExpression stacked(
        u"(?:^|\\n)\\s*(?:CLIENT|ВЪЗЛОЖИТЕЛ)\\s*:\\s*\\n\\s*(?:Company|Фирма)\\s*:\\s*([^\\n]+)\\n(?:[^\\n]*\\n){0,4}?\\s*(?:SERVICE\\s*PROVIDER|ИЗПЪЛНИТЕЛ)\\s*:\\s*\\n\\s*(?:Company|Фирма)\\s*:\\s*([^\\n]+)"_s,
        kUnicode | QRegularExpression::MultilineOption);
    // A company line can run on into the signatory: "Alfa Ltd Name: ..." is cut to "Alfa Ltd".
    static const QRegularExpression nameLabel(u"\\s+(?:Name|Име)\\s*:.*$"_s, kPlain);
    QRegularExpressionMatch match = sideBySide.match(context);
    if (!match.hasMatch())
        match = stacked.match(context);
    if (!match.hasMatch())
        return std::nullopt;
    const auto cut = [](QString text) { return text.remove(nameLabel).trimmed(); };
    return std::pair{cut(match.captured(1)), cut(match.captured(2))};
}

} // namespace

// Tests the model's supplier against the document's labels, from the strongest evidence to the
// weakest: the Bulgarian pair, the other from/to labels, then the issuer found in the context. The
// first rule that applies decides and adds a note; if none applies, the supplier is returned
// unchanged.
std::optional<TripOcrParty> correctSupplierParty(const std::optional<TripOcrParty>& supplier, const QString& context,
    QStringList& notes)
{
    const std::optional<QString> from = lineLabelValue(context, u"ОТ"_s);
    const std::optional<QString> to = lineLabelValue(context, u"ДО"_s);
    const std::optional<QString> fromEn = firstLabelValue(context, supplierLabels());
    const std::optional<QString> toEn = firstLabelValue(context, recipientLabels());
    const std::optional<QString> name = nameOf(supplier);

    // The supplier bears the addressee's name, so it is certainly on the wrong side. Without "ОТ:"
    // nothing tells who the right one is, and an empty supplier is preferred to a wrong one.
    if (to && name && isSameCompanyName(*name, *to)) {
        if (!from) {
            notes << u"OCR selected recipient-side ДО party "_s + quoted(*name) + u" as supplier; leaving supplier empty."_s;
            return std::nullopt;
        }
        notes << u"Bulgarian ОТ/ДО labels indicate supplier-side party "_s + quoted(*from) + u"; using it instead of "
                 "recipient-side "_s + quoted(*name) + u"."_s;
        return namedParty(*from);
    }
    // Both labels are required before an empty supplier is filled in. A lone "ОТ:" line is not
    // taken as proof.
    if (from && to && !name) {
        notes << u"Bulgarian ОТ/ДО labels indicate supplier-side party "_s + quoted(*from) + u"; using it as supplier."_s;
        return namedParty(*from);
    }
    const std::optional<QString> issuer = issuerFromDocumentContext(context);
    if (toEn && name && isSameCompanyName(*name, *toEn)) {
        if (!fromEn && !issuer) {
            notes << u"OCR selected recipient-side To/Carrier/Consignee party "_s + quoted(*name)
                    + u" as supplier; leaving supplier empty."_s;
            return std::nullopt;
        }
        // The issuer has a value here, because the case with neither a from label nor an issuer
        // has already returned.
        if (!fromEn) {
            notes << u"OCR selected recipient-side To/Aan party "_s + quoted(*name) + u" as supplier; using issuer-side "
                     "party "_s + quoted(*issuer) + u" from document context."_s;
            return issuerPartyFromContext(supplier, *issuer);
        }
        notes << u"English From/To labels indicate supplier-side party "_s + quoted(*fromEn) + u"; using it instead "
                 "of recipient-side "_s + quoted(*name) + u"."_s;
        return namedParty(*fromEn);
    }
    // A name that differs from the issuer is not enough to overrule the model. It must also be the
    // unloading company, or come with the forwarder's e-mail address, which contradicts the name.
    if (issuer && name && !isSameCompanyName(*name, *issuer)) {
        const std::optional<QString> unloading = unloadingCompanyFromText(context);
        if (unloading && isSameCompanyName(*name, *unloading)) {
            notes << u"OCR selected unloading stop company "_s + quoted(*name) + u" as supplier; using issuer-side "
                     "party "_s + quoted(*issuer) + u" from document context."_s;
            return issuerPartyFromContext(supplier, *issuer);
        }
        if (hasMainfreightEmail(supplier)) {
            notes << u"Document context indicates issuer-side party "_s + quoted(*issuer) + u"; using it instead of "_s
                    + quoted(*name) + u"."_s;
            return issuerPartyFromContext(supplier, *issuer);
        }
    }
    return supplier;
}

// Settles the recipient from the label, the header and the model's answer. An explicit label
// outranks the model's name, and the header is used to replace an unloading company or to fill a
// gap.
std::optional<TripOcrParty> correctRecipientParty(const QString& context, const std::optional<TripOcrParty>& recipient,
    QStringList& notes)
{
    const std::optional<QString> label = recipientLabelValue(context);
    const std::optional<QString> header = addressedCompanyFromHeader(context);
    const std::optional<QString> name = nameOf(recipient);
    if (name && header) {
        const std::optional<QString> unloading = unloadingCompanyFromText(context);
        // The last test matters when the addressed carrier is also the unloading company; the
        // model's party is then right and keeps its details.
        if (unloading && isSameCompanyName(*name, *unloading) && !isSameCompanyName(*name, *header)) {
            notes << u"OCR selected unloading stop company "_s + quoted(*name) + u" as recipient/carrier; using "
                     "addressed carrier "_s + quoted(*header) + u" from document header."_s;
            return namedParty(*header);
        }
    }
    if (name) {
        // When label and name agree, the model's party is returned whole, since a party built from
        // the label would lose the contact details.
        if (!label || isSameCompanyName(*name, *label))
            return recipient;
        notes << u"OCR recipient party "_s + quoted(*name) + u" differs from explicit recipient label "_s
                + quoted(*label) + u"; using explicit label value."_s;
        return namedParty(*label);
    }
    if (label)
        return namedParty(*label);
    if (header)
        return namedParty(*header);
    // Reached with no name, label or header. A party without a name may still hold an e-mail or
    // phone, so it is passed on.
    return recipient;
}

// Exchanges the parties only on evidence from both sides: the supplier matches the recipient
// label, and the recipient is the issuer or uses the forwarder's e-mail. Pairs are returned with
// the recipient first, so returning {supplier, recipient} is the swap.
TripParties swapPartiesByLabels(const QString& context, const std::optional<TripOcrParty>& recipient,
    const std::optional<TripOcrParty>& supplier, QStringList& notes)
{
    const std::optional<QString> label = recipientLabelValue(context);
    const std::optional<QString> s = nameOf(supplier);
    if (!s || !label || !isSameCompanyName(*s, *label))
        return {recipient, supplier};
    const std::optional<QString> issuer = issuerFromDocumentContext(context);
    const std::optional<QString> r = nameOf(recipient);
    if (!((r && issuer && isSameCompanyName(*r, *issuer)) || hasMainfreightEmail(recipient)))
        return {recipient, supplier};
    // The recipient may have qualified by its e-mail alone and have no name, hence the empty
    // default.
    notes << u"OCR swapped supplier/recipient parties; using "_s + quoted(r.value_or(QString())) + u" as supplier and "_s
            + quoted(*s) + u" as recipient based on document labels."_s;
    return {supplier, recipient};
}

// The client places the order and so belongs on the supplier side, while the service provider is
// the carrier and thus the recipient. The parties are exchanged only when the model has them
// exactly the other way round.
TripParties applyContractRoles(const QString& context, const std::optional<TripOcrParty>& recipient,
    const std::optional<TripOcrParty>& supplier, QStringList& notes)
{
    const std::optional<QString> s = nameOf(supplier);
    const std::optional<QString> r = nameOf(recipient);
    if (!s || !r)
        return {recipient, supplier};
    const auto roles = findContractRoles(context);
    if (!roles)
        return {recipient, supplier};
    const QString client = compactCompanyKey(roles->first);
    const QString provider = compactCompanyKey(roles->second);
    // Keys shorter than four characters are too weak to identify a company, and equal keys cannot
    // tell the two sides apart.
    if (client.size() < 4 || provider.size() < 4 || client == provider)
        return {recipient, supplier};
    // Both names must match the opposite role. With client "Alfa Ltd." and provider "Beta O.O.D."
    // the keys are "alfaltd" and "betaood", so supplier "BETA OOD" and recipient "Alfa Ltd" are
    // swapped.
    if (compactCompanyKey(*s) != provider || compactCompanyKey(*r) != client)
        return {recipient, supplier};
    notes << u"The document explicitly labels the client as the ordering party and the service provider as the "
             "carrier; corrected their OCR roles."_s;
    return {supplier, recipient};
}

// A supplier corrected from a label may have nothing but a name. If the model had put that same
// company in the recipient's place, the details it read there are used to fill the gaps.
std::optional<TripOcrParty> mergeSameCompanyDetails(const std::optional<TripOcrParty>& replyRecipient,
    const std::optional<TripOcrParty>& supplier)
{
    const std::optional<QString> r = nameOf(replyRecipient);
    const std::optional<QString> s = nameOf(supplier);
    if (!r || !s || !isSameCompanyName(*r, *s))
        return supplier;
    // The supplier's own value wins, and a blank text counts as missing, so it does not hide a
    // filled one.
    const auto pick = [](const std::optional<QString>& own, const std::optional<QString>& other) {
        if (const std::optional<QString> value = nonBlankTrimmed(own))
            return value;
        return nonBlankTrimmed(other);
    };
    TripOcrParty merged;
    merged.name = supplier->name;
    merged.contactPerson = pick(supplier->contactPerson, replyRecipient->contactPerson);
    merged.email = pick(supplier->email, replyRecipient->email);
    merged.phone = pick(supplier->phone, replyRecipient->phone);
    merged.address = pick(supplier->address, replyRecipient->address);
    return merged;
}

} // namespace quorvane
