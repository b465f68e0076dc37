/*
 * Edits a list of e-mail addresses, shown as chips above an entry field. The editor never alters
 * its own list: adding and removing each build a new list and pass it to the change callback,
 * while the chips stay as the constructor drew them. Typed text goes through one function that
 * normalises, validates and checks for repeats, and its message, if there is one, goes to the
 * message callback. Both callbacks must be set, as they are called unchecked. A small custom
 * layout places the field and its button by the width available.
 */
#include "domain/ui/RecipientsEditor.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

constexpr TextPair kRecipientsTitle{"Recipient emails", "Имейли на получатели"};
// An example of a client's address.
constexpr char kRecipientExample[] = "dispatch@client.com";
// From this width on the Add button stands beside the field, below it otherwise.
constexpr int kSideBySideWidth = 600;
constexpr TextPair kAddRecipient{"Add recipient", "Добави получател"};

// The field and its Add button, beside it from kSideBySideWidth on and right-aligned below it
// otherwise. A layout with a height for each width: the form around it gives the block its room
// in the same pass that places the button, never one pass later.
class RecipientEntryLayout : public QLayout {
public:
    // The margins are zero because arrange uses the whole rectangle and does not subtract any.
    explicit RecipientEntryLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~RecipientEntryLayout() override
    {
        // The layout owns its items and QLayout does not delete them itself. takeAt returns null
        // once the list is empty, which ends the loop.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // Qt walks a layout by counting up until it gets null, so an index out of range must give
    // null.
    QLayoutItem* itemAt(int index) const override { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }
    // The caller owns the item it takes.
    QLayoutItem* takeAt(int index) override { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same arithmetic that places the items, so the height promised and the
    // height used cannot differ. With both items 48 high, width 600 gives 48 and width 599 gives
    // 48 + 8 + 48 = 104.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        if (m_items.size() < 2)
            return {};
        const QSize field = m_items[0]->sizeHint();
        const QSize button = m_items[1]->sizeHint();
        return {field.width() + kGap + button.width(), std::max(field.height(), button.height())};
    }
    QSize minimumSize() const override
    {
        if (m_items.size() < 2)
            return {};
        const QSize field = m_items[0]->minimumSize();
        // The two can stand one above the other, so the wider one sets the minimum width. The
        // height here is that of a single row; heightForWidth adds the second one.
        const QSize button = m_items[1]->sizeHint();
        return {std::max(field.width(), button.width()), std::max(field.height(), button.height())};
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    static constexpr int kGap = 12;
    static constexpr int kLineGap = 8;

    // Computes the height for the width of `rect` and, with `apply`, also moves the items. Item 0
    // must be the field and item 1 the button, which the order of the addWidget calls settles.
    int arrange(const QRect& rect, bool apply) const
    {
        if (m_items.size() < 2)
            return 0;
        const QSize field = m_items[0]->sizeHint();
        const QSize button = m_items[1]->sizeHint();
        if (rect.width() >= kSideBySideWidth) {
            const int height = std::max(field.height(), button.height());
            if (apply) {
                m_items[0]->setGeometry(QRect(rect.x(), rect.y(), rect.width() - kGap - button.width(), height));
                // QRect::right() is x + width - 1, hence the + 1. For a width of 700 and a button
                // of 120 the field takes 0 to 567 and the button starts at 580, leaving the gap of
                // 12.
                m_items[1]->setGeometry(QRect(rect.right() + 1 - button.width(), rect.y(), button.width(), height));
            }
            return height;
        }
        if (apply) {
            m_items[0]->setGeometry(QRect(rect.x(), rect.y(), rect.width(), field.height()));
            // A button wider than the row is cut to the row instead of sticking out on the left.
            const int width = std::min(button.width(), rect.width());
            m_items[1]->setGeometry(QRect(rect.right() + 1 - width, rect.y() + field.height() + kLineGap, width, button.height()));
        }
        return field.height() + kLineGap + button.height();
    }

    QList<QLayoutItem*> m_items;
};

} // namespace

bool isValidEmailAddress(const QString& text)
{
    // At least one character must stand on each side of a dot after the at-sign: "client.com"
    // passes there, "client" and "client." do not. The pattern is static so that it is compiled
    // once.
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_qs);
    const QString address = text.trimmed();
    return !address.isEmpty() && pattern.match(address).hasMatch();
}

RecipientAddition addNotificationRecipient(const QList<QString>& recipients, const QString& input)
{
    // Lower-casing comes before the search for repeats, which compares exactly. An address typed
    // in capitals is thus found, provided the entries already in the list are lower case, as those
    // appended here are.
    const QString address = input.trimmed().toLower();
    if (address.isEmpty())
        return {};
    if (!isValidEmailAddress(address))
        return {std::nullopt, TextPair{"Please enter a valid email", "Моля, въведете валиден имейл"}};
    if (recipients.contains(address))
        return {std::nullopt, TextPair{"Recipient email is already added", "Този имейл вече е добавен"}};
    // Works on a copy, so the caller's list stays as it was until it adopts the result.
    QList<QString> next = recipients;
    next.append(address);
    return {next, std::nullopt};
}

RecipientsEditor::RecipientsEditor(QList<QString> list, std::function<void(const QList<QString>&)> onChanged,
    std::function<void(const QString&)> onMessage, const QColor& fill, QWidget* parent)
    : QWidget(parent), m_recipients(std::move(list)), m_onChanged(std::move(onChanged)), m_onMessage(std::move(onMessage))
{
    setObjectName(u"recipients-editor"_qs);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = plainTextLabel(strings(kRecipientsTitle), this);
    title->setFont(labelFont(parent));
    column->addWidget(title);
    auto* chips = new QHBoxLayout;
    // Reads the member, since the parameter `list` has been moved from by now.
    for (const QString& address : m_recipients) {
        auto* chip = new QFrame(this);
        chip->setObjectName(u"recipient-chip"_qs);
        // The selector names the frame, so the background and the radius do not spread to the
        // label and the button inside.
        chip->setStyleSheet(u"QFrame#recipient-chip { background: %1; border-radius: 12px; }"_qs.arg(
            cssColor(theme.scheme.secondaryContainer)));
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 2, 2, 2);
        chipRow->addWidget(plainTextLabel(address, chip));
        QToolButton* remove = iconToolButton(u"recipient-remove"_qs, materialIcon::close, theme.scheme.onSurfaceVariant,
            QString(), chip);
        // The address is captured by value because the loop variable is gone when the click comes.
        // An address that occurs twice loses both entries with one click.
        connect(remove, &QToolButton::clicked, this, [this, address] {
            QList<QString> next = m_recipients;
            next.removeAll(address);
            m_onChanged(next);
        });
        chipRow->addWidget(remove);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* entry = new QWidget(this);
    entry->setObjectName(u"geofence-email-recipients-input-row"_qs);
    auto* entryLayout = new RecipientEntryLayout(entry);
    m_input = new QLineEdit(entry);
    m_input->setObjectName(u"recipient-input"_qs);
    m_input->setPlaceholderText(QString::fromLatin1(kRecipientExample));
    m_input->setAccessibleName(strings(commonTexts::recipientEmail));
    m_input->setFixedHeight(48);
    m_input->addAction(materialIconOf(materialIcon::alternateEmail, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_input->setStyleSheet(
        u"QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: 6px; }"_qs.arg(
            cssColor(fill), cssColor(subtleBorderColor(parent))));
    connect(m_input, &QLineEdit::returnPressed, this, &RecipientsEditor::add);
    QPushButton* addButton = variantButton(u"recipient-add"_qs, strings(kAddRecipient), "outlined", entry);
    addButton->setIcon(materialIconOf(materialIcon::add, theme.scheme.primary, 18));
    addButton->setFixedHeight(48);
    connect(addButton, &QPushButton::clicked, this, &RecipientsEditor::add);
    // The field goes in first: the layout tells the two apart by position only.
    entryLayout->addWidget(m_input);
    entryLayout->addWidget(addButton);
    column->addWidget(entry);
}

// Runs for both the Enter key and the button. A rejected address stays in the field so the user
// can correct it, and blank input does nothing at all.
void RecipientsEditor::add()
{
    const RecipientAddition result = addNotificationRecipient(m_recipients, m_input->text());
    if (result.message) {
        m_onMessage(AppStrings::of(this)(*result.message));
        return;
    }
    if (!result.recipients)
        return;
    // The field is cleared before the callback, so nothing here touches the editor after the owner
    // has reacted to the new list.
    m_input->clear();
    m_onChanged(*result.recipients);
}

} // namespace quorvane
