/*
 * Formats a number of cents as euro text and shows it under its label in a framed card. The
 * constructor builds both labels but leaves their texts and colours to present(), which reads the
 * amount, language and theme afresh and runs again after a change of language.
 */
#include "tariffs/ui/TariffPriceCard.h"

#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

QString tariffPriceText(std::optional<qint64> amountCents, Language language)
{
    // No amount gives an empty text, while zero is a known price: 0 gives "0.00" in English and an
    // untinted card.
    if (!amountCents)
        return {};
    QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Dividing as double keeps the cents an integer division would drop: 705 becomes 7.05, and 700
    // still shows as "7.00".
    return locale.toString(double(*amountCents) / 100.0, 'f', 2);
}

TariffPriceCard::TariffPriceCard(QString label, std::optional<qint64> amountCents, QWidget* parent)
    : QFrame(parent), m_label(std::move(label)), m_amount(amountCents)
{
    setObjectName(u"tariffPriceCard"_s);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    m_caption = new QLabel(this);
    m_caption->setObjectName(u"tariffPriceLabel"_s);
    m_caption->setTextFormat(Qt::PlainText);
    QFont small = m_caption->font();
    small.setPixelSize(12);
    m_caption->setFont(small);
    column->addWidget(m_caption);
    m_value = new QLabel(this);
    m_value->setObjectName(u"tariffPriceValue"_s);
    m_value->setTextFormat(Qt::PlainText);
    QFont title = m_value->font();
    title.setPixelSize(20);
    title.setWeight(QFont::DemiBold);
    m_value->setFont(title);
    column->addWidget(m_value);
    present();
}

void TariffPriceCard::present()
{
    const AppTheme& theme = themeOf(this);
    m_caption->setText(m_label + u" (EUR)"_s);
    m_value->setText(tariffPriceText(m_amount, AppStrings::of(this).language()));
    QPalette palette = this->palette();
    // An unknown amount is tinted with the error container (the error colour where a theme has none).
    const QColor tint = theme.scheme.errorContainer.isValid() ? theme.scheme.errorContainer : theme.scheme.error;
    // The automatic background fill paints this role, so a transparent colour lets the parent show
    // through behind a known amount.
    palette.setColor(QPalette::Window, isTinted() ? tint : QColor(Qt::transparent));
    palette.setColor(QPalette::WindowText, isTinted() ? theme.scheme.onErrorContainer : theme.scheme.onSurface);
    setPalette(palette);
    QPalette caption = m_caption->palette();
    caption.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_caption->setPalette(caption);
}

void TariffPriceCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // m_value is created last, so once it is set present() can use both labels. Palette changes
    // are left out because present() sets the card's palette itself.
    if (event->type() == QEvent::LanguageChange && m_value)
        present();
}

} // namespace quorvane
