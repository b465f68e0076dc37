#pragma once

// What the compact invoicing list shows besides its cards: the loading skeleton with its shimmer,
// and the notices of a credit-note or debit-note list that could not be read.

#include <QFrame>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace quorvane {

// Joined by one blank, the debit notes first; empty when neither failed. English only, as the
// screen has always said it.
QString notesUnavailableText(bool debitNotesFailed, bool creditNotesFailed);
// When a note list failed and nothing passes the search and filters.
QString someDocumentsUnavailableText();

// A tile above the cards: a cloud-off icon, "Debit notes unavailable" or "Credit notes
// unavailable", and that the documents already there stay visible.
class NoteListUnavailableBanner : public QFrame {
    Q_OBJECT
public:
    NoteListUnavailableBanner(bool debitNotes, QWidget* parent = nullptr);
};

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
