// The next-number hint: which backend question each numbering mode asks, failures, and one
// value per day shared by every field, asked again only on Retry.

#include "finance/editor/DocumentNumberSuggestions.h"
#include "testing/RunTask.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Runs the numbering code against a scripted backend whose sources are coroutines that answer
// without waiting. The sources capture this, so a Backend must outlive the tasks started from what
// sources() returned. Both number questions are noted in asked before they are answered, even if
// the answer is an exception, so a test can check the result and also how often the backend was
// asked. One test calls nextDocumentNumberSuggestion directly, the other puts the same call behind
// DocumentNumberSuggestions and waits on the event loop for its phases.
struct Backend {
    InvoiceNumberingMode mode = InvoiceNumberingMode::monthly;
    qint64 lastUsed = 0;
    bool fail = false;
    QList<QString> asked;
    DocumentNumberSources sources()
    {
        return {
            .numberingMode = [this]() -> QCoro::Task<InvoiceNumberingMode> { co_return mode; },
            .lastUsedNumber = [this]() -> QCoro::Task<qint64> { co_return lastUsed; },
            .nextMonthlyNumber = [this](QDate day) -> QCoro::Task<QString> {
                asked.append(u"monthly "_s + day.toString(Qt::ISODate));
                if (fail)
                    throw std::runtime_error("offline");
                co_return day.toString(u"yyyyMM"_s) + u"0001"_s;
            },
            .nextConsecutiveNumber = [this](qint64 minimum) -> QCoro::Task<QString> {
                asked.append(u"consecutive "_s + QString::number(minimum));
                // The last used number comes in as minimum, so 41 gives 42, padded on the left to
                // 0000000042.
                co_return QString::number(minimum + 1).rightJustified(10, u'0');
            },
        };
    }
};

TEST(DocumentNumberSuggestionsTest, EachModeAsksItsOwnQuestion)
{
    const struct {
        InvoiceNumberingMode mode;
        qint64 lastUsed;
        const char16_t* number;
        const char16_t* asked;
    } cases[] = {
        {InvoiceNumberingMode::monthly, 99, u"2025060001", u"monthly 2025-06-10"},
        {InvoiceNumberingMode::consecutive, 0, u"0000000001", u"consecutive 0"},
        {InvoiceNumberingMode::consecutive, 41, u"0000000042", u"consecutive 41"},
    };
    for (const auto& c : cases) {
        Backend backend;
        backend.mode = c.mode;
        backend.lastUsed = c.lastUsed;
        EXPECT_EQ(testing::runTask(nextDocumentNumberSuggestion(backend.sources(), QDate(2025, 6, 10))),
            QString::fromUtf16(c.number));
        // Comparing the whole list also shows that the other mode's question was not asked.
        EXPECT_EQ(backend.asked, QList<QString>{QString::fromUtf16(c.asked)});
    }
}

TEST(DocumentNumberSuggestionsTest, OneValuePerDayUntilRetry)
{
    Backend backend;
    backend.fail = true;
    // The callback holds backend by reference, so backend is declared first and destroyed last.
    DocumentNumberSuggestions suggestions(
        [&](QDate day) { return nextDocumentNumberSuggestion(backend.sources(), day); });
    QSignalSpy changes(&suggestions, &DocumentNumberSuggestions::changed);
    const QDate june(2025, 6, 10);
    suggestions.watch(june);
    suggestions.watch(june);   // a second field of the same day
    ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions.state(june)->phase != DocumentNumberSuggestions::Phase::loading; }));
    EXPECT_EQ(suggestions.state(june)->phase, DocumentNumberSuggestions::Phase::failed);
    suggestions.watch(june);
    // Lets a request that the third watch might have queued run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.asked.size(), 1) << "a failure is asked again only on Retry";

    backend.fail = false;
    suggestions.refresh(june);
    ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions.state(june)->phase == DocumentNumberSuggestions::Phase::ready; }));
    EXPECT_EQ(suggestions.state(june)->number, u"2025060001"_s);
    const QDate july(2025, 7, 1);
    suggestions.watch(july);
    ASSERT_TRUE(QTest::qWaitFor([&] { return suggestions.state(july)->phase == DocumentNumberSuggestions::Phase::ready; }));
    EXPECT_EQ(suggestions.state(july)->number, u"2025070001"_s) << "another month, another number";
    // The failed June request, its retry and July make three; the repeated watches of June added
    // none.
    EXPECT_EQ(backend.asked.size(), 3);
    EXPECT_FALSE(suggestions.state(QDate(2025, 8, 1))) << "nothing asked for a day nobody watched";
}

} // namespace
} // namespace quorvane
