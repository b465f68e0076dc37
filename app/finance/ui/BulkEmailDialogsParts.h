#pragma once

// What the BulkEmailDialogs files share: their texts and small helpers.

#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FontSizes.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "finance/documents/DocumentEmail.h"
#include "finance/ui/BulkEmailDialogs.h"
#include "finance/ui/DocumentEmailDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

namespace quorvane {

namespace bulkEmailDialogsParts {

inline QLabel* bulkTitleLabel(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* title = emailPlainLabel(text, name, parent);
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.15);
    title->setFont(bold);
    return title;
}

} // namespace bulkEmailDialogsParts

} // namespace quorvane
