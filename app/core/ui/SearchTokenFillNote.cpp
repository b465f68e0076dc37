/*
 * A row of busy bar and text that mirrors the progress of a run. The progressChanged signal and a
 * change of language both lead to refresh, which reads the progress anew, lets the caller's
 * function word it and shows or hides the whole row.
 */
#include "core/ui/SearchTokenFillNote.h"

#include "core/encryption/SearchTokenFill.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvane {

SearchTokenFillNote::SearchTokenFillNote(SearchTokenFillRuns& runs, Text text, const QString& name, QWidget* parent)
    : QWidget(parent), m_runs(&runs), m_textOf(std::move(text))
{
    setObjectName(name + u"Note"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(busyBar(name + u"Busy"_s, this), 0, Qt::AlignVCenter);
    m_text = plainTextLabel(this);
    m_text->setObjectName(name + u"Text"_s);
    row->addWidget(m_text, 1);
    connect(&runs, &SearchTokenFillRuns::progressChanged, this, &SearchTokenFillNote::refresh);
    refresh();
}

void SearchTokenFillNote::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void SearchTokenFillNote::refresh()
{
    // The QPointer turns null once the runs object is destroyed; the note then counts as idle and
    // hides at its next refresh.
    const std::optional<SearchTokenFillProgress> progress = m_runs ? m_runs->progressUnderWay() : std::nullopt;
    if (progress)
        m_text->setText(m_textOf(*progress, AppStrings::of(this).language()));
    setVisible(progress.has_value());
}

} // namespace quorvane
