#pragma once

// The rows of the finance screens' action sheets and the "Create" sheet of the compact invoicing
// screen: new invoice, note, and the fuel-card package import where it is offered.

#include <QFrame>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// One full-width row: an icon in a tinted box, the title and an optional second line, and a
// chevron; the whole row is the button. A destructive row is drawn in the error colour.
class DocumentOptionTile : public QFrame {
    Q_OBJECT
public:
    struct Look {
        char16_t icon = 0;
        QString title;
        QString subtitle; // empty: none
        bool destructive = false;
    };
    DocumentOptionTile(Look look, std::function<void()> onTap, QWidget* parent = nullptr);
    // The colour of the icon, its box and the title.
    QColor rowColour() const { return m_colour; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onTap;
    QColor m_colour;
};

// The "Create" sheet's content: a tile per action given (an action left out: no tile). A tile
// ends the sheet with its key ("invoice", "note", "eurowag") so that what it opens comes after
// the sheet has gone.
class NewDocumentChooser : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onNewInvoice;
        std::function<void()> onNote;
        std::function<void()> onImportEurowag;
    };
    explicit NewDocumentChooser(const Actions& actions, QWidget* parent = nullptr);
};

// Opens the chooser in a bottom sheet titled "Create" over `context` and runs the chosen action
// once the sheet has closed (nothing when it was dismissed or `context` went away).
QCoro::Task<void> showNewDocumentChooser(QWidget* context, NewDocumentChooser::Actions actions);

} // namespace quorvane
