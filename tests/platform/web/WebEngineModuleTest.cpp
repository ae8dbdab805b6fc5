// The web-page control loads the web engine with its first instance, from the
// module beside it, and says which file is missing when it cannot.
#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Startup.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebEngineModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Asks the dynamic loader for the engine library with RTLD_NOLOAD, which gives a handle only when
// the library is already mapped and never loads it; the handle is closed at once, so the check
// leaves the library's reference count as it found it.
bool EngineInProcess()
{
    void* handle = dlopen("libQt6WebEngineCore.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class PageForm : public plat::Form {
public:
    PageForm() : plat::Form(QStringLiteral("PageForm")), brw(*this, QStringLiteral("brw")) {}
    plat::WebBrowser brw;

protected:
    void Design() override { SetClientSize(3000, 3000); }
};

// A backend host that allows every navigation, ignores every event and answers a save request with
// an empty string; it exists only so CreateWebBackend has a host to report to.
struct SilentHost : plat::WebBackendHost {
    bool NavigationRequested(const QString&) override { return true; }
    void DocumentArrived(bool, const QString&) override {}
    void LoadStarted() override {}
    void LoadEnded(bool) override {}
    void RendererGone() override {}
    void NewWindowRequested(const QUrl&, bool) override {}
    QString SaveRequested(const QString&) override { return {}; }
    void SaveEnded(const QString&, const QString&) override {}
};

// Gives the RuntimeError that creating a backend from modulePath throws; when nothing is thrown it
// gives error number 0, which fails the tests' comparisons with ErrFileNotFound or
// ErrCantCreateObject.
plat::RuntimeError ErrorOfCreating(const QString& modulePath)
{
    SilentHost host;
    try {
        plat::CreateWebBackend(host, nullptr, modulePath);
    } catch (const plat::RuntimeError& e) {
        return e;
    }
    return plat::RuntimeError(0);
}

TEST(WebEngineModuleTest, TheEngineComesWithTheFirstControlOnly)
{
    plat::EnsureApplication();
    // This holds only while no earlier test in the process has created a control.
    ASSERT_FALSE(EngineInProcess()) << "the control's library must not bring the engine in";
    {
        PageForm form;
        form.Show();
        EXPECT_TRUE(EngineInProcess());
        EXPECT_FALSE(form.brw.Busy());
        EXPECT_EQ(form.brw.LocationURL(), QString());
    }
    // Made after the first form is destroyed and never shown, yet still answers with an empty
    // location.
    PageForm second;  // the loaded module serves every later control
    EXPECT_EQ(second.brw.LocationURL(), QString());
}

TEST(WebEngineModuleTest, TheModuleLiesBesideTheControlsLibrary)
{
    EXPECT_TRUE(plat::WebEngineModulePath().endsWith(QLatin1String("/libplat_webengine.so")));
    EXPECT_TRUE(QFile::exists(plat::WebEngineModulePath()));
}

TEST(WebEngineModuleTest, AMissingModuleIsFileNotFoundNamingIt)
{
    QTemporaryDir dir;
    // The fresh temporary folder is empty, so this path names no file.
    const QString path = dir.filePath(QStringLiteral("libplat_webengine.so"));
    const plat::RuntimeError e = ErrorOfCreating(path);
    EXPECT_EQ(e.Number(), plat::ErrFileNotFound);
    EXPECT_TRUE(e.Description().contains(path)) << e.Description().toStdString();
}

TEST(WebEngineModuleTest, AFileThatIsNoModuleCannotCreateTheControl)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libplat_webengine.so"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file now exists but is not a loadable library, which turns the error from file-not-found
    // into cannot-create.
    f.write("not a library");
    f.close();
    const plat::RuntimeError e = ErrorOfCreating(path);
    EXPECT_EQ(e.Number(), plat::ErrCantCreateObject);
    EXPECT_TRUE(e.Description().contains(path)) << e.Description().toStdString();
}

}  // namespace
