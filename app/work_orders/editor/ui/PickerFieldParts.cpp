/*
 * Builds the input, loading bar and error label that a picker field stacks in its layout, and adds
 * a browse button to an input. The widgets are children of the field, and the returned struct only
 * points at them. Apart from the browse button their visibility is not set here;
 * showPickerListState() does that from the list's state.
 */
#include "work_orders/editor/ui/PickerFieldParts.h"

#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QAction>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::StringLiterals;

QProgressBar* pickerLoadingBar(const QString& objectName, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // A minimum and maximum of 0 make Qt draw a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    return bar;
}

PickerFieldParts addPickerFieldParts(QWidget* field, QVBoxLayout* layout, const QString& key, const QString& placeholder)
{
    PickerFieldParts parts;
    parts.input = new QLineEdit(field);
    parts.input->setObjectName(u"work-order-"_s + key + u"-field"_s);
    parts.input->setPlaceholderText(placeholder);
    parts.input->setStyleSheet(editorInputDecoration(field));
    parts.input->setClearButtonEnabled(true);
    // `field` sees the input's events in its eventFilter() before the input does.
    parts.input->installEventFilter(field);
    layout->addWidget(parts.input);
    parts.loading = pickerLoadingBar(u"work-order-"_s + key + u"-list-loading"_s, field);
    layout->addWidget(parts.loading);
    parts.error = plainTextLabel(QString(), field);
    parts.error->setObjectName(u"work-order-"_s + key + u"-list-error"_s);
    parts.error->setWordWrap(true);
    QPalette palette = parts.error->palette();
    palette.setColor(QPalette::WindowText, themeOf(field).scheme.error);
    parts.error->setPalette(palette);
    layout->addWidget(parts.error);
    return parts;
}

QAction* addPickerBrowseAction(QLineEdit* input, const QString& objectName, const QString& toolTip)
{
    QAction* action = input->addAction(materialIconOf(materialIcon::search, themeOf(input).scheme.primary, 18), QLineEdit::TrailingPosition);
    action->setObjectName(objectName);
    action->setToolTip(toolTip);
    // textChanged also covers text set by code. With the action as context, the connection ends
    // when the action is deleted.
    QObject::connect(input, &QLineEdit::textChanged, action, [action](const QString& text) { action->setVisible(text.isEmpty()); });
    // The signal reports changes only, so the starting state is set by hand.
    action->setVisible(input->text().isEmpty());
    return action;
}

} // namespace quorvane
