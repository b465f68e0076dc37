/*
 * Draws a truck's documents as a filtered, searchable list, with a preview beside it when there is
 * room. Small setters change one field each and ask for rebuild(), the one place that turns load
 * state, filter, search text, stored selection and width into widgets. Chips and rows are made
 * again whenever the list is drawn, while the preview is kept as long as its document stays the
 * same. The panel carries out no row action itself: it emits signals with the document or its id.
 * The expiry badges colour themselves and follow a palette change without a rebuild.
 */
#include "fleet/ui/TruckDocumentsPanel.h"

#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/logic/TruckDocumentsPanelView.h"
#include "fleet/ui/TruckDocumentPreview.h"

#include <QDateTime>
#include <QLayoutItem>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace truckDocumentsPanelTexts {
constexpr TextPair search{"Search documents…", "Търсене на документи…"};
constexpr TextPair noMatches{"No documents match these filters.", "Няма документи за избраните филтри."};
constexpr TextPair selectToPreview{"Select a document to preview", "Изберете документ за преглед"};
} // namespace truckDocumentsPanelTexts

// Measured on the panel, not the window: 859 px is still narrow, 860 px is wide.
constexpr int kWideFrom = 860;

// A row reports a tap on itself, not on its menu button.
class DocumentRow : public QFrame {
public:
    explicit DocumentRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    // A tap is a left-button release inside the row, so dragging out before letting go cancels it.
    // The callback comes last, after the base class has finished with the event, because it leads
    // to the row being replaced.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool tapped = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        QFrame::mouseReleaseEvent(event);
        if (tapped && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Centres an icon, a text and an optional widget by equal stretches above and below. The page is
// returned without a parent and the caller's layout adopts it; `extra` is adopted by the page, so
// it may be made without a parent too.
QWidget* centredMessage(char16_t icon, const QString& text, QWidget* extra = nullptr)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new MaterialIconLabel(icon, 40, page), 0, Qt::AlignHCenter);
    auto* label = plainTextLabel(text);
    label->setObjectName(QStringLiteral("truckDocumentsMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

// Builds the lasting frame once: the header, then a stack with a message page and a list page.
// Later rebuilds swap only what the four holders contain and set texts, widths and visibility on
// the rest. Without an account the panel still works, but the selection is kept in
// m_storedSelection alone.
TruckDocumentsPanel::TruckDocumentsPanel(ProviderContainer* account, QString truckId, QWidget* parent)
    : QWidget(parent), m_account(account), m_truckId(std::move(truckId))
{
    if (m_account) {
        // Held while the panel lives; the family keeps the choice a while after it.
        m_selectionSubscription = m_account->listen(selectedTruckDocumentIdProvider(m_truckId));
        // Copied once at the start; from then on tapRow writes both this copy and the provider.
        m_storedSelection = m_account->read(selectedTruckDocumentIdProvider(m_truckId));
    }
    setObjectName(QStringLiteral("truckDocumentsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    m_title = plainTextLabel();
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    m_count = plainTextLabel();
    m_count->setObjectName(QStringLiteral("truckDocumentsCount"));
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    // Made without a caption: rebuild() sets it, so a language change reaches the button.
    m_add = variantButton(QStringLiteral("truckAddDocument"), QString(), "outlined", this);
    connect(m_add, &QPushButton::clicked, this, &TruckDocumentsPanel::addRequested);
    header->addWidget(m_add);
    layout->addLayout(header);
    // The field stands in the column itself and not in a holder, so a rebuild while the user types
    // leaves its text, cursor and focus alone.
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("truckDocumentSearch"));
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        scheduleRebuild();
    });
    m_body = new QStackedWidget;
    layout->addWidget(m_body, 1);
    // Each holder needs a QVBoxLayout, because replaceContent casts the holder's layout to that
    // type without a check.
    const auto holder = [] {
        auto* widget = new QWidget;
        auto* inner = new QVBoxLayout(widget);
        inner->setContentsMargins(0, 0, 0, 0);
        return widget;
    };
    m_messageHolder = holder();
    // The order of the addWidget calls on m_body matters: the message page is index 0 and the list
    // page added below is index 1, and rebuild() picks them by these numbers.
    m_body->addWidget(m_messageHolder);
    auto* content = new QWidget;
    auto* split = new QHBoxLayout(content);
    split->setContentsMargins(0, 0, 0, 0);
    m_listColumn = new QWidget;
    m_listColumn->setObjectName(QStringLiteral("truckDocumentsList"));
    auto* column = new QVBoxLayout(m_listColumn);
    column->setContentsMargins(0, 0, 0, 0);
    m_chipHolder = holder();
    column->addWidget(m_chipHolder);
    column->addWidget(m_searchField);
    column->addWidget(horizontalRule(nullptr));
    m_rowsHolder = holder();
    column->addWidget(m_rowsHolder, 1);
    split->addWidget(m_listColumn, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    m_divider = divider;
    split->addWidget(m_divider);
    m_previewHolder = holder();
    m_previewHolder->setObjectName(QStringLiteral("truckDocumentPreviewSide"));
    // The stretch of 2 against the list's 1 has little say in the end: a wide panel pins the list
    // to a fixed width and the preview takes the rest.
    split->addWidget(m_previewHolder, 2);
    m_body->addWidget(content);
    // m_state is still loading here, so the first thing shown is the waiting page.
    rebuild();
}

// The documents held stay in m_documents; the state alone keeps them from being drawn until
// setDocuments is called.
void TruckDocumentsPanel::showLoading()
{
    m_state = State::loading;
    scheduleRebuild();
}

void TruckDocumentsPanel::showFailure()
{
    // A failure after an earlier success also hides the list that was shown, in favour of the
    // message with its Retry button.
    m_state = State::failed;
    scheduleRebuild();
}

// Rebuilds at once instead of at the next turn, so shownIds() and selectedId() already describe
// the new documents when this returns.
void TruckDocumentsPanel::setDocuments(QList<TruckDocument> documents)
{
    m_state = State::loaded;
    m_documents = std::move(documents);
    rebuild();
}

void TruckDocumentsPanel::setFilter(DocumentFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    scheduleRebuild();
}

void TruckDocumentsPanel::setSearch(const QString& text)
{
    // setText emits textChanged when the text differs, which stores it and schedules a rebuild.
    // The direct rebuild below does not wait for that, so the shown ids are up to date on return.
    m_searchField->setText(text);
    m_search = text;
    rebuild();
}

// Defined here because the header only declares ProviderSubscription, and the unique_ptr needs the
// complete type to delete it.
TruckDocumentsPanel::~TruckDocumentsPanel() = default;

QDate TruckDocumentsPanel::today() const
{
    // Expiry dates are Sofia's days, whatever zone the machine keeps.
    return m_account ? sofiaCalendarDay(m_account->clock().now()) : QDate();
}

// The selection is stored in both layouts, so a document tapped while narrow is the one asked for
// once the panel becomes wide. Narrow, nothing in the list changes its look, so there is no
// rebuild and selectedId() keeps its value until the next one.
void TruckDocumentsPanel::tapRow(const QString& id)
{
    m_storedSelection = id;
    if (m_account)
        m_account->set(selectedTruckDocumentIdProvider(m_truckId), std::optional<QString>(id));
    if (!m_wide) {
        emit fullWindowPreviewRequested(id);
        return;
    }
    scheduleRebuild();
}

// The ids in the order drawn by the last rebuild; empty while a message page stands in place of
// the list.
QStringList TruckDocumentsPanel::shownIds() const
{
    return m_shown;
}

void TruckDocumentsPanel::scheduleRebuild()
{
    // Rows and chips are replaced whole; a later turn keeps the clicked one alive until its event
    // has been delivered.
    runOnceNextTurn(this, m_rebuildPending, [this] { rebuild(); });
}

void TruckDocumentsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The new width is compared with the layout last drawn, since m_wide is set by rebuild()
    // alone. Going from 850 to 900 px schedules a rebuild, and so does going back.
    if ((width() >= kWideFrom) != m_wide)
        scheduleRebuild();
}

// Title, Add caption, search hint, chips and rows need no special care here, as rebuild() fetches
// their texts each time.
void TruckDocumentsPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The preview sets its texts once: it is made again in the new language.
        m_previewed.reset();
        scheduleRebuild();
    }
    QWidget::changeEvent(event);
}

// Builds one row without a parent; the rows' layout adopts it. It must be called while rebuild()
// has its language scope open, because parts of the row look up their texts before they belong to
// the panel.
QWidget* TruckDocumentsPanel::rowFor(const TruckDocument& document, bool selected)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool bulgarian = !strings.isEnglish();
    // A copy for the lambdas below: `document` refers into a list local to rebuild(), which is
    // gone by the time of a click.
    const QString id = document.id;
    auto* row = new DocumentRow([this, id] { tapRow(id); });
    row->setObjectName(QStringLiteral("truckDocumentRow_") + id);
    // The rule names this one row by its object name; without a selector the fill and the border
    // would spread to the labels inside it. The fill is the primary colour at alpha 28 of 255,
    // about 11 %, so the text stays readable on it.
    if (selected)
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-left: 3px solid %3; }")
                               .arg(row->objectName(), cssColor(QColor(theme.scheme.primary.red(), theme.scheme.primary.green(),
                                                                     theme.scheme.primary.blue(), 28)),
                                   cssColor(theme.scheme.primary)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 4, 8);
    auto* icon = new MaterialIconLabel(document.fileType == u"pdf" ? materialIcon::pictureAsPdf : materialIcon::description, 22, row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto* title = plainTextLabel(document.title);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    lines->addWidget(title);
    // The type is there in each case and the expiry only with a date, so a document without one
    // shows its type and no separator.
    QStringList details{truckDocumentTypeLabel(document, bulgarian)};
    if (document.expirationDate)
        details.append(truckDocumentExpiryText(*document.expirationDate, bulgarian ? Language::bulgarian : Language::english));
    auto* detail = plainTextLabel(details.join(QStringLiteral(" · ")));
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    lines->addWidget(detail);
    if (document.fileName) {
        auto* file = plainTextLabel(*document.fileName);
        file->setWordWrap(true);
        // Word wrap alone sets no limit on the lines. The cap is two line spacings plus 2 px, so a
        // spacing of 16 gives 34 px, and a longer name is cut instead of stretching the row.
        file->setMaximumHeight(file->fontMetrics().lineSpacing() * 2 + 2);
        file->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        lines->addWidget(file);
    }
    auto* badge = new DocumentExpiryBadge(document, today(), row);
    lines->addWidget(badge, 0, Qt::AlignLeft);
    layout->addLayout(lines, 1);
    auto* menuButton = new QToolButton(row);
    menuButton->setObjectName(QStringLiteral("truckDocumentMenu"));
    menuButton->setAutoRaise(true);
    menuButton->setToolTip(strings(commonTexts::more));
    menuButton->setText(QStringLiteral("⋮"));
    // The menu is made at the click, so it speaks the current language, and it deletes itself when
    // closed. It belongs to the panel and its actions hold the id by value, so it keeps working if
    // a rebuild replaces the row meanwhile. popup() returns at once and starts no nested event
    // loop.
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton, id] {
        const AppStrings& s = AppStrings::of(this);
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("truckDocumentRowMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(s(commonTexts::preview), this, [this, id] { emit fullWindowPreviewRequested(id); });
        menu->addAction(s(commonTexts::edit), this, [this, id] { emit editRequested(id); });
        menu->addAction(s(commonTexts::deleteText), this, [this, id] { emit removeRequested(id); });
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    layout->addWidget(menuButton, 0, Qt::AlignTop);
    return row;
}

namespace {

// Replaces what `holder` shows by `content`; the old content goes at the next turn.
void replaceContent(QWidget* holder, QWidget* content)
{
    auto* layout = static_cast<QVBoxLayout*>(holder->layout());
    clearLayoutLater(layout);
    layout->addWidget(content);
}

} // namespace

// Draws the panel from its fields and its present width. It settles the width and the header
// first, then either shows a message page and returns, or goes on to chips, rows and preview in
// that order. m_shown and m_selectedId are emptied before the branch, so the message path leaves
// no stale ids behind.
void TruckDocumentsPanel::rebuild()
{
    // The rows and the preview are made before they join the panel: they read its language.
    const AppStrings::BuildingIn building(this);
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    // Comes first because chip wrapping, row highlight, column width and preview all depend on it.
    m_wide = width() >= kWideFrom;
    m_title->setText(strings(commonTexts::documents));
    m_add->setText(u"+ "_qs + strings(commonTexts::addDocument));
    m_searchField->setPlaceholderText(strings(truckDocumentsPanelTexts::search));
    m_count->setVisible(m_state == State::loaded);
    // Counts all documents of the truck, whatever the filter and the search hide.
    m_count->setText(truckDocumentsCountText(m_documents.size(), language));
    m_shown.clear();
    m_selectedId.reset();

    // Loading and failed go before documents still held from an earlier load. An empty list
    // reaches the last branch only when it was really loaded.
    if (m_state != State::loaded || m_documents.isEmpty()) {
        QWidget* page = nullptr;
        if (m_state == State::loading) {
            page = centredMessage(materialIcon::schedule, QStringLiteral("…"));
        } else if (m_state == State::failed) {
            auto* retry = variantButton(QStringLiteral("truckDocumentsRetry"), strings(commonTexts::retry), "text", nullptr);
            connect(retry, &QPushButton::clicked, this, &TruckDocumentsPanel::retryRequested);
            page = centredMessage(materialIcon::insertDriveFile, strings(fleetSharedTexts::cannotDisplay), retry);
        } else {
            page = centredMessage(materialIcon::insertDriveFile, strings(commonTexts::noDocumentsYet));
        }
        replaceContent(m_messageHolder, page);
        m_body->setCurrentIndex(0);
        // Forgetting the previewed document makes the next list build create a new preview, even
        // for the same document.
        m_previewed.reset();
        return;
    }
    m_body->setCurrentIndex(1);
    // m_storedSelection goes in as the wish and selectedId comes out as the result. The wish is
    // not overwritten, so an id that a filter hides is asked for again once the filter is lifted.
    const TruckDocumentsPanelView view = truckDocumentsPanelView(m_documents, m_filter, m_search, m_storedSelection, today());
    m_selectedId = view.selectedId;

    auto* chipBox = new QWidget;
    auto* chipFlow = new QVBoxLayout(chipBox);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    chipFlow->addLayout(chips);
    int inRow = 0;
    for (DocumentFilter filter : enumValues<DocumentFilter>()) {
        // The fourth chip brings inRow to 4, so the row is closed with a stretch and a new one
        // starts with inRow at 1. On a narrow panel the && stops before the increment and the
        // chips share a single row.
        if (m_wide && ++inRow > 3) { // the narrow list column wraps its chips
            chips->addStretch(1);
            chips = new QHBoxLayout;
            chips->setSpacing(4);
            chipFlow->addLayout(chips);
            inRow = 1;
        }
        auto* chip = variantButton(QStringLiteral("truckDocumentChip_") + enumName(filter),
            truckDocumentChipText(filter, view.counts.value(filter), language), "outlined", chipBox);
        chip->setCheckable(true);
        chip->setChecked(filter == m_filter);
        chip->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; font-size: 11px; } QPushButton:checked { background: %1; }")
                                .arg(cssColor(themeOf(this).scheme.primaryContainer)));
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            setFilter(filter); // the chosen chip again changes nothing
            // A click on the checked chip has already unchecked it, and setFilter returned early
            // because the filter is the same. Without this rebuild no chip would look chosen.
            scheduleRebuild();
        });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    replaceContent(m_chipHolder, chipBox);

    QWidget* rowsContent = nullptr;
    // Documents exist but none pass. The message fills only the rows' place, so the chips and the
    // search field stay within reach to undo the choice.
    if (view.shown.isEmpty()) {
        rowsContent = centredMessage(materialIcon::insertDriveFile, strings(truckDocumentsPanelTexts::noMatches));
    } else {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("truckDocumentRows"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* rows = new QWidget;
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 12);
        rowsLayout->setSpacing(0);
        for (const TruckDocument& document : view.shown) {
            m_shown.append(document.id);
            // The highlight marks the document shown beside the list, so a narrow panel highlights
            // no row.
            rowsLayout->addWidget(rowFor(document, m_wide && view.selectedId == document.id));
            rowsLayout->addWidget(horizontalRule(nullptr));
        }
        rowsLayout->addStretch(1);
        scroll->setWidget(rows);
        rowsContent = scroll;
    }
    replaceContent(m_rowsHolder, rowsContent);

    // Equal maximum and minimum pin the wide column: 310 px up to a panel width of 1200, 360 px
    // from 1201. Narrow, QWIDGETSIZE_MAX and 0 lift both limits and the list fills the panel.
    m_listColumn->setMaximumWidth(m_wide ? (width() > 1200 ? 360 : 310) : QWIDGETSIZE_MAX);
    m_listColumn->setMinimumWidth(m_wide ? (width() > 1200 ? 360 : 310) : 0);
    m_divider->setVisible(m_wide);
    m_previewHolder->setVisible(m_wide);
    if (!m_wide) {
        // The hidden preview counts as outdated from here on, so a panel that becomes wide again
        // makes a new one.
        m_previewed.reset();
        return;
    }
    // Looked up among the shown documents only: without a match `selected` stays empty and the
    // hint to select a document takes the preview's place.
    std::optional<TruckDocument> selected;
    for (const TruckDocument& document : view.shown) {
        if (view.selectedId == document.id)
            selected = document;
    }
    // The preview downloads its file: it is made again only for another document or a new
    // version of it.
    if (selected && m_previewed && *m_previewed == *selected)
        return;
    // Empty when nothing is selected; the test above then fails at the next rebuild as well, and
    // the hint is drawn again in the current language.
    m_previewed = selected;
    QWidget* side = nullptr;
    if (!selected) {
        side = centredMessage(materialIcon::insertDriveFile, strings(truckDocumentsPanelTexts::selectToPreview));
        side->setObjectName(QStringLiteral("truckDocumentNoPreview"));
    } else {
        // Captured by value below, since the callback is kept by the preview and outlives this
        // function.
        const TruckDocument document = *selected;
        side = new TruckDocumentPreview(m_account, document, false, [this, document] { emit openExternallyRequested(document); });
    }
    replaceContent(m_previewHolder, side);
}

// The status is worked out once, against the day passed in. A badge does not change at midnight by
// itself; the next rebuild makes a new one.
DocumentExpiryBadge::DocumentExpiryBadge(const TruckDocument& document, QDate today, QWidget* parent)
    : QFrame(parent), m_status(expirationStatus(document, today))
{
    setObjectName(QStringLiteral("documentExpiryBadge"));
    const AppTheme& theme = themeOf(parent ? parent : this);
    const bool bulgarian = !AppStrings::of(parent ? static_cast<QObject*>(parent) : this).isEnglish();
    // The glyph follows from the status alone and is set for good here, while the colours depend
    // on the theme and are left to recolour().
    char16_t glyph = materialIcon::checkCircle;
    switch (m_status) {
    case DocumentExpirationStatus::valid:
        break;
    case DocumentExpirationStatus::expiringSoon:
        glyph = materialIcon::warning;
        break;
    case DocumentExpirationStatus::expired:
        glyph = materialIcon::error;
        break;
    case DocumentExpirationStatus::noExpiration:
        glyph = materialIcon::eventBusy;
        break;
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(4);
    m_icon = new MaterialIconLabel(glyph, 14, this);
    layout->addWidget(m_icon);
    m_text = plainTextLabel(expiryBadgeText(document, today, bulgarian), QStringLiteral("truckDocumentBadge"), this);
    QFont font = theme.font(TextStyleRole::labelSmall);
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    layout->addWidget(m_text);
    // Maximum keeps the chip as wide as its content instead of letting it grow with the row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Must come after both labels are made, because recolour() uses them without a check.
    recolour();
}

void DocumentExpiryBadge::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A palette change can arrive while the constructor still runs. m_text is made after m_icon,
    // so once it is set both labels exist.
    if (event->type() == QEvent::PaletteChange && m_text)
        recolour();
}

void DocumentExpiryBadge::recolour()
{
    // The quiet states are a grey chip of the theme's neutrals: fixed light greys made a white
    // chip in the dark list.
    const AppTheme& theme = themeOf(this);
    const AppPalette& palette = AppPalette::of(this);
    // Valid and no-expiry documents both keep these two colours and differ by glyph and text
    // alone.
    QColor text = palette.neutral600;
    QColor fill = palette.neutral100;
    if (m_status == DocumentExpirationStatus::expiringSoon) {
        text = palette.warning;
        // Alpha 20 of 255, about 8 %: a faint tint under text of the same colour. An expired
        // document gets the solid error colour instead.
        fill = withAlpha(palette.warning, 20 / 255.0);
    } else if (m_status == DocumentExpirationStatus::expired) {
        text = theme.scheme.onError;
        fill = theme.scheme.error;
    }
    // Set only when it differs, since a new style sheet can itself raise a palette change and lead
    // back here. The selector keeps the fill off the labels inside.
    setStyleSheetIfChanged(this, QStringLiteral("#documentExpiryBadge { background: %1; border-radius: 6px; }").arg(cssColor(fill)));
    m_icon->setColor(text);
    setStyleSheetIfChanged(m_text, QStringLiteral("color: %1;").arg(cssColor(text)));
}

QString DocumentExpiryBadge::text() const
{
    return m_text->text();
}

} // namespace quorvane
