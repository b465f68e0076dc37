// The invoice editor page on the offscreen platform, driven by object name: the overlay and its
// Retry with the leave guard, the layouts at 599/600 px, the action bar at 679/680 px, the
// outgoing and incoming forms, e-mail, save, lines, totals with their conversions, review marks,
// and pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/CurrencyConversion.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/ui/DocumentNumberField.h"
#include "finance/ui/InvoiceEditorActionBar.h"
#include "finance/ui/WorkOrderLinkPicker.h"
#include "finance/ui/InvoiceEditorPage.h"
#include "finance/preview/InvoicePreview.h"
#include "finance/ui/InvoicePreviewPane.h"
#include "finance/ui/notes/NoteEditorActionBar.h"
#include "finance/tests/StubInvoiceEditorServices.h"
#include "testing/ManualClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// Called between an action and the checks on it. Coroutines that wait on a future go on from the
// event loop, and sections of the form may be built again, so a widget pointer taken before this
// call may be stale afterwards; look the widget up again by name.
void settle()
{
    testing::settleEvents(8);
}

// A figure in an entry is read whole: its text fits the room the entry draws text in (inside the
// style's padding, the text margins and any icon within the entry), and nothing of its start is
// scrolled out of sight. An entry too narrow for its number shows its end only, a wrong figure.
void expectEntryWhole(QLineEdit* edit)
{
    // A failed ASSERT returns from this helper alone. The calling test goes on with its next
    // entry, so one bad field does not hide the others.
    ASSERT_NE(edit, nullptr);
    // The callers run through many entries in loops. The trace adds the entry's name and text to a
    // failure, which would otherwise give just this helper's own line.
    SCOPED_TRACE(edit->objectName().toStdString() + " \"" + edit->text().toStdString() + '"');
    ASSERT_TRUE(edit->isVisible());
    // The qualified name reaches the shared helper with two parameters. Unqualified, the
    // one-parameter function being defined here would hide it and the call would not compile.
    testing::expectEntryWhole(edit, u"the invoice editor"_s);
    // The entry as last drawn: its first character at the start of the room.
    edit->grab();
    // The point lies 2 px inside the left end of the text room, at mid height. An unscrolled entry
    // has its first character there and answers 0; one scrolled by three characters would answer
    // about 3.
    EXPECT_EQ(edit->cursorPositionAt(QPoint(testing::entryTextRoom(edit).left() + 2, edit->height() / 2)), 0)
        << "its start is scrolled away";
}

// Every quantity and unit price of the lines is read whole in its cell.
void expectLineFiguresWhole(InvoiceEditorPage* page)
{
    // Counts the form's lines rather than the entries on screen. A line whose entry is missing
    // gives a null pointer, which fails in the helper instead of being skipped.
    for (qsizetype line = 0; line < page->fields().lineItems.size(); ++line) {
        for (const QString& name : {u"invoiceLineQuantity"_s, u"invoiceLineUnitPrice"_s})
            expectEntryWhole(page->findChild<QLineEdit*>(name + QString::number(line)));
    }
}

// Every number of the client and bank fields and of the lines is read whole where it stands.
void expectFiguresWhole(InvoiceEditorPage* page)
{
    // The helper asserts that each entry is visible, so call this only while the page shows the
    // client and bank fields.
    for (const char* name : {"invoiceClientVatField", "invoiceClientEikField", "invoiceIbanField", "invoicePaymentTermsField"})
        expectEntryWhole(child<QLineEdit>(page, name));
    expectLineFiguresWhole(page);
}

// What the page was given, with the answers the test sets.
struct Stage {
    // Time stands still until a test calls advance(), which lets the picker's 300 ms wait be
    // checked to the millisecond. The date matters too: the number expected in a new editor starts
    // with 202506.
    testing::ManualClock clock{*Instant::parseIso(u"2025-06-10T09:30:00Z"_s)};
    // Null until prepare() runs with holdPreparation set. Each held call puts a new promise here,
    // so a test has to read the member again after a Retry rather than keep the first promise.
    std::shared_ptr<QPromise<void>> gate;
    // Read after the gate has been finished, so a test can still decide the outcome while the
    // preparation is waiting.
    bool failPreparation = false;
    // Read at the start of every prepare() call. While it stays true a Retry is held as well,
    // until the test finishes the new gate.
    bool holdPreparation = false;
    int leaves = 0;
    QList<QString> routes;
    // The queries in the order they were asked, with a blank search recorded as an empty string. A
    // failing search is recorded too.
    QList<QString> searches;
    bool failSearch = false;
    int prints = 0;
    int emails = 0;
    int saves = 0;
    // Makes convert() throw, so the page has to show a converted total without an answer from its
    // services.
    bool failConversion = false;
    // Handed out by every save(). While it is empty a save is counted but gives the page no
    // invoice, which is enough for the Ctrl+S check.
    std::optional<Invoice> saveAnswer;

    // Set by a test that drives them: the other invoices of the work orders and the preview.
    std::function<QCoro::Task<QList<TripInvoiceLink>>(std::optional<QString>, QList<QString>)> links;
    // When empty, makePreview() gives a plain label instead. What this returns must be a child of
    // the given parent, which then owns it.
    std::function<QWidget*(QWidget* parent)> preview;
    // Borrowed, and null by default. The test that sets it declares the suggestions before the
    // opened page, so that they are destroyed after it.
    DocumentNumberSuggestions* suggestions = nullptr;

    // Each call makes a new services object that refers back to this stage. The stage must
    // therefore outlive the page: declare it before the window, since locals are destroyed in
    // reverse order.
    std::unique_ptr<InvoiceEditorPageServices> services();
};

// The page's services as the stage answers them.
class StageServices final : public testing::StubInvoiceEditorServices {
public:
    // The base class gets the stage's own clock, so advancing that clock moves the time the page
    // sees.
    explicit StageServices(Stage& stage) : StubInvoiceEditorServices(stage.clock), m_stage(stage) {}

    // Waits first and decides about failing second. That order lets one test show the progress,
    // then the error, then a successful Retry, by changing the flags between the steps.
    QCoro::Task<void> prepare() override
    {
        if (m_stage.holdPreparation) {
            m_stage.gate = std::make_shared<QPromise<void>>();
            m_stage.gate->start();
            // The local copy lives in the coroutine's frame and keeps this promise alive while it
            // is awaited, even if the stage's gate is replaced by a later call.
            auto waiting = m_stage.gate;
            co_await waiting->future();
        }
        // The message of the exception thrown here is the text the overlay is expected to show.
        if (m_stage.failPreparation)
            throw std::runtime_error("The linked work order was deleted.");
    }
    QCoro::Task<std::optional<Invoice>> save(InvoiceEditorController&) override
    {
        // Counted before the answer is given, so a save that returns no invoice is seen as well.
        ++m_stage.saves;
        co_return m_stage.saveAnswer;
    }
    QCoro::Task<void> printInvoice(InvoiceEditorController&) override
    {
        ++m_stage.prints;
        // The co_return makes this a coroutine. Without it the function would run off its end with
        // no task to return. The same holds for emailInvoice().
        co_return;
    }
    QCoro::Task<void> emailInvoice(InvoiceEditorController&) override
    {
        ++m_stage.emails;
        co_return;
    }
    QCoro::Task<std::optional<double>> convert(QString from, QString to, double amount) override
    {
        // With the exception the total must come from the page's own fallback. The tests tell the
        // two apart by the half unit added below: present in an answered conversion, absent after
        // a failed one.
        if (m_stage.failConversion)
            throw std::runtime_error("rates unavailable");
        co_return convertCurrency(from, to, amount) + 0.5;   // told apart from the fixed rates
    }
    QWidget* makePreview(InvoiceEditorController&, QWidget* parent) override
    {
        // A preview set by the test takes precedence. Otherwise the label's object name is what
        // the layout test looks for to learn whether the page asked for a preview.
        if (m_stage.preview)
            return m_stage.preview(parent);
        auto* preview = new QLabel(u"preview"_s, parent);
        preview->setObjectName(u"invoicePreviewStub"_s);
        return preview;
    }
    QWidget* makePaymentsPanel(const Invoice&, QWidget* parent) override
    {
        auto* panel = new QLabel(u"payments"_s, parent);
        panel->setObjectName(u"invoicePaymentsStub"_s);
        return panel;
    }
    // May be null, as it is in the tests that do not deal with numbering.
    DocumentNumberSuggestions* numberSuggestions() override { return m_stage.suggestions; }
    void leave() override { ++m_stage.leaves; }
    void navigate(const QString& route) override { m_stage.routes.append(route); }
    QCoro::Task<QList<Trip>> searchWorkOrders(QString query) override
    {
        // Recorded before the failure check, so an attempt counts even when it throws.
        m_stage.searches.append(query);
        if (m_stage.failSearch)
            throw std::runtime_error("offline");
        QList<Trip> found;
        // Three fixed work orders, WO-1 to WO-3 with the ids t1 to t3. A blank query finds all
        // three and "WO-2" finds one. Linked ones are not left out here, so a shorter suggestion
        // list shows that the page's side removed them.
        for (int i = 1; i <= 3; ++i) {
            Trip trip;
            trip.id = u"t"_s + QString::number(i);
            trip.tripNumber = u"WO-"_s + QString::number(i);
            if (query.isEmpty() || trip.tripNumber.contains(query))
                found.append(trip);
        }
        co_return found;
    }
    QCoro::Task<QList<TripInvoiceLink>> fetchWorkOrderInvoiceLinks(std::optional<QString> excluded, QList<QString> ids) override
    {
        // Not a coroutine itself: it passes on the task of the base class or of the test's
        // handler. A handler that is a coroutine lambda reads its captures from the closure kept
        // in the stage, so that closure must stay in place while such a task runs.
        if (!m_stage.links)
            return StubInvoiceEditorServices::fetchWorkOrderInvoiceLinks(std::move(excluded), std::move(ids));
        return m_stage.links(std::move(excluded), std::move(ids));
    }

private:
    // A reference, not a copy, so flags that a test changes later take effect on the next call.
    Stage& m_stage;
};

// Defined down here because StageServices has to be a complete type before it can be made.
std::unique_ptr<InvoiceEditorPageServices> Stage::services()
{
    return std::make_unique<StageServices>(*this);
}

// The window owns the page as its child, and the page pointer is only borrowed. Destroying this
// takes the page with it, so the stage and anything else the page uses must be declared earlier in
// the test.
struct Opened {
    std::unique_ptr<QWidget> window;
    InvoiceEditorPage* page = nullptr;
};

// Builds a page in a window of its own and shows it. With the default stage the preparation has
// had its chance to finish on return; with holdPreparation set the page comes back still behind
// its overlay.
Opened open(Stage& stage, InvoiceEditorPageParams params, QSize size = QSize(1200, 900),
    Language language = Language::english)
{
    Opened opened;
    opened.window = testing::makeWindow(size, language);
    auto* layout = new QVBoxLayout(opened.window.get());
    // Without margins the page is exactly as wide as the window, which the checks at 599 and 600
    // px depend on.
    layout->setContentsMargins(0, 0, 0, 0);
    opened.page = new InvoiceEditorPage(std::move(params), stage.services(), opened.window.get());
    layout->addWidget(opened.page);
    opened.window->show();
    // An EXPECT, because ASSERT returns without a value and so cannot be used in a function that
    // returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened.window.get()));
    settle();
    return opened;
}

// Gives null when no descendant has the name, at any depth. The tests use it where a widget's
// absence is itself the thing to check.
template<typename T = QWidget>
T* found(QObject* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

// Goes through the states of one preparation: held, failed, tried again and done. A second page
// then fails at once and is closed.
TEST(InvoiceEditorPageTest, OverlayRetryAndLeavingAFailedPage)
{
    Stage stage;
    stage.holdPreparation = true;
    Opened opened = open(stage, {});
    InvoiceEditorPage* page = opened.page;
    QWidget* overlay = child(page, "invoicePreparationOverlay");
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(child<QLabel>(overlay, "invoicePreparingText")->text(), u"Preparing invoice..."_s);
    EXPECT_TRUE(page->guard()->isBusy());
    click(child<QToolButton>(page, "invoiceEditorClose"));
    settle();
    // The close request arrived while the guard was busy, so the services must not have been told
    // to leave.
    EXPECT_EQ(stage.leaves, 0) << "leave requests wait while preparing";

    // Set before the gate is finished, since prepare() reads the flag as soon as it goes on.
    stage.failPreparation = true;
    stage.gate->finish();
    settle();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(child<QLabel>(overlay, "invoicePreparationError")->text(), u"The linked work order was deleted."_s);
    EXPECT_FALSE(page->guard()->isBusy());

    // The hold is still on, so Retry stops at a new gate and the progress text can be seen again
    // before the page opens.
    stage.failPreparation = false;
    click(child<QPushButton>(overlay, "invoicePreparationRetry"));
    settle();
    EXPECT_NE(found(overlay, "invoicePreparingText"), nullptr) << "Retry prepares again behind the progress";
    // This is the second promise: the retried prepare() replaced the one finished above.
    stage.gate->finish();
    settle();
    EXPECT_FALSE(overlay->isVisible());

    // A failed page is left by Close with no question when nothing was changed.
    Stage failing;
    // With no hold set, the failure has already happened by the time open() returns.
    failing.failPreparation = true;
    Opened second = open(failing, {});
    EXPECT_TRUE(child(second.page, "invoicePreparationOverlay")->isVisible());
    click(child<QToolButton>(second.page, "invoiceEditorClose"));
    settle();
    EXPECT_EQ(failing.leaves, 1);
}

TEST(InvoiceEditorPageTest, LayoutsByWidthAndDirection)
{
    // Width and preview are separate columns because they do not follow from each other: the
    // incoming form at 1200 px is wide but has no preview, while the outgoing one gets both from
    // 600 px.
    const struct {
        const char* name;
        int width;
        PaymentType type;
        bool wide;
        bool preview;
        QList<const char*> buttons;
        const char16_t* title;
    } cases[] = {
        {"599 px outgoing", 599, PaymentType::debit, false, false,
            {"invoiceCancelButton", "invoiceGeneratePdfButton", "invoicePrintButton", "invoiceEmailButton",
                "invoiceSaveButton"},
            u"Create Debit Invoice"},
        {"600 px outgoing", 600, PaymentType::debit, true, true,
            {"invoiceCancelButton", "invoiceGeneratePdfButton", "invoicePrintButton", "invoiceEmailButton",
                "invoiceSaveButton"},
            u"Create Debit Invoice"},
        {"wide incoming", 1200, PaymentType::credit, true, false, {"invoiceCancelButton", "invoiceSaveButton"},
            u"Create Credit Invoice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        InvoiceEditorPageParams params;
        params.paymentType = c.type;
        Opened opened = open(stage, params, QSize(c.width, 900));
        InvoiceEditorPage* page = opened.page;
        EXPECT_EQ(page->isCompact(), !c.wide);
        // The comparison with null turns presence into a bool, so one line checks both that the
        // box is there when wide and that it is missing when compact.
        EXPECT_EQ(found(page, "invoiceCopyCheckbox") != nullptr, c.wide) << "Copy sits in the wide header only";
        EXPECT_NE(found(page, "invoiceProformaToggle"), nullptr);
        EXPECT_EQ(found(page, "invoicePreviewStub") != nullptr, c.preview);
        EXPECT_EQ(child<QLabel>(page, "invoiceEditorTitle")->text(), QString::fromUtf16(c.title));
        QWidget* bar = child(page, "invoiceEditorActionBar");
        // The count is checked along with the names below, so an extra button fails too. An
        // incoming invoice has two buttons, with none for PDF, print or e-mail.
        EXPECT_EQ(bar->findChildren<QPushButton*>().size(), c.buttons.size());
        for (const char* name : c.buttons)
            EXPECT_NE(found(bar, name), nullptr) << name;
    }

    // Widening across 600 px keeps every value.
    Stage stage;
    // Starts at the widest compact size, so the resize below has to cross to the other layout.
    Opened opened = open(stage, {}, QSize(599, 900));
    QTest::keyClicks(child<QLineEdit>(opened.page, "invoiceClientNameField"), u"Klient OOD"_s);
    opened.window->resize(900, 900);
    settle();
    EXPECT_FALSE(opened.page->isCompact());
    // The field is looked up again instead of reusing the entry typed into, because the wide
    // layout may hold a different widget under the same name.
    EXPECT_EQ(child<QLineEdit>(opened.page, "invoiceClientNameField")->text(), u"Klient OOD"_s);
}

TEST(InvoiceEditorPageTest, ActionBarTurnsToIconsBelow680)
{
    auto window = testing::makeWindow(QSize(900, 200));
    int saves = 0;
    // The bar is put in no layout, so resize() below gives it the exact width under test.
    auto* bar = new InvoiceEditorActionBar(true, window.get());
    QObject::connect(bar, &InvoiceEditorActionBar::saveRequested, bar, [&] { ++saves; });
    window->show();
    for (const auto& [width, compact] : {std::pair{679, true}, std::pair{680, false}}) {
        bar->resize(width, 60);
        settle();
        EXPECT_EQ(bar->isCompact(), compact) << width;
        auto* save = child<QPushButton>(bar, "invoiceSaveButton");
        // The label moves between text and tooltip: compact, the button has an empty text and its
        // name in the tooltip; labelled, the other way round.
        EXPECT_EQ(save->text(), compact ? QString() : u"Save Invoice"_s);
        EXPECT_EQ(save->toolTip(), compact ? u"Save Invoice"_s : QString());
    }
    // Clicked after the bar has gone from icons to labels, so this also shows that the signal
    // still works after the change. One click must give one save.
    click(child<QPushButton>(bar, "invoiceSaveButton"));
    EXPECT_EQ(saves, 1);

    // Beside the preview of a 1200 px window the bar is narrower than 680 px.
    Stage stage;
    Opened opened = open(stage, {}, QSize(1200, 900));
    // The bar goes by its own width, not the window's: in a 1200 px window the preview takes
    // enough room to leave it with icons only.
    EXPECT_TRUE(child<InvoiceEditorActionBar>(opened.page, "invoiceEditorActionBar")->isCompact());
}

// The primary action of the invoice and note editors (save; save and PDF) is drawn filled, so
// that its icon, which has the colour on primary, shows: icons only and labelled, in both themes.
TEST(InvoiceEditorPageTest, ThePrimaryActionStandsOutInBothThemes)
{
    for (const bool dark : {false, true}) {
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        // The palette is set on the whole application as well as on the window, so it outlasts
        // this window; see the reset after the loop.
        QApplication::setPalette(theme.qpalette());
        auto window = testing::makeWindow(QSize(900, 200));
        applyTheme(theme, window.get());
        auto* layout = new QVBoxLayout(window.get());
        auto* invoiceBar = new InvoiceEditorActionBar(true, window.get());
        auto* noteBar = new NoteEditorActionBar(true, window.get());
        layout->addWidget(invoiceBar);
        layout->addWidget(noteBar);
        window->show();
        // One width on each side of the 680 px limit. The layout's margins make the bars somewhat
        // narrower than the window, and 900 leaves enough room for labels even so.
        for (const int width : {600, 900}) {
            window->resize(width, 200);
            settle();
            EXPECT_EQ(invoiceBar->isCompact(), width == 600);
            // The buttons are looked up again for each width, and the note editor's bar is held to
            // the same contrast as the invoice's.
            for (QPushButton* primary : {child<QPushButton>(invoiceBar, "invoiceSaveButton"),
                                         child<QPushButton>(noteBar, "noteSavePdfButton")})
                EXPECT_GE(testing::strongestContrastOnGround(primary), 3.0)
                    << primary->objectName().toStdString() << (dark ? " dark " : " light ") << width;
        }
    }
    // The application's palette is shared by the tests that run later in this process. Left dark,
    // it would change what they draw.
    QApplication::setPalette(buildLightTheme().qpalette());
}

// Labelled buttons that do not fit in one line wrap, end-aligned, and never hold the page wider:
// the Bulgarian labels need more than 680 px.
TEST(InvoiceEditorPageTest, ActionBarWrapsLongLabels)
{
    // 700 px is just above the 680 px limit, so the bar keeps its labels although they do not fit
    // side by side.
    auto window = testing::makeWindow(QSize(700, 200), Language::bulgarian);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new InvoiceEditorActionBar(true, window.get());
    layout->addWidget(bar);
    layout->addStretch(1);
    window->show();
    settle();
    // A layout widens its window when a child's minimum width asks for it. The checks below hold
    // for a bar of exactly 700 px, so the test stops here if it grew.
    ASSERT_EQ(bar->width(), 700);
    EXPECT_FALSE(bar->isCompact());
    EXPECT_EQ(bar->lineCount(), 2);
    // If the bar reported the width of its labels in one row as its minimum, the page around it
    // could not be made narrower than that.
    EXPECT_LE(bar->minimumSizeHint().width(), 700);
    for (QPushButton* button : bar->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->text().isEmpty());
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->objectName().toStdString();
    }
    auto* save = child<QPushButton>(bar, "invoiceSaveButton");
    // QRect::right() is left + width - 1, so a button that ends at the edge of a 700 px bar has
    // its right at 699.
    EXPECT_EQ(save->geometry().right(), bar->width() - 1) << "the last line ends at the bar's end";
    window->resize(1400, 200);
    settle();
    // With enough room the bar has to return to one row, so the wrapping is not kept from the
    // narrower size.
    EXPECT_EQ(bar->lineCount(), 1);
}

// Follows one outgoing invoice from a new form to a saved one, then to a pro forma. The steps
// build on each other: the address typed first is what makes the form unsaved, and the saved
// invoice is what brings the payments.
TEST(InvoiceEditorPageTest, EmailSaveAndPaymentsFollowTheForm)
{
    Stage stage;
    Opened opened = open(stage, {});
    InvoiceEditorPage* page = opened.page;
    auto* email = child<QLineEdit>(page, "invoiceClientEmailField");
    // Blanks around an address are accepted, while a blank inside it or a domain without a dot is
    // not.
    const struct {
        const char16_t* typed;
        bool enabled;
    } emails[] = {{u"anna@firma", false}, {u" anna@firma.bg ", true}, {u"an na@firma.bg", false}};
    for (const auto& e : emails) {
        email->clear();
        QTest::keyClicks(email, QString::fromUtf16(e.typed));
        settle();
        EXPECT_EQ(child<QPushButton>(page, "invoiceEmailButton")->isEnabled(), e.enabled);
        // The same rule drives two buttons, one in the action bar and one in the status bar, and
        // both must agree.
        EXPECT_EQ(child<QToolButton>(page, "invoiceStatusBarEmail")->isEnabled(), e.enabled);
    }
    click(child<QPushButton>(page, "invoiceEmailButton"));
    settle();
    EXPECT_EQ(stage.emails, 0) << "no valid address";
    QTest::keyClicks(email, u"x"_s);
    email->setText(u"anna@firma.bg"_s);
    // QLineEdit::setText() emits textChanged but not textEdited. Setting the form's own text as
    // well puts the valid address in both places, whichever signal the page listens to.
    page->fields().clientEmail.setText(u"anna@firma.bg"_s);
    settle();
    click(child<QPushButton>(page, "invoiceEmailButton"));
    settle();
    EXPECT_EQ(stage.emails, 1);

    // Checked before the save, so that finding the same names afterwards shows that saving brought
    // them.
    EXPECT_EQ(found(page, "invoicePaymentsStub"), nullptr) << "not saved yet";
    EXPECT_EQ(found(page, "invoiceAttachFilesButton"), nullptr);
    EXPECT_TRUE(page->guard() && page->controller().hasUnsavedChanges());
    Invoice saved;
    saved.id = u"inv-1"_s;
    saved.invoiceNumber = u"0000000001"_s;
    saved.paymentType = PaymentType::debit;
    saved.clientEmail = u"anna@firma.bg"_s;
    // The dates are copied from the form, so the saved invoice agrees with what was on screen.
    saved.issueDate = page->fields().issueDate;
    saved.dueDate = page->fields().dueDate;
    // Must be set before the click. With an empty answer the page would get no saved invoice, and
    // the title, payments and attachments checked below would have nothing to follow.
    stage.saveAnswer = saved;
    click(child<QPushButton>(page, "invoiceSaveButton"));
    settle();
    // The new title shows that the page took over the returned invoice and no longer treats the
    // form as a new one.
    EXPECT_EQ(child<QLabel>(page, "invoiceEditorTitle")->text(), u"Edit Invoice"_s);
    EXPECT_NE(found(page, "invoicePaymentsStub"), nullptr);
    EXPECT_NE(found(page, "invoiceAttachFilesButton"), nullptr) << "Attach Files once saved";
    // A payment that settles the invoice sets its status: the header's box shows it.
    page->setStatus(InvoiceStatus::paid);
    settle();
    EXPECT_EQ(child<QComboBox>(page, "invoiceStatusSelector")->currentText(), u"Paid"_s);
    page->setStatus(InvoiceStatus::draft);
    // The status is put back to draft just before, so the check at the end can tell that turning
    // the invoice into a pro forma leaves it at draft.
    child<QCheckBox>(page, "invoiceProformaToggle")->setChecked(true);
    settle();
    // The invoice is still saved at this point; the pro forma mark alone takes the panel away.
    EXPECT_EQ(found(page, "invoicePaymentsStub"), nullptr) << "a pro forma has no payments";
    EXPECT_FALSE(child<QComboBox>(page, "invoiceStatusSelector")->isEnabled()) << "the status is locked";
    EXPECT_EQ(page->fields().status, InvoiceStatus::draft);
}

// Beside the preview the totals take a share of the form's width, yet never less than the tax
// rate's line: its label reads whole in both languages. The lines' column titles fit their
// columns or end in an ellipsis, the whole title in their tooltip.
TEST(InvoiceEditorPageTest, TheTaxRateAndTheLineTitlesReadBesideThePreview)
{
    const std::pair<Language, const char16_t*> cases[] = {{Language::english, u"Tax Rate:"},
                                                          {Language::bulgarian, u"Данъчна ставка:"}};
    for (const auto& [language, text] : cases) {
        // Both sizes are wide enough for the preview, which narrows the form and makes this the
        // tight case for the labels.
        for (const QSize size : {QSize(1200, 900), QSize(1280, 800)}) {
            Stage stage;
            Opened opened = open(stage, {}, size, language);
            ASSERT_FALSE(opened.page->isCompact());
            EXPECT_EQ(child<QLabel>(opened.page, "invoiceTaxRateLabel")->text(), QString::fromUtf16(text))
                << size.width();
            QStringList tips;
            for (QLabel* title : child(opened.page, "invoiceLineHeading")->findChildren<QLabel*>()) {
                // Measures the text actually drawn. A shortened title passes when its shortened
                // form fits, so the tooltips collected below are needed to prove that the whole
                // word can still be read.
                EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width())
                    << title->text().toStdString() << " at " << size.width();
                tips.append(testing::toolTipText(title));
            }
            EXPECT_TRUE(tips.contains(language == Language::english ? u"Quantity"_s : u"Количество"_s))
                << tips.join(u", "_s).toStdString();
            // The pictures are saved for one of the four combinations, after scrolling the totals
            // into view, since the picture is of the window and not of the section.
            if (language == Language::english && size.width() == 1280) {
                auto* totals = child(opened.page, "invoiceTotalsSection");
                child<QScrollArea>(opened.page, "invoiceEditorScroll")->ensureWidgetVisible(totals);
                testing::saveThemedPictures(opened.window.get(), u"invoice-editor-totals-1280"_s);
            }
        }
    }
}

// Works on one invoice throughout: lines are added, priced, moved and removed, then the document
// goes from leva to euro and back. Later amounts rest on the line and the tax rate left by the
// earlier steps.
TEST(InvoiceEditorPageTest, LinesTotalsAndConversions)
{
    Stage stage;
    Opened opened = open(stage, {});
    InvoiceEditorPage* page = opened.page;
    // The expected amounts are written in leva, so there is no point in going on if the page
    // starts in another currency.
    ASSERT_EQ(page->fields().selectedCurrency, u"BGN"_s);
    // The page decides how many lines a new form starts with; the counts below are taken relative
    // to that.
    const qsizetype initial = page->fields().lineItems.size();
    click(child<QPushButton>(page, "invoiceAddItemButton"));
    settle();
    click(child<QPushButton>(page, "invoiceAddItemButton"));
    settle();
    ASSERT_EQ(page->fields().lineItems.size(), initial + 2);
    EXPECT_FALSE(child<QToolButton>(page, "invoiceLineUp0")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(page, "invoiceLineDown0")->isEnabled());
    const QByteArray lastDown = "invoiceLineDown" + QByteArray::number(initial + 1);
    EXPECT_FALSE(child<QToolButton>(page, lastDown.constData())->isEnabled());

    // The name is made of the line's place and a key. A line with neither an id nor a work order
    // has the key "new".
    QTest::keyClicks(child<QPlainTextEdit>(page, "desc_0_new"), u"Transport"_s);
    auto* price = child<QLineEdit>(page, "invoiceLineUnitPrice0");
    price->selectAll();
    // Typed with a decimal comma, which the entry must read as 100.5.
    QTest::keyClicks(price, u"100,5"_s);
    settle();
    EXPECT_EQ(child<QLabel>(page, "invoiceLineAmount0")->text(), u"BGN 100.50"_s);
    EXPECT_EQ(child<QLabel>(page, "invoiceSubtotal")->text(), u"BGN 100.50"_s);
    // The default rate of 20 % gives 100.50 × 1.20 = 120.60.
    EXPECT_EQ(child<QLabel>(page, "invoiceTotal")->text(), u"BGN 120.60"_s);
    // The extra 0.5 comes from the stage's convert(), so this figure proves that the page used its
    // services rather than the fixed rate.
    EXPECT_EQ(child<QLabel>(page, "invoiceEurTotal")->text(),
        u"EUR "_s + QString::number(convertCurrency(u"BGN", u"EUR", 120.60) + 0.5, 'f', 2));

    click(child<QToolButton>(page, "invoiceLineDown0"));
    settle();
    EXPECT_EQ(page->fields().lineItems[1].description, u"Transport"_s);
    EXPECT_EQ(page->fields().lineItems[1].position, 1);
    click(child<QToolButton>(page, "invoiceLineRemove0"));
    settle();
    ASSERT_EQ(page->fields().lineItems.size(), initial + 1);
    EXPECT_EQ(page->fields().lineItems[0].description, u"Transport"_s);
    // Removing the line above moves Transport from index 1 to 0, and its position must change from
    // 1 to 0 with it.
    EXPECT_EQ(page->fields().lineItems[0].position, 0) << "renumbered";

    // A failed conversion shows the total at the fixed euro rate, not the leva as euros.
    stage.failConversion = true;
    // The new rate changes the total from 120.60 to 100.50, which starts a conversion again, this
    // time one that throws.
    page->fields().taxRate.setText(u"0"_s);
    settle();
    // Without the 0.5 the stage would have added, so the figure comes from the page's fallback.
    EXPECT_EQ(child<QLabel>(page, "invoiceEurTotal")->text(),
        u"EUR "_s + QString::number(convertCurrency(u"BGN", u"EUR", 100.50), 'f', 2));

    // A euro invoice of a leva company shows the home-currency line.
    auto* currency = child<QComboBox>(page, "invoice_currency_selector_BGN");
    EXPECT_EQ(currency->currentText(), u"BGN"_s) << "the company's own currency is offered and shown";
    // The failure flag is still set, so the home-currency total below also has to come from the
    // fixed rate.
    page->selectCurrency(u"EUR"_s);
    settle();
    // A rate typed by the user stays when the document moves to euro; compare the way back to leva
    // below, where the default returns.
    EXPECT_EQ(page->fields().taxRate.text(), u"0"_s);
    EXPECT_EQ(child<QLabel>(page, "invoiceHomeCurrencyTotal")->text(),
        u"BGN "_s + QString::number(convertCurrency(u"EUR", u"BGN", 100.50), 'f', 2));
    EXPECT_EQ(found(page, "invoiceEurTotal"), nullptr);
    // Back to leva from the picker: the document is in BGN again with the default rate.
    const QString defaultRate = page->fields().defaultTaxRateText;
    // The selector's object name ends in the currency it shows. After a change it has to be looked
    // up under the new name.
    auto* euro = child<QComboBox>(page, "invoice_currency_selector_EUR");
    ASSERT_GE(euro->findText(u"BGN"_s), 0) << "leva stay on offer once the document is in euro";
    // QComboBox emits textActivated when the user picks an entry, not when code sets the index, so
    // the test emits it itself.
    emit euro->textActivated(u"BGN"_s);
    settle();
    EXPECT_EQ(page->fields().selectedCurrency, u"BGN"_s);
    // The rate was 0 just before, so this shows that the return to leva really set it.
    EXPECT_EQ(page->fields().taxRate.text(), defaultRate);
    EXPECT_EQ(child<QComboBox>(page, "invoice_currency_selector_BGN")->currentText(), u"BGN"_s);
    // The settings bar is looked up inside the callback, because a change of theme or language may
    // build the form again.
    testing::inEveryThemeAndLanguage(opened.window.get(), [&](const QString& suffix) {
        settle();
        settle();
        EXPECT_TRUE(child(page, "lineItemSettingsBar")->grab().save(
            QDir(testing::screenshotDir()).filePath(u"invoice-line-settings-home-currency-"_s + suffix + u".png"_s)));
    });
}

// Opens an imported incoming invoice as a new form that already has values, and checks which marks
// appear before the user has touched anything.
TEST(InvoiceEditorPageTest, ImportedInvoiceAsksForItsDates)
{
    Stage stage;
    Invoice draft;
    draft.paymentType = PaymentType::credit;
    draft.issueDate = *Instant::parseIso(u"2025-05-02T10:00:00Z"_s);
    draft.dueDate = *Instant::parseIso(u"2025-06-01T10:00:00Z"_s);
    // Compared with the form's own total. The draft has no lines, so that total is 0 and the
    // difference must be shown.
    draft.sourceTotalAmount = 118.50;
    InvoiceEditorPageParams params;
    params.invoice = draft;
    params.paymentType = PaymentType::credit;
    params.hasOriginalDocument = true;
    // Names the two fields whose date could not be read from the document. Both have a value all
    // the same, so the marks cannot come from an empty date.
    params.unreadableDateFields = {u"issueDate"_s, u"dueDate"_s};
    // Shows the errors at once. The missing number is therefore marked although nothing has been
    // typed or saved.
    params.validateImmediately = true;
    Opened opened = open(stage, params, QSize(599, 1400));
    InvoiceEditorPage* page = opened.page;
    EXPECT_TRUE(page->controller().hasUnsavedChanges()) << "an original document always asks";
    EXPECT_TRUE(child<QLabel>(page, "invoiceNumberError")->isVisible()) << "an incoming number is required";
    EXPECT_NE(found(page, "invoiceIssueDateReview"), nullptr);
    EXPECT_NE(found(page, "invoiceDueDateReview"), nullptr);
    EXPECT_NE(found(page, "imported-amount-comparison"), nullptr) << "118.50 against a total of 0";
}

// Three parts in order: a failed request shared by two fields, the hint as the text comes and
// goes, and a new editor that must not reuse an older answer.
TEST(InvoiceEditorPageTest, TwoNumberFieldsShareOneHintAndOneRetry)
{
    auto window = testing::makeWindow(QSize(600, 300));
    auto* layout = new QVBoxLayout(window.get());
    bool fail = true;
    int asked = 0;
    // Takes its variables by reference, so turning off the failure later changes what the next
    // request gets. The count goes up before the throw and so includes failed requests.
    DocumentNumberSuggestions suggestions([&](QDate day) -> QCoro::Task<QString> {
        ++asked;
        if (fail)
            throw std::runtime_error("offline");
        co_return day.toString(u"yyyyMM"_s) + u"0007"_s;
    });
    InvoiceEditorText first, second, manual;
    const QDate day(2025, 6, 10);
    // The first two fields have the same day and automatic numbering, so they share one request.
    // The third has numbering turned off and must ask for nothing.
    auto* a = new DocumentNumberField(first, u"Invoice Number"_s, day, true, &suggestions, window.get());
    auto* b = new DocumentNumberField(second, u"Credit Note Number"_s, day, true, &suggestions, window.get());
    auto* off = new DocumentNumberField(manual, u"Invoice Number"_s, day, false, &suggestions, window.get());
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(off)})
        layout->addWidget(w);
    window->show();
    settle();
    // Also shows that a failed request is not repeated by itself: the count stays at 1 until Retry
    // is clicked.
    EXPECT_EQ(asked, 1) << "one value for the day, none for the field without automatic numbering";
    EXPECT_TRUE(child<QToolButton>(a, "documentNumberRetry")->isVisible());
    EXPECT_TRUE(child<QToolButton>(b, "documentNumberRetry")->isVisible());
    EXPECT_FALSE(child<QLabel>(off, "documentNumberAuto")->isVisible());

    fail = false;
    // Clicked on the first field alone, yet the loop below expects both fields to get the number
    // and lose their Retry.
    click(child<QToolButton>(a, "documentNumberRetry"));
    settle();
    EXPECT_EQ(asked, 2);
    for (DocumentNumberField* field : {a, b}) {
        // The day gives "202506" and the stub adds "0007".
        EXPECT_EQ(field->edit()->placeholderText(), u"2025060007"_s);
        EXPECT_FALSE(child<QToolButton>(field, "documentNumberRetry")->isVisible());
        EXPECT_TRUE(child<QLabel>(field, "documentNumberAuto")->isVisible());
    }
    EXPECT_TRUE(first.text().isEmpty()) << "the hint is never written into the field";

    // Blanks count as empty; a typed number turns the hint off, clearing brings it back.
    first.setText(u"  "_s);
    // The text now holds two blanks and the automatic number still applies.
    EXPECT_TRUE(a->showsAutoNumber());
    QTest::keyClicks(a->edit(), u"42"_s);
    EXPECT_FALSE(a->showsAutoNumber());
    EXPECT_TRUE(a->edit()->placeholderText().isEmpty());
    EXPECT_FALSE(child<QLabel>(a, "documentNumberAuto")->isVisible());
    // Set on the text and not typed, so the entry has to follow its text, and the hint already
    // known comes back.
    first.setText(QString());
    EXPECT_EQ(a->edit()->placeholderText(), u"2025060007"_s);

    // A new editor asks again for the day's number: a document saved since may have taken it.
    int next = 7;
    // A second source whose answer can change between requests. The number is padded to four
    // digits: 7 becomes "0007" and 8 becomes "0008".
    DocumentNumberSuggestions counted([&](QDate day) -> QCoro::Task<QString> {
        ++asked;
        co_return day.toString(u"yyyyMM"_s) + QString::number(next).rightJustified(4, u'0');
    });
    // Makes the source learn 0007 for the day before the editor exists. Otherwise the editor's
    // request would be the first one and prove nothing about asking again.
    counted.watch(day);
    settle();
    next = 8;
    Stage stage;
    stage.suggestions = &counted;
    const int before = asked;
    Opened opened = open(stage, {});
    // The stage's clock stands on the same 10 June 2025. Had the known answer been kept, the count
    // would not rise and the field below would still offer 0007.
    EXPECT_EQ(asked, before + 1);
    EXPECT_EQ(child<QLineEdit>(opened.page, "invoiceNumberField")->placeholderText(), u"2025060008"_s);
}

// The already-invoiced check of the linked work orders: nothing while it runs or finds nothing,
// the conflict notice with at most three lines, the verification notice when it fails; an
// incoming invoice is not checked.
TEST(InvoiceEditorPageTest, AlreadyInvoicedWorkOrdersAreNoticed)
{
    // Four links for two work orders: t1 has two invoices, t2 one, and "gone" belongs to neither.
    // The notice lists three of them and counts the remaining one as "+1 more".
    const QList<TripInvoiceLink> four{{u"t1"_s, u"i1"_s, u"0000000007"_s}, {u"t1"_s, u"i2"_s, u"0000000008"_s},
        {u"t2"_s, u"i3"_s, u"0000000009"_s}, {u"gone"_s, u"i4"_s, u"0000000010"_s}};
    const struct {
        const char* name;
        PaymentType type;
        bool fail;
        QList<TripInvoiceLink> links;
        QStringList lines;   // the conflict notice's lines after its heading
        bool verification;
        // Two work orders are linked one after the other, so the sets checked are t1 and then t1
        // with t2.
        int checks;
    } cases[] = {
        {"four links", PaymentType::debit, false, four,
            {u"One or more selected work orders are linked to another active invoice. Continuing will invoice the same "
             "work order again."_s,
                u"Work order WO-1 → invoice 0000000007"_s, u"Work order WO-1 → invoice 0000000008"_s,
                u"Work order WO-2 → invoice 0000000009"_s, u"+1 more"_s},
            false, 2},
        {"no links", PaymentType::debit, false, {}, {}, false, 2},
        {"check failed", PaymentType::debit, true, {}, {}, true, 2},
        {"incoming", PaymentType::credit, false, four, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        QList<QList<QString>> asked;
        // Returns the same links for either set and keeps the ids it was asked about. It is a
        // coroutine, so it uses EXPECT: the plain return inside ASSERT is not allowed in one.
        stage.links = [&](std::optional<QString> excluded,
                                                  QList<QString> ids) -> QCoro::Task<QList<TripInvoiceLink>> {
            EXPECT_FALSE(excluded) << "a new invoice excludes nothing";
            asked.append(ids);
            if (c.fail)
                throw std::runtime_error("offline");
            co_return c.links;
        };
        auto window = testing::makeWindow(QSize(1200, 1200));
        auto* layout = new QVBoxLayout(window.get());
        InvoiceEditorPageParams params;
        params.paymentType = c.type;
        auto* page = new InvoiceEditorPage(std::move(params), stage.services(), window.get());
        layout->addWidget(page);
        window->show();
        settle();
        for (int i = 1; i <= 2; ++i) {
            Trip trip;
            trip.id = u"t"_s + QString::number(i);
            trip.tripNumber = u"WO-"_s + QString::number(i);
            page->linkWorkOrder(trip);
            // Lets the check for this set run before the next work order is linked. Without the
            // pause the two changes could be taken together and the count of checks would not be
            // fixed.
            settle();
        }
        settle();
        EXPECT_EQ(asked.size(), c.checks) << "checked once for each set of linked work orders";
        // The incoming case makes no check, and last() on an empty list is not allowed.
        if (c.checks) {
            EXPECT_EQ(asked.last(), (QList<QString>{u"t1"_s, u"t2"_s}));
        }
        auto* conflict = page->findChild<QFrame*>(u"invoiceWorkOrderConflictNotice"_s);
        // An empty list of expected lines stands for "no notice", which covers the case without
        // links, the failed check and the incoming invoice.
        EXPECT_EQ(conflict != nullptr, !c.lines.isEmpty());
        if (conflict) {
            // Collects the lines in order, leaving out the heading and any label that has an
            // object name. What remains is the explanation, the three links and the rest count.
            QStringList shown;
            for (QLabel* label : conflict->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label->text() != u"Work order already invoiced"_s
                    && label->objectName().isEmpty())
                    shown.append(label->text());
            EXPECT_EQ(shown, c.lines);
        }
        EXPECT_EQ(page->findChild<QFrame*>(u"invoiceWorkOrderVerificationNotice"_s) != nullptr, c.verification);
        // A string_view compares the characters. Comparing the two char pointers would compare
        // addresses.
        if (std::string_view(c.name) == "four links")
            testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
                settle();
                // Found again on each round, since the notice found earlier may have been replaced
                // when the form was redrawn. It is the same variable, so the old pointer is not
                // used again.
                conflict = page->findChild<QFrame*>(u"invoiceWorkOrderConflictNotice"_s);
                if (conflict)
                    conflict->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-work-order-conflict-"_s + suffix + u".png"_s));
            });
    }
}

TEST(InvoiceEditorPageTest, WorkOrdersSearchedLinkedOpenedAndRemoved)
{
    Stage stage;
    Opened opened = open(stage, {}, QSize(1200, 1200));
    InvoiceEditorPage* page = opened.page;
    // Widgets get the keyboard focus only in the active window, and the picker opens its card when
    // it is focused.
    QApplication::setActiveWindow(opened.window.get());
    auto* picker = child<WorkOrderLinkPicker>(page, "workOrderLinkPicker");
    picker->edit()->setFocus();
    settle();
    ASSERT_TRUE(picker->isCardShown());
    // One search with an empty text, made without moving the clock, so it did not wait for the
    // typing delay.
    EXPECT_EQ(stage.searches, QList<QString>{QString()}) << "a blank text lists the recent ones at once";
    EXPECT_EQ(child<QListWidget>(picker, "workOrderSuggestionList")->count(), 3);
    {
        // Each suggestion has room around its lines instead of touching the next one, and the
        // list is as tall as its rows, no empty card under a short list.
        auto* suggestions = child<QListWidget>(picker, "workOrderSuggestionList");
        int rowsHeight = 0;
        for (int i = 0; i < suggestions->count(); ++i) {
            // A suggestion may have several lines of text, and n line breaks make n + 1 lines. The
            // height asked for below grows with them, plus 16 px of room.
            const int lines = int(suggestions->item(i)->text().count(u'\n')) + 1;
            const int height = suggestions->visualItemRect(suggestions->item(i)).height();
            EXPECT_GE(height, lines * suggestions->fontMetrics().lineSpacing() + 16) << i;
            rowsHeight += height;
        }
        // The frame counts twice, at the top and at the bottom. Anything beyond that would be
        // empty space under the last row.
        EXPECT_LE(suggestions->height(), rowsHeight + 2 * suggestions->frameWidth());
    }

    QTest::keyClicks(picker->edit(), u"WO-2"_s);
    // One millisecond short of the delay. The single search recorded so far is the blank one, and
    // four keystrokes have added none.
    stage.clock.advance(std::chrono::milliseconds(299));
    settle();
    EXPECT_EQ(stage.searches.size(), 1) << "300 ms after the last keystroke";
    // Makes 300 ms in total, so the search runs, with the whole text typed.
    stage.clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(stage.searches.last(), u"WO-2"_s);
    auto* list = child<QListWidget>(picker, "workOrderSuggestionList");
    ASSERT_EQ(list->count(), 1);
    // The signal is emitted directly, which picks the suggestion without working out where to
    // click.
    emit list->itemClicked(list->item(0));
    settle();
    ASSERT_EQ(page->fields().selectedTrips.size(), 1);
    EXPECT_EQ(page->fields().selectedTrips[0].id, u"t2"_s);

    // The linked work order never shows among the suggestions again.
    picker = child<WorkOrderLinkPicker>(page, "workOrderLinkPicker");
    // The entry and the form's text are both emptied, so the next search is a blank one that would
    // find all three work orders.
    picker->edit()->clear();
    page->fields().workOrderNumber.setText(QString());
    picker->edit()->setFocus();
    settle();
    // The stage returns three again; t2 is linked, which leaves t1 and t3.
    EXPECT_EQ(child<QListWidget>(picker, "workOrderSuggestionList")->count(), 2);

    click(child<QToolButton>(page, "unlinkWorkOrder0"));
    settle();
    EXPECT_TRUE(page->fields().selectedTrips.isEmpty());

    // Opening a linked work order leaves through the guard, then goes to its route.
    Trip third;
    third.id = u"t3"_s;
    third.tripNumber = u"WO-3"_s;
    page->linkWorkOrder(third);
    settle();
    // Makes the present state the saved one. With unsaved changes the guard would have a reason to
    // ask before leaving, and the click below would not go straight through.
    page->controller().retakeSnapshot();
    click(child<QPushButton>(page, "linkedWorkOrder0"));
    settle();
    EXPECT_EQ(stage.leaves, 1);
    // The route is built from the work order's id, t3, and not from its number.
    EXPECT_EQ(stage.routes, QList<QString>{u"/transport/work-orders/edit-trip/t3"_s});
    testing::inEveryThemeAndLanguage(opened.window.get(), [&](const QString& suffix) {
        settle();
        // Widgets given to deleteLater() may outlast ordinary event processing. Deleting them here
        // keeps the search by name below from finding a picker that has already been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page->fields().workOrderNumber.setText(QString());
        auto* shown = child<WorkOrderLinkPicker>(page, "workOrderLinkPicker");
        shown->edit()->setFocus();
        settle();
        if (shown->isCardShown())
            shown->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-work-order-suggestions-"_s + suffix + u".png"_s));
    });
}

// The line settings bar sets one unit on every line and the document currency; the rows follow
// their lines, so a moved line gets fresh entries under its new place.
TEST(InvoiceEditorPageTest, LineSettingsAndRowsFollowTheLines)
{
    // Lines are set straight on the form here, so page->addLine() is what makes the rows appear.
    // The later steps depend on the order left by the move: Tolls at 0, Freight at 1, the blank
    // line at 2.
    Stage stage;
    Opened opened = open(stage, {});
    InvoiceEditorPage* page = opened.page;
    InvoiceEditorFields& f = page->fields();
    LineItemDraft first = blankLineItemDraft();
    first.id = u"L1"_s;
    first.description = u"Freight"_s;
    first.quantityType = InvoiceQuantityType::count;
    first.quantity = 2;
    first.unitPrice = 10;
    // A manual amount that differs from 2 × 10 = 20, so the 25.00 expected later can only come
    // from the override.
    first.netAmountOverride = 25;
    LineItemDraft second = blankLineItemDraft();
    second.tripId = u"t9"_s;
    second.description = u"Tolls"_s;
    second.quantityType = InvoiceQuantityType::hours;
    f.lineItems = {first, second};
    // Lines written directly have no positions of their own yet, so they are numbered before the
    // page uses them.
    f.renumberLines();
    page->addLine();
    settle();
    ASSERT_EQ(f.lineItems.size(), 3);
    // The key in the name is the line's id. The next line has no id and is named after its work
    // order t9, and the line just added has neither and gets "new".
    EXPECT_EQ(child<QPlainTextEdit>(page, "desc_0_L1")->toPlainText(), u"Freight"_s);
    EXPECT_EQ(child<QPlainTextEdit>(page, "desc_1_t9")->toPlainText(), u"Tolls"_s);
    EXPECT_NE(child(page, "row_2_new"), nullptr);
    auto* unit = child<QComboBox>(page, "invoice_quantity_unit_selector_none");
    EXPECT_EQ(unit->currentText(), u"No unit"_s) << "a first line in count shows no unit";

    // Index 1 is the tonnes entry, as the check below shows. The signal is emitted by hand because
    // setting the index in code does not count as a choice by the user.
    emit unit->activated(1);
    settle();
    // The lines started with different units, count and hours among them, and the choice must
    // replace each of them.
    for (const LineItemDraft& line : f.lineItems)
        EXPECT_EQ(line.quantityType, InvoiceQuantityType::tonnes);
    EXPECT_EQ(f.lineItems[0].netAmountOverride, 25.0) << "only the unit changes";
    EXPECT_EQ(f.lineItems[0].description, u"Freight"_s);
    EXPECT_EQ(child<QComboBox>(page, "invoice_quantity_unit_selector_tonnes")->currentText(), u"tonnes"_s);

    // Moving the first line down: its entries are made anew under its new place.
    click(child<QToolButton>(page, "invoiceLineDown0"));
    settle();
    EXPECT_EQ(f.lineItems[1].id, std::optional<QString>(u"L1"_s));
    // The old name must be gone, or a search by name could still find an entry that belongs to the
    // line's former place.
    EXPECT_EQ(page->findChild<QPlainTextEdit*>(u"desc_0_L1"_s), nullptr);
    EXPECT_EQ(child<QPlainTextEdit>(page, "desc_1_L1")->toPlainText(), u"Freight"_s);
    EXPECT_EQ(child<QPlainTextEdit>(page, "desc_0_t9")->toPlainText(), u"Tolls"_s);
    // The manual 25.00 moved along with the line from place 0 to 1.
    EXPECT_EQ(child<QLabel>(page, "invoiceLineAmount1")->text(), u"BGN 25.00"_s);

    // Typing in a row goes to its line and to the totals.
    auto* quantity = child<QLineEdit>(page, "invoiceLineQuantity1");
    quantity->selectAll();
    QTest::keyClicks(quantity, u"3"_s);
    settle();
    EXPECT_EQ(f.lineItems[1].quantity, 3.0);
    // With the override gone the amount is worked out again: 3 × 10 = 30.00. The other two lines
    // have no price, so the subtotal is the same.
    EXPECT_FALSE(f.lineItems[1].netAmountOverride) << "a new quantity clears the manual amount";
    EXPECT_EQ(child<QLabel>(page, "invoiceLineAmount1")->text(), u"BGN 30.00"_s);
    EXPECT_EQ(child<QLabel>(page, "invoiceSubtotal")->text(), u"BGN 30.00"_s);

    // The currency chosen in the bar is the document's; the bar and the rows follow it.
    auto* currency = child<QComboBox>(page, "invoice_currency_selector_BGN");
    emit currency->textActivated(u"EUR"_s);
    settle();
    EXPECT_EQ(f.selectedCurrency, u"EUR"_s);
    EXPECT_EQ(child<QComboBox>(page, "invoice_currency_selector_EUR")->currentText(), u"EUR"_s);
    EXPECT_EQ(child<QLabel>(page, "invoiceLineAmount1")->text(), u"EUR 30.00"_s);
    EXPECT_EQ(f.lineItems[1].unitPrice, 10.0) << "prices are not converted";

    // Removing the only line of a work order unlinks it.
    Trip trip;
    // After the move the t9 line stands at index 0, which is the one removed below.
    trip.id = u"t9"_s;
    trip.tripNumber = u"WO-9"_s;
    f.selectedTrips = {trip};
    // No other line names t9, so the link has to go with the line.
    page->removeLine(0);
    settle();
    EXPECT_TRUE(f.selectedTrips.isEmpty());
}

// The line section of the real page, wide and narrow, in every theme and language.
TEST(InvoiceEditorPageTest, LineSectionPictures)
{
    // Loads the fonts before anything is laid out, since the widths measured below depend on them.
    testing::ensureFonts();
    // One width for the wide form and one for the compact form, which starts below 600 px.
    for (const int width : {1280, 599}) {
        Stage stage;
        Opened opened = open(stage, {}, QSize(width, 1400));
        InvoiceEditorPage* page = opened.page;
        InvoiceEditorFields& f = page->fields();
        LineItemDraft first = blankLineItemDraft();
        first.description = u"Transport service: София - Милано\nCMR 4471"_s;
        first.quantityType = InvoiceQuantityType::tonnes;
        first.quantity = 12.5;
        first.unitPrice = 180;
        // A copy of the first line, so it keeps the unit and only the text and the figures change.
        LineItemDraft second = first;
        second.description = u"Тол такси"_s;
        // A price in the ten thousands and a quantity with decimals: both still whole in their cells.
        second.quantity = 2.125;
        second.unitPrice = 12960.4;
        LineItemDraft third = blankLineItemDraft();
        third.quantityType = InvoiceQuantityType::tonnes;
        f.lineItems = {first, second, third};
        f.renumberLines();
        page->selectCurrency(u"EUR"_s);
        page->addLine();
        // Adding a line and removing it again leaves the three lines as they were but makes the
        // page draw them. The index is that of the line just added.
        page->removeLine(f.lineItems.size() - 1);
        settle();
        testing::inEveryThemeAndLanguage(opened.window.get(), [&](const QString& suffix) {
            settle();
            settle();
            QWidget* section = child(page, "invoiceLineItemsSection");
            // Each amount is read whole in its cell ("EUR 2250.00" showed as "UR 2250.00").
            for (int line = 0; line < 3; ++line) {
                auto* amount = child<QLabel>(page, ("invoiceLineAmount" + std::to_string(line)).c_str());
                SCOPED_TRACE("at " + std::to_string(width) + ' ' + suffix.toStdString());
                // Runs in each theme and language, because the room for an amount depends on the
                // column titles and fonts as well as on the figure.
                testing::expectTextWhole(amount);
            }
            expectLineFiguresWhole(page);
            EXPECT_TRUE(section->grab().save(QDir(testing::screenshotDir())
                    .filePath(u"invoice-editor-lines-"_s + QString::number(width) + u'-' + suffix + u".png"_s)));
            // Add Item's plus is drawn in its label's colour: in the colour on a filled button it
            // vanished on the button's own ground in either theme.
            auto* add = child<QPushButton>(section, "invoiceAddItemButton");
            // Two equal colours have a contrast ratio of 1, so a value below 1.1 means that the
            // icon and the label are practically the same colour.
            EXPECT_LT(testing::contrastRatio(QColor(testing::iconInk(add->icon(), 18)), add->palette().color(QPalette::ButtonText)), 1.1)
                << qPrintable(suffix);
        });
        // A longer price typed into one line widens its column in every line alike, so the lines
        // still stand under one another, and the typed price is read whole.
        auto* price = child<QLineEdit>(page, "invoiceLineUnitPrice2");
        // The third line is a blank one, so the long price goes into the row that had the shortest
        // figure.
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, u"1234567.5"_s);
        settle();
        SCOPED_TRACE("typed at " + std::to_string(width));
        expectLineFiguresWhole(page);
        const int cell = child(page, "invoiceLineUnitPriceField2")->width();
        EXPECT_EQ(child(page, "invoiceLineUnitPriceField0")->width(), cell);
        EXPECT_EQ(child(page, "invoiceLineUnitPriceField1")->width(), cell);
    }
}

// Starts from the default pricing and sets just the rate and the currency. The notice tests read
// the rate as the agreed price, 1000 giving "agreed 1000.00", and switch the document to EUR so
// that both sides are in one currency.
Trip pricedWorkOrder(const QString& id, const QString& number, double rate)
{
    Trip trip;
    trip.id = id;
    trip.tripNumber = number;
    PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
    pricing.ratePrice = rate;
    pricing.currency = u"EUR"_s;
    trip.pricingConfiguration = pricing;
    return trip;
}

// The work-order section: its title, the period import placed by the width, the loading line of a
// saved invoice's work orders, the linked group and the price notice that follows the lines.
TEST(InvoiceEditorPageTest, WorkOrderSectionLoadingLinkedAndPriceNotice)
{
    // The test leans on the order of its steps: the section is checked empty, then loading, then
    // with two linked work orders that agree, and last with a price that differs.
    Stage stage;
    auto window = testing::makeWindow(QSize(1280, 1400));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    InvoiceEditorPageParams params;
    params.paymentType = PaymentType::credit;   // no preview: the form takes the width
    auto* page = new InvoiceEditorPage(std::move(params), stage.services(), window.get());
    layout->addWidget(page);
    window->show();
    settle();
    EXPECT_EQ(child<QLabel>(page, "invoiceWorkOrdersTitle")->text(), u"Work Orders"_s);
    EXPECT_EQ(child<QLabel>(page, "invoiceWorkOrdersOptional")->text(), u"(Optional)"_s);

    // Below 960 px the import has a line of its own under the title; from 960 px it ends the title row.
    for (const int width : {1280, 2300}) {
        window->resize(width, 1400);
        settle();
        settle();
        QWidget* section = child(page, "invoiceWorkOrdersSection");
        auto* title = child<QLabel>(page, "invoiceWorkOrdersTitle");
        auto* import = child<QPushButton>(page, "invoiceImportWorkOrdersForPeriod");
        // Both points are mapped into the section so that they can be compared. The button shares
        // the title's row when its top lies above the title's lower edge.
        const bool inTitle = import->mapTo(section, QPoint(0, 0)).y() < title->mapTo(section, QPoint(0, title->height())).y();
        // The limit applies to the section's own width, which is smaller than the window's, so the
        // expectation is worked out from the width the section really got.
        EXPECT_EQ(inTitle, section->width() >= 960) << width << " " << section->width();
    }
    window->resize(1280, 1400);
    settle();

    QWidget* loading = child(page, "invoiceLinkedWorkOrdersLoading");
    EXPECT_FALSE(loading->isVisible());
    // Sets the state directly, with no saved invoice behind it, so the line stays up as long as
    // the test needs it.
    page->controller().setLoadingLinkedWorkOrders(true);
    settle();
    // Found again, because the change of state may have built the section anew.
    loading = child(page, "invoiceLinkedWorkOrdersLoading");
    EXPECT_TRUE(loading->isVisible());
    QStringList texts;
    for (QLabel* label : loading->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Loading linked work orders…"_s)) << texts.join(u'|').toStdString();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        settle();
        settle();
        EXPECT_TRUE(window->grab().save(
            QDir(testing::screenshotDir()).filePath(u"invoice-editor-work-orders-loading-"_s + suffix + u".png"_s)));
    });
    settle();
    // The line has to go away by itself when the state ends, without any work order being linked.
    page->controller().setLoadingLinkedWorkOrders(false);
    settle();
    EXPECT_FALSE(child(page, "invoiceLinkedWorkOrdersLoading")->isVisible());

    // Two linked work orders agreed at 1000 and 500 against lines of 1000 and 600.
    InvoiceEditorFields& f = page->fields();
    page->linkWorkOrder(pricedWorkOrder(u"a"_s, u"WO-1"_s, 1000));
    page->linkWorkOrder(pricedWorkOrder(u"b"_s, u"WO-2"_s, 500));
    page->selectCurrency(u"EUR"_s);
    LineItemDraft first = blankLineItemDraft();
    first.quantity = 1;
    first.unitPrice = 1000;
    first.tripId = u"a"_s;
    // The second line is a copy, so its price and its work order both have to be replaced.
    LineItemDraft second = first;
    second.unitPrice = 500;
    second.tripId = u"b"_s;
    f.lineItems = {first, second};
    f.renumberLines();
    page->addLine();
    // Index 2 is the blank line just added. The pair of calls redraws the page from lines that
    // were set directly on the form.
    page->removeLine(2);
    settle();
    EXPECT_EQ(child<QLabel>(page, "invoiceLinkedWorkOrdersTitle")->text(), u"Linked work orders (2)"_s);
    EXPECT_TRUE(child<QLabel>(page, "invoiceLinkedWorkOrdersSubtitle")->text().startsWith(u"WO-1 • "_s));
    // 1000 and 500 match the agreed prices exactly, so there must be no notice yet. This makes its
    // later appearance the effect of the typing.
    EXPECT_EQ(page->findChild<QFrame*>(u"invoiceWorkOrderPriceNotice"_s), nullptr) << "the prices agree";

    auto* price = child<QLineEdit>(page, "invoiceLineUnitPrice1");
    price->selectAll();
    // The subtotal becomes 1000 + 600 = 1600 against the agreed 1500. WO-1 still agrees and must
    // not be listed; WO-2 differs by 600 - 500 = 100.
    QTest::keyClicks(price, u"600"_s);
    settle();
    auto* notice = child<QFrame>(page, "invoiceWorkOrderPriceNotice");
    ASSERT_NE(notice, nullptr) << "the notice follows the typing";
    QStringList lines;
    for (QLabel* label : notice->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            lines.append(label->text());
    EXPECT_EQ(lines, (QStringList{u"Work-order price difference"_s, u"Work-order total: 1500.00; invoice subtotal: 1600.00."_s,
                         u"Work order WO-2: agreed 500.00, invoice 600.00, difference 100.00."_s}));
    QWidget* section = child(page, "invoiceWorkOrdersSection");
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        settle();
        settle();
        // The section found before the loop may no longer exist once the language has changed.
        section = child(page, "invoiceWorkOrdersSection");
        EXPECT_TRUE(section->grab().save(
            QDir(testing::screenshotDir()).filePath(u"invoice-editor-work-orders-"_s + suffix + u".png"_s)));
    });

    // Collapsing the group hides its rows (after the form was drawn again in English).
    settle();
    settle();
    click(child<QToolButton>(page, "invoiceLinkedWorkOrdersExpand"));
    settle();
    // The body is looked up after the click and must still exist: the group hides its rows rather
    // than removing them.
    EXPECT_FALSE(child(page, "invoiceLinkedWorkOrdersBody")->isVisible());
}

// The price notice while typing: amounts follow every keystroke in the notice already shown, a
// second work order that starts to differ adds its line, and agreeing prices take the notice away.
TEST(InvoiceEditorPageTest, PriceNoticeFollowsTypingInPlace)
{
    Stage stage;
    auto window = testing::makeWindow(QSize(1280, 1400));
    auto* layout = new QVBoxLayout(window.get());
    InvoiceEditorPageParams params;
    params.paymentType = PaymentType::credit;
    auto* page = new InvoiceEditorPage(std::move(params), stage.services(), window.get());
    layout->addWidget(page);
    window->show();
    settle();
    // Each work order with one line at its agreed price.
    InvoiceEditorFields& f = page->fields();
    page->selectCurrency(u"EUR"_s);
    // The form's starting lines would add to the subtotal, so the list is emptied before the two
    // priced lines are put in.
    f.lineItems.clear();
    for (const auto& [id, number, rate] : {std::tuple{u"a"_s, u"WO-1"_s, 1000.0}, std::tuple{u"b"_s, u"WO-2"_s, 500.0}}) {
        page->linkWorkOrder(pricedWorkOrder(id, number, rate));
        LineItemDraft line = blankLineItemDraft();
        line.quantity = 1;
        line.unitPrice = rate;
        line.tripId = id;
        f.lineItems.append(line);
    }
    f.renumberLines();
    page->addLine();
    page->removeLine(f.lineItems.size() - 1);
    settle();

    // Passes over hidden frames of the same name, such as a notice that was taken away but not yet
    // deleted. Null means that no notice is on screen.
    const auto shownNotice = [&]() -> QFrame* {
        for (QFrame* frame : page->findChildren<QFrame*>(u"invoiceWorkOrderPriceNotice"_s))
            if (frame->isVisible())
                return frame;
        return nullptr;
    };
    // Takes visible labels only, in the order of the notice's children, and gives an empty list
    // when there is no notice.
    const auto noticeLines = [&] {
        QStringList lines;
        if (QFrame* notice = shownNotice())
            for (QLabel* label : notice->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label->isVisible())
                    lines.append(label->text());
        return lines;
    };
    // The entry is looked up for each call and its text selected first, so the first key replaces
    // the old price. The events are handled after the last key, before anything is read.
    const auto type = [&](const char* name, const QString& text) {
        auto* entry = child<QLineEdit>(page, name);
        entry->selectAll();
        QTest::keyClicks(entry, text);
        settle();
    };

    // 1000 + 510 = 1510 against 1500, with the whole difference of 10 on WO-2.
    type("invoiceLineUnitPrice1", u"510"_s);
    QFrame* notice = shownNotice();
    // The pointer is kept for the comparison below, so a missing notice must end the test here.
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(noticeLines(), (QStringList{u"Work-order price difference"_s,
                                 u"Work-order total: 1500.00; invoice subtotal: 1510.00."_s,
                                 u"Work order WO-2: agreed 500.00, invoice 510.00, difference 10.00."_s}));
    type("invoiceLineUnitPrice1", u"7"_s);
    // The same pointer means the same widget: the labels were given new texts, and the notice was
    // not built again between keystrokes. The difference is now 7 - 500 = -493, shown with its
    // sign.
    EXPECT_EQ(shownNotice(), notice) << "new amounts go into the notice already shown";
    EXPECT_EQ(noticeLines(), (QStringList{u"Work-order price difference"_s,
                                 u"Work-order total: 1500.00; invoice subtotal: 1007.00."_s,
                                 u"Work order WO-2: agreed 500.00, invoice 7.00, difference -493.00."_s}));

    // Now both lines are off: 990 + 7 = 997. Each work order is compared with its own line, so the
    // -10 and the -493 stay apart.
    type("invoiceLineUnitPrice0", u"990"_s);
    EXPECT_EQ(noticeLines(), (QStringList{u"Work-order price difference"_s,
                                 u"Work-order total: 1500.00; invoice subtotal: 997.00."_s,
                                 u"Work order WO-1: agreed 1000.00, invoice 990.00, difference -10.00."_s,
                                 u"Work order WO-2: agreed 500.00, invoice 7.00, difference -493.00."_s}))
        << "a second differing work order adds its line";

    // After this step WO-2 still differs, so the notice can go only once the second price is typed
    // back as well.
    type("invoiceLineUnitPrice0", u"1000"_s);
    type("invoiceLineUnitPrice1", u"500"_s);
    EXPECT_EQ(shownNotice(), nullptr) << "the prices agree again";
    EXPECT_TRUE(noticeLines().isEmpty());
}

// The work-order section and the totals of the real page, wide and narrow, in every theme and
// language: two linked work orders whose prices differ from the lines, a typed total.
TEST(InvoiceEditorPageTest, WorkOrderAndTotalsPictures)
{
    testing::ensureFonts();
    for (const int width : {1280, 599}) {
        Stage stage;
        Opened opened = open(stage, {}, QSize(width, 1600));
        InvoiceEditorPage* page = opened.page;
        InvoiceEditorFields& f = page->fields();
        // Different rates for the two work orders, so a mix-up between them would show in the
        // picture.
        page->linkWorkOrder(pricedWorkOrder(u"a"_s, u"0000000031"_s, 1000));
        page->linkWorkOrder(pricedWorkOrder(u"b"_s, u"0000000032"_s, 500));
        LineItemDraft first = blankLineItemDraft();
        first.description = u"Transport service: София - Милано"_s;
        first.unitPrice = 1000;
        first.tripId = u"a"_s;
        LineItemDraft second = first;
        second.description = u"Transport service: Пловдив - Виена"_s;
        second.unitPrice = 600;
        second.tripId = u"b"_s;
        f.lineItems = {first, second};
        f.renumberLines();
        f.totalAmount.setText(u"1925"_s);
        page->addLine();
        // Redraws the page with the two lines and the typed total that were set directly on the
        // form; index 2 is the line just added.
        page->removeLine(2);
        settle();
        testing::inEveryThemeAndLanguage(opened.window.get(), [&](const QString& suffix) {
            settle();
            settle();
            for (const char* name : {"invoiceWorkOrdersSection", "invoiceTotalsSection"}) {
                // Each section is saved under its own file name, with the width, theme and
                // language added, so no picture overwrites another.
                const QString file = (std::string_view(name) == "invoiceTotalsSection" ? u"invoice-editor-totals-page-"_s
                                                                                        : u"invoice-editor-work-orders-page-"_s)
                    + QString::number(width) + u'-' + suffix + u".png"_s;
                EXPECT_TRUE(child(page, name)->grab().save(QDir(testing::screenshotDir()).filePath(file)));
            }
        });
    }
}

// Writes sample values straight into the form. The rows do not follow the list of lines by
// themselves, so the callers add a line afterwards to have the form drawn again. It expects a form
// with at most one line.
void fillSample(InvoiceEditorPage& page)
{
    InvoiceEditorFields& f = page.fields();
    f.clientName.setText(u"Транс Логистик ООД"_s);
    f.clientEmail.setText(u"office@translogistik.bg"_s);
    f.clientAddress.setText(u"бул. България 100, София 1404, BG"_s);
    f.clientVatNumber.setText(u"BG204567890"_s);
    f.clientEik.setText(u"204567890"_s);
    f.mol.setText(u"Иван Петров"_s);
    f.iban.setText(u"BG80BNBG96611020345678"_s);
    f.paymentTerms.setText(u"30"_s);
    // The form's own first line is kept and just gets new values; an empty form gets a new line
    // instead.
    LineItemDraft first = f.lineItems.isEmpty() ? LineItemDraft{} : f.lineItems.first();
    first.description = u"Transport service: София - Милано"_s;
    first.quantity = 1;
    first.unitPrice = 2450;
    if (f.lineItems.isEmpty())
        f.lineItems.append(first);
    else
        f.lineItems[0] = first;
    LineItemDraft second = first;
    // The copy still has the first line's position, so it gets the next one. Two lines must not
    // share a place.
    second.position = 1;
    second.description = u"Тол такси"_s;
    second.unitPrice = 180.4;
    f.lineItems.append(second);
}

// Adding or removing a line builds the form again where the user was: the scroll stays at the
// lines (it went back to the top, away from the line just added), in the wide and compact forms.
TEST(InvoiceEditorPageTest, AddingAndRemovingALineKeepsTheFormScrolledWhereItWas)
{
    // One width for the form beside its preview and one for the compact form. The low window of
    // 700 px makes sure that there is something to scroll.
    for (const int width : {1280, 560}) {
        SCOPED_TRACE(width);
        Stage stage;
        const Opened opened = open(stage, {}, QSize(width, 700));
        InvoiceEditorPage* page = opened.page;
        fillSample(*page);
        page->addLine();
        settle();
        // Looks the scroll area up at each use, because adding or removing a line may replace the
        // widgets in the form.
        const auto scrollBar = [page] { return child<QScrollArea>(page, "invoiceEditorScroll")->verticalScrollBar(); };
        // A form that fits its window would pass the checks below without proving anything.
        ASSERT_GT(scrollBar()->maximum(), 200);
        // The middle is away from both ends. The value stays within range when a removed line
        // makes the form shorter, so a change would be a real jump and not a clamp at the end.
        const int place = scrollBar()->maximum() / 2;
        scrollBar()->setValue(place);
        QTest::mouseClick(child<QPushButton>(page, "invoiceAddItemButton"), Qt::LeftButton);
        settle();
        EXPECT_EQ(scrollBar()->value(), place) << "after Add item";
        QToolButton* remove = child<QToolButton>(page, "invoiceLineRemove2"); // the line just added
        remove->click();
        settle();
        EXPECT_EQ(scrollBar()->value(), place) << "after removing a line";
    }
}

// A laptop window beside the live preview, with the application's fonts: every section, the
// totals and Save stay inside the form's pane in both languages, also at 900 px, and Ctrl+S saves.
TEST(InvoiceEditorPageTest, FormFitsItsPaneBesideThePreviewAndCtrlSSaves)
{
    testing::ensureFonts();
    for (const Language language : {Language::english, Language::bulgarian}) {
        // The narrower widths are the harder ones: the preview is still shown beside the form,
        // since all three are above the 600 px limit.
        for (const int width : {1280, 1024, 900}) {
            SCOPED_TRACE(std::string(language == Language::english ? "en " : "bg ") + std::to_string(width));
            Stage stage;
            // Declared before the page is opened, so that it outlives the pane that refers to it.
            // Its renderer gives no document, which is enough for a layout check.
            InvoicePreviewPaneModel previewModel(
                [](InvoicePreviewRequest) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
            stage.preview = [&](QWidget* parent) -> QWidget* { return new InvoicePreviewPane(previewModel, {}, parent); };
            const Opened opened = open(stage, {}, QSize(width, 800), language);
            InvoiceEditorPage* page = opened.page;
            fillSample(*page);
            page->addLine();
            settle();
            ASSERT_FALSE(page->isCompact());
            ASSERT_NE(found(page, "invoicePreviewPane"), nullptr);
            auto* scroll = child<QScrollArea>(page, "invoiceEditorScroll");
            QWidget* viewport = scroll->viewport();
            for (const char* name : {"invoiceSaveButton", "invoiceTotal", "invoiceClientNameField",
                     "invoiceAddItemButton", "invoiceEditorActionBar"}) {
                // Searched inside the scrolled form, so a widget placed outside it would not be
                // taken for this one.
                QWidget* widget = child(scroll->widget(), name);
                // Mapped into the viewport, the part that can be seen. A form wider than its pane
                // shows up here as a right edge beyond the viewport's width.
                const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
                EXPECT_GE(shown.left(), 0) << name;
                EXPECT_LE(shown.right(), viewport->width()) << name << " is cut off at " << viewport->width();
            }
            // Covers what the five named widgets do not: if the form as a whole is no wider than
            // the viewport, there is nothing to scroll sideways.
            EXPECT_LE(scroll->widget()->width(), viewport->width());
            const QString molLabel = language == Language::bulgarian ? u"МОЛ"_s : u"MOL"_s;
            const QList<QLabel*> labels = page->findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == molLabel; }));
            child(page, "invoiceClientNameField")->setFocus();
            // The key goes to a focused entry, so the shortcut has to work while the user is
            // typing and not just when the page itself has the focus. It must save exactly once.
            QTest::keyClick(child(page, "invoiceClientNameField"), Qt::Key_S, Qt::ControlModifier);
            settle();
            EXPECT_EQ(stage.saves, 1) << "Ctrl+S saves";
        }
    }
}

// At the window's least width the form beside the preview leaves a line too little room for one
// row: whatever arrangement the line takes, each of its boxes has its column's title over it.
TEST(InvoiceEditorPageTest, EveryLineBoxIsTitledAtTheLeastWindowWidth)
{
    testing::ensureFonts();
    struct Box {
        const char* name;
        const char16_t* english;
        const char16_t* bulgarian;
    };
    // The title texts are written out for both languages. The names end in 0 because the boxes of
    // the first line are the ones compared with the heading.
    const Box boxes[] = {{"invoiceLineType0", u"Type", u"Тип"}, {"desc_0_new", u"Description", u"Описание"},
        {"invoiceLineQuantity0", u"Quantity", u"Количество"}, {"invoiceLineUnitPriceField0", u"Unit Price", u"Единична цена"},
        {"invoiceLineAmount0", u"Amount", u"Сума"}};
    for (const Language language : {Language::english, Language::bulgarian}) {
        SCOPED_TRACE(language == Language::english ? "en" : "bg");
        Stage stage;
        InvoicePreviewPaneModel previewModel(
            [](InvoicePreviewRequest) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
        stage.preview = [&](QWidget* parent) -> QWidget* { return new InvoicePreviewPane(previewModel, {}, parent); };
        const Opened opened = open(stage, {}, QSize(1024, 768), language);
        InvoiceEditorPage* page = opened.page;
        page->addLine();
        settle();
        // The compact form would be a different layout. At 1024 px the wide form beside the
        // preview must still be in use for the check to mean anything.
        ASSERT_FALSE(page->isCompact());
        auto* section = child(page, "invoiceLineItemsSection");
        child<QScrollArea>(page, "invoiceEditorScroll")->ensureWidgetVisible(section);
        settle();
        QWidget* heading = child(page, "invoiceLineHeading");
        // Collected after the last settle(), so the pointers stay good through the loop, which
        // only measures.
        const QList<QLabel*> titles = heading->findChildren<QLabel*>();
        for (const Box& box : boxes) {
            const QString name = QString::fromUtf16(language == Language::english ? box.english : box.bulgarian);
            QWidget* entry = child(page, box.name);
            // A category field holds the line's type entry; the title stands over the whole field.
            if (QWidget* field = found(page, "invoiceLineCategory0"); field && field->isAncestorOf(entry))
                entry = field;
            // A shortened title no longer has the full word as its text, so the tooltip is
            // accepted as well.
            const auto title = std::find_if(titles.begin(), titles.end(), [&](QLabel* label) {
                return label->text() == name || testing::toolTipText(label) == name;
            });
            // Must come before the iterator is used: the end of the list cannot be dereferenced.
            ASSERT_NE(title, titles.end()) << name.toStdString();
            EXPECT_TRUE((*title)->isVisible() && !(*title)->text().isEmpty()) << name.toStdString() << " is hidden";
            // Title and box have different parents, so both are mapped into the line section
            // before their places are compared.
            const QRect shown((*title)->mapTo(section, QPoint(0, 0)), (*title)->size());
            const QRect over(entry->mapTo(section, QPoint(0, 0)), entry->size());
            // The title's centre has to lie between the box's left and right edges, and its lower
            // edge no lower than the box's top. A title that is merely shifted a little within its
            // column passes.
            EXPECT_GE(shown.center().x(), over.left()) << name.toStdString();
            EXPECT_LE(shown.center().x(), over.right()) << name.toStdString();
            EXPECT_LE(shown.bottom(), over.top()) << name.toStdString() << " stands above its box";
        }
        if (language == Language::english)
            testing::saveThemedPictures(opened.window.get(), u"invoice-editor-lines-1024"_s);
    }
}

TEST(InvoiceEditorPageTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(1280, 900));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window stays the same through all themes and languages, while each picture gets a page
    // of its own, created when the theme and language are already set.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        struct Shot {
            const char* name;
            QSize size;
            PaymentType type;
            bool hold;
            bool fail;
        };
        const Shot shots[] = {
            {"wide", QSize(1280, 1100), PaymentType::debit, false, false},
            {"wide-incoming", QSize(1100, 1100), PaymentType::credit, false, false},
            {"narrow", QSize(480, 1900), PaymentType::debit, false, false},
            {"overlay", QSize(900, 700), PaymentType::debit, true, false},
            {"error", QSize(900, 700), PaymentType::debit, false, true},
        };
        for (const Shot& shot : shots) {
            Stage stage;
            // Both flags are set before the page is made, since the preparation reads them when it
            // starts.
            stage.holdPreparation = shot.hold;
            stage.failPreparation = shot.fail;
            InvoicePreviewPaneModel previewModel(
                [](InvoicePreviewRequest) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
            stage.preview = [&](QWidget* parent) -> QWidget* {
                return new InvoicePreviewPane(previewModel, {}, parent);
            };
            window->resize(shot.size);
            InvoiceEditorPageParams params;
            params.paymentType = shot.type;
            // The page is put in no layout, so its size is set by hand below, and nothing shows it
            // until show() is called.
            auto* page = new InvoiceEditorPage(std::move(params), stage.services(), window.get());
            // The picture is taken of the page alone, so the page paints its own background
            // instead of relying on the window's.
            page->setAutoFillBackground(true);
            page->setGeometry(QRect(QPoint(0, 0), shot.size));
            fillSample(*page);
            page->show();
            settle();
            // The lines were set on the form directly: the form is drawn again to show them.
            page->addLine();
            page->removeLine(page->fields().lineItems.size() - 1);
            previewModel.schedulePreviewIfChanged(InvoicePreviewRequest{});
            settle();
            {
                // The title is read whole beside the check boxes and the status bar.
                SCOPED_TRACE(std::string(shot.name) + ' ' + suffix.toStdString());
                testing::expectTextWhole(child<QLabel>(page, "invoiceEditorTitle"));
                // Also runs for the overlay and error pictures: an entry that is merely covered
                // still counts as visible, so its figures can be measured.
                expectFiguresWhole(page);
            }
            EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir())
                    .filePath(u"invoice-editor-"_s + QString::fromLatin1(shot.name) + u'-' + suffix + u".png"_s)));
            // The gate exists for the held picture alone. Finishing it lets the waiting
            // preparation come to its end before the page is deleted.
            if (stage.gate)
                stage.gate->finish();
            settle();
            // The window outlives this round, but the stage and the preview model do not. The page
            // refers to both, so it has to go first.
            delete page;
            // Handles events left over from the page while the stage and the model still exist.
            settle();
        }
    });
}

} // namespace
} // namespace quorvane
