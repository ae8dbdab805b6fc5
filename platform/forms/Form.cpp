#include "platform/forms/Form.h"

#include "platform/forms/Control.h"
#include "platform/forms/FormWindow.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"
#include "platform/runtime/Errors.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace plat {

namespace {
QString TitleOf(const QString& caption)
{
    if (caption.size() <= Form::MaxTitleLength)
        return caption;
    qsizetype keep = Form::MaxTitleLength - 1;  // room for the ellipsis
    if (caption.at(keep - 1).isHighSurrogate())
        --keep;  // never half a character
    return caption.left(keep) + QChar(0x2026);
}
}  // namespace

Form::Form(QString name) : name_(std::move(name)), window_(std::make_unique<FormWindow>(*this))
{
    window_->setObjectName(name_);
    ApplyGeometry();
}

Form::~Form()
{
    // Controls are members of the derived form and are gone by now; the
    // window and its widgets go with it.
    if (modalLoop_)
        modalLoop_->quit();
}

QWidget* Form::Surface() const
{
    return window_->Surface();
}

QWidget* Form::Window() const
{
    return window_.get();
}

bool Form::IsVisible() const
{
    return window_->isVisible();
}

void Form::RegisterControl(Control* control)
{
    controls_.push_back(control);
}

void Form::UnregisterControl(Control* control)
{
    std::erase(controls_, control);
}

void Form::RegisterTimer(Timer* timer)
{
    timers_.push_back(timer);
}

void Form::UnregisterTimer(Timer* timer)
{
    std::erase(timers_, timer);
}

void Form::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    shownSinceLoad_ = false;
    designing_ = true;
    try {
        Design();
    } catch (...) {
        designing_ = false;
        throw;
    }
    designing_ = false;
    for (Timer* t : timers_)
        t->Update();
    Form_Load();
}

void Form::Show(int modal)
{
    Load();
    if (!loaded_)
        return;  // the load unloaded the form again
    ApplyFlags();
    if (!shownSinceLoad_ && StartUpPosition == vbStartUpScreen) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            Left = ToTwips(area.center().x()) - Width / 2;
            Top = ToTwips(area.center().y()) - Height / 2;
        }
    }
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (WindowState == vbNormal)
        ApplyGeometry();
    window_->ShowIn(WindowState);
    ZOrder(0);
    if (!shownSinceLoad_) {
        shownSinceLoad_ = true;
        // The form hears of its size when it is first shown, as it hears of
        // every change after.
        Guard([this] { Form_Resize(); });
        FocusFirstControl();
    }
    if (modal) {
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec();
        modalLoop_ = nullptr;
        window_->setWindowModality(Qt::NonModal);
    }
}

void Form::Hide()
{
    window_->Withdraw();
    if (modalLoop_)
        modalLoop_->quit();
}

bool Form::Unload()
{
    return RunUnload(vbFormCode);
}

bool Form::CloseByUser()
{
    bool unloaded = false;
    Guard([&] { unloaded = RunUnload(vbFormControlMenu); });
    return unloaded;
}

bool Form::RunUnload(int16_t mode)
{
    if (!loaded_) {
        window_->Withdraw();
        return true;
    }
    int16_t cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel)
        return false;
    Form_Unload(cancel);
    if (cancel)
        return false;
    FinishUnload();
    return true;
}

void Form::FinishUnload()
{
    loaded_ = false;
    shownSinceLoad_ = false;
    for (Timer* t : timers_)
        t->Stop();
    window_->Withdraw();
    if (modalLoop_)
        modalLoop_->quit();
}

void Form::PropertyChanged(Aspect aspect)
{
    switch (aspect) {
    case Aspect::Text:
        window_->setWindowTitle(TitleOf(Caption.Get()));
        break;
    case Aspect::Geometry: {
        ApplyGeometry();
        // A loaded window resized by code hears of it at once, hidden or
        // shown (the window system's report of a shown one comes inside
        // ApplyGeometry and is not passed on). So does one that Form_Load
        // sizes, before a state the load goes on to set applies: a form
        // that records its normal placement on Resize has the placement it
        // loaded even when it opens maximised or minimised. Design values
        // are no resize. A shown minimised or maximised window keeps its size.
        const bool resized = Width != resizedWidth_ || Height != resizedHeight_;
        resizedWidth_ = Width;
        resizedHeight_ = Height;
        if (resized && loaded_ && !designing_ && (!window_->isVisible() || WindowState == vbNormal))
            Guard([this] { Form_Resize(); });
        break;
    }
    case Aspect::State:
        if (window_->isVisible()) {
            const int s = WindowState;
            window_->setWindowState(s == vbMinimized ? Qt::WindowMinimized : s == vbMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
            if (s == vbNormal)
                ApplyGeometry();
        }
        break;
    default:
        window_->Surface()->update();
        break;
    }
}

void Form::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    window_->setWindowIcon(icon);
}

}  // namespace plat
