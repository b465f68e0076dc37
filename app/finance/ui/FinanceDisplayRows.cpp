/*
 * Builds a centred, static placeholder of icon, title and hint, reading its texts and colours
 * once, during construction.
 */
#include "finance/ui/FinanceDisplayRows.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FinanceTextLabels.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace quorvane {

// ---------------------------------------------------------------------------------------------
NoInvoicesYetView::NoInvoicesYetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noInvoicesYetView"));
    // Strings and theme are looked up from the parent when there is one, otherwise from the view
    // itself.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the vertical middle.
    layout->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::receipt, 64, this);
    icon->setColor(theme.scheme.onSurfaceVariant);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = financeLabel(strings(financeSharedTexts::noInvoicesYet), this, "noInvoicesTitle", false);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* hint = financeLabel(strings(financeSharedTexts::firstInvoice), this, "noInvoicesHint", false);
    hint->setAlignment(Qt::AlignCenter);
    // Lets the hint break into several lines in a narrow window, where it would otherwise force
    // the view to its full text width.
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
}

} // namespace quorvane
