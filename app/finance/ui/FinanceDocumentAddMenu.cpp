#include "finance/ui/FinanceDocumentAddMenu.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QMenu>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {


struct Entry {
    NewFinanceDocumentAction action;
    TextPair label;
    char16_t icon;
    const char* name;
};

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
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setObjectName(u"invoiceAddButton"_s);
    setIcon(materialIconOf(materialIcon::add, theme.scheme.primary, 20));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button itself does nothing: a press opens the menu. Its outline is the button; the
    // style's arrow in the corner would sit on the rounded border.
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(u"QToolButton#invoiceAddButton { border: 1px solid %1; border-radius: 16px; padding: 4px 12px; }"
                  " QToolButton#invoiceAddButton::menu-indicator { image: none; width: 0; }"_s
                      .arg(theme.scheme.outlineVariant.name()));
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
    setMenu(menu);
    retranslate(strings);
}

void FinanceDocumentAddMenu::changeEvent(QEvent* event)
{
    // A form made once (the compact list) keeps this button across a change of language.
    if (event->type() == QEvent::LanguageChange)
        retranslate(AppStrings::of(this));
    QToolButton::changeEvent(event);
}

void FinanceDocumentAddMenu::retranslate(const AppStrings& strings)
{
    setText(strings(commonTexts::add));
    for (const Entry& entry : kEntries)
        if (QAction* item = menu()->findChild<QAction*>(QString::fromLatin1(entry.name)))
            item->setText(strings(entry.label));
}

} // namespace quorvane
