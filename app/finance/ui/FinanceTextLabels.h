#pragma once

// The finance screens' plain, wrapping label with an object name for the tests.

#include "core/ui/TextLabels.h"

#include <QLabel>

namespace quorvane {

inline QLabel* financeLabel(const QString& text, QWidget* parent, const char* name = nullptr, bool wrap = true)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(wrap);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The same named by a text, left unnamed when it is empty.
inline QLabel* financeLabel(const QString& text, QWidget* parent, const QString& name, bool wrap = true)
{
    QLabel* label = plainTextLabel(text, name, parent);
    label->setWordWrap(wrap);
    return label;
}

} // namespace quorvane
