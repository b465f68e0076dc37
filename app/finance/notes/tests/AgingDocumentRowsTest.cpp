// The aging read's answers and the ranges of ids it reads them in, without a backend: the lines in
// document order from their arrays (none, nulls inside, ties on position), the ids right after
// one (with carries, none after the highest), ranges that cover every id once, and answers that
// are no list of documents.

#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "finance/notes/AgingDocumentRows.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Each invoice is one row whose lines come as parallel arrays: index k of every array belongs to
// the same line. A null inside an array therefore keeps its place, while a null instead of the
// array stands for no lines.
TEST(AgingDocumentRows, LinesComeInDocumentOrderWithTheNumbersOfTheirAmounts)
{
    EncryptionService service;
    const FieldEncryption fields(service);
    // Without a key the party stays as stored.
    const QByteArray body = R"([
      {"id": "00000000-0000-4000-8000-000000000001", "invoice_number": "A-1", "issue_date": "2026-03-02",
       "due_date": "2026-04-01", "client_name": "Plain Client", "status": "sent", "payment_type": "debit",
       "tax_rate": 20, "tax_amount_override": null, "total_amount_override": null,
       "created_at": "2026-03-02T08:00:00+00:00", "currency": "EUR", "is_proforma": false, "exchange_rates": null,
       "exclude_from_analytics": false,
       "line_id": ["00000000-0000-4000-8000-00000000000c", "00000000-0000-4000-8000-00000000000b", "00000000-0000-4000-8000-00000000000a"],
       "line_position": [2, 1, 1], "line_quantity": [3, 1, 2], "line_unit_price": [10, 0.5, 4],
       "line_net_amount_override": [null, null, 7.25], "line_tax_amount_override": [null, 0.07, null],
       "line_tax_rate": [null, null, 9], "line_source_document_number": [null, null, "SRC-1"]},
      {"id": "00000000-0000-4000-8000-000000000002", "invoice_number": "A-2", "issue_date": "2026-03-03",
       "due_date": "2026-04-02", "client_name": "", "status": "paid", "payment_type": "credit", "tax_rate": 9,
       "tax_amount_override": 1.5, "total_amount_override": 30, "created_at": "2026-03-03T08:00:00+00:00",
       "currency": "GBP", "is_proforma": false, "exchange_rates": {"GBP": 1, "EUR": 1.17},
       "exclude_from_analytics": true, "line_id": null, "line_position": null, "line_quantity": null,
       "line_unit_price": null, "line_net_amount_override": null, "line_tax_amount_override": null,
       "line_tax_rate": null, "line_source_document_number": null}
    ])";
    QList<Invoice> invoices;
    QString last;
    // Both checks are assertions because the code below indexes the two invoices directly.
    ASSERT_EQ(appendAgingRows(fields, body, invoices, last), 2);
    EXPECT_EQ(last, u"00000000-0000-4000-8000-000000000002"_s);
    ASSERT_EQ(invoices.size(), 2);
    const Invoice& open = invoices[0];
    EXPECT_EQ(open.clientName, u"Plain Client"_s);
    QStringList order;
    for (const InvoiceLineItem& line : open.items)
        order.append(line.id.value_or(QString()).right(1));
    // The body lists the lines as c, b, a with positions 2, 1, 1. Position puts c last, and the
    // tie between a and b is settled by id.
    EXPECT_EQ(order, (QStringList{u"a"_s, u"b"_s, u"c"_s})) << "position, then id";
    // Line a would come to 2 × 4 = 8, but its net override of 7.25 wins.
    EXPECT_EQ(open.items[0].netAmount(), 7.25);
    EXPECT_EQ(open.items[0].sourceDocumentNumber, u"SRC-1"_s);
    EXPECT_EQ(open.items[0].taxRate, 9.0);
    EXPECT_EQ(open.items[1].taxAmountOverride, 0.07);
    EXPECT_FALSE(open.items[2].netAmountOverride);
    // Line a gives 7.25, line b 1 × 0.5 and line c 3 × 10, together 37.75.
    EXPECT_DOUBLE_EQ(open.subtotal(), 7.25 + 0.5 + 30);
    // Line a is taxed at its own 9% (0.6525), line b brings its override of 0.07, and line c has
    // no rate of its own and takes the invoice's 20% (6), together 6.7225.
    EXPECT_DOUBLE_EQ(open.taxAmount(), 7.25 * 0.09 + 0.07 + 30 * 0.2);
    const Invoice& paid = invoices[1];
    EXPECT_TRUE(paid.items.isEmpty());
    // There are no lines to add up, so the 30 can come only from the total override.
    EXPECT_EQ(paid.payableTotal(), 30);
    // The rates compare as a map, so their order in the body does not matter, and the whole number
    // 1 has to be read as a double.
    EXPECT_EQ(paid.exchangeRates, (QMap<QString, double>{{u"EUR"_s, 1.17}, {u"GBP"_s, 1.0}}));
    EXPECT_TRUE(paid.excludeFromAnalytics);

    // An empty list adds nothing; what is no list of documents fails.
    QString none;
    EXPECT_EQ(appendAgingRows(fields, "[]", invoices, none), 0);
    // In turn: an object instead of a list, a list whose element is not an object, and text that
    // does not parse.
    for (const QByteArray& wrong : {QByteArray("{\"id\": 1}"), QByteArray("[1]"), QByteArray("not json")}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_THROW(appendAgingRows(fields, wrong, invoices, none), FormatError);
    }
    // The invoices of the first call are still the only ones, so neither the empty list nor the
    // rejected bodies left anything behind.
    EXPECT_EQ(invoices.size(), 2);
}

TEST(AgingDocumentRows, TheRangesCoverEveryIdOnceAndTheNextIdCarries)
{
    // The id counts up as one hexadecimal number across its hyphens: a final f becomes 10, and in
    // the fourth case twelve digits roll over and turn 8000 into 8001. That case also shows that
    // capitals come back in lower case. The highest id and a text that is no id have no successor.
    const struct {
        const char* id;
        std::optional<QString> next;
    } cases[] = {
        {"00000000-0000-0000-0000-000000000000", u"00000000-0000-0000-0000-000000000001"_s},
        {"0000000a-0000-0000-0000-00000000000f", u"0000000a-0000-0000-0000-000000000010"_s},
        {"1fffffff-ffff-ffff-ffff-ffffffffffff", u"20000000-0000-0000-0000-000000000000"_s},
        {"ABCDEF09-FFFF-4000-8000-FFFFFFFFFFFF", u"abcdef09-ffff-4000-8001-000000000000"_s},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", std::nullopt},
        {"not an id", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(nextAgingId(QString::fromLatin1(c.id)), c.next);
    }
    // One range has to span everything by itself, eight divide the ids evenly, and three cannot,
    // since the number of ids is a power of two.
    for (const int count : {1, 3, 8}) {
        SCOPED_TRACE(count);
        const QList<std::pair<QString, QString>> ranges = agingIdRanges(count);
        // An assertion, because first, last and the indexing below need the elements to exist.
        ASSERT_EQ(ranges.size(), count);
        EXPECT_EQ(ranges.first().first, u"00000000-0000-0000-0000-000000000000"_s);
        EXPECT_EQ(ranges.last().second, u"ffffffff-ffff-ffff-ffff-ffffffffffff"_s);
        // Both ends belong to a range, so each range has to begin at the id right after the end of
        // the one before. With the lowest and highest ids checked above, this proves full cover
        // without overlap. For a single range the loop has nothing to compare.
        for (qsizetype k = 1; k < ranges.size(); ++k)
            EXPECT_EQ(nextAgingId(ranges[k - 1].second), ranges[k].first) << "no id between two ranges, none in both";
    }
}

} // namespace
} // namespace quorvane
