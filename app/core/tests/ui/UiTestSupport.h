#pragma once

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvane::testing {

// A top-level window drawn with the light theme in `language`, shown at `size`.
inline std::unique_ptr<QWidget> makeWindow(QSize size = QSize(1024, 768), Language language = Language::english)
{
    auto window = std::make_unique<QWidget>();
    buildLightTheme().applyTo(window.get());
    AppStrings::setScope(window.get(), language);
    window->resize(size);
    return window;
}

template<typename T = QWidget>
T* child(const QObject* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no child named " << name;
    return found;
}

// Processes events until `predicate` holds; false after `timeoutMs` (a safety net only).
template<typename Predicate>
bool eventually(Predicate predicate, int timeoutMs = 5000)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

inline void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

} // namespace quorvane::testing
