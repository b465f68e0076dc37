#pragma once

// The invoice editor's action bar: Cancel, the three outgoing-invoice actions and Save Invoice,
// end-aligned and wrapping; below 680 px of its own width the buttons show only their icons, with
// their labels as tooltips.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;

namespace quorvane {

class InvoiceEditorActionBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> generatePdf;
        std::function<void()> print;
        std::function<void()> email;
        std::function<void()> save;
    };

    InvoiceEditorActionBar(bool outgoing, Actions actions, QWidget* parent = nullptr);

    void setPrinting(bool printing);
    void setEmailValid(bool valid);
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Button {
        QPointer<QPushButton> button;
        QString label;
    };
    void applyCompact(bool compact);

    QList<Button> m_buttons;
    QPointer<QPushButton> m_print;
    QPointer<QPushButton> m_email;
    bool m_compact = false;
};

} // namespace quorvane
