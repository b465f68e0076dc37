#pragma once

// The pickers of a tachograph link: the company's workers or trucks, filtered as the search field
// changes; an entry closes the dialog with it, the create action with the create-new choice, and
// "Cancel" or closing it otherwise with nothing.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QDialog>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;

struct WorkerLinkChoice {
    std::optional<Worker> worker;
    bool createNew = false;
};

struct TruckLinkChoice {
    std::optional<Truck> truck;
    bool createNew = false;
};

// The dialog both pickers are: a search field above the entries that match it.
class TachoLinkPicker : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        QString subtitle;
    };
    enum class Kind { workers, trucks };

    // `entriesFor` gives the entries kept for a search text, each with its index in the list the
    // caller holds; `canCreate` shows the create action.
    TachoLinkPicker(Kind kind, std::function<QList<std::pair<int, Entry>>(const QString&)> entriesFor, const QString& query,
                    bool canCreate, QWidget* parent);

    // The index of the chosen entry, when one was chosen.
    std::optional<int> chosen() const { return m_chosen; }
    bool createNew() const { return m_createNew; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showEntries();
    void retranslate(const AppStrings& s);

    Kind m_kind;
    std::function<QList<std::pair<int, Entry>>(const QString&)> m_entriesFor;
    QLabel* m_title = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_listHost = nullptr;
    std::optional<int> m_chosen;
    bool m_createNew = false;
};

// "Link existing" over `context` with these workers; nothing when it was cancelled or dismissed.
QCoro::Task<std::optional<WorkerLinkChoice>> pickWorkerLink(QWidget* context, QList<Worker> workers, QString query, bool canCreate);
// "Link truck" with these trucks.
QCoro::Task<std::optional<TruckLinkChoice>> pickTruckLink(QWidget* context, QList<Truck> trucks, QString query, bool canCreate);

} // namespace quorvane
