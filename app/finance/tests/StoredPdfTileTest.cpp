// The stored PDF tile and the swipe-delete confirmation on the offscreen platform: the short file
// names, an empty tile taking no room, a click handing over the path, the confirmation's answers,
// and pictures of the tile in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/tests/DialogPictures.h"
#include "core/ui/ListCard.h"
#include "finance/ui/StoredPdfTile.h"
#include "finance/ui/notes/NotePdfAttachmentSection.h"
#include "testing/RunTask.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// The name comes from the part after the last slash. A 30-character name stays whole, while names
// of 35 and 40 characters are cut to their first 15 characters, three dots and the last 10, so the
// extension stays readable: the 35-character one ends in "456789.pdf". A path ending in a slash
// has no name left and gets the fixed "invoice-attachment.pdf".
TEST(StoredPdfTile, FileNamesAreShortened)
{
    const std::pair<QString, QString> cases[] = {
        {u"company/debit_notes/DN_7.pdf"_s, u"DN_7.pdf"_s},
        {QString(40, u'a'), u"aaaaaaaaaaaaaaa...aaaaaaaaaa"_s},
        {u"x/"_s + QString(30, u'b'), QString(30, u'b')},
        {u"x/"_s + u"0123456789ABCDEFGHIJ-0123456789.pdf"_s, u"0123456789ABCDE...456789.pdf"_s},
        {u"folder/"_s, u"invoice-attachment.pdf"_s},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(storedPdfTileFileName(path), shown) << path.toStdString();
}

TEST(StoredPdfTile, AnEmptyTileTakesNoRoomAndAClickOpensThePath)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(500, 300));
    auto* column = new QVBoxLayout(window.get());
    QStringList opened;
    // Both tiles report into the same list, so the final comparison with a one-entry list also
    // shows that the empty tile opened nothing.
    auto* empty = new StoredPdfTile(QString(), u"Credit note"_s, [&](QString path) { opened.append(path); }, window.get());
    auto* tile = new StoredPdfTile(u"c1/credit_notes/CN_5.pdf"_s, u"Credit note CN-5"_s,
        [&](QString path) { opened.append(path); }, window.get());
    column->addWidget(empty);
    column->addWidget(tile);
    column->addStretch();
    window->show();
    // The layout is applied while events are processed; the visibility and height read below would
    // otherwise come from before the tiles were arranged.
    QCoreApplication::processEvents();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(empty->height(), 0);
    EXPECT_EQ(child<QLabel>(tile, "storedPdfTileTitle")->text(), u"Credit note CN-5"_s);
    EXPECT_EQ(child<QLabel>(tile, "storedPdfTileFileName")->text(), u"CN_5.pdf"_s);
    EXPECT_EQ(child<QLabel>(tile, "storedPdfTileTitle")->textFormat(), Qt::PlainText);
    // The click has to hand over the full stored path, folders included, although the tile
    // displays just "CN_5.pdf".
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{u"c1/credit_notes/CN_5.pdf"_s});
}

// A note editor's "Attachments" shows its stored PDF as the tile, which opens the stored path;
// a note without a PDF leaves the section empty.
TEST(StoredPdfTile, TheNoteEditorsAttachmentsShowTheStoredPdfAsTheTile)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(500, 300));
    auto* column = new QVBoxLayout(window.get());
    QStringList opened;
    auto* none = new NotePdfAttachmentSection(std::nullopt, u"CN-1"_s, u"Credit Note PDF"_s,
        [&](const QString& url) { opened.append(url); }, window.get());
    auto* stored = new NotePdfAttachmentSection(u"c1/credit_notes/CN_9.pdf"_s, u"CN-9"_s, u"Credit Note PDF"_s,
        [&](const QString& url) { opened.append(url); }, window.get());
    column->addWidget(none);
    column->addWidget(stored);
    column->addStretch();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(none->isVisible());
    // A section without a PDF builds no tile at all, which is more than hiding one. The title
    // checked further down is the section's third argument, not the note number passed before it.
    EXPECT_EQ(none->findChild<StoredPdfTile*>(), nullptr);
    auto* tile = stored->findChild<StoredPdfTile*>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(child<QLabel>(tile, "storedPdfTileTitle")->text(), u"Credit Note PDF"_s);
    EXPECT_EQ(child<QLabel>(tile, "storedPdfTileFileName")->text(), u"CN_9.pdf"_s);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{u"c1/credit_notes/CN_9.pdf"_s});
}

// The confirmation a swiped invoice card asks before it is deleted.
TEST(SwipeDelete, OnlyAnAcceptedConfirmationDeletes)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(500, 300));
    window->show();
    const auto click = [](const char* name) {
        return [name](QDialog* d) { d->findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    };
    const std::pair<const char*, std::function<void(QDialog*)>> cases[] = {
        {"accepted", click("swipeConfirmYes")},
        {"cancelled", click("swipeConfirmCancel")},
        {"escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"closed", [](QDialog* d) { d->close(); }},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        // The task stays pending while the dialog waits for its answer, so the test keeps it,
        // looks for the dialog by object name, answers it, and only then runs the task to its
        // result.
        QCoro::Task<bool> asking = confirmSwipeDeletion(window.get(), u"Are you sure you want to delete this? 0000000042?"_s);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(testing::eventually([&] {
            dialog = window->findChild<QDialog*>(u"swipeConfirmDialog"_s);
            return dialog && dialog->isVisible();
        }));
        answer(dialog);
        // The comparison goes through string_view because `name` is a plain char pointer, and
        // comparing two pointers would compare addresses instead of text.
        EXPECT_EQ(testing::runTask(std::move(asking)), std::string_view(name) == "accepted");
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletions when called outside an event loop, so
        // they are sent here by hand. A dialog left over as a child of the window could be found
        // by the next round in place of its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Without a parent widget the answer is "no", and the task finishes though nobody answers a
    // dialog.
    EXPECT_FALSE(testing::runTask(confirmSwipeDeletion(nullptr, u"?"_s)));
}

TEST(StoredPdfTile, Pictures)
{
    // The file name has 43 characters, so the pictures show the shortened form
    // "Debit_note_0000...signed.pdf". The window has no layout, hence the geometry set by hand:
    // 400 by 70 inside 420 by 120, with a margin of 10 at the left, top and right.
    testing::dialogPictures(QSize(420, 120), u"stored-pdf-tile"_s, [](QWidget* window, Language language) {
        auto* tile = new StoredPdfTile(u"c1/debit_notes/Debit_note_0000000017_2026-12-20_signed.pdf"_s,
            language == Language::english ? u"Debit note 0000000017"_s : u"Дебитно известие 0000000017"_s, [](QString) {}, window);
        tile->setGeometry(10, 10, 400, 70);
        return tile;
    });
}

} // namespace
} // namespace quorvane
