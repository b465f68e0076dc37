/*
 * Shows the stored truck choice on a chip and runs the modal list that changes it.
 * pickDashboardTruck() opens the dialog, waits for it to finish and gives back one of three
 * answers: none for a dismissal, the empty text for all trucks, or a truck's id. A tapped row
 * stores its answer before it accepts the dialog, so the waiting coroutine can read it afterwards.
 * The chip keeps neither the truck nor the fleet, so its owner has to call setChoice() again when
 * the choice, the fleet, the language or the theme changes.
 */
#include "insights/ui/FinanceTruckFilter.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/finance/FinanceDashboardRules.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

namespace quorvane {

namespace {
// The widest the chip's text may get, in pixels; icon and padding come on top of it.
constexpr int kChipTextWidth = 160;
} // namespace

DashboardTruckChip::DashboardTruckChip(QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("financeTruckChip"));
    setCursor(Qt::PointingHandCursor);
    setChoice(std::nullopt, {});
}

void DashboardTruckChip::setChoice(const std::optional<QString>& truckId, const QList<Truck>& fleet)
{
    const AppStrings& strings = AppStrings::of(this);
    const DashboardTruckChipText chip = dashboardTruckChipText(truckId, fleet, strings.language());
    // One line, cut with an ellipsis: a stored id is long.
    setText(fontMetrics().elidedText(chip.text, Qt::ElideRight, kChipTextWidth));
    // The tooltip keeps the whole text, as the button's own may be cut.
    setToolTip(chip.text);
    setProperty("highlighted", chip.highlighted);
    const AppTheme& theme = themeOf(this);
    const QColor colour = chip.highlighted ? theme.scheme.primary : theme.scheme.onSurface;
    const QColor icon = chip.highlighted ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
    const QColor border = chip.highlighted ? theme.scheme.primary : theme.scheme.outlineVariant;
    // The icon is painted in its colour, which the style sheet's text colour does not reach, so it
    // is made again with each choice.
    setIcon(materialIconOf(materialIcon::localShipping, icon, 18));
    setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 8px; padding: 6px 12px; "
                                 "background: transparent; }")
                      .arg(cssColor(colour), cssColor(border)));
}

// The frame of the dialog is built once here without texts. setTexts() and fill() come last
// because they use the labels, the search field and the list made before them.
DashboardTruckPickerDialog::DashboardTruckPickerDialog(QList<Truck> trucks, std::optional<QString> selected, QWidget* parent)
    : QDialog(parent), m_trucks(std::move(trucks)), m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("financeTruckPicker"));
    resize(380, 430);
    auto* column = new QVBoxLayout(this);
    m_title = plainTextLabel(QString(), u"financeTruckPickerTitle"_qs, this);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    column->addWidget(m_title);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("financeTruckSearch"));
    column->addWidget(m_search);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent: setWidget() below hands it to the scroll area. Its layout has to be
    // in place before that call for the rows to show.
    m_listHost = new QWidget;
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_listHost);
    column->addWidget(scroll, 1);
    m_cancel = variantButton(u"financeTruckPickerCancel"_qs, QString(), "text", this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_search, &QLineEdit::textChanged, this, [this] { fill(); });
    setTexts();
    fill();
}

// A new language needs both calls: setTexts() covers the fixed labels, while the rows carry texts
// of their own and are rebuilt. The typed search stays, since the field itself is kept.
void DashboardTruckPickerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setTexts();
        fill();
    }
}

void DashboardTruckPickerDialog::setTexts()
{
    const AppStrings& strings = AppStrings::of(this);
    setWindowTitle(strings(commonTexts::selectTrucks));
    m_title->setText(strings(commonTexts::selectTrucks));
    m_search->setPlaceholderText(strings(commonTexts::searchTrucks));
    m_cancel->setText(strings(commonTexts::cancel));
}

void DashboardTruckPickerDialog::fill()
{
    clearLayoutNow(m_list);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Captures by reference, so it may be used only within this call. The click handler outlives
    // the call and therefore holds its own copy of the result.
    const auto tile = [&](const QString& name, char16_t icon, const QString& title, const QString& subtitle, bool chosen,
                          QString result) {
        auto* button = new QPushButton(m_listHost);
        button->setObjectName(name);
        button->setFlat(true);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(8, 6, 8, 6);
        auto* glyph = new MaterialIconLabel(icon, 22, button);
        glyph->setColor(chosen ? theme.scheme.primary : theme.scheme.onSurfaceVariant);
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->addWidget(plainTextLabel(title, name + u"Title"_qs, button));
        if (!subtitle.isEmpty())
            texts->addWidget(plainTextLabel(subtitle, name + u"Subtitle"_qs, button));
        row->addLayout(texts, 1);
        if (chosen) {
            auto* check = new MaterialIconLabel(materialIcon::check, 20, button);
            check->setObjectName(name + u"Check"_qs);
            check->setColor(theme.scheme.primary);
            row->addWidget(check);
        }
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it, so the room for one or two lines is set by hand.
        button->setMinimumHeight(subtitle.isEmpty() ? 40 : 52);
        // The choice is stored first: accept() finishes the dialog, and whoever waits for it then
        // reads choice().
        connect(button, &QPushButton::clicked, this, [this, result] {
            m_choice = result;
            accept();
        });
        m_list->addWidget(button);
    };
    // Stays in the list whatever is searched. Its empty result still counts as a choice, which
    // keeps "all trucks" apart from a dismissed dialog.
    tile(u"financeTruckAll"_qs, materialIcon::allInclusive, strings(commonTexts::allTrucks), QString(), !m_selected, QString());
    auto* divider = new QFrame(m_listHost);
    divider->setFrameShape(QFrame::HLine);
    m_list->addWidget(divider);
    const QList<Truck> shown = trucksMatching(m_trucks, m_search->text());
    if (shown.isEmpty()) {
        QLabel* none = plainTextLabel(strings(commonTexts::noTrucksFound), u"financeTrucksNone"_qs, m_listHost);
        none->setAlignment(Qt::AlignCenter);
        m_list->addWidget(none, 1);
    }
    // With no selection the comparison fails for each truck and "All Trucks" carries the check
    // mark; a stored id that the fleet no longer has marks no row at all.
    for (const Truck& truck : shown)
        tile(u"financeTruck_"_qs + truck.id, materialIcon::localShipping, truck.plateNumber, truckMakeAndModel(truck),
            m_selected == truck.id, truck.id);
    m_list->addStretch(1);
}

QCoro::Task<std::optional<QString>> pickDashboardTruck(QWidget* context, QList<Truck> trucks, std::optional<QString> selected)
{
    // A guarded pointer, since the dialog deletes itself on close and also goes with its parent if
    // `context` is destroyed during the wait.
    QPointer<DashboardTruckPickerDialog> dialog = new DashboardTruckPickerDialog(std::move(trucks), std::move(selected), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int result = co_await std::move(waiting);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->choice();
}

} // namespace quorvane
