/*
 * Shows a collapsible card whose content follows the stop rows of the route draft. The draft's
 * listener runs refresh(), which sets the toll warning whether the card is open or closed and then
 * rebuilds the toll and traffic cards, which are filled only while m_expanded is true. A click on
 * the header runs toggle(), which flips m_expanded first, builds the content, measures it and
 * animates the body's maximum height. The animation's end then either lifts that height cap or
 * hides the body and frees its content, so m_expanded must already hold the new state by then.
 */
#include "work_orders/editor/ui/TripRouteOptionsSection.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/ui/ExcludedCountriesAction.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QResizeEvent>
#include <QEasingCurve>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvane {

namespace {

constexpr TextPair kRouteConfigTitle{"Route configuration", "Конфигурация на маршрута"};
constexpr TextPair kRouteConfigSubtitle{"Toll summary, traffic impact, routing mode, and restrictions.",
    "Обобщение на пътните такси, влиянието на трафика, режима на маршрутизиране и ограниченията."};
constexpr TextPair kByCountry{"By country", "По държава"};
// Both texts begin with a space because refreshCards() appends them straight to the formatted
// delay.
constexpr TextPair kDelayDueToTraffic{" delay due to traffic", " закъснение поради трафик"};

// Levels 0 and 1 share one green, 2 is orange and 3 is red. A level outside that range falls to
// grey, so an unexpected value still yields a valid colour.
QColor trafficLevelColour(int level)
{
    switch (level) {
    case 0:
    case 1:
        return QColor(0x2e, 0x7d, 0x32);
    case 2:
        return QColor(0xef, 0x6c, 0x00);
    case 3:
        return QColor(0xc6, 0x28, 0x28);
    default:
        return QColor(0x75, 0x75, 0x75);
    }
}

constexpr int kBodyAnimationMs = 220;
constexpr int kNarrowHeaderWidth = 500;

// The card's opening curve: cubic 0.42, 0, 0.58, 1 (ease in and out).
QEasingCurve bodyEasing()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts at (0, 0) by itself; the two control points come first and the end point
    // last. The end must be (1, 1), or the animation would not arrive at its end value.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Changes a copy of the label's own font, so its family and size stay and only the weight differs.
QLabel* routeBoldLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// Builds the widgets that the handlers touch before it registers with the draft and calls
// refresh(), since refresh() uses m_tollWarning and m_cardsLayout. Account and draft are held by
// reference and must outlive the section; the draft is used once more in the destructor.
TripRouteOptionsSection::TripRouteOptionsSection(ProviderContainer& account, RouteDraftController& draft, QWidget* parent,
    PageContext context)
    : QWidget(parent), m_account(account), m_draft(draft), m_context(std::move(context))
{
    // An account already set in the context wins; the constructor's own fills in only when there
    // is none, so the option widgets get a context with an account either way.
    if (!m_context.account)
        m_context.account = &account;
    setObjectName(u"work-order-route-configuration"_qs);
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* toggle = new QPushButton(this);
    toggle->setObjectName(u"work-order-route-configuration-toggle"_qs);
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    m_header = new QVBoxLayout(toggle);
    m_header->setContentsMargins(0, 6, 0, 6);
    m_header->setSpacing(4);
    auto* row = new QHBoxLayout();
    QLabel* icon = plainTextLabel(QString(QChar(materialIcon::route)), toggle);
    icon->setFont(materialIconFont(22));
    row->addWidget(icon);
    // The subtitle starts beside the icon, under the title; resizeEvent() moves it between this
    // layout and m_header as the width changes.
    m_headerTexts = new QVBoxLayout();
    m_headerTexts->addWidget(routeBoldLabel(kRouteConfigTitle.pick(language), toggle));
    m_subtitle = plainTextLabel(kRouteConfigSubtitle.pick(language), toggle);
    m_subtitle->setObjectName(u"work-order-route-configuration-subtitle"_qs);
    m_subtitle->setWordWrap(true);
    m_headerTexts->addWidget(m_subtitle);
    row->addLayout(m_headerTexts, 1);
    m_arrow = plainTextLabel(QString(), toggle);
    m_arrow->setFont(materialIconFont(22));
    m_arrow->setText(QString(QChar(materialIcon::expandMore)));
    row->addWidget(m_arrow);
    m_header->addLayout(row);
    m_toggle = toggle;
    toggle->setMinimumHeight(56);
    layout->addWidget(toggle);
    connect(toggle, &QPushButton::clicked, this, [this] { this->toggle(); });
    m_tollWarning = plainTextLabel(commonTexts::resultTollUnavailable.pick(language), this);
    m_tollWarning->setObjectName(u"work-order-route-toll-unavailable"_qs);
    m_tollWarning->setWordWrap(true);
    layout->addWidget(m_tollWarning);
    m_body = new QWidget(this);
    m_body->setObjectName(u"work-order-route-configuration-body"_qs);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 4, 0, 0);
    bodyLayout->setSpacing(12);
    bodyLayout->setAlignment(Qt::AlignTop);
    m_cards = new QWidget(m_body);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    bodyLayout->addWidget(m_cards);
    // Hidden to agree with m_expanded being false; toggle() takes 0 as the starting height of a
    // hidden body.
    m_body->setVisible(false);
    layout->addWidget(m_body);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kBodyAnimationMs);
    m_animation->setEasingCurve(bodyEasing());
    // The layout may give the body no more than this cap, so raising it step by step opens the
    // body and lowering it closes it.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_body->setMaximumHeight(value.toInt()); });
    // Runs when the animation reaches its end, not when toggle() stops it halfway, so a click
    // during closing does not delete the options of a card that is opening again.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_expanded) {
            // Open: the body follows its content again (a new toll card, a narrower window).
            m_body->setMaximumHeight(QWIDGETSIZE_MAX);
            return;
        }
        m_body->setVisible(false);
        // The pointer is cleared with the deletion, so the next opening makes the options anew.
        // refreshCards() then finds m_expanded false and just empties the card layout.
        delete m_options;
        m_options = nullptr;
        refreshCards();
    });
    m_listener = m_draft.addListener([this] { refresh(); });
    refresh();
}

// The listener captures this, so it must be gone before the object is; otherwise a later draft
// change would call into a destroyed section.
TripRouteOptionsSection::~TripRouteOptionsSection()
{
    m_draft.removeListener(m_listener);
}

void TripRouteOptionsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Narrower than 500 px the subtitle goes under the title row, at most four lines high.
    const bool narrow = event->size().width() < kNarrowHeaderWidth;
    QLayout* target = narrow ? static_cast<QLayout*>(m_header) : m_headerTexts;
    // indexOf() looks at a layout's direct items only, so a subtitle inside the nested
    // m_headerTexts is not found in m_header. The test limits the move to a real change between
    // narrow and wide, for example from 500 px to 499 px.
    if (m_subtitle->parentWidget() && target->indexOf(m_subtitle) < 0) {
        // The subtitle sits in one of the two; removing it from the layout that does not hold it
        // has no effect.
        m_header->removeWidget(m_subtitle);
        m_headerTexts->removeWidget(m_subtitle);
        target->addWidget(m_subtitle);
    }
    m_subtitle->setMaximumHeight(narrow ? m_subtitle->fontMetrics().lineSpacing() * 4 : QWIDGETSIZE_MAX);
    // The header is a button, whose own size knows nothing of its texts.
    const int inner = event->size().width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    // A section 400 px wide with 12 px margins leaves 376 px for the header. The wrapped subtitle
    // makes the header's height depend on its width, so the height is asked for at that width,
    // with 56 px as the floor.
    m_toggle->setMinimumHeight(std::max(56, m_header->hasHeightForWidth() ? m_header->heightForWidth(inner) : m_header->sizeHint().height()));
}

bool TripRouteOptionsSection::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

// Can reverse in the middle of a run: the new run starts from the body's present height. A body
// that is closing and has come down to 80 px reopens from 80, without a jump.
void TripRouteOptionsSection::toggle()
{
    m_expanded = !m_expanded;
    m_arrow->setText(QString(QChar(m_expanded ? materialIcon::expandLess : materialIcon::expandMore)));
    const int from = m_body->isVisible() ? m_body->height() : 0;
    m_animation->stop();
    if (m_expanded) {
        // After a click during closing the options are still there and are used again. If
        // makeOptions() returned null, the pointer stays null and the next opening asks once more.
        if (!m_options) {
            // The route options are made when the card opens and go when it has closed.
            m_options = makeOptions();
            if (m_options)
                static_cast<QVBoxLayout*>(m_body->layout())->addWidget(m_options);
        }
        refreshCards();
        // The cap is set before the body is shown, otherwise the body could appear at its full
        // height before the first animation step.
        m_body->setMaximumHeight(from);
        m_body->setVisible(true);
        // Applies the pending layout changes now, so that the measuring below takes in the cards
        // and options just added.
        m_body->layout()->activate();
        // The height the content takes at the card's width (wrapped texts grow taller when narrow).
        const int inner = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
        QLayout* content = m_body->layout();
        const int to = content->hasHeightForWidth() ? content->heightForWidth(inner) : m_body->sizeHint().height();
        m_animation->setStartValue(from);
        m_animation->setEndValue(to);
    } else {
        // The body keeps its content and stays visible while it shrinks; the finished handler
        // hides it.
        m_animation->setStartValue(from);
        m_animation->setEndValue(0);
    }
    m_animation->start();
}

// Returns a widget owned by m_body, or null when there are no route views or none of them yields a
// part. Each part may be null by itself and is then left out.
QWidget* TripRouteOptionsSection::makeOptions()
{
    // The options are the routing area's; where it is not composed the card keeps its tolls and
    // traffic alone.
    const std::shared_ptr<WorkOrderEditorRouteViews> views = m_account.read(workOrderEditorRouteViewsPoint);
    if (!views)
        return nullptr;
    auto* options = new QWidget(m_body);
    auto* v = new QVBoxLayout(options);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ProviderContainer* account = &m_account;
    // The captured shared pointer keeps the views alive for as long as the picker is held, also
    // after this method has returned.
    const ExcludedCountryPicker choose = [views](QWidget* context, QList<QString> current) {
        return views->chooseAvoidedCountries(context, std::move(current));
    };
    QWidget* above[] = {
        views->routingMode(m_context, options),
        views->avoidCountries(m_context, [account, choose](QWidget* w) {
            startOwnedTask(w, QStringLiteral("pickCountries"), [w, account, choose] { return pickExcludedCountries(w, *account, choose); });
        }, options),
    };
    bool any = false;
    // Gaps go only between parts that exist: if the first part is null, the second starts at the
    // top with no 24 px above it.
    for (QWidget* part : above) {
        if (!part)
            continue;
        if (any)
            v->addSpacing(24);
        v->addWidget(part);
        any = true;
    }
    if (QWidget* restrictions = views->routeRestrictions(m_context, options)) {
        // The divider separates the restrictions from something above them, so it is left out when
        // they are the first part.
        if (any) {
            v->addSpacing(24);
            auto* divider = new QFrame(options);
            divider->setObjectName(u"work-order-route-restrictions-divider"_qs);
            divider->setFixedHeight(1);
            QColor line = themeOf(this).scheme.outline;
            line.setAlphaF(0.16);
            // HexArgb keeps the alpha in the colour string; the default name() format would drop
            // it and the line would be drawn opaque.
            divider->setStyleSheet(u"background: %1;"_qs.arg(line.name(QColor::HexArgb)));
            v->addWidget(divider);
            v->addSpacing(24);
        }
        v->addWidget(restrictions);
        any = true;
    }
    // Deleting the empty container and returning null keeps a blank widget, and the body spacing
    // around it, out of the card.
    if (!any) {
        delete options;
        return nullptr;
    }
    return options;
}

void TripRouteOptionsSection::refresh()
{
    m_tollWarning->setVisible(anyTollEstimateFailed(m_draft.rows()));
    refreshCards();
}

// Rebuilds the cards from scratch instead of updating them. It runs on draft changes, on opening
// and after closing, and in the last case it only clears.
void TripRouteOptionsSection::refreshCards()
{
    const Language language = AppStrings::of(this).language();
    const QList<ActivityFormRow>& rows = m_draft.rows();
    // takeAt() hands over the layout item, but the item does not own its widget, so the two are
    // released separately. deleteLater() leaves the old card in existence until control is back in
    // the event loop.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Collapsed, the totals are not worked out.
    if (!m_expanded)
        return;
    const QList<QPair<QString, double>> tolls = tollsByCountryTotals(rows);
    if (!tolls.isEmpty()) {
        auto* card = new QFrame(m_cards);
        card->setObjectName(u"work-order-route-tolls"_qs);
        card->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(routeBoldLabel(workOrderSharedTexts::tollCosts.pick(language) + u" · "_qs + kByCountry.pick(language), card));
        auto* chips = new QHBoxLayout();
        chips->setSpacing(8);
        for (const auto& [code, amount] : tolls) {
            QLabel* chip = routeBoldLabel(tollCountryLabel(code, language) + u"  "_qs + formatEuro(amount, language), card);
            chip->setObjectName(u"work-order-route-toll-country"_qs);
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        v->addLayout(chips);
        m_cardsLayout->addWidget(card);
    }
    const qint64 delay = totalTrafficDelaySeconds(rows);
    // A zero or negative total gives no traffic card at all, rather than a card with a delay of
    // nothing.
    if (delay > 0) {
        const int level = trafficLevelFor(delay, totalTravelSeconds(rows));
        const QColor colour = trafficLevelColour(level);
        auto* card = new QFrame(m_cards);
        card->setObjectName(u"work-order-route-traffic"_qs);
        card->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(card);
        h->setContentsMargins(16, 16, 16, 16);
        QLabel* icon = plainTextLabel(QString(QChar(materialIcon::traffic)), card);
        icon->setFont(materialIconFont(22));
        // A QLabel paints its text in the WindowText colour, so this tints the glyph alone and
        // leaves the texts beside it as they are.
        QPalette iconColours = icon->palette();
        iconColours.setColor(QPalette::WindowText, colour);
        icon->setPalette(iconColours);
        h->addWidget(icon);
        auto* v = new QVBoxLayout();
        QLabel* label = routeBoldLabel(trafficLevelLabel(level, language), card);
        label->setObjectName(u"work-order-route-traffic-level"_qs);
        v->addWidget(label);
        // Used twice: followed by the explanation under the level, and by itself in the pill at
        // the end of the row.
        const QString delayText = u"+"_qs + formatDurationShort(delay, language);
        v->addWidget(plainTextLabel(delayText + kDelayDueToTraffic.pick(language), card));
        h->addLayout(v, 1);
        QLabel* pill = routeBoldLabel(delayText, card);
        pill->setObjectName(u"work-order-route-traffic-delay"_qs);
        h->addWidget(pill);
        m_cardsLayout->addWidget(card);
    }
}

} // namespace quorvane
