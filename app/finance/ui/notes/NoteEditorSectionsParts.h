#pragma once

// What the NoteEditorSections files share: their texts and small helpers.

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"
#include "finance/ui/StoredPdfTile.h"
#include "finance/ui/notes/NoteEditorSections.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace quorvane {

namespace secSt {
inline constexpr TextPair loading{"Loading, please wait...", "Зареждане, моля изчакайте..."};
inline constexpr TextPair loadFromInvoice{"Load from invoice", "Зареди от фактура"};
inline constexpr TextPair noLines{"No line items added yet", "Все още няма добавени артикули"};
inline constexpr TextPair notesPrefix{"Notes: ", "Бележки: "};
inline constexpr TextPair tonnes{"tonnes", "тона"};
inline constexpr TextPair hours{"hours", "часа"};
inline constexpr TextPair litres{"litres", "литра"};
inline constexpr TextPair totals{"Totals", "Общо"};
inline constexpr TextPair taxRate{"Tax Rate (%)", "Данъчна ставка (%)"};
inline constexpr TextPair previewTitle{"Preview saved PDF", "Преглед на запазения PDF"};
} // namespace secSt

namespace noteEditorSectionsParts {

using namespace Qt::Literals::StringLiterals;


// A label that never grows its row: long texts end in an ellipsis.
class secElidedLabel : public QLabel {
public:
    secElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(8);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(plainToolTip(m_full));
        setText(m_full);
    }
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }
    // A font that comes later (the style's, once shown) measures the text anew.
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// Buttons on one line where their row leaves room for them all, wrapping onto further lines where
// it does not: a flow of buttons that asks its row for one line's width.
class secButtonGroup : public QWidget {
public:
    explicit secButtonGroup(QWidget* parent) : QWidget(parent)
    {
        m_flow = new FlowLayout(this, kSpacing);
        m_flow->setContentsMargins(0, 0, 0, 0);
    }
    void addWidget(QWidget* widget) { m_flow->addWidget(widget); }
    QSize sizeHint() const override
    {
        QSize line(0, 0);
        int shown = 0;
        for (int i = 0; i < m_flow->count(); ++i) {
            QLayoutItem* item = m_flow->itemAt(i);
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            line = QSize(line.width() + hint.width(), std::max(line.height(), hint.height()));
            ++shown;
        }
        return QSize(line.width() + kSpacing * std::max(0, shown - 1), line.height());
    }

private:
    static constexpr int kSpacing = 6;
    FlowLayout* m_flow = nullptr;
};

} // namespace noteEditorSectionsParts

} // namespace quorvane
