/*
 * Ties a line edit and its clear button to the shared search notifier in both directions. Typing
 * leaves through textEdited to the debounced search, and a change in the notifier comes back
 * through a listener that rewrites the input only when the texts differ. QLineEdit::setText emits
 * textChanged but not textEdited, so writing back starts no new search. WorkOrderSearchField adds
 * the icon, colours and placement, and holds the listener until its destructor.
 */
#include "work_orders/lists/ui/WorkOrderSearchField.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/StopCardParts.h"
#include "work_orders/views/WorkOrderSearch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quorvane {


int bindWorkOrderSearchInput(WorkOrderSearchNotifier& search, QLineEdit* input, QToolButton* clear,
    std::function<void()> afterChange)
{
    // textChanged fires only on later changes, so the first visibility is set by hand.
    clear->setVisible(!input->text().isEmpty());
    QObject::connect(input, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    // Only the user's edits search: a text put in from the filters is already theirs.
    QObject::connect(input, &QLineEdit::textEdited, input, [&search](const QString& text) { search.searchWorkOrdersDebounced(text); });
    // clear() emits no textEdited, so the notifier has to be told separately.
    QObject::connect(clear, &QToolButton::clicked, input, [&search, input] {
        input->clear();
        search.applyWorkOrderSearch(QString());
    });
    return search.addListener([&search, input, afterChange = std::move(afterChange)] {
        // The field's own texts are equal already.
        const QString text = search.searchText();
        // Setting an equal text would still move the caret to the end and drop the selection while
        // the user types.
        if (text != input->text()) {
            input->setText(text);
            input->setCursorPosition(int(text.size()));
        }
        if (afterChange)
            afterChange();
    });
}

WorkOrderSearchField::WorkOrderSearchField(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_keep(account.listen(workOrderSearchFiltersProvider)), m_search(account.read(workOrderSearchFiltersProvider))
{
    setObjectName(u"work-order-search-field"_qs);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    m_input = new QLineEdit(m_search.searchText(), this);
    m_input->setObjectName(u"work-order-search-input"_qs);
    // The side margins keep the text clear of the icon and the button, which are children lying
    // over the input.
    m_input->setTextMargins(28, 0, 32, 0);
    layout->addWidget(m_input);
    auto* icon = plainTextLabel(QString(QChar(materialIcon::search)), m_input);
    icon->setFont(QFont(materialIconFamily(), 16));
    icon->setObjectName(u"work-order-search-icon"_qs);
    icon->move(8, 0);
    icon->setFixedHeight(36);
    m_clear = iconToolButton(u"work-order-search-clear"_qs, materialIcon::close, themeOf(this).scheme.onSurfaceVariant,
        QString(), m_input);
    m_listener = bindWorkOrderSearchInput(m_search, m_input, m_clear);
    m_input->installEventFilter(this);
    retranslate();
}

WorkOrderSearchField::~WorkOrderSearchField()
{
    // The listener holds a raw pointer to the input, which the QWidget base destroys after this
    // body, so it is removed first.
    m_search.removeListener(m_listener);
}

void WorkOrderSearchField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_input->setPlaceholderText(strings(kWorkOrderSearchHint));
    m_clear->setToolTip(strings(commonTexts::clearAll));
    // Drawn once, the cross kept the light theme's grey on the dark field.
    m_clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 20));
    restyle(m_input, u"QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 8px 4px; background: %2; color: %3; }"
                     "QLineEdit:focus { border-color: %4; }"_qs.arg(cssColor(theme.scheme.outline),
                         cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), cssColor(theme.scheme.primary)));
    // Placed last, since the padding in the style sheet enters the size hint that placeClear
    // measures.
    placeClear();
}

// With a hint of 36 the button is 28 square and starts at width - 32, which leaves 4 pixels at the
// right end.
void WorkOrderSearchField::placeClear()
{
    const int h = m_input->sizeHint().height();
    m_clear->setFixedSize(h - 8, h - 8);
    m_clear->move(m_input->width() - h + 4, (m_input->height() - m_clear->height()) / 2);
}

bool WorkOrderSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The input is resized by the layout, so its own resize event is watched; the event still goes
    // on to the input.
    if (watched == m_input && event->type() == QEvent::Resize)
        placeClear();
    return QWidget::eventFilter(watched, event);
}

void WorkOrderSearchField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
