#pragma once

// The wide layout's grid view: one raised card per invoice (number, client, creation day, amount,
// status chip and a menu of action keys), with the next page asked for near the end of the list.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/lists/FinanceDocumentActions.h"
#endif

#include <QFrame>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace quorvane {

class InvoiceGridCard : public QFrame {
    Q_OBJECT
public:
    InvoiceGridCard(const Invoice& row, Instant now, QList<RowMenuEntry> menu, std::function<void()> onOpen,
        std::function<void(QString key)> onMenu, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onOpen;
};

class InvoiceCardList : public QScrollArea {
    Q_OBJECT
public:
    struct Inputs {
        QList<Invoice> rows;
        Instant now;
        bool hasMore = false;
        bool loadingMore = false;
    };
    struct Callbacks {
        std::function<void(const Invoice&)> open;
        std::function<QList<RowMenuEntry>(const Invoice&)> menuEntries;
        std::function<void(const QString& key, const Invoice&)> menu;
        std::function<void()> loadMore;
    };
    InvoiceCardList(Callbacks callbacks, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    int cardCount() const;

private:
    void maybeLoadMore();

    Callbacks m_callbacks;
    Inputs m_inputs;
    QVBoxLayout* m_column = nullptr;
};

} // namespace quorvane
