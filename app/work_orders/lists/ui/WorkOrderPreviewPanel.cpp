/*
 * Builds a fixed-width side panel from one table row and, under its facts, either a busy spinner
 * or an error with Retry. Which of the two is shown is settled once, in the constructor, by
 * whether `error` is set; nothing here switches a panel afterwards. The constructor makes the
 * widgets first and then calls applyTexts and applyColours, which changeEvent calls again on a
 * change of language or palette. A null m_retry stands for loading, and both methods branch on it.
 * The fact rows follow the palette by themselves, while their labels are pushed in by the panel.
 */
#include "work_orders/lists/ui/WorkOrderPreviewPanel.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace previewTexts {
constexpr TextPair route{"Route Info", "Информация за маршрут"};
} // namespace previewTexts
} // namespace

// Only the icon and the label are kept as members, because they change with theme and language.
// The value is fixed for the row's life, so new data needs a new row.
PreviewFactRow::PreviewFactRow(char16_t icon, const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), m_icon(icon)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_mark = plainTextLabel(this);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_label = new QLabel(label, this);
    m_label->setObjectName(u"previewFactLabel"_s);
    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);
    auto* shown = new QLabel(value, this);
    shown->setObjectName(u"previewFactValue"_s);
    // Plain text keeps a value such as "A <b> C" literal; with automatic detection QLabel could
    // take it for rich text.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    column->addWidget(shown);
    row->addLayout(column, 1);
    applyColours();
}

void PreviewFactRow::setLabel(const QString& label)
{
    m_label->setText(label);
}

void PreviewFactRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

// A pixmap does not follow the palette, so the icon is drawn again in the muted colour of the
// theme in force at the call.
void PreviewFactRow::applyColours()
{
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    m_mark->setPixmap(materialIconOf(m_icon, muted, 18).pixmap(18, 18));
    setStyleSheetIfChanged(m_label, u"color: %1; font-size: 12px;"_s.arg(cssColor(muted)));
}

// `error` is only tested for being set; the exception in it is neither rethrown nor read. Either
// callback may be empty.
WorkOrderPreviewPanel::WorkOrderPreviewPanel(TripTableRow row, std::exception_ptr error, std::function<void()> onClose,
    std::function<void()> onRetry, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"workOrderPreviewPanel"_s);
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(u"workOrderPreviewHeader"_s);
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(16, 16, 16, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(row.tripNumber, header);
    title->setObjectName(u"workOrderPreviewTitle"_s);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    titles->addWidget(title);
    // The stored status text, unchanged: the preview shows what the table row holds.
    auto* status = new QLabel(row.status, header);
    status->setObjectName(u"workOrderPreviewStatus"_s);
    status->setTextFormat(Qt::PlainText);
    titles->addWidget(status);
    head->addLayout(titles, 1);
    m_close = new QToolButton(header);
    m_close->setObjectName(u"workOrderPreviewClose"_s);
    m_close->setAutoRaise(true);
    // The callback is copied into the connection. Calling an empty std::function throws
    // std::bad_function_call, so without one the click does nothing.
    connect(m_close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    head->addWidget(m_close, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* body = new QWidget(this);
    auto* facts = new QVBoxLayout(body);
    facts->setContentsMargins(16, 16, 16, 16);
    facts->setSpacing(0);
    // The three labels start empty and are filled by applyTexts, so a change of language takes the
    // same path as the first showing.
    m_customer = new PreviewFactRow(materialIcon::business, QString(), row.customerName, body);
    facts->addWidget(m_customer);
    facts->addSpacing(12);
    // A row without a plate keeps its icon and label and shows an empty value.
    m_truck = new PreviewFactRow(materialIcon::localShipping, QString(), row.truckPlate.value_or(QString()), body);
    facts->addWidget(m_truck);
    facts->addSpacing(12);
    m_route = new PreviewFactRow(materialIcon::directions, QString(), row.route, body);
    facts->addWidget(m_route);
    // This stretch and the equal one after the state block share the spare height, which centres
    // the block in the space below the facts.
    facts->addStretch(1);
    auto* state = new QWidget(body);
    state->setObjectName(error ? u"workOrderPreviewError"_s : u"workOrderPreviewLoading"_s);
    auto* lines = new QVBoxLayout(state);
    lines->setAlignment(Qt::AlignHCenter);
    if (!error) {
        QProgressBar* spinner = busySpinner(u"workOrderPreviewSpinner"_s, 32, state);
        lines->addWidget(spinner, 0, Qt::AlignHCenter);
        lines->addSpacing(12);
        m_stateText = new QLabel(state);
        m_stateText->setTextFormat(Qt::PlainText);
        m_stateText->setAlignment(Qt::AlignCenter);
        lines->addWidget(m_stateText);
    } else {
        // m_errorMark and m_retry are made together in this branch, so a test of m_retry alone
        // covers both.
        m_errorMark = plainTextLabel(state);
        lines->addWidget(m_errorMark, 0, Qt::AlignHCenter);
        lines->addSpacing(8);
        m_stateText = new QLabel(state);
        m_stateText->setObjectName(u"workOrderPreviewErrorText"_s);
        m_stateText->setTextFormat(Qt::PlainText);
        m_stateText->setAlignment(Qt::AlignCenter);
        lines->addWidget(m_stateText);
        lines->addSpacing(12);
        m_retry = new QPushButton(state);
        m_retry->setObjectName(u"workOrderPreviewRetry"_s);
        connect(m_retry, &QPushButton::clicked, this, [onRetry] {
            if (onRetry)
                onRetry();
        });
        lines->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    facts->addWidget(state);
    facts->addStretch(1);
    column->addWidget(body, 1);
    // Both calls come last because they use m_close, the fact rows and m_stateText without a null
    // test.
    applyTexts();
    applyColours();
}

void WorkOrderPreviewPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        applyTexts();
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QFrame::changeEvent(event);
}

// Read again on a switch of theme: the header's ground and the icons are drawn from the theme in
// force, and a panel opened before the switch kept the light header under the dark theme's texts.
void WorkOrderPreviewPanel::applyColours()
{
    const AppTheme& theme = themeOf(this);
    // The selectors name the objects, so the border and the ground do not spread to child widgets.
    // %1 stands twice and takes the same outline colour in both places; %2 is the header's ground.
    setStyleSheetIfChanged(this,
        u"#workOrderPreviewPanel { border-left: 1px solid %1; } #workOrderPreviewHeader { background: %2; border-bottom: 1px solid %1; }"_s
            .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surfaceVariant)));
    m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 20));
    // While loading there is no error icon or button to paint, and the loading line keeps its
    // default colour.
    if (!m_retry)
        return;
    m_errorMark->setPixmap(materialIconOf(materialIcon::errorOutline, theme.scheme.error, 32).pixmap(32, 32));
    setStyleSheetIfChanged(m_stateText, u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
    m_retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
}

void WorkOrderPreviewPanel::applyTexts()
{
    const AppStrings& strings = AppStrings::of(this);
    m_close->setToolTip(strings(workOrderSharedTexts::closePanel));
    m_customer->setLabel(strings(commonTexts::customer));
    m_truck->setLabel(strings(commonTexts::truck));
    m_route->setLabel(strings(previewTexts::route));
    // The error's own detail stays out: a failed read and a missing order read alike.
    m_stateText->setText(strings(m_retry ? commonTexts::errorLoadingTrips : workOrderSharedTexts::loadingData));
    if (m_retry)
        m_retry->setText(strings(commonTexts::retry));
}

} // namespace quorvane
