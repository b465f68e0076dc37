// The credit and debit note pages on the offscreen platform, by object name: the arrangement at
// 599 and 600 px, the loading cover, the form cards' entries and checks, the line cards, the totals
// card, the save that closes with the stored note, the saved-PDF preview, and their pictures in
// both themes and languages.

#include "core/runtime/BackgroundTask.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/EntryWidth.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/ui/notes/CreditNoteEditorPage.h"
#include "finance/ui/notes/NoteEditorPage.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NoteEditorSectionsParts.h"
#include "finance/ui/notes/NotePdfAttachmentSection.h"
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"
#include "testing/ManualClock.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// The page clock stands still at this instant, so dates on the pages do not depend on the day the
// tests run. The LL suffix makes the product 64-bit: 1766230000 seconds times 1000000 is far
// beyond what a 32-bit int holds.
const Instant kPageNow = Instant::fromUtcMicros(1766230000LL * 1000000);

// Runs the queued events several times over, since handling one event may queue the next: a
// coroutine resumes, the page rebuilds, the layout follows. It does not wait for time to pass, so
// a check that depends on a timer or on a late layout uses eventually() or qWaitFor() instead.
void settlePage(int rounds = 6)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// Answers every number as not found, counting the questions.
class ScriptedLookup final : public OriginalInvoiceLookup {
public:
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString number) override
    {
        asked.append(number);
        co_return InvoiceNumberLookup{};
    }
    QList<QString> asked;
};

// Builds a line with the four values the cards and totals work from. Position and notes keep their
// defaults, so a test that depends on them sets them afterwards, as storedCredit() does for its
// second line.
InvoiceLineItem pageItem(QString description, double quantity, InvoiceQuantityType unit, double price)
{
    InvoiceLineItem line;
    line.description = std::move(description);
    line.quantity = quantity;
    line.quantityType = unit;
    line.unitPrice = price;
    return line;
}

// A stored credit note whose values several tests read back: the id makes the page an edit page,
// BGN lies outside the three currencies on offer, and no due date is set. Changing a line here
// changes the expected card texts, such as 2 tonnes at 12.5 giving 25.00 BGN.
CreditNote storedCredit()
{
    CreditNote n;
    n.id = u"cn-7"_s;
    n.creditNoteNumber = u"0000000042"_s;
    n.issueDate = kPageNow;
    n.clientName = u"Northwind Haulage"_s;
    n.clientAddress = u"1 Harbour Road, Varna"_s;
    n.clientVatNumber = u"BG123456789"_s;
    n.clientEik = u"123456789"_s;
    n.reason = u"Returned pallets"_s;
    n.taxRate = 20;
    n.currency = u"BGN"_s;
    n.status = DocumentStatus::sent;
    n.paymentType = PaymentType::debit;
    n.fileUrl = u"https://files.test/invoice_files/c1/credit_notes/CN_0000000042_1.pdf"_s;
    n.items = {pageItem(u"Pallet return Sofia - Varna"_s, 2, InvoiceQuantityType::tonnes, 12.5),
        pageItem(u"Waiting time"_s, 1, InvoiceQuantityType::count, 0.123456789)};
    // The second line takes position 1, so that a line added after the first is deleted must get
    // position 2, not the count of the lines left.
    n.items[1].position = 1;
    n.items[1].notes = u"Two hours at the ramp"_s;
    return n;
}

// A stored debit note, due thirty days after the page clock's instant. It has no client VAT
// number, so text typed into that entry stands there alone, and its line of 3 hours at 45 also
// serves the line card tests.
DebitNote storedDebit()
{
    DebitNote n;
    n.id = u"dn-3"_s;
    n.debitNoteNumber = u"0000000051"_s;
    n.issueDate = kPageNow;
    n.dueDate = kPageNow.addSecs(86400 * 30);
    n.clientName = u"Contoso Freight"_s;
    n.reason = u"Extra waiting time"_s;
    n.taxRate = 20;
    n.paymentType = PaymentType::debit;
    n.status = DocumentStatus::sent;
    n.currency = u"EUR"_s;
    n.items = {pageItem(u"Extra waiting time at Ruse"_s, 3, InvoiceQuantityType::hours, 45)};
    return n;
}

// The dialog around the pages: it records the line dialog's and the e-mail's use, answers no date,
// and makes the debit preview a test gives (none: the page's empty pane).
struct PageHarness final : NoteEditorPageHost, NoteEmailSender {
    // The window is declared after the clock and the look-up and is therefore destroyed before
    // them. A page still inside it goes with it, while the objects that services() pointed it at
    // still exist.
    testing::ManualClock clock{kPageNow};
    ScriptedLookup lookup;
    std::unique_ptr<QWidget> window;
    QList<QString> ran;
    int left = 0;
    std::function<QWidget*(DebitNoteEditorState&, std::function<void()>, QWidget*)> debitPreview;

    explicit PageHarness(QSize size = QSize(1200, 900)) : window(testing::makeWindow(size)) { window->show(); }

    NoteEditorPageServices services()
    {
        NoteEditorPageServices s;
        s.clock = &clock;
        s.lookup = &lookup;
        // The aliasing constructor with an empty owner gives a shared_ptr that points at the
        // harness without counting or deleting it, since the harness lives on the test's stack.
        // The pointer still tests as non-null, so the page sees a host and a mail sender. The
        // harness must outlive the pages made with these services.
        s.host = std::shared_ptr<NoteEditorPageHost>(std::shared_ptr<PageHarness>(), this);
        s.email = std::shared_ptr<NoteEmailSender>(std::shared_ptr<PageHarness>(), this);
        return s;
    }

    // Stands in for the line dialog and answers at once, without a window. A given line comes back
    // with its description changed to "Edited"; no line means adding, which gives a fixed line of
    // 1 at 10. The record in `ran` tells the two uses apart.
    QCoro::Task<std::optional<InvoiceLineItem>> editLine(QWidget*, std::optional<InvoiceLineItem> line, QString) override
    {
        ran.append(line ? u"edit"_s : u"add"_s);
        if (line) {
            line->description = u"Edited"_s;
            co_return line;
        }
        co_return pageItem(u"Added line"_s, 1, InvoiceQuantityType::count, 10);
    }
    // Answers as a date picker closed without a choice, so the dates on a page stay as the note
    // gave them.
    QCoro::Task<std::optional<QDate>> pickDate(QWidget*, QDate, QDate, QDate) override { co_return std::nullopt; }
    QWidget* makeDebitPreview(DebitNoteEditorState& state, std::function<void()> refresh, QWidget* parent) override
    {
        return debitPreview ? debitPreview(state, std::move(refresh), parent) : nullptr;
    }
    QCoro::Task<void> sendByEmail(NoteEditorPage&) override
    {
        ran.append(u"email"_s);
        co_return;
    }

    // Counts the page's closes.
    template <typename Page>
    Page* track(Page* page)
    {
        // The page is the connection's context, so the connection ends with the page. The lambda
        // writes to the harness's counter, which must therefore still exist whenever the page
        // closes.
        QObject::connect(page, &NoteEditorPage::left, page, [this] { ++left; });
        return page;
    }

    template <typename Page>
    Page* place(Page* page, QSize size)
    {
        // The order matters: the page is tracked before it can close, and it gets its parent and
        // size before show(), so its first arrangement is already made at the width under test.
        // setParent() leaves a widget hidden, hence the explicit show(). Settling afterwards lets
        // the page finish opening before a test reads it.
        track(page);
        page->setParent(window.get());
        page->setGeometry(QRect(QPoint(0, 0), size));
        page->show();
        settlePage();
        return page;
    }
};

TEST(NoteEditorPageTest, ArrangementFollowsTheWindowWidth)
{
    // Each kind is tried on both sides of the boundary: 600 px still counts as wide, 599 does not.
    // The credit page moves its actions from the app bar to a bar of their own when narrow, while
    // the debit page keeps its action bar at both widths and loses only the preview pane.
    struct Case {
        NoteKind kind;
        int width;
        bool appBarActions, actionBar, previewPane, companyNotice;
    } cases[] = {
        {NoteKind::credit, 600, true, false, false, true},
        {NoteKind::credit, 599, false, true, false, true},
        {NoteKind::debit, 600, false, true, true, false},
        {NoteKind::debit, 599, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.kind == NoteKind::credit ? "credit " : "debit ") << c.width);
        PageHarness h;
        NoteEditorPageServices services = h.services();
        int previews = 0;
        h.debitPreview = [&](DebitNoteEditorState&, std::function<void()>, QWidget* parent) -> QWidget* {
            ++previews;
            auto* pane = new QLabel(u"preview"_s, parent);
            pane->setObjectName(u"debitNoteLivePreviewPane"_s);
            return pane;
        };
        NoteEditorPage* page = nullptr;
        CreditNote credit = storedCredit();
        credit.clientAddress.reset(); // the notice has something to name
        if (c.kind == NoteKind::credit)
            page = new CreditNoteEditorPage({.note = credit}, {}, {}, services);
        else
            page = new DebitNoteEditorPage(storedDebit(), {}, {}, services);
        h.place(page, QSize(c.width, 900));
        EXPECT_EQ(page->isWide(), c.width >= 600);
        EXPECT_EQ(page->findChild<QPushButton*>(u"noteAppBarSaveButton"_s) != nullptr, c.appBarActions);
        // Either the bar itself or its Save button counts as the action bar. The plain findChild()
        // is used because absence is a valid answer here.
        EXPECT_EQ(page->findChild<QWidget*>(u"noteEditorActionBar"_s) != nullptr
                || page->findChild<QPushButton*>(u"noteSaveButton"_s) != nullptr,
            c.actionBar);
        EXPECT_EQ(page->findChild<QWidget*>(u"debitNoteLivePreviewPane"_s) != nullptr, c.previewPane);
        QWidget* notice = page->findChild<QWidget*>(u"companyDetailsWarningBanner"_s);
        // A notice that exists but is hidden counts as not shown. isVisibleTo() asks about the
        // notice within the page, whatever the state of the window around it.
        EXPECT_EQ(notice != nullptr && notice->isVisibleTo(page), c.companyNotice);
        delete page;
    }
}

TEST(NoteEditorPageTest, ResizingTheDebitPageKeepsTheTypedValues)
{
    PageHarness h;
    NoteEditorPageServices services = h.services();
    h.debitPreview = [](DebitNoteEditorState&, std::function<void()>, QWidget* parent) -> QWidget* {
        auto* pane = new QLabel(u"preview"_s, parent);
        pane->setObjectName(u"debitNoteLivePreviewPane"_s);
        return pane;
    };
    auto* page = h.place(new DebitNoteEditorPage(storedDebit(), {}, {}, services), QSize(1000, 900));
    // The typed text goes through the entry into the page's fields, and the fields carry it across
    // the change of arrangement. After the page shrinks from 1000 to 420 px the entry is looked up
    // by name again, as the pointer from the wide form need not be the entry now shown.
    QTest::keyClicks(child<QLineEdit>(page, "noteClientVatField"), u"BG999"_s);
    EXPECT_EQ(page->fields().clientVatNumber.text(), u"BG999"_s);
    page->resize(420, 900);
    settlePage();
    EXPECT_TRUE(page->narrowLayout());
    EXPECT_EQ(page->findChild<QWidget*>(u"debitNoteLivePreviewPane"_s), nullptr);
    EXPECT_EQ(child<QLineEdit>(page, "noteClientVatField")->text(), u"BG999"_s);
    delete page;
}

// The line items section with `lines` in euros at the top of `window`, shown.
NoteLineItemsSection* placeLineItemsSection(QWidget& window, const QList<LineItemDraft>& lines)
{
    auto* column = new QVBoxLayout(&window);
    // Without margins the section is exactly as wide as the window, which lets the tests compare
    // its width with the case's own number. The stretch below the section takes the spare height
    // and keeps the section at the top.
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new NoteLineItemsSection({.add = [] {}, .loadFromInvoice = [] {}}, &window);
    section->show(lines, u"EUR"_s, false);
    column->addWidget(section);
    column->addStretch(1);
    window.show();
    settlePage();
    return section;
}

// A line's figures read whole: on a wide page beside its description, on the debit page beside its
// preview at the window's least width (its form about 480 px wide) under it, in both languages; on
// a phone's width the description stands above them too and the card stays within the page, its
// figures giving way.
TEST(NoteLineItemsSectionTest, ALinesFiguresStayWholeWhereTheCardHasRoomForThem)
{
    // The checks below compare measured text widths, so the fonts are set up before a widget is
    // made.
    testing::ensureFonts();
    const struct {
        int width;
        Language language;
        bool descriptionAbove;
        bool figuresWhole;
    } cases[] = {{900, Language::english, false, true}, {900, Language::bulgarian, false, true}, {480, Language::english, true, true},
        {480, Language::bulgarian, true, true}, {314, Language::bulgarian, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.language == Language::english ? " en" : " bg"));
        LineItemDraft line = lineItemDraftFrom(storedDebit().items.first());
        line.description = u"Waiting at the loading ramp in Ruse, three hours"_s;
        // A four-digit price makes the figures long: with the stored quantity of 3 the amount
        // comes to 3736.50. Together with the long description this makes the texts compete for
        // the card's width.
        line.unitPrice = 1245.5;
        auto window = testing::makeWindow(QSize(c.width, 400), c.language);
        NoteLineItemsSection* section = placeLineItemsSection(*window, {line});
        EXPECT_EQ(section->width(), c.width);
        auto* card = section->findChild<NoteLineItemCard*>(u"noteLineItemCard"_s);
        ASSERT_NE(card, nullptr);
        // A card that asked for more than this would push the layout's minimum, and so the window,
        // past the case's width. The section's width compared above would then no longer equal
        // c.width.
        EXPECT_LE(card->minimumSizeHint().width(), c.width);
        auto* description = child<noteEditorSectionsParts::secElidedLabel>(card, "noteLineDescription");
        for (const char* name : {"noteLineQuantity", "noteLinePrice", "noteLineAmount"}) {
            // The label's text() is what it draws and fullText() what it was given, so the two are
            // equal once nothing is cut. At 314 px this is not asked, as the figures may be
            // shortened there.
            auto* figure = child<noteEditorSectionsParts::secElidedLabel>(card, name);
            // The card lays its row out again once it knows its width: a few turns later.
            if (c.figuresWhole) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return figure->text() == figure->fullText(); }, 2000))
                    << name << ": " << figure->text().toStdString();
            }
            // Both heights are taken in the card's coordinates, because the labels need not share
            // a parent. Beside the description means the same top edge; under it means starting at
            // or below its bottom edge.
            const int descriptionY = description->mapTo(card, QPoint()).y();
            const int figureY = figure->mapTo(card, QPoint()).y();
            if (c.descriptionAbove) {
                EXPECT_GE(figureY, descriptionY + description->height()) << name << " under the description";
            } else {
                EXPECT_EQ(figureY, descriptionY) << name << " beside the description";
            }
        }
    }
}

// The line items' heading keeps its title whole beside its two buttons: on a wide page the buttons
// stand on one line, on a phone's width (a 360 px window's card) they wrap rather than make the
// card, and with it the page, wider than the window.
TEST(NoteLineItemsSectionTest, TheHeadingsButtonsWrapRatherThanWidenANarrowPage)
{
    testing::ensureFonts();
    const struct {
        int width;
        Language language;
    } cases[] = {{1000, Language::english}, {1000, Language::bulgarian}, {314, Language::english}, {314, Language::bulgarian}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.language == Language::english ? " en" : " bg"));
        auto window = testing::makeWindow(QSize(c.width, 400), c.language);
        // With no lines the section shows its heading without cards, so the cards' own elided
        // labels do not get in the way when the title is looked up by type below.
        NoteLineItemsSection* section = placeLineItemsSection(*window, {});
        EXPECT_LE(section->minimumSizeHint().width(), c.width);
        EXPECT_EQ(section->width(), c.width);
        testing::expectButtonsWhole(section);
        auto* title = testing::childOfType<noteEditorSectionsParts::secElidedLabel>(section);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), title->fullText());
        auto* load = child<QPushButton>(section, "noteLoadFromInvoiceButton");
        auto* add = child<QPushButton>(section, "noteAddItemButton");
        // Only the wide cases demand one line. At 314 px the buttons may stand under one another,
        // and what counts is that the section asks for no more than its width and that the title
        // and both buttons stay whole.
        if (c.width >= 600) {
            EXPECT_EQ(load->mapTo(section, QPoint()).y(), add->mapTo(section, QPoint()).y()) << "one line";
        }
    }
}

TEST(NoteEditorPageTest, LoadingCoverHoldsEverythingUntilTheFirstFrame)
{
    PageHarness h;
    // The page is tracked but not placed, since place() would show it and let it finish opening.
    // The cover and the busy guard can be observed only before that first show.
    auto* page = h.track(new CreditNoteEditorPage({.note = std::nullopt}, {}, {}, h.services(), h.window.get()));
    page->resize(1200, 900);
    // Not yet shown: the cover lies over the page and leaving is ignored.
    auto* cover = page->findChild<BusyOverlay*>(u"editorLoadingOverlay"_s);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->title(), u"Loading, please wait..."_s);
    EXPECT_TRUE(page->state().isInitializing());
    EXPECT_TRUE(page->guard()->isBusy());
    // The request comes while the guard is busy and is dropped, not kept for later: after the page
    // has opened it takes a second requestClose() to bring the count of closes to 1.
    page->requestClose();
    settlePage();
    EXPECT_EQ(h.left, 0) << "back is ignored while the page opens";
    page->show();
    settlePage();
    EXPECT_FALSE(page->state().isInitializing());
    EXPECT_EQ(page->findChild<BusyOverlay*>(u"editorLoadingOverlay"_s), nullptr);
    EXPECT_EQ(child<QLabel>(page, "noteEditorTitle")->text(), u"Create Credit Note"_s);
    page->requestClose();
    settlePage();
    EXPECT_EQ(h.left, 1) << "nothing unsaved: the page closes at once";
    delete page;
}

// A credit note we issue (correcting a sale) starts as sent, one from a supplier as received; the
// status follows the original document's type until someone picks it, and a stored note keeps its own.
TEST(NoteEditorPageTest, NewCreditNoteStatusFollowsWhoIssuedIt)
{
    PageHarness h;
    auto* page = h.place(new CreditNoteEditorPage({.note = std::nullopt}, {}, {}, h.services()), QSize(1200, 900));
    auto* status = child<QComboBox>(page, "noteStatusField");
    auto* type = child<QComboBox>(page, "noteOriginalTypeField");
    // Picks an entry as a user would. setCurrentIndex() alone does not emit activated(), which Qt
    // keeps for choices made by hand, so the signal is sent explicitly. The callers find the index
    // by the stored enum value and so depend neither on the entries' order nor on their language.
    const auto choose = [&](QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
        settlePage();
    };
    EXPECT_EQ(page->fields().paymentType, PaymentType::debit);
    EXPECT_EQ(page->fields().status, DocumentStatus::sent);
    EXPECT_EQ(status->currentText(), u"SENT"_s);
    choose(type, type->findData(int(PaymentType::credit)));
    EXPECT_EQ(page->fields().status, DocumentStatus::received);
    choose(type, type->findData(int(PaymentType::debit)));
    EXPECT_EQ(page->fields().status, DocumentStatus::sent);
    // From here the status counts as picked. Changing the type to credit would have turned sent
    // into received a moment ago; now paid has to survive the same change.
    choose(status, status->findData(int(DocumentStatus::paid)));
    choose(type, type->findData(int(PaymentType::credit)));
    EXPECT_EQ(page->fields().status, DocumentStatus::paid) << "a chosen status stays";
    delete page;

    CreditNote stored = storedCredit();
    stored.status = DocumentStatus::sent;
    stored.paymentType = PaymentType::debit;
    auto* opened = h.place(new CreditNoteEditorPage({.note = stored}, {}, {}, h.services()), QSize(1200, 900));
    auto* storedType = child<QComboBox>(opened, "noteOriginalTypeField");
    // The same change of type gives received on a new note. This note has an id, so its stored
    // status holds although nobody touched the status box.
    choose(storedType, storedType->findData(int(PaymentType::credit)));
    EXPECT_EQ(opened->fields().status, DocumentStatus::sent) << "a stored note keeps its status";
    delete opened;
}

TEST(NoteEditorPageTest, FormCardsOfferTheirEntriesAndCheckOnlyWhenSaving)
{
    PageHarness h;
    auto* credit = h.place(new CreditNoteEditorPage({.note = storedCredit()}, {}, {}, h.services()), QSize(1200, 900));
    EXPECT_EQ(child<QLabel>(credit, "noteEditorTitle")->text(), u"Edit Credit Note"_s);
    auto* currency = child<QComboBox>(credit, "noteCurrencyField");
    QList<QString> codes;
    // The entries are collected in order, because the order is part of the check: the three fixed
    // currencies first, then the note's BGN, which is not among them.
    for (int i = 0; i < currency->count(); ++i)
        codes.append(currency->itemText(i));
    EXPECT_EQ(codes, (QList<QString>{u"EUR"_s, u"USD"_s, u"GBP"_s, u"BGN"_s})) << "the note's own code comes last";
    EXPECT_EQ(child<QLineEdit>(credit, "noteDueDateField")->text(), u"-"_s) << "a credit note without due date";

    // Blanks only: nothing to look up.
    child<QLineEdit>(credit, "noteOriginalInvoiceField")->setFocus();
    QTest::keyClicks(child<QLineEdit>(credit, "noteOriginalInvoiceField"), u"   "_s);
    EXPECT_FALSE(child<QToolButton>(credit, "noteLookUpInvoiceButton")->isEnabled());

    // A stored note needs its number, and says so only when an action checks the form.
    credit->fields().number.setText(u"   "_s);
    settlePage();
    EXPECT_FALSE(child<QLabel>(credit, "noteNumberMessage")->isVisible());
    EXPECT_FALSE(credit->validateForm());
    EXPECT_TRUE(child<QLabel>(credit, "noteNumberMessage")->isVisible());
    EXPECT_EQ(child<QLabel>(credit, "noteNumberMessage")->text(), u"Required"_s);
    delete credit;

    DebitNote usd = storedDebit();
    // USD is one of the three fixed currencies, so the box has three entries and no fourth for the
    // note's own code.
    usd.currency = u"USD"_s;
    // Without its id the note counts as new: the title says Create, and the cleared number passes
    // the check that the stored credit note above failed.
    usd.id.reset();
    usd.debitNoteNumber.clear();
    auto* debit = h.place(new DebitNoteEditorPage(usd, {}, {}, h.services()), QSize(1200, 900));
    EXPECT_EQ(child<QLabel>(debit, "noteEditorTitle")->text(), u"Create Debit Note"_s);
    EXPECT_EQ(child<QComboBox>(debit, "noteCurrencyField")->count(), 3);
    EXPECT_TRUE(debit->validateForm()) << "a new note may go without a number";
    delete debit;

    // The language is set on the window, and the page placed in it takes its texts from there. The
    // entries are compared in order, so this also fixes the order of the statuses and puts the
    // debit type before the credit type.
    AppStrings::setScope(h.window.get(), Language::bulgarian);
    auto* bg = h.place(new DebitNoteEditorPage(storedDebit(), {}, {}, h.services()), QSize(1200, 900));
    auto* status = child<QComboBox>(bg, "noteStatusField");
    QList<QString> statuses;
    for (int i = 0; i < status->count(); ++i)
        statuses.append(status->itemText(i));
    EXPECT_EQ(statuses, (QList<QString>{u"ЧЕРНОВА"_s, u"ИЗПРАТЕНО"_s, u"ПОЛУЧЕНО"_s, u"ПЛАТЕНО"_s, u"ПРОСРОЧЕНО"_s,
                            u"АНУЛИРАНО"_s}));
    EXPECT_EQ(child<QComboBox>(bg, "noteOriginalTypeField")->itemText(0), u"ДЕБИТНА"_s);
    EXPECT_EQ(child<QComboBox>(bg, "noteOriginalTypeField")->itemText(1), u"КРЕДИТНА"_s);
    EXPECT_EQ(child<QLabel>(bg, "noteEditorTitle")->text(), u"Редактирай дебитно известие"_s);
    delete bg;
}

TEST(NoteEditorPageTest, LineCardsShowQuantitiesUnitsAndAmounts)
{
    PageHarness h;
    auto* page = h.place(new CreditNoteEditorPage({.note = storedCredit()}, {}, {}, h.services()), QSize(1200, 900));
    const QList<NoteLineItemCard*> cards = page->findChildren<NoteLineItemCard*>(u"noteLineItemCard"_s);
    ASSERT_EQ(cards.size(), 2);
    const auto text = [](QWidget* card, const char* name) {
        return testing::toolTipText(child<QLabel>(card, name));
    };
    // The expected figures follow from storedCredit(): 2 times 12.5 is 25.00, and 12.5 is padded
    // to two decimals. The second price, 0.123456789, needs more than two and is rounded to six,
    // 0.123457.
    EXPECT_EQ(text(cards[0], "noteLineQuantity"), u"Quantity: 2 tonnes"_s);
    EXPECT_EQ(text(cards[0], "noteLinePrice"), u"12.50 BGN"_s);
    EXPECT_EQ(text(cards[0], "noteLineAmount"), u"25.00 BGN"_s);
    EXPECT_EQ(text(cards[1], "noteLineQuantity"), u"Quantity: 1"_s) << "count shows no unit";
    EXPECT_EQ(text(cards[1], "noteLinePrice"), u"0.123457 BGN"_s);
    EXPECT_EQ(child<QLabel>(cards[1], "noteLineNotes")->text(), u"Notes: Two hours at the ramp"_s);
    EXPECT_EQ(cards[0]->findChild<QLabel*>(u"noteLineNotes"_s), nullptr);
    LineItemDraft markupLine = page->fields().lineItems[0];
    markupLine.description = u"<b>Bold</b> & cargo"_s;
    // This card stands alone, outside the page and with empty callbacks, so it can show a
    // description that the stored note does not have.
    NoteLineItemCard markupCard(markupLine, u"BGN"_s, {}, {});
    EXPECT_EQ(text(&markupCard, "noteLineDescription"), markupLine.description)
        << "a description that looks like markup says its brackets";

    // Deleting goes at once; adding goes through the line dialog and lands at the end.
    click(child<QToolButton>(cards[0], "noteLineDeleteButton"));
    settlePage();
    ASSERT_EQ(page->fields().lineItems.size(), 1);
    EXPECT_EQ(page->fields().lineItems[0].description, u"Waiting time"_s);
    click(child<QPushButton>(page, "noteAddItemButton"));
    settlePage();
    ASSERT_EQ(page->fields().lineItems.size(), 2);
    EXPECT_EQ(page->fields().lineItems[1].description, u"Added line"_s);
    // Traced: the lines had positions up to 1, the first was deleted, and the one left still has
    // position 1. The added line gets 1 + 1 = 2, although it is second in a list of two.
    EXPECT_EQ(page->fields().lineItems[1].position, 2) << "after the highest position, gaps are not reused";
    EXPECT_EQ(page->findChildren<NoteLineItemCard*>(u"noteLineItemCard"_s).size(), 2);

    // While the original invoice is looked up, only the load button waits.
    page->setLookupInProgress(true);
    EXPECT_FALSE(child<QPushButton>(page, "noteLoadFromInvoiceButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(page, "noteAddItemButton")->isEnabled());
    page->setLookupInProgress(false);
    EXPECT_TRUE(child<QPushButton>(page, "noteLoadFromInvoiceButton")->isEnabled());

    // An empty list replaces the cards with the placeholder text.
    page->replaceLineDrafts({});
    EXPECT_EQ(child<QLabel>(page, "noteNoLineItems")->text(), u"No line items added yet"_s);
    delete page;
}

TEST(NoteEditorPageTest, TotalsCardFollowsItsTextsAndRefusesAThirdDecimal)
{
    PageHarness h;
    CreditNote note = storedCredit();
    note.items = {pageItem(u"Transport"_s, 2, InvoiceQuantityType::count, 10)};
    auto* page = h.place(new CreditNoteEditorPage({.note = note}, {}, {}, h.services()), QSize(1200, 900));
    // Two at 10 give a subtotal of 20.00; 20 percent tax adds 4.00, which makes 24.00. The
    // adjustment is hidden because no other final amount has been typed.
    EXPECT_EQ(child<QLabel>(page, "noteSubtotal")->text(), u"20.00 BGN"_s);
    EXPECT_EQ(child<QLabel>(page, "noteTotal")->text(), u"24.00 BGN"_s);
    EXPECT_FALSE(child<QWidget>(page, "noteAdjustment")->isVisible());
    auto* finalEdit = child<QLineEdit>(page, "finalAmountFieldEdit");
    EXPECT_EQ(finalEdit->placeholderText(), u"24.00"_s) << "the calculated total as the hint";
    EXPECT_EQ(finalEdit->text(), u"24.00"_s) << "and shown while nothing is typed";
    finalEdit->setFocus();
    // The entry already shows the calculated 24.00, so its text is selected first and the typing
    // replaces it instead of adding to it.
    finalEdit->selectAll();
    // The comma is taken as the decimal mark. After "25,12" the last 5 would be a third decimal
    // and is not accepted. The total becomes 25.12, and the adjustment is the difference from the
    // calculated one: 25.12 - 24.00 = 1.12.
    QTest::keyClicks(finalEdit, u"25,125"_s);
    EXPECT_EQ(finalEdit->text(), u"25,12"_s) << "the third decimal is refused";
    EXPECT_EQ(child<QLabel>(page, "noteTotal")->text(), u"25.12 BGN"_s);
    EXPECT_EQ(child<QLabel>(page, "noteAdjustment")->text(), u"1.12 BGN"_s);
    click(child<QToolButton>(page, "finalAmountFieldReset"));
    // An empty text in the fields means that no final amount was given, so the total falls back to
    // the calculated 24.00.
    EXPECT_EQ(page->fields().totalAmount.text(), QString());
    EXPECT_EQ(child<QLabel>(page, "noteTotal")->text(), u"24.00 BGN"_s);

    // A line with its own tax replaces the rate field with the lines' VAT.
    LineItemDraft imported = page->fields().lineItems[0];
    imported.sourceDocumentNumber = u"ST-9"_s;
    // The line's own rate counts instead of the note's 20 percent: 9 percent of 20.00 is the 1.80
    // expected below. The rate field stays in the form but is hidden.
    imported.taxRate = 9;
    page->replaceLineDrafts({imported});
    EXPECT_FALSE(child<QLineEdit>(page, "noteTaxRateField")->isVisibleTo(page));
    EXPECT_EQ(child<QLabel>(page, "noteLinesVat")->text(), u"1.80 BGN"_s);

    // A lone minus sign can stand in the field as text but is no number, so the check has to fail
    // and name the final amount.
    page->fields().totalAmount.setText(u"-"_s);
    EXPECT_FALSE(page->validateForm());
    EXPECT_EQ(child<QLabel>(page, "finalAmountFieldMessage")->text(), u"Enter a valid final amount"_s);
    delete page;
}

TEST(NoteEditorPageTest, SaveHandsOverAndClosesWithTheStoredNote)
{
    PageHarness h;
    QList<CreditNote> handed;
    // Two levels are needed to tell three outcomes apart: the callback has not run, it ran without
    // a note, or it ran with one. The assertion further down tests both levels before it reads the
    // note.
    std::optional<std::optional<CreditNote>> returned;
    // Plays the repository: it records the note as the page handed it over, then gives it an id
    // and a number. The callback has to receive this changed note, not the one from the form.
    NoteSaveHandler<CreditNote> handler = [&](CreditNote note) -> QCoro::Task<CreditNote> {
        handed.append(note);
        note.id = u"cn-new"_s;
        note.creditNoteNumber = u"0000000043"_s;
        co_return note;
    };
    auto* page = h.track(new CreditNoteEditorPage({.note = std::nullopt}, handler,
        [&](std::optional<CreditNote> note) { returned = note; }, h.services()));
    QPointer<QDialog> dialog;
    bool dialogDone = false;
    // The coroutine stops at the co_await until the dialog closes, so the test carries on and
    // operates the dialog meanwhile. It holds the locals by reference, so the test must see it
    // finish before they go; `dialogDone` tells when that has happened.
    startOwnedTask(h.window.get(), u"openNote"_s, [&]() -> QCoro::Task<void> {
        co_await openNoteEditorDialog(h.window.get(), page);
        dialogDone = true;
    });
    settlePage();
    dialog = h.window->findChild<QDialog*>(u"noteEditorDialog"_s);
    ASSERT_NE(dialog, nullptr);
    // The note needs a line before it can be saved, as the next test shows. The line comes from
    // the harness's editLine(), which answers the add button at once.
    QTest::keyClicks(child<QLineEdit>(dialog, "noteClientNameField"), u"Fabrikam Logistics"_s);
    click(child<QPushButton>(dialog, "noteAddItemButton"));
    settlePage();
    click(child<QPushButton>(dialog, "noteAppBarSaveButton"));
    settlePage();
    // Unlinked: the direction is asked first.
    auto* classify = testing::eventuallyLastChild<QDialog>(dialog, "classifyUnlinkedNoteDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(classify, nullptr);
    // A new note starts as debit, so finding credit in the handed note shows that the answer given
    // here reached it before the save.
    click(child<QPushButton>(classify, "classifyCreditButton"));
    testing::eventually([&] { return dialogDone; });
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].clientName, u"Fabrikam Logistics"_s);
    EXPECT_EQ(handed[0].paymentType, PaymentType::credit);
    ASSERT_TRUE(returned && *returned);
    EXPECT_EQ((*returned)->id, u"cn-new"_s) << "the opener gets the note as stored";
    EXPECT_EQ((*returned)->creditNoteNumber, u"0000000043"_s);
    EXPECT_EQ(h.left, 1);
}

// A credit note without a line, saved from its dialog over the window: the dialog says why, over
// itself (the window's own messages lie under it), and nothing reaches the repository, so no
// number is drawn.
TEST(NoteEditorPageTest, ANoteWithoutALineIsRefusedWithItsMessageOverTheDialog)
{
    PageHarness h;
    // A second host on the window itself. MessageHost::of(page) has to find the dialog's own host
    // and not this one, and this one has to stay empty.
    auto* underneath = new MessageHost(h.window.get(), h.clock);
    AppStrings::setScope(h.window.get(), Language::bulgarian);
    int handed = 0;
    NoteSaveHandler<CreditNote> handler = [&](CreditNote note) -> QCoro::Task<CreditNote> {
        ++handed;
        co_return note;
    };
    auto* page = h.track(new CreditNoteEditorPage({.note = std::nullopt}, handler, [](std::optional<CreditNote>) {},
        h.services()));
    startOwnedTask(h.window.get(), u"openNote"_s, [&]() -> QCoro::Task<void> { co_await openNoteEditorDialog(h.window.get(), page); });
    settlePage();
    auto* dialog = h.window->findChild<QDialog*>(u"noteEditorDialog"_s);
    ASSERT_NE(dialog, nullptr);
    // With the client's name filled in, the missing line is what remains to be refused, which the
    // expected message confirms.
    QTest::keyClicks(child<QLineEdit>(dialog, "noteClientNameField"), u"Fabrikam Logistics"_s);
    click(child<QPushButton>(dialog, "noteAppBarSaveButton"));
    settlePage();
    MessageHost* shown = MessageHost::of(page);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->window(), dialog->window()) << "drawn in the dialog's window";
    EXPECT_TRUE(testing::eventually([&] {
        return shown->currentText() == u"Кредитното известие трябва да съдържа поне един артикул"_s && shown->isVisible();
    })) << shown->currentText().toStdString();
    EXPECT_TRUE(underneath->currentText().isEmpty());
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(h.left, 0) << "the page stays for the line";
    // Closing the dialog ends the wait in openNoteEditorDialog(), so the coroutine finishes while
    // the harness and the page it refers to still exist.
    dialog->done(QDialog::Rejected);
    settlePage();
    AppStrings::setScope(h.window.get(), Language::english);
}

TEST(NoteEditorPageTest, ActionBarFollowsThePrintingAndSavingFlags)
{
    PageHarness h;
    auto* page = h.place(new DebitNoteEditorPage(storedDebit(), {}, {}, h.services()), QSize(1200, 900));
    click(child<QPushButton>(page, "noteEmailButton"));
    settlePage();
    EXPECT_EQ(h.ran, (QList<QString>{u"email"_s}));
    struct Case {
        bool printing, saving;
        bool print, save;
    } cases[] = {{false, false, true, true}, {true, false, false, true}, {false, true, false, true}};
    // The table reads printing, saving, then the expected state of Print and Save. Print is off
    // during either activity; Save stays enabled in all three cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.printing << c.saving);
        page->state().isPrinting = c.printing;
        page->state().isSaving = c.saving;
        // The flags are plain fields of the state, so the buttons follow them only after a redraw.
        page->redraw();
        EXPECT_EQ(child<QPushButton>(page, "notePrintButton")->isEnabled(), c.print);
        // The debit page keeps Save enabled while saving; a press then does nothing.
        EXPECT_EQ(child<QPushButton>(page, "noteSaveButton")->isEnabled(), c.save);
    }
    page->state().isPrinting = false;
    page->state().isSaving = false;
    delete page;

    // Without a mail service the e-mail buttons are there and disabled.
    NoteEditorPageServices withoutMail = h.services();
    // A null sender is what makes the page disable e-mail. The services from the harness carry a
    // non-null pointer, which is why the button worked above. Save does not depend on it.
    withoutMail.email = nullptr;
    auto* debit = h.place(new DebitNoteEditorPage(storedDebit(), {}, {}, withoutMail), QSize(1200, 900));
    EXPECT_FALSE(child<QPushButton>(debit, "noteEmailButton")->isEnabled());
    delete debit;
    auto* credit = h.place(new CreditNoteEditorPage({.note = storedCredit()}, {}, {}, withoutMail), QSize(1200, 900));
    EXPECT_FALSE(child<QToolButton>(credit, "noteAppBarEmailButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(credit, "noteAppBarSaveButton")->isEnabled());
    delete credit;
}

QByteArray twoPagePreviewPdf()
{
    // The bytes are declared before the buffer, the buffer before the writer and the writer before
    // the painter, so each is destroyed before the object it writes to.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), u"Debit note 0000000051"_s);
    writer.newPage();
    painter.drawText(QPointF(200, 200), u"Page two"_s);
    // Ending the painter completes the PDF while the buffer is open. Left to the destructors, the
    // closing part of the document would be written only after the return statement had taken the
    // bytes.
    painter.end();
    return bytes;
}

TEST(SavedPdfPreviewDialogTest, ShowsThePagesItWasGivenAndCloses)
{
    auto window = testing::makeWindow(QSize(600, 1000));
    window->show();
    // The dialog is a local with the window as its parent. Declared after the window, it is
    // destroyed first; in the other order the window would delete an object that lives on the
    // stack.
    SavedPdfPreviewDialog dialog(twoPagePreviewPdf(), window.get());
    dialog.show();
    settlePage();
    EXPECT_EQ(dialog.pageCount(), 2);
    EXPECT_EQ(dialog.width(), 600) << "narrower than 800 when the window is";
    EXPECT_EQ(dialog.height(), 850);
    EXPECT_EQ(child<QLabel>(&dialog, "savedPdfPreviewTitle")->text(), u"Preview saved PDF"_s);
    click(child<QToolButton>(&dialog, "savedPdfPreviewClose"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Knows one invoice, counting the questions.
class OneInvoiceLookup final : public OriginalInvoiceLookup {
public:
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString number) override
    {
        ++asked;
        // The comparison is exact, so the number with blanks around it in the banner test is found
        // only because the banner trims it before asking.
        if (number != u"0000000100"_s)
            co_return InvoiceNumberLookup{};
        Invoice invoice;
        invoice.invoiceNumber = number;
        invoice.paymentType = PaymentType::credit;
        invoice.status = InvoiceStatus::paid;
        co_return InvoiceNumberLookup{InvoiceNumberLookup::Outcome::found, invoice};
    }
    int asked = 0;
};

TEST(OriginalInvoiceLinkBannerTest, StatesFollowTheNumberAndTheLookUpRunsOnce)
{
    auto window = testing::makeWindow(QSize(600, 400));
    window->show();
    OneInvoiceLookup lookup;
    struct Case {
        const char* name;
        std::optional<QString> number;
        std::optional<PaymentType> type;
        QString title, text;
    } cases[] = {
        {"empty, debit", u"  "_s, PaymentType::debit, u"No original invoice entered"_s,
            u"Classified as a debit/sales adjustment."_s},
        {"none, no type", std::nullopt, std::nullopt, u"No original invoice entered"_s,
            u"Choose a payment type so the note can be classified correctly."_s},
        {"not found", u"0000000099"_s, PaymentType::debit, u"Original invoice 0000000099 not found"_s, QString()},
        {"linked", u" 0000000100 "_s, std::nullopt, u"Linked to invoice 0000000100"_s, u"Credit invoice · Paid"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lookup.asked = 0;
        auto* banner = new OriginalInvoiceLinkBanner(c.number, c.type, lookup, window.get());
        // The look-up's answer reaches the banner asynchronously, so the labels are read only once
        // its state is no longer loading.
        testing::eventually([&] { return banner->content().state != OriginalInvoiceBannerContent::State::loading; });
        EXPECT_EQ(child<QLabel>(banner, "originalInvoiceLinkTitle")->text(), c.title);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(child<QLabel>(banner, "originalInvoiceLinkText")->text(), c.text);
        }
        // Plain text keeps the label from treating anything in it as formatting; angle brackets
        // would show as typed.
        EXPECT_EQ(child<QLabel>(banner, "originalInvoiceLinkText")->textFormat(), Qt::PlainText);
        banner->repaint();
        // Switching the language there and back makes the banner write its texts anew. That must
        // use the answer it already has, so the count is still 1 for a real number, and 0 for
        // blanks or no number.
        AppStrings::setScope(window.get(), Language::bulgarian);
        settlePage();
        AppStrings::setScope(window.get(), Language::english);
        settlePage();
        EXPECT_EQ(lookup.asked, c.number && !c.number->trimmed().isEmpty() ? 1 : 0) << "one look-up per banner";
        delete banner;
    }
}

// Whether a line edit shows its whole text: with all of it selected the cursor stands at its end,
// and the start of the selection is still where the text starts unscrolled. The field scrolls to
// its cursor when it paints.
bool showsWholeText(QLineEdit* field)
{
    // The field has to be visible: repaint() paints at once but does nothing for a hidden widget,
    // and then the scroll would not follow the cursor. With the cursor at 0, the first rectangle
    // gives the left edge of unscrolled text.
    field->setCursorPosition(0);
    field->repaint();
    const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    field->selectAll();
    field->repaint();
    // selectAll() leaves the anchor at the start and moves the cursor to the end. If the text is
    // too wide, painting the cursor shifts everything left, and the anchor's left edge falls below
    // `start`.
    const bool whole = field->inputMethodQuery(Qt::ImAnchorRectangle).toRect().left() == start;
    // Puts the field back to no selection and the start of its text, so that the picture taken
    // afterwards does not show a highlighted or scrolled entry.
    field->deselect();
    field->setCursorPosition(0);
    field->repaint();
    return whole;
}

// The page's title on its strip: whole, or on a strip too narrow for it cut with an ellipsis and
// whole in its tooltip; never clipped at the strip's edge.
void expectTitleShown(QWidget* page, NoteKind kind, bool hasId, const std::string& where)
{
    auto* title = child<QLabel>(page, "noteEditorTitle");
    const QString full = noteEditorTitle(kind, hasId, AppStrings::of(page).language());
    // Measures the text as drawn against the label's inner width, which catches a title that was
    // cut off without an ellipsis. The next check places the label's right edge in the page's
    // coordinates and keeps it within the page.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width())
        << where << ' ' << title->text().toStdString();
    EXPECT_LE(title->mapTo(page, QPoint(title->width(), 0)).x(), page->width()) << where;
    if (title->text() != full) {
        EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << where << ' ' << title->text().toStdString();
        EXPECT_EQ(title->toolTip(), plainToolTip(full)) << where;
    }
    // From 600 px on an ellipsis is not accepted either: the title must be whole.
    if (page->width() >= 600) {
        EXPECT_EQ(title->text(), full) << where;
    }
}

// A new note's number field: the suggested number shows whole in its entry, and "(Auto)" whole
// beside or below it, within the field's own box.
void expectSuggestionShown(QWidget* page, const QString& number, const std::string& where)
{
    auto* edit = child<QLineEdit>(page, "documentNumberEdit");
    // A failed ASSERT leaves this helper only, not the test that called it; the caller goes on
    // with its next step.
    ASSERT_EQ(edit->placeholderText(), number) << where;
    EXPECT_LE(entryWidthFor(edit, number), edit->width()) << where;
    auto* mark = child<QLabel>(page, "documentNumberAuto");
    EXPECT_TRUE(mark->isVisibleTo(page)) << where;
    EXPECT_GE(mark->width(), mark->sizeHint().width()) << where << ' ' << mark->text().toStdString();
    auto* field = child<QWidget>(page, "noteNumberField");
    // The field, the entry and the mark may have different parents, so their rectangles are all
    // mapped to the page before they are compared.
    const QRect box(field->mapTo(page, QPoint()), field->size());
    EXPECT_TRUE(box.contains(QRect(mark->mapTo(page, QPoint()), mark->size()))) << where;
    EXPECT_TRUE(box.contains(QRect(edit->mapTo(page, QPoint()), edit->size()))) << where;
    EXPECT_EQ(edit->mapTo(page, QPoint()).y(), child<QLineEdit>(page, "noteIssueDateField")->mapTo(page, QPoint()).y())
        << "the number stands level with the issue date: " << where;
}

TEST(NoteEditorPageTest, Pictures)
{
    testing::ensureFonts();
    const QDir dir(testing::screenshotDir());
    // One wide size and two phone widths. The windows are tall so that the pictures take in much
    // of the form, and the width's name goes into the file names to keep the pictures apart.
    for (const QSize size : {QSize(1200, 1400), QSize(420, 1800), QSize(360, 1800)}) {
        const QString width = size.width() >= 600 ? u"wide"_s : size.width() >= 420 ? u"narrow"_s : u"narrow-360"_s;
        PageHarness h(size);
        NoteEditorPageServices services = h.services();
        h.debitPreview = [](DebitNoteEditorState&, std::function<void()>, QWidget* parent) -> QWidget* {
            auto* pane = new QLabel(parent);
            pane->setObjectName(u"debitNoteLivePreviewPane"_s);
            return pane;
        };
        CreditNote credit = storedCredit();
        credit.clientVatNumber.reset();
        auto* creditPage = h.place(new CreditNoteEditorPage({.note = credit}, {}, {}, services), size);
        testing::inEveryThemeAndLanguage(h.window.get(), [&](const QString& suffix) {
            // A change of theme or language queues new layouts, so the page settles before it is
            // measured and grabbed. A picture that cannot be written makes save() answer false and
            // fails the test.
            settlePage();
            expectTitleShown(creditPage, NoteKind::credit, true, suffix.toStdString() + ' ' + std::to_string(size.width()));
            EXPECT_TRUE(h.window->grab().save(dir.filePath(u"note-credit-editor-"_s + width + u'-' + suffix + u".png"_s)));
        });
        delete creditPage;
        auto* debitPage = h.place(new DebitNoteEditorPage(storedDebit(), {}, {}, services), size);
        testing::inEveryThemeAndLanguage(h.window.get(), [&](const QString& suffix) {
            settlePage();
            EXPECT_FALSE(child<QScrollArea>(debitPage, "noteFormPane")->horizontalScrollBar()->isVisible())
                << "the form fits the page's width: " << suffix.toStdString() << ' ' << size.width();
            expectTitleShown(debitPage, NoteKind::debit, true, suffix.toStdString() + ' ' + std::to_string(size.width()));
            // The icon buttons of the header and of the line cards take their icon's room only,
            // leaving the rest to the texts beside them.
            const Language language = AppStrings::of(debitPage).language();
            // Stricter than expectTitleShown(), which accepts an ellipsis below 600 px: the debit
            // title has to be whole even at 360.
            EXPECT_EQ(child<QLabel>(debitPage, "noteEditorTitle")->text(), noteEditorTitle(NoteKind::debit, true, language))
                << "the whole title beside the close button: " << suffix.toStdString() << ' ' << size.width();
            const QString description = child<QLabel>(debitPage, "noteLineDescription")->text();
            EXPECT_TRUE(description.startsWith(u"Extra"_s)) << "the description's first word: " << description.toStdString() << ' '
                                                             << size.width();
            // The first row's number and dates show whole: a field scrolls its text sideways
            // only when it does not fit.
            for (const char* name : {"documentNumberEdit", "noteIssueDateField", "noteDueDateField"}) {
                auto* field = child<QLineEdit>(debitPage, name);
                EXPECT_TRUE(showsWholeText(field)) << name << ' ' << field->text().toStdString() << ' ' << suffix.toStdString() << ' '
                                                   << size.width();
            }
            EXPECT_TRUE(h.window->grab().save(dir.filePath(u"note-debit-editor-"_s + width + u'-' + suffix + u".png"_s)));
        });
        delete debitPage;

        // New notes: the number a save would take shows as the hint, marked "(Auto)". The hint
        // lengthens once the page is laid out (a document saved meanwhile took the number asked for
        // first) to the monthly form past 9999 documents.
        const QString suggested = u"20251210042"_s;
        QString answer = u"2025120007"_s;
        // The lambda holds `answer` by reference, so assigning to it changes what the next
        // question gets. The pages receive a pointer to this object through the services and are
        // deleted at the end of each round, before it goes out of scope.
        DocumentNumberSuggestions suggestions([&answer](QDate) -> QCoro::Task<QString> { co_return answer; });
        services.numberSuggestions = &suggestions;
        CreditNote newCredit = credit;
        newCredit.id.reset();
        newCredit.creditNoteNumber.clear();
        DebitNote newDebit = storedDebit();
        newDebit.id.reset();
        newDebit.debitNoteNumber.clear();
        for (const NoteKind kind : {NoteKind::credit, NoteKind::debit}) {
            // Each kind starts from the ten-digit number again, because the round before left the
            // longer one here. The later change to eleven digits, where the counter grows from
            // 0007 to 10042, has to widen an entry that is already laid out.
            answer = u"2025120007"_s;
            QWidget* page = kind == NoteKind::credit
                ? static_cast<QWidget*>(h.place(new CreditNoteEditorPage({.note = newCredit}, {}, {}, services), size))
                : static_cast<QWidget*>(h.place(new DebitNoteEditorPage(newDebit, {}, {}, services), size));
            // Looks the entry up at each call, so a form that was rebuilt while waiting is read
            // from its current entry.
            const auto hinted = [&] { return child<QLineEdit>(page, "documentNumberEdit")->placeholderText(); };
            ASSERT_TRUE(testing::eventually([&] { return hinted() == answer; }));
            settlePage();
            answer = suggested;
            // Assigning `answer` changes nothing on the page by itself; refreshAll() makes the
            // suggestions ask again, and the new hint arrives some turns later.
            suggestions.refreshAll();
            ASSERT_TRUE(testing::eventually([&] { return hinted() == suggested; }));
            settlePage();
            const QString name = kind == NoteKind::credit ? u"note-credit-editor-new-"_s : u"note-debit-editor-new-"_s;
            expectSuggestionShown(page, suggested, name.toStdString() + "longer hint " + std::to_string(size.width()));
            testing::inEveryThemeAndLanguage(h.window.get(), [&](const QString& suffix) {
                settlePage();
                const std::string where = name.toStdString() + suffix.toStdString() + ' ' + std::to_string(size.width());
                expectTitleShown(page, kind, false, where);
                expectSuggestionShown(page, suggested, where);
                for (const char* date : {"noteIssueDateField", "noteDueDateField"})
                    EXPECT_TRUE(showsWholeText(child<QLineEdit>(page, date))) << date << ' ' << where;
                EXPECT_TRUE(h.window->grab().save(dir.filePath(name + width + u'-' + suffix + u".png"_s)));
            });
            // A typed number drops the mark, and the entries stay level without it.
            settlePage();
            // The pointer is kept across the typing on purpose. Comparing it with a fresh look-up
            // shows that the typed number did not rebuild the form and so take the focus away from
            // the entry.
            auto* edit = child<QLineEdit>(page, "documentNumberEdit");
            edit->setFocus();
            QTest::keyClicks(edit, u"77"_s);
            settlePage();
            ASSERT_EQ(child<QLineEdit>(page, "documentNumberEdit"), edit) << "the form typed into is still the one shown";
            EXPECT_FALSE(child<QLabel>(page, "documentNumberAuto")->isVisibleTo(page));
            EXPECT_EQ(edit->mapTo(page, QPoint()).y(),
                child<QLineEdit>(page, "noteIssueDateField")->mapTo(page, QPoint()).y())
                << name.toStdString() << "typed " << size.width();
            delete page;
        }
    }
    {
        // The page as the notes screens show it: in its dialog over the whole window.
        PageHarness h(QSize(1200, 1000));
        auto* page = h.track(new CreditNoteEditorPage({.note = storedCredit()}, {}, {}, h.services()));
        startOwnedTask(h.window.get(), u"openNote"_s, [&]() -> QCoro::Task<void> { co_await openNoteEditorDialog(h.window.get(), page); });
        settlePage();
        auto* dialog = h.window->findChild<QDialog*>(u"noteEditorDialog"_s);
        ASSERT_NE(dialog, nullptr);
        testing::inEveryThemeAndLanguage(h.window.get(), [&](const QString& suffix) {
            settlePage();
            // The dialog is a window of its own, and grabbing the main window would leave it out
            // of the picture.
            EXPECT_TRUE(dialog->grab().save(dir.filePath(u"note-editor-dialog-"_s + suffix + u".png"_s)));
        });
        // Ends the coroutine that waits for the dialog, since it refers to the harness and the
        // page, which go at the end of this block.
        dialog->done(QDialog::Rejected);
        settlePage();
    }
    auto window = testing::makeWindow(QSize(900, 1000));
    window->show();
    OneInvoiceLookup lookup;
    auto* banners = new QWidget(window.get());
    auto* column = new QVBoxLayout(banners);
    // Three banners in one picture: no number with a known type, a number the look-up does not
    // know, and the one it does. They are built once and follow the changes of theme and language.
    column->addWidget(new OriginalInvoiceLinkBanner(std::nullopt, PaymentType::credit, lookup, banners));
    column->addWidget(new OriginalInvoiceLinkBanner(u"0000000099"_s, PaymentType::debit, lookup, banners));
    column->addWidget(new OriginalInvoiceLinkBanner(u"0000000100"_s, std::nullopt, lookup, banners));
    banners->setGeometry(0, 0, 600, 320);
    banners->setAutoFillBackground(true);
    banners->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        settlePage();
        EXPECT_TRUE(banners->grab().save(dir.filePath(u"note-original-invoice-banner-"_s + suffix + u".png"_s)));
    });
    delete banners;
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Unlike the banners, the dialog is built anew for each theme and language, so the picture
        // shows it as it opens under those settings. It is destroyed before the next change.
        SavedPdfPreviewDialog dialog(twoPagePreviewPdf(), window.get());
        dialog.show();
        settlePage();
        EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-saved-pdf-preview-"_s + suffix + u".png"_s)));
    });
}

} // namespace
} // namespace quorvane
