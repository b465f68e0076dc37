#include "core/ui/SafeHtmlView.h"

#include <QImage>
#include <QTextDocument>

namespace quorvane {

namespace {

// A document that never reads what its HTML names. QTextDocument falls back to reading local
// files itself whenever a loader answers with nothing, so every answer here is a harmless
// placeholder instead.
class NoFetchDocument : public QTextDocument {
public:
    NoFetchDocument(QObject* parent, int* refused) : QTextDocument(parent), m_refused(refused) {}

protected:
    QVariant loadResource(int type, const QUrl&) override
    {
        ++*m_refused;
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QString(u' ');
    }

private:
    int* m_refused;
};

} // namespace

bool isOpenableCommentLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_qs || scheme == u"https"_qs);
}

SafeHtmlView::SafeHtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setDocument(new NoFetchDocument(this, &m_refusedResources));
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (isOpenableCommentLink(url) && m_opener)
            m_opener(url);
    });
}

QVariant SafeHtmlView::loadResource(int, const QUrl&)
{
    // Images, style sheets and frames named by the HTML stay unloaded.
    ++m_refusedResources;
    return QString(u' ');
}

} // namespace quorvane
