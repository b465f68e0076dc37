/*
 * Turns the state of one data source into a line of text and a retry button. setState stores the
 * raw values and refresh derives everything shown from them, so a language change just runs
 * refresh again. A click on the button changes nothing here by itself; it runs the callback, and
 * the line moves on at the next setState.
 */
#include "fleet/ui/DataSourceStatusLine.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorvane {

namespace {
constexpr TextPair kPrevious{"Showing previous data", "Показват се предишни данни"};
} // namespace

DataSourceStatusLine::DataSourceStatusLine(const QString& objectName, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_text = plainTextLabel(this);
    m_text->setObjectName(objectName + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_retry = variantButton(objectName + QStringLiteral("Retry"), QString(), "text", this);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    layout->addWidget(m_retry);
    // Both flags are still false, so this hides the line until setState reports loading or a
    // failure. It has to come after both child widgets exist.
    refresh();
}

void DataSourceStatusLine::setState(TextPair label, bool loading, bool failed, bool hasPreviousData)
{
    m_label = label;
    m_loading = loading;
    m_failed = failed;
    m_previous = hasPreviousData;
    refresh();
}

QString DataSourceStatusLine::text() const
{
    return m_text->text();
}

void DataSourceStatusLine::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    setVisible(m_loading || m_failed);
    // A failure wins over loading: with both flags set the line reads as unavailable and offers
    // the retry. With neither set the loading text is still written, but the widget is hidden.
    QString line = strings(m_label) + u" · "_qs + strings(m_failed ? fleetSharedTexts::unavailable : commonTexts::loading);
    if (m_previous)
        line += u" · "_qs + strings(kPrevious);
    m_text->setText(line);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    m_retry->setText(strings(commonTexts::tryAgain));
    m_retry->setVisible(m_failed);
}

void DataSourceStatusLine::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace quorvane
