#pragma once

// A record of the home page as a tile, and the lists of them.

#ifndef Q_MOC_RUN
#include "domain/home/HomeQueueLabels.h"
#include "domain/home/HomeRecords.h"
#include "insights/api/HomeActionRunner.h"
#include "insights/home/HomeDocumentRules.h"
#endif

#include <QFrame>
#include <functional>

namespace quorvane {

class HomeBusyController;
class MaterialIconLabel;

// One home record: the type label and number, optionally "Updated <date>", and a chevron that a
// progress circle replaces while the record opens. Disabled without a way to open its kind.
class HomeRecordTile : public QFrame {
    Q_OBJECT
public:
    using Opener = std::function<QCoro::Task<void>(HomeRecordSummary record)>;
    // Opened through the account's `HomeActionRunner`.
    HomeRecordTile(HomeRecordSummary record, bool showUpdated, PageContext context, QWidget* parent = nullptr);
    // Opened by `open`; disabled without one.
    HomeRecordTile(HomeRecordSummary record, bool showUpdated, Opener open, QWidget* parent = nullptr);
    HomeBusyController& busy() const { return *m_busy; }
    const HomeRecordSummary& record() const { return m_record; }
    // Opens the record unless it is opening already (a second tap opens nothing).
    void activate() { open(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build(bool showUpdated);
    void open();
    void updateBusy(bool busy);

    HomeRecordSummary m_record;
    PageContext m_context;
    Opener m_open;
    HomeBusyController* m_busy;
    MaterialIconLabel* m_chevron;
    QWidget* m_spinner;
    bool m_available = false;
};

QString homeRecordDate(const Instant& instant, Language language);
// "Updated " / "Променено на " and `homeRecordDate`.
QString homeRecordUpdatedText(const Instant& instant, Language language);

// The records as tiles with dividers, or `emptyText`.
QWidget* homeRecordList(const QList<HomeRecordSummary>& records, const QString& emptyText, bool showUpdated,
    const PageContext& context, QWidget* parent);

} // namespace quorvane
