#include "core/ui/auth/AuthWidgets.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <future>

namespace quorvane {

AuthTitleBar::AuthTitleBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("authTitleBar"));
    setProperty("appBar", true);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("Quorvane"), this);
    title->setObjectName(QStringLiteral("authTitle"));
    title->setFont(themeOf(parent).font(TextStyleRole::titleLarge));
    row->addWidget(title);
    row->addStretch(1);
    m_tools = new QHBoxLayout;
    m_tools->setSpacing(4);
    row->addLayout(m_tools);
}

void AuthTitleBar::addTool(QWidget* tool)
{
    m_tools->addWidget(tool);
}

BusyButton::BusyButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    m_spin = new QTimer(this);
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy, const QString& label)
{
    m_busy = busy;
    m_busyLabel = label;
    setEnabled(!busy);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    if (!m_busy) {
        QPushButton::paintEvent(event);
        return;
    }
    // The frame of the disabled button without its text, then the circle and the label.
    const QString saved = text();
    {
        const QSignalBlocker blocker(this);
        setText(QString());
    }
    QPushButton::paintEvent(event);
    {
        const QSignalBlocker blocker(this);
        setText(saved);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_busyLabel);
    const int total = 18 + 8 + textWidth;
    const int x = (width() - total) / 2;
    const int y = (height() - 18) / 2;
    const QColor color = palette().color(QPalette::Disabled, QPalette::ButtonText);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(QRectF(x + 1, y + 1, 16, 16), -m_angle * 16, 270 * 16);
    painter.drawText(QRect(x + 26, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_busyLabel);
}

PasswordField::PasswordField(const QString& objectName, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    setEchoMode(QLineEdit::Password);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(objectName + QStringLiteral("Toggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle->setIconSize(QSize(20, 20));
    m_toggle->setFixedSize(32, 32);
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    setTextMargins(0, 0, 32, 0);
    connect(m_toggle, &QToolButton::clicked, this, &PasswordField::toggleVisibility);
    refreshToggle();
}

void PasswordField::toggleVisibility()
{
    if (!isEnabled())
        return;
    setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
    refreshToggle();
}

void PasswordField::refreshToggle()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool obscured = isObscured();
    m_toggle->setIcon(materialIconOf(obscured ? materialIcon::visibility : materialIcon::visibilityOff,
                                     theme.scheme.onSurfaceVariant, 20));
    m_toggle->setToolTip(strings(obscured ? authTexts::showPassword : authTexts::hidePassword));
    m_toggle->setAccessibleName(m_toggle->toolTip());
}

void PasswordField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    m_toggle->move(width() - m_toggle->width() - 6, (height() - m_toggle->height()) / 2);
}

void PasswordField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refreshToggle();
    if (event->type() == QEvent::EnabledChange)
        m_toggle->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}

LabeledField::LabeledField(QLineEdit* edit, QWidget* parent) : QWidget(parent), m_edit(edit)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new QLabel(this);
    m_label->setObjectName(edit->objectName() + QStringLiteral("Label"));
    m_label->setBuddy(edit);
    edit->setParent(this);
    edit->setMinimumHeight(44);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(edit->objectName() + QStringLiteral("Error"));
    m_error->setProperty("error", true);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_label);
    column->addWidget(edit);
    column->addWidget(m_error);
}

void LabeledField::setLabel(const QString& text)
{
    m_label->setText(text);
    m_edit->setAccessibleName(text);
}

void LabeledField::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_edit->setProperty("error", !text.isEmpty());
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

QString LabeledField::error() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

AuthStatusPanel::AuthStatusPanel(QWidget* parent) : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("authStatusTitle"));
    m_title->setWordWrap(true);
    m_message = plainTextLabel(QString(), this);
    m_message->setObjectName(QStringLiteral("authStatusMessage"));
    m_message->setWordWrap(true);
    m_hint = plainTextLabel(QString(), this);
    m_hint->setObjectName(QStringLiteral("authStatusHint"));
    m_hint->setWordWrap(true);
    m_layout->addWidget(m_title);
    m_layout->addSpacing(8);
    m_layout->addWidget(m_message);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_hint);
    m_layout->addSpacing(12);
}

void AuthStatusPanel::setContent(const QString& title, const QString& message, const QString& hint,
                                 const QColor& accent)
{
    QFont font = themeOf(this).font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setText(title);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(accent)));
    m_message->setText(message);
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

namespace {
// The logo is a PNG in the resources: read by Qt's own PNG reader, without asking every image
// format plugin whether it knows the data (which loads all of them, and their libraries). It is
// given the premultiplied form a pixmap keeps on the reading thread, so that the window's thread
// makes the logo's pixmap without converting it (waiting for the image conversion's helper threads).
QImage readBundledLogo()
{
    QImageReader reader(QStringLiteral(":/logos/logo_full.png"), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The read started by `startReadingAppLogo`, taken by the first logo made.
std::future<QImage>& logoBeingRead()
{
    static std::future<QImage> reading;
    return reading;
}

QPixmap bundledLogo()
{
    std::future<QImage>& reading = logoBeingRead();
    if (reading.valid())
        return QPixmap::fromImage(reading.get());
    return QPixmap::fromImage(readBundledLogo());
}
} // namespace

void startReadingAppLogo()
{
    std::future<QImage>& reading = logoBeingRead();
    if (!reading.valid())
        reading = std::async(std::launch::async, readBundledLogo);
}

AppLogo::AppLogo(QWidget* parent) : QWidget(parent), m_logo(bundledLogo())
{
    setObjectName(QStringLiteral("appLogo"));
    setFixedHeight(80);
}

QSize AppLogo::sizeHint() const
{
    if (m_logo.isNull())
        return QSize(240, 80);
    return QSize(m_logo.width() * 80 / std::max(1, m_logo.height()), 80);
}

void AppLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_logo.isNull())
        return;
    const QSize size = m_logo.size().scaled(this->size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_logo);
}

QWidget* centeredScrollColumn(QWidget* page, int maxWidth, QVBoxLayout** column, int topPadding, int bottomPadding)
{
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* area = new QWidget(scroll);
    area->setObjectName(QStringLiteral("authScrollArea"));
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(16, topPadding, 16, bottomPadding);
    auto* inner = new QWidget(area);
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(inner, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    scroll->setWidget(area);
    return scroll;
}

} // namespace quorvane
