#include "work_orders/editor/ui/TripRouteOptionsSection.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "work_orders/editor/EditorScreenRules.h"
#include "work_orders/stops/RouteDraftController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kRouteConfigTitle{"Route configuration", "Конфигурация на маршрута"};
constexpr TextPair kRouteConfigSubtitle{"Toll summary, traffic impact, routing mode, and restrictions.",
    "Обобщение на пътните такси, влиянието на трафика, режима на маршрутизиране и ограниченията."};
constexpr TextPair kTollUnavailable{"Toll estimate unavailable. Retry the selected route.",
    "Оценката на тол таксите не е достъпна. Опитайте отново за избрания маршрут."};
constexpr TextPair kTollCosts{"Toll costs", "Пътни такси"};
constexpr TextPair kByCountry{"By country", "По държава"};
constexpr TextPair kDelayDueToTraffic{" delay due to traffic", " закъснение поради трафик"};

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

QLabel* routeBoldLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TripRouteOptionsSection::TripRouteOptionsSection(RouteDraftController& draft, QWidget* parent)
    : QWidget(parent), m_draft(draft)
{
    setObjectName(u"work-order-route-configuration"_qs);
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* toggle = new QPushButton(this);
    toggle->setObjectName(u"work-order-route-configuration-toggle"_qs);
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    auto* header = new QHBoxLayout(toggle);
    header->setContentsMargins(0, 0, 0, 0);
    QLabel* icon = plainTextLabel(QString(QChar(materialIcon::route)), toggle);
    icon->setFont(materialIconFont(22));
    header->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->addWidget(routeBoldLabel(kRouteConfigTitle.pick(language), toggle));
    QLabel* subtitle = plainTextLabel(kRouteConfigSubtitle.pick(language), toggle);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    m_arrow = plainTextLabel(QString(), toggle);
    m_arrow->setFont(materialIconFont(22));
    header->addWidget(m_arrow);
    toggle->setMinimumHeight(56);
    layout->addWidget(toggle);
    connect(toggle, &QPushButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        refresh();
    });
    m_tollWarning = plainTextLabel(kTollUnavailable.pick(language), this);
    m_tollWarning->setObjectName(u"work-order-route-toll-unavailable"_qs);
    m_tollWarning->setWordWrap(true);
    layout->addWidget(m_tollWarning);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 4, 0, 0);
    m_bodyLayout->setSpacing(12);
    layout->addWidget(m_body);
    m_listener = m_draft.addListener([this] { refresh(); });
    refresh();
}

TripRouteOptionsSection::~TripRouteOptionsSection()
{
    m_draft.removeListener(m_listener);
}

void TripRouteOptionsSection::refresh()
{
    const Language language = AppStrings::of(this).language();
    const QList<ActivityFormRow>& rows = m_draft.rows();
    m_arrow->setText(QString(QChar(m_expanded ? materialIcon::expandLess : materialIcon::expandMore)));
    m_tollWarning->setVisible(anyTollEstimateFailed(rows));
    m_body->setVisible(m_expanded);
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!m_expanded)
        return;
    const QList<QPair<QString, double>> tolls = tollsByCountryTotals(rows);
    if (!tolls.isEmpty()) {
        auto* card = new QFrame(m_body);
        card->setObjectName(u"work-order-route-tolls"_qs);
        card->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(16, 16, 16, 16);
        v->addWidget(routeBoldLabel(kTollCosts.pick(language) + u" · "_qs + kByCountry.pick(language), card));
        auto* chips = new QHBoxLayout();
        chips->setSpacing(8);
        for (const auto& [code, amount] : tolls) {
            QLabel* chip = routeBoldLabel(tollCountryLabel(code, language) + u"  "_qs + formatEuro(amount, language), card);
            chip->setObjectName(u"work-order-route-toll-country"_qs);
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        v->addLayout(chips);
        m_bodyLayout->addWidget(card);
    }
    const qint64 delay = totalTrafficDelaySeconds(rows);
    if (delay > 0) {
        const int level = trafficLevelFor(delay, totalTravelSeconds(rows));
        const QColor colour = trafficLevelColour(level);
        auto* card = new QFrame(m_body);
        card->setObjectName(u"work-order-route-traffic"_qs);
        card->setFrameShape(QFrame::StyledPanel);
        auto* h = new QHBoxLayout(card);
        h->setContentsMargins(16, 16, 16, 16);
        QLabel* icon = plainTextLabel(QString(QChar(materialIcon::traffic)), card);
        icon->setFont(materialIconFont(22));
        QPalette iconColours = icon->palette();
        iconColours.setColor(QPalette::WindowText, colour);
        icon->setPalette(iconColours);
        h->addWidget(icon);
        auto* v = new QVBoxLayout();
        QLabel* label = routeBoldLabel(trafficLevelLabel(level, language), card);
        label->setObjectName(u"work-order-route-traffic-level"_qs);
        v->addWidget(label);
        const QString delayText = u"+"_qs + formatDurationShort(delay);
        v->addWidget(plainTextLabel(delayText + kDelayDueToTraffic.pick(language), card));
        h->addLayout(v, 1);
        QLabel* pill = routeBoldLabel(delayText, card);
        pill->setObjectName(u"work-order-route-traffic-delay"_qs);
        h->addWidget(pill);
        m_bodyLayout->addWidget(card);
    }
}

} // namespace quorvane
