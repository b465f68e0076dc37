/*
 * Finds each widget by object name, types fixed amounts and returns once the dialog has closed. A
 * failed assertion leaves only this helper, so the calling test runs on.
 */
#pragma once

// Adds one line to an open note editor the way a user does: "Add item", the line dialog, Submit.

#include "core/tests/ui/UiTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane::testing {

inline void addNoteLine(QWidget* editor, const QString& description = QStringLiteral("Waiting hours"))
{
    click(child<QPushButton>(editor, "noteAddItemButton"));
    // The visibility check skips a dialog from an earlier line that is closed but not yet deleted.
    QDialog* dialog = eventuallyLastChild<QDialog>(editor->window(), "lineItemDialog",
        [](QDialog* d) { return d->isVisible(); });
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(child<QLineEdit>(dialog, "lineItemDescriptionField"), description);
    auto* quantity = child<QLineEdit>(dialog, "lineItemQuantityField");
    // Typing adds to existing text, so any prefilled quantity goes first.
    quantity->clear();
    QTest::keyClicks(quantity, QStringLiteral("2"));
    auto* price = child<QLineEdit>(dialog, "lineItemUnitPriceField");
    price->clear();
    QTest::keyClicks(price, QStringLiteral("35"));
    click(child<QPushButton>(dialog, "lineItemSubmitButton"));
    // The dialog may be deleted on closing; the guarded pointer then turns null, which counts as
    // closed.
    ASSERT_TRUE(eventually([dialog = QPointer<QDialog>(dialog)] { return !dialog || !dialog->isVisible(); }));
}

} // namespace quorvane::testing
