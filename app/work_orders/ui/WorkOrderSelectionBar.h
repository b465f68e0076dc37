#pragma once

// The bar under the narrow work-order list while selection mode is on: clearing, the count,
// widening the selection to the loaded page or to every match, and the bulk actions on one line
// that scrolls sideways. An action without a callback, or with nothing selected, is disabled;
// "Invoice" is left out instead. The screen carries out what is chosen.

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

namespace quorvane {

class WorkOrderSelectionBar : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onClearSelection;
        std::function<void()> onSelectLoaded;
        std::function<void()> onSelectAllMatching;
        std::function<void()> onInvoice;
        // One of "active", "in_progress", "completed", "cancelled".
        std::function<void(const QString& status)> onStatusSelected;
        std::function<void()> onAttachDocuments;
        std::function<void()> onExportPdf;
        std::function<void()> onExportExcel;
        std::function<void()> onDelete;
    };

    explicit WorkOrderSelectionBar(Actions actions, QWidget* parent = nullptr);
    // `selected`: the effective selection's count; "All n" only while fewer than `total` are loaded.
    void setCounts(qint64 selected, qint64 loaded, qint64 total);

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    Actions m_actions;
    qint64 m_selected = 0;
    qint64 m_loaded = 0;
    qint64 m_total = 0;
    bool m_building = false;
};

} // namespace quorvane
