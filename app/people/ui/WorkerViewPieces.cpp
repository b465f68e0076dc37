#include "people/ui/WorkerViewPieces.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/WorkerViewRules.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace workerViewPiecesTexts {
constexpr TextPair tapToOpen{"Tap to open. Long press to copy ", "Докоснете за отваряне. Задръжте, за да копирате "};
constexpr TextPair copied{"Copied to clipboard: ", "Копирано в клипборда: "};
constexpr TextPair active{"Active", "Активен"};
constexpr TextPair inactive{"Inactive", "Неактивен"};
} // namespace workerViewPiecesTexts
} // namespace

namespace {

constexpr int kLongPressMs = 500;

QLabel* textLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QColor workerAvatarColor(const QString& name)
{
    return QColor::fromHslF(workerAvatarHue(name) / 360.0, 0.4, 0.45);
}

void openWorkerContactLink(SystemOpener* opener, const QString& scheme, const QString& value)
{
    if (!opener)
        return;
    QUrl url;
    url.setScheme(scheme);
    url.setPath(value);
    if (opener->canOpenUrl(url))
        opener->openUrl(url);
}

DetailSectionHeader::DetailSectionHeader(const QString& title, char16_t icon, QWidget* parent) : QWidget(parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new MaterialIconLabel(icon, 20, this);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph);
    auto* label = textLabel(title, this);
    label->setObjectName(QStringLiteral("detailSectionTitle"));
    label->setFont(theme.font(TextStyleRole::titleMedium));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
}

DetailInfoRow::DetailInfoRow(const QString& label, const QString& value, char16_t icon, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* glyph = new MaterialIconLabel(icon, 18, this);
    glyph->setColor(theme.palette.neutral500);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* caption = textLabel(label, this);
    caption->setFont(theme.font(TextStyleRole::bodySmall));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
    column->addWidget(caption);
    m_value = textLabel(value, this);
    m_value->setObjectName(QStringLiteral("detailInfoValue"));
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_value);
    layout->addLayout(column, 1);
}

QString DetailInfoRow::value() const
{
    return m_value->text();
}

void DetailInfoRow::setValue(const QString& value)
{
    m_value->setText(value);
}

QuickActionButton::QuickActionButton(char16_t icon, const QString& label, const QColor& color,
    std::function<void()> action, QWidget* parent)
    : QToolButton(parent), m_action(std::move(action))
{
    const AppTheme& theme = themeOf(parent);
    const QColor ink = m_action ? color : withAlpha(theme.scheme.onSurface, 0.5);
    const QColor fill = m_action ? withAlpha(color, 0.12) : theme.scheme.surfaceVariant;
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIcon(materialIconOf(icon, ink, 22));
    setText(label);
    setEnabled(static_cast<bool>(m_action));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(64);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 12px; "
                                 "padding: 8px; font-weight: 600; }")
                      .arg(cssColor(fill), cssColor(ink)));
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

ContactActionRow::ContactActionRow(char16_t icon, const QString& label, const QString& value, Form form,
    std::function<void()> open, QWidget* parent)
    : QFrame(parent), m_value(value), m_open(std::move(open))
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setToolTip(contactActionToolTip(strings, form == Form::sheet ? label : value));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* glyph = new MaterialIconLabel(icon, 18, this);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    if (form == Form::sheet) {
        auto* caption = textLabel(label, this);
        caption->setFont(theme.font(TextStyleRole::bodySmall));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
        column->addWidget(caption);
    }
    auto* text = textLabel(value, this);
    text->setObjectName(QStringLiteral("contactValue"));
    column->addWidget(text);
    layout->addLayout(column, 1);
    auto* chevron = new MaterialIconLabel(materialIcon::chevronRight, 18, this);
    chevron->setColor(theme.palette.neutral400);
    layout->addWidget(chevron);
}

QString contactActionToolTip(const AppStrings& strings, const QString& what)
{
    return strings(workerViewPiecesTexts::tapToOpen) + what;
}

void copyContactValue(QWidget* context, const QString& value)
{
    QApplication::clipboard()->setText(value);
    showFloatingSnackMessage(context, AppStrings::of(context)(workerViewPiecesTexts::copied) + value);
}

void ContactActionRow::copyValue()
{
    copyContactValue(this, m_value);
}

void ContactActionRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    m_pressed = true;
    m_copied = false;
    QPointer<ContactActionRow> self(this);
    // Held long enough: the value is copied and the release opens nothing.
    QTimer::singleShot(kLongPressMs, this, [self] {
        if (self && self->m_pressed) {
            self->m_copied = true;
            self->copyValue();
        }
    });
}

void ContactActionRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = m_pressed && !m_copied && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_open)
        m_open();
}

WorkerStatusLook workerStatusLook(bool active, WorkerStatusBadge::Form form, const AppPalette& palette)
{
    if (active)
        return {palette.success, withAlpha(palette.success, 0.12), palette.success};
    return {palette.neutral400, form == WorkerStatusBadge::Form::sheet ? palette.neutral200 : withAlpha(palette.neutral400, 0.12),
            palette.neutral500};
}

QString workerStatusText(const AppStrings& strings, bool active)
{
    return strings(active ? workerViewPiecesTexts::active : workerViewPiecesTexts::inactive);
}

WorkerStatusBadge::WorkerStatusBadge(bool active, Form form, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("workerStatusBadge"));
    const WorkerStatusLook look = workerStatusLook(active, form, themeOf(parent).palette);
    setStyleSheet(QStringLiteral("#workerStatusBadge { background: %1; border-radius: 10px; }").arg(cssColor(look.fill)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 10, 2);
    layout->setSpacing(6);
    auto* mark = plainTextLabel(this);
    mark->setFixedSize(8, 8);
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(look.dot)));
    layout->addWidget(mark);
    auto* label = textLabel(workerStatusText(AppStrings::of(parent), active), this);
    label->setObjectName(QStringLiteral("workerStatusText"));
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(look.ink)));
    layout->addWidget(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CountChip::CountChip(const QString& label, int count, const QColor& color, bool highlighted, QWidget* parent)
    : QLabel(label + u' ' + QString::number(count), parent)
{
    setTextFormat(Qt::PlainText);
    const AppTheme& theme = themeOf(parent);
    const QColor fill = highlighted ? withAlpha(color, 0.12) : theme.scheme.surfaceVariant;
    const QColor border = highlighted ? withAlpha(color, 0.35) : theme.scheme.outline;
    const QColor ink = highlighted ? color : theme.scheme.onSurface;
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; color: %3; border-radius: 12px; "
                                 "padding: 3px 10px; font-weight: 600; }")
                      .arg(cssColor(fill), cssColor(border), cssColor(ink)));
}

WorkerAvatarLook workerInitialsAvatar(const QString& name, bool active, const AppPalette& palette)
{
    if (!active)
        return {workerInitials(name), palette.neutral200, palette.neutral300, palette.neutral500};
    const QColor color = workerAvatarColor(name);
    return {workerInitials(name), withAlpha(color, 0.15), color, color};
}

WorkerAvatarLook workerLetterAvatar(const QString& name, const QColor& fill, const QColor& ink)
{
    return {name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), fill, fill, ink};
}

void paintWorkerAvatar(QPainter* painter, const QRectF& rect, const WorkerAvatarLook& look, const QFont& base)
{
    QFont font = base;
    font.setPixelSize(std::max(10, int(rect.width()) * 2 / 5));
    font.setWeight(QFont::DemiBold);
    itemPainting::paintAvatar(painter, rect, look.text, look.fill, look.ink, font, look.border);
}

WorkerAvatar* WorkerAvatar::initials(const QString& name, bool active, int size, QWidget* parent)
{
    return new WorkerAvatar(workerInitialsAvatar(name, active, themeOf(parent).palette), size, parent);
}

WorkerAvatar* WorkerAvatar::letter(const QString& name, const QColor& fill, const QColor& text, int size,
    QWidget* parent)
{
    return new WorkerAvatar(workerLetterAvatar(name, fill, text), size, parent);
}

WorkerAvatar::WorkerAvatar(WorkerAvatarLook look, int size, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_size(size)
{
    setObjectName(QStringLiteral("workerAvatar"));
    setFixedSize(size, size);
}

void WorkerAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintWorkerAvatar(&painter, QRectF(rect()), m_look, font());
}

} // namespace quorvane
