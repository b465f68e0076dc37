/*
 * Draws a home record as a tile that can be clicked or opened from the keyboard, and builds lists
 * of such tiles. Both constructors decide once whether the record can be opened, then share
 * build(). Mouse, keyboard and activate() all end in open(), which packs the work into a coroutine
 * and gives it to the HomeBusyController. The controller's busyChanged signal comes back to
 * updateBusy(), which disables the tile and swaps the chevron for the progress bar.
 */
#include "insights/ui/HomeRecordTile.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "insights/home/HomeBusyController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace homeSectionTexts {
// Ends in a space because the date is appended directly, in both languages.
inline constexpr TextPair updated{"Updated ", "Променено на "};
inline constexpr TextPair openFailed{homeOpenFailureEn, homeOpenFailureBg};
} // namespace homeSectionTexts

} // namespace

// Names its locales explicitly, so the month follows the app's language and not the system's.
// English gives "Mar 5, 2024"; Bulgarian puts the day first and ends in the quoted letter and a
// full stop. Any language other than English takes the Bulgarian form.
QString homeRecordDate(const Instant& instant, Language language)
{
    const QDate day = sofiaCalendarDay(instant);
    if (language == Language::english)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, u"MMM d, yyyy"_qs);
    return QLocale(QLocale::Bulgarian, QLocale::Bulgaria).toString(day, u"d MMM yyyy 'г'."_qs);
}

QString homeRecordUpdatedText(const Instant& instant, Language language)
{
    return TextPair(homeSectionTexts::updated).pick(language) + homeRecordDate(instant, language);
}

HomeRecordTile::HomeRecordTile(HomeRecordSummary record, bool showUpdated, PageContext context, QWidget* parent)
    : QFrame(parent), m_record(std::move(record)), m_context(std::move(context))
{
    // Without an account m_available keeps its default of false, and the tile is built disabled.
    if (m_context.account) {
        const HomeActionRunner& runner = m_context.account->read(homeActionRunnerProvider);
        NavigationState* navigation = m_context.navigation;
        m_available = runner.canOpen(m_record.recordType, [navigation](const QString& location) {
            // With no navigation state every location counts as available, which leaves the
            // decision to the runner.
            return !navigation || navigation->isAvailable(location);
        });
    }
    build(showUpdated);
}

HomeRecordTile::HomeRecordTile(HomeRecordSummary record, bool showUpdated, Opener open, QWidget* parent)
    : QFrame(parent), m_record(std::move(record)), m_open(std::move(open))
{
    // An empty std::function converts to false, so a tile given no opener is disabled like one
    // whose record type cannot be opened.
    m_available = static_cast<bool>(m_open);
    build(showUpdated);
}

void HomeRecordTile::build(bool showUpdated)
{
    // Strings and theme are looked up through the parent, and through the tile itself only when it
    // has none.
    QWidget* parent = parentWidget();
    setObjectName(u"homeRecordTile_"_qs + m_record.key());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    m_busy = new HomeBusyController(u"Home record could not open: "_qs, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 6, 4, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = plainTextLabel(strings(homeRecordTypeLabel(m_record.recordType)) + u' ' + m_record.recordNumber, this);
    title->setObjectName(QStringLiteral("homeRecordTitle"));
    texts->addWidget(title);
    if (showUpdated) {
        auto* updated = plainTextLabel(homeRecordUpdatedText(m_record.updatedAt, strings.language()), this);
        updated->setObjectName(QStringLiteral("homeRecordUpdated"));
        updated->setFont(theme.font(TextStyleRole::bodySmall));
        updated->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        texts->addWidget(updated);
    }
    row->addLayout(texts, 1);
    m_spinner = busyBar(QStringLiteral("homeRecordBusy"), this);
    m_spinner->setFixedWidth(24);
    m_spinner->hide();
    m_chevron = new MaterialIconLabel(materialIcon::chevronRight, 20, this);
    row->addWidget(m_spinner);
    row->addWidget(m_chevron);
    // Qt sends no mouse or key input to a disabled widget, so an unavailable tile never reaches
    // open() through its event handlers. The tooltip gives the reason.
    setEnabled(m_available);
    if (!m_available)
        setToolTip(strings(navigationTexts::notAvailable));
    connect(m_busy, &HomeBusyController::busyChanged, this, &HomeRecordTile::updateBusy);
}

void HomeRecordTile::updateBusy(bool busy)
{
    // Both conditions are needed: the end of a busy phase must not enable a tile that was
    // unavailable from the start.
    setEnabled(m_available && !busy);
    m_spinner->setVisible(busy);
    m_chevron->setVisible(!busy);
}

void HomeRecordTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The button must be released inside the tile, so dragging off it before letting go cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QFrame::mouseReleaseEvent(event);
}

void HomeRecordTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        // Returning without the base handler leaves the event accepted, so the key does not travel
        // on to the parent widget.
        return;
    }
    QFrame::keyPressEvent(event);
}

void HomeRecordTile::open()
{
    // activate() calls this directly, past Qt's filtering of disabled widgets, so the state is
    // tested again. As updateBusy() disables the tile during the work, isEnabled() also turns away
    // a second open.
    if (!m_available || !isEnabled() || (!m_open && !m_context.account))
        return;
    QPointer<HomeRecordTile> self(this);
    std::function<QCoro::Task<void>()> work;
    if (m_open) {
        // Works on copies of the opener and the record, so it reads no member of the tile. An
        // opener given to the constructor takes precedence over the account's runner.
        work = [open = m_open, record = m_record]() -> QCoro::Task<void> {
            QCoro::Task<void> opening = open(record);
            co_await std::move(opening);
        };
    } else {
        work = [runner = m_context.account->read(homeActionRunnerProvider), record = m_record, context = m_context,
                   self]() -> QCoro::Task<void> {
            // self.data() is null if the tile has been deleted by the time the work runs.
            QCoro::Task<void> opening = runner.openHomeRecord(record, context, self.data());
            co_await std::move(opening);
        };
    }
    m_busy->start(std::move(work),
        [self] {
            // The list can be rebuilt while a record is opening, which deletes the tile; the
            // message is then dropped, as there is no widget to show it on.
            if (self)
                showFloatingSnackMessage(self.data(), AppStrings::of(self.data())(homeSectionTexts::openFailed));
        });
}

// Returns a single new widget owned by parent, for an empty list too, so a caller can swap whole
// lists without treating "no records" as a special case.
QWidget* homeRecordList(const QList<HomeRecordSummary>& records, const QString& emptyText, bool showUpdated,
    const PageContext& context, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("homeRecordList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (records.isEmpty()) {
        auto* empty = plainTextLabel(emptyText, list);
        empty->setObjectName(QStringLiteral("homeRecordListEmpty"));
        empty->setWordWrap(true);
        column->addWidget(empty);
        return list;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Dividers go before every tile but the first: three records get two lines, and a single
        // record none.
        if (i > 0) {
            auto* line = new QFrame(list);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(themeOf(parent).scheme.outlineVariant)));
            column->addWidget(line);
        }
        column->addWidget(new HomeRecordTile(records[i], showUpdated, context, list));
    }
    return list;
}

} // namespace quorvane
