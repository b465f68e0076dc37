// Paper copies of an invoice: the chosen copies in their order, each rendered with its own copy
// mark and named for its job; none chosen is refused before anything is rendered.

#include "core/runtime/AppErrors.h"
#include "finance/pdf/InvoicePrinting.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::runTask;

// Produces no real PDF: it notes the copy flag of each request and answers with bytes that differ
// by that flag, so the bytes of a recorded job show which mark its render was given.
class MarkingRenderer final : public InvoicePdfRenderer {
public:
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        rendered.append(request.invoice.isCopy);
        co_return request.invoice.isCopy ? QByteArray("%PDF copy") : QByteArray("%PDF original");
    }
    QList<bool> rendered;
};

// Keeps the name and bytes of each job in call order and reports success every time; the page
// format is ignored.
class JobRecorder final : public PrintService {
public:
    QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat) override
    {
        jobs.append({jobName, pdf});
        co_return true;
    }
    QList<std::pair<QString, QByteArray>> jobs;
};

TEST(InvoicePrinting, TheChosenCopiesPrintOriginalFirstEachWithItsMark)
{
    struct Case {
        const char* what;
        bool original;
        bool copy;
        // Compared element by element, so the original has to come before the copy when both are
        // chosen.
        QList<std::pair<QString, QByteArray>> jobs;
    };
    // The request below starts out marked as a copy. In the row "the original" that mark would
    // yield "%PDF copy" if it were carried through, and the comparison would fail.
    const std::vector<Case> cases = {
        {"both", true, true,
            {{u"Invoice 0000000042 - Original"_s, "%PDF original"}, {u"Invoice 0000000042 - Copy"_s, "%PDF copy"}}},
        {"the copy", false, true, {{u"Invoice 0000000042 - Copy"_s, "%PDF copy"}}},
        {"the original", true, false, {{u"Invoice 0000000042 - Original"_s, "%PDF original"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both recorders are new for each case, so nothing recorded by an earlier row counts in a
        // later one.
        MarkingRenderer renderer;
        JobRecorder printing;
        InvoicePdfRequest request;
        request.invoice.invoiceNumber = u"0000000042"_s;
        request.invoice.isCopy = true; // what the form held does not decide the mark
        runTask(printInvoiceCopies(printing, renderer, request, c.original, c.copy));
        EXPECT_EQ(printing.jobs, c.jobs);
        // A render whose result was never printed would not show in the jobs, so the renders are
        // counted too.
        EXPECT_EQ(renderer.rendered.size(), c.jobs.size());
    }
}

TEST(InvoicePrinting, NoChosenCopyIsRefusedBeforeAnythingRenders)
{
    MarkingRenderer renderer;
    JobRecorder printing;
    try {
        runTask(printInvoiceCopies(printing, renderer, InvoicePdfRequest{}, false, false));
        // Without this line a call that returned normally, having done nothing, would pass the two
        // checks at the end.
        ADD_FAILURE() << "no copy chosen must fail";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), u"At least one print option must be selected."_s);
    }
    EXPECT_TRUE(renderer.rendered.isEmpty());
    EXPECT_TRUE(printing.jobs.isEmpty());
}

} // namespace
} // namespace quorvane
