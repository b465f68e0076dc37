#pragma once

// What the compact invoicing list shows besides its cards: the loading skeleton with its shimmer,
// and the notices of a credit-note or debit-note list that could not be read.

#include <QFrame>
#include <QWidget>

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

} // namespace quorvane
