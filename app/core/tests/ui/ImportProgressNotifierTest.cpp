// An import's next stage keeps the title it began with.

#include "core/ui/ProgressIndicators.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Moves one notifier through two further stages and checks that setStep leaves the title alone
// while it swaps the message and the detail, and that changed is emitted once per call.
TEST(ImportProgressNotifierTest, AStepKeepsTheTitleAndReplacesMessageAndDetail)
{
    ImportProgressNotifier notifier({QStringLiteral("Importing invoice"), QStringLiteral("page 1"), QStringLiteral("Uploading")});
    QSignalSpy changed(&notifier, &ImportProgressNotifier::changed);
    notifier.setStep(QStringLiteral("Extracting data"), QStringLiteral("Reading invoice fields with OCR. This may take a minute."));
    // The struct lists title, detail, message, whereas setStep takes the message first and the
    // detail second.
    EXPECT_EQ(notifier.step(), (ImportProgressStep{QStringLiteral("Importing invoice"),
                                   QStringLiteral("Reading invoice fields with OCR. This may take a minute."),
                                   QStringLiteral("Extracting data")}));
    notifier.setStep(QStringLiteral("Saving"), std::nullopt);
    EXPECT_EQ(notifier.step().title, QStringLiteral("Importing invoice"));
    EXPECT_EQ(notifier.step().detail, std::nullopt) << "a missing detail replaces the old one";
    // The spy was attached after construction, so the count covers the two setStep calls alone.
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace quorvane
