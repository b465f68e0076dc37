/*
 * Turns the viewer's current state into a fresh widget tree for one selected activity, reading the
 * state without changing it. buildAuditDetailPanel is the entry: it puts up the headline, stops
 * early while details are loading, failed or absent, and otherwise adds the net field results and
 * two collapsible sections. The helpers before it each make one kind of block, and
 * AuditResponsivePair arranges two widgets by its own width. The sections write to the caller's
 * set of open keys by reference, and user actions go back through the callbacks in
 * AuditPanelActions.
 */
#include "settings/ui/AuditDetailPanel.h"

#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/audit/AuditLabels.h"
#include "settings/audit/AuditPresentation.h"
#include "settings/audit/AuditTrailViewState.h"
#include "settings/ui/SettingsWidgets.h"

#include <QFrame>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {


// Values and technical details can be selected and copied.
QLabel* selectableTextLabel(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = wrappedTextLabel(text, name, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A pixelSize of 0 keeps the size the label already has, because setPixelSize needs a value above
// 0.
QLabel* boldLabel(const QString& text, QWidget* parent, int pixelSize = 0)
{
    QLabel* label = wrappedTextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// A label over its value, or beside it in a 145 px column from 450 px of width.
QWidget* technicalRow(const QString& label, const QString& value, QWidget* parent)
{
    // Both labels are made without a parent because AuditResponsivePair takes them over in its
    // constructor. For the same reason the colour is looked up from `parent`: the name label is
    // not in the widget tree yet. At a row width of 600 px the name gets 145 px, the gap 12 px and
    // the value the remaining 443 px.
    QLabel* name = wrappedTextLabel(label, nullptr);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    QLabel* text = selectableTextLabel(value, {}, nullptr);
    auto* row = new AuditResponsivePair(name, text, 450, 12, 145, parent);
    row->setObjectName(QStringLiteral("auditTechnicalRow"));
    return row;
}

// A titled block that opens and closes; open when `key` is in `open`.
QWidget* collapsibleSection(const QString& key, const QString& title, const QString& subtitle, QSet<QString>& open,
    QWidget* parent, const std::function<void(QVBoxLayout*, QWidget*)>& fill)
{
    // `open` is held by reference in the toggle's handler below, so the set must live at least as
    // long as the section. `fill` is called once during this call and not stored, so callers may
    // pass lambdas that capture their locals by reference.
    auto* section = new QFrame(parent);
    section->setObjectName(key);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* toggle = new QToolButton(section);
    toggle->setObjectName(key + QStringLiteral("-toggle"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    toggle->setText(title);
    QFont font = toggle->font();
    font.setBold(true);
    toggle->setFont(font);
    const bool isOpen = open.contains(key);
    toggle->setIcon(materialIconOf(isOpen ? materialIcon::expandLess : materialIcon::expandMore, themeOf(parent).scheme.onSurface, 20));
    toggle->setCheckable(true);
    // Set before the handler is connected, so restoring an open section does not run the handler.
    toggle->setChecked(isOpen);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    QLabel* caption = wrappedTextLabel(subtitle, section);
    caption->setContentsMargins(28, 0, 0, 0);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    column->addWidget(caption);
    auto* body = new QWidget(section);
    body->setObjectName(key + QStringLiteral("-body"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(8, 0, 0, 0);
    bodyColumn->setSpacing(8);
    // The body is filled even when the section starts closed. A later toggle then just shows or
    // hides it and needs no access to the data the rows were made from.
    fill(bodyColumn, body);
    // A child that was hidden itself stays hidden when its parents are shown, which keeps a closed
    // section closed once the panel appears.
    body->setVisible(isOpen);
    column->addWidget(body);
    // Recording the key here lets the next rebuild of the panel open the section again. With
    // `section` as the context object the connection ends with the section, so the captured body
    // and toggle, which are its children, are not used after it.
    QObject::connect(toggle, &QToolButton::toggled, section, [key, body, toggle, &open](bool on) {
        if (on)
            open.insert(key);
        else
            open.remove(key);
        body->setVisible(on);
        toggle->setIcon(materialIconOf(on ? materialIcon::expandLess : materialIcon::expandMore, themeOf(toggle).scheme.onSurface, 20));
    });
    return section;
}

// Stacks a muted caption over a value the user can select. `name` goes to the block and, with a
// suffix, to the value label: `auditBefore` gives `auditBeforeValue`.
QWidget* valueBlock(const QString& label, const QString& value, const QString& name, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(name);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* caption = wrappedTextLabel(label, block);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    column->addWidget(caption);
    column->addWidget(selectableTextLabel(value, name + QStringLiteral("Value"), block));
    return block;
}

// Needs at least one entry in detailEvents, because the branch without kept fields may read
// first(); buildAuditDetailPanel returns before this call when the list is empty.
void addFieldResults(const AuditTrailViewState& state, Language language, QVBoxLayout* column, QWidget* parent)
{
    QList<AuditFieldResult> kept;
    for (const AuditFieldResult& result : combineAuditFieldResults(state.detailEvents)) {
        if (!isTechnicalAuditField(result.fieldPath))
            kept.append(result);
    }
    if (kept.isEmpty()) {
        // Two cases leave nothing to show. If no event recorded a change, the first event's
        // sentence stands in for the result. With two events of 0 and 3 changes, where those 3 are
        // all technical, noChanges is false and the text about technical fields appears instead.
        const bool noChanges = std::all_of(state.detailEvents.cbegin(), state.detailEvents.cend(),
            [](const AuditEvent& e) { return e.changes.isEmpty(); });
        column->addWidget(wrappedTextLabel(noChanges ? auditEventSentence(state.detailEvents.first(), language)
                                              : TextPair{"Only technical system fields changed.",
                                                    "Променени са само технически системни полета."}
                                                    .pick(language), QStringLiteral("auditResultNone"), parent));
        return;
    }
    for (const AuditFieldResult& result : kept) {
        auto* card = new QWidget(parent);
        card->setObjectName(QStringLiteral("auditFieldCard-") + result.fieldPath);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(4);
        cardColumn->addWidget(horizontalRule(card, themeOf(card).scheme.outlineVariant));
        cardColumn->addWidget(boldLabel(auditFieldLabel(result.fieldPath, language), card));
        if (const std::optional<QString> note = auditFieldResultNote(result.kind, language)) {
            QLabel* noteLabel = wrappedTextLabel(*note, QStringLiteral("auditFieldNote"), card);
            noteLabel->setStyleSheet(
                QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
            cardColumn->addWidget(noteLabel);
        }
        // The old and new values are printed for these two kinds; for another kind the card ends
        // after the field name and its note, if there is one.
        if (result.kind == AuditFieldResultKind::comparable || result.kind == AuditFieldResultKind::reverted) {
            QWidget* before = valueBlock(TextPair{"Before", "Преди"}.pick(language),
                formatAuditValue(result.oldValue, result.fieldPath, language), QStringLiteral("auditBefore"), parent);
            QWidget* after = valueBlock(TextPair{"After", "След"}.pick(language),
                formatAuditValue(result.newValue, result.fieldPath, language), QStringLiteral("auditAfter"), parent);
            // The pair takes both blocks over from `parent`. A first column width of 0 asks for
            // equal shares: at 520 px, less the 16 px gap, each block gets about 252 px, while at
            // 519 px they stand one under the other.
            auto* pair = new AuditResponsivePair(before, after, 520, 16, 0, card);
            pair->setObjectName(QStringLiteral("auditBeforeAfter"));
            cardColumn->addWidget(pair);
        }
        column->addWidget(card);
    }
}

} // namespace

// Becomes the parent of both widgets and starts stacked, because the final width is not known yet;
// resizeEvent changes the form once a width arrives. A firstColumnWidth of 0 lets both share the
// width evenly, and a positive one fixes the first column while they are side by side.
AuditResponsivePair::AuditResponsivePair(QWidget* first, QWidget* second, int threshold, int gap,
    int firstColumnWidth, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second), m_box(new QBoxLayout(QBoxLayout::TopToBottom, this)),
      m_threshold(threshold), m_gap(gap), m_firstColumnWidth(firstColumnWidth)
{
    m_box->setContentsMargins(0, 0, 0, 0);
    first->setParent(this);
    second->setParent(this);
    m_box->addWidget(first, 1, Qt::AlignTop);
    m_box->addWidget(second, 1, Qt::AlignTop);
    place(false);
}

// Turns the direction of the one box layout, so the children keep their state and are not
// recreated. It also records the form that resizeEvent compares the next width with.
void AuditResponsivePair::place(bool sideBySide)
{
    m_sideBySide = sideBySide;
    m_box->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // When stacked, a pair with a fixed first column is a caption over its value and gets a tight
    // 2 px; two equal blocks get 8 px.
    m_box->setSpacing(sideBySide ? m_gap : (m_firstColumnWidth > 0 ? 2 : 8));
    if (m_firstColumnWidth > 0) {
        if (sideBySide)
            m_first->setFixedWidth(m_firstColumnWidth);
        else {
            // setFixedWidth sets the minimum and the maximum together, so both have to be released
            // here. Otherwise a 145 px caption would stay that narrow above its value.
            m_first->setMinimumWidth(0);
            m_first->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // With stretch 0 the fixed column takes no share of spare width and the second widget gets
        // all of it.
        m_box->setStretchFactor(m_first, sideBySide ? 0 : 1);
    }
}

void AuditResponsivePair::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Work is done only when the width crosses the threshold. With 450, a resize from 449 to 450
    // calls place(true), and one from 450 to 700 leaves the layout alone.
    const bool wide = event->size().width() >= m_threshold;
    if (wide != m_sideBySide) {
        place(wide);
        // Lay the children out now: a grab or a look-up right after the resize sees the new form.
        m_box->activate();
        // The two forms differ in height, so the parent layout has to ask for the size again.
        updateGeometry();
    }
}

QProgressBar* auditBusyBar(QWidget* parent, const QString& name, int height)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    // A range of 0 to 0 switches QProgressBar to its busy display, which runs without a value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(height);
    return bar;
}

// `retry` is moved into the click handler and called there without a check, so it must hold a
// function: calling an empty std::function throws. The object name is extended for the parts, so
// `auditDetailError` gives `auditDetailErrorText` and `auditDetailErrorRetry`.
QWidget* auditErrorBox(const QString& objectName, const QString& text, std::function<void()> retry, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    QLabel* label = wrappedTextLabel(text, objectName + QStringLiteral("Text"), box);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.error)));
    column->addWidget(label);
    QPushButton* button = variantButton(objectName + QStringLiteral("Retry"),
        AppStrings::of(parent)({"Retry", "Опитай отново"}), "text", box);
    button->setIcon(materialIconOf(materialIcon::refresh, themeOf(parent).scheme.primary, 18));
    QObject::connect(button, &QPushButton::clicked, box, [retry = std::move(retry)] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

// `state` and `actions` are read during this call and may go away afterwards, while `openSections`
// must outlive the returned widget. With no activity selected the result is a plain hint label
// instead of a scroll area.
QWidget* buildAuditDetailPanel(const AuditTrailViewState& state, QSet<QString>& openSections,
    const AuditPanelActions& actions, QWidget* parent)
{
    const Language language = AppStrings::of(parent).language();
    const std::optional<AuditActivity> activity = state.selectedActivity();
    if (!activity) {
        auto* hint = wrappedTextLabel(TextPair{"Select an activity to see what changed.",
                                   "Изберете активност, за да видите какво се е променило."}
                                   .pick(language), QStringLiteral("auditDetailEmpty"), parent);
        hint->setAlignment(Qt::AlignCenter);
        return hint;
    }
    // Refers into the local `activity`, so it must not be captured by a handler that runs after
    // this function returns. first() requires an activity with at least one event.
    const AuditEvent& newest = activity->events.first();
    const qsizetype k = activity->events.size();

    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("audit-detail-") + newest.id);
    scroll->setProperty("auditDetailPanel", true);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("auditDetailContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    scroll->setWidget(content);

    QLabel* headline = boldLabel(auditActivityHeadline(*activity, language), content, 17);
    headline->setObjectName(QStringLiteral("auditDetailHeadline"));
    column->addWidget(headline);
    column->addWidget(wrappedTextLabel(auditActorDisplay(newest, language) + QStringLiteral(" · ") +
            formatAuditDateTime(newest.occurredAt, language), QStringLiteral("auditDetailActor"), content));
    // A single edit already has its time in the line above; the range and the count are added from
    // two edits on.
    if (k >= 2)
        column->addWidget(wrappedTextLabel(auditActivityTimeRange(*activity, language) + QStringLiteral(" · ") +
                auditEditCountText(k, language), QStringLiteral("auditDetailRange"), content));

    // The order of these checks decides what is seen: while a retry is loading, the busy bar
    // appears even if an earlier error text is still set, and the headline stays in place in each
    // case.
    if (state.detailLoading) {
        column->addWidget(auditBusyBar(content, QStringLiteral("auditDetailLoading"), 4));
        column->addStretch(1);
        return scroll;
    }
    if (state.detailError) {
        column->addWidget(auditErrorBox(QStringLiteral("auditDetailError"), *state.detailError, actions.retryDetails, content));
        column->addStretch(1);
        return scroll;
    }
    if (state.detailEvents.isEmpty()) {
        column->addStretch(1);
        return scroll;
    }

    column->addSpacing(8);
    // If edits of this activity may be missing, the heading limits the result to the edits shown
    // instead of calling it the overall one.
    QLabel* heading = boldLabel(activity->possiblyIncomplete
            ? TextPair{"Result of shown edits", "Резултат от показаните редакции"}.pick(language)
            : TextPair{"Overall result", "Общ резултат"}.pick(language),
        content, 15);
    heading->setObjectName(QStringLiteral("auditResultHeading"));
    column->addWidget(heading);
    // Counted from the activity, not from the filtered cards below, so the number can differ from
    // the number of cards. English picks its form here: 1 gives "1 recorded change" and 3 gives "3
    // recorded changes".
    const int total = totalAuditChangeCount(*activity);
    column->addWidget(wrappedTextLabel(language == Language::bulgarian
            ? auditCountText(total, {"", "записана промяна"}, {"", "записани промени"}, language)
            : QString::number(total) + QStringLiteral(" recorded ") + (total == 1 ? u"change"_qs : u"changes"_qs),
        QStringLiteral("auditResultTotal"), content));
    addFieldResults(state, language, column, content);

    // The button needs both conditions: edits of this activity may be missing, and the state still
    // has older events to fetch.
    if (activity->possiblyIncomplete && state.hasMoreOlder) {
        QPushButton* older = variantButton(QStringLiteral("auditDetailLoadOlder"),
            TextPair{"Load older activity", "Зареждане на по-стара активност"}.pick(language), "text", content);
        older->setIcon(materialIconOf(materialIcon::expandMore, themeOf(parent).scheme.primary, 18));
        older->setEnabled(!state.loadingOlder);
        // The callback is copied into the handler because a click comes long after this call, when
        // the caller's `actions` may be gone.
        QObject::connect(older, &QPushButton::clicked, older, [load = actions.loadOlder] { load(); });
        column->addWidget(older, 0, Qt::AlignLeft);
    }
    if (state.loadingOlder)
        column->addWidget(auditBusyBar(content, QStringLiteral("auditDetailOlderLoading"), 2));
    if (state.loadOlderError)
        column->addWidget(auditErrorBox(QStringLiteral("auditDetailOlderError"), *state.loadOlderError, actions.loadOlder, content));

    column->addWidget(collapsibleSection(QStringLiteral("audit-edits-") + newest.id,
        TextPair{"Individual edits", "Отделни редакции"}.pick(language), auditEditCountText(k, language), openSections,
        content, [&](QVBoxLayout* body, QWidget* host) {
            for (const AuditEvent& event : state.detailEvents) {
                auto* entry = new QWidget(host);
                entry->setObjectName(QStringLiteral("auditEdit-") + event.id);
                auto* entryColumn = new QVBoxLayout(entry);
                entryColumn->setContentsMargins(0, 0, 0, 0);
                entryColumn->setSpacing(3);
                QLabel* when = wrappedTextLabel(formatAuditDateTime(event.occurredAt, language) + QStringLiteral(" · ") +
                        auditActorDisplay(event, language), entry);
                when->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                                        .arg(cssColor(themeOf(host).scheme.onSurfaceVariant)));
                entryColumn->addWidget(when);
                entryColumn->addWidget(boldLabel(auditEventSentence(event, language), entry));
                if (event.changes.isEmpty())
                    entryColumn->addWidget(wrappedTextLabel(TextPair{"No individual field changes were recorded for this activity.",
                                                         "За тази активност няма записани промени по отделни полета."}
                                                         .pick(language), QStringLiteral("auditEditNoChanges"), entry));
                // Sorted as a copy since the state is const here. A stable sort keeps changes with
                // the same sortOrder in their recorded order.
                QList<AuditEventChange> changes = event.changes;
                std::stable_sort(changes.begin(), changes.end(),
                    [](const AuditEventChange& a, const AuditEventChange& b) { return a.sortOrder < b.sortOrder; });
                for (const AuditEventChange& change : changes) {
                    if (isTechnicalAuditField(change.fieldPath))
                        continue;
                    entryColumn->addWidget(wrappedTextLabel(auditFieldLabel(change.fieldPath, language), entry));
                    entryColumn->addWidget(
                        selectableTextLabel(describeAuditChange(change, language), QStringLiteral("auditChangeSentence"), entry));
                }
                body->addWidget(horizontalRule(host, themeOf(host).scheme.outlineVariant));
                body->addWidget(entry);
            }
        }));

    // Goes through detailEvents once more, without the isTechnicalAuditField check that the parts
    // above apply. Each event gets its rows, its id, its changes and, when present, its metadata
    // in a fixed-width font.
    column->addWidget(collapsibleSection(QStringLiteral("audit-technical-") + newest.id,
        TextPair{"Technical details", "Технически подробности"}.pick(language),
        TextPair{"IDs and database information for support staff",
            "Идентификатори и информация от базата данни за екипа по поддръжката"}
            .pick(language),
        openSections, content, [&](QVBoxLayout* body, QWidget* host) {
            for (const AuditEvent& event : state.detailEvents) {
                const AuditTechnicalEntry entry = auditTechnicalDetailsEntry(event, language);
                body->addWidget(horizontalRule(host, themeOf(host).scheme.outlineVariant));
                for (const AuditTechnicalRow& row : entry.rows)
                    body->addWidget(technicalRow(row.label, row.value, host));
                body->addWidget(selectableTextLabel(entry.eventId, QStringLiteral("auditTechnicalEventId"), host));
                for (const AuditTechnicalRow& row : entry.changes)
                    body->addWidget(technicalRow(row.label, row.value, host));
                if (!entry.metadata.isEmpty()) {
                    QLabel* metadata = selectableTextLabel(entry.metadata, QStringLiteral("auditTechnicalMetadata"), host);
                    metadata->setFont(QFont(QStringLiteral("monospace")));
                    body->addWidget(metadata);
                }
            }
        }));
    // The scroll area stretches its content to the viewport, so this takes up the spare height and
    // keeps short content at the top.
    column->addStretch(1);
    return scroll;
}

} // namespace quorvane
