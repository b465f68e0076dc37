#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QStackedLayout;

namespace quorvane {

enum class PageLayout { compact, list, masterDetail };
// Below 600 px the compact page, up to and including 900 the list, above it master-detail.
PageLayout pageLayoutForWidth(double width);

// The two forms of a main page, on the page itself, chosen by the page's width. The compact form
// is made afresh each time the window narrows, so that it starts clean, and dropped when it
// widens. The wide form (list or master-detail) lives as its `WideForm` says.
class CompactWideSwitcher : public QObject {
public:
    enum class WideForm {
        // Kept while the page lives, stacked under the compact form. Its texts and colours are
        // read when it is built, so a new language or theme builds it again, once for a burst of
        // such events.
        kept,
        // Made afresh each time the window widens and dropped when it narrows, like the compact
        // form: only one form lives at a time, laid out alone on the page and shown with it. It
        // follows language and theme by itself.
        madeAnew,
    };

    struct Forms {
        // Builds the wide form; called at once and again as its `wide` says.
        std::function<QWidget*()> makeWide;
        std::function<QWidget*()> makeCompact;
        // The wide form was built again or is shown in another layout: the page fills it anew.
        std::function<void()> refreshWide = {};
        // Each form just made and placed on the page, to be brought in line with its surroundings.
        std::function<void(QWidget*)> placed = {};
        WideForm wide = WideForm::kept;
    };

    CompactWideSwitcher(QWidget* page, Forms forms);

    PageLayout layout() const { return m_layout; }
    // Null while the compact form is shown, if the wide form is made anew.
    QWidget* widePage() const { return m_wide; }
    // Null while the wide form is shown.
    QWidget* compactPage() const { return m_compact; }
    // The form shown now.
    QWidget* shownPage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A form made for the page: what it reads while it is made (its texts and colours) is the
    // page's, not the English of a widget that has not joined the window yet.
    QWidget* make(const std::function<QWidget*()>& factory) const;
    void applyLayout(PageLayout layout);
    void applyLayoutNow(PageLayout layout);
    void switchAlone(bool compact);
    void rebuildWide();
    QWidget* placed(QWidget* form);

    Forms m_forms;
    // One of them: the stack for a kept wide form, the single slot for one made anew.
    QStackedLayout* m_stack = nullptr;
    QBoxLayout* m_alone = nullptr;
    PageLayout m_layout = PageLayout::masterDetail;
    QWidget* m_wide = nullptr;
    QPointer<QWidget> m_compact;
    bool m_rebuildPending = false;
    bool m_applying = false;
    std::optional<PageLayout> m_pendingLayout;
};

} // namespace quorvane
