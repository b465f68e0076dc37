#include "work_orders/ui/DialogCancelSaveRow.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvane {

CancelSaveButtons addCancelSaveRow(QWidget* dialog, QBoxLayout* layout, const QString& namePrefix)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    CancelSaveButtons buttons;
    buttons.cancel = new QPushButton(dialog);
    buttons.cancel->setObjectName(namePrefix + u"-cancel"_s);
    buttons.cancel->setProperty("variant", u"text"_s);
    buttons.save = new QPushButton(dialog);
    buttons.save->setObjectName(namePrefix + u"-save"_s);
    buttons.save->setProperty("variant", u"filled"_s);
    actions->addWidget(buttons.cancel);
    actions->addWidget(buttons.save);
    layout->addLayout(actions);
    return buttons;
}

} // namespace quorvane
