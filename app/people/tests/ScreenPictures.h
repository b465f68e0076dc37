#pragma once

// What the people screen tests share: the shown child of a name (screens rebuild, and the old
// views linger until deleted), and the pictures of a screen or of a dialog opened afresh in both
// themes and both languages, saved to <build>/screenshots.

#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"

#include <QDialog>
#include <QDir>

#include <functional>

namespace quorvane::testing {

template<typename T>
T* shownChild(const QWidget* root, const char* name)
{
    for (T* each : root->findChildren<T*>(QString::fromLatin1(name)))
        if (each->isVisible())
            return each;
    return nullptr;
}

// `target` as <name>-<theme>-<language>.png once `ready` holds in each variant.
inline void screenPictures(QWidget* window, const QString& name, QWidget* target, const std::function<bool()>& ready)
{
    inEveryThemeAndLanguage(window, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(eventually(ready)) << name.toStdString();
        EXPECT_TRUE(savePicture(target, name + u'-' + suffix + QStringLiteral(".png")));
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventually(ready));
}

// A dialog that `open` shows in each variant, pictured and closed.
inline void dialogPictures(QWidget* window, const QString& name, const std::function<QDialog*()>& open)
{
    inEveryThemeAndLanguage(window, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        QDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(untilStill(dialog)) << name.toStdString();
        EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(name + u'-' + suffix + QStringLiteral(".png"))));
        dialog->done(QDialog::Rejected);
        dialog->deleteLater();
        QCoreApplication::processEvents();
    });
}

} // namespace quorvane::testing
