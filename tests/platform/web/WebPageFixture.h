#pragma once
// A shown form holding one web-page control, a web server of the test's own
// on 127.0.0.1, and a record of the control's three events and of the
// run-time errors its handlers raise.

#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Startup.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/PageServer.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class PageForm : public plat::Form {
public:
    PageForm() : plat::Form(QStringLiteral("PageForm")), brw(*this, QStringLiteral("brw")) {}
    plat::WebBrowser brw;

protected:
    void Design() override
    {
        Caption = QStringLiteral("Page Form");
        SetClientSize(9000, 6000);
        brw.Move(0, 0, 9000, 6000);
    }
};

class WebPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::EnsureApplication();
        plat::SetUnhandledErrorHandler([this](const plat::RuntimeError& e) { errors.push_back(e.Number()); });
        ASSERT_TRUE(server.Listening());
        form = std::make_unique<PageForm>();
        form->brw.BeforeNavigate2 = [this](const QString& url, bool&) { before << url; };
        form->brw.NavigateComplete2 = [this](const QString& url) { complete << url; };
        form->brw.DownloadComplete = [this] { ++downloads; };
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        plat::SetUnhandledErrorHandler({});
    }

    plat::WebBrowser& brw() { return form->brw; }

    // Goes to an address and waits for the end of its load.
    void Load(const QString& address)
    {
        const int ended = downloads;
        brw().Navigate(address);
        ASSERT_TRUE(testenv::WaitUntil([&] { return downloads > ended; })) << address.toStdString();
    }
    void ForgetEvents()
    {
        before.clear();
        complete.clear();
        downloads = 0;
    }

    testenv::ApplicationFirst app;  // the server's sockets need the application's event loop
    testenv::PageServer server;
    std::unique_ptr<PageForm> form;
    QStringList before;    // BeforeNavigate2
    QStringList complete;  // NavigateComplete2
    int downloads = 0;     // DownloadComplete
    std::vector<int> errors;
};
