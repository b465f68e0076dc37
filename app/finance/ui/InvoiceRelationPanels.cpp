/*
 * Fills two panels of an invoice's action dialog from asynchronous reads. Each panel puts up a
 * busy bar in its constructor and hands its run() coroutine to startOwnedTask; run() awaits the
 * injected loader, clears the layout and puts the outcome in the bar's place. A QPointer taken
 * before the await tells whether the panel still exists afterwards, so no member may be touched
 * until it has been checked. The notes panel can load again through reload() and therefore numbers
 * its runs, while the work-order panel loads once and shows a failure as an empty list.
 */
#include "finance/ui/InvoiceRelationPanels.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/OpeningClickGuard.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/ui/InvoiceRowDialogsParts.h"
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"
#include "finance/ui/FinanceTextLabels.h"
#include "partners/api/CustomerTrips.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {


// Scales to nine tenths in the unit the font was sized in, as pointSizeF() is -1 for a font set in
// pixels. 10 pt gives 9 pt; 13 px gives 13 * 9 / 10 = 11 px by integer division, and the floor of
// 1 keeps a 1 px font from becoming 0.
QFont smaller(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    else
        font.setPixelSize(std::max(1, font.pixelSize() * 9 / 10));
    return font;
}

// A dense, non-tappable tile: an icon, the title and the subtitle under it.
QWidget* noteTile(QWidget* parent, char16_t glyph, const QColor& colour, const QString& title, const QString& subtitle,
    const QString& name)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 2, 0, 2);
    auto* icon = new QLabel(tile);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(materialIconOf(glyph, colour, 20).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(financeLabel(title, tile));
    QLabel* sub = financeLabel(subtitle, tile);
    sub->setFont(smaller(sub->font()));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return tile;
}

// Serves credit and debit notes alike through the members they share. An override wins over the
// computed total even when it is 0, since the test is for its presence. A debit total of 120 in
// EUR ends as "+EUR 120.00", with a decimal point in either language because QString::number
// ignores the locale.
template <typename Note>
QString noteSubtitle(const Note& note, const QString& sign, Language language)
{
    const double total = note.totalAmountOverride ? *note.totalAmountOverride : note.totalAmount();
    return noteStatusLabel(note.status, language).toUpper() + u" · "_s + sign + note.currency + u' ' + QString::number(total, 'f', 2);
}

} // namespace

// The layout must exist before reload() runs, which clears it and adds the busy bar to it.
RelatedNotesPanel::RelatedNotesPanel(std::function<QCoro::Task<RelatedNotes>()> load, QWidget* parent)
    : QWidget(parent), m_load(std::move(load))
{
    setObjectName(u"relatedNotesPanel"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    reload();
}

void RelatedNotesPanel::clear()
{
    clearLayoutNow(m_layout);
}

// Serves the first load and Retry alike, so whatever the last run showed, tiles or error row, goes
// before the bar appears.
void RelatedNotesPanel::reload()
{
    clear();
    m_state = State::loading;
    auto* progress = new QProgressBar(this);
    progress->setObjectName(u"relatedNotesLoading"_s);
    // A range of 0 to 0 turns the bar into a busy indicator, as the length of the read is unknown.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    m_layout->addWidget(progress);
    startOwnedTask(this, u"relatedNotes"_s, [this] { return run(); });
}

QCoro::Task<void> RelatedNotesPanel::run()
{
    // Each run takes the next number and only the latest may fill the panel: if run 1 still waits
    // when run 2 starts, run 1 later finds m_generation at 2 and leaves, whichever of them ends
    // first.
    const quint64 generation = ++m_generation;
    QPointer<RelatedNotesPanel> self(this);
    std::optional<RelatedNotes> notes;
    try {
        // Without a loader a default RelatedNotes is taken as a successful read, so the panel does
        // not offer a Retry that could not help.
        auto loading = m_load ? m_load() : QCoro::Task<RelatedNotes>([]() -> QCoro::Task<RelatedNotes> { co_return {}; }());
        notes = co_await std::move(loading);
    } catch (...) {
        // An empty optional means that the read failed; a read that found no notes still holds a
        // value, and showNotes() tells that case by isEmpty().
        notes.reset();
    }
    // The order of the tests matters: m_generation is read through `this`, which no longer exists
    // when self is null.
    if (!self || generation != m_generation)
        co_return;
    clear();
    const AppStrings& strings = AppStrings::of(this);
    if (!notes) {
        m_state = State::failed;
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* text = financeLabel(strings(rowDialogTexts::relatedFailed), row, u"relatedNotesFailed"_s);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, themeOf(this).scheme.error);
        text->setPalette(palette);
        line->addWidget(text, 1);
        auto* retry = new QPushButton(strings(commonTexts::retry), row);
        retry->setObjectName(u"relatedNotesRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        line->addWidget(retry);
        m_layout->addWidget(row);
        co_return;
    }
    m_state = State::loaded;
    showNotes(*notes);
}

// Expects an already cleared layout, as it only appends. Credit notes come first, with a minus and
// the error colour, then debit notes with a plus and the primary colour; within a kind the
// loader's order stands.
void RelatedNotesPanel::showNotes(const RelatedNotes& notes)
{
    const AppStrings& strings = AppStrings::of(this);
    if (notes.isEmpty()) {
        QLabel* none = financeLabel(strings(rowDialogTexts::noRelated), this, u"relatedNotesNone"_s);
        none->setFont(smaller(none->font()));
        m_layout->addWidget(none);
        return;
    }
    const AppTheme& theme = themeOf(this);
    for (const CreditNote& note : notes.creditNotes)
        m_layout->addWidget(noteTile(this, materialIcon::removeCircleOutline, theme.scheme.error,
            strings(rowDialogTexts::creditNote) + note.creditNoteNumber, noteSubtitle(note, u"-"_s, strings.language()), u"relatedCreditNote"_s));
    for (const DebitNote& note : notes.debitNotes)
        m_layout->addWidget(noteTile(this, materialIcon::addCircle, theme.scheme.primary,
            strings(rowDialogTexts::debitNote) + note.debitNoteNumber, noteSubtitle(note, u"+"_s, strings.language()), u"relatedDebitNote"_s));
}

LinkedWorkOrdersPanel::LinkedWorkOrdersPanel(std::function<QCoro::Task<QList<Trip>>()> load,
    std::function<void(QString)> tapped, QWidget* parent)
    : QWidget(parent), m_load(std::move(load)), m_tapped(std::move(tapped))
{
    setObjectName(u"linkedWorkOrdersPanel"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar(this);
    progress->setObjectName(u"linkedWorkOrdersLoading"_s);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    m_layout->addWidget(progress);
    startOwnedTask(this, u"linkedWorkOrders"_s, [this] { return run(); });
}

QCoro::Task<void> LinkedWorkOrdersPanel::run()
{
    QPointer<LinkedWorkOrdersPanel> self(this);
    QList<Trip> trips;
    try {
        auto loading = m_load();
        trips = co_await std::move(loading);
    } catch (...) {
        trips.clear(); // a failed read lists nothing, as an invoice whose work orders are gone
    }
    if (!self)
        co_return;
    // The bar goes even when there is nothing to list, so an empty or failed read leaves the panel
    // blank.
    clearLayoutNow(m_layout);
    m_loading = false;
    const bool english = AppStrings::of(this).language() == Language::english;
    for (const Trip& trip : trips) {
        auto* tile = new QPushButton(this);
        tile->setObjectName(u"linkedWorkOrder"_s);
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        auto* texts = new QVBoxLayout(tile);
        texts->setContentsMargins(8, 4, 8, 4);
        texts->setSpacing(0);
        texts->addWidget(financeLabel(trip.tripNumber, tile));
        QLabel* route = financeLabel(routeSummary(trip, english), tile);
        route->setFont(smaller(route->font()));
        texts->addWidget(route);
        // A QPushButton takes its size from its own text and icon, not from a layout inside it, so
        // the height for the two lines has to be set.
        tile->setMinimumHeight(48);
        // The id is copied into the handler because `trips` ends with this coroutine, long before
        // a click.
        connect(tile, &QPushButton::clicked, this, [this, id = trip.id] {
            if (m_tapped)
                m_tapped(id);
        });
        m_layout->addWidget(tile);
    }
}

} // namespace quorvane
