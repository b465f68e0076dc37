// The readers of the model's invoice answers, case by case: amounts, rates, dates, currencies,
// the JSON in the answer's text, the draft's checks, the folding of line items and the parties.

#include "extraction/InvoiceFieldReading.h"
#include "extraction/InvoiceLineItems.h"
#include "extraction/InvoicePartyCheck.h"
#include "extraction/InvoicePrompt.h"
#include "extraction/api/InvoiceDraftChecks.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Cuts an instant down to its ISO calendar day, so the date tables can hold plain text on both
// sides. An empty optional prints as "none", which lets unreadable dates sit in the same table as
// readable ones.
QString day(const std::optional<Instant>& instant)
{
    return instant ? instant->toDateTime().date().toString(Qt::ISODate) : u"none"_qs;
}

TEST(InvoiceFieldReadingTest, AmountTextsReadLocalNotations)
{
    // With both separators present, the later one is the decimal mark: "1.234,56" is 1234.56. A
    // single separator is read as a decimal mark too, even before three digits, so "1,234" is
    // 1.234 and not 1234. The same separator twice, as in "1.234.567", gives no amount instead of
    // a guess. A no-break space groups digits like an ordinary one, and the upper-case "EUR"
    // suffix is accepted while "eur" is not.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1 234,50 €", 1234.5}, {"€1,234.50", 1234.5}, {"1.234,56", 1234.56}, {"1,5", 1.5}, {"1,234", 1.234},
        {"1.234", 1.234}, {"1.234.567", std::nullopt}, {"1,234,567", std::nullopt}, {"12,50 лв", std::nullopt},
        {"NaN", std::nullopt}, {"Infinity", std::nullopt}, {"", std::nullopt}, {"20%", std::nullopt},
        {"1\u00a0000,5 EUR", 1000.5}, {"-12.5", -12.5}, {"12,50 eur", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseAmountText(QString::fromUtf8(text)), expected) << text;

    // Rounding here works on the binary product with 100, so two amounts that both end in 5 can go
    // different ways.
    EXPECT_EQ(roundedAmountOrNull(Json(10.005)), 10.01) << "1000.5000000000001 rounds up";
    EXPECT_EQ(roundedAmountOrNull(Json(1.005)), 1.0) << "100.49999999999999 rounds down";
    // Text passes through the amount reader first: the lone comma makes it 12.345, which is then
    // rounded to cents.
    EXPECT_EQ(roundedAmountOrNull(Json("12,345")), 12.35);
    // A JSON null stays "no amount" and does not turn into zero, so callers can tell a missing
    // value from a printed 0.
    EXPECT_EQ(roundedAmountOrNull(Json()), std::nullopt);
    // The same 1.005 gives 1.0 from roundedAmountOrNull and 1.01 here, so the two functions cannot
    // stand in for each other.
    EXPECT_EQ(formatFixed2(1.005), u"1.01"_qs) << "the decimal form is rounded, not the binary one";
    // A negative value that rounds to zero loses its sign; otherwise the text would read "-0.00".
    EXPECT_EQ(formatFixed2(-0.001), u"0.00"_qs);
    EXPECT_EQ(formatFixed2(-2.5), u"-2.50"_qs);
    // The rounding carries through both decimals into the whole part, which also gains a digit.
    EXPECT_EQ(formatFixed2(99.995), u"100.00"_qs);
}

TEST(InvoiceFieldReadingTest, TaxRateFromTheAnswerOrFromItsAmounts)
{
    // A rate in the answer wins, including an explicit 0 as a number or text, even where the
    // amounts would give 20. Only a missing or null rate is worked out from the amounts: 200 of
    // 1000 is 20. That derived rate is rounded to a whole percent, so 0.9 of 100 becomes 1, while
    // a stated "9,5" keeps its fraction. Without a net amount to divide by, the rate is 0.
    const std::pair<Json, double> cases[] = {
        {Json{{"taxRate", 20}}, 20},
        {Json{{"taxRate", "20%"}}, 0},
        {Json{{"taxRate", "9,5"}}, 9.5},
        {Json{{"taxRate", nullptr}, {"vatAmount", 200}, {"priceBeforeVat", 1000}}, 20},
        {Json{{"vatAmount", 190}, {"priceBeforeVat", 1000}}, 19},
        {Json{{"vatAmount", 0.9}, {"priceBeforeVat", 100}}, 1},
        {Json{{"vatAmount", 200}}, 0},
        {Json{{"taxRate", 0}, {"vatAmount", 200}, {"priceBeforeVat", 1000}}, 0},
        {Json{{"taxRate", "0"}, {"vatAmount", 200}, {"priceBeforeVat", 1000}}, 0},
    };
    // The dumped reply is printed on failure, since the rows have no names of their own.
    for (const auto& [reply, rate] : cases)
        EXPECT_EQ(readTaxRate(reply), rate) << reply.dump();
}

TEST(InvoiceFieldReadingTest, DatesNameRealCalendarDaysOnly)
{
    // Numeric dates are read day first, so "5/3/24" is 5 March. Two-digit years fall in either
    // century: 24 is 2024 and 51 is 1951. English month names work in full or shortened, in any
    // case and before or after the day, but "Mart" is not one of them. A timestamp keeps just its
    // day.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05", "2024-03-05"}, {"05.03.2024", "2024-03-05"}, {"5/3/24", "2024-03-05"},
        {"5/3/51", "1951-03-05"}, {"13.13.2024", "none"}, {"5 March 2024", "2024-03-05"},
        {"March 5, 2024", "2024-03-05"}, {"mar 5 2024", "2024-03-05"}, {"5 Mart 2024", "none"},
        {"2024-03-05T10:30:00Z", "2024-03-05"},
        // A day beyond its month names no day: it is unreadable, never the day after.
        {"31.02.2024", "none"}, {"31.04.2024", "none"}, {"2024-02-30", "none"}, {"31 April 2024", "none"},
        {"29.02.2024", "2024-02-29"}, {"29.02.2023", "none"}, {"", "none"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(day(readInvoiceDate(QString::fromUtf8(text))), QString::fromUtf8(expected)) << text;

    // The fixed clock lies almost three years after the issue date used below, so the check on the
    // due date shows which of the two it is counted from.
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(9, 0), Qt::LocalTime));
    const InvoiceDates dates = readInvoiceDates(Json{{"issueDate", "2024-01-10"}}, now);
    EXPECT_EQ(day(dates.issueDate), u"2024-01-10"_qs);
    // 2592000 seconds are 30 days of 86400 seconds, added to the passed time and not to the issue
    // date.
    EXPECT_EQ(dates.dueDate, now.addSecs(2592000)) << "a missing due date counts from today";
}

TEST(InvoiceFieldReadingTest, StatusNumberAndCurrency)
{
    // Case is ignored but surrounding blanks are not removed, so " paid" is no match. Whatever is
    // not recognised, null included, falls back to draft.
    EXPECT_EQ(mapInvoiceStatus(Json("Paid")), InvoiceStatus::paid);
    EXPECT_EQ(mapInvoiceStatus(Json(" paid")), InvoiceStatus::draft);
    EXPECT_EQ(mapInvoiceStatus(Json("received")), InvoiceStatus::draft);
    EXPECT_EQ(mapInvoiceStatus(Json()), InvoiceStatus::draft);
    // Text is trimmed and keeps its leading zeros, which a conversion to a number would lose. A
    // JSON number is turned into its decimal text.
    EXPECT_EQ(readInvoiceNumber(Json(" 0042 ")), u"0042"_qs);
    EXPECT_EQ(readInvoiceNumber(Json(4512)), u"4512"_qs);

    const QString lev = u"BGN invoices are no longer accepted by OCR import."_qs;
    const QString unknown = u"OCR could not reliably identify the invoice currency."_qs;
    const QString conflict = u"OCR returned conflicting currency information."_qs;
    struct Case {
        Json reply;
        // One field serves both outcomes: the whole currency code when the reply is accepted, or
        // the opening words of the message when it is refused.
        QString accepted; // or the start of the refusal
    };
    // Symbols, words, dotted letters and mixed forms reduce to a code, and the lev is refused in
    // each spelling listed. The detected currencies matter only when they leave out the main one:
    // EUR beside EUR and BGN is accepted, EUR beside USD alone is a conflict, and an empty list is
    // no conflict. That list may also come under the key detected_currencies, as a single string.
    const Case cases[] = {
        {Json{{"currency", "EUR"}}, u"EUR"_qs}, {Json{{"currency", "€"}}, u"EUR"_qs},
        {Json{{"currency", "euro"}}, u"EUR"_qs}, {Json{{"currency", "Euro - EUR"}}, u"EUR"_qs},
        {Json{{"currency", "e.u.r"}}, u"EUR"_qs}, {Json{{"currency", "usd"}}, u"USD"_qs},
        {Json{{"currency", "BGN"}}, lev}, {Json{{"currency", "лв."}}, lev}, {Json{{"currency", "Lev"}}, lev},
        {Json{{"currency", "БЪЛГАРСКИ ЛЕВ"}}, lev}, {Json{{"currency", "US$"}}, unknown}, {Json{{"currency", nullptr}}, unknown},
        {Json{{"currency", "EUR"}, {"detectedCurrencies", Json::array({"EUR", "BGN"})}}, u"EUR"_qs},
        {Json{{"currency", "EUR"}, {"detectedCurrencies", Json::array({"USD"})}}, conflict},
        {Json{{"currency", "EUR"}, {"detected_currencies", "usd"}}, conflict},
        {Json{{"currency", "EUR"}, {"detectedCurrencies", Json::array()}}, u"EUR"_qs},
    };
    for (const Case& c : cases) {
        const CurrencyResolution resolved = resolveInvoiceCurrency(c.reply);
        // Exactly one side is expected to be filled: with no currency, failureMessage must hold a
        // value because it is dereferenced in the other branch. A wrongly refused reply still
        // fails, since its message does not start with the expected code.
        if (resolved.currency)
            EXPECT_EQ(*resolved.currency, c.accepted) << c.reply.dump();
        else
            EXPECT_TRUE(resolved.failureMessage->startsWith(c.accepted)) << c.reply.dump();
    }
}

TEST(InvoiceFieldReadingTest, NotesCarryTheCompanyBlockTheIbanAndTheAmounts)
{
    // The last three arguments are net, total and VAT, but the text prints net, VAT and total.
    // Swapping the last two in a call would compile and print wrong notes.
    EXPECT_EQ(composeInvoiceNotes({}, Json(), Json(), 100, 120, 20),
        u"Price before VAT: 100.00\nVAT Amount: 20.00\nTotal Payment Amount: 120.00"_qs);
    // The IBAN forms a paragraph of its own, parted from the amounts by a blank line.
    EXPECT_EQ(composeInvoiceNotes({}, Json(), Json("BG80 BNBG"), 1, 1.2, 0.2),
        u"IBAN: BG80 BNBG\n\nPrice before VAT: 1.00\nVAT Amount: 0.20\nTotal Payment Amount: 1.20"_qs);
    // A missing role is printed as "Unknown", whereas the missing last argument adds no line at
    // all.
    const QString block = describeDetectedCompanies(u"Trans EOOD"_qs, std::nullopt, u"Alpha GmbH"_qs,
        u"incoming"_qs, std::nullopt);
    EXPECT_EQ(block, u"\n\nCompany Information (AI Detected):\nUser Company: Trans EOOD\nRole: Unknown\nClient "
                     "Company: Alpha GmbH\nInvoice Type: incoming"_qs);
    // The order is the model's own notes, the company block, then the amounts. The block brings
    // its own two leading line breaks, so it is appended directly after the notes.
    EXPECT_EQ(composeInvoiceNotes(block, Json("Paid in part"), Json(), 0, 0, 0),
        u"Paid in part"_qs + block + u"\n\nPrice before VAT: 0.00\nVAT Amount: 0.00\nTotal Payment Amount: 0.00"_qs);
    // A client name alone is not enough for a block; the result is empty and the notes gain no
    // heading.
    EXPECT_EQ(describeDetectedCompanies(std::nullopt, {}, u"Alpha"_qs, {}, {}), QString());
}

TEST(InvoiceExtractionChecksTest, TheJsonIsFoundInFencesProseAndBalancedBraces)
{
    // A fence may carry a json tag in either case or none. Braces inside a string do not count
    // towards the balance, and an escaped quote does not end the string; otherwise the "}" value
    // would cut that object short. Of two objects the first is taken, and an object whose braces
    // never close gives nothing. A null expectation stands for "nothing found".
    const std::pair<const char*, const char*> cases[] = {
        {"{\"a\": 1}", "{\"a\": 1}"},
        {"Here: {\"a\": 1} done", "{\"a\": 1}"},
        {"```json\n{\"a\": 1}\n```", "{\"a\": 1}"},
        {"```\n{\"a\": 2}\n```", "{\"a\": 2}"},
        {"```JSON\n{\"a\": 3}\n```", "{\"a\": 3}"},
        {"x {\"a\": \"}\", \"b\": \"\\\"\"} y", "{\"a\": \"}\", \"b\": \"\\\"\"}"},
        {"{\"a\": 1} {\"b\": 2}", "{\"a\": 1}"},
        {"{\"items\": [{\"a\": 1}, {\"b\":", nullptr},
        {"no json here", nullptr},
        {"", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<QString> found = extractReplyJson(QString::fromUtf8(text));
        if (expected)
            EXPECT_EQ(found, QString::fromUtf8(expected)) << text;
        else
            EXPECT_FALSE(found.has_value()) << text;
    }

    // The value after each label is trimmed, as the blank after "EOOD" shows. The last line needs
    // no line break to match, and a label that does not occur leaves its field empty.
    const CompanyContextLines lines =
        parseCompanyContextLines(u"USER COMPANY: Trans EOOD \nUSER ROLE: seller\r\nVERIFICATION: vat"_qs);
    EXPECT_EQ(lines.userCompany, u"Trans EOOD"_qs);
    EXPECT_EQ(lines.userRole, std::nullopt) << "a line ended by a carriage return does not match";
    EXPECT_EQ(lines.verification, u"vat"_qs);
    EXPECT_EQ(lines.clientCompany, std::nullopt);
}

TEST(InvoiceExtractionChecksTest, MeaningfulDataChecksAndClassification)
{
    // Zero amounts and an empty item list count as no data, so a reply made of nothing but
    // defaults is not taken for an invoice.
    EXPECT_FALSE(hasMeaningfulInvoiceData(Json{{"totalPaymentAmount", 0}, {"items", Json::array()}}));
    EXPECT_TRUE(hasMeaningfulInvoiceData(Json{{"totalPaymentAmount", 0}, {"iban", "DE89"}}));
    EXPECT_TRUE(hasMeaningfulInvoiceData(Json{{"vatAmount", "12.5"}}));
    EXPECT_TRUE(hasMeaningfulInvoiceData(Json{{"totalPaymentAmount", "NaN"}})) << "not a number is not zero";
    EXPECT_FALSE(hasMeaningfulInvoiceData(Json{{"totalPaymentAmount", " 0.0 "}, {"invoiceNumber", "  "}}));
    // This check reads text more strictly than parseAmountText, which accepts a dot for grouping
    // before a decimal comma.
    EXPECT_FALSE(hasMeaningfulInvoiceData(Json{{"vatAmount", "1.234,5"}})) << "no grouping in this test";
    // The presence of an item is enough, even one without any keys.
    EXPECT_TRUE(hasMeaningfulInvoiceData(Json{{"items", Json::array({Json::object()})}}));

    Invoice draft;
    draft.currency = u"bgn"_qs;
    draft.iban = u"DE89 3704 0044 0532 0130 00"_qs;
    // Equal dates raise no warning; further down, a due date one microsecond earlier does.
    draft.issueDate = draft.dueDate = Instant::fromUtcMicros(0);
    OcrCheckResult check = checkExtractedInvoice(draft);
    // The lev is found in lower case too, and it is an error, while gaps in the draft are only
    // warnings. The IBAN with blanks between its groups passes without a warning.
    EXPECT_EQ(check.errors, QStringList{u"BGN invoices are no longer accepted by OCR import."_qs});
    EXPECT_EQ(check.warnings, (QStringList{u"No client/customer name was extracted."_qs,
                                  u"No invoice line items were extracted."_qs}));
    draft.currency = u"EURO"_qs;
    draft.clientName = u"Alpha"_qs;
    draft.iban = u"12345"_qs;
    draft.dueDate = Instant::fromUtcMicros(-1);
    InvoiceLineItem line;
    line.description = u"  "_qs;
    line.quantity = 1;
    line.unitPrice = 0;
    // The line with the blank description is added twice, yet the list below expects that warning
    // once. The prices of zero also make the subtotal 0, which has its own warning; the draft
    // without lines above did not raise it.
    draft.items = {line, line};
    check = checkExtractedInvoice(draft);
    EXPECT_TRUE(check.errors.isEmpty());
    EXPECT_EQ(check.warnings, (QStringList{u"Due date is before the issue date."_qs,
                                  u"Currency is not a standard 3-letter ISO code."_qs,
                                  u"Extracted IBAN format looks unusual."_qs, u"Invoice subtotal is zero or negative."_qs,
                                  u"One invoice line has no description."_qs}));

    // Quota signs are looked for before timeouts, so the second text, which contains both, is
    // quotaExceeded. The word "timeout" is matched in any case, and a text with neither sign falls
    // back to apiError.
    const std::pair<const char*, OcrFailureReason> errors[] = {
        {"GeminiHttpError(429): Rate limited. Please try again later.", OcrFailureReason::quotaExceeded},
        {"HTTP 400: RESOURCE_EXHAUSTED after a request timeout", OcrFailureReason::quotaExceeded},
        {"TimeoutException: Gemini request Timeout after 60000 ms", OcrFailureReason::timeout},
        {"GeminiHttpError(504): Gateway timeout. Please try again.", OcrFailureReason::timeout},
        {"SocketException: the socket was closed", OcrFailureReason::apiError},
        {"No valid content in Gemini response", OcrFailureReason::apiError},
    };
    for (const auto& [text, reason] : errors)
        EXPECT_EQ(classifyOcrError(QString::fromUtf8(text)), reason) << text;
}

// One reply item: position, description, quantity, unit price and optional extra keys.
Json item(int position, const char* description, Json quantity, Json unitPrice, Json extra = Json::object())
{
    Json row{{"position", position}, {"description", description}, {"quantity", quantity}, {"unitPrice", unitPrice}};
    // Extra keys are written last and replace the standard ones. The sorting case relies on this
    // to turn the numeric position 0 into the text "2" or "1".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

TEST(InvoiceLineItemsTest, UnpricedRowsFoldIntoTheChargeTheyDescribe)
{
    // Route, truck and order rows around one priced charge become one line with the truck.
    NormalizedLineItems folded = normalizeExtractedLineItems(
        Json{{"items", Json::array({item(1, "Transport Sofia - Munich", 1, 1200), item(2, "Truck CA1234AB", nullptr, 0),
                           item(3, "Order 456789", nullptr, 0)})}},
        1200, 1440);
    // A fatal assertion, because the next lines index the first element.
    ASSERT_EQ(folded.lines.size(), 1);
    // The descriptions are joined in row order, and the plate found in the unpriced second row
    // becomes the vehicle of the priced line.
    EXPECT_EQ(folded.lines[0].description, u"Transport Sofia - Munich | Truck CA1234AB | Order 456789"_qs);
    EXPECT_EQ(folded.lines[0].vehicle, u"CA1234AB"_qs);
    EXPECT_TRUE(folded.issues.isEmpty());

    struct Case {
        const char* name;
        Json items;
        // The invoice's net amount, against which lines are matched and from which a missing line
        // can be built.
        double net;
        QStringList descriptions;
        QList<LineItemIssueKind> issues;
    };
    // A zero row joins a priced neighbour, chosen by a shared plate when there is one on each
    // side; the joined text keeps row order, so "Truck CB2222BB" stands before its charge. With no
    // such clue the row is dropped and reported. Where no row has a price, a net amount of 500
    // produces a subtotal line, and 0 produces none. A free charge stays separate only with both
    // the evidence and the flag. The price 123400 against a net of 1234 is divided by 100.
    const Case cases[] = {
        {"a zero row goes to the neighbour whose plate it shares",
            Json::array({item(1, "Transport CA1111AA", 1, 100), item(2, "Truck CB2222BB", 1, 0),
                item(3, "Transport CB2222BB", 1, 200)}),
            300, {u"Transport CA1111AA"_qs, u"Truck CB2222BB | Transport CB2222BB"_qs}, {}},
        {"a zero row neither neighbour claims is dropped as ambiguous",
            Json::array({item(1, "Transport A", 1, 100), item(2, "Note", 1, 0), item(3, "Transport B", 1, 200)}),
            300, {u"Transport A"_qs, u"Transport B"_qs}, {LineItemIssueKind::ambiguousNoPriceContext}},
        {"a lone zero row without an amount gives no line",
            Json::array({item(1, "Context only", 1, 0)}), 0, {}, {LineItemIssueKind::unresolvedNoPriceContext}},
        {"a lone zero row with the net amount gives the subtotal line",
            Json::array({item(1, "Context only", 1, 0)}), 500,
            {u"Subtotal amount from invoice | Context only"_qs}, {LineItemIssueKind::unresolvedNoPriceContext}},
        {"an explicit zero charge stays its own line and anchors nothing",
            Json::array({item(1, "Free pallet exchange", 1, 0,
                             Json{{"priceEvidence", "explicit_zero"}, {"isIndependentZeroCharge", true}}),
                item(2, "Transport", 1, 300)}),
            300, {u"Free pallet exchange"_qs, u"Transport"_qs}, {}},
        {"explicit zero evidence without the flag is a zero row",
            Json::array({item(1, "Transport", 1, 300), item(2, "Pallets", 1, 0, Json{{"priceEvidence", "explicit-zero"}})}),
            300, {u"Transport | Pallets"_qs}, {}},
        {"a second plate in one charge is a conflict",
            Json::array({item(1, "Transport", 1, 300, Json{{"vehicle", "CA1234AB"}}), item(2, "Truck CB5678KK", 1, 0)}),
            300, {u"Transport | Truck CB5678KK"_qs}, {LineItemIssueKind::conflictingVehicleAttribution}},
        {"a misread thousands separator is divided to match the net",
            Json::array({item(1, "Transport", 1, 123400)}), 1234, {u"Transport"_qs},
            {LineItemIssueKind::localizedNumberNormalization}},
        {"positions sort numerically, texts included",
            Json::array({item(0, "B", 1, 1, Json{{"position", "2"}}), item(0, "A", 1, 1, Json{{"position", "1"}})}), 2,
            {u"A"_qs, u"B"_qs}, {}},
    };
    for (const Case& c : cases) {
        // Names the case in each failure below, as the two comparisons print only lists.
        SCOPED_TRACE(c.name);
        const NormalizedLineItems result = normalizeExtractedLineItems(Json{{"items", c.items}}, c.net, 0);
        QStringList descriptions;
        for (const InvoiceLineItem& line : result.lines)
            descriptions << line.description;
        // The lists are compared with their order, so this also proves how the lines were sorted.
        EXPECT_EQ(descriptions, c.descriptions);
        QList<LineItemIssueKind> kinds;
        for (const LineItemIssue& issue : result.issues)
            kinds << issue.kind;
        EXPECT_EQ(kinds, c.issues);
    }

    const NormalizedLineItems repaired =
        normalizeExtractedLineItems(Json{{"items", Json::array({item(1, "Transport", 1, 123400)})}}, 1234, 0);
    // The correction lands in the unit price: 123400 / 100 = 1234, which equals the net amount for
    // a quantity of 1.
    EXPECT_EQ(repaired.lines[0].unitPrice, 1234);
    EXPECT_EQ(lineIssueWarning(repaired.issues[0]),
        u"OCR normalized a localized quantity or price to match the printed invoice subtotal; review the line item: "
        "Transport"_qs);
}

TEST(InvoiceLineItemsTest, ItemsAreReadFromTheirKeysAndPlatesFromTheirText)
{
    // Neither item has a position, and they come out in the order of the array. With both invoice
    // amounts at 0 the quantities and prices are kept as read.
    const NormalizedLineItems read = normalizeExtractedLineItems(
        Json{{"items", Json::array({Json{{"unitPrice", 5}}, Json{{"quantity", "1 000,5"}, {"amount", "2"},
                                                                 {"description", "Diesel"}, {"quantityType", "litres"}}})}},
        0, 0);
    ASSERT_EQ(read.lines.size(), 2);
    EXPECT_EQ(read.lines[0].quantity, 1) << "no quantity is one";
    EXPECT_EQ(read.lines[0].description, u"Item"_qs);
    EXPECT_EQ(read.lines[1].quantity, 1000.5);
    EXPECT_EQ(read.lines[1].unitPrice, 2) << "a price given only as amount";
    EXPECT_EQ(read.lines[1].quantityType, InvoiceQuantityType::litres);
    // An items value that is not an array throws instead of being read as an empty list, so
    // callers must be ready for an exception.
    EXPECT_THROW(normalizeExtractedLineItems(Json{{"items", "none"}}, 0, 0), std::exception);

    // Blanks inside a plate are removed from the result. Number-like words such as "INV 12345 AB"
    // and "PO1234AB" are not plates. The fourth row is written with Cyrillic letters that look
    // like Latin ones and gives no match; retyping it in Latin letters would change what it tests.
    const std::pair<const char*, const char*> plates[] = {
        {"Transport CA 1234 AB", "CA1234AB"}, {"Invoice INV 12345 AB", nullptr}, {"PO1234AB", nullptr},
        {"Truck СА1234АВ", nullptr}, {"Truck B 123 XY", "B123XY"},
    };
    for (const auto& [text, plate] : plates) {
        const std::optional<QString> found = extractVehiclePlate(QString::fromUtf8(text));
        // The null pointer is turned into an empty optional first, since a converted null would be
        // an empty string, which is a different value.
        EXPECT_EQ(found, plate ? std::optional<QString>(QString::fromUtf8(plate)) : std::nullopt) << text;
    }
}

TEST(InvoicePartyCheckTest, TheUserIsFoundAndTheOtherPartyBecomesTheClient)
{
    // The user's company, Trans EOOD, is the buyer here, known by the number 123456789. The client
    // block is deliberately at odds with both parties, so any of its values that survives can be
    // recognised.
    const Json reply{{"sellerName", "Alpha GmbH"}, {"sellerVatNumber", "DE811111111"}, {"sellerEik", nullptr},
        {"sellerMol", "Hans"}, {"sellerAddress", "Hagen"}, {"sellerEmail", "a@alpha.example"},
        {"sellerPhoneNumber", "+49"}, {"buyerName", "Trans EOOD"}, {"buyerEik", "123456789"},
        {"clientName", "Wrong Client"}, {"clientEmail", "wrong@example"}};
    const QString mismatch = u"The invoice parties do not match the selected invoice direction."_qs;
    const QString unverified = u"The invoice parties could not be verified. Review the original document."_qs;

    // verifyInvoiceParties rewrites the reply it is given, so each scenario works on its own copy.
    Json incoming = reply;
    // Credit is the incoming direction, where the user must be the buyer. The VAT number
    // BG123456789 matches the buyer's 123456789 once the prefix is dropped, and the seller then
    // replaces the whole client block.
    EXPECT_TRUE(verifyInvoiceParties(incoming, u"Trans EOOD"_qs, PaymentType::credit, {}, u"BG123456789"_qs).isEmpty());
    EXPECT_EQ(incoming["clientName"], "Alpha GmbH");
    EXPECT_EQ(incoming["clientVatNumber"], "DE811111111");
    EXPECT_EQ(incoming["clientEmail"], "a@alpha.example");
    // The seller has no such number, so the client gets none either.
    EXPECT_TRUE(incoming["clientEik"].is_null());

    Json outgoing = reply;
    // Debit expects the user as the seller. The user is found on the buyer's side, so the result
    // is a mismatch and the client is cleared, not filled from the wrong party.
    EXPECT_EQ(verifyInvoiceParties(outgoing, u"Trans EOOD"_qs, PaymentType::debit, {}, u"BG123456789"_qs),
        QStringList{mismatch});
    EXPECT_TRUE(outgoing["clientName"].is_null());

    Json both = reply;
    // Now the seller's VAT number and the buyer's number both belong to the user, so neither side
    // can be singled out.
    both["sellerVatNumber"] = "BG123456789";
    EXPECT_EQ(verifyInvoiceParties(both, {}, PaymentType::credit, u"123456789"_qs, {}), QStringList{unverified});

    Json sameName = reply;
    sameName["sellerName"] = "Trans EOOD";
    sameName["buyerVatNumber"] = "BG999999999";
    sameName["buyerEik"] = nullptr;
    EXPECT_EQ(verifyInvoiceParties(sameName, u"Trans EOOD"_qs, PaymentType::credit, {}, u"BG123456789"_qs),
        QStringList{unverified}) << "identifiers that differ win over an equal name";

    // The seller's missing e-mail comes from the model's client block only when it is the same company.
    Json sameClient = reply;
    sameClient["sellerEmail"] = nullptr;
    // The different case still counts as the same company, because names are compared without
    // regard to it.
    sameClient["clientName"] = "ALPHA GMBH";
    verifyInvoiceParties(sameClient, u"Trans EOOD"_qs, PaymentType::credit, {}, u"BG123456789"_qs);
    EXPECT_EQ(sameClient["clientEmail"], "wrong@example");
    Json otherClient = reply;
    otherClient["sellerEmail"] = nullptr;
    verifyInvoiceParties(otherClient, u"Trans EOOD"_qs, PaymentType::credit, {}, u"BG123456789"_qs);
    EXPECT_TRUE(otherClient["clientEmail"].is_null());

    // Only a client block: kept for an incoming import, cleared for an outgoing one.
    const Json clientOnly{{"clientName", "Beta OOD"}, {"clientVatNumber", "BG222222222"}};
    Json kept = clientOnly;
    EXPECT_TRUE(verifyInvoiceParties(kept, u"Trans EOOD"_qs, PaymentType::credit, {}, u"BG123456789"_qs).isEmpty());
    EXPECT_EQ(kept["clientName"], "Beta OOD");
    Json cleared = clientOnly;
    EXPECT_EQ(verifyInvoiceParties(cleared, u"Trans EOOD"_qs, PaymentType::debit, {}, u"BG123456789"_qs),
        QStringList{unverified});
    // A name wrapped in asterisks counts as no client, so even an incoming import, which kept
    // "Beta OOD", reports the parties as unverified.
    Json starred{{"clientName", "** unknown **"}};
    EXPECT_EQ(verifyInvoiceParties(starred, u"Trans EOOD"_qs, PaymentType::credit, {}, {}), QStringList{unverified});
}

TEST(InvoicePartyCheckTest, NameKeysAndIdentifiers)
{
    // Cyrillic is transliterated and letters are lowered, so both spellings of one company share a
    // key. Blanks and punctuation go as well. A legal form is dropped only at the end: "Alpha OOD
    // Trans" keeps it, and so does "Alpha GmbH & Co". A name that is nothing but a legal form
    // leaves an empty key.
    const std::pair<const char*, const char*> keys[] = {
        {"ТРАНС ЛОГИСТИК ЕООД", "translogistik"}, {"Trans Logistik EOOD", "translogistik"}, {"ООД", ""},
        {"Alpha Ltd.", "alpha"}, {"ALPHA LTD", "alpha"}, {"Alpha OOD Trans", "alphaoodtrans"},
        {"Щастие АД", "shtastie"}, {"Alpha GmbH & Co", "alphagmbhco"},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(partyNameKey(QString::fromUtf8(name)), QString::fromUtf8(key)) << name;
    // The prefixed and the plain number reduce to the same nine digits, so the set holds one entry
    // and either form can match the other party's.
    EXPECT_EQ(taxIdentifierSet(u"BG 123 456 789"_qs, u"123456789"_qs), QSet<QString>{u"123456789"_qs});
    EXPECT_EQ(taxIdentifierSet(u"DE811111111"_qs, {}), QSet<QString>{u"DE811111111"_qs});
    // "BG" is removed only before a full number, so the short "BG12" stays whole; a lone dash adds
    // no entry.
    EXPECT_EQ(taxIdentifierSet(u"BG12"_qs, u"-"_qs), QSet<QString>{u"BG12"_qs});
}

TEST(InvoicePromptTest, CategoriesFollowTheDirectionAndTheCatalogueSpelling)
{
    // User categories are trimmed, blank ones are skipped, and the rest follow the built-in names.
    // "Transport" is left out for the incoming direction even though the user has it.
    const QList<QString> incoming = allowedInvoiceCategories({u"Transport "_qs, u" Ферибот"_qs, u""_qs}, PaymentType::credit);
    EXPECT_EQ(incoming, (QList<QString>{u"Fuel"_qs, u"Ad Blue"_qs, u"Spedition"_qs, u"Road Taxes"_qs, u"Service"_qs,
                            u"Full Service"_qs, u"Other"_qs, u"Ферибот"_qs}));
    const QList<QString> outgoing = allowedInvoiceCategories({u"Transport "_qs}, PaymentType::debit);
    EXPECT_EQ(outgoing.count(u"Transport"_qs), 1) << "a user's name equal to a built-in one is not added twice";

    // The result takes the catalogue's spelling whatever the case of the input, Cyrillic included.
    // An incoming "transport" is not in its list and becomes "Spedition"; other unknown names and
    // the empty one become "Other".
    const std::tuple<const char*, PaymentType, const char*> cases[] = {
        {"transport", PaymentType::credit, "Spedition"}, {"Transport", PaymentType::debit, "Transport"},
        {"ROAD TAXES", PaymentType::credit, "Road Taxes"}, {"ферибот", PaymentType::credit, "Ферибот"},
        {"Demurrage", PaymentType::credit, "Other"}, {"", PaymentType::debit, "Other"},
    };
    for (const auto& [category, direction, expected] : cases) {
        EXPECT_EQ(assignCatalogCategory(QString::fromUtf8(category), direction == PaymentType::credit ? incoming : outgoing,
                      direction),
            QString::fromUtf8(expected))
            << category;
    }
    // "Other" is returned even when the given list does not contain it.
    EXPECT_EQ(assignCatalogCategory(u"x"_qs, {u"Fuel"_qs}, PaymentType::debit), u"Other"_qs);
}

TEST(InvoiceDraftChecksTest, WhatTheDraftLacksInBothLanguages)
{
    // This line must raise no problem, although its unit price is never set here.
    InvoiceLineItem priced;
    priced.description = u"Transport"_qs;
    priced.quantity = 1;
    InvoiceLineItem bare;
    bare.quantity = 0;
    Invoice blank;
    // A number of one blank counts as given, so the expected lists below name the client but not
    // the number.
    blank.invoiceNumber = u" "_qs;
    // The faulty line comes second, which shows that the messages count lines from 1 and that the
    // good first line is passed over.
    blank.items = {priced, bare};
    struct Case {
        const char* name;
        Invoice invoice;
        Language language;
        QStringList problems;
    };
    const Case cases[] = {
        {"nothing at all", Invoice(), Language::english,
            {u"Invoice number is required"_qs, u"Client name is required"_qs,
                u"Invoice must contain at least one item"_qs}},
        {"nothing at all, in Bulgarian", Invoice(), Language::bulgarian,
            {u"Номерът на фактурата е задължителен"_qs, u"Името на клиента е задължително"_qs,
                u"Фактурата трябва да съдържа поне един артикул"_qs}},
        {"a blank number and a bare second line", blank, Language::english,
            {u"Client name is required"_qs, u"Line item 2: Description is required"_qs,
                u"Line item 2: Quantity must be greater than zero"_qs}},
        {"a bare line, in Bulgarian", blank, Language::bulgarian,
            {u"Името на клиента е задължително"_qs, u"Ред 2: Описанието е задължително"_qs,
                u"Ред 2: Количеството трябва да е по-голямо от нула"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateInvoiceDraft(c.invoice, c.language), c.problems) << c.name;
}

} // namespace
} // namespace quorvane
