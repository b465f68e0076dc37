#pragma once

// What a report flow shows on its window: the snack bar's message (waited for while earlier ones
// run out on the manual clock), the progress dialog, the failures it reported for a feature, and
// what a cancelled kind picker leaves behind.

#include "core/backend/AppErrorReporter.h"
#include "core/runtime/Json.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/RecordingOpener.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <chrono>

#include <gtest/gtest.h>
#include <string>

namespace quorvane::testing {

inline QString snackMessage(const QWidget& window)
{
    auto* label = window.findChild<QLabel*>(QStringLiteral("snackMessageText"));
    return label && label->isVisible() ? label->text() : QString();
}

// Waits for `accept` to hold for the message on screen, letting earlier messages run out.
template<typename Accept>
bool snackMessageShown(const QWidget& window, ManualClock& clock, Accept accept, int timeout)
{
    return eventually([&] {
        if (accept(snackMessage(window)))
            return true;
        clock.advance(std::chrono::milliseconds(500));
        return false;
    }, timeout);
}

inline bool loadingDialogShown(const QWidget& window)
{
    auto* loading = window.findChild<QDialog*>(QStringLiteral("loadingDialog"));
    return loading && loading->isVisible();
}

inline qsizetype reportedFeatureFailures(AppErrorReporter& reporter, const std::string& feature)
{
    qsizetype count = 0;
    for (const Json& event : reporter.recentEvents())
        count += event.value("feature", std::string()) == feature;
    return count;
}

// Cancels the kind picker: nothing is loading, opened, written into the reports' `folder` or said.
inline void expectTheCancelledPickerLeavesNothing(QDialog& picker, const QWidget& window, const RecordingOpener& opener,
    const QString& folder)
{
    click(picker.findChild<QWidget*>(QStringLiteral("optionPickerCancel")));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(loadingDialogShown(window));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(snackMessage(window), QString());
}

} // namespace quorvane::testing
