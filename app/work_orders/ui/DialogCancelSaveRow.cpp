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
    // Enter in a field presses the dialog's default button, which Qt would take to be the first
    // that may be one: Cancel, throwing away what was typed. Save is the default, Cancel never.
    buttons.cancel->setAutoDefault(false);
    buttons.save->setDefault(true);
    actions->addWidget(buttons.cancel);
    actions->addWidget(buttons.save);
    layout->addLayout(actions);
    return buttons;
}

} // namespace quorvane
