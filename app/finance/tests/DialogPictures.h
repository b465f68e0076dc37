#pragma once

// A dialog's pictures in every theme and language, made anew over one shown window for each.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace quorvane::testing {

// In each theme and language `make` builds the dialog over a shown window of `windowSize`; the
// dialog is shown and let settle, `check` (when given) looks at it in that language, and it is
// saved as <name>-<theme>-<language>.png in the screenshot folder, then deleted.
inline void dialogPictures(QSize windowSize, const QString& name,
    const std::function<QWidget*(QWidget* window, Language language)>& make,
    const std::function<void(QWidget* dialog, Language language)>& check = {})
{
    ensureFonts();
    auto window = makeWindow(windowSize);
    window->show();
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const Language language = AppStrings::of(window.get()).language();
        QWidget* dialog = make(window.get(), language);
        dialog->show();
        settleWindow(dialog->window());
        if (check)
            check(dialog, language);
        EXPECT_TRUE(savePicture(dialog, name + u'-' + suffix + QStringLiteral(".png")));
        delete dialog;
    });
}

} // namespace quorvane::testing
