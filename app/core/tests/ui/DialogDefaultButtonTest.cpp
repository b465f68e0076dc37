// Enter in a dialog's field confirms it: the filled button is the default, Cancel never is.

#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane {
namespace {

// A dialog with a field and the footer `addFooter` builds into its layout.
std::unique_ptr<QDialog> dialogWith(const std::function<void(QDialog*, QVBoxLayout*)>& addFooter)
{
    // The returned pointer owns the dialog, and the dialog owns the layout and field through Qt's
    // parent links, so the raw pointers here are never deleted by hand.
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog.get());
    auto* field = new QLineEdit(dialog.get());
    field->setObjectName(QStringLiteral("field"));
    layout->addWidget(field);
    addFooter(dialog.get(), layout);
    return dialog;
}

// A footer as the forms build it by hand: the secondary buttons first, the filled one last.
std::function<void(QDialog*, QVBoxLayout*)> handMadeFooter(const char* secondaryVariant)
{
    // The lambda copies only the pointer, so the variant's text must outlive the returned
    // function; the string literals passed below do.
    return [secondaryVariant](QDialog* dialog, QVBoxLayout* layout) {
        auto* footer = new QHBoxLayout;
        // Cancel is created before Save on purpose: with no explicit default, QDialog may promote
        // the first auto-default button it meets, which would be this one.
        auto* cancel = variantButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), secondaryVariant, dialog);
        auto* save = variantButton(QStringLiteral("accept"), QStringLiteral("Save"), "filled", dialog);
        footer->addWidget(cancel);
        footer->addWidget(save);
        layout->addLayout(footer);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    };
}

TEST(DialogDefaultButton, EnterInAFieldConfirms)
{
    const struct {
        const char* name;
        std::function<void(QDialog*, QVBoxLayout*)> footer;
    } cases[] = {
        {"the kit's footer", [](QDialog* dialog, QVBoxLayout* layout) {
             addDialogFooter(dialog, layout, QStringLiteral("cancel"), QStringLiteral("Cancel"), QStringLiteral("accept"),
                             QStringLiteral("Save"));
         }},
        {"Cancel as a text button, then Save", handMadeFooter("text")},
        {"Cancel as an outlined button, then Save", handMadeFooter("outlined")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = dialogWith(c.footer);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // open() returns at once, where exec() would block in its own event loop before any key
        // could be sent.
        dialog->open();
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("typed"));
        // The line edit leaves Return unaccepted, so the key travels up to the dialog, which
        // clicks its default button.
        QTest::keyClick(field, Qt::Key_Return);
        // Stops here if the dialog did not finish, since front() on an empty spy is undefined.
        ASSERT_EQ(finished.size(), 1);
        // The first front() is the emission, the second its result argument: 1 through Save, 0 had
        // Cancel been clicked.
        EXPECT_EQ(finished.front().front().toInt(), int(QDialog::Accepted));
        EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->isDefault());
        EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("accept"))->isDefault());
    }
}

} // namespace
} // namespace quorvane
