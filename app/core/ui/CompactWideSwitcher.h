#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace quorvane {

enum class PageLayout { compact, list, masterDetail };
// Below 600 px the compact page, up to and including 900 the list, above it master-detail.
PageLayout pageLayoutForWidth(double width);

// The two forms of a main page, stacked on the page itself, chosen by the page's width. The wide
// form (list or master-detail) is kept while the page lives; its texts and colours are read when
// it is built, so a new language or theme builds it again, once for a burst of such events. The
// compact form is made afresh each time the window narrows, so that it starts clean, and dropped
// when it widens.
class CompactWideSwitcher : public QObject {
public:
    struct Forms {
        // Builds the wide form; called at once and again after each language or theme change.
        std::function<QWidget*()> makeWide;
        std::function<QWidget*()> makeCompact;
        // The wide form was built again or is shown in another layout: the page fills it anew.
        std::function<void()> refreshWide;
    };

    CompactWideSwitcher(QWidget* page, Forms forms);

    PageLayout layout() const { return m_layout; }
    QWidget* widePage() const { return m_wide; }
    // Null while the wide form is shown.
    QWidget* compactPage() const { return m_compact; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout(PageLayout layout);
    void rebuildWide();

    Forms m_forms;
    QStackedLayout* m_stack;
    PageLayout m_layout = PageLayout::masterDetail;
    QWidget* m_wide = nullptr;
    QPointer<QWidget> m_compact;
    bool m_rebuildPending = false;
};

} // namespace quorvane
