/*
 * Presents credit and debit notes as invoice rows and as analytics documents, matches documents
 * against a search text, and spreads tax and totals over document lines. A search text is
 * normalised first, then turned into one FinanceSearch whose derived forms and caches serve the
 * documents tested with it. For analytics, the payment type index is built from the invoices
 * first, so that a note can take over the payment type of its original invoice;
 * effectivePaymentType and owedShareOf then read that result. Line gross amounts build on the line
 * taxes, index by index.
 */
#include "finance/api/FinanceDocuments.h"

#include "core/runtime/AppErrors.h"
#include "core/util/NumberText.h"
#include "core/util/PlateNumbers.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvane {

namespace {

// A missing text and one of nothing but white space both come back empty, so callers need a single
// isEmpty test.
QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Builds up to four lines: kind word, reason, notes, original number. The first two are joined
// even when empty, so the reason stays on the second line; blank notes or a blank number add no
// line.
QString noteNotesText(const QString& kindWord, const QString& reason, const std::optional<QString>& notes,
    const std::optional<QString>& originalNumber)
{
    QStringList parts{kindWord, reason};
    if (const QString n = trimmedOrEmpty(notes); !n.isEmpty())
        parts.append(n);
    if (const QString o = trimmedOrEmpty(originalNumber); !o.isEmpty())
        parts.append(u"Original invoice: "_qs + o);
    return parts.join(u'\n');
}

// The lenient counterpart of noteRatesForPrinting: values go through parseLooseDouble and are not
// required to be JSON numbers. Anything but an object gives no map, while an empty object gives an
// empty one.
std::optional<QMap<QString, double>> ratesAsReals(const std::optional<Json>& rates)
{
    if (!rates || !rates->is_object())
        return std::nullopt;
    QMap<QString, double> out;
    for (auto it = rates->begin(); it != rates->end(); ++it)
        out.insert(QString::fromStdString(it.key()), parseLooseDouble(*it));
    return out;
}

// Serves both note types. What differs between them (number, due date, payment type) comes in as
// arguments, and the rest is read from fields they share. The prefix makes the row id recognisable
// to financeDocumentKindFromId, and a note without an id uses its number instead. Fields assigned
// after copyNoteIntoInvoice take precedence over whatever that call puts there.
template <typename Note>
Invoice noteView(const Note& note, const QString& prefix, const QString& number, const QString& kindWord,
    Instant dueDate, PaymentType paymentType)
{
    Invoice row;
    row.id = prefix + note.id.value_or(number);
    row.invoiceNumber = number;
    row.issueDate = note.issueDate;
    row.dueDate = dueDate;
    row.paymentTermStartDate = note.paymentTermStartDate;
    copyNoteIntoInvoice(row, note);
    row.notes = noteNotesText(kindWord, note.reason, note.notes, note.originalInvoiceNumber);
    row.paymentType = paymentType;
    row.createdAt = note.createdAt;
    row.updatedAt = note.updatedAt;
    row.exchangeRates = ratesAsReals(note.exchangeRates);
    return row;
}

QString normalisedInvoiceNumber(const std::optional<QString>& number)
{
    return number ? normaliseFinanceSearchText(*number) : QString();
}

// Unlike noteView, this leaves the id empty when the note has none, and adds no prefix, since the
// kind is carried in its own field. The note itself is kept in `document`, where
// sourceHasTaxOverride later looks for its tax override.
template <typename Note>
FinanceAnalyticsDocument analyticsOf(const Note& note, const QString& number, std::optional<Instant> due,
    PaymentType paymentType, FinancialDocumentType kind, const InvoicePaymentTypeIndex& index)
{
    FinanceAnalyticsDocument doc;
    doc.id = note.id.value_or(QString());
    doc.number = number;
    doc.issueDate = note.issueDate;
    doc.dueDate = due;
    doc.clientName = note.clientName;
    doc.paymentType = paymentType;
    doc.status = enumName(note.status);
    doc.subtotal = note.subtotal();
    doc.tax = note.taxAmount();
    doc.total = note.payableTotal();
    doc.taxRate = note.taxRate;
    doc.currency = note.currency;
    doc.exchangeRates = note.exchangeRates;
    doc.kind = kind;
    doc.items = note.items;
    doc.document = note;
    // The key must be normalised exactly as indexInvoicePaymentTypes does it. The source type is
    // set only when the index holds a single payment type for the number; with none or several the
    // original is ambiguous, and the note's own type stands.
    if (const QString key = normalisedInvoiceNumber(note.originalInvoiceNumber); !key.isEmpty()) {
        const auto hit = index.constFind(key);
        if (hit != index.constEnd() && hit->size() == 1)
            doc.sourcePaymentType = *hit->begin();
    }
    return doc;
}

// The shortest text that reads back as the number, whole numbers with ".0" (1200 -> "1200.0").
QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Infinities and NaN have no decimal point either, hence the isfinite test. A text in exponent
    // form is left as it is, because ".0" after an exponent would not read back as a number.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_qs;
    return text;
}

// Whether the text differs from its normalised form by more than letter case: blanks around it,
// a run of white space, or white space other than a blank.
bool needsNormalising(QStringView text)
{
    // front() and back() need a text that is not empty; matches returns early for an empty one.
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (c != u' ' || blank)
                return true;
            blank = true;
        } else {
            blank = false;
        }
    }
    return false;
}

// `search` is normalised already; most texts are too, up to letter case, and are then searched
// without a copy.
bool matches(QStringView text, const QString& search)
{
    if (text.isEmpty())
        return false;
    if (!needsNormalising(text))
        return text.contains(search, Qt::CaseInsensitive);
    return normaliseFinanceSearchText(text).contains(search);
}

// A QString converts equally well to a view and to an optional, so without this overload such
// calls would be ambiguous.
bool matches(const QString& text, const QString& search)
{
    return matches(QStringView(text), search);
}

bool matches(const std::optional<QString>& text, const QString& search)
{
    return text && matches(QStringView(*text), search);
}

// The blanks, dashes and dots that plate texts may carry between their characters.
bool separatesPlateCharacters(QChar c)
{
    // U+FEFF, the zero width no-break space, is not white space to isSpace and so is named
    // separately.
    return c.isSpace() || c == u'-' || c == u'.' || c == QChar(0xFEFF);
}

// Whether `digits` occur in the text in order, with nothing but plate separators between them.
bool containsAcrossSeparators(QStringView text, QStringView digits)
{
    // Tries each start at which enough characters remain. For digits "1234" the text "12-34"
    // matches, while "12a34" does not, as a letter ends the attempt. `digits` must not be empty
    // because of front(); lineMatchesPlate checks that before calling.
    for (qsizetype start = 0; start + digits.size() <= text.size(); ++start) {
        if (text[start] != digits.front())
            continue;
        qsizetype matched = 0;
        for (qsizetype j = start; j < text.size() && matched < digits.size(); ++j) {
            if (text[j] == digits[matched])
                ++matched;
            else if (!separatesPlateCharacters(text[j]))
                break;
        }
        if (matched == digits.size())
            return true;
    }
    return false;
}

// Whether `text` can be a part of a day written in one of the forms dateMatches compares
// (2025-03-10, 10.03.2025, 10 mar 2025): each of its characters, at some place in a form, is a
// digit where the form has one and the form's own character elsewhere.
bool fitsDateForm(QStringView text)
{
    // In these patterns a '0' stands for a digit and other characters stand for themselves. The
    // month names are lower case like the normalised search text, and must agree with what
    // dateMatches writes.
    static const QStringList forms = [] {
        QStringList out{u"0000-00-00"_qs, u"00.00.0000"_qs};
        for (const char* month : {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"})
            out.append(u"00 "_qs + QString::fromLatin1(month) + u" 0000"_qs);
        return out;
    }();
    for (const QString& form : forms) {
        // Slides the text along the form: "mar 2" fits "00 mar 0000" from position 3. This tests
        // shape alone, so "99" passes although no day has that number; dateMatches then decides on
        // the real date.
        for (qsizetype start = 0; start + text.size() <= form.size(); ++start) {
            bool fits = true;
            for (qsizetype i = 0; i < text.size() && fits; ++i) {
                const QChar wanted = form[start + i];
                // isDigit also accepts digits of other scripts, which the ASCII digits of the form
                // are not meant to match, hence the limit of 128.
                fits = wanted == u'0' ? text[i].isDigit() && text[i].unicode() < 128 : text[i] == wanted;
            }
            if (fits)
                return true;
        }
    }
    return false;
}

// What a search text can match at all, worked out once per search.
struct FinanceSearch {
    // Must stay declared before `plate`, whose initialiser reads it: members are initialised in
    // order of declaration. The caches further down are filled from const methods without a lock,
    // so one object must not be shared between threads.
    QString text;
    QString plate;
    // No plate can hold a character outside these (a plate is one to three of the letters, three
    // to six digits and up to three of the letters again).
    bool plateImpossible = false;
    // The plate's longest run of digits: a line can hold the plate only where it holds these.
    QString plateDigits;
    // The three written forms of each day met, lower case, one per line: documents share days.
    mutable QHash<qint64, QString> dayTexts;
    // Whether each amount met, as a decimal text, holds the search text: amounts repeat.
    mutable QHash<quint64, bool> amountHits;

    bool amountMatches(double value) const
    {
        // Keyed by bit pattern and not by value: this keeps 0.0 and -0.0 apart and lets a NaN find
        // its own entry, which comparison by value would not.
        const quint64 bits = std::bit_cast<quint64>(value);
        auto it = amountHits.constFind(bits);
        if (it == amountHits.constEnd())
            it = amountHits.insert(bits, decimalText(value).contains(text));
        return *it;
    }
    // Only texts made of these characters can be inside a date or a decimal text.
    bool mayMatchDate = false;
    // The letters allowed for this are those of an exponent and of an infinity. An empty text
    // passes too, as all_of holds for an empty range.
    bool mayMatchNumber = false;

    // Expects a text already put through normaliseFinanceSearchText and does not repeat that step.
    // The flags let documentMatches skip whole groups of comparisons that cannot succeed.
    explicit FinanceSearch(QString normalised) : text(std::move(normalised)), plate(normalizePlateNumber(text))
    {
        static const QString numberCharacters = u"0123456789.e+-inf"_qs;
        mayMatchDate = fitsDateForm(text);
        mayMatchNumber = std::all_of(text.begin(), text.end(), [](QChar c) { return numberCharacters.contains(c); });
        static const QString plateCharacters = u"ABCEHKMOPTXY0123456789"_qs;
        plateImpossible = !std::all_of(plate.begin(), plate.end(), [](QChar c) { return plateCharacters.contains(c); });
        QString run;
        // Finds the longest run of digits; of equally long runs the first is kept because the
        // comparison is strict. The plate form "12AB345" gives "345", and one without digits
        // leaves plateDigits empty, which turns the digit check off.
        for (const QChar c : plate) {
            if (c.isDigit()) {
                run.append(c);
                if (run.size() > plateDigits.size())
                    plateDigits = run;
            } else {
                run.clear();
            }
        }
    }
};

bool dateMatches(const Instant& value, const FinanceSearch& query)
{
    const QDate day = value.toDateTime().date();
    auto it = query.dayTexts.find(day.toJulianDay());
    if (it == query.dayTexts.end()) {
        static const QLocale english = QLocale::c();
        // Line breaks separate the forms, and a normalised search text contains none, so a match
        // cannot run from one form into the next. The C locale keeps month names English whatever
        // the user's locale, and toLower brings them to the case of the search text.
        it = query.dayTexts.insert(day.toJulianDay(),
            (day.toString(u"yyyy-MM-dd"_qs) + u'\n' + day.toString(u"dd.MM.yyyy"_qs) + u'\n'
                + english.toString(day, u"dd MMM yyyy"_qs)).toLower());
    }
    return it->contains(query.text);
}

// Part of a plate is enough, but it has to lie within one extracted plate, not across two
// neighbouring ones.
bool anyPlateContains(QStringView text, const QString& plate)
{
    for (const QString& found : extractPlateNumbers(text)) {
        if (found.contains(plate))
            return true;
    }
    return false;
}

// The plates of the description, or of the vehicle text when the description names none. Every
// plate found in a text is a part of the text's normalised form, so a text whose normalised form
// lacks the plate is not searched for plates.
bool lineMatchesPlate(const InvoiceLineItem& line, const FinanceSearch& query)
{
    // An empty plate form accepts the line, so a document with at least one line then matches.
    // financeSearchForms reports this case through matchesBeyondTexts.
    const QString& plate = query.plate;
    if (plate.isEmpty())
        return true;
    if (query.plateImpossible)
        return false;
    // A scan for the digits comes before the costlier normalising and plate extraction. Without
    // digits in the query it filters nothing, and the full tests below decide.
    const bool inDescription = query.plateDigits.isEmpty() || containsAcrossSeparators(line.description, query.plateDigits);
    const bool inVehicle = line.vehicle && !line.vehicle->isEmpty()
        && (query.plateDigits.isEmpty() || containsAcrossSeparators(*line.vehicle, query.plateDigits));
    if (!inDescription && !inVehicle)
        return false;
    // A description that holds plates settles the matter: a hit accepts the line, and plates
    // without a hit reject it whatever the vehicle says. The vehicle text counts only when no
    // plate is found in the description. Both branches keep to this; the second one tests the
    // vehicle's normalised form first, so that extraction runs only where it could matter.
    if (inDescription && normalizePlateNumber(line.description).contains(plate)) {
        const QStringList plates = extractPlateNumbers(line.description);
        for (const QString& found : plates) {
            if (found.contains(plate))
                return true;
        }
        if (!plates.isEmpty())
            return false;
    } else if (!line.vehicle || line.vehicle->isEmpty() || !normalizePlateNumber(*line.vehicle).contains(plate)
               || !extractPlateNumbers(line.description).isEmpty()) {
        return false;
    }
    return line.vehicle && !line.vehicle->isEmpty() && anyPlateContains(*line.vehicle, plate);
}

// Any single hit accepts the document, so the order of tests affects cost and not the result. The
// fields and amounts compared here need to stay in step with financeDocumentSearchTexts, which
// hands out the same ones as data.
bool documentMatches(const Invoice& d, const FinanceSearch& query)
{
    const QString& search = query.text;
    if (matches(d.invoiceNumber, search) || matches(d.clientName, search) || matches(d.clientEmail, search)
        || matches(d.clientAddress, search) || matches(d.clientVatNumber, search)
        || matches(d.clientPhoneNumber, search) || matches(d.iban, search) || matches(d.fleet, search)
        || matches(d.notes, search) || matches(d.paymentTerms, search) || matches(d.purchaseOrderNumber, search)
        || matches(d.currency, search) || matches(enumName(d.status), search)
        || matches(enumName(d.paymentType), search) || matches(documentKindLabel(d), search)
        || matches(noteOriginalInvoiceNumber(d), search))
        return true;
    // The search text is looked for inside the kind name, so "inv" or "invoices" finds each
    // invoice. The plural has to be listed because the label tested above is singular.
    switch (documentKind(d)) {
    case FinanceDocumentTableType::invoice:
        if (u"invoice"_qs.contains(search) || u"invoices"_qs.contains(search))
            return true;
        break;
    case FinanceDocumentTableType::debitNote:
        if (u"debit note"_qs.contains(search) || u"debit notes"_qs.contains(search))
            return true;
        break;
    case FinanceDocumentTableType::creditNote:
        if (u"credit note"_qs.contains(search) || u"credit notes"_qs.contains(search))
            return true;
        break;
    }
    if (query.mayMatchDate && (dateMatches(d.issueDate, query) || dateMatches(d.dueDate, query)))
        return true;
    for (const InvoiceLineItem& line : d.items) {
        if (lineMatchesPlate(line, query))
            return true;
        if (matches(line.itemType, search) || matches(line.description, search) || matches(line.notes, search)
            || (query.mayMatchNumber && (query.amountMatches(line.quantity) || query.amountMatches(line.unitPrice))))
            return true;
    }
    if (!query.mayMatchNumber)
        return false;
    const double subtotal = d.subtotal();
    const double tax = d.taxAmount();
    // An override replaces the sum of subtotal and tax, so only the amount actually payable is
    // searchable, not the sum it displaced.
    const double payable = d.totalAmountOverride ? *d.totalAmountOverride : subtotal + tax;
    return query.amountMatches(subtotal) || query.amountMatches(payable) || query.amountMatches(tax);
}

} // namespace

// A credit note may lack a due date and a payment type: the issue date and `credit` take their
// place. The analytics variant applies the same default type but leaves a missing due date empty.
Invoice creditNoteAsInvoiceView(const CreditNote& note)
{
    return noteView(note, u"credit-note:"_qs, note.creditNoteNumber, u"Credit Note"_qs,
        note.dueDate.value_or(note.issueDate), note.paymentType.value_or(PaymentType::credit));
}

Invoice debitNoteAsInvoiceView(const DebitNote& note)
{
    return noteView(note, u"debit-note:"_qs, note.debitNoteNumber, u"Debit Note"_qs, note.dueDate, note.paymentType);
}

// Reads back the prefixes that noteView puts on row ids, so the literals must change together. An
// id without a known prefix, or no id, counts as an invoice.
FinanceDocumentTableType financeDocumentKindFromId(const std::optional<QString>& id)
{
    if (id && id->startsWith(u"debit-note:"_qs))
        return FinanceDocumentTableType::debitNote;
    if (id && id->startsWith(u"credit-note:"_qs))
        return FinanceDocumentTableType::creditNote;
    return FinanceDocumentTableType::invoice;
}

QString documentKindLabel(const Invoice& row)
{
    switch (documentKind(row)) {
    case FinanceDocumentTableType::debitNote: return u"Debit Note"_qs;
    case FinanceDocumentTableType::creditNote: return u"Credit Note"_qs;
    case FinanceDocumentTableType::invoice: break;
    }
    return u"Invoice"_qs;
}

// For display. Searching uses the overload without a language, so matches on the label do not
// depend on the language chosen.
QString documentKindLabel(const Invoice& row, Language language)
{
    switch (documentKind(row)) {
    case FinanceDocumentTableType::debitNote: return TextPair{"Debit Note", "Дебитно известие"}.pick(language);
    case FinanceDocumentTableType::creditNote: return TextPair{"Credit Note", "Кредитно известие"}.pick(language);
    case FinanceDocumentTableType::invoice: break;
    }
    return TextPair{"Invoice", "Фактура"}.pick(language);
}

// On note rows the purchase order field is read as the number of the original invoice; on other
// rows it has its ordinary meaning and nothing is returned.
std::optional<QString> noteOriginalInvoiceNumber(const Invoice& row)
{
    if (!isNoteRow(row))
        return std::nullopt;
    const QString number = trimmedOrEmpty(row.purchaseOrderNumber);
    return number.isEmpty() ? std::nullopt : std::optional(number);
}

// Takes the first usable value in the order VAT number, EIK, name, so a blank VAT number beside
// EIK "123" gives the key "123". The name needs no trimming here because normalising drops outer
// blanks. Without a usable value there is no key, which keeps unnamed suppliers from sharing an
// empty one.
std::optional<QString> supplierKey(const std::optional<QString>& vatNumber, const std::optional<QString>& eik,
    const std::optional<QString>& name)
{
    QString chosen = trimmedOrEmpty(vatNumber);
    if (chosen.isEmpty())
        chosen = trimmedOrEmpty(eik);
    if (chosen.isEmpty())
        chosen = name.value_or(QString());
    const QString key = normaliseFinanceSearchText(chosen);
    return key.isEmpty() ? std::nullopt : std::optional(key);
}

// Converts through the enum's name, so it relies on both enums spelling a status alike. A name
// InvoiceStatus lacks becomes draft.
InvoiceStatus invoiceStatusOfNote(DocumentStatus status)
{
    return enumFromName<InvoiceStatus>(enumName(status)).value_or(InvoiceStatus::draft);
}

std::optional<Json> financeNoteExchangeRates(const std::optional<Json>& rates)
{
    if (!rates || !rates->is_object())
        return std::nullopt;
    return rates;
}

// Strict where ratesAsReals is lenient: one value that is not a JSON number throws ArgumentError
// naming its key, so a printed document cannot carry a guessed rate.
std::optional<QMap<QString, double>> noteRatesForPrinting(const std::optional<Json>& rates)
{
    const auto view = financeNoteExchangeRates(rates);
    if (!view)
        return std::nullopt;
    QMap<QString, double> out;
    for (auto it = view->begin(); it != view->end(); ++it) {
        if (!it->is_number())
            throw ArgumentError(u"The exchange rate of "_qs + QString::fromStdString(it.key()) + u" is not a number"_qs);
        out.insert(QString::fromStdString(it.key()), it->get<double>());
    }
    return out;
}

// Collects the payment types per normalised invoice number. Numbers differing only in case or
// blanks share an entry, and blank numbers are left out so that they cannot link unrelated
// documents.
InvoicePaymentTypeIndex indexInvoicePaymentTypes(const QList<Invoice>& invoices)
{
    InvoicePaymentTypeIndex index;
    for (const Invoice& invoice : invoices) {
        const QString key = normalisedInvoiceNumber(invoice.invoiceNumber);
        if (!key.isEmpty())
            index[key].insert(invoice.paymentType);
    }
    return index;
}

// Scales an amount, for instance a line's, to the part still owed. With a total of 120 and an open
// balance of 30, an amount of 60 gives 60 * (30 / 120) = 15. An invoice without a known open
// balance counts in full.
double owedShareOf(const FinanceAnalyticsDocument& document, double amount)
{
    switch (document.kind) {
    case FinancialDocumentType::invoice:
        if (!document.openBalance)
            return amount;
        // Guards the division below.
        if (document.total == 0)
            return 0;
        // An overpaid invoice has a negative balance, which is taken as zero so that it does not
        // reduce what other documents owe.
        return amount * (std::max(*document.openBalance, 0.0) / document.total);
    case FinancialDocumentType::debitNote:
        // Counts in full only when no single source payment type was found for the note.
        return document.sourcePaymentType ? 0 : amount;
    case FinancialDocumentType::creditNote:
        return 0;
    }
    return amount;
}

FinanceAnalyticsDocument analyticsDocumentOf(const CreditNote& note, const InvoicePaymentTypeIndex& index)
{
    return analyticsOf(note, note.creditNoteNumber, note.dueDate, note.paymentType.value_or(PaymentType::credit),
        FinancialDocumentType::creditNote, index);
}

FinanceAnalyticsDocument analyticsDocumentOf(const DebitNote& note, const InvoicePaymentTypeIndex& index)
{
    return analyticsOf(note, note.debitNoteNumber, note.dueDate, note.paymentType, FinancialDocumentType::debitNote, index);
}

// Returns distinct ids in the order first seen. Rows where the column is missing, null or an empty
// string are passed over, and input that is not an array gives an empty list.
QList<QString> noteIdsFromLineRows(const Json& rows, const char* noteIdColumn)
{
    QList<QString> ids;
    if (!rows.is_array())
        return ids;
    for (const Json& row : rows) {
        const auto it = row.find(noteIdColumn);
        if (it == row.end() || it->is_null())
            continue;
        // A value that is not a string is taken as its JSON text, so the number 42 and the string
        // "42" give the same id.
        const QString id = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Lower-cases the text and reduces white space to single blanks between words: "  Ab \t C "
// becomes "ab c". needsNormalising must flag whatever this changes apart from letter case, or
// matches would search an unprepared text.
QString normaliseFinanceSearchText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // A blank is only remembered here and written before the next visible character, so
            // leading and trailing white space leaves no trace.
            blank = !out.isEmpty();
            continue;
        }
        if (blank) {
            out.append(u' ');
            blank = false;
        }
        out.append(c.toLower());
    }
    return out;
}

// Builds the same FinanceSearch as the filter does, so both agree on the derived forms. When
// matchesBeyondTexts is set, a document can match even though none of the texts or plates from
// financeDocumentSearchTexts contains the search.
FinanceSearchForms financeSearchForms(QStringView searchText)
{
    const FinanceSearch query(normaliseFinanceSearchText(searchText));
    FinanceSearchForms forms;
    forms.text = query.text;
    forms.plate = query.plate;
    forms.plateImpossible = query.plateImpossible;
    // A plate form of nothing but separators lets every line through. An amount's decimal text is
    // among the document's texts.
    forms.matchesBeyondTexts = query.mayMatchDate || query.plate.isEmpty();
    // The kind names are not among a document's texts in their plural form. A search for "note"
    // sets the flag, since "debit note" contains it.
    for (const char* kindName : {"invoice", "invoices", "debit note", "debit notes", "credit note", "credit notes"})
        forms.matchesBeyondTexts = forms.matchesBeyondTexts || QString::fromLatin1(kindName).contains(query.text);
    return forms;
}

// Dates are not included; they are covered by matchesBeyondTexts.
FinanceDocumentSearchTexts financeDocumentSearchTexts(const Invoice& d)
{
    FinanceDocumentSearchTexts out;
    const auto add = [&out](const std::optional<QString>& text) {
        if (text && !text->isEmpty())
            out.texts.append(normaliseFinanceSearchText(*text));
    };
    for (const std::optional<QString>& text : {std::optional<QString>(d.invoiceNumber), std::optional<QString>(d.clientName),
             d.clientEmail, d.clientAddress, d.clientVatNumber, d.clientPhoneNumber, d.iban, d.fleet, d.notes, d.paymentTerms,
             d.purchaseOrderNumber, std::optional<QString>(d.currency), std::optional<QString>(enumName(d.status)),
             std::optional<QString>(enumName(d.paymentType)), std::optional<QString>(documentKindLabel(d)),
             noteOriginalInvoiceNumber(d)})
        add(text);
    for (const InvoiceLineItem& line : d.items) {
        add(line.itemType);
        add(line.description);
        add(line.notes);
        add(decimalText(line.quantity));
        add(decimalText(line.unitPrice));
        // These are normalised whole texts, not extracted plates. A hit here is necessary for a
        // plate match but does not prove one: lineMatchesPlate also wants the hit inside an
        // extracted plate and lets the description's plates outrank the vehicle.
        out.plates.append(normalizePlateNumber(line.description));
        if (line.vehicle)
            out.plates.append(normalizePlateNumber(*line.vehicle));
    }
    // The amounts as documentMatches compares them.
    const double subtotal = d.subtotal();
    const double tax = d.taxAmount();
    for (const double amount : {subtotal, d.totalAmountOverride ? *d.totalAmountOverride : subtotal + tax, tax})
        add(decimalText(amount));
    out.texts.removeDuplicates();
    return out;
}

// The text must already be normalised; an upper-case letter left in it could not match the
// lower-cased forms. The derived forms are worked out anew on each call, so
// filterDocumentsBySearch is the better choice for a list.
bool documentMatchesSearch(const Invoice& document, const QString& normalisedSearch)
{
    return documentMatches(document, FinanceSearch(normalisedSearch));
}

// Keeps the order of the documents. A blank search returns the whole list, and one query object is
// shared by the loop so its date and amount caches pay off.
QList<Invoice> filterDocumentsBySearch(const QList<Invoice>& documents, const QString& searchText)
{
    QString search = normaliseFinanceSearchText(searchText);
    if (search.isEmpty())
        return documents;
    const FinanceSearch query(std::move(search));
    QList<Invoice> kept;
    for (const Invoice& document : documents) {
        if (documentMatches(document, query))
            kept.append(document);
    }
    return kept;
}

// Takes the first run of digits as the days: "45 days, 2% in 10" gives 45. Missing terms, terms
// without digits and a number too large for int fall back to 30.
int paymentTermDays(const std::optional<QString>& paymentTerms)
{
    static const QRegularExpression digits(u"\\d+"_qs);
    if (!paymentTerms)
        return 30;
    const QRegularExpressionMatch match = digits.match(*paymentTerms);
    if (!match.hasMatch())
        return 30;
    bool ok = false;
    const int days = match.captured().toInt(&ok);
    return ok ? days : 30;
}

QString isoDatePart(const Instant& date)
{
    return sofiaCalendarDay(date).toString(Qt::ISODate);
}

// The original invoice's type outranks the note's own, so the `credit` default of a credit note
// applies only if no single source type was found.
PaymentType effectivePaymentType(const FinanceAnalyticsDocument& document)
{
    return document.sourcePaymentType.value_or(document.paymentType);
}

// Accepts both spellings, in any letter case and with outer blanks. An empty status counts as not
// cancelled.
bool isNotCancelledStatus(const QString& status)
{
    const QString trimmed = status.trimmed();
    return trimmed.compare(QStringLiteral("cancelled"), Qt::CaseInsensitive) != 0
        && trimmed.compare(QStringLiteral("canceled"), Qt::CaseInsensitive) != 0;
}

bool isAnalyticsRelevant(const FinanceAnalyticsDocument& document)
{
    if (!isNotCancelledStatus(document.status))
        return false;
    // The exclusion and proforma flags exist on invoices alone, so a note that is not cancelled is
    // relevant. Both the stored type and the kind must say invoice before the flags are read.
    if (const auto* invoice = std::get_if<Invoice>(&document.document); invoice && document.kind == FinancialDocumentType::invoice)
        return !invoice->excludeFromAnalytics && !invoice->isProforma;
    return true;
}

// The kind keeps equal ids of different kinds apart: id "7" gives "invoice:7" and "debitNote:7".
// These prefixes are not those of noteView, so financeDocumentKindFromId does not recognise such a
// key as a note.
QString documentKey(const FinanceAnalyticsDocument& document)
{
    const char* kind = document.kind == FinancialDocumentType::creditNote ? "creditNote"
        : document.kind == FinancialDocumentType::debitNote            ? "debitNote"
                                                                        : "invoice";
    return QString::fromLatin1(kind) + u':' + document.id;
}

namespace {

// Amounts closer to zero than this are treated as rounding noise of double arithmetic.
constexpr double kLineTolerance = 1e-7;

// The lambda is compiled for each document type the variant can hold, so a type added there needs
// a taxAmountOverride too.
bool sourceHasTaxOverride(const FinanceAnalyticsDocument& document)
{
    return std::visit([](const auto& source) { return source.taxAmountOverride.has_value(); }, document.document);
}

} // namespace

// Returns one tax per line in line order, adding up to the document's tax within the tolerance.
// Lines with a tax of their own lead to a correction of the remainder; otherwise the document's
// tax is shared by net amount, with a separate path for nets that cancel out.
QList<double> lineTaxAmounts(const FinanceAnalyticsDocument& document)
{
    const QList<InvoiceLineItem>& lines = document.items;
    QList<double> taxes;
    if (lines.isEmpty())
        return taxes;
    taxes.reserve(lines.size());
    const bool anyOwn = std::any_of(lines.begin(), lines.end(), [](const InvoiceLineItem& line) { return line.hasOwnTax(); });
    if (anyOwn) {
        double sum = 0;
        for (const InvoiceLineItem& line : lines) {
            taxes.append(line.taxAmount(document.taxRate));
            sum += taxes.back();
        }
        // What the line taxes miss of the document's tax goes to the lines without their own tax,
        // by net amount. If the sum is 45 and the document says 49, lines of net 50 and 150
        // receive 1 and 3 more.
        const double difference = document.tax - sum;
        if (difference == 0 || std::abs(difference) < kLineTolerance)
            return taxes;
        QList<qsizetype> adjustable;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].hasOwnTax())
                adjustable.append(i);
        }
        // When each line states its own tax there is no other place for the difference, so all of
        // them share it.
        if (adjustable.isEmpty()) {
            for (qsizetype i = 0; i < lines.size(); ++i)
                adjustable.append(i);
        }
        double weights = 0;
        for (const qsizetype i : adjustable)
            weights += lines[i].netAmount();
        // Weights that cancel out would mean dividing by nearly zero, so the difference is then
        // split evenly.
        for (const qsizetype i : adjustable) {
            taxes[i] += std::abs(weights) > kLineTolerance ? difference * (lines[i].netAmount() / weights)
                                                           : difference / double(adjustable.size());
        }
        return taxes;
    }
    double netSum = 0;
    for (const InvoiceLineItem& line : lines)
        netSum += line.netAmount();
    // Signed nets keep the direction of a line: with a tax of 20 and nets of 120 and -20, the
    // taxes are 24 and -4.
    if (std::abs(netSum) > kLineTolerance) {
        for (const InvoiceLineItem& line : lines)
            taxes.append(document.tax * line.netAmount() / netSum);
        return taxes;
    }
    // The nets cancel out here, as with 100 and -100, so they cannot serve as weights. The taxes
    // at the document's rate are kept if they already add up to its tax.
    double atRate = 0;
    for (const InvoiceLineItem& line : lines) {
        taxes.append(line.taxAmount(document.taxRate));
        atRate += taxes.back();
    }
    const double gap = std::abs(atRate - document.tax);
    // An overridden tax is not derived from the rate, so it is split evenly even if the sums
    // happen to agree: 6 over three lines gives 2 each.
    if (!sourceHasTaxOverride(document) && (gap == 0 || gap < kLineTolerance))
        return taxes;
    const double even = document.tax / double(lines.size());
    for (double& tax : taxes)
        tax = even;
    return taxes;
}

// Gross per line is net plus tax plus a share of whatever the total holds beyond subtotal and tax.
// With nets of 80 and 20, taxes of 16 and 4 and a total of 125, the rest of 5 splits into 4 and 1,
// giving 100 and 25.
QList<double> lineAmounts(const FinanceAnalyticsDocument& document)
{
    const QList<InvoiceLineItem>& lines = document.items;
    const QList<double> taxes = lineTaxAmounts(document);
    // Absolute nets make the weights non-negative and add up to 1, even where positive and
    // negative lines cancel out. If the nets are all zero, the lines share evenly.
    double base = 0;
    for (const InvoiceLineItem& line : lines)
        base += std::abs(line.netAmount());
    const double rest = document.total - document.subtotal - document.tax;
    QList<double> gross;
    gross.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double net = lines[i].netAmount();
        const double weight = base > 0 ? std::abs(net) / base : 1.0 / double(lines.size());
        gross.append(net + taxes[i] + rest * weight);
    }
    return gross;
}

// Tells whether a line's gross can differ from its net times total / subtotal. Without own taxes
// or a rest, a net of 30 out of 100 with a total of 120 is simply 36, the same as lineAmounts
// gives.
bool needsLineAllocation(const FinanceAnalyticsDocument& document)
{
    if (std::any_of(document.items.begin(), document.items.end(), [](const InvoiceLineItem& line) { return line.hasOwnTax(); }))
        return true;
    if (std::abs(document.total - document.subtotal - document.tax) > kLineTolerance)
        return true;
    // With a subtotal of zero that ratio does not exist, so the lines must be allocated one by
    // one.
    return document.subtotal == 0;
}

} // namespace quorvane
