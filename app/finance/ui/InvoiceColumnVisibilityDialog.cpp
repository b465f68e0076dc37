/*
 * Shows one check box per invoice table column and keeps the set of hidden column ids in step with
 * them. A click changes the preference, the preference reports the change, and follow() then sets
 * every box from it, so changes made elsewhere show up too. The set names what is hidden, so a
 * checked box means its id is absent. The dialog only refers to the preference, which has to
 * outlive it.
 */
#include "finance/ui/InvoiceColumnVisibilityDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TableColumnPreferences.h"
#include "core/ui/TableSettings.h"
#include "finance/editor/InvoiceLabels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace columnTexts {
constexpr TextPair title{"Column Visibility", "Видимост на колони"};
constexpr TextPair showAll{"Show All", "Покажи всички"};
} // namespace columnTexts
} // namespace

void toggleInvoiceColumnVisibility(HiddenColumnsPreference& hidden, const QString& columnId)
{
    // Works on a copy and stores it whole. remove() tells whether the id was there: {"dueDate"}
    // toggled with "dueDate" becomes empty, and toggled once more holds it again.
    QSet<QString> next = hidden.value();
    if (!next.remove(columnId))
        next.insert(columnId);
    hidden.update(std::move(next));
}

void showAllInvoiceColumns(HiddenColumnsPreference& hidden)
{
    // An empty hidden set is what "all columns visible" means.
    hidden.update({});
}

InvoiceColumnVisibilityDialog::InvoiceColumnVisibilityDialog(HiddenColumnsPreference& hidden, QWidget* parent)
    : QDialog(parent), m_hidden(hidden)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(u"invoiceColumnVisibilityDialog"_s);
    setWindowTitle(strings(columnTexts::title));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(strings(columnTexts::title), this);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(300);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    for (const InvoiceTableColumn& entry : invoiceTableColumnLabel(strings.language())) {
        auto* box = new QCheckBox(entry.title, list);
        // follow() cuts the column id back out of this name, so the prefix has to be the same in
        // both places.
        box->setObjectName(u"columnVisible_"_s + entry.id);
        // clicked is sent for the user's action and not for setChecked(), so follow() can set the
        // boxes without toggling the preference again.
        connect(box, &QCheckBox::clicked, this, [this, id = entry.id] { toggleInvoiceColumnVisibility(m_hidden, id); });
        rows->addWidget(box);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* showAll = new QPushButton(strings(columnTexts::showAll), this);
    showAll->setObjectName(u"columnVisibilityShowAll"_s);
    showAll->setFlat(true);
    connect(showAll, &QPushButton::clicked, this, [this] { showAllInvoiceColumns(m_hidden); });
    auto* close = new QPushButton(strings(commonTexts::close), this);
    close->setObjectName(u"columnVisibilityClose"_s);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(showAll);
    footer->addWidget(close);
    column->addLayout(footer);
    // Connecting delivers no current value, hence the direct follow() for the first state of the
    // boxes.
    connect(&m_hidden, &TableSettingHolder::changed, this, &InvoiceColumnVisibilityDialog::follow);
    follow();
    // As tall as its boxes; a short screen holds it and the list scrolls.
    resize(340, heightShowingAllOf(this, scroll));
}

void InvoiceColumnVisibilityDialog::follow()
{
    // Finds check boxes at any depth of the dialog, so one added for another purpose would be
    // treated as a column too. "columnVisible_dueDate" yields "dueDate", and its box is checked
    // when the hidden set lacks that id.
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        const QString id = box->objectName().mid(QStringLiteral("columnVisible_").size());
        box->setChecked(!m_hidden.value().contains(id));
    }
}

InvoiceColumnVisibilityDialog* showInvoiceColumnVisibilityDialog(QWidget* context, HiddenColumnsPreference& hidden)
{
    auto* dialog = new InvoiceColumnVisibilityDialog(hidden, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace quorvane
