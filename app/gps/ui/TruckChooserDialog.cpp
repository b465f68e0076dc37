/*
 * Lets the user search a fixed list of trucks and pick one with a click. refill() is the single
 * place that sets the texts, the icon and the rows; it runs at the end of construction, on each
 * change of the search text and on a change of language or theme. A click stores the truck and
 * accepts the dialog, while cancelling leaves the choice empty. showTruckChooser() wraps this in a
 * coroutine that opens the dialog, waits, and hands the choice back.
 */
#include "gps/ui/TruckChooserDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/GpsUiTexts.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;


TruckChooserDialog::TruckChooserDialog(QList<Truck> trucks, QString initialQuery, QWidget* parent)
    : QDialog(parent), m_trucks(std::move(trucks))
{
    setObjectName(u"truckChooserDialog"_s);
    auto* column = new QVBoxLayout(this);
    m_search = new QLineEdit(initialQuery, this);
    m_search->setObjectName(u"truckChooserSearch"_s);
    m_search->setClearButtonEnabled(true);
    // Connected after the initial query is already in the field, so refill() can't run before the
    // list, the label and the button below exist.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    column->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"truckChooserList"_s);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A row carries only the truck's id; the full record is looked up in m_trucks, which still
        // holds the trucks the query has filtered out. If two trucks shared an id, the later one
        // would be taken.
        const QString id = item->data(Qt::UserRole).toString();
        for (const Truck& truck : std::as_const(m_trucks))
            if (truck.id == id)
                m_chosen = truck;
        accept();
    });
    column->addWidget(m_list, 1);
    m_empty = plainTextLabel(QString(), u"truckChooserEmpty"_s, this);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"truckChooserCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    setFixedWidth(420);
    resize(420, 520);
    refill();
}

void TruckChooserDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_list is null until the constructor has made it, and refill() needs the child widgets.
    if (m_list && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refill();
}

// Rebuilds the rows from scratch, so a selection or scroll position in the list doesn't survive a
// change of the query, language or theme.
void TruckChooserDialog::refill()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(truckChooserTexts::chooseTruck));
    m_search->setPlaceholderText(s(commonTexts::searchTrucks));
    // One search icon, drawn again in the theme's colour.
    if (!m_searchIcon)
        m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_searchIcon->setIcon(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18));
    m_cancel->setText(s(commonTexts::cancel));
    const QString query = m_search->text().trimmed().toLower();
    m_list->clear();
    for (const Truck& truck : std::as_const(m_trucks)) {
        // The query must occur as one run of characters: "CB1234AB", "Volvo" and "FH" give
        // "cb1234ab volvo fh", which "volvo fh" matches and "fh volvo" doesn't. An empty query
        // keeps each truck.
        const QString haystack = (truck.plateNumber + u' ' + truck.make.value_or(QString()) + u' ' + truck.model.value_or(QString())).toLower();
        if (!query.isEmpty() && !haystack.contains(query))
            continue;
        // Missing or blank parts are left out, and without make and model the row is the plate
        // alone, with no empty second line.
        QStringList subtitle;
        for (const std::optional<QString>& part : {truck.make, truck.model})
            if (part && !part->trimmed().isEmpty())
                subtitle.append(part->trimmed());
        auto* item = new QListWidgetItem(subtitle.isEmpty() ? truck.plateNumber : truck.plateNumber + u'\n' + subtitle.join(u' '));
        item->setData(Qt::UserRole, truck.id);
        m_list->addItem(item);
    }
    setLabelText(m_empty, s(commonTexts::noTrucksMatch));
    // The list and the label have the same stretch and are never shown together, so the message
    // takes over the list's place.
    m_empty->setVisible(m_list->count() == 0);
    m_list->setVisible(m_list->count() > 0);
}

// Takes its arguments by value because the coroutine outlives the caller's expression. The result
// is empty when the dialog closes without a click on a truck.
QCoro::Task<std::optional<Truck>> showTruckChooser(QWidget* context, QList<Truck> trucks, QString initialQuery)
{
    auto* dialog = new TruckChooserDialog(std::move(trucks), std::move(initialQuery), context);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    // Copied out before the dialog is released, since chosen() returns a reference into it.
    // deleteLater() waits for the event loop, so code of the dialog that may still be on the stack
    // can finish.
    const std::optional<Truck> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quorvane
