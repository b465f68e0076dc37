/*
 * Shows a titled sheet with a search line above three stacked pages: loading, error and rows. The
 * owner switches pages through showLoading(), showError() and setEntries(), while the search text
 * only changes which rows the last page holds. fillRows() rebuilds those rows from m_entries and
 * gives each one its index there, which a click reports through selected(). Changes of language or
 * palette go through retranslate(), which also refills the rows.
 */
#include "fleet/ui/SearchablePickerSheet.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/ui/RoundBadge.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kSearchHint{"Search...", "Търсене..."};
constexpr TextPair kErrorLoading{"Error loading: ", "Грешка при зареждане: "};
// The size of the drawn badge and of the list's icons, so no scaling takes place.
constexpr int kBadge = 36;

// The truck icon on a round badge, every row alike.
QIcon truckBadge(const QColor& primary)
{
    // Taking 8 from each side of the 36 pixel badge leaves 20 by 20, the size the icon is made in.
    return roundBadge(kBadge, primary, [&primary](QPainter& painter, const QRect& area) {
        materialIconOf(materialIcon::localShipping, primary, 20).paint(&painter, area.adjusted(8, 8, -8, -8));
    });
}

} // namespace

SearchablePickerSheet::SearchablePickerSheet(TextPair title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("searchablePickerSheet"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    auto* handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("searchablePickerHandle"));
    handle->setFixedSize(40, 4);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    m_titleLabel = plainTextLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("searchablePickerTitle"));
    QFont font = m_titleLabel->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(20);
    m_titleLabel->setFont(font);
    layout->addWidget(m_titleLabel);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchablePickerSearch"));
    m_search->setFocusPolicy(Qt::ClickFocus); // not focused when the sheet opens
    // The action starts with an empty icon; retranslate() gives it one in the theme's colour.
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // textChanged also fires when code sets the text, so the rows follow the field in either case.
    connect(m_search, &QLineEdit::textChanged, this, &SearchablePickerSheet::fillRows);
    layout->addWidget(m_search);

    // The order in which pages are added matters: 0 is loading, 1 the error and 2 the rows, and
    // the methods below switch by these numbers.
    m_states = new QStackedWidget(this);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("searchablePickerLoading"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    // Equal stretches above and below keep the thin bar in the middle of the page.
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress);
    loadingLayout->addStretch(1);
    m_states->addWidget(loading);
    m_error = plainTextLabel();
    m_error->setObjectName(QStringLiteral("searchablePickerError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_states->addWidget(m_error);
    m_rows = new QListWidget;
    m_rows->setObjectName(QStringLiteral("searchablePickerRows"));
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setIconSize(QSize(kBadge, kBadge));
    // Reports the entry's index in the list given to setEntries(), not the number of the visible
    // row, which changes with the search.
    connect(m_rows, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { emit selected(item->data(Qt::UserRole).toInt()); });
    m_states->addWidget(m_rows);
    layout->addWidget(m_states, 1);
    // Must come after all the widgets exist, because it sets their texts and fills m_rows.
    retranslate();
    showLoading();
}

void SearchablePickerSheet::showLoading()
{
    m_states->setCurrentIndex(0);
}

void SearchablePickerSheet::showError(const QString& message)
{
    // The bare message is kept so that retranslate() can put it behind the prefix in another
    // language.
    m_errorMessage = message;
    m_error->setText(AppStrings::of(this)(kErrorLoading) + message);
    m_states->setCurrentIndex(1);
}

// Replaces the whole list. Text already in the search line stays and filters the new entries at
// once, and the rows are ready before their page is shown.
void SearchablePickerSheet::setEntries(QList<PickerEntry> entries)
{
    m_entries = std::move(entries);
    fillRows();
    m_states->setCurrentIndex(2);
}

void SearchablePickerSheet::fillRows()
{
    // All rows look alike here, so one badge is drawn for each refill and shared between them.
    const QIcon badge = truckBadge(themeOf(this).scheme.primary);
    // clear() deletes the old items, so a pointer to a row must not be kept across a refill.
    m_rows->clear();
    for (int index : searchablePickerMatches(m_entries, m_search->text())) {
        const PickerEntry& entry = m_entries[index];
        const QString text = entry.sublabel.isEmpty() ? entry.label : entry.label + u'\n' + entry.sublabel;
        auto* row = new QListWidgetItem(badge, text, m_rows);
        // If only entries 3 and 7 match, rows 0 and 1 carry 3 and 7.
        row->setData(Qt::UserRole, index);
        // Only the height matters: 48 for a label alone, 60 when a second line stands under it.
        row->setSizeHint(QSize(0, entry.sublabel.isEmpty() ? 48 : 60));
    }
}

void SearchablePickerSheet::retranslate()
{
    const AppTheme& theme = themeOf(this);
    m_titleLabel->setText(AppStrings::of(this)(m_title));
    m_search->setPlaceholderText(AppStrings::of(this)(kSearchHint));
    m_searchIcon->setIcon(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 20));
    QColor handle = theme.scheme.onSurfaceVariant;
    handle.setAlphaF(0.3);
    // In a style sheet the class's namespace separator is written as two dashes. The other two
    // selectors use object names set in the constructor, so a renamed widget loses its style.
    const QString sheet = QStringLiteral("quorvane--SearchablePickerSheet { background: %1; border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; } QFrame#searchablePickerHandle { background: %2; "
                                         "border-radius: 2px; } QLineEdit#searchablePickerSearch { border: 1px solid %3; "
                                         "border-radius: 8px; padding: 6px; }")
                              .arg(cssColor(theme.scheme.surface), cssColor(handle), cssColor(theme.scheme.outline));
    setStyleSheetIfChanged(this, sheet);
    // Rewrites the error label without switching to its page; with no message kept there is
    // nothing to translate.
    if (!m_errorMessage.isEmpty())
        m_error->setText(AppStrings::of(this)(kErrorLoading) + m_errorMessage);
    // The badges carry the theme's primary colour, so they have to be drawn again after a palette
    // change.
    fillRows();
}

void SearchablePickerSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace quorvane
