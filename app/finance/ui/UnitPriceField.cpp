/*
 * Shows a price as a currency label beside a line edit, with an error label below. Each change of
 * the text reaches one handler, which checks it, reports the width and then, unless showQuietly is
 * at work, stores and reports the price. m_price holds the number as given or typed, while the
 * event filter swaps the shown text between a two-decimal and a full form as the focus goes and
 * comes.
 */
#include "finance/ui/UnitPriceField.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/shell/CommonTexts.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/EntryWidth.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvane {

UnitPriceField::UnitPriceField(double price, const QString& currency, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* frame = new QFrame(this);
    frame->setObjectName(u"unitPriceFrame"_s);
    const AppTheme& theme = themeOf(parent ? parent : this);
    frame->setStyleSheet(u"QFrame#unitPriceFrame { border: 1px solid %1; border-radius: 4px; background: %2; }"_s.arg(
        theme.scheme.outline.name(), theme.scheme.surfaceVariant.name()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    m_prefix = new QLabel(currency + u' ', frame);
    m_prefix->setObjectName(u"unitPriceCurrency"_s);
    m_prefix->setTextFormat(Qt::PlainText);
    m_price = price;
    // The entry starts out rounded while m_price holds the full value: 1.2345 shows as 1.23 until
    // the focus arrives.
    m_input = new QLineEdit(QString::number(price, 'f', 2), frame);
    m_input->installEventFilter(this);
    m_input->setFrame(false);
    // The frame around it is the field's border: the entry itself draws none.
    m_input->setStyleSheet(u"QLineEdit { border: none; background: transparent; padding: 0px; }"_s);
    m_input->setTextMargins(0, 12 - 4, 0, 12 - 4);
    m_input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // std::nullopt sets no limit on the decimals, so 1.2345 can be typed in full.
    TextInputFormatterValidator::install(m_input, DecimalInputFormatter(std::nullopt, true));
    row->addWidget(m_prefix);
    row->addWidget(m_input, 1);
    column->addWidget(frame);
    m_error = new QLabel(this);
    m_error->setObjectName(u"unitPriceError"_s);
    m_error->setTextFormat(Qt::PlainText);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.error);
    m_error->setPalette(palette);
    m_error->hide();
    column->addWidget(m_error);
    // The check and the width signal come before the quiet test, because a changed display needs
    // both even when the price stays the same.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        validate();
        emit wholeWidthChanged();
        if (m_quiet)
            return;
        // Text that does not parse is reported as 0, while the label tells the user what is wrong.
        m_price = parseDecimalText(text).value_or(0);
        emit priceChanged(m_price);
    });
    // The first text was set before the handler was connected, so it is checked here.
    validate();
}

void UnitPriceField::setCurrency(const QString& currency)
{
    const QString prefix = currency + u' ';
    if (prefix == m_prefix->text())
        return;
    m_prefix->setText(prefix);
    emit wholeWidthChanged();
}

int UnitPriceField::wholeWidth() const
{
    // Polished first: the style sheet gives the frame its border and the currency its font.
    QWidget* frame = m_prefix->parentWidget();
    frame->ensurePolished();
    m_prefix->ensurePolished();
    const QMargins border = frame->contentsMargins();
    const QMargins around = frame->layout()->contentsMargins();
    return border.left() + around.left() + m_prefix->sizeHint().width() + entryWidthFor(m_input, m_input->text()) + around.right()
        + border.right();
}

QString UnitPriceField::errorText() const
{
    // isVisibleTo looks no further up than this widget, so the message is returned even while the
    // page around it is hidden.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void UnitPriceField::validate()
{
    const AppStrings& strings = AppStrings::of(this);
    const QString text = m_input->text().trimmed();
    QString message;
    if (text.isEmpty())
        message = strings(commonTexts::required);
    else if (!parseDecimalText(text))
        message = strings(commonTexts::invalid);
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void UnitPriceField::showQuietly(const QString& text)
{
    // setText emits textChanged before it returns, so the flag has to span just this one call.
    m_quiet = true;
    m_input->setText(text);
    m_quiet = false;
}

bool UnitPriceField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::FocusIn) {
        const QString rounded = QString::number(m_price, 'f', 2);
        // The full form goes in only if the text is still the rounded one and rounding lost
        // something: 1.23 for 1.2345 is replaced, 1.50 for 1.5 stays.
        if (m_input->text() == rounded && parseDecimalText(rounded) != m_price)
            showQuietly(decimalText(m_price));
    } else if (watched == m_input && event->type() == QEvent::FocusOut) {
        // This setText is not quiet: the handler has to run, so that the "Required" message goes
        // and a price of 0 is reported.
        if (m_input->text().trimmed().isEmpty()) {
            // An emptied price is a price of nothing.
            m_input->setText(u"0.00"_s);
        } else if (const std::optional<double> typed = parseDecimalText(m_input->text())) {
            // Only the display is rounded; m_price keeps the typed decimals for the next focus.
            // Text that does not parse stays as it is, with its message.
            showQuietly(QString::number(*typed, 'f', 2));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UnitPriceField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The message was picked in the former language, so the check runs again to pick it anew.
    if (event->type() == QEvent::LanguageChange)
        validate();
}

} // namespace quorvane
