#pragma once

// What the recurring dialogs share: plain-text labels, and the stack of a list's states
// (loading, failed, empty, the rows) following a provider's value.

#include "core/runtime/AsyncValue.h"
#include "core/ui/ThemeAccess.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QLabel>
#include <QLayout>
#include <QList>
#include <QStackedWidget>
#include <QString>

namespace quorvane::recurringParts {

// Data from the backend is drawn as plain text.
inline QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent, bool wrap = true)
{
    return financeLabel(text, parent, name, wrap);
}

// Text in the theme's error colour.
inline void useErrorColour(QWidget* widget, const QWidget* themed)
{
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(themed).scheme.error)));
}

inline void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// The stack's pages are loading (0), failed (1), empty (2) and the list (3). Shows the page of
// `state`; gives the loaded rows when there are any, with `rows` emptied for them and the list
// page hidden until the caller has added them and shows it (page 3): rows added to a shown page
// would only appear after the next event.
template <typename T>
const QList<T>* showListState(QStackedWidget* states, const AsyncValue<QList<T>>& state, QLayout* rows)
{
    if (state.isLoading()) {
        states->setCurrentIndex(0);
        return nullptr;
    }
    if (state.hasError()) {
        states->setCurrentIndex(1);
        return nullptr;
    }
    if (state.value().isEmpty()) {
        states->setCurrentIndex(2);
        return nullptr;
    }
    states->setCurrentIndex(2);
    clearLayout(rows);
    return &state.value();
}

} // namespace quorvane::recurringParts
