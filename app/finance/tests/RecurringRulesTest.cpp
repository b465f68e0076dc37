// The rules of recurring schedules without a backend: the month rule and the next document date,
// snapshot totals, row reading, labels, validators, default texts, template numbers and amounts.

#include "core/runtime/AppErrors.h"
#include "core/models/RecordJson.h"
#include "finance/recurring/RecurringRules.h"
#include "finance/recurring/RecurringTexts.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs the rules of recurring invoicing as plain functions: tables of inputs go through date,
// total, label, validator and amount functions, and JSON rows go through records::fromJson. Two
// builders feed the larger tests: scheduleRow() gives a schedule row that reads successfully,
// which tests copy and damage one key at a time, and source() gives a filled invoice from which
// the issued document and the mail texts are derived. Both return a fresh value on each call, so
// no test sees another's changes and the order of the tests does not matter.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

TEST(RecurringRulesTest, MonthlyOccurrenceClampsToTheMonthAndMovesOnWhenPast)
{
    struct Case {
        QDate date;
        int day;
        QDate expected;
    };
    // The day is first clamped to the length of the month and then compared with the date. For 30
    // April and day 31 the clamped day is 30 April itself, so it stays; for 20 April and day 10
    // the day is past, so the answer is 10 May. Moving on clamps again: 31 January with day 30
    // gives 28 February, or 29 in 2024. December rolls into the next year, and 2100 has no leap
    // day while 2000 does.
    const std::vector<Case> cases = {
        {d(2025, 1, 31), 31, d(2025, 1, 31)},
        {d(2025, 2, 1), 31, d(2025, 2, 28)},
        {d(2024, 2, 1), 31, d(2024, 2, 29)},
        {d(2025, 4, 20), 10, d(2025, 5, 10)},
        {d(2025, 1, 31), 30, d(2025, 2, 28)},
        {d(2024, 1, 31), 30, d(2024, 2, 29)},
        {d(2025, 12, 15), 10, d(2026, 1, 10)},
        {d(2025, 4, 30), 31, d(2025, 4, 30)},
        {d(2025, 3, 1), 1, d(2025, 3, 1)},
        {d(2025, 3, 2), 1, d(2025, 4, 1)},
        {d(2100, 2, 1), 29, d(2100, 2, 28)},
        {d(2000, 2, 1), 29, d(2000, 2, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monthlyOccurrenceOnOrAfter(c.date, c.day), c.expected) << c.date.toString().toStdString() << " day " << c.day;
    // Clamping applies only to days 1 to 31. A day outside that range is refused with
    // ArgumentError instead of being pulled to the nearest valid one.
    for (int bad : {0, 32, -1})
        EXPECT_THROW(monthlyOccurrenceOnOrAfter(d(2025, 3, 1), bad), ArgumentError) << bad;
}

TEST(RecurringRulesTest, NextDocumentDateFollowsTodayTheStartAndTheNewestGeneratedMonth)
{
    struct Case {
        const char* what;
        int day;
        QDate start;
        // Empty when nothing has been generated yet. Only its year and month count, not its day.
        std::optional<QDate> newest;
        QDate today;
        QDate expected;
    };
    // The search starts at the later of today and the start date: start 20 July, today 15 May and
    // day 10 give 10 August, because 10 July is before the start. A candidate in the month of the
    // newest document moves one month on: with newest 1 March, today 5 March and day 20, the
    // candidate 20 March becomes 20 April. Newest 17 March blocks the candidate 10 March in the
    // same way, although it is a later day.
    const std::vector<Case> cases = {
        {"30 April, earlier start, day 31", 31, d(2025, 1, 1), std::nullopt, d(2025, 4, 30), d(2025, 4, 30)},
        {"15 May, day 10, nothing generated", 10, d(2025, 1, 1), std::nullopt, d(2025, 5, 15), d(2025, 6, 10)},
        {"start after today", 10, d(2025, 7, 20), std::nullopt, d(2025, 5, 15), d(2025, 8, 10)},
        {"newest in March, candidate in March", 20, d(2025, 1, 1), d(2025, 3, 1), d(2025, 3, 5), d(2025, 4, 20)},
        {"newest in December", 5, d(2025, 1, 1), d(2025, 12, 1), d(2025, 12, 2), d(2026, 1, 5)},
        {"newest before the candidate's month", 10, d(2025, 1, 1), d(2025, 2, 1), d(2025, 3, 5), d(2025, 3, 10)},
        {"leap February", 31, d(2024, 2, 1), std::nullopt, d(2024, 2, 10), d(2024, 2, 29)},
        {"newest given as any day of its month", 10, d(2025, 1, 1), d(2025, 3, 17), d(2025, 3, 5), d(2025, 4, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scheduleNextRunDate(c.day, c.start, c.newest, c.today), c.expected) << c.what;
}

TEST(RecurringRulesTest, SnapshotTotals)
{
    struct Case {
        const char* what;
        Json invoice;
        Json items;
        double expected;
    };
    // The net of these lines is 2 x 100 + 1 x 50 = 250. With 20 % tax that gives 300, with 9 %
    // 272.5, and with a tax override of 1 it gives 251.
    const Json twoLines = Json::array({Json{{"quantity", 2}, {"unit_price", 100}}, Json{{"quantity", 1}, {"unit_price", 50}}});
    // A line's net override replaces quantity times price, so 150 stands instead of 200. Once one
    // line has a tax override, tax is summed line by line: 100 + 5 for the first and 100 + 20 for
    // the second, 225. A line's own rate counts only together with a source document number: 100 +
    // 9 and 100 + 20 make 229, where the second line's rate of 0 is passed over for the invoice's
    // 20.
    const std::vector<Case> cases = {
        {"no tax_rate: 20 %", Json::object(), twoLines, 300},
        {"own rate", Json{{"tax_rate", 9}}, twoLines, 272.5},
        {"total override wins", Json{{"total_amount_override", 12.34}}, twoLines, 12.34},
        {"tax override", Json{{"tax_amount_override", 1}}, twoLines, 251},
        {"nulls are absent", Json{{"tax_rate", nullptr}, {"total_amount_override", nullptr}}, twoLines, 300},
        {"net override", Json{{"tax_rate", 0}}, Json::array({Json{{"quantity", 2}, {"unit_price", 100}, {"net_amount_override", 150}}}), 150},
        {"a line's tax override makes the lines carry their tax", Json{{"tax_rate", 20}},
            Json::array({Json{{"quantity", 1}, {"unit_price", 100}, {"tax_amount_override", 5}}, Json{{"quantity", 1}, {"unit_price", 100}}}), 225},
        {"source document with its rate", Json{{"tax_rate", 20}},
            Json::array({Json{{"quantity", 1}, {"unit_price", 100}, {"source_document_number", "F-1"}, {"tax_rate", 9}},
                Json{{"quantity", 1}, {"unit_price", 100}, {"tax_rate", 0}}}), 229},
        {"a rate without a source document is the invoice's", Json{{"tax_rate", 20}},
            Json::array({Json{{"quantity", 1}, {"unit_price", 100}, {"tax_rate", 9}}}), 120},
        {"no lines", Json::object(), Json::array(), 0},
    };
    // The totals are sums of doubles, so they are compared within a tolerance far below a cent
    // rather than exactly.
    for (const Case& c : cases)
        EXPECT_NEAR(recurringSnapshotTotal(c.invoice, c.items), c.expected, 1e-9) << c.what;
}

// A schedule row that reads without error and is the base for the damaged rows. It has no
// payment_type, so reading it shows the default, and its minimum_number has a fraction, so reading
// it shows the truncation. The client, the currency and the tax rate sit inside invoice_snapshot,
// not at the top level.
Json scheduleRow()
{
    return Json{{"id", "s1"}, {"name", "Monthly"}, {"source_invoice_number", "2025030001"}, {"billing_day", 31},
        {"start_date", "2025-01-01"}, {"next_run_date", "2025-03-31"}, {"end_date", nullptr}, {"is_proforma", false},
        {"is_active", true}, {"auto_email", true}, {"language", "bg"}, {"recipient_email", nullptr},
        {"email_subject", "Фактура {{number}}"}, {"email_body", nullptr},
        {"invoice_snapshot", Json{{"client_name", "Acme"}, {"currency", "EUR"}, {"tax_rate", 20}}},
        {"items_snapshot", Json::array({Json{{"quantity", 1}, {"unit_price", 10}}})},
        {"numbering_mode", "consecutive"}, {"minimum_number", 41.9}, {"last_error_code", "sender_unavailable"},
        {"updated_at", "2025-03-01T10:00:00.123+00:00"}};
}

TEST(RecurringRulesTest, ScheduleAndRunRowsReadOrFailWhole)
{
    const RecurringInvoiceSchedule s = records::fromJson<RecurringInvoiceSchedule>(scheduleRow());
    EXPECT_EQ(s.clientName, u"Acme"_qs);
    EXPECT_EQ(s.billingDay, 31);
    EXPECT_EQ(s.nextRunDate, d(2025, 3, 31));
    // A null date stays an absent optional, whereas the null texts below are read as empty
    // strings.
    EXPECT_FALSE(s.endDate);
    EXPECT_EQ(s.recipientEmail, QString());
    EXPECT_EQ(s.emailBody, QString());
    EXPECT_EQ(s.emailSubject, u"Фактура {{number}}"_qs);
    // The total is not a column of the row. It is worked out from the two snapshots while reading:
    // 1 x 10 plus 20 % is 12.
    EXPECT_DOUBLE_EQ(s.totalAmount, 12);
    EXPECT_EQ(s.currency, u"EUR"_qs);
    EXPECT_EQ(s.paymentType, PaymentType::debit) << "debit when absent";
    EXPECT_EQ(s.numberingMode, InvoiceNumberingMode::consecutive);
    EXPECT_EQ(s.minimumNumber, 41) << "any JSON number, truncated";
    EXPECT_EQ(s.lastErrorCode, u"sender_unavailable"_qs);

    // One way to damage a good row. The function changes the row in place, so it must be given a
    // copy of its own.
    struct Broken {
        const char* what;
        std::function<void(Json&)> change;
    };
    // A row with one bad field gives no schedule at all, not a partly filled one. Number fields
    // differ in strictness: billing_day refuses 31.0 because it is stored as a real, while
    // minimum_number accepts 41.9 and refuses only text here. An items_snapshot of the wrong type
    // fails, although a missing one is accepted further down.
    const std::vector<Broken> broken = {
        {"no source_invoice_number", [](Json& r) { r.erase("source_invoice_number"); }},
        {"no client name", [](Json& r) { r["invoice_snapshot"].erase("client_name"); }},
        {"snapshot not an object", [](Json& r) { r["invoice_snapshot"] = Json::array(); }},
        {"payment type", [](Json& r) { r["invoice_snapshot"]["payment_type"] = "cash"; }},
        {"billing day as text", [](Json& r) { r["billing_day"] = "31"; }},
        {"no updated_at", [](Json& r) { r.erase("updated_at"); }},
        {"bad date", [](Json& r) { r["start_date"] = "soon"; }},
        {"active as text", [](Json& r) { r["is_active"] = "true"; }},
        {"no numbering mode", [](Json& r) { r.erase("numbering_mode"); }},
        {"no snapshot", [](Json& r) { r.erase("invoice_snapshot"); }},
        {"no currency", [](Json& r) { r["invoice_snapshot"]["currency"] = nullptr; }},
        {"billing day as a real", [](Json& r) { r["billing_day"] = 31.0; }},
        {"line snapshots not a list", [](Json& r) { r["items_snapshot"] = Json::object(); }},
        {"a line quantity as text", [](Json& r) { r["items_snapshot"][0]["quantity"] = "1"; }},
        {"minimum number as text", [](Json& r) { r["minimum_number"] = "41"; }},
        {"payment type not a text", [](Json& r) { r["invoice_snapshot"]["payment_type"] = 1; }},
        {"source number not a text", [](Json& r) { r["source_invoice_number"] = 7; }},
    };
    for (const Broken& b : broken) {
        // A fresh row for each case, so a throw can come only from the one change made to it.
        Json row = scheduleRow();
        b.change(row);
        // Any exception type is accepted here. The unsupported payment type, for one, raises
        // ArgumentError, which is checked with its message below.
        EXPECT_ANY_THROW(records::fromJson<RecurringInvoiceSchedule>(row)) << b.what;
    }
    Json credit = scheduleRow();
    credit["invoice_snapshot"]["payment_type"] = "credit";
    EXPECT_EQ(records::fromJson<RecurringInvoiceSchedule>(credit).paymentType, PaymentType::credit);
    // The message quotes the refused value and lists the supported ones in a fixed order, so
    // adding or reordering values of these enums changes the expected texts.
    for (const auto& [change, message] : std::initializer_list<std::pair<std::function<void(Json&)>, const char*>>{
             {[](Json& r) { r["invoice_snapshot"]["payment_type"] = "cash"; }, "`cash` is not one of the supported values: debit, credit"},
             {[](Json& r) { r["numbering_mode"] = "weekly"; }, "`weekly` is not one of the supported values: monthly, consecutive"}}) {
        Json row = scheduleRow();
        change(row);
        try {
            (void)records::fromJson<RecurringInvoiceSchedule>(row);
            // Reached only when the read did not throw. Without it, a row accepted by mistake
            // would pass, since the check in the catch block would never run.
            ADD_FAILURE() << message;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message().toStdString(), message);
        }
    }
    // The least a row may carry: no lines, no subject and a null payment type. A missing key and a
    // null one lead to the same result here, an empty subject and debit.
    Json lean = scheduleRow();
    lean.erase("items_snapshot");
    lean.erase("email_subject");
    // A full timestamp is accepted where a date is expected, and its calendar date is kept.
    lean["end_date"] = "2025-12-31T00:00:00Z";
    lean["invoice_snapshot"]["payment_type"] = nullptr;
    lean["invoice_snapshot"]["total_amount_override"] = 99.5;
    const RecurringInvoiceSchedule leanRead = records::fromJson<RecurringInvoiceSchedule>(lean);
    EXPECT_EQ(leanRead.sourceInvoiceNumber, u"2025030001"_qs);
    EXPECT_EQ(leanRead.emailSubject, QString());
    EXPECT_EQ(leanRead.endDate, d(2025, 12, 31));
    EXPECT_EQ(leanRead.paymentType, PaymentType::debit);
    // Without lines the sum would be 0, so 99.5 can come only from the override in the snapshot.
    EXPECT_DOUBLE_EQ(leanRead.totalAmount, 99.5);
    EXPECT_EQ(leanRead.updatedAt, *Instant::parseIso(u"2025-03-01T10:00:00.123+00:00"_qs));

    // A run row in which the nullable columns are null. The later rows are copies of it with
    // single keys replaced, so it must stay readable itself.
    const Json run{{"id", "r1"}, {"invoice_id", nullptr}, {"invoice_number", "2025030001"},
        {"occurrence_date", "2025-03-31"}, {"status", "delivery_unknown"}, {"emailed_at", nullptr}, {"error_code", nullptr}};
    const RecurringInvoiceRun read = records::fromJson<RecurringInvoiceRun>(run);
    EXPECT_EQ(read.status, RecurringInvoiceRunStatus::deliveryUnknown);
    EXPECT_FALSE(read.invoiceId);
    Json archived = run;
    archived["status"] = "archived";
    // A status that is text but unknown raises ArgumentError with its own message. A status of the
    // wrong type, such as 3 or null, raises RecordJsonException, as the loop at the end of this
    // test expects, so a caller that handles both must catch both.
    try {
        records::fromJson<RecurringInvoiceRun>(archived);
        ADD_FAILURE() << "an unknown status was read";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), u"Unknown recurring invoice status: archived"_qs);
    }
    Json emailed = run;
    emailed["invoice_id"] = "i1";
    emailed["emailed_at"] = "2025-03-31T08:00:00Z";
    emailed["status"] = "completed";
    emailed["occurrence_date"] = "2025-03-31T00:00:00+00:00";
    // Comparing the whole run also covers the id, the number and the absent error code. The
    // occurrence date arrives with a time and an offset and is still read as the plain date 31
    // March.
    EXPECT_EQ(records::fromJson<RecurringInvoiceRun>(emailed),
        (RecurringInvoiceRun{u"r1"_qs, u"i1"_qs, u"2025030001"_qs, d(2025, 3, 31), RecurringInvoiceRunStatus::completed,
            Instant::parseIso(u"2025-03-31T08:00:00Z"_qs), std::nullopt}));
    // Each pair overwrites one key of the good run. The id must not be null, whereas invoice_id
    // may be null but not a number.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Json>>{{"id", nullptr}, {"invoice_number", 5},
             {"occurrence_date", "soon"}, {"status", 3}, {"status", nullptr}, {"emailed_at", "later"}, {"invoice_id", 1}}) {
        Json bad = run;
        bad[key] = value;
        EXPECT_THROW(records::fromJson<RecurringInvoiceRun>(bad), records::RecordJsonException) << key;
    }
}

TEST(RecurringRulesTest, StatusLabelsStateLinesAndFinishedSchedules)
{
    struct Case {
        RecurringInvoiceRunStatus status;
        bool emailed;
        const char* en;
        const char* bg;
    };
    // Completed is the one status here with two labels: it reads as PDF ready until emailedAt is
    // set and as Emailed afterwards.
    const std::vector<Case> cases = {
        {RecurringInvoiceRunStatus::pending, false, "Waiting", "В изчакване"},
        {RecurringInvoiceRunStatus::processing, false, "Processing", "Обработва се"},
        {RecurringInvoiceRunStatus::completed, false, "PDF ready", "PDF е готов"},
        {RecurringInvoiceRunStatus::completed, true, "Emailed", "Изпратен по имейл"},
        {RecurringInvoiceRunStatus::failed, false, "Needs attention", "Нуждае се от внимание"},
        {RecurringInvoiceRunStatus::deliveryUnknown, false, "Check delivery", "Проверете изпращането"},
    };
    for (const Case& c : cases) {
        RecurringInvoiceRun run;
        run.status = c.status;
        // Only the presence of the time matters for the label, so the current time will do.
        if (c.emailed)
            run.emailedAt = Instant::nowUtc();
        EXPECT_EQ(recurringRunStatusLabel(run, Language::english), QString::fromUtf8(c.en));
        EXPECT_EQ(recurringRunStatusLabel(run, Language::bulgarian), QString::fromUtf8(c.bg));
    }

    RecurringInvoiceSchedule s = records::fromJson<RecurringInvoiceSchedule>(scheduleRow());
    EXPECT_EQ(scheduleStateLine(s, Language::english), u"Next document: 31.03.2025"_qs);
    EXPECT_EQ(scheduleStateLine(s, Language::bulgarian), u"Следващ документ: 31.03.2025"_qs);
    EXPECT_FALSE(isScheduleFinished(s)) << "no end date never finishes";
    // The end date is compared with the next run date, 31 March 2025. An end of 30 March leaves no
    // room for that document, so the schedule is finished.
    s.endDate = d(2025, 3, 30);
    EXPECT_TRUE(isScheduleFinished(s));
    EXPECT_EQ(scheduleStateLine(s, Language::english), u"Finished"_qs);
    // The end date is still 30 March here, so the schedule is both finished and paused, and the
    // paused text has to win.
    s.isActive = false;
    EXPECT_EQ(scheduleStateLine(s, Language::bulgarian), u"На пауза"_qs) << "a paused schedule past its end reads Paused";
    s.endDate = d(2025, 3, 31);
    EXPECT_FALSE(isScheduleFinished(s)) << "the end date itself is still in";
}

TEST(RecurringRulesTest, Validators)
{
    // The same text goes through all three validators, with one expected result for each. An
    // absent result means the text is accepted; otherwise it is the message to show.
    struct Case {
        const char* text;
        std::optional<TextPair> required;
        std::optional<TextPair> templateText;
        std::optional<TextPair> email;
    };
    using namespace recurringTexts;
    // Placeholders are matched exactly: a different case, an inner space or an unknown name is
    // refused. An opening pair of braces without a closing one is ordinary text and passes. The
    // email check ignores spaces around the address, but wants one bare address with a dot in its
    // domain, so lists, display names and angle brackets are refused.
    const std::vector<Case> cases = {
        {"", enterValue, enterValue, oneEmail},
        {"   ", enterValue, enterValue, oneEmail},
        {"Invoice {{number}}", std::nullopt, std::nullopt, oneEmail},
        {"{{issue_date}} {{due_date}}", std::nullopt, std::nullopt, oneEmail},
        {"Invoice {{Number}}", std::nullopt, onlyPlaceholders, oneEmail},
        {"Dear {{client}}", std::nullopt, onlyPlaceholders, oneEmail},
        {"{{ number }}", std::nullopt, onlyPlaceholders, oneEmail},
        {"Dear {{ unclosed", std::nullopt, std::nullopt, oneEmail},
        {"billing@acme.bg", std::nullopt, std::nullopt, std::nullopt},
        {" billing@acme.bg ", std::nullopt, std::nullopt, std::nullopt},
        {"a@b.bg, c@d.bg", std::nullopt, std::nullopt, oneEmail},
        {"a@b.bg;c@d.bg", std::nullopt, std::nullopt, oneEmail},
        {"billing@acme", std::nullopt, std::nullopt, oneEmail},
        {"<billing@acme.bg>", std::nullopt, std::nullopt, oneEmail},
        {"Acme <billing@acme.bg>", std::nullopt, std::nullopt, oneEmail},
    };
    // Turns a result into its English text, with an empty string for an accepted value, so that
    // both sides compare as plain strings.
    const auto en = [](const std::optional<TextPair>& p) { return p ? p->english() : QString(); };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(en(validateRequiredText(text)), en(c.required)) << c.text;
        EXPECT_EQ(en(validateEmailTemplateText(text)), en(c.templateText)) << c.text;
        EXPECT_EQ(en(validateSingleEmail(text)), en(c.email)) << c.text;
    }
    // An absent value gets the same answer as an empty one from both validators.
    EXPECT_EQ(en(validateRequiredText(std::nullopt)), u"Enter a value."_qs);
    EXPECT_EQ(validateSingleEmail(std::nullopt)->bulgarian(), u"Въведете един валиден имейл адрес."_qs);
}

// An invoice that has already been paid, copied and linked to a trip, an order and a file. These
// are the traces that a document issued from a schedule must not inherit, so each has to be set
// here for the checks of their removal to mean anything.
Invoice source(PaymentType type = PaymentType::debit)
{
    Invoice invoice;
    invoice.id = u"i1"_qs;
    invoice.invoiceNumber = u"2025020007"_qs;
    invoice.clientName = u"Acme"_qs;
    invoice.currency = u"EUR"_qs;
    invoice.paymentType = type;
    invoice.paymentTerms = u"Net 45 days"_qs;
    invoice.status = InvoiceStatus::paid;
    invoice.isCopy = true;
    invoice.tripIds = {u"t1"_qs};
    invoice.purchaseOrderNumber = u"PO"_qs;
    invoice.fileUrl = u"storage://invoice_files/x.pdf"_qs;
    // Deliberately at odds with the lines: the mail texts must show 200.05, from the lines, and
    // not this amount.
    invoice.sourceTotalAmount = 5;
    InvoiceLineItem line;
    line.quantity = 2;
    // Two of these make 200.05. With the tax rate of 0 set below, that is also the total in the
    // mail texts.
    line.unitPrice = 100.025;
    line.tripId = u"t1"_qs;
    invoice.items = {line};
    invoice.taxRate = 0;
    return invoice;
}

TEST(RecurringRulesTest, TheIssuedInvoiceItsTemplateNumberAndDates)
{
    // The second argument decides whether the result is a proforma. The paid status is not carried
    // over: a debit invoice starts as a draft and a credit one as received.
    const Invoice issued = invoiceForSchedule(source(), true);
    EXPECT_EQ(issued.status, InvoiceStatus::draft);
    EXPECT_TRUE(issued.isProforma);
    EXPECT_FALSE(issued.isCopy);
    EXPECT_TRUE(issued.tripIds.isEmpty());
    EXPECT_FALSE(issued.purchaseOrderNumber || issued.fileUrl || issued.sourceTotalAmount || issued.paymentTermStartDate);
    EXPECT_FALSE(issued.items[0].tripId);
    EXPECT_EQ(issued.clientName, u"Acme"_qs);
    EXPECT_EQ(invoiceForSchedule(source(PaymentType::credit), false).status, InvoiceStatus::received);

    // The credit number is R, then the year and month of the given date, 202503, then 0001. For
    // the same date a debit template has ten zeros instead.
    EXPECT_EQ(recurringTemplateNumber(PaymentType::credit, d(2025, 3, 31)), u"R2025030001"_qs);
    EXPECT_EQ(recurringTemplateNumber(PaymentType::debit, d(2025, 3, 31)), u"0000000000"_qs);
    // The given date becomes the issue date, and the due date is counted from it by the days in
    // the payment terms. From 31 January, 28 days reach 28 February and the other 17 reach 17
    // March.
    const Invoice next = nextRecurringDocument(source(), false, d(2025, 1, 31));
    EXPECT_EQ(next.issueDate.toDateTime().date(), d(2025, 1, 31));
    EXPECT_EQ(next.dueDate.toDateTime().date(), d(2025, 3, 17)) << "45 calendar days";
    Invoice noTerms = source();
    // Without payment terms the period falls back to 30 days.
    noTerms.paymentTerms.reset();
    EXPECT_EQ(sourcePaymentTermDays(noTerms), 30);
    EXPECT_EQ(addCalendarDays(d(2025, 1, 31), 30), d(2025, 3, 2));
}

TEST(RecurringRulesTest, AmountTextsAndDefaultEmailTexts)
{
    struct Case {
        double amount;
        const char* text;
    };
    // Halves are rounded by the decimal value, not the binary one: 1.005 is stored slightly below
    // itself, and formatting the raw double with two decimals would give 1.00. The same holds for
    // 0.995. A negative amount that rounds to zero loses its sign, and thousands are not grouped.
    const std::vector<Case> cases = {{1.005, "1.01"}, {200.05, "200.05"}, {-2.5, "-2.50"}, {0, "0.00"}, {1234567.891, "1234567.89"},
        {0.995, "1.00"}, {-0.001, "0.00"}, {99.999, "100.00"}, {12, "12.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(recurringAmountText(c.amount), QString::fromUtf8(c.text)) << c.amount;

    // The amount is written into the text at once, while the number and the due date stay as
    // placeholders, because they differ from one generated document to the next.
    const RecurringEmailTexts en = defaultRecurringEmailTexts(source(), false, u"en"_qs, u"Transport EOOD"_qs);
    EXPECT_EQ(en.subject, u"Invoice {{number}}"_qs);
    EXPECT_EQ(en.body, u"Dear Acme,\n\nPlease find attached your Invoice {{number}} for 200.05 EUR.\nPayment due: "
                       "{{due_date}}.\n\nKind regards,\nTransport EOOD"_qs);
    // The proforma flag changes the document's name in both subject and body. With an empty
    // company name the body simply ends after the greeting line.
    const RecurringEmailTexts bg = defaultRecurringEmailTexts(source(), true, u"bg"_qs, QString());
    EXPECT_EQ(bg.subject, u"Проформа {{number}}"_qs);
    EXPECT_EQ(bg.body, u"Здравейте, Acme,\n\nПриложено изпращаме Проформа {{number}} на стойност 200.05 EUR.\nСрок за "
                       "плащане: {{due_date}}.\n\nПоздрави,\n"_qs);
    EXPECT_EQ(defaultRecurringEmailTexts(source(), false, u"de"_qs, {}).subject, u"Invoice {{number}}"_qs)
        << "anything but bg is English";
    // The override replaces the 200.05 from the lines and is rounded like any other amount, so
    // 99.999 reads 100.00.
    Invoice overridden = source();
    overridden.totalAmountOverride = 99.999;
    EXPECT_TRUE(defaultRecurringEmailTexts(overridden, false, u"en"_qs, {}).body.contains(u"for 100.00 EUR."_qs));
}

} // namespace
} // namespace quorvane
