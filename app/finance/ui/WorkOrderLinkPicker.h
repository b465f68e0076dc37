#pragma once

// The invoice editor's work-order search: typing searches the company's work orders by number
// 300 ms after the last keystroke (a blank text lists the recent ones at once); while the field
// has the focus a card under it shows the matches that are not linked yet; tapping one links it.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace quorvane {

class InvoiceEditorText;

class WorkOrderLinkPicker : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        std::function<QCoro::Task<QList<Trip>>(QString query)> search;
        std::function<QList<Trip>()> linked;
        std::function<void(const Trip&)> link;
        Clock* clock = nullptr;
    };

    WorkOrderLinkPicker(InvoiceEditorText& text, Setup setup, QWidget* parent = nullptr);

    const QString& query() const { return m_query; }
    QLineEdit* edit() const { return m_edit; }
    bool isCardShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { loading, ready, failed };
    struct Result {
        Phase phase = Phase::loading;
        QList<Trip> trips;
    };
    void textChanged(const QString& text);
    void setQuery(const QString& query);
    void follow();

    InvoiceEditorText& m_text;
    Setup m_setup;
    QLineEdit* m_edit = nullptr;
    QFrame* m_card = nullptr;
    QLabel* m_state = nullptr;
    QListWidget* m_list = nullptr;
    QString m_query;
    TimerHandle m_pending;
    // One result per query while the card shows it.
    QHash<QString, Result> m_results;
    bool m_held = false;
};

} // namespace quorvane
