#include "insights/ui/HomeSectionWidgets.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/home/HomeBusyController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace homeSectionTexts {
inline constexpr TextPair failed{"Could not refresh this section. Please retry.",
    "Този раздел не можа да се обнови. Опитайте отново."};
inline constexpr TextPair retry{"Retry", "Опитай отново"};
inline constexpr TextPair loading{"Loading", "Зареждане"};
inline constexpr TextPair updated{"Updated ", "Променено на "};
inline constexpr TextPair openFailed{homeOpenFailureEn, homeOpenFailureBg};
} // namespace homeSectionTexts

QColor homeColour(HomeColourRole role, const QWidget* widget)
{
    const AppTheme& theme = themeOf(widget);
    switch (role) {
    case HomeColourRole::danger:
        return theme.scheme.error;
    case HomeColourRole::warning:
        return theme.palette.warning;
    case HomeColourRole::info:
        return theme.palette.info;
    case HomeColourRole::success:
        return theme.palette.success;
    case HomeColourRole::neutral:
    case HomeColourRole::muted:
        break;
    }
    return theme.palette.neutral600;
}

void styleHomeCard(QFrame* card)
{
    const AppTheme& theme = themeOf(card);
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                            .arg(card->objectName(), cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
}

HomeSectionCard::HomeSectionCard(const QString& objectName, QWidget* action, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    styleHomeCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(objectName + u"Title"_qs);
    QFont font = themeOf(this).font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    top->addWidget(m_title, 1);
    if (action)
        top->addWidget(action);
    column->addLayout(top);
    m_description = plainTextLabel(QString(), this);
    m_description->setObjectName(objectName + u"Description"_qs);
    m_description->setWordWrap(true);
    m_description->setFont(themeOf(this).font(TextStyleRole::bodySmall));
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    column->addWidget(m_description);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 4, 0, 0);
    column->addLayout(m_body);
}

void HomeSectionCard::setTexts(const QString& title, std::optional<qint64> count, const QString& description)
{
    m_title->setText(count ? title + u" · "_qs + QString::number(*count) : title);
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

AsyncSectionBody::AsyncSectionBody(std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sectionProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_column->addWidget(m_progress);
    m_error = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    m_errorText = plainTextLabel(strings(homeSectionTexts::failed), m_error);
    m_errorText->setObjectName(QStringLiteral("sectionError"));
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
    m_retry = variantButton(QStringLiteral("sectionRetry"), strings(homeSectionTexts::retry), "text", m_error);
    m_retry->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    errorColumn->addWidget(m_errorText);
    errorColumn->addWidget(m_retry, 0, Qt::AlignLeft);
    m_column->addWidget(m_error);
    m_loadingText = plainTextLabel(strings(homeSectionTexts::loading), this);
    m_loadingText->setObjectName(QStringLiteral("sectionLoading"));
    m_column->addWidget(m_loadingText);
    show(true, false, nullptr);
}

void AsyncSectionBody::show(bool loading, bool failed, QWidget* content)
{
    if (content) {
        delete m_content;
        m_content = content;
        content->setParent(this);
        m_column->addWidget(content);
        content->show();
    }
    m_progress->setVisible(loading);
    m_error->setVisible(failed && !loading);
    m_loadingText->setVisible(loading && !m_content);
}

QString homeRecordDate(const Instant& instant, Language language)
{
    const QDate day = instant.toLocal().toDateTime().date();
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
    if (m_context.account) {
        const HomeActionRunner& runner = m_context.account->read(homeActionRunnerProvider);
        NavigationState* navigation = m_context.navigation;
        m_available = runner.canOpen(m_record.recordType, [navigation](const QString& location) {
            return !navigation || navigation->isAvailable(location);
        });
    }
    build(showUpdated);
}

HomeRecordTile::HomeRecordTile(HomeRecordSummary record, bool showUpdated, Opener open, QWidget* parent)
    : QFrame(parent), m_record(std::move(record)), m_open(std::move(open))
{
    m_available = static_cast<bool>(m_open);
    build(showUpdated);
}

void HomeRecordTile::build(bool showUpdated)
{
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
    setEnabled(m_available);
    if (!m_available)
        setToolTip(strings(navigationTexts::notAvailable));
    connect(m_busy, &HomeBusyController::busyChanged, this, &HomeRecordTile::updateBusy);
}

void HomeRecordTile::updateBusy(bool busy)
{
    setEnabled(m_available && !busy);
    m_spinner->setVisible(busy);
    m_chevron->setVisible(!busy);
}

void HomeRecordTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QFrame::mouseReleaseEvent(event);
}

void HomeRecordTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}

void HomeRecordTile::open()
{
    if (!m_available || !isEnabled() || (!m_open && !m_context.account))
        return;
    QPointer<HomeRecordTile> self(this);
    std::function<QCoro::Task<void>()> work;
    if (m_open) {
        work = [open = m_open, record = m_record]() -> QCoro::Task<void> {
            QCoro::Task<void> opening = open(record);
            co_await std::move(opening);
        };
    } else {
        work = [runner = m_context.account->read(homeActionRunnerProvider), record = m_record, context = m_context,
                   self]() -> QCoro::Task<void> {
            QCoro::Task<void> opening = runner.openHomeRecord(record, context, self.data());
            co_await std::move(opening);
        };
    }
    m_busy->start(std::move(work),
        [self] {
            if (self)
                showFloatingSnackMessage(self.data(), AppStrings::of(self.data())(homeSectionTexts::openFailed));
        });
}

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

namespace {
// A frame bordered in `colour` on a faint tint of it, holding an icon and a label in a row.
QFrame* tintedRow(const QString& objectName, const QColor& colour, double tintAlpha, int radius, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    QColor tint = colour;
    tint.setAlphaF(tintAlpha);
    frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: %4px; background: %3; }")
                             .arg(objectName, cssColor(colour), cssColor(tint), QString::number(radius)));
    new QHBoxLayout(frame);
    return frame;
}
} // namespace

QFrame* statusPill(const QString& objectName, char16_t icon, const QString& label, const QColor& colour, QWidget* parent)
{
    QFrame* pill = tintedRow(objectName, colour, 0.12, 12, parent);
    auto* row = static_cast<QHBoxLayout*>(pill->layout());
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    auto* glyph = new MaterialIconLabel(icon, 16, pill);
    glyph->setColor(colour);
    auto* text = plainTextLabel(label, pill);
    text->setObjectName(objectName + u"Label"_qs);
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;").arg(cssColor(colour)));
    row->addWidget(glyph);
    row->addWidget(text);
    return pill;
}

QFrame* upToDateTile(const QString& objectName, const QString& text, QWidget* parent)
{
    QFrame* tile = tintedRow(objectName, homeColour(HomeColourRole::neutral, parent), 0.08, 8, parent);
    auto* row = static_cast<QHBoxLayout*>(tile->layout());
    row->setContentsMargins(12, 10, 12, 10);
    auto* glyph = new MaterialIconLabel(materialIcon::checkCircle, 20, tile);
    glyph->setColor(homeColour(HomeColourRole::success, parent));
    auto* label = plainTextLabel(text, tile);
    label->setObjectName(objectName + u"Label"_qs);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(glyph);
    row->addWidget(label, 1);
    return tile;
}

} // namespace quorvane
