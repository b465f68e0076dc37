#pragma once

// The invoice list's placeholders while it loads: the shimmer and the skeleton rows.

#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quorvane {

// The highlight of a skeleton row: a horizontal white gradient whose middle opacity rises from 0.3
// to 0.6 over 800 ms; then `onEnd` runs.
class InvoiceListShimmer : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceListShimmer(std::function<void()> onEnd, QWidget* parent = nullptr);
    double opacity() const;
    QVariantAnimation* animation() const { return m_animation; }
    // Starts the 800 ms again from 0.3.
    void restart();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
};

// The loading skeleton: card-shaped rows, each with its shimmer; when a shimmer ends the skeleton
// starts them again.
class InvoiceListSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceListSkeleton(int rows = 6, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QWidget*> m_rows;
    QList<InvoiceListShimmer*> m_shimmers;
};

} // namespace quorvane
