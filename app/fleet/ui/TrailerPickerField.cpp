/*
 * Lets the user pick a trailer by plate from a suggestion list or type a plate freely. Fleet
 * trailers and the customer's saved trailers are merged by trailersChanged() into m_options, which
 * both the suggestions and the matching of typed text read. User edits and chosen rows end in
 * report(), which calls the host's callback; values set by the host or arriving with new data
 * change the input without a report. This rests on QLineEdit emitting textEdited for user edits
 * only, not for setText().
 */
#include "fleet/ui/TrailerPickerField.h"

#include "core/shell/CommonTexts.h"
#include "domain/catalogue/CustomerRecords.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerProviders.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/logic/TrailerPickerOptions.h"
#include "fleet/ui/FleetTexts.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr int kListHeight = 200;

// The first case that fits wins: a customer's trailer without a fleet id is marked as saved, then
// comes the type, then make and model. Trimming removes the space left over when one of the two is
// missing, and gives an empty line when both are.
QString trailerSubtitle(const TrailerOption& option, const AppStrings& strings)
{
    if (option.customerTrailerId && (!option.trailerId || option.trailerId->isEmpty()))
        return strings(commonTexts::customerSaved);
    if (option.trailerType && !option.trailerType->isEmpty())
        return *option.trailerType;
    return (option.make.value_or(QString()) + u' ' + option.model.value_or(QString())).trimmed();
}

} // namespace

TrailerPickerField::TrailerPickerField(ProviderContainer* account, std::optional<QString> selectedTrailerId,
    Changed onChanged, bool enabled, QWidget* parent)
    : QWidget(parent), m_account(account), m_onChanged(std::move(onChanged)), m_options{TrailerOption::none()},
      m_selectedId(std::move(selectedTrailerId))
{
    setObjectName(QStringLiteral("trailerPickerField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("trailerPickerInput"));
    m_input->setClearButtonEnabled(true);
    m_searchIcon = m_input->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_searchIcon->setObjectName(QStringLiteral("trailerPickerSearchIcon"));
    m_input->installEventFilter(this);
    layout->addWidget(m_input);
    setFocusProxy(m_input);

    // The line edit's clear button empties the text as an edit, which reports (none, none).
    connect(m_input, &QLineEdit::textEdited, this, &TrailerPickerField::textEdited);
    // Uses textChanged, which setText() emits too, so the search icon also gives way to the clear
    // button when the plate is filled in by code.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) { m_searchIcon->setVisible(text.isEmpty()); });
    restyle();
    if (m_account)
        m_subscription = m_account->listen(fleetTrailersStreamProvider, [this] { trailersChanged(); });
    // Builds the options and shows the initial selection from what is available now; without an
    // account this is the only source of the first list.
    trailersChanged();
    setEnabled(enabled);
}

TrailerPickerField::~TrailerPickerField()
{
    // With the filter removed first, events that closing the list sends to the input can no longer
    // open it again on a field being destroyed.
    m_input->removeEventFilter(this);
    hideSuggestions();
}

void TrailerPickerField::setSelectedTrailerId(const std::optional<QString>& trailerId, const std::optional<QString>& storedPlate)
{
    m_selectedId = trailerId;
    // A stored plate has meaning only together with an id; it is shown while the options hold no
    // trailer with that id.
    m_storedPlate = trailerId ? storedPlate : std::nullopt;
    trailersChanged();
}

void TrailerPickerField::setCustomerId(const std::optional<QString>& customerId)
{
    m_customerId = customerId;
    // The saved trailers are set up on the first call and reused afterwards. They are given the
    // text already in the input, because textEdited() passes on only later edits.
    if (m_account && !m_saved) {
        m_saved = std::make_unique<CarrierAssetPages<CustomerTrailer>>(*m_account, customerTrailersProvider,
            companyCustomerTrailerPageProvider, this, [this] { trailersChanged(); });
        m_saved->followText(m_input->text());
    }
    if (m_saved)
        m_saved->followCarrier(customerId.value_or(QString()));
    // Needed even without saved trailers, since the customer id is itself an input to
    // buildTrailerOptions().
    trailersChanged();
}

void TrailerPickerField::trailersChanged()
{
    const QList<Truck>* trailers = m_account ? m_account->read(fleetTrailersStreamProvider).valueOrNull() : nullptr;
    // The saved trailers count once they are loaded; while they load or after a failure the
    // fleet's trailers stand alone.
    m_options = buildTrailerOptions(m_saved ? m_saved->rows() : QList<CustomerTrailer>(), trailers ? *trailers : QList<Truck>(), m_customerId);
    // The host's trailer shows its plate unless something else was typed meanwhile.
    if (m_selectedId) {
        // The stored plate is the fallback; an option with the selected id replaces it with its
        // current plate.
        QString plate = m_storedPlate.value_or(QString());
        for (const TrailerOption& option : std::as_const(m_options)) {
            if (option.trailerId == m_selectedId)
                plate = option.plateNumber;
        }
        const QString shown = m_input->text();
        // Replaces the text only if it is empty or still the stored plate. With "A100" stored and
        // "A200" now current, an input of "A100" becomes "A200", while a typed "B7" stays.
        if (!plate.isEmpty() && shown != plate && (shown.isEmpty() || shown == m_storedPlate))
            m_input->setText(plate);
    }
    // A list that is already open is rebuilt from the new options; a closed one is not opened by
    // arriving data.
    if (isSuggestionListShown())
        showSuggestions();
}

QList<TrailerOption> TrailerPickerField::offered() const
{
    return offeredTrailerOptions(m_options, m_input->text());
}

void TrailerPickerField::textEdited(const QString& text)
{
    showSuggestions();
    if (m_saved)
        m_saved->followText(text);
    // No pick means the text settles nothing yet: the selection stays and the host hears nothing.
    const std::optional<TrailerPick> pick = trailerPickForText(m_options, text, fleetSharedTexts::noTrailer);
    if (!pick)
        return;
    m_selectedId = pick->trailerId;
    report(pick->trailerId, pick->plate);
}

// Applies a tapped row. setText() does not go through textEdited(), so the choice is reported here
// explicitly, and once.
void TrailerPickerField::choose(const TrailerOption& option)
{
    if (!isEnabled())
        return;
    hideSuggestions();
    // An option can lack a fleet id, as a customer's saved trailer may. Then no id is selected and
    // the host receives the plate alone.
    m_selectedId = option.isNone ? std::nullopt : option.trailerId;
    m_input->setText(option.isNone ? AppStrings::of(this)(fleetSharedTexts::noTrailer) : option.plateNumber);
    if (option.isNone)
        report(std::nullopt, std::nullopt);
    else
        report(option.trailerId, option.plateNumber);
}

void TrailerPickerField::report(const std::optional<QString>& trailerId, const std::optional<QString>& plate)
{
    if (m_onChanged)
        m_onChanged(trailerId, plate);
}

bool TrailerPickerField::isSuggestionListShown() const
{
    return m_overlay && m_overlay->isVisible();
}

void TrailerPickerField::showSuggestions()
{
    const QList<TrailerOption> list = offered();
    // Suggestions need something to offer, focus in the input and an enabled field; otherwise a
    // list that is still open is closed.
    if (list.isEmpty() || !m_input->hasFocus() || !isEnabled()) {
        hideSuggestions();
        return;
    }
    emptySuggestionOverlay(m_overlay, m_input, kListHeight);
    const AppStrings& strings = AppStrings::of(this);
    const QColor accent = themeOf(this).scheme.primary;
    for (const TrailerOption& option : list) {
        SuggestionOverlay::Row row;
        // The "no trailer" row is tested first, then priority, so a star appears only on actual
        // trailers.
        row.glyph = option.isNone ? materialIcon::clear : option.prioritized ? materialIcon::star : materialIcon::rvHookup;
        row.title = option.isNone ? strings(fleetSharedTexts::noTrailer) : option.plateNumber;
        row.subtitle = option.isNone ? QString() : trailerSubtitle(option, strings);
        row.accent = option.prioritized ? themeOf(this).scheme.tertiary : accent;
        row.objectName = option.isNone ? QStringLiteral("trailerPickerNone") : QStringLiteral("trailerPickerOption");
        // The option is copied into the handler because the list it comes from ends with this
        // function.
        row.onClick = [this, option] { choose(option); };
        m_overlay->addRow(std::move(row));
    }
    m_overlay->showUnderAnchor();
}

void TrailerPickerField::hideSuggestions()
{
    closeSuggestionOverlay(m_overlay);
}

bool TrailerPickerField::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the event before the input sees it, which happens only when
    // followSuggestionFocus() reports it as handled.
    if (watched == m_input
        && followSuggestionFocus(this, m_input, event, isSuggestionListShown(), [this] { showSuggestions(); },
            [this] { hideSuggestions(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TrailerPickerField::restyle()
{
    const AppStrings& strings = AppStrings::of(this);
    m_input->setPlaceholderText(strings(sharedTexts::plateSearchHint));
    // This is the name Qt gives internally to the clear button's action; if it is not found, just
    // the tooltip is left out.
    if (auto* clear = m_input->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setToolTip(strings(commonTexts::clear));
    m_searchIcon->setIcon(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18));
    m_searchIcon->setVisible(m_input->text().isEmpty());
    // "No trailer" follows the language it is shown in.
    const QString shown = m_input->text();
    // Translated only when no id is selected and the text equals the phrase in one of the two
    // languages, so a typed plate is never overwritten.
    if (!m_selectedId && (shown == fleetSharedTexts::noTrailer.english() || shown == fleetSharedTexts::noTrailer.bulgarian()))
        m_input->setText(strings(fleetSharedTexts::noTrailer));
}

void TrailerPickerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Language and palette changes renew texts and icon colours; disabling the field closes its
    // open list.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
    else if (event->type() == QEvent::EnabledChange && !isEnabled())
        hideSuggestions();
}

} // namespace quorvane
