#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "core/ui/FlowLayout.h"
#endif

#include <QFrame>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct ColorScheme;

// One label as a rounded chip in its colour; removable chips (never system labels) carry a close
// button that emits removeRequested. Compact chips are smaller, for cards.
// How a label's chip is coloured: the label's colour behind, a border of it, and the theme's ink
// that reads on it.
struct CustomerLabelChipColors {
    QColor background;
    QColor border;
    QColor ink;
};
CustomerLabelChipColors customerLabelChipColors(const CustomerLabel& label, const ColorScheme& scheme);

class CustomerLabelChip : public QFrame {
    Q_OBJECT
public:
    CustomerLabelChip(const CustomerLabel& label, bool removable, QWidget* parent = nullptr, bool compact = false);
    const CustomerLabel& label() const { return m_label; }

signals:
    void removeRequested(const QString& labelId);

private:
    CustomerLabel m_label;
};

// The "Labels" block of the customer form: the chosen labels as chips and "Add Label", which
// picks from the company's labels. The choice stays here until the form saves it.
class CustomerLabelsSection : public QWidget {
    Q_OBJECT
public:
    CustomerLabelsSection(ProviderContainer& account, QList<CustomerLabel> selected, QWidget* parent = nullptr);
    ~CustomerLabelsSection() override;

    const QList<CustomerLabel>& selected() const { return m_selected; }
    void setSelected(QList<CustomerLabel> selected);

signals:
    void changed(const QList<quorvane::CustomerLabel>& selected);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void openPicker();

    ProviderContainer& m_account;
    QList<CustomerLabel> m_selected;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QLabel* m_title;
    QWidget* m_chips;
    FlowLayout* m_flow;
    QPushButton* m_add;
};

} // namespace quorvane
