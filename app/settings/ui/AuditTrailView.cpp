/*
 * Shows the audit trail to the current company member: a filter bar, a timeline of activities and
 * a detail panel beside it or, below 1000 px, in its place. Data lives in AuditTrailViewState:
 * input starts its tasks through run(), and its `changed` callback leads through scheduleRender to
 * a render() on a later turn. render() rebuilds the body from scratch, while the filter bar is
 * kept and updated as long as the theme stays the same. build() ties the state to a key of user,
 * company and role, and delayed loads check that key again before they start.
 */
#include "settings/ui/AuditTrailView.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "settings/audit/AuditLabels.h"
#include "settings/audit/AuditPresentation.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/AuditDetailPanel.h"
#include "settings/ui/SettingsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Compared with the full width of the view: 999 px is narrow, 1000 px has room for two panes.
constexpr int kWideFrom = 1000;
// Compared with the width less 32 px, the two side margins of 16 px. The bar therefore turns
// compact below 632 px of view width, well after the body has gone to one pane.
constexpr int kCompactBarBelow = 600;

// A row of the timeline: a rounded frame that acts on a click.
class ActivityTile : public QFrame {
public:
    ActivityTile(std::function<void()> onClick, QWidget* parent) : QFrame(parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing the button outside the tile does not count, so a press can be called off by
        // dragging away. The redraw that follows a selection is scheduled for a later turn, so the
        // tile still exists for the base class call below.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

// A centred spinner (an endless bar) filling the space it is given.
QWidget* centredBusy(QWidget* parent, const QString& name)
{
    auto* host = new QWidget(parent);
    host->setObjectName(name);
    auto* column = new QVBoxLayout(host);
    column->addStretch(1);
    QProgressBar* bar = auditBusyBar(host, QString(), 6);
    bar->setMaximumWidth(160);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return host;
}

// Days with their labels. 0 stands for no time limit and matches the value_or(0) used when the
// current period is looked up in renderFilterBar.
const std::pair<int, TextPair> kPeriods[] = {
    {0, {"All time", "Всички"}}, {1, {"24 hours", "24 часа"}}, {7, {"7 days", "7 дни"}},
    {30, {"30 days", "30 дни"}}, {90, {"90 days", "90 дни"}},
};

// The dialog's menu of one filter: "all" first, then the choices (with the current value) sorted
// by their labels in the current language.
QComboBox* filterMenu(const QString& name, const std::optional<QString>& current, QStringList choices,
    const QString& allText, const std::function<QString(const QString&)>& label, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // A current value that the list lacks is added; otherwise findData would not find it and the
    // menu would show "all" although a filter is set.
    if (current && !current->isEmpty() && !choices.contains(*current))
        choices.append(*current);
    // Empty strings go because empty data marks the "all" entry. Duplicates arise when a fixed
    // choice has also been seen in loaded events.
    choices.removeAll(QString());
    choices.removeDuplicates();
    std::sort(choices.begin(), choices.end(), [&](const QString& a, const QString& b) { return label(a) < label(b); });
    combo->addItem(allText, QString());
    for (const QString& choice : choices)
        combo->addItem(label(choice), choice);
    // findData gives -1 for a value it does not find, which max lifts to 0, the "all" entry.
    combo->setCurrentIndex(current ? std::max(0, combo->findData(*current)) : 0);
    // The object name carries the current choice and is renewed on each change: the area menu is
    // `audit-filter-area-` on "all" and gets the chosen value appended otherwise.
    const auto rename = [combo, name] {
        combo->setObjectName(QStringLiteral("audit-filter-%1-%2").arg(name, combo->currentData().toString()));
    };
    rename();
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, rename);
    return combo;
}

// The "all" entry holds an empty string, which emptyToNull keeps apart from a real filter value.
std::optional<QString> comboValue(const QComboBox* combo)
{
    return emptyToNull(combo->currentData().toString());
}

} // namespace

// Starts a task of the state with this widget as its owner. It takes a callable that makes the
// task, not a task already made. As a template defined in this source file, it can be used with
// lambdas written here.
template<typename Make>
void AuditTrailView::run(const char* name, Make make)
{
    startOwnedTask(this, QString::fromLatin1(name), std::move(make));
}

AuditTrailView::AuditTrailView(ProviderContainer& account, std::optional<QString> entityType,
    std::optional<QString> entityId, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("auditTrailView"));
    // The width chooses the bar's and the body's arrangement: the wide bar's fixed fields never
    // hold the window wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The state is made before the bar and the first render, since both read it. It gets the scope
    // as a function, so it can ask for the present member at any time instead of relying on the
    // one at construction.
    m_state = std::make_unique<AuditTrailViewState>(m_account.read(auditRepositoryProvider),
        m_account.read(backendClientProvider).clock(), [this] { return currentScopeKey(); }, std::move(entityType),
        std::move(entityId));
    // Each change reported by the state leads to a scheduled redraw, so the tasks started by run()
    // do not have to redraw anything themselves.
    m_state->changed = [this] { scheduleRender(); };
    m_state->currentLanguage = [this] { return AppStrings::of(this).language(); };
    m_state->isNarrow = width() < kWideFrom;

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(16, 12, 16, 12);
    m_outer->setSpacing(8);
    // The bar has to exist before the first render(), which hides or shows m_bar without a null
    // check.
    renderFilterBar();

    // The rebuild waits for the next turn, so it does not run inside the provider's own
    // notification. With `this` as context the timer is dropped if the view is gone by then.
    m_subscriptions.push_back(m_account.listen(currentCompanyMemberProvider, [this] {
        QTimer::singleShot(0, this, [this] { build(); });
    }));
    build();
}

AuditTrailView::~AuditTrailView()
{
    // The state's callbacks reach this widget; the state goes first.
    m_state->changed = nullptr;
    m_state.reset();
}

// Gives no key while the member is loading, missing or a driver, and render() then offers no
// timeline. User "u1" of company "c7" with role "admin" gives "u1/c7/admin", so a change of
// company or role counts as a new scope just like a change of user.
std::optional<QString> AuditTrailView::currentScopeKey() const
{
    const auto& member = m_account.read(currentCompanyMemberProvider);
    if (!member.hasValue() || !member.value() || member.value()->role == QLatin1String("driver"))
        return std::nullopt;
    const CompanyMember& m = *member.value();
    return m.userId + u'/' + m.companyId + u'/' + m.role;
}

// Hands the present scope to the state and loads the timeline when adoptScope asks for it and
// there is a key. The redraw is scheduled in either case, since the member may have gone from
// loading to no access without any load to follow.
void AuditTrailView::build()
{
    const std::optional<QString> key = currentScopeKey();
    if (m_state->adoptScope(key) && key) {
        // The member can change again before this turn comes, so the key is checked once more and
        // a load for an outdated scope is not started.
        QTimer::singleShot(0, this, [this, key] {
            if (m_state->isCurrentScope(key))
                run("auditTimeline", [this] { return m_state->loadTimeline(); });
        });
    }
    scheduleRender();
}

// Points the view at another record type or single record. When the state returns true the
// timeline is loaded on the next turn, under the same check of the scope key as in build().
void AuditTrailView::setRecordScope(std::optional<QString> entityType, std::optional<QString> entityId)
{
    if (m_state->setRecordScope(std::move(entityType), std::move(entityId))) {
        const std::optional<QString> key = m_state->scopeKey;
        QTimer::singleShot(0, this, [this, key] {
            if (m_state->isCurrentScope(key))
                run("auditTimeline", [this] { return m_state->loadTimeline(); });
        });
    }
}

// m_renderScheduled marks a redraw that is already waiting, so several changes within one turn end
// in one render().
void AuditTrailView::scheduleRender()
{
    runOnceNextTurn(this, m_renderScheduled, [this] { render(); });
}

void AuditTrailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < kWideFrom;
    // Uses the same formula as renderFilterBar. From 640 to 620 px the inner width falls from 608
    // to 588, which crosses 600 and calls for a redraw although the view was narrow before and
    // after.
    const bool compactBar = event->size().width() - 32 < kCompactBarBelow;
    if (narrow != m_state->isNarrow || compactBar != m_barCompact) {
        // Just isNarrow is stored here. m_barCompact is left to renderFilterBar, which compares it
        // with the new value to see whether the grid must be laid out again.
        m_state->isNarrow = narrow;
        scheduleRender();
    }
}

void AuditTrailView::keyPressEvent(QKeyEvent* event)
{
    // The system back closes the narrow detail view before it may leave the screen.
    if ((event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) && m_state->isNarrow && m_state->detailOpen) {
        // Accepting the event keeps it from travelling on to the parent, which could otherwise act
        // on the same key press. In the list or in two panes the key goes the normal way.
        m_state->closeDetail();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AuditTrailView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Passes the same flag as scheduleRender, so a look change and a state change share one
    // pending redraw.
    rebuildOnLookChange(this, event, m_renderScheduled, [this] { render(); });
}

void AuditTrailView::renderFilterBar()
{
    const AppStrings& strings = AppStrings::of(this);
    // The theme object's address tells whether the theme was switched. The icons got their colours
    // when the bar was made, so the bar is replaced as a whole; it is hidden first because
    // deleteLater leaves it alive for a while. The search text returns from the state below.
    if (m_bar && m_barTheme != &themeOf(this)) {
        m_outer->removeWidget(m_bar);
        m_bar->hide();
        m_bar->deleteLater();
        m_bar = nullptr;
    }
    if (!m_bar) {
        m_barTheme = &themeOf(this);
        m_bar = new QWidget(this);
        m_bar->setObjectName(QStringLiteral("auditFilterBar"));
        m_outer->insertWidget(0, m_bar);
        m_recordLine = wrappedTextLabel(QString(), QStringLiteral("auditRecordScope"), m_bar);
        m_search = new QLineEdit(m_bar);
        m_search->setObjectName(QStringLiteral("audit-search"));
        m_search->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18),
            QLineEdit::LeadingPosition);
        m_search->setClearButtonEnabled(true);
        m_period = new QComboBox(m_bar);
        m_filters = variantButton(QStringLiteral("audit-filters"), QString(), "outlined", m_bar);
        m_filters->setIcon(materialIconOf(materialIcon::tune, themeOf(this).scheme.primary, 18));
        m_refresh = iconToolButton(QStringLiteral("audit-refresh"), materialIcon::refresh, themeOf(this).scheme.primary,
            strings({"Refresh", "Обнови"}), m_bar);
        m_individual = new QCheckBox(m_bar);
        m_individual->setObjectName(QStringLiteral("audit-individual-events"));

        // textEdited is sent for input by the user but not for setText, so writing the state's
        // text back into the field further down does not start another search.
        connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (text.isEmpty()) {
                // The clear button empties the field in one step.
                run("auditSearch", [this] { return m_state->clearSearch(); });
                return;
            }
            m_state->searchChanged(text);
        });
        connect(m_search, &QLineEdit::returnPressed, this, [this] {
            // The text is stored first, so the submitted search uses what stands in the field at
            // this moment.
            m_state->searchText = m_search->text();
            run("auditSearch", [this] { return m_state->searchSubmitted(); });
        });
        connect(m_period, &QComboBox::activated, this, [this](int index) {
            const int days = m_period->itemData(index).toInt();
            run("auditPeriod", [this, days] { return m_state->setPeriod(days); });
        });
        connect(m_filters, &QPushButton::clicked, this, [this] { run("auditFilters", [this] { return openFilterDialog(); }); });
        connect(m_refresh, &QToolButton::clicked, this, [this] { run("auditRefresh", [this] { return m_state->loadTimeline(); }); });
        // toggled also fires when code changes the box, so a value the state already has is
        // ignored.
        connect(m_individual, &QCheckBox::toggled, this, [this](bool on) {
            if (on != m_state->showIndividualRecords)
                run("auditGrouping", [this, on] { return m_state->setShowIndividualRecords(on); });
        });
    }

    // Texts follow the language; values follow the state without echoing back into it.
    const AuditTrailViewState& s = *m_state;
    m_search->setPlaceholderText(strings({"Search person, item, or action", "Търси човек, запис или действие"}));
    // setText moves the cursor to the end, so it is skipped while the text is the same; otherwise
    // each redraw would disturb somebody typing in the middle of a word.
    if (m_search->text() != s.searchText)
        m_search->setText(s.searchText);
    {
        // Emptying and refilling the menu changes its current index several times, and the blocker
        // keeps those steps from sending signals.
        QSignalBlocker block(m_period);
        m_period->clear();
        for (const auto& [days, label] : kPeriods)
            m_period->addItem(label.pick(strings.language()), days);
        // A period of 7 selects the third entry, "7 days". No period is looked up as 0 and selects
        // "All time", and a number that is not in kPeriods ends there too.
        m_period->setCurrentIndex(std::max(0, m_period->findData(s.periodDays.value_or(0))));
        m_period->setToolTip(strings({"When", "Кога"}));
    }
    m_period->setObjectName(s.periodDays ? QStringLiteral("audit-period-%1").arg(*s.periodDays) : u"audit-period-null"_qs);
    const int active = s.activeFilterCount();
    m_filters->setText(active > 0 ? strings({"Filters (", "Филтри ("}) + QString::number(active) + u')'
                                  : strings({"Filters", "Филтри"}));
    m_refresh->setEnabled(!s.timelineLoading);
    m_refresh->setToolTip(strings({"Refresh", "Обнови"}));
    {
        QSignalBlocker block(m_individual);
        m_individual->setText(strings({"Show individual records", "Показване на отделните записи"}));
        m_individual->setChecked(s.showIndividualRecords);
    }
    // The line naming the record appears when the view is limited to one record by id; a type
    // without an id does not show it.
    const bool scoped = !s.entityId().value_or(QString()).isEmpty();
    m_recordLine->setVisible(scoped);
    if (scoped)
        m_recordLine->setText(auditEntityLabel(s.entityType().value_or(QString()), strings.language()) +
            QStringLiteral(" · ") + shortAuditId(*s.entityId()));

    const bool compact = width() - 32 < kCompactBarBelow;
    // The texts and values above are refreshed on each call, while the grid is laid out again only
    // for a new bar, which has no layout yet, or when the compact form changes.
    if (m_bar->layout() && compact == m_barCompact)
        return;
    m_barCompact = compact;
    // A widget accepts a new layout only after the old one is deleted. Deleting the layout leaves
    // the fields alive, because they belong to m_bar, and for a new bar this deletes a null
    // pointer, which does nothing.
    delete m_bar->layout();
    auto* grid = new QGridLayout(m_bar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Six columns reach across the stretching column 5 of the wide form. In both forms the fields
    // start in row 1, under this line.
    grid->addWidget(m_recordLine, 0, 0, 1, 6);
    if (compact) {
        m_search->setMinimumWidth(0);
        m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        // The 56 px are held back from the inner width before the limits apply: a 260 px view
        // gives 172 px, a 400 px view gives 312 and is cut to 190, and a 200 px view gives 112 and
        // is raised to 140.
        m_period->setFixedWidth(std::clamp(width() - 32 - 56, 140, 190));
        m_individual->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->addWidget(m_search, 1, 0, 1, 4);
        grid->addWidget(m_period, 2, 0);
        grid->addWidget(m_filters, 2, 1);
        grid->addWidget(m_refresh, 2, 2);
        // The empty column 3 takes the spare width, so the fields of row 2 stay together on the
        // left while the search field spans all four columns.
        grid->setColumnStretch(3, 1);
        grid->addWidget(m_individual, 3, 0, 1, 4);
    } else {
        m_search->setFixedWidth(290);
        m_period->setFixedWidth(175);
        m_individual->setFixedWidth(245);
        grid->addWidget(m_search, 1, 0);
        grid->addWidget(m_period, 1, 1);
        grid->addWidget(m_filters, 1, 2);
        grid->addWidget(m_refresh, 1, 3);
        grid->addWidget(m_individual, 1, 4);
        grid->setColumnStretch(5, 1);
    }
}

// Replaces the whole body. The cases are tried in a fixed order: member loading, no access, narrow
// detail, then the timeline; the first three hide the bar and return early. It runs from the
// scheduled callbacks rather than straight from a click inside the old body.
void AuditTrailView::render()
{
    const AuditTrailViewState& s = *m_state;
    // The list keeps its place over redraws unless a load cleared it.
    int scroll = m_timeline ? m_timeline->verticalScrollBar()->value() : 0;
    // The state counts its requests to go to the top and the view remembers the last count it
    // dealt with. Each rise therefore acts once, and render() does not have to write to the state.
    if (s.scrollToTopRequests != m_seenScrollResets) {
        m_seenScrollResets = s.scrollToTopRequests;
        scroll = 0;
    }
    // The old list goes away with the old body. Just buildTimeline sets the pointer again, so at
    // the end a value here means that this redraw made a list.
    m_timeline = nullptr;

    if (m_body) {
        // Taking away the parent also removes the old body from m_outer and from look-ups by
        // object name at once, while deleteLater leaves it alive until events still under way are
        // done with it.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    // Each way out of this function calls show() on the new body, so it appears in this turn.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("auditBody"));
    m_outer->addWidget(m_body, 1);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const AppStrings& strings = AppStrings::of(this);

    const auto& member = m_account.read(currentCompanyMemberProvider);
    // Has to come before the scope check: a loading member yields no scope key either, and the
    // user would briefly be told that access is missing.
    if (member.isLoading()) {
        m_bar->hide();
        column->addWidget(centredBusy(m_body, QStringLiteral("auditMembershipLoading")), 1);
        m_body->show();
        return;
    }
    if (!s.scopeKey) {
        m_bar->hide();
        auto* state = new QWidget(m_body);
        state->setObjectName(QStringLiteral("auditNoAccess"));
        auto* stateColumn = new QVBoxLayout(state);
        stateColumn->addStretch(1);
        stateColumn->addWidget(settingsIconLabel(materialIcon::lock, 40, themeOf(this).scheme.onSurfaceVariant, state), 0, Qt::AlignHCenter);
        QLabel* text = wrappedTextLabel(strings({"You do not have access to the audit trail.", "Нямате достъп до одитната хронология."}), state);
        text->setAlignment(Qt::AlignCenter);
        stateColumn->addWidget(text);
        stateColumn->addStretch(1);
        column->addWidget(state, 1);
        m_body->show();
        return;
    }
    // The detail takes the place of the list. Its back button and the keys in keyPressEvent both
    // end in closeDetail().
    if (s.isNarrow && s.detailOpen) {
        m_bar->hide();
        auto* view = new QWidget(m_body);
        view->setObjectName(QStringLiteral("auditNarrowDetail"));
        auto* viewColumn = new QVBoxLayout(view);
        viewColumn->setContentsMargins(0, 0, 0, 0);
        QPushButton* back = variantButton(QStringLiteral("audit-back-history"),
            strings({"Back to history", "Назад към историята"}), "text", view);
        back->setIcon(materialIconOf(materialIcon::arrowBack, themeOf(this).scheme.primary, 18));
        connect(back, &QPushButton::clicked, this, [this] { m_state->closeDetail(); });
        viewColumn->addWidget(back, 0, Qt::AlignLeft);
        viewColumn->addWidget(buildPanel(view), 1);
        column->addWidget(view, 1);
        m_body->show();
        // Takes the keyboard focus so that Back and Escape reach keyPressEvent; the tile that was
        // clicked went away with the old body.
        setFocus();
        return;
    }

    m_bar->show();
    renderFilterBar();
    const bool hasEvents = !s.timelineEvents.isEmpty();
    // Events that are already loaded stay visible. A reload puts a thin bar over them and a
    // failure puts an error box over them, while the full-size spinner and the full-size error
    // further down are for a view with no events.
    if (s.timelineLoading && hasEvents)
        column->addWidget(auditBusyBar(m_body, QStringLiteral("auditRefreshing"), 2));
    if (s.timelineError && hasEvents)
        column->addWidget(auditErrorBox(QStringLiteral("auditTimelineError"), *s.timelineError,
            [this] { run("auditTimeline", [this] { return m_state->loadTimeline(); }); }, m_body));

    if (s.timelineLoading && !hasEvents) {
        column->addWidget(centredBusy(m_body, QStringLiteral("auditTimelineLoading")), 1);
    } else if (!s.timelineError || hasEvents) {
        if (!hasEvents) {
            column->addWidget(buildEmptyState(m_body), 1);
        } else if (s.isNarrow) {
            column->addWidget(buildTimeline(m_body), 1);
        } else {
            // Two panes: the timeline takes 40 % clamped to 340..460 px, a 1 px line, the panel the rest.
            auto* panes = new QWidget(m_body);
            panes->setObjectName(QStringLiteral("auditTwoPane"));
            auto* row = new QHBoxLayout(panes);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            QWidget* list = buildTimeline(panes);
            // At the time of this redraw a view of 1000 px gives 968 * 0.4 = 387 px, and one of
            // 1400 px gives 547, which is cut to 460.
            list->setFixedWidth(std::clamp(int((width() - 32) * 0.4), 340, 460));
            row->addWidget(list);
            auto* line = new QFrame(panes);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Plain);
            line->setFixedWidth(1);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.outlineVariant)));
            row->addWidget(line);
            row->addWidget(buildPanel(panes), 1);
            column->addWidget(panes, 1);
            // Two panes leave a panel in view, so an activity is picked when none is selected. A
            // narrow view shows the list alone and does not need this.
            scheduleAutoSelect();
        }
    } else {
        auto* state = new QWidget(m_body);
        state->setObjectName(QStringLiteral("auditLoadError"));
        auto* stateColumn = new QVBoxLayout(state);
        stateColumn->addStretch(1);
        stateColumn->addWidget(auditErrorBox(QStringLiteral("auditLoadErrorBox"),
            s.timelineError.value_or(strings({"Failed to load audit events.", "Събитията от одита не можаха да бъдат заредени."})),
            [this] { run("auditTimeline", [this] { return m_state->loadTimeline(); }); }, state));
        stateColumn->addStretch(1);
        column->addWidget(state, 1);
    }
    m_body->show();
    if (m_timeline) {
        // The new list gets its scroll range when it is laid out, and a value set now would be cut
        // to the range it has so far. The guarded pointer covers another redraw that removes this
        // list first.
        QPointer<QScrollArea> list = m_timeline;
        QTimer::singleShot(0, this, [list, scroll] {
            if (list)
                list->verticalScrollBar()->setValue(scroll);
        });
    }
}

// Selects the first event of the timeline when nothing is selected. The choice waits for the next
// turn because this is called in the middle of render(), and autoSelectScheduled keeps repeated
// redraws from queuing it twice.
void AuditTrailView::scheduleAutoSelect()
{
    AuditTrailViewState& s = *m_state;
    if (s.isNarrow || s.selectedEventId || s.timelineEvents.isEmpty())
        return;
    const std::optional<QString> key = s.scopeKey;
    runOnceNextTurn(this, s.autoSelectScheduled, [this, key] {
        const AuditTrailViewState& state = *m_state;
        // The conditions are checked again as things may have changed since: the user may have
        // clicked a tile, the view may have become narrow, or a new scope may have replaced the
        // events.
        if (state.isCurrentScope(key) && !state.isNarrow && !state.selectedEventId && !state.timelineEvents.isEmpty()) {
            const QString id = state.timelineEvents.first().id;
            run("auditSelect", [this, id] { return m_state->selectEvent(id); });
        }
    });
}

// Serves both the narrow view and the right-hand pane. `actions` is a local, which is enough
// because the panel copies the callbacks it keeps; m_openSections is a member since the panel
// writes to it later and its contents have to survive redraws.
QWidget* AuditTrailView::buildPanel(QWidget* parent)
{
    AuditPanelActions actions;
    actions.retryDetails = [this] { run("auditDetails", [this] { return m_state->loadSelectedDetails(); }); };
    actions.loadOlder = [this] { run("auditOlder", [this] { return m_state->loadOlder(); }); };
    return buildAuditDetailPanel(*m_state, m_openSections, actions, parent);
}

QWidget* AuditTrailView::buildTimeline(QWidget* parent)
{
    const AuditTrailViewState& s = *m_state;
    const Language language = AppStrings::of(this).language();
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("audit-history-") + s.scopeKey.value_or(QString()));
    scroll->setProperty("auditTimeline", true);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(4);
    // The state groups the events into activities, so one tile can stand for several events. An
    // activity is dated by its first event, also when its edits stretch over more than one day.
    const QList<AuditActivity> activities = s.activities();
    const Instant now = m_state->clock().now();
    for (qsizetype i = 0; i < activities.size(); ++i) {
        const Instant when = activities[i].events.first().occurredAt;
        // A header goes before the first activity and wherever the local day differs from that of
        // the activity before. Neighbours at 00:10 and at 23:50 the evening before get separate
        // headers although they are 20 minutes apart.
        if (i == 0 || !isSameLocalDay(when, activities[i - 1].events.first().occurredAt)) {
            QLabel* header = wrappedTextLabel(auditDayHeaderText(when, now, language), QStringLiteral("auditDayHeader"), content);
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
            header->setContentsMargins(4, i == 0 ? 4 : 12, 4, 2);
            column->addWidget(header);
        }
        column->addWidget(buildActivityTile(activities[i], content));
    }
    column->addWidget(buildFooter(content));
    column->addStretch(1);
    scroll->setWidget(content);
    // render() reads this pointer, now to restore the scroll position and on the next redraw to
    // save it.
    m_timeline = scroll;
    return scroll;
}

QWidget* AuditTrailView::buildActivityTile(const AuditActivity& activity, QWidget* parent)
{
    const AuditTrailViewState& s = *m_state;
    const Language language = AppStrings::of(this).language();
    const AuditEvent& newest = activity.events.first();
    // Copied because the activity belongs to a list inside buildTimeline that is gone by the time
    // the tile is clicked.
    const QString id = newest.id;
    // True if any event of the activity is the selected one, so the mark stays on the tile even
    // when the selected event is no longer its newest.
    const bool selected = activityContainsEvent(activity, s.selectedEventId);
    const bool deletion = newest.action == u"delete";
    const ColorScheme& scheme = themeOf(this).scheme;
    auto* tile = new ActivityTile([this, id] { run("auditSelect", [this, id] { return m_state->selectEvent(id); }); }, parent);
    tile->setObjectName(QStringLiteral("audit-activity-") + id);
    tile->setProperty("selected", selected);
    tile->setAccessibleDescription(selected ? u"selected"_qs : QString());
    const QColor accent = deletion ? scheme.error : scheme.primary;
    // A deletion keeps its stripe in the error colour whether selected or not. Other tiles get a
    // stripe in the primary colour when selected and a transparent one of the same 3 px otherwise,
    // so the text does not shift on selection.
    const QString bar = selected || deletion ? cssColor(accent) : u"transparent"_qs;
    QColor highlight = scheme.primary;
    highlight.setAlphaF(0.10f);
    // The rule names the tile by its id; without a selector the border and background would also
    // apply to the labels inside it.
    tile->setStyleSheet(QStringLiteral("#%1 { border-radius: 8px; border-left: 3px solid %2; background: %3; }")
                            .arg(tile->objectName(), bar, selected ? cssColor(highlight) : u"transparent"_qs));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 8, 10, 8);
    column->setSpacing(2);
    QLabel* headline = wrappedTextLabel(auditActivityHeadline(activity, language), QStringLiteral("auditActivityHeadline"), tile);
    QFont font = headline->font();
    font.setBold(true);
    headline->setFont(font);
    if (deletion)
        headline->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(scheme.error)));
    column->addWidget(headline);
    // Always has the actor and the time, and from two events on also the number of edits.
    QString second = auditActorDisplay(newest, language) + QStringLiteral(" · ") + auditActivityTimeRange(activity, language);
    if (activity.events.size() >= 2)
        second += QStringLiteral(" · ") + auditEditCountText(activity.events.size(), language);
    QLabel* secondLine = wrappedTextLabel(second, QStringLiteral("auditActivityActor"), tile);
    secondLine->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(scheme.onSurfaceVariant)));
    column->addWidget(secondLine);
    const QString fields = auditActivityFieldsLine(activity, language);
    if (!fields.isEmpty())
        column->addWidget(wrappedTextLabel(fields, QStringLiteral("auditActivityFields"), tile));
    const QString badges = auditActivityBadgesLine(activity, language);
    if (!badges.isEmpty()) {
        QLabel* badgeLine = wrappedTextLabel(badges, QStringLiteral("auditActivityBadges"), tile);
        badgeLine->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssColor(scheme.tertiary)));
        column->addWidget(badgeLine);
    }
    return tile;
}

QWidget* AuditTrailView::buildFooter(QWidget* parent)
{
    const AuditTrailViewState& s = *m_state;
    const AppStrings& strings = AppStrings::of(this);
    auto* footer = new QWidget(parent);
    footer->setObjectName(QStringLiteral("auditFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 12, 0, 12);
    // Counts events, not tiles: 12 events grouped into 5 activities read "12 loaded records".
    const qsizetype n = s.timelineEvents.size();
    QLabel* count = wrappedTextLabel(strings.language() == Language::bulgarian
            ? auditCountText(n, {"", "зареден запис"}, {"", "заредени записа"}, Language::bulgarian)
            : QString::number(n) + QStringLiteral(" loaded ") + (n == 1 ? u"record"_qs : u"records"_qs),
        QStringLiteral("auditLoadedCount"), footer);
    count->setAlignment(Qt::AlignCenter);
    column->addWidget(count);
    if (s.loadOlderError)
        column->addWidget(auditErrorBox(QStringLiteral("auditOlderError"), *s.loadOlderError,
            [this] { run("auditOlder", [this] { return m_state->loadOlder(); }); }, footer));
    // While older events are being fetched the bar takes the place of the button, so a second
    // request cannot be started from here. When nothing older is left, neither is shown.
    if (s.loadingOlder) {
        QProgressBar* bar = auditBusyBar(footer, QStringLiteral("auditOlderLoading"), 6);
        bar->setMaximumWidth(120);
        column->addWidget(bar, 0, Qt::AlignHCenter);
    } else if (s.hasMoreOlder) {
        QPushButton* older = variantButton(QStringLiteral("audit-load-older"),
            strings({"Load older activity", "Зареждане на по-стара активност"}), "outlined", footer);
        older->setIcon(materialIconOf(materialIcon::expandMore, themeOf(this).scheme.primary, 18));
        // Stays off during a reload of the timeline, which may replace the events that an older
        // page would follow on from.
        older->setEnabled(!s.timelineLoading);
        connect(older, &QPushButton::clicked, this, [this] { run("auditOlder", [this] { return m_state->loadOlder(); }); });
        column->addWidget(older, 0, Qt::AlignHCenter);
    }
    return footer;
}

// Shown when a load has ended without an error and without events. Both hints always appear
// together, because the view does not work out whether the filters or a lack of recorded changes
// is the reason.
QWidget* AuditTrailView::buildEmptyState(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* state = new QWidget(parent);
    state->setObjectName(QStringLiteral("auditEmptyState"));
    auto* column = new QVBoxLayout(state);
    column->addStretch(1);
    column->addWidget(settingsIconLabel(materialIcon::history, 40, themeOf(this).scheme.onSurfaceVariant, state), 0,
        Qt::AlignHCenter);
    for (const TextPair& text : {TextPair{"No audit events matched the current filters.",
                                     "Няма одит събития, отговарящи на текущите филтри."},
             TextPair{"Once users change company data, the audit timeline will appear here.",
                 "След като потребителите променят фирмени данни, тук ще се появи хронологията на одита."}}) {
        QLabel* label = wrappedTextLabel(strings(text), state);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    QPushButton* reset = variantButton(QStringLiteral("auditResetFilters"),
        strings({"Reset filters", "Изчистване на филтрите"}), "text", state);
    connect(reset, &QPushButton::clicked, this, [this] { run("auditReset", [this] { return m_state->resetFilters(); }); });
    column->addWidget(reset, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QCoro::Task<void> AuditTrailView::openFilterDialog()
{
    // The dialog can stay open for a long time. The key from its opening is handed to
    // applyFilterChoice at the end, so the choice stays tied to the scope it was made in.
    const std::optional<QString> key = m_state->scopeKey;
    if (!m_state->isCurrentScope(key))
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const AuditTrailViewState& s = *m_state;
    const AuditFilterChoice choice = s.filterChoice();

    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("auditFilterDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings({"Filters", "Филтри"}));
    dialog->setMaximumWidth(480);
    // The dialog hangs from the window and not from this view, so the view's theme and language
    // are passed on to it explicitly.
    applyTheme(themeOf(this), dialog);
    AppStrings::setScope(dialog, language);
    auto* outer = new QVBoxLayout(dialog);
    outer->addWidget(settingsTitleLabel(strings({"Filters", "Филтри"}), 18, dialog));
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    auto* column = new QVBoxLayout(form);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    // Adds a caption and its menu to the form. Values seen in events are added to the fixed
    // choices, so a value outside the fixed list can be filtered too; filterMenu removes the
    // duplicates.
    const auto addMenu = [&](const QString& name, TextPair label, TextPair all, const std::optional<QString>& current,
                             QStringList choices, const QSet<QString>& seen, std::function<QString(const QString&)> text) {
        column->addWidget(wrappedTextLabel(strings(label), form));
        for (const QString& value : seen)
            choices.append(value);
        QComboBox* combo = filterMenu(name, current, choices, strings(all), text, form);
        column->addWidget(combo);
        return combo;
    };
    QComboBox* area = addMenu(u"area"_qs, {"Area", "Област"}, {"All areas", "Всички области"}, choice.area,
        auditAreaChoices(), s.seenAreas, [language](const QString& v) { return auditAreaLabel(v, language); });
    QComboBox* action = addMenu(u"action"_qs, {"What", "Какво"}, {"Everything", "Всичко"}, choice.action,
        auditActionChoices(), s.seenActions, [language](const QString& v) { return auditActionLabel(v, language); });
    // Stays null when the view is limited to one record, since its type is then given. The
    // handlers below check for that.
    QComboBox* entity = nullptr;
    if (s.entityId().value_or(QString()).isEmpty())
        entity = addMenu(u"entity"_qs, {"Item type", "Тип запис"}, {"All item types", "Всички типове"}, choice.entityType,
            auditItemTypeChoices(), s.seenEntityTypes, [language](const QString& v) { return auditEntityLabel(v, language); });
    QComboBox* source = addMenu(u"source"_qs, {"Source", "Източник"}, {"Any source", "Всеки източник"}, choice.source,
        auditSourceChoices(), s.seenSources, [language](const QString& v) { return auditSourceLabel(v, language); });
    auto* privateOnly = new QCheckBox(strings({"Private info only", "Само лични данни"}), form);
    privateOnly->setObjectName(QStringLiteral("auditFilterPrivate"));
    privateOnly->setChecked(choice.privateOnly);
    column->addWidget(privateOnly);
    column->addStretch(1);

    // Shared between the reset and the accept handler. Each lambda holds its own copy of what it
    // captures, so a plain bool changed in one would not be seen by the other.
    auto resetAll = std::make_shared<bool>(false);
    const std::optional<QString> scopedType = s.entityType();
    auto* footer = new QHBoxLayout;
    QPushButton* reset = variantButton(QStringLiteral("auditFilterReset"), strings({"Reset", "Нулирай"}), "text", dialog);
    // Changes just the fields of the dialog. The reset takes effect with "Show results", where
    // resetAll also clears the period and the search text, and "Cancel" drops it.
    connect(reset, &QPushButton::clicked, dialog, [=] {
        area->setCurrentIndex(0);
        action->setCurrentIndex(0);
        source->setCurrentIndex(0);
        if (entity)
            entity->setCurrentIndex(scopedType ? std::max(0, entity->findData(*scopedType)) : 0);
        privateOnly->setChecked(false);
        *resetAll = true;
    });
    footer->addWidget(reset);
    footer->addStretch(1);
    outer->addLayout(footer);
    addDialogFooter(dialog, footer, QStringLiteral("auditFilterCancel"), strings({"Cancel", "Отказ"}),
        QStringLiteral("auditFilterApply"), strings({"Show results", "Покажи"}));
    if (const QWidget* top = window())
        dialog->setMaximumHeight(int(top->height() * 0.9));

    // The view can be destroyed while the dialog waits for an answer, and `this` must not be used
    // after that.
    QPointer<AuditTrailView> self(this);
    AuditFilterChoice picked = choice;
    // The fields are read as soon as the dialog is accepted, because WA_DeleteOnClose may have
    // deleted them by the time the coroutine goes on. `picked` is captured by reference and lives
    // in the suspended coroutine.
    connect(dialog, &QDialog::accepted, dialog, [&picked, area, action, entity, source, privateOnly, resetAll, scopedType] {
        picked.area = comboValue(area);
        picked.action = comboValue(action);
        picked.source = comboValue(source);
        picked.entityType = entity ? comboValue(entity) : scopedType;
        picked.privateOnly = privateOnly->isChecked();
        picked.resetPeriodAndSearch = *resetAll;
    });
    auto opened = openAndAwait(dialog);
    const int result = co_await std::move(opened);
    // The guard is checked before m_state is touched again. Cancelling or closing the dialog ends
    // here and leaves the filters as they were.
    if (!self || result != QDialog::Accepted)
        co_return;
    auto apply = m_state->applyFilterChoice(picked, key);
    co_await std::move(apply);
}

} // namespace quorvane
