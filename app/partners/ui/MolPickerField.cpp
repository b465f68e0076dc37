/*
 * An input for a customer's MOL with a list of suggestions under it, kept in step with an optional
 * external TextController. The names are loaded once per customer and then filtered in memory as
 * the user types. Typing and choosing a row both update the controller and emit changed(), while
 * text set through the controller only reaches the input. A generation counter ties each load to
 * the latest request, so late answers are dropped.
 */
#include "partners/ui/MolPickerField.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomerRows.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/ui/TextController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {


MolPickerField::MolPickerField(ProviderContainer& account, TextController* controller,
    std::optional<QString> customerId, QWidget* parent)
    : QWidget(parent), m_account(account), m_customerId(std::move(customerId))
{
    setObjectName(u"molPickerField"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_caption = plainTextLabel(AppStrings::of(parent ? parent : this)(commonTexts::mol), this);
    layout->addWidget(m_caption);
    auto* row = new QHBoxLayout;
    m_input = new QLineEdit(this);
    m_input->setObjectName(u"molPickerInput"_qs);
    m_input->installEventFilter(this);
    row->addWidget(m_input, 1);
    m_busy = busySpinner(u"molPickerBusy"_qs, 16, this);
    m_busy->hide();
    row->addWidget(m_busy);
    layout->addLayout(row);
    // Giving focus to the picker puts the cursor in the line edit, whose focus also decides
    // whether suggestions may show.
    setFocusProxy(m_input);

    // textEdited fires for the user's edits but not for setText(), so text arriving from the
    // controller neither emits changed() nor opens the list.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_controller && m_controller->text() != text)
            m_controller->setText(text);
        emit changed(text);
        showSuggestions();
    });
    setController(controller);
    startOwnedTask(this, u"molSuggestions"_qs, [this] { return loadMols(); });
}

MolPickerField::~MolPickerField()
{
    // A load resuming from here on finds another generation and drops its answer. The filter goes
    // before the overlay closes, so focus events caused by closing do not come back into
    // eventFilter().
    ++m_generation;
    m_input->removeEventFilter(this);
    hideSuggestions();
}

void MolPickerField::setController(TextController* controller)
{
    // Cuts the old controller off first, or it would go on writing into the input.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (!m_controller)
        return;
    // The comparison ends the echo between the two texts. It also protects typing in mid-word:
    // setText() on the line edit would move the cursor to the end.
    connect(m_controller, &TextController::textChanged, this, [this](const QString& text) {
        if (m_input->text() != text)
            m_input->setText(text);
    });
    if (m_input->text() != m_controller->text())
        m_input->setText(m_controller->text());
}

void MolPickerField::setCustomerId(std::optional<QString> customerId)
{
    if (customerId == m_customerId)
        return;
    m_customerId = std::move(customerId);
    startOwnedTask(this, u"molSuggestions"_qs, [this] { return loadMols(); });
}

void MolPickerField::setLoading(bool loading)
{
    m_loading = loading;
    m_busy->setVisible(loading);
}

QCoro::Task<void> MolPickerField::loadMols()
{
    // Say customer A's load takes 1 and a switch to B takes 2: A's answer then fails the
    // comparison below and leaves list and spinner to B.
    const int generation = ++m_generation;
    // The widget can be destroyed while the coroutine waits, so this is checked before any member
    // is touched.
    QPointer<MolPickerField> self(this);
    const QString customerId = m_customerId.value_or(QString());
    // The increment above has already outdated a running load, which will therefore not stop the
    // spinner itself; it is stopped here.
    if (customerId.isEmpty()) {
        m_suggestions.clear();
        setLoading(false);
        co_return;
    }
    setLoading(true);
    QStringList loaded;
    bool failed = false;
    try {
        auto load = m_account.read(customersRepositoryProvider).loadMols(customerId);
        const QList<CustomerMol> mols = co_await std::move(load);
        for (const CustomerMol& mol : mols)
            loaded << mol.mol;
    } catch (const std::exception&) {
        // Only noted here, so a failure passes the same staleness check as a success and then
        // leaves an empty list.
        failed = true;
    }
    // Gone, or a newer customer asked meanwhile: this answer is not wanted.
    if (!self || generation != m_generation)
        co_return;
    m_suggestions = failed ? QStringList() : loaded;
    setLoading(false);
    // Names may arrive after the user has entered the field, so the list opens or is redrawn now;
    // if nothing matches, showSuggestions() closes it.
    if (isSuggestionListShown() || m_input->hasFocus())
        showSuggestions();
}

// An empty input offers every loaded name. Otherwise the text may match anywhere, ignoring case:
// "an" keeps both "Anna" and "Ivan", in loaded order.
QStringList MolPickerField::offered() const
{
    const QString text = m_input->text();
    if (text.isEmpty())
        return m_suggestions;
    QStringList out;
    for (const QString& mol : m_suggestions) {
        if (mol.contains(text, Qt::CaseInsensitive))
            out << mol;
    }
    return out;
}

bool MolPickerField::isSuggestionListShown() const
{
    return m_overlay && m_overlay->isVisible();
}

void MolPickerField::showSuggestions()
{
    const QStringList list = offered();
    if (list.isEmpty() || !m_input->hasFocus()) {
        hideSuggestions();
        return;
    }
    emptySuggestionOverlay(m_overlay, m_input, 200);
    const QColor accent = themeOf(this).scheme.primary;
    for (const QString& mol : list) {
        SuggestionOverlay::Row row;
        row.glyph = materialIcon::person;
        row.title = mol;
        row.accent = accent;
        row.objectName = u"molPickerOption"_qs;
        // The name is captured by value because the list it comes from ends with this function,
        // before a click.
        row.onClick = [this, mol] { choose(mol); };
        m_overlay->addRow(std::move(row));
    }
    m_overlay->showUnderAnchor();
}

void MolPickerField::hideSuggestions()
{
    closeSuggestionOverlay(m_overlay);
}

void MolPickerField::choose(const QString& mol)
{
    hideSuggestions();
    // setText() does not fire textEdited, so the controller and changed() are served by hand
    // below, and the list does not reopen.
    m_input->setText(mol);
    if (m_controller && m_controller->text() != mol)
        m_controller->setText(mol);
    emit changed(mol);
}

bool MolPickerField::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps an event the helper has handled from reaching the input.
    if (watched == m_input
        && followSuggestionFocus(this, m_input, event, isSuggestionListShown(), [this] { showSuggestions(); },
            [this] { hideSuggestions(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

void MolPickerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the caption is translated; the names and the typed text are data and stay.
    if (event->type() == QEvent::LanguageChange)
        m_caption->setText(AppStrings::of(this)(commonTexts::mol));
}

} // namespace quorvane
