/*
 * Frames one step of a multi-step flow: close button and titles on top, a progress bar, the
 * caller's content in a scroll area, and two buttons below. The page does not change steps itself;
 * clicks go out as signals. What changes after construction is held in m_busy and m_canGoForward,
 * whose setters both end in refresh, which derives the look of the buttons from the two together.
 */
#include "core/ui/StepPage.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocksParts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

StepPage::StepPage(const QString& title, const QString& subtitle, QWidget* content, int currentStep, int totalSteps,
                   const QString& backLabel, const QString& forwardLabel, QWidget* parent)
    : QWidget(parent), m_forwardLabel(forwardLabel)
{
    setObjectName(QStringLiteral("stepPage"));
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("stepPageClose"));
    close->setToolTip(AppStrings::of(parent)(commonTexts::close));
    close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &StepPage::closeRequested);
    top->addWidget(close);
    auto* titles = new QVBoxLayout;
    QLabel* heading = plainTextLabel(title, this);
    heading->setObjectName(QStringLiteral("stepPageTitle"));
    heading->setFont(theme.font(TextStyleRole::titleLarge));
    titles->addWidget(heading);
    QLabel* subheading = plainTextLabel(subtitle, this);
    subheading->setObjectName(QStringLiteral("stepPageSubtitle"));
    titles->addWidget(subheading);
    top->addLayout(titles, 1);
    layout->addLayout(top);
    auto* progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("stepPageProgress"));
    // With 0 steps the range would be 0 to 0, which Qt shows as a moving busy bar; the lower limit
    // of 1 prevents that. Step 2 of 5 fills 40 %.
    progress->setRange(0, std::max(1, totalSteps));
    progress->setValue(currentStep);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    layout->addWidget(progress);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the content, so it is deleted together with the page.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    m_back = new QPushButton(backLabel, this);
    m_back->setObjectName(QStringLiteral("stepPageBack"));
    m_back->setProperty("variant", "outlined");
    m_forward = new QPushButton(forwardLabel, this);
    m_forward->setObjectName(QStringLiteral("stepPageForward"));
    m_forward->setProperty("variant", "filled");
    // The spinner lives inside the forward button, centred by a layout of its own, and takes the
    // place of the label while busy.
    m_spinner = new QProgressBar(m_forward);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(32, 4);
    auto* forwardLayout = new QHBoxLayout(m_forward);
    forwardLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    bottom->addWidget(m_back, 1);
    bottom->addWidget(m_forward, 1);
    layout->addLayout(bottom);
    connect(m_back, &QPushButton::clicked, this, &StepPage::backRequested);
    connect(m_forward, &QPushButton::clicked, this, &StepPage::forwardRequested);
    refresh();
}

void StepPage::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void StepPage::setCanGoForward(bool canGoForward)
{
    m_canGoForward = canGoForward;
    refresh();
}

void StepPage::refresh()
{
    m_back->setEnabled(!m_busy);
    // The two conditions stay separate, so the end of a busy spell does not enable a step that was
    // blocked before or during it.
    m_forward->setEnabled(!m_busy && m_canGoForward);
    // The label is blanked while the spinner covers its place, and m_forwardLabel is the copy it
    // is restored from.
    m_forward->setText(m_busy ? QString() : m_forwardLabel);
    m_spinner->setVisible(m_busy);
}

} // namespace quorvane
