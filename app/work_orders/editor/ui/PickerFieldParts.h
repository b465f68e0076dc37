#pragma once

// What the editor's driver and truck fields build around their input alike: the thin bar shown
// while the list they offer loads, the list's error, which stands in the input's place when the
// list cannot be read, and the search button that runs the host's own chooser.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "core/runtime/FailureText.h"
#endif

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QString>

class QAction;
class QVBoxLayout;
class QWidget;

namespace quorvane {

// The 2 px indeterminate bar under an editor field while what the field offers loads.
QProgressBar* pickerLoadingBar(const QString& objectName, QWidget* parent);

struct PickerFieldParts {
    QLineEdit* input = nullptr;
    QProgressBar* loading = nullptr;
    QLabel* error = nullptr;
};
// The input of `field` (its events go to `field`) with the bar and the error under it, added to
// `layout` and named "work-order-<key>-field", "-list-loading" and "-list-error". The error is
// drawn in the theme's error colour.
PickerFieldParts addPickerFieldParts(QWidget* field, QVBoxLayout* layout, const QString& key, const QString& placeholder);

// The bar while `list` loads; when it cannot be read, its failure after `errorPrefix` in place of
// the input.
template<typename Rows>
void showPickerListState(const PickerFieldParts& parts, const AsyncValue<Rows>& list, const QString& errorPrefix)
{
    const bool failed = list.hasError();
    parts.loading->setVisible(list.isLoading());
    parts.input->setVisible(!failed);
    parts.error->setVisible(failed);
    if (failed)
        parts.error->setText(errorPrefix + failureText(list.error()));
}

// A search button at the end of `input`, shown while the input is empty (the clear button stands
// there while it holds text).
QAction* addPickerBrowseAction(QLineEdit* input, const QString& objectName, const QString& toolTip);

} // namespace quorvane
