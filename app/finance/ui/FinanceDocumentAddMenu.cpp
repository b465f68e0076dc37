/*
 * Builds a tool button whose menu is filled from one fixed table, kEntries, filtered by what the
 * caller offers. The constructor creates the actions without text and setTexts then labels them,
 * finding each by its object name; a language change runs setTexts again. Picking an action passes
 * its enum value to the caller's callback.
 */
#include "finance/ui/FinanceDocumentAddMenu.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The drop-down arrow after the text: its width and its gap to the text.
constexpr int kArrowWidth = 8;
// Both the style sheet's right padding and paintEvent rely on these sizes, so the text and the
// arrow keep clear of each other.
constexpr int kArrowGap = 6;

struct Entry {
    NewFinanceDocumentAction action;
    TextPair label;
    char16_t icon;
    const char* name;
};

// The menu follows this order, not that of the offered list, and a value offered twice still gives
// one entry. Names must differ, since setTexts finds the actions by them.
constexpr Entry kEntries[] = {
    {NewFinanceDocumentAction::invoice, {"Invoice", "Фактура"}, materialIcon::receipt, "addMenu_invoice"},
    {NewFinanceDocumentAction::note, {"Note", "Бележка"}, materialIcon::note, "addMenu_note"},
    {NewFinanceDocumentAction::bulkInvoiceImport, {"Bulk Import Invoices", "Групов импорт на фактури"},
        materialIcon::libraryAdd, "addMenu_bulk_import"},
    {NewFinanceDocumentAction::eurowagImport, {"Import Eurowag", "Импорт от Eurowag"}, materialIcon::localShipping,
        "addMenu_eurowag"},
};

} // namespace

FinanceDocumentAddMenu::FinanceDocumentAddMenu(QList<NewFinanceDocumentAction> offered,
    std::function<void(NewFinanceDocumentAction)> chosen, QWidget* parent)
    : QToolButton(parent)
{
    const AppTheme& theme = themeOf(parent ? parent : this);
    setObjectName(u"invoiceAddButton"_s);
    setIcon(materialIconOf(materialIcon::add, theme.scheme.primary, 20));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button itself does nothing: a press opens the menu. Its outline is the button; the
    // small arrow that says so stands after the text, inside the rounded border (the style's own
    // place for it, the lower corner, would sit on the border).
    setPopupMode(QToolButton::InstantPopup);
    // The right padding is 12 + 8 + 6 = 26: the edge margin, the arrow and its gap. The style's
    // own indicator is switched off because paintEvent draws one.
    setStyleSheet(u"QToolButton#invoiceAddButton { border: 1px solid %1; border-radius: 16px; padding: 4px %2px 4px 12px; }"
                  " QToolButton#invoiceAddButton::menu-indicator { image: none; width: 0; }"_s
                      .arg(theme.scheme.outlineVariant.name())
                      .arg(12 + kArrowWidth + kArrowGap));
    auto* menu = new QMenu(this);
    menu->setObjectName(u"invoiceAddMenu"_s);
    for (const Entry& entry : kEntries) {
        if (!offered.contains(entry.action))
            continue;
        QAction* item = menu->addAction(materialIconOf(entry.icon, theme.scheme.onSurface, 20), QString());
        item->setObjectName(QString::fromLatin1(entry.name));
        connect(item, &QAction::triggered, this, [chosen, action = entry.action] {
            if (chosen)
                chosen(action);
        });
    }
    // The menu has to be set before setTexts, which reaches the actions through menu().
    setMenu(menu);
    setTexts();
}

void FinanceDocumentAddMenu::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTexts();
}

void FinanceDocumentAddMenu::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the arrow lies over the finished button.
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // In a button 100 wide and 32 high, right is 88 and top is 16 - 2 = 14. The corners are (80,
    // 14), (88, 14) and (84, 18), a triangle centred on the middle height of 16.
    const qreal right = width() - 12.0;
    const qreal top = height() / 2.0 - kArrowWidth / 4.0;
    const QPointF arrow[] = {{right - kArrowWidth, top}, {right, top}, {right - kArrowWidth / 2.0, top + kArrowWidth / 2.0}};
    painter.drawPolygon(arrow, 3);
}

void FinanceDocumentAddMenu::setTexts()
{
    const AppStrings& strings = AppStrings::of(this);
    setText(strings(commonTexts::add));
    for (const Entry& entry : kEntries) {
        // An entry that was not offered has no action, so the search finds nothing and it is
        // skipped.
        if (QAction* item = menu()->findChild<QAction*>(QString::fromLatin1(entry.name)))
            item->setText(strings(entry.label));
    }
}

} // namespace quorvane
