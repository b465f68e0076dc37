/*
 * Lets the user settle which fleet truck a group of GPS vehicles belongs to, or have a new truck
 * made for it. showGpsFleetMatchReview takes the trucks and suggestions from the account once and
 * opens the dialog on them. The dialog holds one decision per pending group, keyed by groupId; the
 * row controls change decisions, and rebuild redraws the rows and button counts from them.
 * Confirming and creating both run through apply, which calls the GpsFleetReviewActions object
 * and, on success, drops the handled groups. AccountReviewActions is the implementation that
 * writes links and trucks to the account.
 */
#include "gps/ui/GpsFleetMatchReview.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsTruckImport.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/TruckChooserDialog.h"
#include "core/ui/FontSizes.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kReviewExplanation{
    "Link live GPS vehicles to existing Fleet trucks, or create missing Fleet trucks as the default 40T profile.",
    "Свържете живите GPS превозни средства със съществуващи камиони в автопарка или създайте липсващите като 40T по подразбиране."};
// These four begin with a space because rebuild puts the number in front of them, as in "4 pending
// 2 exact".
constexpr TextPair kPending{" pending", " чакащи"};
constexpr TextPair kExact{" exact", " точни"};
constexpr TextPair kFuzzy{" fuzzy", " приблизителни"};
constexpr TextPair kUnmatched{" unmatched", " без съвпадение"};
constexpr TextPair kDeselectAll{"Deselect all", "Размаркирай всички"};
constexpr TextPair kNothingPending{"No pending GPS vehicles need review.", "Няма GPS превозни средства за преглед."};
// Left open on purpose: rebuild appends the count and the closing bracket, giving "Create 40T
// (2)"; kConfirm works the same way.
constexpr TextPair kCreate40{"Create 40T (", "Създай 40T ("};
constexpr TextPair kConfirm{"Confirm matches (", "Потвърди съвпаденията ("};
constexpr TextPair kSources{" GPS source(s)", " GPS източник/а"};
constexpr TextPair kDetected{"Detected plate: ", "Разпознат номер: "};
constexpr TextPair kUseTruck{"Use Fleet truck", "Използвай камион от автопарка"};
constexpr TextPair kCreateAs40{"Create as 40T", "Създай като 40T"};
constexpr TextPair kSelectedTruck{"Selected truck: ", "Избран камион: "};
constexpr TextPair kNoTruckYet{"No truck selected yet", "Още няма избран камион"};
constexpr TextPair kCreateLineStart{"Create a new Fleet truck as 40T using plate ", "Ще се създаде нов камион 40T с номер "};
// This and the next text enclose the count, as kCreated and kCreatedEnd do: 3 groups give "Linked
// 3 GPS vehicle(s) to Fleet."
constexpr TextPair kLinked{"Linked ", "Свързани са "};
constexpr TextPair kLinkedEnd{" GPS vehicle(s) to Fleet.", " GPS превозни средства с автопарка."};
constexpr TextPair kCreated{"Created and linked ", "Създадени и свързани са "};
constexpr TextPair kCreatedEnd{" Fleet truck(s).", " камиона в автопарка."};
constexpr TextPair kReviewFailed{"GPS Fleet review failed: ", "Неуспешен GPS/Fleet преглед: "};
constexpr TextPair kExactChip{"Exact suggestion", "Точно предложение"};
constexpr TextPair kFuzzyChip{"Fuzzy suggestion", "Приблизително предложение"};
constexpr TextPair kUnmatchedChip{"Unmatched", "Без съвпадение"};

// Plate, make and model, the empty ones left out, joined by " • ".
QString truckLabel(const Truck& truck)
{
    QStringList parts{truck.plateNumber.trimmed()};
    for (const std::optional<QString>& part : {truck.make, truck.model})
        if (part && !part->trimmed().isEmpty())
            parts.append(part->trimmed());
    // Make and model were already tested for blanks, so this takes out a blank plate. A truck with
    // make "Volvo", no plate and no model becomes "Volvo" without a leading bullet.
    parts.removeAll(QString());
    return parts.join(u" • "_s);
}

// The provider's name, then the account's label. With no label, or a blank one, the provider's
// name stands on both sides of the bullet, so the line keeps its two parts.
QString sourceOf(const GpsVehicle& vehicle)
{
    const QString provider = gpsProviderDisplayName(vehicle.provider);
    const QString account = vehicle.accountLabel.value_or(QString()).trimmed();
    return provider + u" • "_s + (account.isEmpty() ? provider : account);
}

} // namespace

// --- chip ------------------------------------------------------------------------------------------

GpsMatchSuggestionChip::GpsMatchSuggestionChip(GpsFleetMatchSuggestionType type, QWidget* parent) : QFrame(parent), m_type(type)
{
    // restyle() selects on this name in its style sheet. QLabel is a QFrame too, so a rule for
    // plain QFrame would also give the text its own background and rounded corners.
    setObjectName(u"gpsMatchChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    m_label = plainTextLabel(QString(), u"gpsMatchChipText"_s, this);
    QFont font = m_label->font();
    font.setWeight(QFont::DemiBold);
    m_label->setFont(font);
    row->addWidget(m_label);
    restyle();
}

void GpsMatchSuggestionChip::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // m_label is still null for events that come before the constructor has made it, and restyle
    // uses it. The flag keeps events caused by setting the style sheets from calling restyle
    // again.
    if (!m_restyling && m_label && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        restyle();
}

// Picks text and colour by m_type: green for exact, orange for fuzzy, and the theme's primary
// colour for whatever is left. Both are looked up anew each time, so a change of language or
// palette needs no more than this call.
void GpsMatchSuggestionChip::restyle()
{
    m_restyling = true;
    const AppStrings& s = AppStrings::of(this);
    QColor colour = themeOf(this).scheme.primary;
    TextPair text = kUnmatchedChip;
    if (m_type == GpsFleetMatchSuggestionType::exact) {
        colour = QColor(0xFF4CAF50);
        text = kExactChip;
    } else if (m_type == GpsFleetMatchSuggestionType::fuzzy) {
        colour = QColor(0xFFFF9800);
        text = kFuzzyChip;
    }
    setLabelText(m_label, s(text));
    m_label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(colour.name()));
    // The text colour at low opacity. HexArgb is needed to carry the alpha into the style sheet;
    // name() alone would make the background as strong as the text and hide it.
    setStyleSheet(u"QFrame#gpsMatchChip { background: %1; border-radius: 10px; }"_s.arg(withAlpha(colour, 0.12).name(QColor::HexArgb)));
    m_restyling = false;
}

// --- review dialog ---------------------------------------------------------------------------------

GpsFleetMatchReviewDialog::GpsFleetMatchReviewDialog(QList<GpsFleetMatchSuggestion> suggestions, QList<Truck> trucks,
    GpsFleetReviewActions& actions, QWidget* parent)
    : QDialog(parent), m_pending(std::move(suggestions)), m_trucks(std::move(trucks)), m_actions(actions)
{
    setObjectName(u"gpsFleetMatchReviewDialog"_s);
    // Gives each pending group its decision. An exact or fuzzy group starts on its suggested
    // truck, an unmatched one in create mode. The rest of the class relies on m_decisions and
    // m_pending holding the same groupIds, so a group has to enter and leave both together.
    for (const GpsFleetMatchSuggestion& suggestion : std::as_const(m_pending)) {
        GpsFleetMatchDecision decision;
        decision.createAsNew = suggestion.type == GpsFleetMatchSuggestionType::unmatched;
        decision.truck = suggestion.truck;
        m_decisions.insert(suggestion.groupId, decision);
    }
    auto* outer = new QVBoxLayout(this);
    m_title = plainTextLabel(QString(), u"gpsReviewTitle"_s, this);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.3);
    m_title->setFont(bold);
    outer->addWidget(m_title);
    m_explanation = plainTextLabel(QString(), u"gpsReviewExplanation"_s, this);
    m_explanation->setWordWrap(true);
    outer->addWidget(m_explanation);
    auto* band = new QHBoxLayout();
    m_summary = plainTextLabel(QString(), u"gpsReviewSummary"_s, this);
    band->addWidget(m_summary, 1);
    m_selectAll = new QPushButton(this);
    m_selectAll->setObjectName(u"gpsReviewSelectAll"_s);
    m_selectAll->setFlat(true);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { selectEvery(true); });
    band->addWidget(m_selectAll);
    m_deselectAll = new QPushButton(this);
    m_deselectAll->setObjectName(u"gpsReviewDeselectAll"_s);
    m_deselectAll->setFlat(true);
    connect(m_deselectAll, &QPushButton::clicked, this, [this] { selectEvery(false); });
    band->addWidget(m_deselectAll);
    outer->addLayout(band);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_body);
    m_rows->setSpacing(12);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    auto* actionsRow = new QHBoxLayout();
    actionsRow->addStretch(1);
    m_close = new QPushButton(this);
    m_close->setObjectName(u"gpsReviewClose"_s);
    m_close->setFlat(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    actionsRow->addWidget(m_close);
    m_create = new QPushButton(this);
    m_create->setObjectName(u"gpsReviewCreate"_s);
    connect(m_create, &QPushButton::clicked, this, [this] { createSelectedTrucks(); });
    actionsRow->addWidget(m_create);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(u"gpsReviewConfirm"_s);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirmMatches(); });
    actionsRow->addWidget(m_confirm);
    outer->addLayout(actionsRow);
    resize(1040, 680);
    // The labels and buttons above were made without text; this first call fills them in. It
    // writes to every widget stored in a member, so it has to stay last.
    rebuild();
}

// The groups "Confirm matches" would link: ticked, in use mode and with a truck. A tick alone is
// not enough. With three ticked groups, one with a truck, one still without and one in create
// mode, this list has one entry and createList has one.
QList<GpsFleetMatchConfirmation> GpsFleetMatchReviewDialog::confirmList() const
{
    QList<GpsFleetMatchConfirmation> out;
    for (const GpsFleetMatchSuggestion& suggestion : m_pending) {
        const auto decision = m_decisions.constFind(suggestion.groupId);
        if (decision != m_decisions.cend() && decision->selected && !decision->createAsNew && decision->truck)
            out.append({suggestion, decision->truck->id});
    }
    return out;
}

// The counterpart of confirmList. createAsNew must be false there and true here, so no group can
// be in both lists, and a truck chosen earlier does not matter while create mode is on.
QList<GpsFleetMatchSuggestion> GpsFleetMatchReviewDialog::createList() const
{
    QList<GpsFleetMatchSuggestion> out;
    for (const GpsFleetMatchSuggestion& suggestion : m_pending) {
        const auto decision = m_decisions.constFind(suggestion.groupId);
        if (decision != m_decisions.cend() && decision->selected && decision->createAsNew)
            out.append(suggestion);
    }
    return out;
}

// The way in for a changed tick, mode or truck of one group. Calls can come late, from a queued
// mode change or a closed truck chooser, so one that arrives during a save or after its group was
// dropped is ignored instead of bringing the group back.
void GpsFleetMatchReviewDialog::setDecision(const QString& key, GpsFleetMatchDecision decision)
{
    if (m_busy || !m_decisions.contains(key))
        return;
    m_decisions.insert(key, std::move(decision));
    rebuild();
}

void GpsFleetMatchReviewDialog::confirmMatches()
{
    apply(false);
}

void GpsFleetMatchReviewDialog::createSelectedTrucks()
{
    apply(true);
}

// The shared path of both buttons. The groups to handle are fixed here, before anything is
// awaited, and their ids are kept in `keys`, which later decides what leaves the dialog. `create`
// selects which of the two lists counts; ticked groups of the other mode stay pending.
void GpsFleetMatchReviewDialog::apply(bool create)
{
    if (m_busy)
        return;
    const QList<GpsFleetMatchConfirmation> confirmations = confirmList();
    const QList<GpsFleetMatchSuggestion> creations = createList();
    QStringList keys;
    if (create) {
        for (const GpsFleetMatchSuggestion& suggestion : creations)
            keys.append(suggestion.groupId);
    } else {
        for (const GpsFleetMatchConfirmation& confirmation : confirmations)
            keys.append(confirmation.suggestion.groupId);
    }
    if (keys.isEmpty())
        return;
    // Set before the rebuild so that ticks, modes and buttons are drawn disabled, and before the
    // task so that a second press returns at the top of this method.
    m_busy = true;
    rebuild();
    startOwnedTask(this, u"gpsFleetReview"_s, [self = QPointer<GpsFleetMatchReviewDialog>(this), create, confirmations,
                                                   creations, keys]() -> QCoro::Task<void> {
        GpsFleetReviewActions* actions = &self->m_actions;
        // Read before the first co_await. The catch block below needs the language and runs ahead
        // of the test of self, when the dialog may already be gone, so it must not ask the dialog
        // for it.
        const Language language = AppStrings::of(self.data()).language();
        std::optional<QString> failure;
        try {
            if (create) {
                auto creating = actions->createTrucks(creations);
                co_await std::move(creating);
            } else {
                auto confirming = actions->confirmMatches(confirmations);
                co_await std::move(confirming);
            }
        } catch (...) {
            failure = gpsLinkSaveFailureText(language, std::current_exception());
        }
        if (!self)
            co_return;
        MessageHost* host = MessageHost::of(self.data());
        const AppStrings& s = AppStrings::of(self.data());
        // Cleared ahead of both rebuild calls below; otherwise the rows and buttons would be drawn
        // locked.
        self->m_busy = false;
        if (failure) {
            if (host)
                host->showMessage(s(kReviewFailed) + *failure, MessageHost::Tone::error);
            // After a failure the groups stay pending with their decisions, including those done
            // before the failing one, so the same button can be pressed again and runs through the
            // whole batch once more.
            self->rebuild();
            co_return;
        }
        // Takes the handled groups out of the pending list and of the decisions. With 5 pending
        // and 3 confirmed, 2 remain and the dialog stays open for them; it accepts itself once
        // none is left.
        QList<GpsFleetMatchSuggestion> left;
        for (const GpsFleetMatchSuggestion& suggestion : std::as_const(self->m_pending)) {
            if (keys.contains(suggestion.groupId))
                self->m_decisions.remove(suggestion.groupId);
            else
                left.append(suggestion);
        }
        self->m_pending = left;
        const QString count = QString::number(keys.size());
        if (host)
            host->showMessage(create ? s(kCreated) + count + s(kCreatedEnd) : s(kLinked) + count + s(kLinkedEnd),
                MessageHost::Tone::success);
        self->rebuild();
        if (self->m_pending.isEmpty())
            self->accept();
    });
}

// Opens the truck chooser for one group. m_busy is not set meanwhile, so the state may have moved
// on when the choice arrives and is looked at again before it is changed.
void GpsFleetMatchReviewDialog::chooseTruck(const QString& key)
{
    if (m_busy)
        return;
    const auto suggestion = std::find_if(m_pending.cbegin(), m_pending.cend(),
        [&](const GpsFleetMatchSuggestion& s) { return s.groupId == key; });
    if (suggestion == m_pending.cend())
        return;
    // The search starts with the registration detected for the group, or with its fleet plate when
    // none was detected.
    const QString query = suggestion->registration.value_or(suggestion->fleetPlate);
    startOwnedTask(this, u"gpsReviewChooseTruck"_s, [self = QPointer<GpsFleetMatchReviewDialog>(this), key, query]() -> QCoro::Task<void> {
        auto choosing = self->m_actions.chooseTruck(self.data(), self->m_trucks, query);
        const std::optional<Truck> picked = co_await std::move(choosing);
        // Nothing is changed when the dialog is gone, when no truck was picked, or when the group
        // has been handled in the meantime.
        if (!self || !picked || !self->m_decisions.contains(key))
            co_return;
        // Fetched after the wait, not before it, so that a tick set or cleared in between is kept.
        GpsFleetMatchDecision decision = self->m_decisions.value(key);
        decision.truck = picked;
        // Picking a truck also switches the group to use mode; in create mode the choice would
        // have no effect on confirmList.
        decision.createAsNew = false;
        self->setDecision(key, decision);
    });
}

void GpsFleetMatchReviewDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_confirm is the last widget the constructor makes, so once it is set rebuild can use the
    // others. rebuild sets m_restyling itself, which keeps events raised by its own style changes
    // from nesting a second run.
    if (!m_restyling && m_confirm && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        rebuild();
}

// Changes the ticks and leaves mode and truck of each group as they are. It goes past setDecision,
// which would rebuild once per group, and rebuilds once at the end. The two buttons that call it
// are disabled while a save runs.
void GpsFleetMatchReviewDialog::selectEvery(bool selected)
{
    for (auto it = m_decisions.begin(); it != m_decisions.end(); ++it)
        it->selected = selected;
    rebuild();
}

// Redraws the dialog from m_pending, m_decisions and m_busy. Title, summary and buttons are
// updated in place, while the rows are discarded and made anew, so the row handlers capture the
// groupId and not a widget or a position.
void GpsFleetMatchReviewDialog::rebuild()
{
    m_restyling = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString muted = u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name());
    setWindowTitle(s(gpsSharedTexts::reviewMatches));
    setLabelText(m_title, s(gpsSharedTexts::reviewMatches));
    setLabelText(m_explanation, s(kReviewExplanation));
    m_explanation->setStyleSheet(muted);
    int exact = 0;
    int fuzzy = 0;
    int unmatched = 0;
    int selected = 0;
    // The comparisons add 0 or 1. Two exact groups, one fuzzy and one unmatched give "4 pending
    // 2 exact   1 fuzzy   1 unmatched". `selected` counts ticks in either mode and serves to
    // enable the two selection buttons.
    for (const GpsFleetMatchSuggestion& suggestion : std::as_const(m_pending)) {
        exact += suggestion.type == GpsFleetMatchSuggestionType::exact;
        fuzzy += suggestion.type == GpsFleetMatchSuggestionType::fuzzy;
        unmatched += suggestion.type == GpsFleetMatchSuggestionType::unmatched;
        selected += m_decisions.value(suggestion.groupId).selected;
    }
    setLabelText(m_summary, QString::number(m_pending.size()) + s(kPending) + u"   "_s + QString::number(exact) + s(kExact)
            + u"   "_s + QString::number(fuzzy) + s(kFuzzy) + u"   "_s + QString::number(unmatched) + s(kUnmatched));
    m_selectAll->setText(s(commonTexts::selectAllSentenceCase));
    // Usable while at least one group is unticked, as "Deselect all" is while at least one is
    // ticked. With an empty list both counts are 0 and neither can be pressed.
    m_selectAll->setEnabled(!m_busy && selected < m_pending.size());
    m_deselectAll->setText(s(kDeselectAll));
    m_deselectAll->setEnabled(!m_busy && selected > 0);

    clearLayoutLater(m_rows);
    if (m_pending.isEmpty()) {
        QLabel* none = plainTextLabel(s(kNothingPending), u"gpsReviewEmpty"_s, m_body);
        none->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(none);
    }
    for (const GpsFleetMatchSuggestion& suggestion : std::as_const(m_pending)) {
        const QString key = suggestion.groupId;
        const GpsFleetMatchDecision decision = m_decisions.value(key);
        auto* card = new QFrame(m_body);
        card->setObjectName(u"gps-review-row-"_s + key);
        card->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(card);
        auto* head = new QHBoxLayout();
        auto* tick = new QCheckBox(card);
        tick->setObjectName(u"gpsReviewSelected"_s);
        // Set before the signal is connected; the other way round, drawing a ticked row would call
        // setDecision and so rebuild from inside the rebuild.
        tick->setChecked(decision.selected);
        tick->setEnabled(!m_busy);
        connect(tick, &QCheckBox::toggled, this, [this, key](bool on) {
            // Starts from the current decision and changes one field, so the group's truck and
            // mode survive the tick.
            GpsFleetMatchDecision changed = m_decisions.value(key);
            changed.selected = on;
            setDecision(key, changed);
        });
        head->addWidget(tick);
        QLabel* plate = plainTextLabel(suggestion.fleetPlate, u"gpsReviewPlate"_s, card);
        QFont bold = plate->font();
        bold.setBold(true);
        plate->setFont(bold);
        head->addWidget(plate);
        head->addWidget(new GpsMatchSuggestionChip(suggestion.type, card));
        head->addStretch(1);
        column->addLayout(head);
        column->addWidget(plainTextLabel(suggestion.representative.name, u"gpsReviewVehicleName"_s, card));
        QLabel* sources = plainTextLabel(QString::number(suggestion.vehicles.size()) + s(kSources) + u"  ·  "_s
                + suggestion.sourceLabels.join(u", "_s),
            u"gpsReviewSources"_s, card);
        sources->setStyleSheet(muted);
        sources->setWordWrap(true);
        column->addWidget(sources);
        QLabel* source = plainTextLabel(sourceOf(suggestion.representative), u"gpsReviewSource"_s, card);
        source->setStyleSheet(muted);
        column->addWidget(source);
        if (suggestion.registration)
            column->addWidget(plainTextLabel(s(kDetected) + *suggestion.registration, u"gpsReviewDetected"_s, card));
        auto* modes = new QHBoxLayout();
        // Both radio buttons have the card as parent, and Qt makes radio buttons of one parent
        // exclude each other. The pair of one card is thus independent of the pairs in other cards
        // without a button group.
        auto* use = new QRadioButton(s(kUseTruck), card);
        use->setObjectName(u"gpsReviewUseTruck"_s);
        auto* createMode = new QRadioButton(s(kCreateAs40), card);
        createMode->setObjectName(u"gpsReviewCreateMode"_s);
        use->setChecked(!decision.createAsNew);
        createMode->setChecked(decision.createAsNew);
        use->setEnabled(!m_busy);
        createMode->setEnabled(!m_busy);
        // Listening to one of the two is enough: choosing "Use Fleet truck" switches this one off
        // and arrives here as on == false. The truck in the decision is kept, so switching to
        // create mode and back shows the same truck again.
        connect(createMode, &QRadioButton::toggled, this, [this, key](bool on) {
            GpsFleetMatchDecision changed = m_decisions.value(key);
            if (changed.createAsNew == on)
                return;
            changed.createAsNew = on;
            // Deferred: the buttons are rebuilt.
            QMetaObject::invokeMethod(this, [this, key, changed] { setDecision(key, changed); }, Qt::QueuedConnection);
        });
        modes->addWidget(use);
        modes->addWidget(createMode);
        modes->addStretch(1);
        column->addLayout(modes);
        // Shows what the chosen mode would do: the plate a new truck would get, or the truck to
        // link with the button to choose another. Without a truck yet the group is not counted in
        // "Confirm matches".
        if (decision.createAsNew) {
            column->addWidget(plainTextLabel(s(kCreateLineStart) + suggestion.fleetPlate + u'.', u"gpsReviewCreateLine"_s, card));
        } else {
            auto* truckLine = new QHBoxLayout();
            truckLine->addWidget(plainTextLabel(s(kSelectedTruck) + (decision.truck ? truckLabel(*decision.truck) : s(kNoTruckYet)),
                u"gpsReviewSelectedTruck"_s, card), 1);
            auto* choose = new QPushButton(s(truckChooserTexts::chooseTruck), card);
            choose->setObjectName(u"gpsReviewChooseTruck"_s);
            choose->setEnabled(!m_busy);
            connect(choose, &QPushButton::clicked, this, [this, key] { chooseTruck(key); });
            truckLine->addWidget(choose);
            column->addLayout(truckLine);
        }
        m_rows->addWidget(card);
    }
    m_rows->addStretch(1);
    // Counted with the same lists apply() uses, so the number on a button is the number of groups
    // a press would handle. It can be lower than the number of ticks.
    const int creates = int(createList().size());
    const int confirms = int(confirmList().size());
    m_close->setText(s(commonTexts::close));
    m_close->setEnabled(!m_busy);
    m_create->setText(s(kCreate40) + QString::number(creates) + u')');
    m_create->setIcon(m_busy ? QIcon() : materialIconOf(materialIcon::localShipping, theme.scheme.primary, 18));
    m_create->setEnabled(!m_busy && creates > 0);
    m_confirm->setText(s(kConfirm) + QString::number(confirms) + u')');
    m_confirm->setIcon(m_busy ? QIcon() : materialIconOf(materialIcon::link, theme.scheme.primary, 18));
    m_confirm->setEnabled(!m_busy && confirms > 0);
    m_restyling = false;
}

// --- opener ----------------------------------------------------------------------------------------

namespace {

// Makes plates comparable by dropping spaces and hyphens and raising the case: "ab 12-34 cd" and
// "AB1234CD" both become "AB1234CD". Used for comparing; the truck is created with the plate as
// the suggestion spells it.
QString normalisedPlate(QString plate)
{
    return plate.remove(u' ').remove(u'-').toUpper();
}

// Links through the account's link service; new trucks through the fleet register.
class AccountReviewActions final : public GpsFleetReviewActions {
public:
    AccountReviewActions(ProviderContainer& account, QList<Truck> trucks, Language language)
        : m_account(account), m_trucks(std::move(trucks)), m_language(language)
    {
    }

    // Links one group after another through its representative vehicle; a link that throws ends
    // the run and leaves the later ones undone. The list is taken by value so that it lives in the
    // coroutine's frame and the loop's references stay valid across each wait.
    QCoro::Task<void> confirmMatches(QList<GpsFleetMatchConfirmation> confirmations) override
    {
        for (const GpsFleetMatchConfirmation& confirmation : confirmations) {
            auto linking = link(confirmation.truckId, confirmation.suggestion.representative);
            co_await std::move(linking);
        }
    }
    // For each group finds or makes the truck and then links the representative vehicle to it,
    // finishing one group before the next begins. An exception ends the run at that group.
    QCoro::Task<void> createTrucks(QList<GpsFleetMatchSuggestion> suggestions) override
    {
        for (const GpsFleetMatchSuggestion& suggestion : suggestions) {
            // A truck of the same plate is reused, so that a repeated run creates nothing twice.
            const QString plate = suggestion.fleetPlate;
            QString truckId;
            // The first truck with an equal plate wins; once truckId is set, later ones are passed
            // over.
            for (const Truck& truck : std::as_const(m_trucks))
                if (truckId.isEmpty() && normalisedPlate(truck.plateNumber) == normalisedPlate(plate))
                    truckId = truck.id;
            if (truckId.isEmpty()) {
                const GpsVehicle& vehicle = suggestion.representative;
                // Whole kilometres, so 120345.6 becomes 120346. A vehicle without a reading passes
                // on no value, which keeps "unknown" apart from 0.
                std::optional<double> odometer;
                if (vehicle.odometerKm)
                    odometer = std::round(*vehicle.odometerKm);
                auto creating = m_account.read(trucksRepositoryProvider)
                                    .createTruck(gpsVehicleTruckValues(plate, detectTruckMake(vehicle), vehicle.model, odometer));
                const Truck made = co_await std::move(creating);
                // Remembered before the linking below. If that throws, the next press finds the
                // new truck by its plate and goes straight to linking; a later group of the same
                // plate in this run finds it too.
                m_trucks.append(made);
                truckId = made.id;
            }
            auto linking = link(truckId, suggestion.representative);
            co_await std::move(linking);
        }
    }
    QCoro::Task<std::optional<Truck>> chooseTruck(QWidget* context, QList<Truck> trucks, QString query) override
    {
        return showTruckChooser(context, std::move(trucks), std::move(query));
    }

private:
    // The one place that writes a link, for matched and for new trucks. The enabled accounts are
    // read for each link instead of once at the start, so an account switched on or off while the
    // dialog is open is taken into account.
    QCoro::Task<void> link(QString truckId, GpsVehicle vehicle)
    {
        const QList<GpsAccount> enabled = m_account.read(gpsLiveStateProvider).enabledAccounts;
        auto linking =
            m_account.read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, std::move(truckId), std::move(vehicle), m_language);
        co_await std::move(linking);
    }

    ProviderContainer& m_account;
    // Starts as the trucks known when the dialog was opened and grows with those made here;
    // createTrucks looks for existing plates in this list and does not read the fleet again.
    QList<Truck> m_trucks;
    Language m_language;
};

} // namespace

namespace {

// The fleet's entries that pass isTruck. valueOrNull gives null while the stream has no value, and
// the result is then an empty list, which callers cannot tell from a fleet without trucks.
QList<Truck> fleetTrucksOf(ProviderContainer& account)
{
    QList<Truck> trucks;
    if (const QList<Truck>* loaded = account.read(fleetTrucksStreamProvider).valueOrNull())
        for (const Truck& truck : *loaded)
            if (isTruck(truck))
                trucks.append(truck);
    return trucks;
}

} // namespace

// Builds the suggestions from the account's present trucks, live vehicles and stored links. Groups
// without a suggested truck are left out, so a review opened on this list starts with exact and
// fuzzy groups, and create mode is reached through a row's radio button.
QList<GpsFleetMatchSuggestion> pendingGpsFleetMatches(ProviderContainer& account)
{
    QList<GpsFleetMatchSuggestion> suggestions;
    for (const GpsFleetMatchSuggestion& suggestion : buildGpsFleetMatchSuggestions(account.read(gpsBackendAccountIdsProvider),
             fleetTrucksOf(account), account.read(gpsLiveStateProvider).vehicles,
             loadedListOrEmpty(account.read(truckProviderLinksProvider))))
        if (suggestion.type != GpsFleetMatchSuggestionType::unmatched)
            suggestions.append(suggestion);
    return suggestions;
}

// Trucks and suggestions are read once here, so changes to the fleet or the live vehicles do not
// enter a dialog that is already open; opening it again takes them up.
QCoro::Task<void> showGpsFleetMatchReview(QWidget* context, ProviderContainer& account)
{
    const QList<Truck> trucks = fleetTrucksOf(account);
    const QList<GpsFleetMatchSuggestion> suggestions = pendingGpsFleetMatches(account);
    // Lives in this coroutine's frame and is declared before the dialog that calls into it, so it
    // is still there when the dialog is deleted at the end.
    AccountReviewActions actions(account, trucks, AppStrings::of(context).language());
    auto* dialog = new GpsFleetMatchReviewDialog(suggestions, trucks, actions, context);
    auto opening = openAndAwait(dialog);
    // No result is read back after the wait: links and trucks were written as the buttons were
    // pressed, and closing the dialog merely drops the decisions not yet applied.
    co_await std::move(opening);
    delete dialog;
}

} // namespace quorvane
