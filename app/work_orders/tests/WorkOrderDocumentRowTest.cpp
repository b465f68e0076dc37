// One document of a work order as a row, offscreen by object name: what it says of each kind, the
// actions it offers, the asked deletion with its spinner, opening through the checked path and
// the message when that fails; pictures of the rows in both themes and languages.

#include "core/runtime/SignalWait.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "testing/RunTask.h"
#include "testing/ManualClock.h"
#include "testing/RecordingOpener.h"
#include "work_orders/documents/WorkOrderDocumentLook.h"
#include "work_orders/ui/WorkOrderDocumentRow.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;
using testing::eventually;

WorkOrderAttachmentEntry entryOf(WorkOrderAttachmentKind kind, const char* name, const char* type, bool outdated = false)
{
    WorkOrderAttachmentEntry entry;
    entry.kind = kind;
    entry.displayName = QString::fromUtf8(name);
    entry.fileType = QString::fromUtf8(type);
    entry.outdated = outdated;
    entry.url = u"storage://work_order_documents/c1/"_s + QString::fromUtf8(name);
    // The id comes from the type, not the name: "pdf" gives "att-pdf". Two custom entries of the
    // same type therefore share an id.
    if (kind == WorkOrderAttachmentKind::custom)
        entry.attachmentId = u"att-"_s + QString::fromUtf8(type);
    return entry;
}

TEST(WorkOrderDocumentLook, BadgesLinesAndFileTypes)
{
    using Kind = WorkOrderAttachmentKind;
    // The update notice shows for an outdated driver brief, while the outdated custom DOCX keeps
    // its plain line. Custom entries show just the type in capitals, the same in both languages.
    const struct {
        Kind kind;
        const char* type;
        bool outdated;
        const char* badge;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {Kind::workOrder, "pdf", false, "WO", "Work Order PDF", "PDF на заявка"},
        {Kind::driverBriefBg, "pdf", false, "BG", "Bulgarian Driver instructions PDF", "Български Инструкции за шофьора PDF"},
        {Kind::driverBriefEn, "pdf", true, "EN", "English Driver instructions PDF - update available",
            "Английски Инструкции за шофьора PDF - налична актуализация"},
        {Kind::custom, "jpeg", false, "CUSTOM", "JPEG", "JPEG"},
        {Kind::custom, "docx", true, "CUSTOM", "DOCX", "DOCX"},
    };
    for (const auto& c : cases) {
        // The name "x" turns up in none of the expected texts: the line is made from kind, type
        // and the outdated flag.
        const WorkOrderAttachmentEntry entry = entryOf(c.kind, "x", c.type, c.outdated);
        EXPECT_EQ(documentBadgeText(c.kind), QString::fromUtf8(c.badge));
        EXPECT_EQ(documentRowSubtitle(entry, Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(documentRowSubtitle(entry, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
    // Case does not matter, as "pdf" and "PDF" share a colour. Image types share one blue, and an
    // unknown or empty type gets the same grey as "txt".
    const struct {
        const char* type;
        QColor colour;
    } colours[] = {{"pdf", QColor(0xD3, 0x2F, 0x2F)}, {"PDF", QColor(0xD3, 0x2F, 0x2F)}, {"JPEG", QColor(0x19, 0x76, 0xD2)},
        {"webp", QColor(0x19, 0x76, 0xD2)}, {"docx", QColor(0x15, 0x65, 0xC0)}, {"txt", QColor(0x61, 0x61, 0x61)},
        {"zip", QColor(0x61, 0x61, 0x61)}, {"", QColor(0x61, 0x61, 0x61)}};
    for (const auto& c : colours)
        EXPECT_EQ(fileTypeColor(QString::fromUtf8(c.type)), c.colour) << c.type;
}

// Answers without touching network or disk and keeps the addresses it was asked for, so the length
// of `asked` tells whether a row got as far as requesting a file.
struct FakeDocuments final : DocumentFileSource {
    QCoro::Task<QString> openDocumentFile(QString storedAddress, QString) override
    {
        // Recorded before the failure check, so a request that fails is counted too. The exception
        // is kept in the task and comes out where the caller awaits it.
        asked.append(storedAddress);
        if (fail)
            throw std::runtime_error("download failed");
        co_return u"/tmp/cache/"_s + storedAddress.section(u'/', -1);
    }
    std::uint64_t cacheGeneration() const override { return 1; }
    QStringList asked;
    bool fail = false;
};

// Treats a hidden widget like a missing one. `isVisible()` also needs every ancestor shown, so
// this finds nothing until the window has been shown.
QWidget* visible(QWidget* root, const char* name)
{
    for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name))) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

TEST(WorkOrderDocumentRowTest, EachKindOffersItsActions)
{
    auto window = testing::makeWindow(QSize(480, 400));
    auto* layout = new QVBoxLayout(window.get());
    int regenerated = 0;
    WorkOrderDocumentRowSetup pdf{.entry = entryOf(WorkOrderAttachmentKind::workOrder, "Work Order 202612-00042", "pdf")};
    pdf.onRegenerate = [&] { ++regenerated; };
    auto* workOrder = new WorkOrderDocumentRow(pdf, window.get());
    // Same kind as the row above but without the callback: regenerating is offered because
    // `onRegenerate` is set, not because of the kind alone.
    auto* bare = new WorkOrderDocumentRow({.entry = entryOf(WorkOrderAttachmentKind::workOrder, "Work Order", "pdf")}, window.get());
    auto* custom = new WorkOrderDocumentRow({.entry = entryOf(WorkOrderAttachmentKind::custom, "scan.jpeg", "jpeg")}, window.get());
    WorkOrderDocumentRowSetup deletable{.entry = entryOf(WorkOrderAttachmentKind::custom, "CMR", "pdf")};
    deletable.onEdit = [] {};
    // The `co_return` makes the lambda a coroutine, so it yields a task that has already finished;
    // this test never runs it.
    deletable.onDelete = []() -> QCoro::Task<void> { co_return; };
    auto* attached = new WorkOrderDocumentRow(deletable, window.get());
    for (QWidget* row : {static_cast<QWidget*>(workOrder), static_cast<QWidget*>(bare), static_cast<QWidget*>(custom),
             static_cast<QWidget*>(attached)})
        layout->addWidget(row);
    window->show();

    // In these rows the opening mark and the edit and delete buttons exclude each other: the
    // custom entry with callbacks shows the buttons, the one without shows the mark. Regenerate
    // stands beside the mark.
    const struct {
        WorkOrderDocumentRow* row;
        bool regenerate, opens, edit, remove;
    } cases[] = {
        {workOrder, true, true, false, false},
        {bare, false, true, false, false},
        {custom, false, true, false, false},
        {attached, false, false, true, true},
    };
    for (const auto& c : cases) {
        const std::string name = c.row->objectName().toStdString();
        EXPECT_EQ(visible(c.row, "workOrderAttachmentRegenerate") != nullptr, c.regenerate) << name;
        EXPECT_EQ(visible(c.row, "documentRowOpens") != nullptr, c.opens) << name;
        EXPECT_EQ(visible(c.row, "workOrderAttachmentEdit") != nullptr, c.edit) << name;
        EXPECT_EQ(visible(c.row, "workOrderAttachmentDelete") != nullptr, c.remove) << name;
    }
    EXPECT_EQ(child<QLabel>(custom, "documentRowSubtitle")->text(), u"JPEG"_s);
    // The icon's colour is exposed as a text property; `QColor::name()` gives "#1976d2" for this
    // blue, so both sides compare as strings.
    EXPECT_EQ(child<QLabel>(custom, "documentRowIcon")->property("colour").toString(), QColor(0x19, 0x76, 0xD2).name());
    EXPECT_EQ(child<QLabel>(workOrder, "documentRowIcon")->property("colour").toString(), QColor(0xD3, 0x2F, 0x2F).name());
    EXPECT_EQ(attached->objectName(), u"workOrderAttachment_att-pdf"_s);
    testing::click(child<QToolButton>(workOrder, "workOrderAttachmentRegenerate"));
    EXPECT_EQ(regenerated, 1);
}

TEST(WorkOrderDocumentRowTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(520, 420));
    // The body runs once for each theme and language, so the rows are built inside it and removed
    // at its end.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* rows = new QWidget(window.get());
        // Gives the rows an opaque ground from the palette, which both the saved picture and the
        // contrast measured below rely on.
        rows->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(rows);
        WorkOrderDocumentRowSetup pdf{.entry = entryOf(WorkOrderAttachmentKind::workOrder, "Work Order 202612-00042", "pdf")};
        pdf.onRegenerate = [] {};
        layout->addWidget(new WorkOrderDocumentRow(pdf, rows));
        layout->addWidget(new WorkOrderDocumentRow(
            {.entry = entryOf(WorkOrderAttachmentKind::driverBriefBg, "Driver instructions - Bulgarian", "pdf", true)}, rows));
        layout->addWidget(new WorkOrderDocumentRow({.entry = entryOf(WorkOrderAttachmentKind::custom, "scan.jpeg", "jpeg")}, rows));
        WorkOrderDocumentRowSetup attached{.entry = entryOf(WorkOrderAttachmentKind::custom, "CMR consignment note", "pdf")};
        attached.onEdit = [] {};
        attached.onDelete = []() -> QCoro::Task<void> { co_return; };
        layout->addWidget(new WorkOrderDocumentRow(attached, rows));
        rows->setGeometry(0, 0, 500, 400);
        rows->show();
        // Lets pending layout and paint work finish first; the badge positions used below depend
        // on it too.
        QCoreApplication::processEvents();
        EXPECT_TRUE(rows->grab().save(QDir(testing::screenshotDir()).filePath(u"work-order-document-rows-"_s + suffix + u".png"_s)));
        // Each kind's badge reads on its tint: in the badge colour the purple and indigo fell below
        // 3:1 on the dark rows, the blue and the teal on the light ones.
        for (QLabel* badge : rows->findChildren<QLabel*>(u"documentRowBadge"_s)) {
            // Cut from the rows, so that the tint lies over the row's own ground.
            const QImage drawn = rows->grab(QRect(badge->mapTo(rows, QPoint(0, 0)), badge->size())).toImage();
            // This one pixel stands for the tint, so a point two pixels in from the left edge at
            // half height must stay free of text and border.
            const QColor ground = drawn.pixelColor(2, drawn.height() / 2);
            // Starts at 1, the ratio of a colour to itself. Smoothed glyph edges blend into the
            // ground, so the highest ratio over all pixels is the one nearest the real text
            // colour. A badge drawn without text would stay near 1 and fail the 4.5 that WCAG asks
            // of normal text.
            double strongest = 1;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    strongest = std::max(strongest, testing::contrastRatio(ground, drawn.pixelColor(x, y)));
            EXPECT_GE(strongest, 4.5) << qPrintable(suffix) << ' ' << qPrintable(badge->text());
        }
        // Deleted at once, since the window owns these rows and would otherwise carry them into
        // the next pass, under the new ones.
        delete rows;
    });
}

TEST(WorkOrderDocumentRowTest, DeletionIsAskedFirstAndShowsTheSpinnerUntilItEnds)
{
    auto window = testing::makeWindow(QSize(480, 300));
    auto* layout = new QVBoxLayout(window.get());
    int deletions = 0;
    int edits = 0;
    // Holds each deletion open: `onDelete` waits for this timer's timeout, so the row stays busy
    // until the test starts it. Being single-shot, one start releases one deletion.
    QTimer finish;
    finish.setSingleShot(true);
    WorkOrderDocumentRowSetup setup{.entry = entryOf(WorkOrderAttachmentKind::custom, "CMR 42", "pdf")};
    setup.onEdit = [&] { ++edits; };
    bool failDeletion = false;
    setup.onDelete = [&]() -> QCoro::Task<void> {
        // Counted before the wait, so the number says how many deletions began, including the one
        // that later fails.
        ++deletions;
        // Woken without the signal, the test (and what it captured) has ended.
        if (!co_await nextSignal(&finish, &QTimer::timeout))
            throw std::runtime_error("the test ended first");
        if (failDeletion)
            throw std::runtime_error("offline");
    };
    FakeDocuments documents;
    testing::RecordingOpener opener;
    // With a source and an opener in place a tap could really open the document, which gives the
    // empty `asked` list below its meaning.
    setup.source = &documents;
    setup.opener = &opener;
    auto* row = new WorkOrderDocumentRow(setup, window.get());
    layout->addWidget(row);
    window->show();

    // A failed ASSERT inside this lambda leaves only the lambda, not the test; it also requires
    // the lambda to return void.
    const auto answer = [&](const char* button) {
        testing::click(child<QToolButton>(row, "workOrderAttachmentDelete"));
        QWidget* sheet = nullptr;
        // The sheet need not exist right after the click, so it is polled for, and the condition
        // stores the pointer that the checks below use.
        ASSERT_TRUE(eventually([&] { return (sheet = window->findChild<QWidget*>(u"confirmSheet"_s)) != nullptr; }));
        EXPECT_EQ(child<QLabel>(sheet, "bottomSheetTitle")->text(), u"Delete attachment"_s);
        EXPECT_EQ(child<QLabel>(sheet, "confirmSheetMessage")->text(), u"Are you sure you want to delete \"CMR 42\"?"_s);
        testing::click(child<QAbstractButton>(sheet, button));
        // Waits until the sheet is gone, or the next call could find this old one under the same
        // name.
        ASSERT_TRUE(eventually([&] { return !window->findChild<QWidget*>(u"confirmSheet"_s); }));
    };
    answer("confirmSheetCancel");
    EXPECT_EQ(deletions, 0) << "cancelled: nothing deleted";
    EXPECT_FALSE(row->busy());

    // The first pass ends normally, the second with an exception; the row has to come back to idle
    // in the same way after both.
    for (bool fails : {false, true}) {
        failDeletion = fails;
        answer("confirmSheetConfirm");
        ASSERT_TRUE(eventually([&] { return row->busy(); }));
        EXPECT_TRUE(visible(row, "documentRowSpinner"));
        EXPECT_FALSE(visible(row, "workOrderAttachmentDelete"));
        EXPECT_FALSE(child<QToolButton>(row, "workOrderAttachmentEdit")->isEnabled());
        // A tap while it runs opens nothing.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(documents.asked.isEmpty());
        // Only now may the deletion end, as the checks above need it still running. The zero
        // timeout fires when the event loop next turns, within the wait below.
        finish.start(0);
        ASSERT_TRUE(eventually([&] { return !row->busy(); })) << "idle again, also after a failure";
        EXPECT_TRUE(visible(row, "workOrderAttachmentDelete"));
        EXPECT_TRUE(child<QToolButton>(row, "workOrderAttachmentEdit")->isEnabled());
    }
    // One for each confirmed pass, the failed one included; the cancelled question adds none.
    EXPECT_EQ(deletions, 2);
    testing::click(child<QToolButton>(row, "workOrderAttachmentEdit"));
    EXPECT_EQ(edits, 1);
}

TEST(WorkOrderDocumentRowTest, ATapOpensTheCheckedReferenceAndSaysWhenItCannot)
{
    // This test never moves the clock, so which message is current depends on what the rows do and
    // not on elapsed time.
    testing::ManualClock clock;
    auto window = testing::makeWindow(QSize(480, 300));
    // The rows are not handed this host; they share its window, and the checks below show that
    // their messages arrive here.
    auto* host = new MessageHost(window.get(), clock);
    auto* layout = new QVBoxLayout(window.get());
    FakeDocuments documents;
    testing::RecordingOpener opener;
    const auto rowOf = [&](WorkOrderAttachmentEntry entry) {
        auto* row = new WorkOrderDocumentRow({.entry = std::move(entry), .source = &documents, .opener = &opener}, window.get());
        layout->addWidget(row);
        return row;
    };
    // Bucket and path win over the url; a bucket without a path opens the url.
    WorkOrderAttachmentEntry stored = entryOf(WorkOrderAttachmentKind::custom, "cmr.pdf", "pdf");
    // The stored path ends in "cmr-stored.pdf" and the url in "cmr.pdf", so the address asked for
    // shows which of them was used.
    stored.storageBucket = u"work_order_documents"_s;
    stored.storagePath = u"c1/t1/cmr-stored.pdf"_s;
    WorkOrderAttachmentEntry halfStored = entryOf(WorkOrderAttachmentKind::custom, "pod.pdf", "pdf");
    halfStored.storageBucket = u"work_order_documents"_s;
    // Its url, filled in by `entryOf`, still names a document bucket. The refusal below therefore
    // also shows that a bad bucket and path do not fall back to the url.
    WorkOrderAttachmentEntry foreign = entryOf(WorkOrderAttachmentKind::custom, "x.pdf", "pdf");
    foreign.storageBucket = u"somebody_elses_bucket"_s;
    foreign.storagePath = u"../../etc/passwd"_s;
    WorkOrderDocumentRow* rows[] = {rowOf(stored), rowOf(halfStored), rowOf(foreign)};
    window->show();

    // Calling `openEntry()` directly gives a task to run to its end, so the results can be checked
    // straight away, without polling as after a click.
    testing::runTask(rows[0]->openEntry());
    testing::runTask(rows[1]->openEntry());
    // An ASSERT, because the lines below index the first two entries and must not run on a shorter
    // list.
    ASSERT_EQ(documents.asked.size(), 2);
    EXPECT_TRUE(documents.asked[0].contains(u"c1/t1/cmr-stored.pdf"_s)) << documents.asked[0].toStdString();
    EXPECT_EQ(documents.asked[1], halfStored.url);
    // The opener gets the local path returned by the source, not the stored address. The extra
    // parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(opener.opened, (QStringList{u"/tmp/cache/cmr-stored.pdf"_s, u"/tmp/cache/pod.pdf"_s}));
    EXPECT_FALSE(rows[0]->busy());

    // A reference outside the document buckets is refused before anything is read.
    testing::runTask(rows[2]->openEntry());
    // Still the two requests from before, so the third row never reached the source.
    EXPECT_EQ(documents.asked.size(), 2);
    EXPECT_TRUE(host->currentText().startsWith(u"Error opening file: "_s)) << host->currentText().toStdString();
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);
    EXPECT_FALSE(rows[2]->busy());
    // Clears the refusal, so that the text checked next can only come from the failed download.
    host->dismissCurrent();

    // The first row opened without trouble above, so the source is all that differs now. The text
    // of its exception follows the fixed prefix in the message.
    documents.fail = true;
    testing::runTask(rows[0]->openEntry());
    EXPECT_EQ(host->currentText(), u"Error opening file: download failed"_s);
    // The row is idle after a failed opening too, so it does not stay locked.
    EXPECT_FALSE(rows[0]->busy());
}

} // namespace
} // namespace quorvane
