/*
 * Narrows a list of text values by a search, lets the user tick them in a window-sized dialog, and
 * shows the ticked set as one line in a clickable row. The row passes its options and set to the
 * picker by value, so ticks made there touch the row only after the dialog was accepted. The row
 * then stores the set, redraws and calls its callback. Ticks live in a set of texts rather than in
 * the list items, because the items are rebuilt on every change of the search.
 */
#include "core/ui/MultiValueFilterField.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WholeRowTicks.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
namespace multiValueFilterFieldTexts {
constexpr TextPair anyValue{"Any value", "Всички стойности"};
constexpr TextPair clearPrefix{"Clear ", "Изчисти "};
constexpr TextPair searchValues{"Search values", "Търсене в стойностите"};
} // namespace multiValueFilterFieldTexts
} // namespace

QStringList multiValueMatches(const QStringList& options, const QString& search)
{
    // Trimming comes before the empty test, so a search of spaces alone keeps all options. " Ab "
    // becomes "ab" and finds "Cable".
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return options;
    QStringList matches;
    for (const QString& option : options) {
        if (option.toLower().contains(needle))
            matches.append(option);
    }
    return matches;
}

// The options and ticks are stored first, because the fill() at the end builds the items from
// them. A chosen value that is not among the options gets no row but stays in the set, so chosen()
// still returns it.
MultiValueChecklist::MultiValueChecklist(const QString& namePrefix, QStringList options, QSet<QString> chosen, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_chosen(std::move(chosen))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(namePrefix + QStringLiteral("Search"));
    m_search->addAction(materialIconOf(materialIcon::search, themeOf(parent ? parent : this).scheme.onSurfaceVariant, 18),
                        QLineEdit::LeadingPosition);
    m_layout->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(namePrefix + QStringLiteral("List"));
    tickWholeRows(m_list);
    m_layout->addWidget(m_list, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this] { fill(); });
    // itemChanged also fires for changes made by code. In fill(), setFlags raises it while the
    // item has no check state yet, which would read as unticked and drop the value from m_chosen
    // before its tick is restored; m_filling keeps that out.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling)
            return;
        if (item->checkState() == Qt::Checked)
            m_chosen.insert(item->text());
        else
            m_chosen.remove(item->text());
        emit chosenChanged();
    });
    fill();
}

// Leaves m_chosen as it is: a ticked value missing from the new options is kept and shows its tick
// again once an option with that text returns.
void MultiValueChecklist::setOptions(QStringList options)
{
    m_options = std::move(options);
    fill();
}

// Refills before the signal, so a listener finds the rows and chosen() in agreement. The signal
// comes even when the set is the same as before.
void MultiValueChecklist::setChosen(QSet<QString> chosen)
{
    m_chosen = std::move(chosen);
    fill();
    emit chosenChanged();
}

void MultiValueChecklist::setSearchHint(const QString& hint)
{
    m_search->setPlaceholderText(hint);
}

void MultiValueChecklist::addBelowSearch(QWidget* widget)
{
    // Inserting at the list's own index pushes the list down by one, so widgets added in turn
    // stand in the order of the calls.
    m_layout->insertWidget(m_layout->indexOf(m_list), widget);
}

// Rebuilds the rows for the current search from m_options and m_chosen. It leaves m_chosen alone,
// which is how ticks on hidden options survive a search.
void MultiValueChecklist::fill()
{
    m_shown = multiValueMatches(m_options, m_search->text());
    m_filling = true;
    m_list->clear();
    for (const QString& option : std::as_const(m_shown)) {
        auto* item = new QListWidgetItem(option, m_list);
        // Without ItemIsSelectable a row can be ticked but not selected, so no highlight competes
        // with the check boxes.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_chosen.contains(option) ? Qt::Checked : Qt::Unchecked);
    }
    // Reset before shownChanged, so that a tick changed by a listener of that signal is recorded.
    m_filling = false;
    emit shownChanged();
}

// Whatever comes from `context` is read before the co_await; afterwards only the result code and
// the shared set are used, so the dialog may be gone by then. If the window is destroyed while the
// picker is open, AwaitedGone passes on to the caller.
QCoro::Task<std::optional<QSet<QString>>> showMultiValuePicker(QWidget* context, QString title, QStringList options,
                                                               QSet<QString> chosen)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    QWidget* window = context->window();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("multiValuePicker"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    // A page over the whole window, as the narrow layouts show their pickers.
    dialog->setGeometry(window->geometry());
    auto* layout = new QVBoxLayout(dialog);
    auto* bar = new QHBoxLayout;
    auto* back = new QToolButton(dialog);
    back->setObjectName(QStringLiteral("multiValuePickerClose"));
    back->setAutoRaise(true);
    back->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
    QLabel* heading = plainTextLabel(title, dialog);
    heading->setObjectName(QStringLiteral("multiValuePickerTitle"));
    heading->setFont(theme.font(TextStyleRole::titleLarge));
    auto* apply = variantButton(QStringLiteral("multiValuePickerApply"), strings(commonTexts::apply), "text", dialog);
    bar->addWidget(back);
    bar->addWidget(heading, 1);
    bar->addWidget(apply);
    layout->addLayout(bar);
    auto* values = new MultiValueChecklist(QStringLiteral("multiValuePicker"), std::move(options), std::move(chosen), dialog);
    values->setSearchHint(strings(multiValueFilterFieldTexts::searchValues));
    layout->addWidget(values, 1);
    // What Apply gives: read before the dialog, which deletes itself on closing, is gone.
    auto ticked = std::make_shared<QSet<QString>>(values->chosen());
    // The copy made above serves an Apply without any tick; from then on each change refreshes it.
    // Starting from {A}, ticking B stores {A, B}, and that is what an accepted dialog returns.
    QObject::connect(values, &MultiValueChecklist::chosenChanged, dialog, [values, ticked] { *ticked = values->chosen(); });
    QObject::connect(back, &QToolButton::clicked, dialog, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, dialog, &QDialog::accept);
    values->searchField()->setFocus();
    const int result = co_await openAndAwait(dialog);
    // None and an empty set differ: none leaves the caller's filter alone, while Apply with
    // nothing ticked returns an empty set, which clears it.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *ticked;
}

MultiValueFilterField::MultiValueFilterField(const QString& objectName, char16_t icon, QString label, QStringList options,
                                         QSet<QString> chosen, std::function<void(QSet<QString>)> onChanged, QWidget* parent)
    : QFrame(parent), m_label(std::move(label)), m_options(std::move(options)), m_chosen(std::move(chosen)),
      m_onChanged(std::move(onChanged))
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 4, 6);
    layout->addWidget(new MaterialIconLabel(icon, 22, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = plainTextLabel(m_label, this);
    m_title->setObjectName(objectName + QStringLiteral("Label"));
    m_subtitle = plainTextLabel(QString(), this);
    m_subtitle->setObjectName(objectName + QStringLiteral("Values"));
    // Ignoring the labels' width hints keeps a long line of values from widening the row; elide()
    // cuts the line to the width the layout gives.
    for (QLabel* text : {m_title, m_subtitle}) {
        text->setMinimumWidth(1);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(objectName + QStringLiteral("Clear"));
    m_clear->setAutoRaise(true);
    // setChosen() does not report, so the empty set is passed to the callback here.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        setChosen({});
        if (m_onChanged)
            m_onChanged({});
    });
    layout->addWidget(m_clear);
    m_chevron = new QLabel(this);
    layout->addWidget(m_chevron);
    refresh();
}

// The refresh is needed for the clear button's tooltip, which contains the label.
void MultiValueFilterField::setLabel(QString label)
{
    m_label = std::move(label);
    m_title->setText(m_label);
    refresh();
}

void MultiValueFilterField::setChosen(QSet<QString> chosen)
{
    m_chosen = std::move(chosen);
    refresh();
}

// The row can be destroyed while the picker is open, so `self` is tested before any member is
// used. The new set is stored before the callback runs, so a callback that reads chosen() gets the
// new values.
QCoro::Task<void> MultiValueFilterField::pick()
{
    QPointer<MultiValueFilterField> self(this);
    std::optional<QSet<QString>> picked = co_await showMultiValuePicker(this, m_label, m_options, m_chosen);
    if (!self || !picked)
        co_return;
    setChosen(*picked);
    if (m_onChanged)
        m_onChanged(*picked);
}

// Only a left release inside the row counts: dragging out of it before letting go opens nothing.
void MultiValueFilterField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        startOwnedTask(this, QStringLiteral("multiValuePick"), [this] { return pick(); });
    QFrame::mouseReleaseEvent(event);
}

// The texts and the icon colours are set by hand in refresh(), so a new language or palette needs
// another run of it.
void MultiValueFilterField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QFrame::changeEvent(event);
}

void MultiValueFilterField::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elide();
}

// Cuts from m_line, not from the text shown, so a row that grows gets its values back. A label 0
// or 1 px wide gives no useful measure and 240 is taken instead; one of 180 px is cut to 180.
void MultiValueFilterField::elide()
{
    const int width = m_subtitle->width() > 1 ? m_subtitle->width() : 240;
    m_subtitle->setText(m_subtitle->fontMetrics().elidedText(m_line, Qt::ElideRight, width));
}

void MultiValueFilterField::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The sort goes by character code, so {"zinc", "Beta", "Alpha"} reads "Alpha, Beta, zinc" and
    // "Zinc" would come before "alpha".
    QStringList values(m_chosen.begin(), m_chosen.end());
    std::sort(values.begin(), values.end()); // a set has no order of its own: keep the line stable
    const QString line = values.isEmpty() ? strings(multiValueFilterFieldTexts::anyValue) : values.join(QStringLiteral(", "));
    m_line = line;
    elide();
    // The tooltip carries the uncut line, since the label may show only its start.
    m_subtitle->setToolTip(values.isEmpty() ? QString() : line);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    // The clear button and the chevron below are set from opposite conditions, so one of them
    // takes the place at the row's end.
    m_clear->setVisible(!values.isEmpty());
    m_clear->setToolTip(strings(multiValueFilterFieldTexts::clearPrefix) + m_label);
    m_clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
    m_chevron->setVisible(values.isEmpty());
    m_chevron->setPixmap(materialIconOf(materialIcon::chevronRight, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
}

} // namespace quorvane
