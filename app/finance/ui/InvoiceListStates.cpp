/*
 * Builds a centred page for a list that has no cards to show: an icon in a circle, a title, a text
 * and an optional button. The state is fixed at construction and selects every wording, colour and
 * size, so another state needs a new view. The button runs the given action and changes nothing in
 * the view itself.
 */
#include "finance/ui/InvoiceListStates.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

InvoiceListStateView::InvoiceListStateView(InvoiceListState state, const QString& message, std::function<void()> action,
    QWidget* parent)
    : QWidget(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // Indexed by the enum's value, so the order must match InvoiceListState. A new state needs a
    // name here, or the lookup reads past the end.
    const char* names[] = {"invoiceCompactEmptyState", "invoiceCompactNoResultsState", "invoiceCompactErrorState"};
    setObjectName(QString::fromLatin1(names[int(state)]));
    const bool error = state == InvoiceListState::error;
    auto* column = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height equally, which centres the
    // content vertically.
    column->addStretch(1);
    auto* circle = new QLabel(this);
    circle->setTextFormat(Qt::PlainText);
    circle->setFixedSize(80, 80);
    circle->setAlignment(Qt::AlignCenter);
    // The error colour is thinned to 30 percent so that the icon, drawn in the same colour at full
    // strength, stands out from its ground.
    QColor fill = error ? theme.scheme.error : theme.scheme.surfaceVariant;
    if (error)
        fill.setAlphaF(0.3);
    // A radius of 40 is half the fixed size of 80, which makes the square a circle.
    circle->setStyleSheet(u"background: rgba(%1, %2, %3, %4); border-radius: 40px;"_s.arg(fill.red()).arg(fill.green())
                              .arg(fill.blue()).arg(fill.alphaF()));
    // Here and in the choices below, error is the last branch, so a state added to the enum would
    // be shown as an error until each choice is extended.
    const char16_t glyph = state == InvoiceListState::empty ? materialIcon::receipt : state == InvoiceListState::noResults ? materialIcon::searchOff : materialIcon::error;
    circle->setPixmap(materialIconOf(glyph, error ? theme.scheme.error : theme.scheme.onSurfaceVariant, 40).pixmap(40, 40));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    const TextPair& titleText = state == InvoiceListState::empty ? financeSharedTexts::noInvoicesYet
        : state == InvoiceListState::noResults                  ? commonTexts::noResultsFound
                                                                : financeSharedTexts::errorLoadingInvoices;
    auto* title = new QLabel(strings(titleText), this);
    title->setObjectName(u"invoiceListStateTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    if (error) {
        QPalette red = title->palette();
        red.setColor(QPalette::WindowText, theme.scheme.error);
        title->setPalette(red);
    }
    column->addWidget(title);
    column->addSpacing(8);
    // The message is used for an error and ignored in the other two states, which have fixed
    // texts.
    const QString body = state == InvoiceListState::empty ? strings(financeSharedTexts::firstInvoice)
        : state == InvoiceListState::noResults            ? strings(commonTexts::tryAnother)
                                                          : message;
    auto* text = new QLabel(body, this);
    text->setObjectName(u"invoiceListStateText"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    if (error) {
        // At most six lines of the error.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 6);
    }
    column->addWidget(text);
    // The gap is smaller before the unfilled button of the no results state.
    column->addSpacing(state == InvoiceListState::noResults ? 16 : 24);
    // An empty function means no button, which also ensures that the click handler below never
    // calls an empty one.
    if (action) {
        const TextPair& label = state == InvoiceListState::empty ? financeSharedTexts::newInvoice
            : state == InvoiceListState::noResults              ? commonTexts::clearFilters
                                                                : commonTexts::retry;
        const char16_t icon = state == InvoiceListState::empty ? materialIcon::add
            : state == InvoiceListState::noResults              ? materialIcon::clearAll
                                                                : materialIcon::refresh;
        // The icon colour has to match the button's look: onPrimary on the filled buttons, primary
        // on the unfilled one that clears the filters.
        auto* button = new QPushButton(materialIconOf(icon, state == InvoiceListState::noResults ? theme.scheme.primary : theme.scheme.onPrimary, 18),
            strings(label), this);
        button->setObjectName(u"invoiceListStateAction"_s);
        const QSize minimum = state == InvoiceListState::empty ? QSize(160, 48)
            : state == InvoiceListState::noResults              ? QSize(140, 48)
                                                                : QSize(120, 48);
        button->setMinimumSize(minimum);
        if (state != InvoiceListState::noResults)
            button->setProperty("variant", "filled");
        // The lambda owns a copy of the action, so it remains valid after the constructor's
        // argument is gone. It also drops the checked flag that clicked carries.
        connect(button, &QPushButton::clicked, this, [action] { action(); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

} // namespace quorvane
