#pragma once

// A scrollable page that refreshes on a pull down at its top edge (the scaffold's pull-to-refresh,
// with its indicator) and on F5 pressed anywhere inside it; one refresh at a time, and a held F5
// (key repeats) starts no more.

#include <QFrame>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompactPageScaffold;

class RefreshablePage : public QWidget {
public:
    RefreshablePage(std::function<QCoro::Task<>()> refresh, QWidget* content, QWidget* parent = nullptr);

    CompactPageScaffold* scaffold() const { return m_scaffold; }
    bool isRefreshing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void watch(QObject* object);
    CompactPageScaffold* m_scaffold = nullptr;
};

// The bordered card that frames a section of the fleet screens: full width, a 1 px border in the
// theme's outline-variant colour, corners of 8 and 16 px inside.
class PanelCard : public QFrame {
public:
    explicit PanelCard(QWidget* content, QWidget* parent = nullptr);
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvane
