#pragma once

// The frame of the GPS area's pickers: a search over a list of candidates and "Cancel".

#include "core/ui/ModalDialogs.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorvane {

// A searchable list with one "Cancel": every change of the search rebuilds the list, a click on
// a row that carries an index (Qt::UserRole) picks that candidate and closes the dialog.
class GpsSearchPickerDialog : public QDialog {
    Q_OBJECT
protected:
    // Object names: <name>Dialog, <name>Search, <name>List, <name>Empty, <name>Cancel.
    GpsSearchPickerDialog(const QString& name, const QString& initialQuery, int width, QWidget* parent);
    void changeEvent(QEvent* event) override;
    // Fills the list for the current search; called again on a language or palette change.
    virtual void refill() = 0;
    virtual void pick(int index) = 0;
    // The texts of the window, search and empty list, and whether the empty text shows.
    void showTexts(const QString& title, const QString& emptyText, bool empty);
    QString query() const;

    QLineEdit* m_search = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Opens the picker and gives its choice; nothing when cancelled or gone with its screen.
template<typename Dialog>
auto awaitPickerChoice(Dialog* opened) -> QCoro::Task<std::remove_cvref_t<decltype(opened->chosen())>>
{
    QPointer<Dialog> dialog = opened;
    auto opening = openAndAwait(opened);
    co_await std::move(opening);
    if (!dialog)
        co_return std::nullopt;
    auto chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quorvane
