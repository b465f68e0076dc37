// The comments section and the comment template dialogs on a stand-in editor over the local
// backend: writing, clearing and replacing the comment, templates created, searched, used,
// favoured, made default and deleted, a failed write keeping its dialog open with its message,
// and pictures in both themes and languages.

#include "EditorTestHost.h"

#include "core/runtime/BackgroundTask.h"
#include "core/ui/RichTextField.h"
#include "testing/RunTask.h"
#include "work_orders/comments/CommentTemplateController.h"
#include "work_orders/ui/CommentViews.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;
using testing::eventuallyShown;

// Each test starts with the signed-in `account` that SetUp leaves behind and drives real widgets
// against it. Results are read back through `account` or, for rows, through `seed`. The helpers
// are static because they need nothing but the widgets handed to them.
class CommentsTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override { signIn(u"Comments Section"_qs, u"comments"_qs); }

    // A fresh dialog per theme and language, since a dialog takes its texts when it is made.
    static void dialogPictures(QWidget* window, const QString& name, const std::function<QDialog*()>& make)
    {
        // `make` is called inside the callback, after the theme and language of that round are
        // set. A dialog built once outside would keep the texts of its first language in all the
        // pictures.
        testing::inEveryThemeAndLanguage(window, [&](const QString& suffix) {
            QDialog* dialog = make();
            dialog->show();
            // Pending layout and paint events have to run before the grab, or the picture could
            // catch a half laid out dialog.
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(name + u"-"_qs + suffix + u".png"_qs)));
            // The callers here give the dialog a parent that outlives the round. Without this
            // delete, one more shown dialog of the same object name would stay behind for every
            // theme and language.
            delete dialog;
        });
    }

    // Lists the template tiles that are not hidden, so its size is the number of templates passing
    // the current search. It returns an empty list when nothing matches, so callers check the size
    // before `first()`. `isHidden()` reads the tile's own hide flag, which makes the result
    // independent of whether the manager window is on screen.
    static QList<QWidget*> tiles(QDialog* manager)
    {
        QList<QWidget*> out;
        for (QWidget* w : manager->findChildren<QWidget*>(u"comment-template-tile"_qs))
            if (!w->isHidden())
                out << w;
        return out;
    }
};

// One long scenario in which the steps build on each other: the saved comment becomes the first
// template, the favourite puts the ADR template first in the list, and later steps take `first()`
// to mean that one. The step that removes the user from the company has to stay last, since writes
// to the templates are refused from then on.
TEST_F(CommentsTest, CommentAndTemplates)
{
    testing::EditorTestHost host(*account, QSize(900, 700));
    // The host's page is the parent and owns the section, so there is no delete here. The section
    // shares its state with the test through `editorCommentsProvider`.
    auto* section = new WorkOrderCommentsSection(*account, host.page);
    host.pageLayout->addWidget(section);
    host.pageLayout->addStretch(1);
    host.show();
    EXPECT_FALSE(section->findChild<QLabel*>(u"work-order-comments-hint"_qs)->isHidden());
    EXPECT_TRUE(section->findChild<QPushButton*>(u"work-order-comments-clear"_qs)->isHidden());

    // Write a comment in the dialog.
    testing::click(section->findChild<QPushButton*>(u"work-order-comments-edit"_qs));
    QDialog* dialog = eventuallyShown<QDialog>(u"work-order-comments-dialog"_qs);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<RichTextField*>(u"comments-dialog-editor"_qs)->editor(),
        u"Payment within 30 days of the invoice."_qs);
    testing::click(dialog->findChild<QPushButton*>(u"comments-dialog-save"_qs));
    // The click returns before the dialog's result has necessarily reached the provider, so the
    // test waits for a value first and compares its text afterwards.
    ASSERT_TRUE(eventually([&] { return account->read(editorCommentsProvider).has_value(); }));
    // Plain typing must come back as plain text: the stored string is exactly the typed sentence,
    // with no markup around it.
    EXPECT_EQ(account->read(editorCommentsProvider), u"Payment within 30 days of the invoice."_qs);
    EXPECT_FALSE(section->findChild<QPushButton*>(u"work-order-comments-clear"_qs)->isHidden());
    EXPECT_FALSE(section->findChild<QPushButton*>(u"work-order-comments-clear"_qs)->icon().isNull()) << "the bin, as an icon";
    host.pictures(u"work-order-comments-section"_qs);
    // The header's icon follows a switch of theme: set once, it kept the light theme's dark blue.
    testing::inEveryThemeAndLanguage(host.window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_EQ(section->findChild<QLabel*>(u"work-order-comments-icon"_qs)->palette().color(QPalette::WindowText),
            themeOf(section).scheme.primary)
            << qPrintable(suffix);
    });

    // Save it as a template: a two-letter name is refused, then it is stored.
    section->saveAsTemplate();
    QDialog* saveAs = eventuallyShown<QDialog>(u"save-comment-as-template-dialog"_qs);
    ASSERT_NE(saveAs, nullptr);
    // Four characters are typed, but the outer spaces do not count: " ab " is the two-letter name
    // "ab", below the minimum of three.
    QTest::keyClicks(saveAs->findChild<QLineEdit*>(u"comment-template-name-input"_qs), u" ab "_qs);
    testing::click(saveAs->findChild<QPushButton*>(u"comment-template-save"_qs));
    ASSERT_TRUE(eventually([&] { return !saveAs->findChild<QLabel*>(u"comment-template-name-error"_qs)->isHidden(); }));
    EXPECT_EQ(saveAs->findChild<QLabel*>(u"comment-template-name-error"_qs)->text(), u"Enter at least 3 characters."_qs);
    // The letter lands after the trailing space, so the field now holds " ab c". Without the
    // leading space that is "ab c", four characters, and the same Save button goes through.
    QTest::keyClicks(saveAs->findChild<QLineEdit*>(u"comment-template-name-input"_qs), u"c"_qs);
    testing::click(saveAs->findChild<QPushButton*>(u"comment-template-save"_qs));
    // A dialog may be deleted once it closes. The QPointer turns null in that case, so the wait
    // below accepts either a deleted or a merely hidden dialog and does not touch a dead pointer.
    const QPointer<QDialog> saveAsOpen(saveAs);
    ASSERT_TRUE(eventually([&] { return !saveAsOpen || !saveAsOpen->isVisible(); }));

    // The manager lists it; a second template through its editor.
    section->openTemplates();
    QDialog* manager = eventuallyShown<QDialog>(u"comment-templates-dialog"_qs);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(eventually([&] { return tiles(manager).size() == 1; }));
    testing::click(manager->findChild<QPushButton*>(u"comment-templates-new"_qs));
    QDialog* editor = eventuallyShown<QDialog>(u"comment-template-editor-dialog"_qs);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->findChild<QLineEdit*>(u"comment-template-name-input"_qs), u"ADR cargo"_qs);
    QTest::keyClicks(editor->findChild<QPlainTextEdit*>(u"comment-template-content-input"_qs), u"Carry ADR kit."_qs);
    testing::click(editor->findChild<QPushButton*>(u"comment-template-save"_qs));
    // The manager stays open behind the editor and has to pick up the new template by itself;
    // nothing here reopens or refreshes it.
    ASSERT_TRUE(eventually([&] { return tiles(manager).size() == 2; }));

    // Search by name in another letter case, and inside the stored content.
    QTest::keyClicks(manager->findChild<QLineEdit*>(u"comment-templates-search"_qs), u"adr"_qs);
    ASSERT_TRUE(eventually([&] { return tiles(manager).size() == 1; }));
    // `setText` replaces the whole search, whereas further key clicks would have been appended to
    // "adr".
    manager->findChild<QLineEdit*>(u"comment-templates-search"_qs)->setText(u"nothing like it"_qs);
    ASSERT_TRUE(eventually([&] {
        auto* empty = manager->findChild<QLabel*>(u"comment-templates-empty"_qs);
        return empty && !empty->isHidden() && empty->text() == u"No templates match your search"_qs;
    }));
    // Both tiles must be back before the next step, because `tiles()` skips hidden ones and the
    // loop below looks for the ADR tile among them.
    manager->findChild<QLineEdit*>(u"comment-templates-search"_qs)->clear();
    ASSERT_TRUE(eventually([&] { return tiles(manager).size() == 2; }));

    // Favourite the ADR template.
    QWidget* adr = nullptr;
    // The tile is found by its name, since nothing so far has fixed the order of the two
    // templates.
    for (QWidget* tile : tiles(manager))
        if (tile->findChild<QLabel*>(u"comment-template-name"_qs)->text() == u"ADR cargo"_qs)
            adr = tile;
    ASSERT_NE(adr, nullptr);
    testing::click(adr->findChild<QToolButton*>(u"comment-template-favorite"_qs));
    ASSERT_TRUE(eventually([&] {
        // The provider may be loading again after the write, so `hasValue()` is asked before
        // `value()`. Only the ADR template was made a favourite, so a favourite in first place
        // also proves that favourites sort to the front.
        const auto& state = account->read(commentTemplatesProvider);
        return state.hasValue() && !state.value().isEmpty() && state.value().first().isFavorite;
    }));
    dialogPictures(host.window.get(), u"comment-templates-dialog"_qs,
        [&] { return new CommentTemplatesDialog(*account, {}, section); });
    // The editor dialog has two ways in: here an existing template and no content, for editing it;
    // in the next pictures no template but a ready content, for saving a comment as a new one.
    dialogPictures(host.window.get(), u"comment-template-editor-dialog"_qs, [&] {
        return new CommentTemplateEditorDialog(*account, account->read(commentTemplatesProvider).value().first(),
            std::nullopt, section);
    });
    dialogPictures(host.window.get(), u"save-comment-as-template-dialog"_qs, [&] {
        return new CommentTemplateEditorDialog(*account, std::nullopt, u"<p>Payment within <b>30 days</b>.</p>"_qs, section);
    });
    dialogPictures(host.window.get(), u"work-order-comments-dialog"_qs, [&] {
        return new WorkOrderCommentsDialog(*account, u"<p>Payment within <b>30 days</b>.</p>"_qs, section);
    });

    // Use it: the manager closes, the section asks before replacing the other comment.
    ASSERT_TRUE(eventually([&] { return tiles(manager).size() == 2; }));
    QWidget* first = tiles(manager).first();
    ASSERT_EQ(first->findChild<QLabel*>(u"comment-template-name"_qs)->text(), u"ADR cargo"_qs);
    const QPointer<QDialog> managerOpen(manager);
    testing::click(first->findChild<QPushButton*>(u"comment-template-load"_qs));
    ASSERT_TRUE(eventually([&] { return !managerOpen || !managerOpen->isVisible(); }));
    // The question appears because the current comment, the payment sentence, is neither empty nor
    // equal to "Carry ADR kit.". The provider changes after the answer.
    QPushButton* replace = eventuallyShown<QPushButton>(u"confirmSheetConfirm"_qs);
    ASSERT_NE(replace, nullptr);
    testing::click(replace);
    ASSERT_TRUE(eventually([&] { return account->read(editorCommentsProvider) == u"Carry ADR kit."_qs; }));

    // Clear at once.
    testing::click(section->findChild<QPushButton*>(u"work-order-comments-clear"_qs));
    // Read directly after the click, without a wait: clearing asks nothing and has taken effect by
    // the time the click returns.
    EXPECT_FALSE(account->read(editorCommentsProvider).has_value());

    // A new section of a new work order fills the empty comment with the default template, once.
    const QString adrId = account->read(commentTemplatesProvider).value().first().id;
    ASSERT_TRUE(testing::runTask(account->read(commentTemplateControllerProvider).toggleDefault(adrId)));
    // The comment was cleared just above, which is the condition for the default to be filled in.
    // The first section is still alive and shares the same provider, yet it is the new one that
    // brings the text.
    auto* again = new WorkOrderCommentsSection(*account, host.page);
    host.pageLayout->insertWidget(0, again);
    ASSERT_TRUE(eventually([&] { return account->read(editorCommentsProvider) == u"Carry ADR kit."_qs; }));
    account->set(editorCommentsProvider, std::optional<QString>());
    // The comment is emptied again so that a second run would have something to fill. `runTask`
    // returns when the hook has finished, so the empty value read next is its final result and not
    // one read too early.
    testing::runTask(again->applyDefaultComment());
    EXPECT_FALSE(account->read(editorCommentsProvider).has_value()) << "the hook runs once per section";
    delete again;

    // A write that fails keeps the editor open with its message (the user left the company).
    section->openTemplates();
    manager = eventuallyShown<QDialog>(u"comment-templates-dialog"_qs);
    ASSERT_NE(manager, nullptr);
    testing::click(manager->findChild<QPushButton*>(u"comment-templates-new"_qs));
    editor = eventuallyShown<QDialog>(u"comment-template-editor-dialog"_qs);
    ASSERT_NE(editor, nullptr);
    // The rows are changed behind the open editor, directly in the database. Done before the
    // editor opened, the test would no longer show a failure that strikes at the moment of saving.
    seed.exec(u"delete from public.company_members where user_id = $1"_qs, nlohmann::json::array({userId.toStdString()}));
    seed.exec(u"update public.profiles set company_id = null where id = $1"_qs, nlohmann::json::array({userId.toStdString()}));
    QTest::keyClicks(editor->findChild<QLineEdit*>(u"comment-template-name-input"_qs), u"Refused"_qs);
    QTest::keyClicks(editor->findChild<QPlainTextEdit*>(u"comment-template-content-input"_qs), u"Never stored"_qs);
    testing::click(editor->findChild<QPushButton*>(u"comment-template-save"_qs));
    ASSERT_TRUE(eventually([&] { return !editor->findChild<QLabel*>(u"comment-template-save-failed"_qs)->isHidden(); }));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->findChild<QLabel*>(u"comment-template-save-failed"_qs)->text(), u"The template could not be saved."_qs);
    // Save must be usable again after the failure, so that the user can retry with the typed text
    // still in the dialog.
    EXPECT_TRUE(editor->findChild<QPushButton*>(u"comment-template-save"_qs)->isEnabled());
    editor->grab().save(QDir(testing::screenshotDir()).filePath(u"comment-template-editor-failed-light-en.png"_qs));
}

// A template fills an empty or blank comment, and one equal to it, without asking; a blank text
// saved in the comment dialog clears the comment.
TEST_F(CommentsTest, ATemplateAsksOnlyBeforeReplacingAnotherCommentAndABlankTextClearsIt)
{
    testing::EditorTestHost host(*account, QSize(900, 700));
    auto* section = new WorkOrderCommentsSection(*account, host.page);
    host.pageLayout->addWidget(section);
    host.pageLayout->addStretch(1);
    host.show();
    const QString content = u"Carry ADR kit."_qs;
    // The three comments that may be overwritten silently: none at all, blanks and a line break,
    // and the very text of the template.
    const std::optional<QString> cases[] = {std::nullopt, u"   \n"_qs, content};
    for (const std::optional<QString>& before : cases) {
        account->set(editorCommentsProvider, before);
        bool done = false;
        // Nothing in this loop answers a question. If one appeared, the task would stay suspended,
        // `done` would stay false and the wait below would fail, so reaching `done` is the proof
        // that none was asked. The captures by reference hold because the loop waits for the task
        // before `done` goes out of scope.
        startOwnedTask(section, u"applyTemplate"_qs, [&]() -> QCoro::Task<void> {
            co_await section->applyTemplateContent(content);
            done = true;
        });
        ASSERT_TRUE(eventually([&] { return done; })) << "no question for " << before.value_or(u"(none)"_qs).toStdString();
        EXPECT_EQ(account->read(editorCommentsProvider), content);
    }

    testing::click(section->findChild<QPushButton*>(u"work-order-comments-edit"_qs));
    QDialog* dialog = eventuallyShown<QDialog>(u"work-order-comments-dialog"_qs);
    ASSERT_NE(dialog, nullptr);
    QTextEdit* editor = dialog->findChild<RichTextField*>(u"comments-dialog-editor"_qs)->editor();
    // The dialog opens with the text of the last case in it. That is removed first, so that just
    // three spaces are saved; they must end as no comment, not as a stored string of blanks.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, u"   "_qs);
    testing::click(dialog->findChild<QPushButton*>(u"comments-dialog-save"_qs));
    ASSERT_TRUE(eventually([&] { return !account->read(editorCommentsProvider).has_value(); }));
}

// The comment dialog opened for a new comment takes the keys in its text: the user types at once,
// spaces and all, and the dialog stays open until Save comments.
TEST_F(CommentsTest, TheCommentDialogTakesTheTypedTextFromTheStart)
{
    testing::EditorTestHost host(*account, QSize(900, 700));
    auto* section = new WorkOrderCommentsSection(*account, host.page);
    host.pageLayout->addWidget(section);
    host.pageLayout->addStretch(1);
    host.show();
    // An explicit empty comment makes this the case of a new comment, where the dialog has no text
    // to show.
    account->set(editorCommentsProvider, std::optional<QString>());
    testing::click(section->findChild<QPushButton*>(u"work-order-comments-edit"_qs));
    QDialog* dialog = eventuallyShown<QDialog>(u"work-order-comments-dialog"_qs);
    ASSERT_NE(dialog, nullptr);
    // The keys go to the dialog's focus widget once its window is active.
    ASSERT_NE(dialog->focusWidget(), nullptr);
    // The keys go to whatever holds the focus, not to the editor looked up by name. With the focus
    // on a button, one of the four spaces in this sentence would press it, and the dialog could
    // close or lose the text.
    QTest::keyClicks(dialog->focusWidget(), u"Call 1 h before arrival."_qs);
    EXPECT_TRUE(dialog->isVisible()) << "a typed space pressed a button";
    EXPECT_EQ(dialog->findChild<RichTextField*>(u"comments-dialog-editor"_qs)->editor()->toPlainText(),
        u"Call 1 h before arrival."_qs);
    testing::click(dialog->findChild<QPushButton*>(u"comments-dialog-save"_qs));
    ASSERT_TRUE(eventually([&] { return account->read(editorCommentsProvider) == u"Call 1 h before arrival."_qs; }));
}

// The account ends (a sign-out) while the section's dialog or question is open over a screen that
// stays: answered afterwards, the section sets nothing of the ended account and runs on.
TEST_F(CommentsTest, AnAnswerAfterTheAccountEndedSetsNothing)
{
    // One way of being caught with an open surface when the account ends. `open` starts it and
    // returns at once, `answer` waits for the button to press, and the loop destroys the account
    // between the two.
    struct Case {
        const char* what;
        // Opens the dialog or the question (done once it ended); the button that answers it.
        std::function<void(WorkOrderCommentsSection*, bool* done)> open;
        std::function<QPushButton*()> answer;
    };
    const Case cases[] = {
        {"the comment's dialog saved",
            [](WorkOrderCommentsSection* section, bool* done) {
                // Both pointers are captured by value: this function returns while the coroutine
                // is still suspended on the dialog, so references to its parameters would dangle.
                startOwnedTask(section, u"editComments"_qs, [section, done]() -> QCoro::Task<void> {
                    co_await section->editComments();
                    *done = true;
                });
            },
            [] {
                QDialog* dialog = eventuallyShown<QDialog>(u"work-order-comments-dialog"_qs);
                // Returning null lets the loop's ASSERT report the missing dialog. The cast gives
                // both return statements the same type, which the lambda needs to deduce one.
                if (!dialog)
                    return static_cast<QPushButton*>(nullptr);
                QTest::keyClicks(dialog->findChild<RichTextField*>(u"comments-dialog-editor"_qs)->editor(), u"Typed late."_qs);
                return dialog->findChild<QPushButton*>(u"comments-dialog-save"_qs);
            }},
        {"a template's replacement confirmed",
            [](WorkOrderCommentsSection* section, bool* done) {
                startOwnedTask(section, u"applyTemplate"_qs, [section, done]() -> QCoro::Task<void> {
                    co_await section->applyTemplateContent(u"Carry ADR kit."_qs);
                    *done = true;
                });
            },
            [] { return eventuallyShown<QPushButton>(u"confirmSheetConfirm"_qs); }},
        {"a template's deletion confirmed in the manager",
            [](WorkOrderCommentsSection* section, bool* done) {
                section->openTemplates();
                QDialog* manager = eventuallyShown<QDialog>(u"comment-templates-dialog"_qs);
                // Leaving early keeps `done` false. No question follows, so `answer` yields null
                // and the case stops there.
                if (!manager || !eventually([&] { return tiles(manager).size() == 1; }))
                    return;
                tiles(manager).first()->findChild<QAction*>(u"comment-template-delete"_qs)->trigger();
                // The deletion runs in the manager; what it left is read from the table below.
                *done = true;
            },
            [] { return eventuallyShown<QPushButton>(u"confirmSheetConfirm"_qs); }},
    };
    // Inserted once for all cases. It is the single tile the third case waits for, and the count
    // checked after every case stays at 1 because none of them may delete it.
    seed.exec(u"insert into public.comment_templates (company_id, name, content, created_by) "
              "values ($1, 'Fragile', 'Handle with care.', $2)"_qs,
        nlohmann::json::array({companyId.toStdString(), userId.toStdString()}));
    // Counts in the table itself, since by then the account whose provider held the list is gone.
    const auto templates = [&] {
        return seed.value(u"select count(*)::text from public.comment_templates where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An account of its own, so that the test's account and its editor stay.
        auto leaving = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId), overrideCustomersRepository()});
        // A comment different from "Carry ADR kit.", or the second case would replace it without a
        // question and there would be no button to answer.
        leaving->set(editorCommentsProvider, std::optional<QString>(u"Payment within 30 days."_qs));
        std::unique_ptr<QWidget> window = testing::makeWindow(QSize(900, 700));
        auto* section = new WorkOrderCommentsSection(*leaving, window.get());
        (new QVBoxLayout(window.get()))->addWidget(section);
        window->show();
        const QPointer<WorkOrderCommentsSection> alive(section);
        bool done = false;
        c.open(section, &done);
        QPushButton* answer = c.answer();
        ASSERT_NE(answer, nullptr);
        // The order matters: the button is already in hand, the account ends, and the click then
        // resumes code that was waiting while its account disappeared.
        leaving.reset();
        testing::click(answer);
        // For the two section cases this shows that the coroutine ran to its end after the answer.
        // The manager case set `done` when it opened the question, so there the wait passes at
        // once.
        ASSERT_TRUE(eventually([&] { return done; }));
        // Time for the section to go or the template to change: neither may.
        QTest::qWait(100);
        EXPECT_TRUE(alive) << "the section stays on the screen";
        EXPECT_EQ(templates(), u"1"_qs) << "the template stays";
        // `eventuallyShown` takes just an object name. Surfaces left open here could be found in
        // place of those of the next case, which uses the same names.
        testing::closeOpenSurfaces(window.get());
    }
}

TEST_F(CommentsTest, ThePreviewCutsALongCommentAfterFiveLinesWithAnEllipsis)
{
    // Counts the lines as laid out, wraps included. The number of blocks would not do: the long
    // paragraph is one block however many lines it fills.
    const auto renderedLines = [](const QTextDocument& document) {
        int count = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount();
        return count;
    };
    // 48 characters repeated 30 times make 1440 without a line break, far more than five lines
    // hold at the window's 900 pixels.
    const QString longLine = u"Payment within thirty days of the invoice date, "_qs.repeated(30);
    struct Case {
        const char* name;
        QString comment;
        bool cut;
    };
    // Five lines are the limit and still shown whole; the cases above it reach it in three ways,
    // by line breaks, by rich paragraphs and by wrapping.
    const Case cases[] = {
        {"three plain lines", u"one\ntwo\nthree"_qs, false},
        {"five plain lines", u"1\n2\n3\n4\n5"_qs, false},
        {"eight plain lines", u"1\n2\n3\n4\n5\n6\n7\n8"_qs, true},
        {"eight rich paragraphs", u"<p>a</p><p>b</p><p>c</p><p><strong>d</strong></p><p>e</p><p>f</p><p>g</p><p>h</p>"_qs, true},
        {"one paragraph wrapping past five lines", longLine, true},
    };
    testing::EditorTestHost host(*account, QSize(900, 700));
    auto* section = new WorkOrderCommentsSection(*account, host.page);
    host.pageLayout->addWidget(section);
    host.pageLayout->addStretch(1);
    host.show();
    auto* preview = section->findChild<QTextEdit*>(u"work-order-comments-preview"_qs);
    ASSERT_NE(preview, nullptr);
    for (const Case& c : cases) {
        account->set(editorCommentsProvider, std::optional<QString>(c.comment));
        ASSERT_TRUE(eventually([&] { return preview->isVisible(); })) << c.name;
        // From the second case on the preview is already visible, so the wait above passes at
        // once; handling the events gives the new text its chance to be laid out before it is
        // read.
        QCoreApplication::processEvents();
        const QString shown = preview->document()->toPlainText();
        // Compared in both directions: an ellipsis must be there when the text was cut and must be
        // missing when it was not. None of the comments ends in one itself.
        EXPECT_EQ(shown.endsWith(u"…"_qs), c.cut) << c.name << ": " << shown.toStdString();
        EXPECT_LE(renderedLines(*preview->document()), 5) << c.name;
        EXPECT_EQ(account->read(editorCommentsProvider), c.comment) << "the stored comment stays whole";
    }
    // A narrower section wraps the whole comment anew and cuts it again.
    account->set(editorCommentsProvider, std::optional<QString>(longLine));
    QCoreApplication::processEvents();
    const QString wide = preview->document()->toPlainText();
    // From 900 to 600 pixels fewer words fit on a line, so five lines end earlier in the comment.
    // The shown text must therefore change although the stored one does not.
    host.window->resize(600, 700);
    ASSERT_TRUE(eventually([&] { return preview->document()->toPlainText() != wide; }));
    EXPECT_TRUE(preview->document()->toPlainText().endsWith(u"…"_qs));
    EXPECT_LE(renderedLines(*preview->document()), 5);
}

TEST_F(CommentsTest, ATemplateFieldsMessageGoesWhenTheFieldChangesAndTheDialogShowsIt)
{
    testing::EditorTestHost host(*account, QSize(900, 700));
    host.show();
    auto* dialog = new CommentTemplateEditorDialog(*account, std::nullopt, std::nullopt, host.page);
    dialog->show();
    // Pressed down to its smallest height while both messages are hidden, so that there is no
    // spare room for them and the dialog has to grow.
    dialog->resize(dialog->width(), dialog->minimumSizeHint().height());
    QCoreApplication::processEvents();
    // Both fields are empty, so a single save raises both messages. `runTask` waits for it to end,
    // which lets the labels be read without polling.
    testing::runTask(dialog->save());
    auto* nameError = dialog->findChild<QLabel*>(u"comment-template-name-error"_qs);
    auto* contentError = dialog->findChild<QLabel*>(u"comment-template-content-error"_qs);
    ASSERT_FALSE(nameError->isHidden());
    ASSERT_FALSE(contentError->isHidden());
    // The size hint is taken now that the messages are visible and so includes them; a dialog left
    // at its pressed height would fall short of it.
    EXPECT_GE(dialog->height(), dialog->sizeHint().height()) << "grown to show its messages";

    QTest::keyClicks(dialog->findChild<QLineEdit*>(u"comment-template-name-input"_qs), u"Fragile goods"_qs);
    EXPECT_TRUE(nameError->isHidden()) << "the name's message goes with a new name";
    EXPECT_FALSE(contentError->isHidden()) << "the content's stays until the content changes";
    QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(u"comment-template-content-input"_qs), u"Handle with care."_qs);
    EXPECT_TRUE(contentError->isHidden());
    delete dialog;
}

// Each refused action must put its message in the manager, keep the manager open and leave the
// template as it was. The flags and the count at the end cover all three attempts together.
TEST_F(CommentsTest, TheManagerSaysWhenAToggleOrADeleteFails)
{
    seed.exec(u"insert into public.comment_templates (company_id, name, content, created_by) "
              "values ($1, 'Fragile', 'Handle with care.', $2)"_qs,
        nlohmann::json::array({companyId.toStdString(), userId.toStdString()}));
    testing::EditorTestHost host(*account, QSize(900, 700));
    auto* section = new WorkOrderCommentsSection(*account, host.page);
    host.pageLayout->addWidget(section);
    host.show();
    section->openTemplates();
    QDialog* manager = eventuallyShown<QDialog>(u"comment-templates-dialog"_qs);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(eventually([&] { return tiles(manager).size() == 1; }));
    auto* failure = manager->findChild<QLabel*>(u"comment-templates-failure"_qs);
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isHidden());

    // The server refuses the next write of each kind.
    const auto refuseNext = [&](const char* method) {
        seed.fault({{"kind", "error"}, {"method", method}, {"path", "/rest/v1/comment_templates"}, {"status", 500},
            {"code", "XX000"}});
    };
    const auto failureShows = [&](const QString& text) {
        return eventually([&] { return !failure->isHidden() && failure->text() == text; });
    };
    refuseNext("PATCH");
    testing::click(tiles(manager).first()->findChild<QToolButton*>(u"comment-template-favorite"_qs));
    ASSERT_TRUE(failureShows(u"The template could not be saved."_qs)) << failure->text().toStdString();
    EXPECT_TRUE(manager->isVisible());

    refuseNext("PATCH");
    tiles(manager).first()->findChild<QAction*>(u"comment-template-toggle-default"_qs)->trigger();
    // The second failure brings the same text as the first. Without this check the old message,
    // still on display, would satisfy the next wait before the new write had failed.
    EXPECT_TRUE(failure->isHidden()) << "a new attempt clears the old message";
    ASSERT_TRUE(failureShows(u"The template could not be saved."_qs));

    // The language changes after the manager was made. The Bulgarian text below shows that the
    // message is chosen from the manager's language at the time of the failure.
    AppStrings::setScope(manager, Language::bulgarian);
    refuseNext("DELETE");
    tiles(manager).first()->findChild<QAction*>(u"comment-template-delete"_qs)->trigger();
    QPushButton* confirm = eventuallyShown<QPushButton>(u"confirmSheetConfirm"_qs);
    ASSERT_NE(confirm, nullptr);
    testing::click(confirm);
    ASSERT_TRUE(failureShows(u"Шаблонът не можа да бъде изтрит."_qs)) << failure->text().toStdString();
    EXPECT_TRUE(manager->isVisible());
    ASSERT_TRUE(account->read(commentTemplatesProvider).hasValue());
    EXPECT_EQ(account->read(commentTemplatesProvider).value().size(), 1) << "nothing was deleted";
    // Two refused updates must not leave their intended values in the list: a flag switched ahead
    // of the server's answer would have to be back at false.
    EXPECT_FALSE(account->read(commentTemplatesProvider).value().first().isFavorite);
    EXPECT_FALSE(account->read(commentTemplatesProvider).value().first().isDefault);
}

} // namespace
} // namespace quorvane
