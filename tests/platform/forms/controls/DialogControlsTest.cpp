// The controls of a dialog: text boxes, option buttons grouped by their
// container, frames, captions with access keys, Enter and Esc on default
// and cancel buttons, and the form's Paint, which a control redrawing itself
// does not raise. Keys are pressed on a real X server.
#include "ControlsFixture.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QRadioButton>
#include <memory>

namespace {

class DialogForm : public plat::Form {
public:
    DialogForm()
        : plat::Form(QStringLiteral("DialogForm")),
          frameA(*this, QStringLiteral("frameA")),
          txtName(frameA, QStringLiteral("txtName")),
          optA0(frameA, QStringLiteral("optA"), 0),
          optA1(frameA, QStringLiteral("optA"), 1),
          lblNote(frameA, QStringLiteral("lblNote")),
          frameB(*this, QStringLiteral("frameB")),
          optB0(frameB, QStringLiteral("optB"), 0),
          optB1(frameB, QStringLiteral("optB"), 1),
          cmdOK(*this, QStringLiteral("cmdOK")),
          cmdCancel(*this, QStringLiteral("cmdCancel")),
          cmdOther(*this, QStringLiteral("cmdOther"))
    {
        for (plat::OptionButton* o : {&optA0, &optA1, &optB0, &optB1})
            o->Click = [this, o] { clicks << o->Name() + QString::number(o->Index()); };
        txtName.Change = [this] { ++changes; };
        cmdOK.Click = [this] { pressed << QStringLiteral("OK"); };
        cmdCancel.Click = [this] { pressed << QStringLiteral("Cancel"); };
        cmdOther.Click = [this] { pressed << QStringLiteral("Other"); };
    }

    plat::Frame frameA;
    plat::TextBox txtName;
    plat::OptionButton optA0;
    plat::OptionButton optA1;
    plat::Label lblNote;
    plat::Frame frameB;
    plat::OptionButton optB0;
    plat::OptionButton optB1;
    plat::CommandButton cmdOK;
    plat::CommandButton cmdCancel;
    plat::CommandButton cmdOther;

    QStringList clicks;
    QStringList pressed;
    int changes = 0;
    int paints = 0;

protected:
    void Design() override
    {
        SetClientSize(6000, 4000);
        frameA.Caption = QStringLiteral("&First");
        frameA.Move(120, 120, 3000, 1800);
        txtName.Move(120, 240, 2700, 285);
        optA0.Caption = QStringLiteral("One");
        optA0.Move(120, 600, 1200, 255);
        optA1.Caption = QStringLiteral("Two");
        optA1.Move(120, 900, 1200, 255);
        lblNote.Caption = QStringLiteral("&Note && more");
        lblNote.Move(120, 1300, 2000, 255);
        lblNote.TabIndex = 5;  // its access key reaches cmdOther, next in the tab order
        frameB.Caption = QStringLiteral("Fish && &Chips");
        frameB.Move(3240, 120, 2600, 1800);
        optB0.Move(120, 240, 1200, 255);
        optB1.Move(120, 540, 1200, 255);
        cmdOK.Caption = QStringLiteral("OK");
        cmdOK.Move(120, 3300, 1200, 375);
        cmdCancel.Caption = QStringLiteral("Cancel");
        cmdCancel.Move(1440, 3300, 1200, 375);
        cmdOther.Caption = QStringLiteral("Other");
        cmdOther.Move(2760, 3300, 1200, 375);
        cmdOther.TabIndex = 6;
        txtName.TabIndex = 0;
    }
    void Form_Paint() override { ++paints; }
};

// A paint device that keeps the texts drawn on it, line by line.
class DrawnTexts : public QPaintDevice {
public:
    QStringList texts;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: case PdmHeight: return 2000;
        case PdmWidthMM: case PdmHeightMM: return 500;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), texts_(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts_ << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList& texts_;
    };
    mutable Engine engine_{texts};
};

QStringList TextsOf(const plat::Label& label)
{
    DrawnTexts device;
    QPainter painter(&device);
    label.Paint(painter);
    painter.end();
    return device.texts;
}

QStringList TextsOf(const plat::Frame& frame)
{
    DrawnTexts device;
    // Not the windowed controls in it: the frame's own caption and its labels.
    frame.Widget()->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return device.texts;
}

class DialogControls : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        form = std::make_unique<DialogForm>();
        form->Load();
    }
    void TearDown() override
    {
        form.reset();
        ControlsTest::TearDown();
    }
    // Presses a key on the keyboard, with Alt held when asked, and waits
    // until the form has handled it.
    static void Press(const char* key, bool alt = false)
    {
        if (alt)
            X().HoldKey("Alt_L", true);
        X().PressKey(key);
        if (alt)
            X().HoldKey("Alt_L", false);
        ASSERT_TRUE(testenv::X11Application::WaitForIdle()) << key;
    }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    std::unique_ptr<DialogForm> form;
};

TEST_F(DialogControls, ControlsInAFrameArePlacedFromItsCornerAndPaintedByIt)
{
    EXPECT_EQ(form->txtName.Widget()->parentWidget(), form->frameA.Widget());
    EXPECT_EQ(form->txtName.Widget()->geometry(), QRect(8, 16, 180, 19));
    EXPECT_EQ(form->frameA.Widget()->geometry(), QRect(8, 8, 200, 120));
    EXPECT_EQ(form->lblNote.Parent().Surface(), form->frameA.Widget());
    // The frame takes no focus itself; its controls do.
    EXPECT_EQ(form->frameA.Widget()->focusPolicy(), Qt::NoFocus);
}

TEST_F(DialogControls, TextChangesAreReportedForCodeAndForTyping)
{
    form->txtName.Text = QStringLiteral("first");
    EXPECT_EQ(form->txtName.Text.Get(), QStringLiteral("first"));
    EXPECT_EQ(form->changes, 1);
    form->txtName.Text = QStringLiteral("first");  // no change, no event
    EXPECT_EQ(form->changes, 1);
    form->txtName.TypeByUser(QStringLiteral("C:\\My Pages\\a b.htm"));
    EXPECT_EQ(form->txtName.Text.Get(), QStringLiteral("C:\\My Pages\\a b.htm"));
    EXPECT_GE(form->changes, 2);

    // An error in Change reaches the code that assigned the text.
    form->txtName.Change = [] { plat::Raise(plat::ErrInvalidCall); };
    EXPECT_THROW(form->txtName.Text = QStringLiteral("other"), plat::RuntimeError);

    // A long path is kept whole.
    form->txtName.Change = nullptr;
    const QString longText(5000, u'x');
    form->txtName.Text = longText;
    EXPECT_EQ(form->txtName.Text.Get(), longText);

    form->txtName.Locked = true;
    form->txtName.TypeByUser(QStringLiteral("typed"));
    EXPECT_EQ(form->txtName.Text.Get(), longText);
}

TEST_F(DialogControls, OptionButtonsExcludeEachOtherOnlyWithinTheirContainer)
{
    form->optA0.Value = true;
    form->optB1.Value = true;
    EXPECT_TRUE(form->optA0.Value);
    EXPECT_FALSE(form->optA1.Value);
    EXPECT_TRUE(form->optB1.Value);

    form->optA1.PressByUser();
    EXPECT_FALSE(form->optA0.Value);
    EXPECT_TRUE(form->optA1.Value);
    EXPECT_TRUE(form->optB1.Value) << "another frame's choice stays";

    form->optA0.Value = true;
    EXPECT_FALSE(form->optA1.Value);
    EXPECT_EQ(form->clicks, (QStringList{"optA0", "optB1", "optA1", "optA0"}));

    // Selecting the selected one again is no change and raises nothing.
    form->optA0.Value = true;
    EXPECT_EQ(form->clicks.size(), 4);

    // Code may leave a group without a choice; the user can pick again after.
    form->optA0.Value = false;
    EXPECT_FALSE(form->optA0.Value);
    EXPECT_FALSE(form->optA1.Value);
    form->optA1.PressByUser();
    EXPECT_TRUE(form->optA1.Value);
    form->optA0.PressByUser();
    EXPECT_FALSE(form->optA1.Value);
}

TEST_F(DialogControls, EnterPressesTheDefaultButtonAndEscTheCancelButton)
{
    form->cmdOK.Default = true;
    form->cmdCancel.Cancel = true;
    ShowActive(*form);

    form->txtName.SetFocus();
    Press("Return");
    Press("Escape");
    Press("KP_Enter");
    EXPECT_EQ(form->pressed, (QStringList{"OK", "Cancel", "OK"}));
    EXPECT_TRUE(form->txtName.Text.Get().isEmpty());
    EXPECT_EQ(Focus(), form->txtName.Widget()) << "the focus stays where it was";

    // Enter on another button presses that one; Esc still the cancel button.
    form->pressed.clear();
    form->cmdOther.SetFocus();
    Press("Return");
    Press("Escape");
    EXPECT_EQ(form->pressed, (QStringList{"Other", "Cancel"}));

    // A disabled default button is not pressed, nor a hidden cancel button.
    form->pressed.clear();
    form->cmdOK.Enabled = false;
    form->cmdCancel.Visible = false;
    form->txtName.SetFocus();
    Press("Return");
    Press("Escape");
    EXPECT_TRUE(form->pressed.isEmpty());
}

TEST_F(DialogControls, WithoutDefaultOrCancelButtonsEnterAndEscPressNothing)
{
    ShowActive(*form);
    form->txtName.SetFocus();
    Press("Return");
    Press("Escape");
    EXPECT_TRUE(form->pressed.isEmpty());
}

TEST_F(DialogControls, ALabelOrFrameDrawsItsCaptionWithoutTheAccessKeysAmpersand)
{
    EXPECT_EQ(TextsOf(form->lblNote), QStringList{"Note & more"});
    EXPECT_EQ(TextsOf(form->frameA), (QStringList{"First", "Note & more"})) << "the frame's caption, then its label";
    EXPECT_EQ(TextsOf(form->frameB), QStringList{"Fish & Chips"});
    form->lblNote.Caption = QStringLiteral("&Address:");
    EXPECT_EQ(TextsOf(form->lblNote), QStringList{"Address:"});
    form->lblNote.Caption = QStringLiteral("&&&Save &&");
    EXPECT_EQ(TextsOf(form->lblNote), QStringList{"&Save &"});
    form->lblNote.Caption = QStringLiteral("Ends in &");
    EXPECT_EQ(TextsOf(form->lblNote), QStringList{"Ends in "});
}

TEST_F(DialogControls, AltWithAnAccessKeyMovesTheFocusPastTheLabelOrFrame)
{
    ShowActive(*form);
    form->cmdOK.SetFocus();
    Press("f", true);  // "&First": the text box, first in the frame
    EXPECT_EQ(Focus(), form->txtName.Widget());
    EXPECT_TRUE(form->txtName.Text.Get().isEmpty()) << "the key types nothing";
    Press("n", true);  // "&Note && more": the next in the tab order, not in creation
    EXPECT_EQ(Focus(), form->cmdOther.Widget());
    EXPECT_TRUE(form->pressed.isEmpty()) << "the button takes the focus, not a click";
    Press("c", true);  // "Fish && &Chips"
    EXPECT_EQ(Focus(), form->optB0.Widget());

    // "&&" marks no key, and without Alt the letter is typed.
    form->txtName.SetFocus();
    Press("m", true);
    EXPECT_EQ(Focus(), form->txtName.Widget());
    form->txtName.Text = QString();
    Press("f");
    EXPECT_EQ(Focus(), form->txtName.Widget());
    EXPECT_EQ(form->txtName.Text.Get(), "f");
}

TEST_F(DialogControls, PaintIsRaisedForTheFormsOwnAreaNotForAControlRedrawingItself)
{
    ShowActive(*form);
    form->paints = 0;
    form->cmdOther.Widget()->repaint();
    form->optA1.Widget()->repaint();
    form->txtName.Widget()->repaint();
    form->frameB.Widget()->repaint();
    ASSERT_TRUE(testenv::X11Application::WaitForIdle());
    EXPECT_EQ(form->paints, 0);

    // Uncovered again: the form's whole area is drawn.
    form->Surface()->update();
    EXPECT_TRUE(testenv::WaitUntil([&] { return form->paints >= 1; }, 5000));
}

}  // namespace
