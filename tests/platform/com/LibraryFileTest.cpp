// A registration whose library path names something other than a regular
// file: creating the class is refused at once, saying what stands there,
// and nothing is opened that could block or act.

#include "tests/platform/com/ComFixture.h"
#include "platform/com/ErrorInfo.h"
#include "tests/support/FifoTrap.h"

#include <QDir>

using namespace plat;

namespace {

// Points the probe's class at `path` and creates it; the status and the
// error information left for the caller.
std::pair<HRESULT, QString> CreateFrom(const QString& path)
{
    RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER,
                       QStringLiteral("Software\\Classes\\CLSID\\%1\\InprocServer32").arg(CLSID_clsProbe.ToString()), 0,
                       KEY_ALL_ACCESS, key.ReleaseAndGetAddressOf()) != ERROR_SUCCESS ||
        RegSetStringValue(key.Get(), QString(), path) != ERROR_SUCCESS)
        return {E_FAIL, QStringLiteral("<not registered>")};
    ComPtr<IDispatch> object;
    testing::internal::CaptureStderr();
    const HRESULT hr = CoCreateInstance(CLSID_clsProbe, &object);
    testing::internal::GetCapturedStderr();
    const auto info = TakeErrorInfo();
    return {hr, info ? info->description : QString()};
}

}  // namespace

TEST_F(ComTest, ALibraryPathThatIsAFifoIsRefusedWithoutBlocking)
{
    const QString path = dir.path() + "/libProbe.so";
    testenv::FifoTrap fifo(path);
    ASSERT_TRUE(fifo.Made());
    const auto [hr, why] = CreateFrom(path);
    EXPECT_FALSE(fifo.Sprung()) << "the check of the library blocked on the FIFO";
    EXPECT_EQ(hr, CO_E_ERRORINDLL);
    EXPECT_EQ(why, path + ": a FIFO, not a regular file");
    EXPECT_TRUE(fifo.StillThere());
    EXPECT_FALSE(CoLoadedLibraries().contains(path));
}

TEST_F(ComTest, ALibraryPathThatIsAFolderOrADeviceIsRefusedSayingWhatItIs)
{
    const QString folder = dir.path() + "/libProbe.so";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto [hr, why] = CreateFrom(folder);
    EXPECT_EQ(hr, CO_E_ERRORINDLL);
    EXPECT_EQ(why, folder + ": a directory, not a regular file");

    std::tie(hr, why) = CreateFrom("/dev/zero");
    EXPECT_EQ(hr, CO_E_ERRORINDLL);
    EXPECT_EQ(why, "/dev/zero: a character device, not a regular file");
    EXPECT_FALSE(CoLoadedLibraries().contains(folder));
    EXPECT_FALSE(CoLoadedLibraries().contains("/dev/zero"));
}
