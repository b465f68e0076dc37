/*
 * Builds two home cards that follow account providers and redraw from the current state. Each
 * constructor subscribes when it has an account, then calls update() once; later notifications
 * reach update() through postLater. A notification carries no data: update() reads the provider
 * again. The recent card hands its state and a list of tiles to an AsyncSectionBody, which can
 * keep old content during a reload. The expiring card rebuilds its column through FreshContent and
 * goes no further than the loading or error view until there is a value. Without an account both
 * cards stay in the loading state.
 */
#include "insights/ui/HomeRecordCards.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/ServiceDue.h"
#include "domain/home/HomeQueueLabels.h"
#include "insights/home/HomeBusyController.h"
#include "insights/home/HomeDocumentRules.h"
#include "insights/home/MaintenanceStatusLine.h"
#include "insights/ui/HomeDashboardCardsParts.h"
#include "insights/ui/HomeRecordTile.h"
#include "insights/ui/HomeSectionWidgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using homeDashboardCardsParts::HomeLinkRow;
using homeDashboardCardsParts::countCardHeader;
using homeDashboardCardsParts::postLater;
using homeDashboardCardsParts::showLoadingOrError;

// The notice case leaves the switch and shares the info icon at the end with a value outside the
// enumerators, so the function returns an icon for any input.
char16_t urgencyIcon(DocumentUrgency urgency)
{
    switch (urgency) {
    case DocumentUrgency::expired:
        return materialIcon::errorOutline;
    case DocumentUrgency::critical:
        return materialIcon::warning;
    case DocumentUrgency::warning:
        return materialIcon::schedule;
    case DocumentUrgency::notice:
        break;
    }
    return materialIcon::infoOutline;
}

// One document as a link to its owner's location: icon, name over title, and the days left at the
// right. The colour follows the urgency of the document itself, not that of the group it is listed
// under. Compact rows have tighter margins and a chevron; the others show the days as a tinted
// badge.
QWidget* expiringRow(const ExpiringDocument& document, bool compact, const PageContext& context, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const QColor colour = homeColour(urgencyColour(urgencyOf(document)), parent);
    auto* row = new HomeLinkRow(context, expiringDocumentOwnerLocation(document), parent);
    row->setObjectName(u"expiringDocumentRow_"_qs + document.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, compact ? 2 : 4, 4, compact ? 2 : 4);
    // Only the exact type "truck" gets the truck icon; every other entity type is drawn as a
    // person.
    auto* glyph = new MaterialIconLabel(
        document.entityType == u"truck" ? materialIcon::localShipping : materialIcon::personOutline, compact ? 18 : 20, row);
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = plainTextLabel(document.entityName, row);
    name->setObjectName(QStringLiteral("expiringDocumentName"));
    QFont nameFont = theme.font(compact ? TextStyleRole::bodySmall : TextStyleRole::bodyMedium);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    auto* title = plainTextLabel(expiringDocumentTitle(document, strings.language()), row);
    title->setObjectName(QStringLiteral("expiringDocumentTitle"));
    title->setFont(theme.font(TextStyleRole::bodySmall));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    texts->addWidget(name);
    texts->addWidget(title);
    // The stretch gives the texts all spare width, which keeps the days at the right edge whatever
    // the length of the name.
    line->addLayout(texts, 1);
    auto* days = plainTextLabel(expiringDaysText(document.daysUntilExpiration, strings.language()), row);
    days->setObjectName(QStringLiteral("expiringDocumentDays"));
    QFont daysFont = days->font();
    daysFont.setWeight(QFont::DemiBold);
    days->setFont(daysFont);
    if (compact) {
        days->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
        line->addWidget(days);
        line->addWidget(new MaterialIconLabel(materialIcon::chevronRight, 18, row));
    } else {
        // The badge uses one colour twice, opaque for the text and at 12% for the background, so
        // the two cannot drift apart when the urgency changes.
        QColor tint = colour;
        tint.setAlphaF(0.12);
        days->setContentsMargins(8, 2, 8, 2);
        days->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px;").arg(cssColor(colour), cssColor(tint)));
        line->addWidget(days);
    }
    return row;
}

} // namespace

// --- recent records ------------------------------------------------------------------------------
RecentRecordsCard::RecentRecordsCard(PageContext context, std::optional<HomeScope> scope, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_scope(std::move(scope))
{
    setObjectName(QStringLiteral("homeRecentRecords"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_card = new HomeSectionCard(u"homeRecentRecordsCard"_qs, nullptr, this);
    column->addWidget(m_card);
    m_body = new AsyncSectionBody([this] { retry(); }, m_card);
    m_card->bodyLayout()->addWidget(m_body);
    // The scope is fixed at construction, so a card for another scope has to be a new card.
    // Without a scope or an account there is nothing to listen to, and nothing later moves the
    // card out of its loading state.
    if (m_scope && m_context.account)
        m_subscription = m_context.account->listen(resolvedRecentRecordsProvider(*m_scope),
            [this] { postLater(this, [this] { update(); }); });
    // This is the card's own update(), which hides QWidget::update(): it rebuilds the content and
    // does not merely schedule a repaint. Calling it here fills the card before the first
    // notification.
    update();
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// needs the complete type to delete it.
RecentRecordsCard::~RecentRecordsCard() = default;

// Run by the retry button of the section body. It refreshes the underlying records first and then
// invalidates the resolved lists derived from them; the other way round, a resolved list could be
// computed again from the old records.
void RecentRecordsCard::retry()
{
    ProviderContainer* account = m_context.account;
    if (!account)
        return;
    QPointer<RecentRecordsCard> self(this);
    startOwnedTask(this, QStringLiteral("homeRecentRetry"), [account, self]() -> QCoro::Task<void> {
        co_await account->read(recentRecordsProvider).refresh();
        // The card may be deleted while the refresh is awaited, so the QPointer is tested again
        // after the wait. If the refresh throws, this step is not reached.
        if (self)
            detail::invalidateFutureFamily(*account, resolvedRecentRecordsProvider);
    });
}

void RecentRecordsCard::update()
{
    const AppStrings& strings = AppStrings::of(this);
    m_card->setTexts(strings(homeCardTexts::recent), std::nullopt, strings(homeCardTexts::recentDescription));
    if (!m_scope || !m_context.account) {
        // Reports loading with no content and no error, so no retry button appears, as retrying
        // could not supply the missing scope or account.
        m_body->show(true, false, nullptr);
        return;
    }
    const AsyncValue<QList<HomeRecordSummary>>& state = m_context.account->read(resolvedRecentRecordsProvider(*m_scope));
    const QList<HomeRecordSummary>* records = state.valueOrNull();
    // A null list means there is no value yet, and passing null on makes the body keep what it
    // already shows. An empty list is a value: it yields a widget with the "empty" text, which
    // replaces the earlier tiles. The tiles leave out the "Updated" line.
    QWidget* content = records ? homeRecordList(*records, strings(homeCardTexts::recentEmpty), false, m_context, m_body)
                               : nullptr;
    m_body->show(state.isLoading(), state.hasError(), content);
}

// --- expiring documents --------------------------------------------------------------------------
ExpiringDocumentsCard::ExpiringDocumentsCard(PageContext context, bool compact, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_compact(compact)
{
    setObjectName(compact ? u"homeCompactExpiringDocuments"_qs : u"homeExpiringDocuments"_qs);
    // The object name must be set before this call, because styleHomeCard writes it into the style
    // sheet's selector.
    styleHomeCard(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    if (m_context.account)
        m_subscription = m_context.account->listen(expiringDocumentsProvider, [this] { postLater(this, [this] { update(); }); });
    update();
}

// Out of line for the same reason as the destructor of RecentRecordsCard.
ExpiringDocumentsCard::~ExpiringDocumentsCard() = default;

// Rebuilds everything below the card's frame: header, then the "none" view or the summary (banner
// or chips), then one block for each group with documents. Language and colours are read anew each
// time, so they are current as of the latest update.
void ExpiringDocumentsCard::update()
{
    const FreshContent fresh(m_column, m_content, this);
    QVBoxLayout* column = fresh.column();
    QWidget* content = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const QString title = strings(homeCardTexts::expiring);
    const AsyncValue<QList<ExpiringDocumentGroup>>* state =
        m_context.account ? &m_context.account->read(expiringDocumentsProvider) : nullptr;
    // With no account, state is null and counts as loading. The early return is what keeps
    // state->value() below from being reached with a null pointer or without a value.
    if (showLoadingOrError(column, materialIcon::warning, title, "homeExpiring", !state || state->isLoading(),
            state && state->hasError()))
        return;
    // The backend counts every group and sends only the first two documents of each.
    const QList<ExpiringDocumentGroup>& groups = state->value();
    const qint64 total = expiringDocumentCount(groups);
    column->addWidget(countCardHeader(materialIcon::warning, title, qsizetype(total), content, "homeExpiring"));
    // Returning here means the code below can assume that there are documents to list. The compact
    // card centres a large check above the text, the full one uses the bordered tile.
    if (total == 0) {
        if (m_compact) {
            auto* check = new MaterialIconLabel(materialIcon::checkCircle, 40, content);
            check->setColor(homeColour(HomeColourRole::success, this));
            column->addWidget(check, 0, Qt::AlignHCenter);
            auto* text = plainTextLabel(strings(homeCardTexts::noDocuments), content);
            text->setObjectName(QStringLiteral("homeExpiringNone"));
            text->setAlignment(Qt::AlignCenter);
            column->addWidget(text);
        } else {
            QFrame* box = upToDateTile(u"homeExpiringNone"_qs, strings(homeCardTexts::noDocuments), content);
            column->addWidget(box);
        }
        return;
    }
    if (m_compact) {
        // The banner appears only for a positive count, so a compact card with nothing urgent goes
        // straight from the header to the groups.
        if (const qint64 urgent = urgentDocumentCount(groups); urgent > 0) {
            const QColor danger = homeColour(HomeColourRole::danger, this);
            QFrame* banner = statusPill(u"homeUrgentBanner"_qs, materialIcon::errorOutline,
                QString::number(urgent) + strings(homeCardTexts::urgent), danger, content);
            column->addWidget(banner);
        }
    } else {
        auto* chips = new QWidget(content);
        chips->setObjectName(QStringLiteral("homeExpiringChips"));
        auto* flow = new FlowLayout(chips, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ExpiringDocumentGroup& group : groups) {
            if (group.count <= 0)
                continue;
            const DocumentUrgency urgency = group.urgency;
            // The enumerator's number is part of the object name, here and in the strips below, so
            // reordering DocumentUrgency renames these widgets for anything that finds them by
            // name.
            flow->addWidget(statusPill(u"homeExpiringChip_"_qs + QString::number(static_cast<int>(urgency)),
                urgencyIcon(urgency), urgencyLabel(urgency).pick(language) + u' ' + QString::number(group.count),
                homeColour(urgencyColour(urgency), this), chips));
        }
        column->addWidget(chips);
    }
    for (const ExpiringDocumentGroup& group : groups) {
        // Same test as for the chips, so a group has either both a chip and a strip or neither.
        if (group.count <= 0)
            continue;
        const DocumentUrgency urgency = group.urgency;
        const QList<ExpiringDocument>& bucket = group.documents;
        const QColor colour = homeColour(urgencyColour(urgency), this);
        auto* strip = new QFrame(content);
        strip->setObjectName(u"homeExpiringBucket_"_qs + QString::number(static_cast<int>(urgency)));
        QColor tint = colour;
        tint.setAlphaF(0.10);
        // The selector names the strip, so the tint and the rounded corners apply to the strip
        // alone and are not inherited by the icon and label inside it.
        strip->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 6px; }").arg(strip->objectName(), cssColor(tint)));
        auto* stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(8, 4, 8, 4);
        auto* glyph = new MaterialIconLabel(urgencyIcon(urgency), m_compact ? 16 : 18, strip);
        glyph->setColor(colour);
        stripRow->addWidget(glyph);
        // Shows the group's full count, not the number of rows beneath it.
        auto* label = plainTextLabel(urgencyLabel(urgency).pick(language) + u" ("_qs + QString::number(group.count) + u')', strip);
        label->setObjectName(strip->objectName() + u"Label"_qs);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(colour)));
        stripRow->addWidget(label, 1);
        column->addWidget(strip);
        // Two limits: the list may hold fewer than two documents, and no more than two are drawn
        // even if it holds more.
        for (qsizetype i = 0; i < bucket.size() && i < 2; ++i)
            column->addWidget(expiringRow(bucket[i], m_compact, m_context, content));
        // The remainder is counted from group.count, as the list itself is cut short. With a count
        // of 5, two rows are followed by a text for 3 more; with a count of 2 there is no such
        // line.
        if (group.count > 2) {
            auto* more = plainTextLabel(moreText(qsizetype(group.count - 2), language), content);
            more->setObjectName(strip->objectName() + u"More"_qs);
            QFont font = more->font();
            font.setItalic(true);
            more->setFont(font);
            column->addWidget(more);
        }
    }
}

} // namespace quorvane
