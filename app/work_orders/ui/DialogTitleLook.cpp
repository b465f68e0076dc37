/*
 * Scales a title label's current font by 1.3 and bolds it; repeated calls compound.
 */
#include "work_orders/ui/DialogTitleLook.h"

#include "core/ui/FontSizes.h"

#include <QFont>
#include <QLabel>

namespace quorvane {

void setDialogTitleLook(QLabel* title)
{
    QFont font = scaledBy(title->font(), 1.3);
    font.setBold(true);
    title->setFont(font);
}

} // namespace quorvane
