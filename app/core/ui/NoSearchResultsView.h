#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

// What a searched list shows when the search matches nothing: a search-off icon, "No results
// found" and a hint to try another term, centred.
class NoSearchResultsView : public QWidget {
    Q_OBJECT
public:
    explicit NoSearchResultsView(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title;
    QLabel* m_hint;
};

inline QWidget* buildNoSearchResultsView(QWidget* parent = nullptr)
{
    return new NoSearchResultsView(parent);
}

} // namespace quorvane
