/*
 * Builds named plain-text labels and reweighted fonts, as inline functions so that several sources
 * can include them.
 */
#pragma once

// What the InvoiceListWidgets files share: their texts and small helpers.

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceListWidgets.h"

#include <QLabel>

namespace quorvane {

namespace invoiceListWidgetsParts {

using namespace Qt::StringLiterals;


// The name must be Latin-1; it becomes the object name, which style sheets and findChild() go by.
inline QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Works on its own copy, so the caller's font is unchanged until the result is set somewhere.
inline QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace invoiceListWidgetsParts

} // namespace quorvane
