#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QFrame>
#include <QLabel>

#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct Trip;

// Stands in for a hub list whose last load failed: the message and Retry.
class ListLoadErrorCard : public QFrame {
    Q_OBJECT
public:
    explicit ListLoadErrorCard(QWidget* parent = nullptr);

signals:
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_text = nullptr;
    QPushButton* m_retry = nullptr;
};

// The frame of one work order's card in the narrow work-order list: the selected look, a tap and
// a long press (the list decides what they do), and the body from the list's builders, with the
// details only while expanded. An expanded card follows the company's name for its details.
class CompactWorkOrderCard : public QFrame {
    Q_OBJECT
public:
    struct Flags {
        bool selectionMode = false;
        bool selected = false;
        bool expanded = false;
    };
    // What the list builds into its cards, top to bottom; a part built as null is left out.
    class Parts {
    public:
        virtual ~Parts() = default;
        virtual QWidget* header(const CompactWorkOrderCard& card) = 0;
        virtual QWidget* parties(const CompactWorkOrderCard& card) = 0;
        virtual QWidget* route(const CompactWorkOrderCard& card) = 0;
        virtual QWidget* progress(const CompactWorkOrderCard& card) = 0;
        // Only while expanded, again whenever the company's name changes: none while it loads or
        // when it failed.
        virtual QWidget* details(const CompactWorkOrderCard& card, const std::optional<QString>& companyName) = 0;
    };

    // `parts` is shared by the list's cards and kept while the card lives.
    CompactWorkOrderCard(ProviderContainer* account, Trip trip, Flags flags, std::shared_ptr<Parts> parts,
        QWidget* parent = nullptr);
    ~CompactWorkOrderCard() override;

    const Trip& trip() const { return *m_trip; }
    const Flags& flags() const { return m_flags; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void buildDetails();

    ProviderContainer* m_account = nullptr;
    std::unique_ptr<Trip> m_trip;
    Flags m_flags;
    std::shared_ptr<Parts> m_parts;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_details = nullptr;
    std::unique_ptr<ProviderSubscription> m_companyName;
};

} // namespace quorvane
