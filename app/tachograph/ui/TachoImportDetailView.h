#pragma once

// The body of a loaded import's page: the holder, the range of days being viewed with its totals,
// the selected day's summary, 24-hour timeline and activity records. Wide windows (1200 px and
// more) put the holder, the day selector and the range in a left panel; narrower ones show one
// column. When the range changes so that the selected day falls outside it, the newest day in the
// range is selected.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "tachograph/import/TachoDayRange.h"
#endif

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Clock;
class TachoImportDetailController;

class TachoImportDetailView : public QWidget {
    Q_OBJECT
public:
    enum class Form { empty, narrow, medium, wide };

    TachoImportDetailView(TachoImportDetailController& controller, const Clock& clock, std::function<void()> backToImports,
                          QWidget* parent = nullptr);
    ~TachoImportDetailView() override;

    // Makes the panel of the import's link to a worker or truck, shown under the holder; none
    // without it.
    using LinkPanelFactory = std::function<QWidget*(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent)>;
    void setLinkPanel(LinkPanelFactory make);

    // Builds the body again from the controller's state.
    void refresh();
    Form form() const { return m_form; }
    static Form formForWidth(double width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildNarrow(const TachoDetailValues& values, QWidget* parent);
    QWidget* buildWide(const TachoDetailValues& values, QWidget* parent);
    QWidget* rangeChip(const TachoDetailValues& values, QWidget* parent);
    QWidget* daySelector(const TachoDetailValues& values, QWidget* parent);
    QWidget* dayCards(const TachoDetailValues& values, int gap, bool withPanels, QWidget* parent);
    double windowWidth() const;

    TachoImportDetailController& m_controller;
    const Clock& m_clock;
    std::function<void()> m_back;
    LinkPanelFactory m_linkPanel;
    // The panel made once and carried over from one build to the next, so that an action it runs
    // outlives a rebuild of the body.
    QPointer<QWidget> m_linkPanelWidget;
    QWidget* linkPanel(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent);
    QWidget* m_content = nullptr;
    Form m_form = Form::empty;
    // The effective range of the last build with days; the listener compares against it.
    std::optional<std::optional<TachoDayRange>> m_listenedRange;
    std::unique_ptr<QObject> m_relay;
};

} // namespace quorvane
