// The web-page control's engine half, on Qt WebEngine: built as a module of
// its own, loaded by the control on first use (see WebBackend.h).
#include "platform/web/WebBackend.h"

#include "platform/files/Diagnostics.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace plat {

namespace {

class EngineBackend;

// Why a download stopped, in words; the engine's own texts do not cover all
// of its reasons.
QString InterruptText(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    using R = QWebEngineDownloadRequest;
    switch (reason) {
    case R::FileAccessDenied: return QStringLiteral("Permission denied");
    case R::FileNoSpace: return QStringLiteral("There is not enough space on the disk");
    case R::FileNameTooLong: return QStringLiteral("The file name is too long");
    case R::FileTooLarge: return QStringLiteral("The file is too large for the disk");
    case R::UserCanceled: return QStringLiteral("The download was cancelled");
    default: break;
    }
    const int number = int(reason);
    if (number > 0 && number < 20)
        return QStringLiteral("The file could not be written");
    if (number >= 20 && number < 30)
        return QStringLiteral("The connection to the server failed");
    if (number >= 30 && number < 40)
        return QStringLiteral("The server did not send the whole file");
    return QStringLiteral("The download was interrupted");
}

// What a page may load from local files. A local page shows pictures, style
// sheets, scripts, fonts and media from its own folder and the folders below
// it, and the person may go to any local page; but no page reads a local file
// through a script: requests and fetches, frames and objects whose content a
// script can open, and workers are refused here. What a local page does show
// stays closed to its script because every local file is an origin of its own
// (see KeepEachLocalFileApart). Otherwise any page saved to disk could read
// whatever the user can. Remote pages reach no local file.
class LocalFileRule : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl target = info.requestUrl();
        if (!target.isLocalFile())
            return;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
            return;  // the person goes there and sees it; no page reads it
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            if (InFolderOf(info.firstPartyUrl(), target))
                return;
            break;
        default:
            break;
        }
        info.block(true);
    }

private:
    // Whether target lies in the folder of the local page, or below it;
    // links are followed, so that none leads out of it.
    static bool InFolderOf(const QUrl& page, const QUrl& target)
    {
        if (!page.isLocalFile())
            return false;
        const QString folder = QFileInfo(QFileInfo(page.toLocalFile()).canonicalFilePath()).absolutePath();
        const QString file = QFileInfo(target.toLocalFile()).canonicalFilePath();
        return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder == u"/" ? folder : folder + u'/');
    }
};

// Makes the engine treat every local file as an origin of its own, as the
// desktop's browsers do, so that a local page's script reads nothing of what
// it shows from its folder: a canvas with its pictures or video drawn on is
// tainted, its style sheets' rules are closed, its scripts' errors are muted
// and subtitle cues are refused. The profile's setting for it
// (LocalContentCanAccessFileUrls) cannot be used: switched off, it also
// refuses a local page its own pictures, style sheets and scripts and any
// link a script follows. So that setting stays on and the renderer's own
// setting is switched off on the engine's command line, which the engine
// reads once, when it starts. Flags already given keep their effect, except
// the one that turns every origin check off; renderer settings already given
// are kept, placed before ours so that ours win.
void KeepEachLocalFileApart()
{
    static const bool applied = [] {
        constexpr char variable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
        const QLatin1String settingsFlag("--blink-settings=");
        const QStringList ours{QStringLiteral("allowFileAccessFromFileURLs=false"),
                               QStringLiteral("allowUniversalAccessFromFileURLs=false")};
        // The engine takes the program's arguments after --webEngineArgs
        // only while the variable is unset. A program started from this one
        // inherits the variable: ours are not repeated.
        QStringList given;
        if (qEnvironmentVariableIsSet(variable)) {
            given = QProcess::splitCommand(qEnvironmentVariable(variable));
        } else {
            const QStringList arguments = QCoreApplication::arguments();
            if (const qsizetype marker = arguments.indexOf(QLatin1String("--webEngineArgs")); marker >= 0)
                given = arguments.mid(marker + 1);
        }
        QStringList flags;
        QStringList settings;
        for (const QString& flag : given) {
            if (flag.startsWith(settingsFlag)) {
                for (const QString& setting : flag.mid(settingsFlag.size()).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    if (!ours.contains(setting))
                        settings << setting;
            } else if (flag != QLatin1String("--disable-web-security")) {
                flags << (flag.contains(QLatin1Char(' ')) ? QLatin1Char('"') + flag + QLatin1Char('"') : flag);
            }
        }
        // The renderer applies them in order, and after the profile's.
        flags << settingsFlag + (settings + ours).join(QLatin1Char(','));
        qputenv(variable, flags.join(QLatin1Char(' ')).toLocal8Bit());
        return true;
    }();
    (void)applied;
}

// The engine tells of each document it builds only to scripts inside it. A
// script of our own, run in a world the page cannot see, reports every new
// document of the page and of its frames as a console line that starts with
// a token the page cannot know.
class WebPage : public QWebEnginePage {
public:
    WebPage(EngineBackend& owner, QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override;

private:
    EngineBackend& owner_;
    QString token_;
};

class EngineBackend final : public WebBackend {
public:
    EngineBackend(WebBackendHost& host, QWidget* parent)
        : host_(host), view_(new QWebEngineView(parent)), profile_(new QWebEngineProfile())  // off the record
    {
        profile_->setUrlRequestInterceptor(new LocalFileRule(profile_));
        // Kept on: switched off it refuses local pages their own pictures,
        // style sheets and scripts (see KeepEachLocalFileApart).
        profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        // On, it would let a local page read every file and every site.
        profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        QObject::connect(profile_, &QWebEngineProfile::downloadRequested,
                         [this](QWebEngineDownloadRequest* download) { Save(download); });
        NewPage();
    }

    ~EngineBackend() override
    {
        // Hidden while still whole: hiding moves the focus out of the view,
        // and the view's own destructor would otherwise do that half-way
        // through, sending key events to parts of it already destroyed.
        if (view_)
            view_->hide();
        // The pages (children of the view) must go before their profile.
        delete view_.data();
        // Files still coming go with the control, leave nothing behind and
        // report to nobody.
        const auto saves = std::move(saves_);
        saves_.clear();
        for (const auto& save : saves) {
            if (save->download)
                save->download->cancel();
            RemovePartial(*save);
        }
        delete profile_;
    }

    QWidget* Widget() const override { return view_; }

    void NewPage() override
    {
        WebPage* old = page_;
        page_ = new WebPage(*this, profile_, view_);
        QObject::connect(page_, &QWebEnginePage::loadingChanged, [this, page = page_](const QWebEngineLoadingInfo& info) {
            if (page != page_)
                return;
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                host_.LoadStarted();
            else
                host_.LoadEnded(info.status() != QWebEngineLoadingInfo::LoadStoppedStatus);
        });
        QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, [this, page = page_] {
            if (page == page_)
                host_.RendererGone();
        });
        view_->setPage(page_);
        if (old)
            old->deleteLater();  // it may be the one raising the event we are in
    }

    void Load(const QUrl& url) override { page_->load(url); }
    void LoadLater(const QUrl& url) override
    {
        QTimer::singleShot(0, page_, [page = page_, url] { page->load(url); });
    }
    bool CanGoBack() const override { return page_->history()->canGoBack(); }
    bool CanGoForward() const override { return page_->history()->canGoForward(); }
    void Back() override { page_->triggerAction(QWebEnginePage::Back); }
    void Forward() override { page_->triggerAction(QWebEnginePage::Forward); }
    void Stop() override { page_->triggerAction(QWebEnginePage::Stop); }
    void Reload() override { page_->triggerAction(QWebEnginePage::Reload); }
    QUrl Url() const override { return page_->url(); }
    QString Title() const override { return page_->title(); }

    // From the pages: only the current one speaks for the control.
    bool IsCurrent(const QWebEnginePage* page) const { return page && page == page_; }
    WebBackendHost& Host() const { return host_; }

private:
    // A file being saved: the engine writes it under a hidden name of its
    // own in the chosen folder, and only a whole file is renamed to the name
    // chosen, so that nothing incomplete ever stands under that name.
    struct Saving {
        QPointer<QWebEngineDownloadRequest> download;
        QString folder;
        QString partial;  // the hidden name, in folder
        QString target;   // the full path chosen
    };

    void Save(QWebEngineDownloadRequest* download);
    void Finished(Saving* save);
    static QString UnusedPartialName(const QString& folder, const QString& name);
    static void RemovePartial(const Saving& save);

    WebBackendHost& host_;
    QPointer<QWebEngineView> view_;
    QWebEngineProfile* profile_;
    WebPage* page_ = nullptr;
    std::vector<std::unique_ptr<Saving>> saves_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void EngineBackend::Save(QWebEngineDownloadRequest* download)
{
    // Only the current page's; saving a page as such is not offered.
    if (download->isSavePageDownload() || !IsCurrent(download->page())) {
        download->cancel();
        return;
    }
    const QPointer<QWebEngineDownloadRequest> guard(download);
    const std::weak_ptr<bool> alive = alive_;
    // The engine names an answer that suggests no name itself, after itself.
    QString suggested = download->suggestedFileName();
    if (suggested.startsWith(QLatin1String("qwe_download")))
        suggested.remove(0, 4);
    const QString path = host_.SaveRequested(suggested);  // runs a modal dialog
    if (alive.expired() || !guard)
        return;
    if (path.isEmpty() || download->state() != QWebEngineDownloadRequest::DownloadRequested) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    auto save = std::make_unique<Saving>();
    save->download = download;
    save->folder = target.absolutePath();
    save->partial = UnusedPartialName(save->folder, target.fileName());
    save->target = target.absoluteFilePath();
    download->setDownloadDirectory(save->folder);
    download->setDownloadFileName(save->partial);
    Saving* saving = save.get();
    saves_.push_back(std::move(save));
    QObject::connect(download, &QWebEngineDownloadRequest::stateChanged, [this, saving] { Finished(saving); });
    download->accept();
}

void EngineBackend::Finished(Saving* save)
{
    const auto it = std::find_if(saves_.begin(), saves_.end(), [save](const auto& s) { return s.get() == save; });
    if (it == saves_.end() || !save->download)
        return;
    QWebEngineDownloadRequest& download = *save->download;
    const auto state = download.state();
    if (state != QWebEngineDownloadRequest::DownloadCompleted && state != QWebEngineDownloadRequest::DownloadCancelled
        && state != QWebEngineDownloadRequest::DownloadInterrupted)
        return;
    const std::unique_ptr<Saving> done = std::move(*it);
    saves_.erase(it);
    QString failure;
    if (state == QWebEngineDownloadRequest::DownloadCompleted) {
        const QString written = QDir(download.downloadDirectory()).filePath(download.downloadFileName());
        // rename() replaces a file the person chose to overwrite in one step.
        if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(done->target).constData()) != 0)
            failure = SystemErrorText(errno);
    } else {
        failure = InterruptText(download.interruptReason());
        // The engine would keep an interrupted download to resume it later;
        // here it is over, and its partial file goes.
        if (state == QWebEngineDownloadRequest::DownloadInterrupted)
            download.cancel();
    }
    if (!failure.isEmpty())
        RemovePartial(*done);
    host_.SaveEnded(done->target, failure);
}

QString EngineBackend::UnusedPartialName(const QString& folder, const QString& name)
{
    // Short enough for any file system whatever the name chosen, and plain
    // enough to be looked for by pattern.
    QString stem = name.left(48);
    for (QChar& c : stem)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    QString partial;
    for (int attempt = 0; attempt < 100; ++attempt) {
        partial = QStringLiteral(".%1.%2.part").arg(stem).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(QDir(folder).filePath(partial)))
            break;
    }
    return partial;
}

void EngineBackend::RemovePartial(const Saving& save)
{
    // The engine may keep a name of its own beside it (the hidden name with
    // a suffix) while it writes.
    const QDir folder(save.folder);
    const QStringList left = folder.entryList({save.partial + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : left)
        QFile::remove(folder.filePath(name));
}

WebPage::WebPage(EngineBackend& owner, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent),
      owner_(owner),
      token_(QStringLiteral("plat-web-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char(' '))
{
    QWebEngineScript script;
    script.setName(QStringLiteral("document-arrived"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral("console.log('%1' + (window === window.top ? 'page ' : 'frame ') + location.href);")
                             .arg(token_));
    scripts().insert(script);

    // The engine blocks a window that a script asks for on its own; one that
    // a person's click asks for is put to the control, which opens none.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    QObject::connect(this, &QWebEnginePage::newWindowRequested, [this](QWebEngineNewWindowRequest& request) {
        if (owner_.IsCurrent(this))
            owner_.Host().NewWindowRequested(request.requestedUrl(), request.isUserInitiated());
    });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    if (!owner_.IsCurrent(this))
        return false;
    return owner_.Host().NavigationRequested(url.toString());
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&)
{
    // The page's own console lines are not ours to show.
    if (!owner_.IsCurrent(this) || !message.startsWith(token_))
        return;
    const QString rest = message.mid(token_.size());
    const bool page = rest.startsWith(QLatin1String("page "));
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    owner_.Host().DocumentArrived(page, space < 0 ? QString() : rest.mid(space + 1));
}

}  // namespace

}  // namespace plat

namespace {

// Where OpenGL is drawn by the processor (a software renderer, or none at
// all), composing every repaint of the window through it costs more than
// drawing the pages without it: a blinking caret alone would keep a core
// busy. Decided once, before the first view exists.
void ChooseSceneGraph()
{
    static bool chosen = false;
    if (chosen || qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    chosen = true;
    bool hardware = false;
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (context.create() && context.makeCurrent(&surface)) {
        const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
        hardware = !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe") && !name.contains("swrast");
        context.doneCurrent();
    }
    if (!hardware)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace

extern "C" Q_DECL_EXPORT plat::WebBackend* plat_CreateWebBackend(plat::WebBackendHost* host, QWidget* parent)
{
    ChooseSceneGraph();
    plat::KeepEachLocalFileApart();
    return new plat::EngineBackend(*host, parent);
}

static_assert(std::is_same_v<decltype(&plat_CreateWebBackend), PlatWebBackendFactory>);
