#include "routing/ui/TrafficBanPanelPieces.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/traffic_bans/TrafficBanViews.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {



void outline(QFrame* frame, const QString& name)
{
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                             .arg(name, cssColor(AppPalette::of(frame).neutral200)));
}

void mute(QLabel* label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppPalette::of(label).neutral500);
    label->setPalette(p);
}

} // namespace

QLabel* trafficBanLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

void clearTrafficBanLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QString trafficBanFlagFile(const QString& code)
{
    const QString path = QStringLiteral(":/") + trafficBanFlagAsset(code);
    return QFileInfo::exists(path) ? path : QString();
}

QImage loadTrafficBanFlag(const QString& file, QSize size)
{
    if (file.isEmpty() || size.isEmpty() || !QFileInfo::exists(file))
        return {};
    QImageReader reader(file, "svg");
    if (reader.size().isEmpty())
        return {};
    reader.setScaledSize(size);
    return reader.read();
}

namespace {

QPainterPath flagBox(const QWidget* widget)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    return path;
}

} // namespace

TrafficBanFlagFallback::TrafficBanFlagFallback(const QString& initials, QWidget* parent)
    : QWidget(parent), m_initials(initials)
{
    setObjectName(QStringLiteral("traffic-ban-country-fallback-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TrafficBanFlagFallback::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = flagBox(this);
    const AppPalette& p = AppPalette::of(this);
    painter.fillPath(path, p.neutral100);
    painter.setPen(p.neutral700);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
    painter.setPen(QPen(p.neutral300, 1));
    painter.drawPath(path);
}

TrafficBanFlag::TrafficBanFlag(const QString& name, const std::optional<QString>& code, QWidget* parent,
    const QString& prefix, const QString& fallbackText)
    : QWidget(parent)
{
    setFixedSize(28, 21);
    const std::optional<QString> resolved = resolveCountryCode(name, code.value_or(QString()));
    m_initials = fallbackText.isEmpty() ? countryInitials(name) : fallbackText;
    // Assets only: the calendar's own flag addresses are never fetched.
    if (resolved) {
        m_file = trafficBanFlagFile(*resolved);
        m_picture = loadTrafficBanFlag(m_file, pictureSize());
        if (m_picture.isNull())
            m_file.clear();
    }
    if (!m_file.isEmpty()) {
        setObjectName(prefix + resolved->toLower());
    } else {
        setObjectName(QStringLiteral("trafficBanFlagFallback"));
        auto* badge = new TrafficBanFlagFallback(m_initials, this);
        badge->setGeometry(rect());
    }
    // The name as the screen writes it, in the reader's language.
    setToolTip(trafficBanCountryName(name, code, AppStrings::of(parent).language()));
}

QSize TrafficBanFlag::pictureSize() const
{
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void TrafficBanFlag::paintEvent(QPaintEvent*)
{
    if (m_file.isEmpty())
        return;
    // Drawn again for the screen's pixel ratio when the flag first shows on a denser screen.
    if (m_picture.size() != pictureSize())
        m_picture = loadTrafficBanFlag(m_file, pictureSize());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath path = flagBox(this);
    painter.setClipPath(path);
    painter.drawImage(QRectF(rect()), m_picture);
    painter.setClipping(false);
    painter.setPen(QPen(AppPalette::of(this).neutral300, 1));
    painter.drawPath(path);
}

TrafficBanPanelHeader::TrafficBanPanelHeader(const QString& title, const QString& subtitle, const QString& openLabel,
    bool expanded, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trafficBanPanelHeader"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new MaterialIconLabel(materialIcon::traffic, 28, this);
    icon->setColor(AppPalette::of(this).accent);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = trafficBanLabel(title, QStringLiteral("trafficBanPanelTitle"), this);
    titleLabel->setFont(themeOf(this).font(TextStyleRole::titleMedium));
    // Beside the open button the title takes a second line in a narrow window rather than
    // widening the page.
    titleLabel->setWordWrap(true);
    auto* subtitleLabel = trafficBanLabel(subtitle, QStringLiteral("trafficBanPanelSubtitle"), this);
    subtitleLabel->setWordWrap(true);
    mute(subtitleLabel);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    m_arrow = iconToolButton(QStringLiteral("trafficBanPanelToggle"), materialIcon::expandMore, QColor(), QString(), this);
    row->addWidget(m_arrow);
    auto* open = variantButton(QStringLiteral("trafficBanPanelOpen"), openLabel, "outlined", this);
    open->setIcon(materialIconOf(materialIcon::openInNew, AppPalette::of(this).accent, 18));
    row->addWidget(open);
    connect(m_arrow, &QToolButton::clicked, this, &TrafficBanPanelHeader::toggled);
    connect(open, &QPushButton::clicked, this, &TrafficBanPanelHeader::openRequested);
    setExpanded(expanded);
}

void TrafficBanPanelHeader::setExpanded(bool expanded)
{
    m_arrow->setIcon(materialIconOf(expanded ? materialIcon::expandLess : materialIcon::expandMore, palette().color(QPalette::WindowText), 22));
    m_arrow->setToolTip(AppStrings::of(this)(expanded ? TextPair{"Collapse", "Свиване"} : TextPair{"Expand", "Разгъване"}));
    m_arrow->setProperty("expanded", expanded);
}

void TrafficBanPanelHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit toggled();
    QWidget::mouseReleaseEvent(event);
}

TrafficBanPanelLoading::TrafficBanPanelLoading(const QString& message, QWidget* parent) : QFrame(parent)
{
    outline(this, QStringLiteral("trafficBanPanelLoading"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(busyBar(QStringLiteral("trafficBanPanelSpinner"), this), 0, Qt::AlignHCenter);
    auto* text = trafficBanLabel(message, QStringLiteral("trafficBanPanelLoadingText"), this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
}

TrafficBanStatusLine::TrafficBanStatusLine(const QString& updatedText, const std::optional<QString>& cachedLabel, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("trafficBanStatusLine"));
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new MaterialIconLabel(materialIcon::cloudDone, 18, this);
    icon->setColor(AppPalette::of(this).success);
    flow->addWidget(icon);
    flow->addWidget(trafficBanLabel(updatedText, QStringLiteral("trafficBanUpdated"), this));
    if (cachedLabel) {
        auto* badge = trafficBanLabel(*cachedLabel, QStringLiteral("trafficBanCachedBadge"), this);
        const AppPalette& p = AppPalette::of(this);
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; }")
                                 .arg(cssColor(p.warningTint), cssColor(p.warning)));
        flow->addWidget(badge);
    }
}

TrafficBanCountryCard::TrafficBanCountryCard(const TrafficBanCountry& country, QWidget* parent)
    : QFrame(parent), m_link(country.detailUrl)
{
    outline(this, QStringLiteral("trafficBanCountryCard"));
    setProperty("countryCode", country.countryCode.value_or(QString()));
    if (m_link)
        setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(new TrafficBanFlag(country.country, country.countryCode, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* name = trafficBanLabel(trafficBanCountryName(country.country, country.countryCode, language),
        QStringLiteral("trafficBanCountryName"), this);
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    auto* periods = trafficBanLabel(trafficBanPeriodsText(country.periods, language), QStringLiteral("trafficBanCountryPeriods"), this);
    periods->setWordWrap(true);
    periods->setMaximumHeight(periods->fontMetrics().lineSpacing() * 2 + 2);
    mute(periods);
    texts->addWidget(name);
    texts->addWidget(periods);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TrafficBanCountryCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_link && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openLink(*m_link);
    QFrame::mouseReleaseEvent(event);
}

TrafficBanDayBlock::TrafficBanDayBlock(const TrafficBanRestriction& day, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trafficBanDayBlock-") + day.date.toString(Qt::ISODate));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    auto* title = trafficBanLabel(trafficBanDayTitle(day, AppStrings::of(this).language()),
        QStringLiteral("trafficBanDayTitle"), this);
    title->setFont(themeOf(this).font(TextStyleRole::titleSmall));
    heading->addWidget(title, 1);
    auto* count = trafficBanLabel(QString::number(day.countries.size()), QStringLiteral("trafficBanDayCount"), this);
    // The light accent is the pill's ground in both themes: its figure is the light theme's ink
    // (the darker accent on it was all but unreadable).
    const AppPalette& p = AppPalette::of(this);
    count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 1px 8px; }")
                             .arg(cssColor(p.accentLight), cssColor(AppPalette::light().neutral900)));
    heading->addWidget(count);
    column->addLayout(heading);
    m_grid = new QWidget(this);
    new QGridLayout(m_grid);
    m_grid->layout()->setContentsMargins(0, 0, 0, 0);
    static_cast<QGridLayout*>(m_grid->layout())->setSpacing(8);
    for (const TrafficBanCountry& country : day.countries) {
        auto* card = new TrafficBanCountryCard(country, m_grid);
        connect(card, &TrafficBanCountryCard::openLink, this, &TrafficBanDayBlock::openLink);
        m_cards.append(card);
    }
    column->addWidget(m_grid);
    // As tall as its cards: the calendar's list puts the spare height below the last day.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    placeCards();
}

void TrafficBanDayBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

void TrafficBanDayBlock::placeCards()
{
    const int columns = trafficBanDayBlockColumns(width());
    if (columns == m_columns)
        return;
    m_columns = columns;
    auto* grid = static_cast<QGridLayout*>(m_grid->layout());
    for (TrafficBanCountryCard* card : m_cards)
        grid->removeWidget(card);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
    for (int i = 0; i < m_cards.size(); ++i)
        grid->addWidget(m_cards[i], i / columns, i % columns);
}

TrafficBanCalendarView::TrafficBanCalendarView(const TrafficBanCalendar& calendar, const QString& updatedText,
    const std::optional<QString>& cachedLabel, QWidget* parent)
    : QFrame(parent)
{
    outline(this, QStringLiteral("trafficBanCalendarView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("trafficBanCalendarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(16);
    column->addWidget(new TrafficBanStatusLine(updatedText, cachedLabel, content));
    for (const TrafficBanRestriction& day : calendar.days) {
        auto* block = new TrafficBanDayBlock(day, content);
        connect(block, &TrafficBanDayBlock::openLink, this, &TrafficBanCalendarView::openLink);
        column->addWidget(block);
    }
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
}

TrafficBanPanelError::TrafficBanPanelError(const QString& message, const QString& details, const QString& retryLabel,
    const QString& openLabel, QWidget* parent)
    : QFrame(parent)
{
    outline(this, QStringLiteral("trafficBanPanelError"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::errorOutline, 32, this);
    icon->setColor(themeOf(this).scheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = trafficBanLabel(message, QStringLiteral("trafficBanPanelErrorText"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* detail = trafficBanLabel(details, QStringLiteral("trafficBanPanelErrorDetails"), this);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    mute(detail);
    detail->setVisible(!details.isEmpty());
    column->addWidget(detail);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* retry = variantButton(QStringLiteral("trafficBanPanelRetry"), retryLabel, "filled", this);
    auto* open = variantButton(QStringLiteral("trafficBanPanelErrorOpen"), openLabel, "outlined", this);
    buttons->addWidget(retry);
    buttons->addWidget(open);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &TrafficBanPanelError::retryRequested);
    connect(open, &QPushButton::clicked, this, &TrafficBanPanelError::openRequested);
}

} // namespace quorvane
