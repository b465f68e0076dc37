// The preview card on the offscreen platform: its four views driven through the model and found by
// object name, Refresh and Retry, and pictures in both themes and languages.

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/tests/PdfViewerDrawn.h"
#include "finance/ui/InvoicePreviewPane.h"
#include "testing/RunTask.h"

#include <QDir>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// Each render waits for the test and then answers with the bytes set for it.
struct Answers {
    // The three lists grow together, one entry per render started, so index n means the same
    // render in each of them.
    QList<std::shared_ptr<QPromise<void>>> gates;
    QList<std::optional<QByteArray>> bytes;
    QList<bool> failures;
    InvoicePreviewPaneModel::Generate generate()
    {
        return [this](InvoicePreviewRequest) -> QCoro::Task<std::optional<QByteArray>> {
            // Read before the append, so it names the slot this call is about to add: the first
            // render sees size 0 and owns slot 0. Slots are not removed, so the index still holds
            // after the wait, when later renders may have added their own.
            const qsizetype index = gates.size();
            gates.append(std::make_shared<QPromise<void>>());
            gates.last()->start();
            bytes.append(std::nullopt);
            failures.append(false);
            // The coroutine keeps its own share of the promise across the suspension, whatever
            // happens to the list meanwhile.
            auto gate = gates.last();
            co_await gate->future();
            // The flag and bytes are read only after the gate opens, so the nullopt and false
            // stored above are placeholders until answer() fills them. A failure wins over any
            // bytes set with it.
            if (failures[index])
                throw std::runtime_error("layout failed");
            co_return bytes[index];
        };
    }
    // Ends render number index, counted from 0 in start order. The value and the flag are stored
    // before finish(), because the resumed coroutine reads both. The event passes then let the
    // render resume and the pane follow before the caller checks the view.
    void answer(qsizetype index, std::optional<QByteArray> value, bool fail = false)
    {
        bytes[index] = std::move(value);
        failures[index] = fail;
        gates[index]->finish();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// Number, dates and amounts are fixed, so only the language varies between calls. The client and
// the line text mix Cyrillic and Latin, which puts both scripts on the page.
InvoicePreviewRequest sampleRequest(QString language)
{
    InvoicePreviewRequest request;
    request.language = std::move(language);
    request.paymentMethod = u"bank_transfer"_s;
    request.data.invoiceNumber = u"0000000042"_s;
    request.data.clientName = u"Клиент ООД"_s;
    request.data.currency = u"EUR"_s;
    request.data.taxRate = 20;
    request.data.issueDate = Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC));
    request.data.dueDate = Instant::fromDateTime(QDateTime(QDate(2025, 4, 4), QTime(0, 0), Qt::UTC));
    LineItemDraft line;
    line.description = u"Transport service: София - Милано"_s;
    line.quantity = 1;
    line.unitPrice = 1200;
    request.data.items = {line};
    return request;
}

// Builds a real document, since the viewer must load it and report its page count. The language is
// passed through the options separately, because previewInvoice() gets only the request's data.
QByteArray samplePdf(const InvoicePreviewRequest& request)
{
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    InvoicePdfBuilder builder(resources, []() -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; });
    CompanyProfile profile;
    profile.companyName = u"Превоз ЕООД"_s;
    profile.vatNumber = u"BG123456789"_s;
    InvoicePdfOptions options;
    options.language = request.language;
    return testing::runTask(builder.build(previewInvoice(request.data, QDateTime::currentDateTimeUtc()), profile, options));
}

// Expects the pane to hold a stacked widget with a current page, and identifies the view by that
// page's object name.
QString currentView(QWidget* pane)
{
    return pane->findChild<QStackedWidget*>()->currentWidget()->objectName();
}

TEST(InvoicePreviewPaneTest, FourViewsRefreshAndPictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(520, 680));
    auto* layout = new QVBoxLayout(window.get());
    Answers answers;
    InvoicePreviewPaneModel model(answers.generate());
    int refreshes = 0;
    const InvoicePreviewRequest request = sampleRequest(u"en"_s);
    // Retry and Refresh both end up here. The callback uses refreshNow() because the request is
    // the same each time, and scheduling an equal request would start no render.
    auto* pane = new InvoicePreviewPane(model, [&] {
        ++refreshes;
        model.refreshNow(request);
    }, window.get());
    layout->addWidget(pane);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    EXPECT_EQ(currentView(pane), u"previewGeneratingView"_s);
    // Scheduling only queues the render; it starts when events are processed, which is why the
    // gate is counted after that.
    model.schedulePreviewIfChanged(request);
    QCoreApplication::processEvents();
    // A fatal check, because answer(0) below indexes the list.
    ASSERT_EQ(answers.gates.size(), 1);
    answers.answer(0, std::nullopt, true);
    EXPECT_EQ(currentView(pane), u"previewErrorView"_s);
    EXPECT_EQ(child<QLabel>(pane, "previewErrorTitle")->text(), u"Preview Error"_s);
    click(child<QPushButton>(pane, "previewRetryButton"));
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(currentView(pane), u"previewGeneratingView"_s) << "Retry renders again";
    answers.answer(1, std::nullopt);
    EXPECT_EQ(currentView(pane), u"previewEmptyView"_s) << "no PDF and no error";

    const QByteArray pdf = samplePdf(request);
    click(child<QToolButton>(pane, "previewRefreshButton"));
    QCoreApplication::processEvents();
    // Render 0 was the error, 1 the empty answer and 2 is this one. The PDF comes last because a
    // shown PDF stays when a later render fails, so the error view could not be reached after it.
    answers.answer(2, pdf);
    EXPECT_EQ(currentView(pane), u"previewPdfViewer"_s);
    // The page count shows that the viewer loaded the bytes, beyond the stack switching to its
    // page.
    EXPECT_EQ(child<QPdfView>(pane, "previewPdfViewer")->document()->pageCount(), 1);
    EXPECT_EQ(child<QToolButton>(pane, "previewRefreshButton")->toolTip(), u"Refresh"_s);

    // Pictures of each view, drawn anew for every theme and language.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // One picture: the name goes into the file name, and drive brings a new pane to its view.
        // The model and answers are parameters because the loop below makes fresh ones for each
        // shot.
        struct Shot {
            const char* name;
            std::function<void(Answers&, InvoicePreviewPaneModel&)> drive;
        };
        const bool bg = suffix.endsWith(u"bg"_s);
        const InvoicePreviewRequest localized = sampleRequest(bg ? u"bg"_s : u"en"_s);
        const QByteArray localizedPdf = samplePdf(localized);
        const Shot shots[] = {
            {"generating", [](Answers&, InvoicePreviewPaneModel&) {}},
            {"error", [&](Answers& a, InvoicePreviewPaneModel& m) {
                 m.schedulePreviewIfChanged(localized);
                 QCoreApplication::processEvents();
                 a.answer(0, std::nullopt, true);
             }},
            {"empty", [&](Answers& a, InvoicePreviewPaneModel& m) {
                 m.schedulePreviewIfChanged(localized);
                 QCoreApplication::processEvents();
                 a.answer(0, std::nullopt);
             }},
            {"pdf", [&](Answers& a, InvoicePreviewPaneModel& m) {
                 m.schedulePreviewIfChanged(localized);
                 QCoreApplication::processEvents();
                 a.answer(0, localizedPdf);
             }},
        };
        for (const Shot& shot : shots) {
            // A fresh model per shot starts in the generating view with no PDF from the shot
            // before, and its first render has index 0.
            Answers shotAnswers;
            InvoicePreviewPaneModel shotModel(shotAnswers.generate());
            auto* page = new InvoicePreviewPane(shotModel, {}, window.get());
            // The page lies over the first pane without a layout, so it paints its own background
            // and takes its size from the window.
            page->setAutoFillBackground(true);
            page->setGeometry(window->rect());
            // A child added to a window already shown stays hidden until told otherwise, and the
            // isVisible() check below needs it shown.
            page->show();
            shot.drive(shotAnswers, shotModel);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            // The viewer draws its pages on a worker thread: the picture waits for the first page.
            if (auto* viewer = page->findChild<QPdfView*>(u"previewPdfViewer"_s); viewer->isVisible()) {
                // Loading and drawing are separate steps: the document must be ready before its
                // pages can appear. A timeout is recorded as a failure, but the picture is still
                // saved.
                EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->document()->status() == QPdfDocument::Status::Ready; }, 5000));
                EXPECT_TRUE(QTest::qWaitFor([&] { return testing::pdfPagesDrawn(viewer); }, 5000));
            }
            EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir())
                    .filePath(u"invoice-preview-"_s + QString::fromLatin1(shot.name) + u'-' + suffix + u".png"_s)));
            // Deleted by hand because the window owns the page and would keep it past this pass,
            // while the model it refers to ends here.
            delete page;
        }
    });
}

// A debit note's pane names the debit note in its empty view, in both languages.
TEST(InvoicePreviewPaneTest, TheDebitNotePaneNamesItsDocumentWhenEmpty)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(520, 680));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const bool bg = suffix.endsWith(u"bg"_s);
        Answers answers;
        InvoicePreviewPaneModel model(answers.generate());
        // The last argument is what makes this a debit note pane; the model and the request are
        // the same types the invoice pane uses.
        auto* pane = new InvoicePreviewPane(model, {}, window.get(), PreviewPaneDocument::debitNote);
        pane->setAutoFillBackground(true);
        pane->setGeometry(window->rect());
        pane->show();
        model.schedulePreviewIfChanged(sampleRequest(bg ? u"bg"_s : u"en"_s));
        QCoreApplication::processEvents();
        // No bytes and no failure is the answer that leads to the empty view.
        answers.answer(0, std::nullopt);
        EXPECT_EQ(currentView(pane), u"previewEmptyView"_s);
        EXPECT_EQ(child<QLabel>(pane, "previewEmptyTitle")->text(),
            bg ? u"Празен преглед на дебитното известие"_s : u"Empty Debit Note Preview"_s);
        EXPECT_EQ(child<QLabel>(pane, "previewEmptyText")->text(),
            bg ? u"Започнете да попълвате формуляра, за да видите преглед на дебитното известие"_s
               : u"Start filling in the form to see a live preview of your debit note"_s);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(pane->grab().save(QDir(testing::screenshotDir()).filePath(u"debit-note-preview-empty-"_s + suffix + u".png"_s)));
        // The pane goes before the model, which is local to this pass, and leaves the window free
        // for the next theme and language.
        delete pane;
    });
}

} // namespace
} // namespace quorvane
