#pragma once

#include "core/runtime/TextPair.h"
#include "fleet/logic/SearchablePicker.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QStackedWidget;

namespace quorvane {

// The content of the bottom sheet from which the compact work-order editor picks a truck, a
// trailer or a driver: a handle, the title, a search field and the matching rows of a list that
// may still load or have failed. Tapping a row reports its position in the given entries;
// closing the sheet is the caller's.
class SearchablePickerSheet : public QWidget {
    Q_OBJECT
public:
    explicit SearchablePickerSheet(TextPair title, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& message);
    void setEntries(QList<PickerEntry> entries);

signals:
    void selected(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void fillRows();

    TextPair m_title;
    QList<PickerEntry> m_entries;
    QString m_errorMessage;
    QLabel* m_titleLabel = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QStackedWidget* m_states = nullptr;
    QLabel* m_error = nullptr;
    QListWidget* m_rows = nullptr;
};

} // namespace quorvane
