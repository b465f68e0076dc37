/*
 * Checks the rules of the comment template dialog without a backend: which input is refused, and
 * how one form guards its save and delete. The writes are coroutines that sleep on a manual clock,
 * so a test can stop in the middle of a write and look at the form. Each test starts a task,
 * advances the clock by the length of the sleep and then collects the result with runTask. Run in
 * another order, runTask would wait for a sleep that nothing ends.
 */
#include "work_orders/comments/CommentTemplateController.h"
#include "work_orders/comments/CommentTemplateForm.h"

#include "core/runtime/WorkerThread.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(CommentTemplateForm, Validation)
{
    // The name is measured without its outer spaces: "  ab " has five characters but counts as two
    // and is refused, while three are enough. Missing content is accepted and blank content is
    // not, so nullopt and "  " must not be treated alike.
    const struct {
        const char* name;
        std::optional<QString> content;
        bool nameFault;
        bool contentFault;
    } cases[] = {
        {"  ab ", u"x"_qs, true, false},
        {"abc", u"  "_qs, false, true},
        {"abc", std::nullopt, false, false},
        {"Terms", u"<p>30 days</p>"_qs, false, false},
    };
    for (const auto& c : cases) {
        const TemplateFormErrors errors = validateTemplateForm(QString::fromLatin1(c.name), c.content);
        EXPECT_EQ(errors.name.has_value(), c.nameFault) << c.name;
        EXPECT_EQ(errors.content.has_value(), c.contentFault) << c.name;
    }
    const TemplateFormErrors empty = validateTemplateForm(u"abc"_qs, u" "_qs);
    ASSERT_TRUE(empty.content.has_value());
    EXPECT_EQ(empty.content->pick(Language::english), u"Template content is required."_qs);
    EXPECT_EQ(empty.content->pick(Language::bulgarian), u"Съдържанието е задължително."_qs);
}

TEST(CommentTemplateForm, ASecondSaveWhileTheFirstRunsWritesNothing)
{
    testing::ManualClock clock;
    int writes = 0;
    bool succeed = true;
    // The result is read after the sleep, through a reference, so the value of succeed at the
    // clock's advance decides, not the one at the start.
    const std::function<QCoro::Task<bool>()> write = [&]() -> QCoro::Task<bool> {
        ++writes;
        co_await clock.sleep(100ms);
        co_return succeed;
    };
    CommentTemplateSaveForm form;
    // The task runs up to its first wait as soon as it is called, which is why the form is already
    // saving before anything awaits it.
    QCoro::Task<CommentTemplateSaveForm::Outcome> first = form.save(u"Terms"_qs, u"x"_qs, write);
    EXPECT_TRUE(form.saving());
    // Finishes while the clock stands still, so the second save neither waits for the first nor
    // queues behind it.
    EXPECT_EQ(testing::runTask(form.save(u"Terms"_qs, u"x"_qs, write)), CommentTemplateSaveForm::Outcome::busy);
    clock.advance(100ms);
    EXPECT_EQ(testing::runTask(std::move(first)), CommentTemplateSaveForm::Outcome::saved);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(form.saving());

    // A failed write keeps the dialog open with the message; a retry may succeed.
    succeed = false;
    QCoro::Task<CommentTemplateSaveForm::Outcome> failing = form.save(u"Terms"_qs, u"x"_qs, write);
    clock.advance(100ms);
    EXPECT_EQ(testing::runTask(std::move(failing)), CommentTemplateSaveForm::Outcome::failed);
    ASSERT_TRUE(form.failure());
    EXPECT_EQ(form.failure()->english(), u"The template could not be saved."_qs);
    EXPECT_EQ(form.failure()->bulgarian(), QString::fromUtf8("Шаблонът не можа да бъде запазен."));

    // The two-letter name is refused before the write is called: the count stays at 2, one for the
    // saved and one for the failed attempt, and no clock advance is needed.
    EXPECT_EQ(testing::runTask(form.save(u"ab"_qs, u"x"_qs, write)), CommentTemplateSaveForm::Outcome::invalid);
    EXPECT_EQ(writes, 2);

    // succeed is still false, so the delete fails as well, and its own message replaces that of
    // the earlier save.
    QCoro::Task<bool> removing = form.remove(write);
    clock.advance(100ms);
    EXPECT_FALSE(testing::runTask(std::move(removing)));
    EXPECT_EQ(form.failure()->english(), u"The template could not be deleted."_qs);
}

// The dialog, and its form with it, closes while the write waits: the write's end finds the form
// gone and ends with OwnerGoneError instead of marking it saved or failed.
TEST(CommentTemplateForm, AFormThatEndsWhileItsWriteWaitsIsLeftAlone)
{
    testing::ManualClock clock;
    const std::function<QCoro::Task<bool>()> write = [&]() -> QCoro::Task<bool> {
        co_await clock.sleep(100ms);
        co_return true;
    };
    using Start = std::function<QCoro::Task<void>(CommentTemplateSaveForm&)>;
    // Save and delete return different types; awaiting each inside a Task<void> lets one loop run
    // both and still passes their exceptions on.
    const struct {
        const char* what;
        Start start;
    } writes[] = {
        {"a save", [&](CommentTemplateSaveForm& form) -> QCoro::Task<void> {
             QCoro::Task<CommentTemplateSaveForm::Outcome> saving = form.save(u"Terms"_qs, u"x"_qs, write);
             co_await std::move(saving);
         }},
        {"a delete", [&](CommentTemplateSaveForm& form) -> QCoro::Task<void> {
             QCoro::Task<bool> removing = form.remove(write);
             co_await std::move(removing);
         }},
    };
    for (const auto& c : writes) {
        auto form = std::make_unique<CommentTemplateSaveForm>();
        QCoro::Task<void> running = c.start(*form);
        EXPECT_TRUE(form->saving()) << c.what;
        // Destroys the form while its write is suspended. The task, the clock and the write
        // function live on, so the advance below resumes a coroutine whose form no longer exists.
        form.reset();
        clock.advance(100ms);
        EXPECT_THROW(testing::runTask(std::move(running)), OwnerGoneError) << c.what;
    }
}

} // namespace
} // namespace quorvane
