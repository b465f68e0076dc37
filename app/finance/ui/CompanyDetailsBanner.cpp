/*
 * Asks its two sources for the current company profile and counterparty, turns the missing fields
 * into one text and shows itself only while that text is not empty. The constructor builds the
 * label and ends with refresh(), which a language change runs again. Any other change reaches the
 * banner only when its owner calls refresh().
 */
#include "finance/ui/CompanyDetailsBanner.h"

#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

CompanyDetailsBanner::CompanyDetailsBanner(ProfileSource profile, CounterpartySource counterparty, QWidget* parent)
    : QFrame(parent), m_profile(std::move(profile)), m_counterparty(std::move(counterparty))
{
    setObjectName(QStringLiteral("companyDetailsBanner"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("companyDetailsBannerText"));
    // Client texts come from the form: never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QFont small = m_label->font();
    small = scaledBy(small, 0.9);
    m_label->setFont(small);
    layout->addWidget(m_label);
    // Without this a child widget lets its parent's background show through, and the Window colour
    // that refresh() sets would not be painted.
    setAutoFillBackground(true);
    refresh();
}

void CompanyDetailsBanner::refresh()
{
    // Either source may be an empty function: it then counts as no profile, or as a
    // default-constructed counterparty.
    const std::optional<CompanyProfile> profile = m_profile ? m_profile() : std::nullopt;
    const DocumentCounterparty counterparty = m_counterparty ? m_counterparty() : DocumentCounterparty{};
    // Without a known profile only the counterparty can be judged.
    const auto missing = findMissingPdfCompanyFields(profile, counterparty, profile.has_value());
    const Language language = AppStrings::of(parentWidget() ? parentWidget() : this).language();
    const QString text = companyDetailsBannerText(missing, language);
    m_label->setText(text);
    const AppTheme& theme = themeOf(parentWidget() ? parentWidget() : this);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.scheme.secondaryContainer);
    colours.setColor(QPalette::WindowText, theme.scheme.onSecondaryContainer);
    setPalette(colours);
    m_label->setPalette(colours);
    setVisible(!text.isEmpty());
}

QString CompanyDetailsBanner::text() const
{
    return m_label->text();
}

void CompanyDetailsBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace quorvane
