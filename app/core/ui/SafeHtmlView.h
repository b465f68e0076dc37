#pragma once

// Read-only view of HTML written by colleagues (comments, comment templates): nothing it names is
// ever fetched (no file, no network, no other resource), and a link is handed on only when it is
// an http or https address the user clicked.

#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace quorvane {

class SafeHtmlView : public QTextBrowser {
public:
    explicit SafeHtmlView(QWidget* parent = nullptr);

    // Called with the clicked http/https address; other schemes are dropped.
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_opener = std::move(opener); }
    int refusedResources() const { return m_refusedResources; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::function<void(const QUrl&)> m_opener;
    int m_refusedResources = 0;
};

// Whether a clicked link may be opened.
bool isOpenableCommentLink(const QUrl& url);

} // namespace quorvane
