#include "core/ui/ScreenState.h"

#include "core/format/CurrencyChoices.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

void afterFirstFrame(QWidget* owner, std::function<void()> work)
{
    QTimer::singleShot(0, owner, std::move(work)); // dropped when the owner is gone
}

void runOnceNextTurn(QObject* owner, bool& pending, std::function<void()> work)
{
    if (pending)
        return;
    pending = true;
    // The flag is the owner's: the call is dropped with the owner, so it never outlives it.
    bool* flag = &pending;
    QTimer::singleShot(0, owner, [flag, work = std::move(work)] {
        *flag = false;
        work();
    });
}

void rebuildOnLookChange(QObject* owner, QEvent* event, bool& pending, std::function<void()> rebuild)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        runOnceNextTurn(owner, pending, std::move(rebuild));
}

void rebuildOnWidthCrossing(QWidget* owner, int below, bool builtNarrow, bool& pending, std::function<void()> rebuild)
{
    if ((owner->width() < below) != builtNarrow)
        runOnceNextTurn(owner, pending, std::move(rebuild));
}

void clearBuiltContent(QWidget* view, QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A layout is its own item; a widget's item is not the widget.
        if (QLayout* inner = item->layout()) {
            delete inner;
        } else {
            delete item->widget();
            delete item;
        }
    }
    qDeleteAll(view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void showBuiltChildren(QWidget* widget)
{
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isWindow() && !(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
    }
}

ScrollIntoView::ScrollIntoView(QWidget* child, const QString& key, QWidget* parent) : QWidget(parent), m_key(key)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    schedule();
}

void ScrollIntoView::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    schedule();
}

void ScrollIntoView::schedule()
{
    const QString key = m_key;
    afterFirstFrame(this, [this, key] {
        if (key != m_key)
            return;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            if (!area || !area->widget())
                continue;
            const int y = mapTo(area->widget(), QPoint(0, 0)).y();
            area->verticalScrollBar()->setValue(y - static_cast<int>(area->viewport()->height() * 0.05));
            return;
        }
    });
}

ShimmerPlaceholder::ShimmerPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shimmerPlaceholder"));
    setMinimumHeight(16);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(-1.0);
    m_animation->setEndValue(2.0);
    m_animation->setDuration(1500);
    m_animation->setLoopCount(-1);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_animation->start();
}

double ShimmerPlaceholder::position() const
{
    return m_animation->currentValue().toDouble();
}

void ShimmerPlaceholder::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor base = theme.scheme.surfaceVariant;
    QColor light = theme.scheme.surface;
    const double x = position() * width();
    QLinearGradient gradient(x - width() * 0.3, 0, x + width() * 0.3, 0);
    gradient.setColorAt(0.0, base);
    gradient.setColorAt(0.5, light);
    gradient.setColorAt(1.0, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect(), 6, 6);
}

ElapsedSecondsCounter::ElapsedSecondsCounter(Clock& clock, QWidget* parent) : QLabel(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("elapsedSecondsCounter"));
    restart();
}

void ElapsedSecondsCounter::restart()
{
    m_timer.cancel();
    m_seconds = 0;
    setText(QStringLiteral("0s"));
    m_timer = m_clock.startTimer(std::chrono::seconds(1), [this] { tick(); });
}

void ElapsedSecondsCounter::stop()
{
    m_timer.cancel();
    m_seconds = 0;
    setText(QStringLiteral("0s"));
}

void ElapsedSecondsCounter::tick()
{
    ++m_seconds;
    setText(QString::number(m_seconds) + u's');
    m_timer = m_clock.startTimer(std::chrono::seconds(1), [this] { tick(); });
}

namespace {

QString fullDecimal(double x)
{
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

} // namespace

PrecisionAmountField::PrecisionAmountField(double amount, QWidget* parent) : QLineEdit(parent), m_amount(amount)
{
    setObjectName(QStringLiteral("precisionAmountField"));
    setAlignment(Qt::AlignRight);
    setText(formatFixed(amount, 2));
}

void PrecisionAmountField::setAmount(double amount)
{
    if (amount == m_amount)
        return;
    m_amount = amount;
    if (!hasFocus())
        setText(formatFixed(amount, 2));
}

void PrecisionAmountField::focusInEvent(QFocusEvent* event)
{
    const auto shown = parseDecimalText(formatFixed(m_amount, 2));
    if (shown && *shown != m_amount)
        setText(fullDecimal(m_amount));
    QLineEdit::focusInEvent(event);
}

void PrecisionAmountField::focusOutEvent(QFocusEvent* event)
{
    const QString current = text();
    if (current.isEmpty()) {
        setText(QStringLiteral("0.00"));
        m_amount = 0;
        emit amountChanged(0);
    } else if (const auto value = parseDecimalText(current)) {
        setText(formatFixed(*value, 2));
        m_amount = *value;
        emit amountChanged(*value);
    }
    QLineEdit::focusOutEvent(event);
}

SuggestedAmountField::SuggestedAmountField(QLineEdit* override, double suggested, QString errorText, QWidget* parent)
    : QWidget(parent), m_override(override), m_suggested(suggested), m_errorText(std::move(errorText))
{
    setObjectName(QStringLiteral("suggestedAmountField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("suggestedAmountEdit"));
    m_edit->setAlignment(Qt::AlignRight);
    m_reset = iconToolButton(QStringLiteral("suggestedAmountReset"), materialIcon::refresh,
                             themeOf(parent).scheme.onSurfaceVariant, QString(), this);
    row->addWidget(m_edit, 1);
    row->addWidget(m_reset);
    layout->addLayout(row);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("suggestedAmountError"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.error)));
    m_error->hide();
    layout->addWidget(m_error);
    m_edit->setText(m_override && !m_override->text().isEmpty() ? m_override->text() : suggestedText());
    m_edit->installEventFilter(this);
    m_reset->setVisible(!m_edit->text().isEmpty());
    if (m_override)
        connect(m_override, &QLineEdit::textChanged, this, [this] {
            if (!m_copying)
                followOverride();
        });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_copying = true;
        if (m_override)
            m_override->setText(text);
        m_copying = false;
        m_reset->setVisible(!text.isEmpty());
        emit changed();
    });
    connect(m_reset, &QToolButton::clicked, this, [this] {
        m_copying = true;
        if (m_override)
            m_override->clear();
        m_copying = false;
        m_edit->setText(suggestedText());
        emit changed();
    });
}

QString SuggestedAmountField::suggestedText() const
{
    return formatFixed(m_suggested, 2);
}

QString SuggestedAmountField::shownText() const
{
    return m_edit->text();
}

void SuggestedAmountField::followOverride()
{
    const QString text = m_override ? m_override->text() : QString();
    m_edit->setText(text.isEmpty() ? suggestedText() : text);
    m_edit->setCursorPosition(m_edit->text().size());
    m_reset->setVisible(!m_edit->text().isEmpty());
}

bool SuggestedAmountField::validate()
{
    const QString text = m_edit->text().trimmed();
    const auto value = parseDecimalText(text);
    const bool valid = text.isEmpty() || (value && std::isfinite(*value));
    m_error->setText(valid ? QString() : m_errorText);
    m_error->setVisible(!valid);
    return valid;
}

bool SuggestedAmountField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut && (!m_override || m_override->text().isEmpty()))
        m_edit->setText(suggestedText());
    return QWidget::eventFilter(watched, event);
}

DefaultCurrencyPicker::DefaultCurrencyPicker(const std::optional<QString>& value, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("defaultCurrencyPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("defaultCurrencyCombo"));
    for (const QString& entry : currencyChoices()) {
        if (isCurrencySeparatorChoice(entry))
            m_combo->insertSeparator(m_combo->count());
        else
            m_combo->addItem(entry);
    }
    layout->addWidget(m_combo);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (const auto code = currencyCodeOfChoice(m_combo->itemText(index)))
            emit currencyChosen(*code);
    });
    m_value = std::nullopt;
    setValue(value);
}

void DefaultCurrencyPicker::setValue(const std::optional<QString>& value)
{
    if (value == m_value && m_combo->currentIndex() >= 0)
        return;
    m_value = value;
    if (const auto label = currencyLabelFor(value))
        m_combo->setCurrentText(*label);
}

QString DefaultCurrencyPicker::shownLabel() const
{
    return m_combo->currentText();
}

} // namespace quorvane
