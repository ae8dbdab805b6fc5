#include "platform/web/WebBrowser.h"

#include "platform/desktop/Dialogs.h"
#include "platform/runtime/Errors.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebEngineModule.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace plat {

namespace {
// A load asked for but not started by then is taken as not coming (a
// history step within one document starts none).
constexpr int PendingLimitMs = 2000;

// A name offered for saving comes from the server: it names a file in the
// folder offered, never another folder or a hidden file, and is short
// enough for any file system.
constexpr qsizetype MaxOfferedName = 120;

QString OfferedName(const QString& suggested)
{
    QString name = suggested.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.size() > MaxOfferedName) {
        // Keep the extension, which says what the file is.
        const QString extension = QFileInfo(name).suffix().left(16);
        name = extension.isEmpty() ? name.left(MaxOfferedName)
                                   : name.left(MaxOfferedName - extension.size() - 1) + QLatin1Char('.') + extension;
    }
    return name.isEmpty() ? QStringLiteral("download") : name;
}

// The person's download folder; their home where it does not exist.
QString DownloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}
}  // namespace

WebBrowser::WebBrowser(Container& container, QString name, int index)
    : WindowedControl(container, std::move(name), index)
{
    engine_ = CreateWebBackend(*this, ParentWidget());
    pendingLimit_ = new QTimer(engine_->Widget());
    pendingLimit_->setSingleShot(true);
    QObject::connect(pendingLimit_, &QTimer::timeout, [this] { pending_ = false; });
    Attach(engine_->Widget());
}

WebBrowser::~WebBrowser()
{
    // While the events' handlers and the control's state are all still there.
    engine_.reset();
}

void WebBrowser::Clear()
{
    engine_->NewPage();
    pending_ = false;
    loading_ = false;
    pageArrived_ = false;
    pendingLimit_->stop();
}

void WebBrowser::Expect()
{
    pending_ = true;
    pendingLimit_->start(PendingLimitMs);
}

void WebBrowser::Navigate(const QString& address)
{
    const QUrl url = AddressToUrl(address);
    if (url.isEmpty())
        return;
    Expect();
    if (inBeforeNavigate_) {
        // Not from inside the engine's own question about a navigation.
        engine_->LoadLater(url);
        return;
    }
    engine_->Load(url);
}

void WebBrowser::GoBack()
{
    if (!engine_->CanGoBack())
        Raise(ErrAutomation, QStringLiteral("There is no earlier page"));
    Expect();
    engine_->Back();
}

void WebBrowser::GoForward()
{
    if (!engine_->CanGoForward())
        Raise(ErrAutomation, QStringLiteral("There is no later page"));
    Expect();
    engine_->Forward();
}

void WebBrowser::Stop()
{
    pending_ = false;
    pendingLimit_->stop();
    engine_->Stop();
}

void WebBrowser::Refresh()
{
    if (engine_->Url().isEmpty())
        return;
    Expect();
    engine_->Reload();
}

bool WebBrowser::Busy() const
{
    return pending_ || loading_;
}

QString WebBrowser::LocationName() const
{
    return engine_->Title();
}

QString WebBrowser::LocationURL() const
{
    return engine_->Url().toString();
}

bool WebBrowser::NavigationRequested(const QString& url)
{
    bool cancel = false;
    ++inBeforeNavigate_;
    if (BeforeNavigate2)
        Guard([&] { BeforeNavigate2(url, cancel); });
    --inBeforeNavigate_;
    return !cancel;
}

void WebBrowser::DocumentArrived(bool mainFrame, const QString& frameUrl)
{
    QString url = frameUrl;
    if (mainFrame) {
        pageArrived_ = true;
        url = LocationURL();  // an error page reports its own address, not the one asked for
    }
    if (NavigateComplete2)
        Guard([&] { NavigateComplete2(url); });
}

void WebBrowser::LoadStarted()
{
    pending_ = false;
    pendingLimit_->stop();
    loading_ = true;
    pageArrived_ = false;
}

void WebBrowser::RendererGone()
{
    if (loading_ || pending_)
        LoadEnded(false);
}

void WebBrowser::NewWindowRequested(const QUrl& url, bool userInitiated)
{
    if (!userInitiated)
        return;
    const QString scheme = url.scheme();
    const bool reachable = scheme == u"http" || scheme == u"https"
        || (url.isLocalFile() && engine_->Url().isLocalFile());
    if (!reachable)
        return;
    Expect();
    engine_->LoadLater(url);  // not from inside the engine's request
}

QString WebBrowser::SaveRequested(const QString& suggestedName)
{
    std::optional<QString> chosen;
    Guard([&] {
        chosen = ChooseSaveFile({QStringLiteral("Save As"), QStringLiteral("All Files|*.*"), QString(),
                                 QDir(DownloadFolder()).filePath(OfferedName(suggestedName))});
    });
    return chosen.value_or(QString());
}

void WebBrowser::SaveEnded(const QString& path, const QString& failure)
{
    // Told from the event loop, not from inside the engine's report.
    QTimer::singleShot(0, engine_->Widget(), [path, failure] {
        Guard([&] {
            if (failure.isEmpty())
                MsgBox(QStringLiteral("The file was saved as %1.").arg(path), vbInformation, QStringLiteral("Download"));
            else
                MsgBox(QStringLiteral("The file could not be saved as %1.\n%2").arg(path, failure), vbExclamation,
                       QStringLiteral("Download"));
        });
    });
}

void WebBrowser::LoadEnded(bool committed)
{
    pending_ = false;
    pendingLimit_->stop();
    loading_ = false;
    // A page the engine could not report from inside (a document without
    // scripts) still counts as reached.
    if (committed && !pageArrived_) {
        pageArrived_ = true;
        const QString url = LocationURL();
        if (NavigateComplete2)
            Guard([&] { NavigateComplete2(url); });
    }
    if (DownloadComplete)
        Guard([&] { DownloadComplete(); });
}

}  // namespace plat
