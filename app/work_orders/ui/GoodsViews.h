#pragma once

// The goods of the work order being edited: the goods step's list with its totals and its add,
// edit and delete buttons, the one-line summary of the goods, and the panel in a stop's card that
// assigns lines to that stop. They follow the editor's goods list and the route draft's rows and
// keep nothing of their own.

#ifndef Q_MOC_RUN
#include "work_orders/goods/GoodsLines.h"
#endif

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class RouteDraftController;

// The symbol of a goods type in the Material Icons font.
char16_t goodsTypeIcon(GoodsType type);

class TripGoodsSection : public QWidget {
public:
    TripGoodsSection(ProviderContainer& account, RouteDraftController& draft, QWidget* parent = nullptr);
    ~TripGoodsSection() override;

    // Opens the goods dialog for a new line, or for the line at a position.
    void addLine();
    void editLine(int position);
    // Asks, then removes the line and its id from every stop.
    void deleteLine(int position);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* lineCard(const Goods& line, int position, const QList<ActivityFormRow>& rows);

    ProviderContainer& m_account;
    RouteDraftController& m_draft;
    std::unique_ptr<ProviderSubscription> m_goods;
    int m_listener = -1;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    bool m_wide = true;
};

class GoodsSummaryLine : public QLabel {
public:
    explicit GoodsSummaryLine(ProviderContainer& account, QWidget* parent = nullptr);
    ~GoodsSummaryLine() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_goods;
};

// The lines assigned to one stop, their capacity, and the buttons that assign and unassign.
class StopAssignedGoodsPanel : public QFrame {
public:
    StopAssignedGoodsPanel(ProviderContainer& account, RouteDraftController& draft, int stopIndex,
        QWidget* parent = nullptr);

    // The stop moved, or its row or the goods changed.
    void setStopIndex(int stopIndex);
    void refresh();
    // Offers the lines the stop does not hold yet.
    void assign();

protected:
    void changeEvent(QEvent* event) override;

private:
    ProviderContainer& m_account;
    RouteDraftController& m_draft;
    int m_index;
    QList<QString> m_shown;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_body;
};

// The lines a stop can still take; a tap assigns one and closes.
class AssignGoodsDialog : public QDialog {
public:
    AssignGoodsDialog(const QList<Goods>& available, QWidget* parent = nullptr);
    const std::optional<QString>& chosenId() const { return m_chosen; }

private:
    std::optional<QString> m_chosen;
};

} // namespace quorvane
