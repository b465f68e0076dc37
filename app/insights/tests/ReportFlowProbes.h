#pragma once

// What a report flow shows on its window: the snack bar's message (waited for while earlier ones
// run out on the manual clock), the progress dialog, and the failures it reported for a feature.

#include "core/backend/AppErrorReporter.h"
#include "core/runtime/Json.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <chrono>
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

} // namespace quorvane::testing
