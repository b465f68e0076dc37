/*
 * Looks up section titles, ties a line edit to an optional form value, and makes a message
 * callback. The edit and its provider update each other, with the subscription handed to the
 * caller's list. Edit and page are held through QPointer, so late callbacks do nothing.
 */
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MessageHost.h"
#include "core/ui/CompactBlocks.h"

#include <QLineEdit>
#include <QPointer>

namespace quorvane {

const SectionText& sectionText(const QString& key, bool forwarder)
{
    // Answered before the loop, as kSections has no customer entry and would give the first
    // section instead.
    if (key == u"customer")
        return forwarder ? kCustomerForwarded : kCustomerOwn;
    for (const SectionText& s : kSections) {
        if (key == QLatin1String(s.key))
            return s;
    }
    return kSections[0];
}

// A line edit that shows and edits one optional text of the form; plain text only.
QLineEdit* boundText(ProviderContainer& account, const EditorValueProvider<std::optional<QString>>& provider,
    const QString& objectName, const QString& placeholder, QWidget* parent,
    std::vector<std::unique_ptr<ProviderSubscription>>& keep)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setStyleSheet(editorInputDecoration(parent));
    edit->setText(account.read(provider).value_or(QString()));
    QPointer<QLineEdit> guard(edit);
    // textEdited fires for the user's typing but not for setText, so the listener's write below
    // cannot loop back. Account and provider are captured by reference and must outlive the edit
    // and the subscription.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&account, &provider](const QString& text) {
        account.set(provider, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    keep.push_back(account.listen(provider, [guard, &account, &provider] {
        if (!guard)
            return;
        const QString text = account.read(provider).value_or(QString());
        // After typing, the texts already match; skipping setText then keeps the cursor from
        // jumping to the end.
        if (guard->text() != text)
            guard->setText(text);
    }));
    return edit;
}

// Messages of the page while it is there; later ones are dropped.
std::function<void(const QString& text, bool error)> messagesOf(QWidget* page)
{
    return [guard = QPointer<QWidget>(page)](const QString& text, bool error) {
        if (!guard)
            return;
        if (error)
            showErrorSnackMessage(guard.data(), text);
        else
            showSnackMessage(guard.data(), text);
    };
}

} // namespace quorvane
