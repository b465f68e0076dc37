#pragma once

// The line over a list while the stored records' search tokens are filled in: until then its
// search reads those records the slower way, so the list says how far the fill-in has come
// ("N of M"). Hidden while nothing is filled in.

#include "core/shell/AppStrings.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvane {

class SearchTokenFillRuns;
struct SearchTokenFillProgress;

class SearchTokenFillNote : public QWidget {
    Q_OBJECT
public:
    // What the line says of a run under way, in a language.
    using Text = std::function<QString(const SearchTokenFillProgress&, Language)>;
    // `name` names the line (<name>Note), its text (<name>Text) and its bar (<name>Busy).
    SearchTokenFillNote(SearchTokenFillRuns& runs, Text text, const QString& name, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QPointer<SearchTokenFillRuns> m_runs;
    Text m_textOf;
    QLabel* m_text = nullptr;
};

} // namespace quorvane
