// The attachments section: the entries in their order with titles, kinds, sizes and badges; only
// added files can be deleted, after the question; pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/InvoiceAttachmentsSection.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// An invoice's documents reach the screen in two steps: a function turns the invoice, its trips
// and the added files into a flat list of entries, and a second one builds the widgets from that
// list, the callbacks and the notes. The tests compare the entries first, then find the widgets by
// object name, read their labels and click them. Sample supplies one document of each kind, and
// tests that need a variation copy one of its parts and change the copy.
struct Sample {
    Invoice invoice;
    Trip trip;
    InvoiceCustomAttachment added;
    Sample()
    {
        invoice.id = u"inv-1"_s;
        invoice.invoiceNumber = u"0000000042"_s;
        invoice.fileUrl = u"storage://invoice_files/c1/inv-1.pdf"_s;
        trip.id = u"t1"_s;
        trip.tripNumber = u"WO-15"_s;
        trip.pdfUrl = u"storage://trip_files/c1/t1.pdf"_s;
        added.id = u"a1"_s;
        added.fileUrl = u"storage://invoice_files/c1/custom_a1.jpeg"_s;
        added.fileName = u"receipt.jpeg"_s;
        added.fileType = u"jpeg"_s;
        added.fileSize = 1536;
    }
};

// A linked work order's own files follow its PDF (or stand alone without one), each with the
// work order's number, kept where the work order stores them, and never deletable here.
TEST(InvoiceAttachmentsSectionTest, WorkOrderFilesFollowTheirWorkOrder)
{
    Sample sample;
    // This trip has no PDF, so it adds no entry of its own; its number shows up just in the titles
    // of the files passed under its id.
    Trip bare;
    bare.id = u"t2"_s;
    bare.tripNumber = u"WO-16"_s;
    TripCustomAttachment cmr;
    cmr.fileUrl = u"storage://trip_files/c1/t2/cmr.jpg"_s;
    // The blanks around this name and around the label below are there to be trimmed: the titles
    // read "cmr.jpg WO-16" and "Delivery note WO-16".
    cmr.fileName = u" cmr.jpg "_s;
    cmr.fileType = u"jpg"_s;
    cmr.fileSize = 2048;
    cmr.storageBucket = u"work_order_documents"_s;
    cmr.storagePath = u"c1/t2/cmr.jpg"_s;
    // The copy keeps the file name cmr.jpg but gets a label and another type. Its title then comes
    // from the label, and its subtitle says PDF, so the stored type decides and not the name's
    // ending.
    TripCustomAttachment delivery = cmr;
    delivery.label = u"  Delivery note "_s;
    delivery.fileType = u"pdf"_s;
    // The files are handed over in a map keyed by trip id, and the order inside each list is the
    // order of the entries.
    const QList<InvoiceAttachmentEntry> entries = invoiceAttachmentEntries(sample.invoice, {sample.trip, bare},
        {sample.added}, Language::english, {{u"t2"_s, {delivery, cmr}}});
    QStringList seen;
    // Badge, title and subtitle are joined into one string per entry, so the single comparison
    // below also checks the count and the order.
    for (const InvoiceAttachmentEntry& entry : entries)
        seen.append(attachmentBadge(entry.kind) + u" "_s + entry.title + u" / "_s + entry.subtitle);
    EXPECT_EQ(seen, (QStringList{u"INV Invoice 0000000042 / Invoice PDF"_s, u"WO Work Order WO-15 / Work Order PDF"_s,
                        u"WO Delivery note WO-16 / Work Order attachment · PDF"_s,
                        u"WO cmr.jpg WO-16 / Work Order attachment · JPG"_s, u"CUSTOM receipt.jpeg / JPEG"_s}));
    // Index 3 is cmr.jpg, after the invoice, the PDF of WO-15 and the delivery note. The bucket
    // and path must come through unchanged, as they say where the file is kept.
    EXPECT_EQ(entries[3].kind, AttachmentType::workOrderCustom);
    EXPECT_EQ(entries[3].storageBucket, u"work_order_documents"_s);
    EXPECT_EQ(entries[3].storagePath, u"c1/t2/cmr.jpg"_s);
    EXPECT_FALSE(entries[3].attachmentId) << "only the invoice's own files can be deleted";
    // QList::value(0) gives a default entry when the list is empty, so a missing entry fails the
    // comparison and does not read out of range.
    EXPECT_EQ(invoiceAttachmentEntries(std::nullopt, {bare}, {}, Language::bulgarian, {{u"t2"_s, {cmr}}}).value(0).subtitle,
        u"Прикачен файл към заявка · JPG"_s);
}

TEST(InvoiceAttachmentsSectionTest, EntriesTilesAndDelete)
{
    Sample sample;
    const QList<InvoiceAttachmentEntry> entries =
        invoiceAttachmentEntries(sample.invoice, {sample.trip}, {sample.added}, Language::bulgarian);
    // The loop below indexes three entries, so a wrong count has to stop the test here.
    ASSERT_EQ(entries.size(), 3);
    const struct {
        AttachmentType kind;
        const char16_t* title;
        const char16_t* subtitle;
        const char16_t* badge;
    } expected[] = {
        {AttachmentType::invoice, u"Фактура 0000000042", u"PDF на фактура", u"INV"},
        {AttachmentType::workOrder, u"Заявка WO-15", u"PDF на заявка", u"WO"},
        {AttachmentType::custom, u"receipt.jpeg", u"JPEG", u"CUSTOM"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].title, QString::fromUtf16(expected[i].title));
        EXPECT_EQ(entries[i].subtitle, QString::fromUtf16(expected[i].subtitle));
        EXPECT_EQ(attachmentBadge(entries[i].kind), QString::fromUtf16(expected[i].badge));
    }
    // A label takes the place of the file name as the title.
    InvoiceCustomAttachment labelled = sample.added;
    labelled.label = u"Договор"_s;
    EXPECT_EQ(invoiceAttachmentEntries(std::nullopt, {}, {labelled}, Language::english).value(0).title, u"Договор"_s);
    EXPECT_TRUE(invoiceAttachmentEntries(std::nullopt, {Trip{}}, {}, Language::english).isEmpty())
        << "no PDF, no entry";

    auto window = testing::makeWindow(QSize(600, 500));
    auto* layout = new QVBoxLayout(window.get());
    QList<QString> opened;
    QList<QString> removed;
    // The callback below captures this by reference, so the test can change the answer between two
    // clicks on the same button.
    bool answer = false;
    InvoiceAttachmentsActions actions;
    actions.open = [&](const InvoiceAttachmentEntry& e) { opened.append(e.fileUrl); };
    actions.remove = [&](const QString& id) { removed.append(id); };
    actions.confirmDelete = [&](QWidget*, QString) -> QCoro::Task<bool> { co_return answer; };
    QWidget* section = buildInvoiceAttachmentsSection(
        invoiceAttachmentEntries(sample.invoice, {sample.trip}, {sample.added}, Language::english), actions, window.get());
    layout->addWidget(section);
    window->show();
    EXPECT_EQ(child<QLabel>(section, "invoiceAttachmentsHeading")->text(), u"Attachments (3)"_s);
    const QList<QToolButton*> deletes = section->findChildren<QToolButton*>(u"attachmentDelete"_s);
    ASSERT_EQ(deletes.size(), 1) << "only the added file";
    const QList<InvoiceAttachmentTile*> tiles = section->findChildren<InvoiceAttachmentTile*>();
    ASSERT_EQ(tiles.size(), 3);
    // The entry's own subtitle is just "JPEG"; the tile adds the size, and 1536 bytes / 1024 gives
    // 1.5 KB.
    EXPECT_EQ(tiles[2]->findChild<QLabel*>(u"attachmentSubtitle"_s)->text(), u"JPEG · 1.5 KB"_s);
    click(tiles[0]);
    EXPECT_EQ(opened, QList<QString>{sample.invoice.fileUrl.value()});
    click(deletes[0]);
    // The removal waits on the question's coroutine, so pending events are handled before looking.
    // Without this, an empty list could merely mean that the answer had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(removed.isEmpty()) << "the question was answered no";
    answer = true;
    click(deletes[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(removed, QList<QString>{u"a1"_s});

    // With neither entries nor notes the builder still returns a widget, but a hidden one, so a
    // caller can put it into a layout without a special case.
    QWidget* empty = buildInvoiceAttachmentsSection({}, {}, window.get());
    EXPECT_TRUE(empty->isHidden()) << "nothing to show takes no space";
}

// While linked work orders' files load, and for each work order whose files could not be read, the
// section says so above its tiles, even with no tile yet.
TEST(InvoiceAttachmentsSectionTest, LoadingAndUnreadWorkOrderFilesAreNoted)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(560, 420));
    window->show();
    EXPECT_EQ(workOrderAttachmentsFailure(u"WO-7"_s, u"timeout"_s, Language::english),
        u"Could not load attachments for work order WO-7: timeout"_s);
    EXPECT_EQ(workOrderAttachmentsFailure(u"WO-7"_s, u"timeout"_s, Language::bulgarian),
        u"Прикачените файлове за заявка WO-7 не можаха да се заредят: timeout"_s);

    InvoiceAttachmentNotes loading;
    loading.loading = true;
    // The list is as empty as in the hidden case, so the loading note alone makes the section
    // visible. The heading goes on counting entries, not notes, and stays at 0.
    QWidget* waiting = buildInvoiceAttachmentsSection({}, {}, window.get(), loading);
    EXPECT_FALSE(waiting->isHidden());
    EXPECT_EQ(child<QLabel>(waiting, "invoiceAttachmentsHeading")->text(), u"Attachments (0)"_s);
    QWidget* note = waiting->findChild<QWidget*>(u"invoiceAttachmentsLoading"_s);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(child<QLabel>(note, "invoiceAttachmentNoteTitle")->text(), u"Loading work-order attachments..."_s);
    EXPECT_EQ(child<QLabel>(note, "invoiceAttachmentNoteText")->text(), u"Linked work-order documents will appear here."_s);
    // Loading and failing are separate notes: the one must not bring up the other.
    EXPECT_EQ(waiting->findChild<QWidget*>(u"invoiceAttachmentsFailure"_s), nullptr);

    InvoiceAttachmentNotes failed;
    // Two work orders failed, and each gets a note of its own. The markup in the first reason
    // shows whether an error text is taken literally.
    failed.failures = {workOrderAttachmentsFailure(u"WO-1"_s, u"<b>denied</b>"_s, Language::english),
        workOrderAttachmentsFailure(u"WO-2"_s, u"gone"_s, Language::english)};
    QWidget* unread = buildInvoiceAttachmentsSection({}, {}, window.get(), failed);
    const QList<QWidget*> failures = unread->findChildren<QWidget*>(u"invoiceAttachmentsFailure"_s);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(child<QLabel>(failures[0], "invoiceAttachmentNoteTitle")->text(), u"Some work-order attachments could not be loaded"_s);
    QLabel* reason = child<QLabel>(failures[0], "invoiceAttachmentNoteText");
    EXPECT_EQ(reason->text(), u"Could not load attachments for work order WO-1: <b>denied</b>"_s);
    EXPECT_EQ(reason->textFormat(), Qt::PlainText) << "an error's text is shown as it is";

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The suffix names the theme and language of the round. The language is read back from its
        // end, because the texts are fixed when the section is built.
        const Language language = suffix.endsWith(u"bg"_s) ? Language::bulgarian : Language::english;
        InvoiceAttachmentNotes both;
        both.loading = true;
        both.failures = {workOrderAttachmentsFailure(u"WO-12"_s, u"Network error"_s, language)};
        QWidget* section = buildInvoiceAttachmentsSection({}, {}, window.get(), both);
        section->setAutoFillBackground(true);
        // The section is placed by hand and not through a layout, so its height is taken from its
        // size hint to fit both notes in either language.
        section->setGeometry(0, 0, 560, section->sizeHint().height());
        section->show();
        // Handling one batch of events can post more, such as layout requests, so several rounds
        // run before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(section->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-attachments-notes-"_s + suffix + u".png"_s)));
        // The window is the parent and would keep the section until its own end. Deleting it here
        // leaves none of an earlier round behind when the theme and language change.
        delete section;
    });
}

TEST(InvoiceAttachmentsSectionTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(560, 360));
    window->show();
    Sample sample;
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const Language language = suffix.endsWith(u"bg"_s) ? Language::bulgarian : Language::english;
        // Nothing is clicked in this test, so callbacks with empty bodies are enough.
        InvoiceAttachmentsActions actions;
        actions.remove = [](const QString&) {};
        actions.attachFiles = [] {};
        QWidget* section = buildInvoiceAttachmentsSection(
            invoiceAttachmentEntries(sample.invoice, {sample.trip}, {sample.added}, language), actions, window.get());
        section->setAutoFillBackground(true);
        // The size is the window's own and the same in each round, so the pictures differ by theme
        // and language but not by dimensions.
        section->setGeometry(0, 0, 560, 360);
        section->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(section->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-attachments-"_s + suffix + u".png"_s)));
        delete section;
    });
}

} // namespace
} // namespace quorvane
