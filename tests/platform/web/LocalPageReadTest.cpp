// A page opened from a file shows the pictures, style sheets, scripts, fonts
// and media of its folder, but its script reads the content of none of them:
// every local file is an origin of its own. Each test loads a page from a
// temporary folder that tries one kind of read and writes into its title
// what it shows and what the read gave.
#include "platform/forms/Form.h"
#include "platform/runtime/Startup.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form whose single browser control fills its whole client area.
class PageForm : public plat::Form {
public:
    PageForm() : plat::Form(QStringLiteral("PageForm")), brw(*this, QStringLiteral("brw")) {}
    plat::WebBrowser brw;

protected:
    void Design() override
    {
        // The client area and the browser have the same size, so the page has room to lay out its
        // picture and box.
        SetClientSize(6000, 4500);
        brw.Move(0, 0, 6000, 4500);
    }
};

// What every page shows when its folder's files reach it: the width of its
// 16 x 8 picture, the width its style sheet gives the box, and the mark its
// script leaves.
constexpr char Shows[] = "shown:16 styled:37px script:yes";

// Four frames of 16 x 8 red pixels, VP8 in WebM.
constexpr char RedVideo[] =
    "\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\xf7\x81\x01\x42\xf2\x81"
    "\x04\x42\xf3\x81\x08\x42\x82\x84\x77\x65\x62\x6d\x42\x87\x81\x04"
    "\x42\x85\x81\x02\x18\x53\x80\x67\x01\x00\x00\x00\x00\x00\x01\x74"
    "\x11\x4d\x9b\x74\xb9\x4d\xbb\x8b\x53\xab\x84\x15\x49\xa9\x66\x53"
    "\xac\x81\x6e\x4d\xbb\x8b\x53\xab\x84\x16\x54\xae\x6b\x53\xac\x81"
    "\xa4\x4d\xbb\x8b\x53\xab\x84\x1f\x43\xb6\x75\x53\xac\x81\xca\x4d"
    "\xbb\x8c\x53\xab\x84\x1c\x53\xbb\x6b\x53\xac\x82\x01\x62\xec\xae"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x15\x49"
    "\xa9\x66\xb1\x2a\xd7\xb1\x83\x0f\x42\x40\x44\x89\x84\x43\x96\x00"
    "\x00\x4d\x80\x8f\x6c\x69\x62\x77\x65\x62\x6d\x2d\x30\x2e\x33\x2e"
    "\x30\x2e\x30\x57\x41\x8e\x76\x70\x78\x65\x6e\x63\x20\x76\x31\x2e"
    "\x31\x32\x2e\x30\x16\x54\xae\x6b\xa1\xae\x9f\xd7\x81\x01\x73\xc5"
    "\x87\xe7\x65\xca\xa9\xd0\xa7\x9b\x83\x81\x01\x86\x85\x56\x5f\x56"
    "\x50\x38\xe0\x86\xb0\x81\x10\xba\x81\x08\x1f\x43\xb6\x75\x01\x00"
    "\x00\x00\x00\x00\x00\x8c\xe7\x81\x00\xa3\xbf\x81\x00\x00\x80\xf0"
    "\x02\x00\x9d\x01\x2a\x10\x00\x08\x00\x00\x07\x08\x85\x85\x88\x85"
    "\x84\x88\x00\x28\x10\x13\xad\x50\x1f\xc0\x1f\xd0\x10\x6a\x68\xc0"
    "\xfe\xfd\x6e\xf3\xff\xf2\xc3\xf1\xfd\x49\xe7\xff\x2c\x43\xff\xfc"
    "\x4f\x4e\x6f\x11\x53\xca\xff\xf8\x99\x00\xa3\x96\x81\x00\x64\x00"
    "\xd1\x01\x00\x00\x10\x01\x40\x00\xc0\x00\xc2\xc1\x7f\xa0\x00\x40"
    "\x00\x00\xa3\x96\x81\x00\xc8\x00\xd1\x01\x00\x00\x10\x01\x40\x00"
    "\xc0\x00\xc2\xc1\x7f\xa0\x00\x40\x00\x00\xa3\x96\x81\x01\x2c\x00"
    "\xd1\x01\x00\x00\x10\x01\x40\x00\xc0\x00\xc2\xc1\x7f\xa0\x00\x40"
    "\x00\x00\x1c\x53\xbb\x6b\x8d\xbb\x8b\xb3\x81\x00\xb7\x86\xf7\x81"
    "\x01\xf1\x81\xca";

// A second of silence: 8000 samples of 16 bits, mono, in a WAVE file.
QByteArray Silence()
{
    QByteArray wave;
    // Writes value little-endian in the given number of bytes. For example, add(16000, 4) appends
    // 0x80 0x3E 0x00 0x00.
    const auto add = [&wave](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave.append(char((value >> (8 * i)) & 0xff));
    };
    const quint32 samples = 8000;
    wave += "RIFF";
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 8+16 for the fmt chunk
    // and 8 for the data header, which is 36, plus 16000 data bytes, giving 16036.
    add(36 + samples * 2, 4);
    wave += "WAVEfmt ";
    // The fmt chunk body is 16 bytes long for plain PCM.
    add(16, 4);
    add(1, 2);  // PCM
    add(1, 2);  // one channel
    add(8000, 4);
    // The byte rate is 8000 samples a second times 2 bytes each.
    add(16000, 4);
    // Each frame is one channel of 2 bytes, and each sample has 16 bits.
    add(2, 2);
    add(16, 2);
    wave += "data";
    add(samples * 2, 4);
    // Zero samples are silence. 16000 bytes at 16000 bytes a second last exactly one second, which
    // is the "sound:1s" the font and sound test expects.
    wave += QByteArray(samples * 2, '\0');
    return wave;
}

class LocalPageReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any form or image is made.
        plat::EnsureApplication();
        ASSERT_TRUE(folder.isValid());
        // The picture's width of 16, the style sheet's 37px and run.js's mark make up the Shows
        // string that every expected title starts with.
        QImage picture(16, 8, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("pic.png"))));
        Write(QStringLiteral("look.css"), "#box { width: 37px; height: 5px; }\n");
        Write(QStringLiteral("run.js"), "var scriptRan = 'yes';\n");
        form = std::make_unique<PageForm>();
        // Each finished download in the control bumps this count, which Try uses to see that its
        // page loaded.
        form->brw.DownloadComplete = [this] { ++loads; };
        form->Show();
    }
    // The control is closed at the end of each test, before the temporary folder goes.
    void TearDown() override { form.reset(); }

    void Write(const QString& name, const QByteArray& content)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        // A short write fails here, so the page never reads a truncated file.
        ASSERT_EQ(file.write(content), content.size());
    }

    // Loads a page of the folder with body added to its own, whose script,
    // once the page has loaded, runs read; read ends with report(outcome).
    // Returns the title, "shown:... read:outcome" ("read:none" when no
    // outcome came within five seconds).
    QString Try(const QByteArray& read, const QByteArray& body = {})
    {
        // report sets the title only once, so the five-second fallback of 'none' cannot overwrite
        // a real outcome, nor a late outcome the fallback.
        const QByteArray page =
            "<html><head><title>waiting</title>\n"
            "<link rel='stylesheet' href='look.css'>\n"
            "<script src='run.js'></script>\n"
            "</head><body><div id='box'></div><img id='pic' src='pic.png'>\n" + body + "\n"
            "<script>\n"
            "var reported = false;\n"
            "function report(outcome) {\n"
            "  if (reported) return;\n"
            "  reported = true;\n"
            "  document.title = 'shown:' + document.getElementById('pic').naturalWidth\n"
            "    + ' styled:' + getComputedStyle(document.getElementById('box')).width\n"
            "    + ' script:' + (window.scriptRan || 'no') + ' read:' + outcome;\n"
            "}\n"
            "setTimeout(function() { report('none'); }, 5000);\n"
            "window.onload = function() {\n" + read + "\n};\n"
            "</script></body></html>\n";
        // Each call writes a new page file, so every navigation is to a new address and no earlier
        // title can answer the wait.
        const QString name = QStringLiteral("page%1.htm").arg(++pages);
        Write(name, page);
        const int before = loads;
        form->brw.Navigate(folder.filePath(name));
        // First the page must finish loading, then its script must have set a title starting with
        // "shown:", since report runs only after onload and may wait on further loads.
        EXPECT_TRUE(testenv::WaitUntil([&] { return loads > before; }, 20000));
        EXPECT_TRUE(testenv::WaitUntil([&] { return form->brw.LocationName().startsWith("shown:"); }, 20000))
            << form->brw.LocationName().toStdString();
        return form->brw.LocationName();
    }

    // This builds the expected title for a given outcome, with the folder's files shown.
    static QString Read(const QString& outcome) { return QLatin1String(Shows) + QStringLiteral(" read:") + outcome; }

    QTemporaryDir folder;
    std::unique_ptr<PageForm> form;
    int loads = 0;
    int pages = 0;
};

// Draws a picture or a video into a canvas and reports its first pixel, or
// the error the canvas raises.
constexpr char DrawAndRead[] =
    "function drawAndRead(source, prefix) {\n"
    "  var canvas = document.createElement('canvas');\n"
    "  canvas.width = 16; canvas.height = 8;\n"
    "  var context = canvas.getContext('2d');\n"
    "  context.drawImage(source, 0, 0);\n"
    "  try { var d = context.getImageData(0, 0, 1, 1).data; report(prefix + d[0] + ',' + d[1] + ',' + d[2] + ',' + d[3]); }\n"
    "  catch (e) { report(prefix + e.name); }\n"
    "}\n";

TEST_F(LocalPageReadTest, CanvasGivesNoPixelsOfAPictureBesideThePage)
{
    // The picture from the same folder counts as another origin, so drawing it taints the canvas
    // and getImageData throws SecurityError.
    EXPECT_EQ(Try(QByteArray(DrawAndRead) + "drawAndRead(document.getElementById('pic'), '');"), Read("SecurityError"));
}

TEST_F(LocalPageReadTest, APictureAskedForWithCrossOriginGivesNoPixels)
{
    // Asking with crossOrigin makes the load need a grant the local file does not give, so the
    // picture fails to load and reports 'error' before any drawing.
    EXPECT_EQ(Try(QByteArray(DrawAndRead) + "var p = new Image();\n"
                                            "p.crossOrigin = 'anonymous';\n"
                                            "p.onload = function() { drawAndRead(p, ''); };\n"
                                            "p.onerror = function() { report('error'); };\n"
                                            "p.src = 'pic.png';"),
              Read("error"));
}

TEST_F(LocalPageReadTest, CanvasGivesNoPixelsOfAVideoBesideThePage)
{
    // sizeof counts the literal's terminating NUL, which is dropped here.
    Write(QStringLiteral("red.webm"), QByteArray(RedVideo, sizeof RedVideo - 1));
    // A video draws nothing until a frame is decoded at a position: the page
    // seeks first and draws once it got there.
    EXPECT_EQ(Try(QByteArray(DrawAndRead) + "var v = document.getElementById('v');\n"
                                            "function grab() { drawAndRead(v, 'frame:' + v.videoWidth + ' '); }\n"
                                            "v.onseeked = grab;\n"
                                            "function seek() { v.currentTime = 0.2; }\n"
                                            "if (v.readyState >= 2) seek();\n"
                                            "v.onloadeddata = seek;\n"
                                            "v.onerror = function() { report('error'); };",
                  "<video id='v' muted src='red.webm'></video>"),
              Read("frame:16 SecurityError"));
}

TEST_F(LocalPageReadTest, SubtitleCuesOfAFileBesideThePageStayUnread)
{
    Write(QStringLiteral("cues.vtt"), "WEBVTT\n\n00:00.000 --> 00:05.000\nsecret-cue\n");
    // Setting the mode to hidden starts loading the track. The cue file is another origin, so the
    // track fails and no cue text is reached.
    EXPECT_EQ(Try("var t = document.getElementById('t');\n"
                  "t.onload = function() { var c = t.track.cues; report(c && c.length ? c[0].text : 'empty'); };\n"
                  "t.onerror = function() { report('error'); };\n"
                  "t.track.mode = 'hidden';",
                  "<video><track id='t' kind='subtitles' src='cues.vtt'></video>"),
              Read("error"));
}

TEST_F(LocalPageReadTest, StyleSheetRulesOfAFileBesideThePageStayUnread)
{
    // The sheet still styles the box (the 37px in Shows), yet reading its rules throws
    // SecurityError.
    EXPECT_EQ(Try("try { report(document.styleSheets[0].cssRules[0].cssText); } catch (e) { report(e.name); }"),
              Read("SecurityError"));
}

TEST_F(LocalPageReadTest, AnErrorInAScriptBesideThePageTellsNothingOfIt)
{
    // Run as a script, the file's text shows up in the error it raises.
    Write(QStringLiteral("secret.txt"), "secret_content\n");
    // The error handler returns true so the page carries on. Because the script comes from another
    // origin, its message is reduced to "Script error." and none of the file's text.
    EXPECT_EQ(Try("report(window.lastError || 'no error');",
                  "<script>window.onerror = function(message) { window.lastError = message; return true; };</script>"
                  "<script src='secret.txt'></script>"),
              Read("Script error."));
}

TEST_F(LocalPageReadTest, FramesObjectsAndWorkersOfTheFolderOpenNothing)
{
    // Each of frame, object and worker calls got exactly once, whether its read throws, fails or
    // succeeds. The three results are sorted, so the title is the same whatever order they finish
    // in.
    Write(QStringLiteral("other.htm"), "<html><body>secret-page</body></html>");
    Write(QStringLiteral("work.js"), "postMessage('secret-work');");
    EXPECT_EQ(Try("var found = [];\n"
                  "function got(way, text) { found.push(way + ':' + (text.indexOf('secret') >= 0 ? 'read' : 'no'));\n"
                  "  if (found.length == 3) report(found.sort().join(' ')); }\n"
                  "function look(id) { try { got(id, document.getElementById(id).contentDocument.body.innerText); }\n"
                  "  catch (e) { got(id, ''); } }\n"
                  "look('frame'); look('object');\n"
                  "try { var w = new Worker('work.js');\n"
                  "  w.onmessage = function(m) { got('worker', m.data); };\n"
                  "  w.onerror = function() { got('worker', ''); };\n"
                  "} catch (e) { got('worker', ''); }",
                  "<iframe id='frame' src='other.htm'></iframe><object id='object' data='other.htm'></object>"),
              Read("frame:no object:no worker:no"));
}

TEST_F(LocalPageReadTest, FontsAndSoundsOfTheFolderStillPlay)
{
    // The font file is copied from a fixed system path. The assertion names the path when it is
    // absent, so a missing font is not mistaken for a blocked one.
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(QFile::copy(font, folder.filePath(QStringLiteral("shown.ttf")))) << "no font at " << font.toStdString();
    Write(QStringLiteral("silence.wav"), Silence());
    // Both a font the page declares from the folder and the sound's length must come through: the
    // font reports loaded and the one-second WAVE reports a duration of 1.
    EXPECT_EQ(Try("var a = document.getElementById('a');\n"
                  "function heard() {\n"
                  "  document.fonts.load('16px Shown').then(function(faces) {\n"
                  "    report('font:' + (faces.length ? faces[0].status : 'none') + ' sound:' + a.duration + 's');\n"
                  "  }, function() { report('font:error sound:' + a.duration + 's'); });\n"
                  "}\n"
                  "if (a.readyState >= 1) heard();\n"
                  "a.onloadedmetadata = heard;\n"
                  "a.onerror = function() { report('sound:error'); };",
                  "<style>@font-face { font-family: Shown; src: url(shown.ttf); }</style>"
                  "<span style='font-family: Shown'>x</span><audio id='a' src='silence.wav'></audio>"),
              Read("font:loaded sound:1s"));
}

}  // namespace
